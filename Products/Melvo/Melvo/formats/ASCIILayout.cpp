/*
 * Holds the table that ties each format code to the value types it serves and to its output
 * patterns, and builds and checks the layouts that use those codes. FormatPattern leads from a
 * code to a pattern: it finds the row, tests the value type's bit and picks the form for that
 * type. BuiltInLayouts takes its value types from DefaultCategories, and IsGeographic judges the
 * map from category to ID that MapCategories draws from a layout.
 */
#include "ASCIILayout.h"

#include <algorithm>

namespace Vyk::Format::ASCII {

namespace {

constexpr unsigned Bit(int valueType) { return 1u << valueType; }
// Latitude is bit 6 and longitude bit 7, so the mask is 64 + 128 = 192 and one row serves both.
constexpr unsigned kAngle = Bit(kLatitude) | Bit(kLongitude);

// The format types: code, value types, display name, output pattern(s).
const std::vector<sFormatType> kFormats = {
    {30, Bit(kReal), "x", "%.0lf", nullptr},
    {31, Bit(kReal), "x.x", "%.1lf", nullptr},
    {32, Bit(kReal), "x.xx", "%.2lf", nullptr},
    {33, Bit(kReal), "x.xxx", "%.3lf", nullptr},
    {34, Bit(kReal), "x.xxxx", "%.4lf", nullptr},
    {35, Bit(kReal), "x.xxxxx", "%.5lf", nullptr},
    {20, Bit(kTime), "Sec since 1970", "%.2lf", nullptr},
    {21, Bit(kTime), "HHMMSS", "%H:%M:%S", nullptr},
    {24, Bit(kTime) | Bit(kDate), "Local settings", "%X", "%x"},  // time, date
    {100, Bit(kTime), "HHMMSS", "%H%M%S", nullptr},
    {101, Bit(kTime), "HH:MM:SS", "%H:%M:%S", nullptr},
    {102, Bit(kTime), "HH/MM/SS", "%H/%M/%S", nullptr},
    {103, Bit(kTime), "Seconds since 1970", "%lf", nullptr},
    {104, Bit(kTime), "HHMM", "%H%M", nullptr},
    {105, Bit(kTime), "HH:MM", "%H:%M", nullptr},
    {106, Bit(kTime), "HH/MM", "%H/%M", nullptr},
    {22, Bit(kDate), "DDMMYY(YY)", "%d/%m/%Y", nullptr},
    {23, Bit(kDate), "(YY)YYMMDD", "%Y/%m/%d", nullptr},
    {50, Bit(kDate), "DD/MM/YYYY", "%d/%m/%Y", nullptr},
    {51, Bit(kDate), "DD-MM-YYYY", "%d-%m-%Y", nullptr},
    {52, Bit(kDate), "DD:MM:YYYY", "%d:%m:%Y", nullptr},
    {53, Bit(kDate), "MM/DD/YYYY", "%m/%d/%Y", nullptr},
    {54, Bit(kDate), "MM-DD-YYYY", "%m-%d-%Y", nullptr},
    {55, Bit(kDate), "MM:DD:YYYY", "%m:%d:%Y", nullptr},
    {56, Bit(kDate), "YYYY/MM/DD", "%Y/%m/%d", nullptr},
    {57, Bit(kDate), "YYYY-MM-DD", "%Y-%m-%d", nullptr},
    {58, Bit(kDate), "YYYY:MM:DD", "%Y:%m:%d", nullptr},
    {10, kAngle, "Auto Detect", nullptr, nullptr},
    // The minutes zero-padded, so that minutes below 10 stay one number with the degrees.
    {11, kAngle, "NMEA", "%02d%010.7lf,%1c", "%03d%010.7lf,%1c"},
    {12, kAngle, "DMS", "%2d;%02.2d;%08.5lf %1c", "%3d;%02.2d;%08.5lf %1c"},
    {13, kAngle, "DMM", "%2d;%010.7lf %1c", "%3d;%010.7lf %1c"},
    {14, kAngle, "DDD", "%13.9lf", "%14.9lf"},
    {15, kAngle, "Radians", "%12.10lf", "%12.10lf"},
    {150, kAngle, "DDD.ddd", "%13.9lf", "%14.9lf"},
    {151, kAngle, "DDD.dddH", "%13.9lf %1c", "%14.9lf %1c"},
    {152, kAngle, "Radians", "%12.10lf", "%12.10lf"},
    {153, kAngle, "Radians Hemisphere", "%12.10lf %1c", "%12.10lf %1c"},
    {154, kAngle, "DDD;MM;SS.ss", "%2d;%02.2d;%08.5lf", "%3d;%02.2d;%08.5lf"},
    {155, kAngle, "DDD;MM.mm", "%2d;%010.7lf", "%3d;%010.7lf"},
    {156, kAngle, "DDD;MM;SS.ssH", "%2d;%02.2d;%08.5lf %1c", "%3d;%02.2d;%08.5lf %1c"},
    {157, kAngle, "DDD;MM.mmH", "%2d;%010.7lf %1c", "%3d;%010.7lf %1c"},
    {158, kAngle, "DDD:MM:SS.ss", "%2d:%02.2d:%08.5lf", "%3d:%02.2d:%08.5lf"},
    {159, kAngle, "DDD:MM.mm", "%2d:%010.7lf", "%3d:%010.7lf"},
    {160, kAngle, "DDD:MM:SS.ssH", "%2d:%02.2d:%08.5lf %1c", "%3d:%02.2d:%08.5lf %1c"},
    {161, kAngle, "DDD:MM.mmH", "%2d:%010.7lf %1c", "%3d:%010.7lf %1c"},
    {162, kAngle, "DDD/MM/SS.ss", "%2d/%02.2d/%08.5lf", "%3d/%02.2d/%08.5lf"},
    {163, kAngle, "DDD/MM.mm", "%2d/%010.7lf", "%3d/%010.7lf"},
    {164, kAngle, "DDD/MM/SS.ssH", "%2d/%02.2d/%08.5lf %1c", "%3d/%02.2d/%08.5lf %1c"},
    {165, kAngle, "DDD/MM.mmH", "%2d/%010.7lf %1c", "%3d/%010.7lf %1c"},
    {40, Bit(kCoordinateList), "X,Y", nullptr, nullptr},
    {41, Bit(kCoordinateList), "X,Y,Z", nullptr, nullptr},
    {42, Bit(kCoordinateList), "Lat,Lon", nullptr, nullptr},
    {43, Bit(kCoordinateList), "Lon,Lat", nullptr, nullptr},
    {200, Bit(kColour), "Integer", "%d", nullptr},
    {201, Bit(kColour), "A,R,G,B", "%1c,%1c,%1c,%1c", nullptr},
    {202, Bit(kColour), "R,G,B,A", "%1c,%1c,%1c,%1c", nullptr},
    {203, Bit(kColour), "R,G,B", "%1c,%1c,%1c", nullptr},
    {204, Bit(kColour), "EGA (0-15)", "%d", nullptr},
    {205, Bit(kColour), "VGA (0-255)", "%d", nullptr},
};

// The value types whose formats are listed (latitude and longitude share one list).
unsigned ListedTypes(int valueType) {
  switch (valueType) {
    case kReal: case kTime: case kDate: case kCoordinateList: case kColour: return Bit(valueType);
    case kLatitude: case kLongitude: return kAngle;
    default: return 0;
  }
}

}  // namespace

// The table is filled during static initialisation, so code that runs then in another source file
// may find it still empty.
const std::vector<sFormatType>& FormatTable() { return kFormats; }

// The pointer leads into the constant table and must not be freed; an unknown code gives null,
// which callers have to test.
const sFormatType* FindFormatType(int code) {
  for (const auto& f : kFormats)
    if (f.code == code) return &f;
  return nullptr;
}

void GetFormatNames(int valueType, std::map<int, std::string>& names) {
  const unsigned types = ListedTypes(valueType);
  for (const auto& f : kFormats)
    if (f.valueTypes & types) names[f.code] = f.name;
}

// Gives an empty text for an unknown code, for a code that does not serve the value type and for a
// row without a pattern, such as 10. With code 12 a latitude gets the '%2d' form and a longitude
// the '%3d' form; code 24 gives '%X' for a time and '%x' for a date.
std::string FormatPattern(int valueType, int code) {
  const sFormatType* f = FindFormatType(code);
  if (!f || !(f->valueTypes & Bit(valueType)) || !f->pattern) return {};
  // Code 24 serves time and date; every other second pattern is the longitude form.
  if (valueType == kDate && f->lonPattern) return f->lonPattern;
  if (valueType == kLongitude && f->lonPattern) return f->lonPattern;
  return f->pattern;
}

// Codes without a pattern are left out, so code 10 is in the map of GetFormatNames but not in this
// one.
bool GetFormatPatterns(int valueType, std::map<int, std::string>& patterns) {
  if (valueType == kCoordinateList || !ListedTypes(valueType)) return true;
  for (const auto& f : kFormats)
    if ((f.valueTypes & Bit(valueType)) && f.pattern) patterns[f.code] = FormatPattern(valueType, f.code);
  return true;
}

bool CLayout::CheckFields() const {
  if (!IsFixedColumns()) return true;
  std::vector<std::pair<long, long>> spans;  // [first, last) columns of each field
  for (const CField& f : fields) {
    if (f.length < 1) return false;
    // The end is exclusive: start 1 with length 10 gives [1, 11), which a field at 11 may follow
    // directly, while one at 10 overlaps.
    spans.emplace_back(f.start, static_cast<long>(f.start) + f.length);
  }
  // Once sorted by start, comparing neighbours is enough: a field that reaches into a later one
  // also reaches into the one right after it.
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i)
    if (spans[i].first < spans[i - 1].second) return false;
  return true;
}

CCategoryContainer DefaultCategories() {
  // The position in this list becomes the category index, so the order must follow the Category
  // enum; a category added there needs its entry here, or it gets value type 0 and its fields are
  // skipped.
  static const sCategory kDefaults[kCategoryCount] = {
      {kReal, "Easting"}, {kReal, "Northing"}, {kLatitude, "Latitude"}, {kLongitude, "Longitude"},
      {kReal, "Height"},  {kTime, "Time"},     {kReal, "THU"},          {kReal, "TVU"},
      {kReal, "Quality"}, {kText, "Spotsounding classification"}};
  CCategoryContainer categories;
  for (int i = 0; i < kCategoryCount; ++i) categories.SetCategory(i, kDefaults[i]);
  return categories;
}

std::vector<CLayout> BuiltInLayouts() {
  const CCategoryContainer categories = DefaultCategories();
  auto field = [&](int id, int category, int formatType) {
    CField f;
    f.id = id;
    f.category = category;
    // The result of Find is used unchecked, so the category must be one of the defaults.
    f.valueType = categories.Find(category)->valueType;
    f.formatType = formatType;
    return f;
  };
  auto layout = [&](const char* description, std::vector<CField> list) {
    CLayout l;
    l.categories = categories;
    l.readOnly = true;
    l.description = description;
    // Code 44 is a comma and 10 a line feed.
    l.separation = 44;
    l.termination = 10;
    for (const CField& f : list) l.fields.Add(f);
    return l;
  };
  const std::vector<CField> grid = {field(1, kEasting, 33), field(2, kNorthing, 33), field(3, kHeight, 33)};
  const std::vector<CField> geo = {field(1, kCategoryLatitude, 12), field(2, kCategoryLongitude, 12),
                                   field(3, kHeight, 33)};
  // These IDs carry on after the 1 to 3 of the coordinate fields, so a joined list has no ID
  // twice; a point holds one value per ID, and a second field with the same ID would overwrite the
  // first.
  const std::vector<CField> tpu = {field(4, kTVU, 33), field(5, kQuality, 33)};
  auto join = [](std::vector<CField> a, const std::vector<CField>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  return {layout("Easting Northing Height", grid), layout("Easting Northing Height TPU", join(grid, tpu)),
          layout("Latitude Longitude Height", geo), layout("Latitude Longitude Height TPU", join(geo, tpu))};
}

sCategoryIds MapCategories(const CLayout& layout) {
  sCategoryIds ids;
  // Absent categories are marked with -1 because Has accepts 0 as an ID.
  std::fill(std::begin(ids.id), std::end(ids.id), -1);
  for (const CField& f : layout.fields)
    if (f.category >= 0 && f.category < kCategoryCount) ids.id[f.category] = f.id;
  return ids;
}

// With both pairs present the grid coordinates win and the result is false; latitude and longitude
// beside an Easting alone still count as geographic.
bool IsGeographic(const sCategoryIds& ids) {
  return ids.Has(kCategoryLatitude) && ids.Has(kCategoryLongitude) && !(ids.Has(kEasting) && ids.Has(kNorthing));
}

}  // namespace Vyk::Format::ASCII

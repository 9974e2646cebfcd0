/*
 * Looks up one geoid or level model by number in the XML catalogue and holds its settings, and can
 * write user models back. A lookup runs in a fixed order: defaults are set, the matching element
 * is read field by field, the extents come from the header of the model file, and the node counts
 * are derived from them. The key tables turn catalogue words into numbers on reading and back into
 * words on writing. Writing goes from the fields to a block of XML text that is inserted at a
 * marker, and the whole file is then replaced. No catalogue text is cached, so a lookup with a
 * number from 0 to 1998 reads and parses the file again.
 */
#include "GeoidInfo.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "DataFolders.h"
#include "DynamicLibrary.h"
#include "LittleEndian.h"
#include "Markup.h"
#include "NumericHelpers.h"
#include "ReplaceFile.h"
#include "TextConversion.h"

namespace Vyk::Geoid {

namespace {

// The size test comes first because std::equal reads as many characters from b as a has. The casts
// are needed because tolower is undefined for negative char values, which bytes above 127 can be.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Text of blanks alone gives an empty string. Once a first non-blank is found a last one exists
// too, so the second search needs no check.
std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// One row of a key table: the value, the keys read (the first is the one written) and the
// display text.
struct sKeyRow {
  int value;
  // An unused second slot is null and must be skipped before comparing, since a string view cannot
  // be built from null.
  const char* keys[2];
  const char* text;
};

// The key is trimmed and compared without case, and the first matching row wins. " DTM " in the
// calculation table gives CalcProject through its second key. An unknown key gives the fallback
// without any report, so a misspelt catalogue word looks like the default.
template <std::size_t N>
int ValueFromKey(const sKeyRow (&table)[N], const std::string& key, int fallback) {
  const std::string k = Trim(key);
  for (const auto& row : table)
    for (const char* name : row.keys)
      if (name && EqualNoCase(k, name)) return row.value;
  return fallback;
}

// The row lives in a constant table with static lifetime, so callers may hand out its text
// pointers without copying. Null means the value has no row, and each caller supplies its own
// default text.
template <std::size_t N>
const sKeyRow* RowOf(const sKeyRow (&table)[N], int value) {
  for (const auto& row : table)
    if (row.value == value) return &row;
  return nullptr;
}

constexpr sKeyRow kStatus[] = {
    {StatusFixed, {"fixed", nullptr}, "Fixed"},
    {StatusEnabled, {"enabled", nullptr}, "Enabled"},
    {StatusDisabled, {"disabled", nullptr}, "Disabled"},
    {StatusInvalid, {"invalid", nullptr}, "Invalid"},
};

// Some words, such as "line" and "pro", also occur in the kinds table with another meaning, so a
// key can be read only with the table of its own element.
constexpr sKeyRow kCalcOptions[] = {
    {CalcManual, {"manual geoid height value", nullptr}, "manual geoid height value"},
    {CalcLibrary, {"dll", nullptr}, "(internal or external) DLL"},
    {CalcBilinear, {"bilinear", nullptr}, "linear interpolation in grid"},
    {CalcSpline, {"spline", nullptr}, "spline interpolation in grid"},
    {CalcPotential, {"potent", nullptr}, "potential coefficient model"},
    {CalcClenshaw, {"clenqt", nullptr}, "potential coefficient function"},
    {CalcLine, {"line", nullptr}, "linear interpolation lines"},
    {CalcProject, {"pro", "dtm"}, "TerraModel project support"},
};

// Two keys lead to KindGeoLibrary, but the first is the one written: an entry read with "dll" is
// saved as "geodll".
constexpr sKeyRow kKinds[] = {
    {KindManual, {"manual geoid height value", nullptr}, "manual geoid height value"},
    {KindGeoLibrary, {"geodll", "dll"}, "(internal or external) DLL based on geographicals"},
    {KindGridLibrary, {"griddll", nullptr}, "(internal or external) DLL based on grid coordinates"},
    {KindLineLibrary, {"linedll", nullptr}, "(internal or external) DLL based on grid coordinates"},
    {KindLLDLLD, {"lldlld", nullptr}, "min lat, max lat, del lat, min lon, max lon, del lon"},
    {KindLLLLDD, {"lllldd", nullptr}, "min lat, max lat, min lon, max lon, del lat, del lon"},
    {KindIfe, {"ife", nullptr}, "binary (Institut fuer Erdmessung, Hannover, Germany)"},
    {KindNgs, {"ngs", nullptr}, "binary (National Geodetic Survey, Silver Spring, MD, USA)"},
    {KindLLH, {"llh", nullptr}, "ASCII lat lon height per line without min max information"},
    {KindAusGeoid, {"ausgeoid", nullptr}, "ASCII height lat lon (AUSGeoid format, Geoscience Australia)"},
    {KindNga, {"nga", nullptr}, "binary (National Geospatial-Intelligence Agency (GEOINT), USA)"},
    {KindNrcan, {"nrcan", nullptr}, "binary (Natural Resources Canada, Ottawa, Ontario, Canada)"},
    {KindIgn, {"ign", nullptr}, "ASCII height precision with min max information (IGN, France)"},
    {KindSurfer, {"dsbb", nullptr}, "binary Surfer grid file (Golden Software, Golden, CO, USA)"},
    {KindEEDNND, {"eednnd", nullptr}, "min east, max east, del east, min north, max north, del north"},
    {KindEENNDD, {"eenndd", nullptr}, "min east, max east, min north, max north, del east, del north"},
    {KindENH, {"enh", nullptr}, "ASCII east north height per line without min max information"},
    {KindOSTN02, {"OSTN02", nullptr}, "ASCII east north height (OSTNO2 format, Ordnance Survey UK)"},
    {KindOSGM02, {"OSGM02", nullptr}, "ASCII east north height (OSGMO2 format, Ordnance Survey UK)"},
    {KindXXDYYD, {"xxdyyd", nullptr}, "min x, max x, del x, min y, max y, del y (local grid)"},
    {KindXXYYDD, {"xxyydd", nullptr}, "min x, max x, min y, max y, del x, del y (local grid)"},
    {KindLineText, {"line", nullptr}, "survey line coordinates from ASCII east north height"},
    {KindLineProject, {"pro", nullptr}, "survey line coordinates from TerraModel project file"},
    {KindLineArchive, {"vyk", nullptr}, "survey line coordinates from serialized archive file"},
    {KindLineSimrad, {"simrad", nullptr}, "survey line coordinates (Kongsberg Simrad, Germany)"},
    {KindLineSZ, {"sz", nullptr}, "survey line coordinates (SZ Dateien, Germany)"},
    {KindLineCsv, {"csv", nullptr}, "survey line coordinates (BMVIT, Austria, Profil2000 Format)"},
};

constexpr sKeyRow kUnits[] = {
    {UnitDegrees, {"degrees", nullptr}, "latitude longitude in degrees"},
    {UnitSeconds, {"seconds", nullptr}, "latitude longitude in seconds"},
    {UnitMeters, {"meters", nullptr}, "eastings northings in meters"},
    {UnitUnits, {"units", nullptr}, "eastings northings in units"},
};

constexpr sKeyRow kStorage[] = {
    {StorageBinary, {"binary", nullptr}, "Binary Data"},
    {StorageText, {"text", nullptr}, "ASCII Text"},
};

constexpr sKeyRow kDatums[] = {
    {DatumWGS84, {"WGS84", "ITRF"}, "WGS84 Datum"},
    {DatumGRS80, {"GRS80", "NAD83"}, "GRS80 Datum"},
    {DatumSurvey, {"", nullptr}, "Survey Datum"},
};

// Text as a decimal number the way a standard conversion reads it: leading blanks, an optional
// sign, the longest number that follows; 0 when there is none. Independent of the locale.
double ParseDecimal(const std::string& text) {
  std::string_view s(text);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  // from_chars accepts neither leading blanks nor a plus sign, so both are taken off by hand
  // before the call.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  // Parsing stops at the first character that does not fit: "12.5 m" gives 12.5, and "1,5" gives 1
  // because the comma is no decimal point here.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  // A number too large for a double also ends here as 0, not as infinity.
  return r.ec == std::errc() ? value : 0.0;
}

int ParseInt(const std::string& text) {
  const double v = ParseDecimal(text);
  // The test is written in the negated form so that NaN fails it too. The range must be checked
  // before the cast, because converting a double outside the int range is undefined. Fractions are
  // cut off: "100.9" gives 100.
  if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
  return static_cast<int>(v);
}

// to_chars ignores the locale, so the decimal mark is a point that ParseDecimal can read back:
// -999 with 3 decimals gives "-999.000". Text that does not fit the buffer gives "0".
std::string FormatFixed(double value, int decimals) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "0";
  return std::string(buffer, r.ptr);
}

// The catalogue text: UTF-8, or Windows-1252 from the Windows family when not valid UTF-8.
bool ReadCatalogueText(std::string& text) {
  std::string bytes, error;
  if (ReadWholeFile(GeoidCataloguePath(), bytes, error) != FileIoResult::Ok) return false;
  // The move happens only on the valid branch, after the check has read the bytes. The caller's
  // text stays untouched when the file cannot be read.
  text = Vyk::Text::IsValidUtf8(bytes) ? std::move(bytes)
                                      : Vyk::Text::Cp1252ToUtf8(bytes, Vyk::Text::Cp1252Unassigned::Control);
  return true;
}

// The first bytes of a file; fewer when the file is shorter, none when it cannot be opened.
std::vector<uint8_t> ReadFilePrefix(const std::string& path, std::size_t count) {
  std::vector<uint8_t> bytes(count);
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  // A short file sets the stream's fail state, but gcount still tells how many bytes arrived.
  // Callers must compare the size with the header they need before decoding it.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Directories and other special files do not count, since only a regular file can serve as a
// model.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The two ranges differ by 1000: 100 to 199 are geoid models, 1100 to 1199 level models. The
// writing functions below test this before they change anything.
bool IsUserNumber(int number) { return (number >= 100 && number <= 199) || (number >= 1100 && number <= 1199); }

}  // namespace

// An unknown or empty status counts as invalid, which makes FindInCatalogue pass over a geoid
// model.
int StatusFromKey(const std::string& key) { return ValueFromKey(kStatus, key, StatusInvalid); }
const char* StatusKey(int status) {
  const auto* row = RowOf(kStatus, status);
  return row ? row->keys[0] : "invalid";
}
const char* StatusText(int status) {
  const auto* row = RowOf(kStatus, status);
  return row ? row->text : "Invalid";
}

int CalcOptionFromKey(const std::string& key) { return ValueFromKey(kCalcOptions, key, CalcManual); }
const char* CalcOptionKey(int option) {
  if (option == CalcManual) return "manual geoid height value";
  const auto* row = RowOf(kCalcOptions, option);
  // The word "manual" is no key of the table, yet it reads back as CalcManual, because that is the
  // fallback of CalcOptionFromKey.
  return row ? row->keys[0] : "manual";
}
const char* CalcOptionText(int option) {
  const auto* row = RowOf(kCalcOptions, option);
  return row ? row->text : "manual geoid height value";
}

int KindFromKey(const std::string& key) { return ValueFromKey(kKinds, key, KindManual); }
const char* KindKey(int kind) {
  const auto* row = RowOf(kKinds, kind);
  return row ? row->keys[0] : "manual geoid height value";
}
const char* KindText(int kind) {
  const auto* row = RowOf(kKinds, kind);
  return row ? row->text : "manual geoid height value";
}

int UnitFromKey(const std::string& key) { return ValueFromKey(kUnits, key, UnitDegrees); }
const char* UnitKey(int unit) {
  const auto* row = RowOf(kUnits, unit);
  // The unset unit -1 has no row and is written as "degrees", so it comes back from the catalogue
  // as UnitDegrees instead of -1.
  return row ? row->keys[0] : "degrees";
}
const char* UnitText(int unit) {
  const auto* row = RowOf(kUnits, unit);
  return row ? row->text : kUnits[0].text;
}

// Anything but "binary" counts as text, an empty element included. StorageKey matches this by
// writing the unset value -1 as "text".
int StorageFromKey(const std::string& key) { return EqualNoCase(Trim(key), "binary") ? StorageBinary : StorageText; }
const char* StorageKey(int storage) { return storage == StorageBinary ? "binary" : "text"; }
const char* StorageDisplayText(int storage) { return storage == StorageBinary ? "Binary Data" : "ASCII Text"; }

// More names are read than are written: "ITRF" is saved again as "WGS84", and "NAD83" or "ETRS89"
// as "GRS80". Other names, and an empty element, mean the survey datum, which DatumKey writes as
// empty text.
int DatumFromKey(const std::string& key) {
  const std::string k = Trim(key);
  if (EqualNoCase(k, "ITRF") || EqualNoCase(k, "WGS84")) return DatumWGS84;
  if (EqualNoCase(k, "GRS80") || EqualNoCase(k, "NAD83") || EqualNoCase(k, "ETRS89")) return DatumGRS80;
  return DatumSurvey;
}
const char* DatumKey(int datum) { return datum == DatumWGS84 ? "WGS84" : datum == DatumGRS80 ? "GRS80" : ""; }
const char* DatumText(int datum) {
  const auto* row = RowOf(kDatums, datum);
  return row ? row->text : "Survey Datum";
}

// A model value can carry two numbers, the geoid model in the low 16 bits and the level model in
// the high 16 bits. 65863783 is 1005 x 65536 + 103, so this gives 103 and LevelNumberOf gives
// 1005. Zero and negative values pass unchanged.
int GeoidNumberOf(int modelValue) { return modelValue > 0 ? (modelValue & 0xFFFF) : modelValue; }

// Values below 1000 have no level part and give 1000, and those from 1000 to 1999 are themselves
// level numbers. Larger values are taken as packed, with the level number in the upper half.
int LevelNumberOf(int modelValue) {
  if (modelValue < 1000) return 1000;
  if (modelValue < 2000) return modelValue;
  return static_cast<int>(static_cast<unsigned>(modelValue) >> 16);
}

std::string GeoidFolder() { return DataDirectory() + "/Geoid"; }
std::string GeoidCataloguePath() { return GeoidFolder() + "/" + kCatalogueName; }

// Only the last three characters count, in the two spellings below; a dot is not required. The
// answer decides whether a catalogue value is kept as it is or turned into a path below the Geoid
// folder.
bool IsLibraryName(const std::string& value) {
  if (value.size() < 3) return false;
  const std::string tail = value.substr(value.size() - 3);
  return tail == "dll" || tail == "DLL";
}

// Lets catalogue paths written without regard to case work on a file system that tells case apart.
// The path is built one component at a time, because a folder's real spelling must be known before
// its content can be listed.
std::string ResolvePathCase(const std::string& folder, const std::string& relative) {
  std::string path = folder;
  std::size_t start = 0;
  // The last component sets start to size + 1, which ends the loop. An empty relative path makes
  // one pass with an empty part and gives the folder itself.
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string part = relative.substr(start, end - start);
    start = end + 1;
    // Empty parts come from doubled or trailing slashes and add nothing to the path.
    if (part.empty()) continue;
    std::string next = path + "/" + part;
    std::error_code ec;
    // A name that exists as written is taken without listing the folder, so an exact match wins
    // over one that differs in case. The error_code forms keep a missing or unreadable folder from
    // throwing.
    if (!std::filesystem::exists(next, ec)) {
      for (std::filesystem::directory_iterator it(path, ec), stop; !ec && it != stop; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (EqualNoCase(name, part)) {
          next = path + "/" + name;
          break;
        }
      }
    }
    // When no entry matches, the part is kept as written. The result then names a file that does
    // not exist, which the later open or existence test finds out.
    path = std::move(next);
  }
  return path;
}

std::string MakeGeoidModelPath(const std::string& value) {
  // Empty must stay empty, because ReadExtents and IsUsable take that as "no file". Library names
  // stay as they are, since they are located by file name and not below the Geoid folder.
  if (value.empty() || IsLibraryName(value)) return value;
  std::string name = value;
  // Backslashes are turned and leading slashes dropped so that the value is read as relative to
  // the Geoid folder: "\ngs\a.bin" becomes "ngs/a.bin" there.
  std::replace(name.begin(), name.end(), '\\', '/');
  std::size_t start = 0;
  while (start < name.size() && name[start] == '/') ++start;
  return ResolvePathCase(GeoidFolder(), name.substr(start));
}

std::string LibraryFileNamePart(const std::string& value) { return GetFileTitleFromPath(value, false); }

std::string GetFileTitleFromPath(const std::string& path, bool withoutExtension) {
  // Both separators count, because library values keep the backslashes they have in the catalogue.
  const auto slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (withoutExtension) {
    // The dot is searched after the folders are gone, so a dot in a folder name does no harm. Only
    // the last extension is cut: "a.b.bin" gives "a.b".
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
  }
  return name;
}

// Both end nodes count, hence the 1 added: -90 to 90 by 0.25 is 720 steps and 721 nodes. Rounding
// absorbs the small error of dividing by spacings that have no exact binary form.
int AxisNodeCount(double minimum, double maximum, double spacing) {
  const double n = (maximum - minimum) / spacing;
  // The negated test also catches NaN and the infinity of a zero spacing. The limit lies below the
  // int maximum, so adding 1 cannot overflow.
  if (!(std::fabs(n) < 2.0e9)) return -999;
  return RoundToInt(n) + 1;
}

CGeoidInfo::CGeoidInfo(int number) {
  Reset();
  // A negative number leaves the defaults in place and does not touch the catalogue.
  if (number >= 0) Lookup(number);
}

// Has to restore every field, because ReadFields overwrites only those whose element is present.
// Without it, values of the model looked up before would show through.
void CGeoidInfo::Reset() {
  status = 0;
  id = 0;
  CalcOption = 0;
  DataOption = 0;
  DataUnit = -1;
  DataType = -1;
  DataDatum = 0;
  FileOption = 0;
  FileUnit = -1;
  FileType = -1;
  FileDatum = 0;
  GeoidName = "Datum Ellipsoid";
  DatumName = "Undefined or Horizontal Datum";
  ShortName = "Horizontal Datum";
  GeoidData.clear();
  GeoidFile.clear();
  CalcFunction.clear();
  MinMaxFunction.clear();
  Download.clear();
  Property.clear();
  Reference.clear();
  Mask = -999.0;
  // Factor 1 and offset 0 leave node values unchanged when an entry gives neither.
  Factor = 1.0;
  Offset = 0;
  StDev = 0;
  // The order is minimum, maximum, spacing of the first axis, then of the second. A spacing of 0
  // marks the grid as unknown and makes ComputeNodeCounts give -999.
  extents = {-90, 90, 0, -180, 180, 0};
  nodesFirst = nodesSecond = nodeCount = -999;
}

bool CGeoidInfo::Lookup(int number) {
  Reset();
  // The number must be set before the search, which compares the catalogue with this field.
  id = number;
  if (FindInCatalogue()) {
    // The result is not looked at: a model whose header cannot be read still counts as found and
    // keeps the default extents, with node counts of -999.
    ReadExtents();
    ComputeNodeCounts();
    return true;
  }
  // A failed search goes back to id 0, which is how a caller of the constructor can tell that a
  // number other than 0 was not found.
  Reset();
  return false;
}

// The three counts are -999 together when a spacing or an axis count is unusable. For a world grid
// by 0.25 degrees they are 721, 1441 and 1038961.
void CGeoidInfo::ComputeNodeCounts() {
  if (extents[2] <= 0 || extents[5] <= 0) {
    nodesFirst = nodesSecond = nodeCount = -999;
    return;
  }
  nodesFirst = AxisNodeCount(extents[0], extents[1], extents[2]);
  nodesSecond = AxisNodeCount(extents[3], extents[4], extents[5]);
  if (nodesFirst == -999 || nodesSecond == -999) {
    nodesFirst = nodesSecond = nodeCount = -999;
    return;
  }
  // Multiplied in 64 bits, since two valid axis counts can exceed an int. In that case only the
  // total becomes -999 and the axis counts stay.
  const int64_t product = static_cast<int64_t>(nodesFirst) * nodesSecond;
  nodeCount = product > INT32_MAX || product < INT32_MIN ? -999 : static_cast<int>(product);
}

bool CGeoidInfo::FindInCatalogue() {
  // Numbers outside 0 to 1998 are turned away before the file is read.
  if (id >= 1999 || id < 0) return false;
  std::string text;
  if (!ReadCatalogueText(text)) return false;
  CMarkup markup;
  if (!markup.SetDoc(text) || !markup.FindElem("GEOIDMODELS")) return false;
  markup.GetAttribute("version");
  markup.GetAttribute("date");
  markup.IntoElem();
  // The number alone decides which element name is searched, so geoid and level models may stand
  // mixed in the file.
  const bool geoid = id < 999;
  const char* element = geoid ? "GeoidModel" : "LevelModel";
  while (markup.FindElem(element)) {
    const int number = ParseInt(markup.GetAttribute("id"));
    const int state = StatusFromKey(markup.GetAttribute("status"));
    // Geoid models must be fixed or enabled; level models are found whatever their status.
    if (number != id || (geoid && state >= StatusDisabled)) continue;
    status = state;
    // The fields are children of the entry, so the position must go inside before they are
    // searched. The first entry that fits is the one used.
    markup.IntoElem();
    ReadFields(markup);
    markup.OutOfElem();
    return true;
  }
  return false;
}

// FindElem searches forward from the current position, so the names must be asked for in the order
// of the file, which is also the order of ChildTexts. An element placed too early is missed. One
// that is absent leaves the position and the default value as they are.
void CGeoidInfo::ReadFields(CMarkup& markup) {
  const auto text = [&](const char* name, std::string& field) {
    if (markup.FindElem(name)) field = markup.GetData();
  };
  const auto option = [&](const char* name, int& field, int (*convert)(const std::string&)) {
    if (markup.FindElem(name)) field = convert(markup.GetData());
  };
  const auto number = [&](const char* name, double& field) {
    if (markup.FindElem(name)) field = ParseDecimal(markup.GetData());
  };
  text("GeoidName", GeoidName);
  text("DatumName", DatumName);
  text("ShortName", ShortName);
  option("CalcOption", CalcOption, CalcOptionFromKey);
  text("CalcFunction", CalcFunction);
  text("MinMaxFunction", MinMaxFunction);
  // The path is resolved on reading, so the field holds a full path from here on.
  // CatalogueValueOfPath takes the folder off again for writing.
  if (markup.FindElem("GeoidFile")) GeoidFile = MakeGeoidModelPath(markup.GetData());
  option("FileOption", FileOption, KindFromKey);
  option("FileUnit", FileUnit, UnitFromKey);
  option("FileType", FileType, StorageFromKey);
  option("FileDatum", FileDatum, DatumFromKey);
  if (markup.FindElem("GeoidData")) GeoidData = MakeGeoidModelPath(markup.GetData());
  option("DataOption", DataOption, KindFromKey);
  option("DataUnit", DataUnit, UnitFromKey);
  option("DataType", DataType, StorageFromKey);
  option("DataDatum", DataDatum, DatumFromKey);
  text("Download", Download);
  text("Property", Property);
  text("Reference", Reference);
  number("Mask", Mask);
  number("Factor", Factor);
  number("Offset", Offset);
  number("StDev", StDev);
}

// Fills the extents from the model file in the field's own order, whatever order the header has.
// Multi-byte values are decoded as little-endian from a prefix of the file, so no node values are
// loaded.
int CGeoidInfo::ReadExtents() {
  if (GeoidFile.empty()) return 0;
  auto& e = extents;
  switch (FileOption) {
    case KindGeoLibrary: {
      if (MinMaxFunction.empty()) return 0;
      Vyk::DynLib::CLibrary library;
      // Just the file name is passed on; folders in the catalogue value are dropped.
      if (!library.Load(LibraryFileNamePart(GeoidFile))) return 0;
      using MinMax = int (*)(double*, double*, double*, double*, double*, double*);
      // The exported function writes straight into the extents, so it must take its six pointers
      // as minimum, maximum and spacing of the first axis, then of the second.
      if (auto f = library.Function<MinMax>(MinMaxFunction.c_str())) f(&e[0], &e[1], &e[2], &e[3], &e[4], &e[5]);
      return 1;
    }
    case KindLLDLLD:
    case KindLLLLDD:
    case KindEEDNND:
    case KindEENNDD:
    case KindXXDYYD:
    case KindXXYYDD: {
      const auto bytes = ReadFilePrefix(GeoidFile, 24);
      if (bytes.size() < 24) return 1;
      double v[6];
      for (int i = 0; i < 6; ++i) v[i] = Vyk::LE::Get<float>(bytes.data() + 4 * i);
      // The two geographic kinds hold arc-seconds, so 324000 becomes 90 degrees. Grid kinds are
      // used as stored.
      const double scale = (FileOption == KindLLDLLD || FileOption == KindLLLLDD) ? 1.0 / 3600.0 : 1.0;
      // The first three kinds already have the order of the extents. The others list both ranges
      // before both spacings, so the spacings at positions 4 and 5 move behind their own axis.
      if (FileOption == KindLLDLLD || FileOption == KindEEDNND || FileOption == KindXXDYYD)
        for (int i = 0; i < 6; ++i) e[i] = v[i] * scale;
      else
        e = {v[0] * scale, v[1] * scale, v[4] * scale, v[2] * scale, v[3] * scale, v[5] * scale};
      return 1;
    }
    case KindNgs: {
      const auto bytes = ReadFilePrefix(GeoidFile, 44);
      if (bytes.size() < 44) return 0;
      const double lat0 = Vyk::LE::Get<double>(bytes.data()), lon0 = Vyk::LE::Get<double>(bytes.data() + 8);
      const double dlat = Vyk::LE::Get<double>(bytes.data() + 16), dlon = Vyk::LE::Get<double>(bytes.data() + 24);
      const int32_t nlat = Vyk::LE::Get<int32_t>(bytes.data() + 32), nlon = Vyk::LE::Get<int32_t>(bytes.data() + 36);
      const int32_t kind = Vyk::LE::Get<int32_t>(bytes.data() + 40);
      if (kind != 1) return 0;
      // The header gives a start, a spacing and a count, so the maximum is derived: start 24,
      // spacing 1/60 and 2041 nodes give 24 + 2040/60 = 58. One less than the count is used
      // because the start is itself a node.
      e = {lat0, (nlat - 1) * dlat + lat0, dlat, lon0, (nlon - 1) * dlon + lon0, dlon};
      return 1;
    }
    case KindNga: {
      const auto bytes = ReadFilePrefix(GeoidFile, 4);
      if (bytes.size() < 4) return 0;
      // The file starts with the byte length of its first Fortran record, which is one row of
      // 4-byte floats. 34560 bytes give 8640 values and a spacing of 360/8640, or 2.5 arc-minutes;
      // 21600 values give 1 arc-minute. Other lengths are refused, as the header holds nothing
      // else to derive a grid from.
      const uint32_t n = Vyk::LE::Get<uint32_t>(bytes.data()) / 4;
      if (n != 8640 && n != 21600) return 0;
      e = {-90, 90, 360.0 / n, 0, 360, 360.0 / n};
      return 1;
    }
    case KindSurfer: {
      const auto bytes = ReadFilePrefix(GeoidFile, 56);
      if (bytes.size() < 56) return 0;
      const int16_t nx = Vyk::LE::Get<int16_t>(bytes.data() + 4), ny = Vyk::LE::Get<int16_t>(bytes.data() + 6);
      // At least two nodes per axis are needed, because the spacing divides by the count less one.
      if (nx < 2 || ny < 2) return 0;
      const double xlo = Vyk::LE::Get<double>(bytes.data() + 8), xhi = Vyk::LE::Get<double>(bytes.data() + 16);
      const double ylo = Vyk::LE::Get<double>(bytes.data() + 24), yhi = Vyk::LE::Get<double>(bytes.data() + 32);
      // Here x is the second axis, so y fills the first three extents. With y from 40 to 50 and
      // 101 rows the spacing is 10/100 = 0.1.
      e = {ylo, yhi, (yhi - ylo) / (ny - 1), xlo, xhi, (xhi - xlo) / (nx - 1)};
      return 1;
    }
    default:
      return 0;
  }
}

// Not a plain query: a missing file sets the status to invalid, and that stays until the next
// Lookup or Reset. An entry without a file name is judged by its number and status alone.
bool CGeoidInfo::IsUsable() {
  if (id < 0 || id == 999 || id > 1998) return false;
  if (!GeoidFile.empty()) {
    bool present;
    if (IsLibraryName(GeoidFile)) {
      std::string error;
      const std::string path = Vyk::DynLib::ResolveLibraryPath(LibraryFileNamePart(GeoidFile), {}, error);
      present = !path.empty() && FileExists(path);
    } else {
      present = FileExists(GeoidFile);
    }
    if (!present) status = StatusInvalid;
  }
  return status < StatusDisabled;
}

namespace {

// The catalogue value of a path: the part below the Geoid folder for files placed there, the
// value itself otherwise.
std::string CatalogueValueOfPath(const std::string& path) {
  // The closing slash keeps a neighbour such as "GeoidOld" from matching. A path below the folder
  // loses it, so that MakeGeoidModelPath can add it again on the next read.
  const std::string folder = GeoidFolder() + "/";
  if (path.compare(0, folder.size(), folder) == 0) return path.substr(folder.size());
  return path;
}

// The 23 children of an entry in file order, as written: (element name, text).
std::vector<std::pair<const char*, std::string>> ChildTexts(const CGeoidInfo& e, int decimals) {
  // The number of decimals applies to the last four fields only. Values are plain text here, so a
  // caller that builds XML by hand must escape them.
  const auto number = [&](double v) { return FormatFixed(v, decimals); };
  return {
      {"GeoidName", e.GeoidName},
      {"DatumName", e.DatumName},
      {"ShortName", e.ShortName},
      {"CalcOption", CalcOptionKey(e.CalcOption)},
      {"CalcFunction", e.CalcFunction},
      {"MinMaxFunction", e.MinMaxFunction},
      {"GeoidFile", CatalogueValueOfPath(e.GeoidFile)},
      {"FileOption", KindKey(e.FileOption)},
      {"FileUnit", UnitKey(e.FileUnit)},
      {"FileType", StorageKey(e.FileType)},
      {"FileDatum", DatumKey(e.FileDatum)},
      {"GeoidData", CatalogueValueOfPath(e.GeoidData)},
      {"DataOption", KindKey(e.DataOption)},
      {"DataUnit", UnitKey(e.DataUnit)},
      {"DataType", StorageKey(e.DataType)},
      {"DataDatum", DatumKey(e.DataDatum)},
      {"Download", e.Download},
      {"Property", e.Property},
      {"Reference", e.Reference},
      {"Mask", number(e.Mask)},
      {"Factor", number(e.Factor)},
      {"Offset", number(e.Offset)},
      {"StDev", number(e.StDev)},
  };
}

// A comment may not hold "--" nor end in "-".
std::string CommentSafe(const std::string& text) {
  // A space is put between two hyphens and after a final one: "a--b" becomes "a- -b", and "---"
  // becomes "- - - ".
  std::string out;
  for (char c : text) {
    if (c == '-' && !out.empty() && out.back() == '-') out += ' ';
    out += c;
  }
  if (!out.empty() && out.back() == '-') out += ' ';
  return out;
}

}  // namespace

// Each input character is looked at once, so the ampersands of the inserted entities are not
// escaped a second time.
std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// Adds the entry at the current position of the document and steps out again, so the caller can go
// on adding siblings. The status is written as enabled whatever the field holds. Numbers outside
// the user ranges give 0 and leave the document unchanged.
int CGeoidInfo::WriteElement(CMarkup& markup) const {
  if (!IsUserNumber(id)) return 0;
  if (!markup.AddElem(id < 1000 ? "GeoidModel" : "LevelModel")) return 0;
  markup.SetAttribute("id", std::to_string(id));
  markup.SetAttribute("status", "enabled");
  markup.IntoElem();
  for (const auto& [name, value] : ChildTexts(*this, 6)) markup.AddElem(name, value);
  markup.OutOfElem();
  return 1;
}

std::string CGeoidInfo::CatalogueBlock() const {
  const char* element = id < 1000 ? "GeoidModel" : "LevelModel";
  // The name goes through both filters, since it stands inside a comment. The first line has no
  // indent because the text lands behind the tab that already precedes the marker.
  std::string block = "<!-- User created model \"" + CommentSafe(XmlEscape(GeoidName)) + "\" -->\n";
  block += std::string("\t<") + element + " id=\"" + std::to_string(id) + "\" status=\"enabled\">\n";
  for (const auto& [name, value] : ChildTexts(*this, 3))
    block += std::string("\t\t<") + name + ">" + XmlEscape(value) + "</" + name + ">\n";
  // The closing line break and tab give the marker its own indented line again after the
  // insertion.
  block += std::string("\t</") + element + ">\n\t";
  return block;
}

// Works on the raw text instead of a parsed document, so everything outside the new block keeps
// its layout and comments. Blocks go in directly before the marker, so later models follow earlier
// ones. Without the marker the text stays unchanged and the result is 0.
int CGeoidInfo::InsertIntoCatalogueText(std::string& text) const {
  if (!IsUserNumber(id)) return 0;
  const char* marker = id < 1000 ? "<!-- GEOID_LINES = 900" : "<!-- LEVEL_LINES = 1900";
  const auto at = text.find(marker);
  if (at == std::string::npos) return 0;
  text.insert(at, CatalogueBlock());
  return 1;
}

// Nothing is written unless reading and inserting have both succeeded. The result is 1 on success;
// otherwise it is 0, with the reason in error unless that pointer is null.
int AddUserModelToCatalogue(const CGeoidInfo& entry, std::string* error) {
  const std::string path = GeoidCataloguePath();
  const auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return 0;
  };
  // Checked here as well as in InsertIntoCatalogueText, so that a 0 from there can only mean a
  // missing marker and the message is right.
  if (!IsUserNumber(entry.id))
    return fail("model " + std::to_string(entry.id) + " is not a user model number (100-199, 1100-1199)");
  std::string text, why;
  if (ReadWholeFile(path, text, why) != FileIoResult::Ok) return fail("cannot read " + path + (why.empty() ? "" : ": " + why));
  if (!entry.InsertIntoCatalogueText(text))
    return fail(path + " has no marker \"" + (entry.id < 1000 ? "<!-- GEOID_LINES = 900" : "<!-- LEVEL_LINES = 1900") +
                "\"");
  if (ReplaceFileContent(path, text, why) != FileIoResult::Ok) return fail("cannot write " + path + ": " + why);
  return 1;
}

// These three each do a full lookup, so a caller that needs several values should keep one
// CGeoidInfo. An unknown number gives the defaults: an empty path, datum 0 and deviation 0.
std::string GetGeoidModelFile(int number) { return CGeoidInfo(number).GeoidFile; }
int GetGeoidModelFileDatum(int number) { return CGeoidInfo(number).FileDatum; }
double GetModelStDev(int number) { return CGeoidInfo(number).StDev; }

// The two deviations are treated as independent and added as squares: 0.03 and 0.04 give 0.05.
// Numbers below their range are raised to 0 and 1000 first.
double CombineModelStDev(int geoidNumber, int levelNumber) {
  if (geoidNumber < 0) geoidNumber = 0;
  if (levelNumber < 1000) levelNumber = 1000;
  const auto stdev = [](int number) {
    CGeoidInfo info(number);
    // After a failed lookup the id no longer equals a nonzero number, so an unknown model adds
    // nothing to the sum.
    return info.id == number ? info.StDev : 0.0;
  };
  const double g = stdev(geoidNumber), l = stdev(levelNumber);
  return std::sqrt(g * g + l * l);
}

// Splits a packed value first: 65863783 combines geoid model 103 with level model 1005.
double CombineModelStDev(int modelValue) {
  return CombineModelStDev(GeoidNumberOf(modelValue), LevelNumberOf(modelValue));
}

}  // namespace Vyk::Geoid

// Angles whose hemisphere letter stands behind the layout's separator: the NMEA form
// ("5230.0000000,S") in a comma layout and the forms with a blank before the letter in a blank
// layout. The letter is a field of its own on the line; it signs the angle and the layout's later
// columns read the fields after it.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iomanip>
#include <string>
#include <vector>

#include "ASCIIDecoder.h"
#include "ASCIIEncoder.h"
#include "ASCIILayout.h"
#include "TempFolder.h"

using namespace Vyk::Format::ASCII;

namespace {

constexpr double kNone = NAN;

// A layout from one letter per field, IDs counted from 1 in layout order:
// a = latitude NMEA, o = longitude NMEA, d = latitude "DMS" (letter after a blank),
// e = longitude "DMS", h = real, s = [Skip].
CLayout MakeLayout(char separator, std::string_view shape) {
  CLayout layout;
  layout.categories = DefaultCategories();
  layout.separation = separator;
  int id = 1;
  for (char c : shape) {
    CField f;
    f.id = id++;
    switch (c) {
      case 'a': f.category = kCategoryLatitude; f.valueType = kLatitude; f.formatType = 11; break;
      case 'o': f.category = kCategoryLongitude; f.valueType = kLongitude; f.formatType = 11; break;
      case 'd': f.category = kCategoryLatitude; f.valueType = kLatitude; f.formatType = 12; break;
      case 'e': f.category = kCategoryLongitude; f.valueType = kLongitude; f.formatType = 12; break;
      case 'h': f.category = kHeight; f.valueType = kReal; f.formatType = 33; break;
      default: f.category = -1; f.valueType = kSkip; f.formatType = 0; break;
    }
    layout.fields.Add(f);
  }
  return layout;
}

struct LineCase {
  const char* name;
  char separator;
  const char* shape;
  const char* line;
  bool ok;
  std::array<double, 5> values;  // by field ID 1..5; kNone: no value
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class HemisphereField : public ::testing::TestWithParam<LineCase> {};

TEST_P(HemisphereField, LineGivesTheValuesInTheirColumns) {
  const LineCase& c = GetParam();
  const CLayout layout = MakeLayout(c.separator, c.shape);
  CDecoder decoder(layout);
  CPoint point;
  ASSERT_EQ(decoder.DecodeLine(c.line, point), c.ok);
  if (!c.ok) return;
  for (int id = 1; id <= 5; ++id) {
    SCOPED_TRACE(testing::Message() << "field ID " << id);
    const double expected = c.values[static_cast<std::size_t>(id - 1)];
    if (std::isnan(expected)) {
      EXPECT_FALSE(point.Has(id));
    } else {
      ASSERT_TRUE(point.Has(id));
      EXPECT_NEAR(point.GetNumber(id), expected, 1e-9);
    }
  }
}

constexpr double k5230 = 52.5, k1330 = 13.5;

INSTANTIATE_TEST_SUITE_P(
    Lines, HemisphereField,
    ::testing::Values(
        // Comma: the letter is the field after the number.
        LineCase{"CommaSouthEast", ',', "aoh", "5230.0000000,S,01330.0000000,E,12.500", true,
                 {-k5230, k1330, 12.5, kNone, kNone}},
        LineCase{"CommaNorthWest", ',', "aoh", "5230.0000000,N,01330.0000000,W,12.500", true,
                 {k5230, -k1330, 12.5, kNone, kNone}},
        LineCase{"CommaLowerCaseLetters", ',', "aoh", "5230.0,s,01330.0,w,1", true, {-k5230, -k1330, 1, kNone, kNone}},
        LineCase{"CommaBlanksAroundLetters", ',', "aoh", " 5230.0 , S ,01330.0, W ,3", true,
                 {-k5230, -k1330, 3, kNone, kNone}},
        LineCase{"CommaNmeaMiddle", ',', "hah", "1.5,0030.0000000,S,2.5", true, {1.5, -0.5, 2.5, kNone, kNone}},
        LineCase{"CommaNmeaLast", ',', "hao", "12.5,5230.0000000,S,17930.0000000,W", true,
                 {12.5, -k5230, -179.5, kNone, kNone}},
        LineCase{"CommaNmeaLastWithoutLetter", ',', "ha", "12.5,5230.0", true, {12.5, k5230, kNone, kNone, kNone}},
        LineCase{"CommaFieldsAfterTheLastColumnIgnored", ',', "ao", "5230.0,S,01330.0,W,12.5,x", true,
                 {-k5230, -k1330, kNone, kNone, kNone}},
        // No hemisphere field: the next field is a number, so it is the next column.
        LineCase{"CommaMissingHemisphereField", ',', "aoh", "5230.0,01330.0,E,12.5", true,
                 {k5230, k1330, 12.5, kNone, kNone}},
        LineCase{"CommaNoHemisphereFields", ',', "aoh", "5230.0,01330.0,12.5", true, {k5230, k1330, 12.5, kNone, kNone}},
        // An empty field is an empty column, not a hemisphere: as in any comma layout.
        LineCase{"CommaEmptyFieldIsAColumn", ',', "aoh", "5230.0,,12.5", true, {k5230, kNone, 12.5, kNone, kNone}},
        // A word is no hemisphere letter: it is the next column, which fails as a height.
        LineCase{"CommaWordIsNotALetter", ',', "ah", "5230.0,South", false, {}},
        // A missing latitude still owns its letter field.
        LineCase{"CommaMissingLatitudeWithLetter", ',', "aoh", ",N,01330.0,E,12.5", true,
                 {kNone, k1330, 12.5, kNone, kNone}},
        // Layouts that gave the letters [Skip] columns of their own keep them; the letters sign.
        LineCase{"CommaSkipColumnsForLetters", ',', "asosh", "5230.0,S,01330.0,W,12.5", true,
                 {-k5230, kNone, -k1330, kNone, 12.5}},
        LineCase{"CommaSkipColumnWithoutLetter", ',', "asoh", "5230.0,7,01330.0,W,12.5", true,
                 {k5230, kNone, -k1330, 12.5, kNone}},
        LineCase{"CommaBlankPaddedMinutes", ',', "ah", "05 6.0000000,S,1", true, {-5.1, 1, kNone, kNone, kNone}},
        // A DMS angle keeps its letter in its own field in a comma layout.
        LineCase{"CommaDms", ',', "deh", "52;30;00.00000 S,13;30;00.00000 E,2", true,
                 {-k5230, k1330, 2, kNone, kNone}},
        // Other separators: the NMEA text is one field.
        LineCase{"SemicolonNmea", ';', "aoh", "5230.0000000,S;01330.0000000,W;12.5", true,
                 {-k5230, -k1330, 12.5, kNone, kNone}},
        LineCase{"SemicolonNmeaMiddle", ';', "hah", "1;0030.0000000,N;2", true, {1, 0.5, 2, kNone, kNone}},
        LineCase{"SemicolonLetterFieldIsAColumn", ';', "aoh", "5230.0;S;01330.0;W;12.5", false, {}},
        LineCase{"TabNmea", '\t', "aoh", "5230.0000000,S\t01330.0000000,E\t12.5", true,
                 {-k5230, k1330, 12.5, kNone, kNone}},
        LineCase{"TabNmeaLast", '\t', "hao", "7\t5230.0000000,N\t01330.0000000,W", true,
                 {7, k5230, -k1330, kNone, kNone}},
        LineCase{"TabDms", '\t', "deh", "52;30;00.00000 S\t13;30;00.00000 W\t2", true,
                 {-k5230, -k1330, 2, kNone, kNone}},
        LineCase{"SpaceNmea", ' ', "aoh", "5230.0000000,S 01330.0000000,W 12.5", true,
                 {-k5230, -k1330, 12.5, kNone, kNone}},
        LineCase{"SpaceNmeaRuns", ' ', "hao", "  12.5   5230.0000000,S  01330.0000000,E ", true,
                 {12.5, -k5230, k1330, kNone, kNone}},
        // Blank: the letter of a DMS angle is the field after its number.
        LineCase{"SpaceDmsLetters", ' ', "deh", "52;30;00.00000 S 13;30;00.00000 W 2", true,
                 {-k5230, -k1330, 2, kNone, kNone}},
        LineCase{"SpaceDmsLetterRuns", ' ', "hde", "2   52;30;00.00000   N  13;30;00.00000 E", true,
                 {2, k5230, k1330, kNone, kNone}},
        LineCase{"SpaceDmsMissingLetters", ' ', "deh", "52;30;00.00000 13;30;00.00000 2", true,
                 {k5230, k1330, 2, kNone, kNone}}),
    [](const auto& info) { return std::string(info.param.name); });

// A fixed-column NMEA field reads its whole text, the comma and the letter included.
TEST(HemisphereFieldColumns, FixedColumnsReadTheLetterInTheField) {
  CLayout layout = MakeLayout(0, "ah");
  layout.fields[0].start = 1;
  layout.fields[0].length = 14;
  layout.fields[1].start = 15;
  layout.fields[1].length = 6;
  CDecoder decoder(layout);
  CPoint point;
  ASSERT_TRUE(decoder.DecodeLine("5230.0000000,S 1.500", point));
  EXPECT_NEAR(point.GetNumber(1), -k5230, 1e-12);
  EXPECT_NEAR(point.GetNumber(2), 1.5, 1e-12);
}

std::string FileText(const std::string& path) {
  const auto bytes = Vyk::Test::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The export writes the NMEA form as other programs write it: number, comma, letter.
TEST(HemisphereFieldExport, CommaLayoutWritesTheLetterAsAField) {
  Vyk::Test::CTempFolder folder;
  const std::string path = folder.File("nmea.pts");
  for (const char* shape : {"aoh", "asosh"}) {
    SCOPED_TRACE(shape);
    const CLayout layout = MakeLayout(',', shape);
    auto idOf = [&](int valueType) {
      for (const CField& f : layout.fields)
        if (f.valueType == valueType) return f.id;
      return -1;
    };
    {
      IEncodeHeader none;
      CEncoder encoder(path, layout, none);
      CPoint point;
      point.Set(idOf(kLatitude), -(52.0 + 30.25 / 60.0));
      point.Set(idOf(kLongitude), 4.0 + 5.5 / 60.0);
      point.Set(idOf(kReal), -3.1);
      encoder.Write(point);
      point.Set(idOf(kLatitude), 0.5);
      point.Set(idOf(kLongitude), -179.5);
      encoder.Write(point);
      ASSERT_TRUE(encoder.Finish()) << encoder.Error();
    }
    EXPECT_EQ(FileText(path),
              "5230.2500000,S,00405.5000000,E,-3.100\r\n"
              "0030.0000000,N,17930.0000000,W,-3.100\r\n");
  }
}

// Every value exported through a layout reads back in its column: NMEA angles first, in the
// middle and last in comma layouts, with and without [Skip] columns for the letters, and the
// letter-after-blank forms in blank layouts.
TEST(HemisphereFieldExport, ExportThenImportGivesBackEveryValue) {
  struct sLayoutCase {
    char separator;
    const char* shape;
  };
  const sLayoutCase layouts[] = {{',', "aoh"}, {',', "hao"}, {',', "aho"}, {',', "asosh"},
                                 {',', "deh"}, {' ', "aoh"}, {' ', "deh"}, {' ', "hed"},
                                 {';', "aoh"}, {'\t', "aoh"}, {'\t', "deh"}};
  const double angles[] = {0.0,   52.5,  -52.5, 0.5,         -0.5,          5.1,           -5.1,
                           89.99, -89.9, 1e-9,  52.99999999, -52.999999999, -0.0000001};
  Vyk::Test::CTempFolder folder;
  const std::string path = folder.File("points.pts");
  for (const sLayoutCase& lc : layouts) {
    SCOPED_TRACE(testing::Message() << "separator '" << lc.separator << "' layout " << lc.shape);
    const CLayout layout = MakeLayout(lc.separator, lc.shape);
    std::vector<CPoint> written;
    for (std::size_t i = 0; i < std::size(angles); ++i) {
      CPoint point;
      for (const CField& f : layout.fields) {
        const double a = angles[i], b = angles[(i + 5) % std::size(angles)];
        if (f.valueType == kLatitude) point.Set(f.id, a);
        else if (f.valueType == kLongitude) point.Set(f.id, b * 2.0);
        else if (f.valueType == kReal) point.Set(f.id, -1.25 * static_cast<double>(i));
      }
      written.push_back(point);
    }
    {
      IEncodeHeader none;
      CEncoder encoder(path, layout, none);
      for (const CPoint& p : written) encoder.Write(p);
      ASSERT_TRUE(encoder.Finish()) << encoder.Error();
    }
    CDecoder decoder(path, layout);
    for (const CPoint& expected : written) {
      CPoint read;
      ASSERT_TRUE(decoder.Next(read)) << "row " << decoder.Row();
      ASSERT_EQ(read.size(), expected.size()) << "row " << decoder.Row();
      for (const auto& [id, value] : expected) {
        SCOPED_TRACE(testing::Message() << "row " << decoder.Row() << " field ID " << id);
        ASSERT_TRUE(read.Has(id));
        EXPECT_NEAR(read.GetNumber(id), expected.GetNumber(id), 3e-9);
      }
    }
    CPoint end;
    EXPECT_FALSE(decoder.Next(end));
  }
}

}  // namespace

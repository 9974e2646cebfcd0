// The layout model, the decoder and the encoder: token cases, golden lines, and hand-made
// point files (CR LF, Windows-1252, blank and bad lines, byte-order marks).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ASCIIDecoder.h"
#include "ASCIIEncoder.h"
#include "ASCIILayout.h"
#include "TempFolder.h"

using namespace Vyk::Format::ASCII;
using Vyk::Test::CTempFolder;

namespace {

// The ID is the key under which a decoded value is found in the point, so the IDs within one
// layout must differ. Start column and length keep their defaults, which is enough for delimited
// layouts; fixed-column tests have to set them afterwards.
CField Field(int id, int valueType, int formatType, double scale = 1.0) {
  CField f;
  f.id = id;
  f.valueType = valueType;
  f.formatType = formatType;
  f.scaleFactor = scale;
  return f;
}

// The order of the list is the order of the columns on the line. The fields keep the IDs they were
// given, whatever their position.
CLayout Delimited(char separator, std::initializer_list<CField> fields) {
  CLayout layout;
  layout.separation = separator;
  for (const CField& f : fields) layout.fields.Add(f);
  return layout;
}

// Takes the point through a real file and returns its raw bytes, so that line ends and padding can
// be compared as they stand on disk. The check on Finish is an EXPECT because a gtest ASSERT can't
// be used in a function that returns a value.
std::string EncodeOne(const CLayout& layout, const CPoint& point) {
  CTempFolder folder;
  const std::string path = folder.File("out.pts");
  IEncodeHeader none;
  {
    // The inner scope ends the encoder before the file is read back below.
    CEncoder encoder(path, layout, none);
    encoder.Write(point);
    EXPECT_TRUE(encoder.Finish()) << encoder.Error();
  }
  std::string text;
  for (uint8_t b : Vyk::Test::ReadBytes(path)) text += static_cast<char>(b);
  return text;
}

}  // namespace

TEST(ASCIILayout, DefaultsAndBuiltInLayouts) {
  CLayout layout;
  // The defaults are character codes: 32 is a blank and 10 a line feed. A separation of 0 means
  // fixed columns instead, as the tests further down use it.
  EXPECT_EQ(layout.separation, 32);
  EXPECT_EQ(layout.termination, 10);
  EXPECT_EQ(layout.alignment, 3);
  EXPECT_TRUE(layout.fields.empty());
  CField field;
  EXPECT_EQ(field.id, -1);
  EXPECT_EQ(field.start, 1);
  EXPECT_EQ(field.length, 0);
  EXPECT_EQ(field.scaleFactor, 1.0);

  const auto layouts = BuiltInLayouts();
  // The size is an ASSERT because the lines below index into the list and would read past its end
  // if it were shorter.
  ASSERT_EQ(layouts.size(), 4u);
  EXPECT_EQ(layouts[1].description, "Easting Northing Height TPU");
  ASSERT_EQ(layouts[1].fields.size(), 5u);
  // The "TPU" layouts hold TVU and Quality.
  EXPECT_EQ(layouts[1].fields[3].category, kTVU);
  EXPECT_EQ(layouts[1].fields[4].category, kQuality);
  EXPECT_EQ(layouts[2].fields[0].formatType, 12);
  // Whether a layout is geographic is asked of its category map, not of the layout itself. Layout
  // 2 carries angles and layout 0 does not, so both answers are covered.
  EXPECT_TRUE(IsGeographic(MapCategories(layouts[2])));
  EXPECT_FALSE(IsGeographic(MapCategories(layouts[0])));
  for (const CLayout& l : layouts) {
    EXPECT_TRUE(l.readOnly);
    EXPECT_EQ(l.separation, 44);
  }
}

TEST(ASCIILayout, FormatTables) {
  std::map<int, std::string> names;
  GetFormatNames(kLatitude, names);
  // Indexing a map adds an empty string for a key that is not there, so this holds both for a
  // missing code and for one with an empty name.
  EXPECT_EQ(names[24], "");  // not an angle code
  EXPECT_EQ(names[15], "Radians");
  EXPECT_EQ(names[152], "Radians");
  // A format code has a meaning only together with its value type: 24 is a time pattern here and a
  // date pattern on the next line.
  EXPECT_EQ(FormatPattern(kTime, 24), "%X");
  EXPECT_EQ(FormatPattern(kDate, 24), "%x");
  // Longitude degrees take three characters and latitude degrees two. That is why 4 degrees west
  // is written with two leading blanks in the angle texts below.
  EXPECT_EQ(FormatPattern(kLongitude, 12), "%3d;%02.2d;%08.5lf %1c");
  EXPECT_EQ(FormatPattern(kLatitude, 12), "%2d;%02.2d;%08.5lf %1c");
  // The map starts with an entry of its own to show that a value type without format names leaves
  // the caller's map as it was, neither cleared nor extended.
  std::map<int, std::string> unchanged{{1, "x"}};
  GetFormatNames(kText, unchanged);
  EXPECT_EQ(unchanged.size(), 1u);
}

TEST(ASCIILayout, CheckFieldsUsesTheColumnsTheDecoderReads) {
  CLayout layout;
  layout.separation = 0;
  CField a = Field(1, kReal, 33), b = Field(2, kReal, 33);
  // Start and length give columns 1 to 5 for the first field and 4 to 6 for the second. Both end
  // columns stay at 1, so a check that relied on them would work with the wrong ranges.
  a.start = 1; a.length = 5; a.end = 1;  // the layout editor never sets the end column
  b.start = 4; b.length = 3; b.end = 1;
  layout.fields.Add(a);
  layout.fields.Add(b);
  EXPECT_FALSE(layout.CheckFields());  // columns 4 and 5 overlap
  // Columns 1 to 5 and 6 to 8 are neighbours that share no column, which is allowed.
  layout.fields[1].start = 6;
  EXPECT_TRUE(layout.CheckFields());
  // In fixed columns a field of length 0 has nothing to read, so the layout is refused.
  layout.fields[1].length = 0;
  EXPECT_FALSE(layout.CheckFields());
  // With a separator the columns play no part, so the same zero length now passes.
  layout.separation = 44;
  EXPECT_TRUE(layout.CheckFields());
}

// --- decoder -------------------------------------------------------------------------------

struct TokenCase {
  // Becomes part of the gtest test name, so it must be unique in the list and made of letters,
  // digits and underscores.
  const char* name;
  int valueType;
  int formatType;
  const char* token;
  // The result DecodeToken must return. When it is false, the expected value is not looked at.
  bool ok;
  double expected;  // NaN: nothing stored
};

// gtest finds this function by its name and the argument type, and then prints the case name in
// messages instead of the bytes of the struct.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class DecodeToken : public ::testing::TestWithParam<TokenCase> {};

// Tells three outcomes apart: the token is refused, it is accepted without storing a value, or it
// is accepted with a value. The ID 7 differs from the usual 1, so the value must be stored under
// the field's own ID.
TEST_P(DecodeToken, GivesTheValue) {
  const TokenCase& c = GetParam();
  CLayout layout;
  CDecoder decoder(layout);
  CPoint point;
  const CField field = Field(7, c.valueType, c.formatType);
  ASSERT_EQ(decoder.DecodeToken(field, c.token, point), c.ok);
  if (!c.ok) return;
  // NaN compares unequal even to itself, so the marker for nothing stored has to be tested with
  // isnan.
  if (std::isnan(c.expected)) {
    EXPECT_FALSE(point.Has(7));
    return;
  }
  ASSERT_TRUE(point.Has(7));
  // For the dates this tolerance means an exact match, as neighbouring doubles near 1261699200 are
  // about 2.4e-7 apart.
  EXPECT_NEAR(point.GetNumber(7), c.expected, 1e-9);
}

// Angles come out in degrees: "5230.5,N" is 52 degrees and 30.5 minutes, or 52.508333. Clock times
// are seconds of the day: 12:30:15 is 43200 + 1800 + 15 = 45015. Dates are seconds since 1970: 25
// December 2009 is day 14603, times 86400. An unknown format code fails the token, but an
// impossible date is accepted and stored as 0. An empty token and a skipped field are accepted and
// store nothing.
INSTANTIATE_TEST_SUITE_P(
    Tokens, DecodeToken,
    ::testing::Values(
        TokenCase{"Nmea", kLatitude, 11, "5230.5,N", true, 52.0 + 30.5 / 60.0},
        TokenCase{"NmeaSouth", kLatitude, 11, "5230.5,S", true, -(52.0 + 30.5 / 60.0)},
        TokenCase{"DmsLetter", kLatitude, 156, "52;30;00.0 N", true, 52.5},
        TokenCase{"DmsSouth", kLatitude, 156, "52;30;00.0 S", true, -52.5},
        TokenCase{"DmsNoH", kLatitude, 154, "52;30;00.0 N", true, 52.5},
        TokenCase{"DmsNoHSouth", kLatitude, 154, "52;30;00.0 S", true, -52.5},
        TokenCase{"DmsSignedDegrees", kLatitude, 154, "-52;30;00.00000", true, -52.5},
        TokenCase{"DmsSignedZero", kLongitude, 154, "-0;30;00.00000", true, -0.5},
        TokenCase{"DmmWest", kLongitude, 157, "4;30.0000000 W", true, -4.5},
        TokenCase{"Decimal", kLongitude, 14, "  4.25", true, 4.25},
        TokenCase{"Radians", kLatitude, 15, "0.5", true, 0.5 * 57.29577951308232},
        TokenCase{"AutoDetect", kLatitude, 10, "52", true, NAN},
        TokenCase{"UnknownAngle", kLatitude, 99, "52", false, 0},
        TokenCase{"AngleGarbage", kLatitude, 14, "north", false, 0},
        TokenCase{"Clock101", kTime, 101, "12:30:15", true, 45015},
        TokenCase{"Clock100", kTime, 100, "123015", true, 45015},
        TokenCase{"Clock104", kTime, 104, "1230", true, 45000},
        TokenCase{"Seconds103", kTime, 103, "1234567.5", true, 1234567.5},
        TokenCase{"TimeUnknown", kTime, 107, "1", false, 0},
        // The program's own layouts have no format string: 20 reads as 103, 21 and 24 as 101.
        TokenCase{"Time20Empty", kTime, 20, "1234.25", true, 1234.25},
        TokenCase{"Time21Empty", kTime, 21, "01:00:01", true, 3601},
        TokenCase{"Time24Empty", kTime, 24, "00:01:00", true, 60},
        TokenCase{"Date50", kDate, 50, "25/12/09", true, 1261699200},
        TokenCase{"Date53", kDate, 53, "12/25/2009", true, 1261699200},
        TokenCase{"Date57", kDate, 57, "2009-12-25", true, 1261699200},
        TokenCase{"DateImpossible", kDate, 57, "2009-13-25", true, 0},
        TokenCase{"Date22Empty", kDate, 22, "25/12/2009", true, 1261699200},
        TokenCase{"Date23Empty", kDate, 23, "2009/12/25", true, 1261699200},
        TokenCase{"Date24Empty", kDate, 24, "12/25/09", true, 1261699200},
        TokenCase{"DateUnknown", kDate, 59, "1/1/1", false, 0},
        TokenCase{"RealTrailingText", kReal, 33, "12.5m", true, 12.5},
        TokenCase{"RealNone", kReal, 33, "m12", false, 0},
        TokenCase{"Integer", kInteger, 0, "-42", true, -42},
        TokenCase{"IntegerNotWhole", kInteger, 0, "12.5", false, 0},
        TokenCase{"IntegerTooLarge", kInteger, 0, "99999999999", false, 0},
        TokenCase{"Ega", kColour, 204, "15", true, 0xFFFFFF},
        TokenCase{"EgaOutOfRange", kColour, 204, "16", false, 0},
        TokenCase{"VgaOutOfRange", kColour, 205, "256", false, 0},
        TokenCase{"ColourAny", kColour, 201, "1,2,3,4", true, 0},
        TokenCase{"Skip", kSkip, 0, "anything", true, NAN},
        TokenCase{"Empty", kReal, 33, "", true, NAN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ASCIIDecoder, DecodeFailsOnAScaledIntegerOutOfRange) {
  CLayout layout;
  CDecoder decoder(layout);
  CPoint point;
  // The range is checked after scaling: 5 fits an int, but 5 x 1e10 does not.
  EXPECT_FALSE(decoder.DecodeToken(Field(1, kInteger, 0, 1e10), "5", point));
  EXPECT_TRUE(decoder.DecodeToken(Field(1, kInteger, 0, 0.5), "5", point));
  // 5 x 0.5 is 2.5, which is stored as the int 2. The value keeps its integer type after scaling;
  // std::get would throw if it had become a double.
  EXPECT_EQ(std::get<int>(point.Get(1)), 2);
}

TEST(ASCIIDecoder, UserTimePatternOfMoreThanThreePiecesFails) {
  CLayout layout;
  CDecoder decoder(layout);
  CPoint point;
  CField field = Field(1, kTime, 20);
  field.formatString = "%H:%M:%S:%f";
  EXPECT_FALSE(decoder.DecodeToken(field, "1:2:3:4", point));
  field.formatString = "%H:%M";
  ASSERT_TRUE(decoder.DecodeToken(field, "1:30", point));
  // The pattern has no date, so the stored value includes the current day. The remainder by 86400
  // removes the whole days and leaves 3600 + 1800 = 5400, whatever day the test runs on.
  EXPECT_EQ(std::fmod(point.GetNumber(1), 86400.0), 5400.0);  // today at 01:30
}

TEST(ASCIIDecoder, SplitsTokensBySeparator) {
  CLayout blank = Delimited(' ', {Field(1, kReal, 33), Field(2, kReal, 33), Field(3, kReal, 33)});
  CDecoder d1(blank);
  CPoint point;
  // With a blank as separator a run of blanks counts as one, so this line has three tokens. With a
  // comma, as below, two separators in a row enclose an empty token.
  ASSERT_TRUE(d1.DecodeLine("1  2   3", point));
  EXPECT_EQ(point.GetNumber(3), 3.0);

  CLayout comma = Delimited(',', {Field(1, kReal, 33), Field(2, kReal, 33), Field(3, kReal, 33)});
  CDecoder d2(comma);
  // Field 2 still holds a value from the line before. Without clearing, the check that it is
  // missing would not speak for the new line alone.
  point.Clear();
  ASSERT_TRUE(d2.DecodeLine("1,,3", point));
  EXPECT_FALSE(point.Has(2));
  // The empty token keeps its place, so the 3 still belongs to the third field.
  EXPECT_EQ(point.GetNumber(3), 3.0);
  // Fewer tokens than fields: the line still decodes.
  point.Clear();
  ASSERT_TRUE(d2.DecodeLine("1", point));
  EXPECT_EQ(point.size(), 1u);
  // A coordinate list takes the rest of the line; one bad token fails it.
  CLayout list = Delimited(',', {Field(1, kText, 0), Field(2, kCoordinateList, 41)});
  CDecoder d3(list);
  point.Clear();
  ASSERT_TRUE(d3.DecodeLine("a,1,2,INFINITY", point));
  const auto& values = std::get<std::vector<double>>(point.Get(2));
  ASSERT_EQ(values.size(), 3u);
  EXPECT_TRUE(std::isinf(values[2]));
  // The list is stricter than a single real: "12.5m" reads as 12.5 above, but the unfinished
  // exponent in "2e" fails the line.
  EXPECT_FALSE(d3.DecodeLine("a,1,2e", point));
}

TEST(ASCIIDecoder, FixedColumns) {
  CLayout layout;
  layout.separation = 0;
  CField a = Field(1, kReal, 33), b = Field(2, kReal, 33);
  // Columns count from 1, so the fields cover columns 1 to 3 and 5 to 8.
  a.start = 1; a.length = 3;
  b.start = 5; b.length = 4;
  layout.fields.Add(a);
  layout.fields.Add(b);
  CDecoder decoder(layout);
  CPoint point;
  ASSERT_TRUE(decoder.DecodeLine("123 456", point));  // 7 characters: field 2 reaches column 8
  EXPECT_EQ(point.GetNumber(1), 123.0);
  // A field that reaches past the end of the line stores nothing, although three of its digits are
  // there, and the line still counts as decoded.
  EXPECT_FALSE(point.Has(2));
}

TEST(ASCIIDecoder, ReadsRowsOfAHandMadeFile) {
  CTempFolder folder;
  const std::string path = folder.File("rows.txt");
  // A UTF-8 byte-order mark, CR LF line ends, two header rows, a blank and a bad line.
  Vyk::Test::WriteText(path, "\xEF\xBB\xBFheader\r\nunits\r\n1,2,3\r\n\r\nx,y,z\r\n4,5,6\r\n7,8,9\r\n");
  CLayout layout = Delimited(',', {Field(1, kReal, 33), Field(2, kReal, 33), Field(3, kReal, 33)});
  layout.startRow = 2;
  layout.endRow = 5;
  CDecoder decoder(path, layout);
  ASSERT_TRUE(decoder.IsOpen());
  // The size is that of the file on disk, with the 3 bytes of the byte-order mark and both
  // characters of each line end.
  EXPECT_EQ(decoder.FileSize(), 48u);
  CPoint point;
  using R = CDecoder::LineResult;
  EXPECT_EQ(decoder.NextLine(point), R::Skipped);
  EXPECT_EQ(decoder.NextLine(point), R::Skipped);
  // A skipped row leaves no values behind, so header text can't be taken for a point.
  EXPECT_TRUE(point.empty());
  EXPECT_EQ(decoder.NextLine(point), R::Decoded);
  EXPECT_EQ(point.GetNumber(3), 3.0);
  EXPECT_EQ(decoder.NextLine(point), R::Empty);
  // A bad line is reported and then passed over: the next call goes on with the row after it.
  EXPECT_EQ(decoder.NextLine(point), R::Failed);
  EXPECT_EQ(decoder.NextLine(point), R::Decoded);
  EXPECT_EQ(point.GetNumber(1), 4.0);
  EXPECT_EQ(decoder.NextLine(point), R::End);  // row 6 is past the end row
  // The plain form stops at the blank line.
  CDecoder plain(path, layout);
  int decoded = 0;
  while (plain.Next(point)) ++decoded;
  EXPECT_EQ(decoded, 3);  // two skipped rows and one line
}

TEST(ASCIIDecoder, TextEncodings) {
  CTempFolder folder;
  CLayout layout = Delimited(',', {Field(1, kText, 0), Field(2, kReal, 33)});
  CPoint point;
  {
    const std::string path = folder.File("cp1252.txt");
    // The byte DF followed by "e" is not valid UTF-8, so it has to be read as Windows-1252, where
    // it is a sharp s. The literal is split because the "e" would otherwise be taken as another
    // digit of the hex escape.
    Vyk::Test::WriteText(path, "Stra\xDF" "e,1.5\n");
    CDecoder decoder(path, layout);
    ASSERT_TRUE(decoder.Next(point));
    // Text is handed out as UTF-8 whatever the file's encoding, so the single byte DF becomes C3
    // 9F.
    EXPECT_EQ(std::get<std::string>(point.Get(1)), "Stra\xC3\x9F" "e");
  }
  {
    const std::string path = folder.File("utf16.txt");
    const std::u16string text = u"\uFEFFN\u00E4he,2.5\r\n";
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
      // The low byte goes first, which makes this UTF-16 little-endian, with the byte-order mark
      // written as FF FE.
      bytes.push_back(static_cast<uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    Vyk::Test::WriteBytes(path, bytes);
    CDecoder decoder(path, layout);
    ASSERT_TRUE(decoder.Next(point));
    EXPECT_EQ(std::get<std::string>(point.Get(1)), "N\xC3\xA4he");
    EXPECT_EQ(point.GetNumber(2), 2.5);
    // The position counts bytes of the file, not characters of the converted text; otherwise it
    // would stop short of the size here.
    EXPECT_EQ(decoder.Position(), decoder.FileSize());
  }
  {
    // Opening a missing file does not throw. The caller learns of it from IsOpen, and reading
    // simply gives no line.
    CDecoder missing(folder.File("none.txt"), layout);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.Next(point));
    EXPECT_EQ(missing.FileSize(), 0u);
  }
}

// --- encoder -------------------------------------------------------------------------------

TEST(ASCIIEncoder, GoldenLines) {
  const CLayout layout = Delimited(',', {Field(1, kReal, 33), Field(2, kReal, 33), Field(3, kReal, 33)});
  CPoint point;
  point.Set(1, 100.5);
  point.Set(2, 200.25);
  point.Set(3, -3.1);
  EXPECT_EQ(EncodeOne(layout, point), "100.500,200.250,-3.100\r\n");
  CPoint noNorthing = point;
  noNorthing.Erase(2);
  // A missing value in the middle is written without its separator, while a missing first value,
  // as below, leaves its separator at the start of the line.
  EXPECT_EQ(EncodeOne(layout, noNorthing), "100.500,-3.100\r\n");
  CPoint noEasting = point;
  noEasting.Erase(1);
  EXPECT_EQ(EncodeOne(layout, noEasting), ",200.250,-3.100\r\n");
}

TEST(ASCIIEncoder, AngleTexts) {
  // The carry depends on the rounded seconds. 52.9999999999 lies 3.6e-7 seconds below 53 degrees,
  // which rounds to 60 seconds and carries through the minutes into the degrees. 52.99999999 lies
  // 3.6e-5 seconds below and stays at 59 seconds. Its last digit is 7 because the seconds are held
  // in single precision: 59.999964 becomes about 59.9999657.
  struct Case {
    int valueType, formatType;
    double degrees;
    const char* text;
  } cases[] = {
      {kLatitude, 156, 52.5, "52;30;00.00000 N"},
      {kLatitude, 156, -52.5, "52;30;00.00000 S"},
      {kLatitude, 154, -52.5, "-52;30;00.00000"},
      {kLatitude, 12, 52.9999999999, "53;00;00.00000 N"},
      {kLatitude, 12, 52.99999999, "52;59;59.99997 N"},
      {kLongitude, 12, -4.25, "  4;15;00.00000 W"},
      {kLatitude, 11, 52.5, "5230.0000000,N"},
      {kLatitude, 14, -52.5, "-52.500000000"},
      {kLatitude, 151, -52.5, " 52.500000000 S"},
      {kLatitude, 10, 52.5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CEncoder::AngleText(c.valueType, c.formatType, c.degrees), c.text);
  }
  // Delimited layouts trim the blanks of an angle text.
  const CLayout layout = Delimited(',', {Field(1, kLongitude, 12)});
  CPoint point;
  point.Set(1, -4.25);
  // The two leading blanks are gone, but the blank before the letter is part of the text and
  // stays.
  EXPECT_EQ(EncodeOne(layout, point), "4;15;00.00000 W\r\n");
}

TEST(ASCIIEncoder, TimesDatesAndFixedColumns) {
  CLayout layout = Delimited(',', {Field(1, kReal, 32), Field(2, kTime, 101), Field(3, kDate, 24), Field(4, kTime, 103)});
  CPoint point;
  point.Set(1, 1.0);
  // The value is a full time stamp and the clock form writes its time of day: 1261747815 -
  // 1261699200 = 48615 seconds, which is 13:30:15.
  point.Set(2, 1261747815.0);  // 2009-12-25 13:30:15
  point.Set(3, 1261699200.0);
  point.Set(4, 0.0);           // a time of 0 writes nothing, the separator stays
  EXPECT_EQ(EncodeOne(layout, point), "1.00,13:30:15,12/25/09,\r\n");

  CLayout fixed;
  fixed.separation = 0;
  CField f = Field(1, kReal, 32);
  // In a layout without a separator the length is the width to fill: "1.50" takes 4 of the 10
  // characters, so 6 blanks are added. The default alignment puts them in front, alignment 1 puts
  // them behind.
  f.length = 10;
  fixed.fields.Add(f);
  CPoint value;
  value.Set(1, 1.5);
  EXPECT_EQ(EncodeOne(fixed, value), "      1.50\r\n");
  fixed.alignment = 1;
  EXPECT_EQ(EncodeOne(fixed, value), "1.50      \r\n");
  // Alignment 2 puts the sign in the first column and the blanks between it and the digits: 1 + 5
  // + 4 characters.
  fixed.alignment = 2;
  value.Set(1, -1.5);
  EXPECT_EQ(EncodeOne(fixed, value), "-     1.50\r\n");
}

TEST(ASCIIEncoder, CycloneHeaderCountsThePoints) {
  CTempFolder folder;
  const std::string path = folder.File("cyclone.pts");
  const CLayout layout = Delimited(',', {Field(1, kReal, 30)});
  // Declared outside the encoder's scope so that it outlives the encoder, which still takes the
  // count from it after the points are written.
  CCycloneHeader header;
  {
    CEncoder encoder(path, layout, header);
    CPoint point;
    for (int i = 0; i < 1234; ++i) {
      point.Set(1, static_cast<double>(i));
      encoder.Write(point);
    }
    // The count is known only after the last point, so it has to be set before Finish. The encoder
    // picks it up although the header was passed in with no count set.
    header.SetCount(1234);
    ASSERT_TRUE(encoder.Finish());
  }
  const auto bytes = Vyk::Test::ReadBytes(path);
  // The count is padded with blanks to 20 characters, and CR LF makes 22 bytes. With this fixed
  // width the points start at byte 22 however many digits the count has.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 22), "1234                \r\n");
  EXPECT_EQ(std::string(bytes.begin() + 22, bytes.begin() + 27), "0\r\n1\r");
}

TEST(ASCIIEncoder, FailureLeavesTheOldFileAndNamesTheTarget) {
  CTempFolder folder;
  const std::string path = folder.File("old.pts");
  Vyk::Test::WriteText(path, "old content\r\n");
  const CLayout layout = Delimited(',', {Field(1, kReal, 30)});
  IEncodeHeader none;
  {
    CEncoder encoder(path, layout, none);
    CPoint point;
    point.Set(1, 5.0);
    encoder.Write(point);
    // Destroyed without Finish: an abandoned export.
  }
  // 13 bytes is the length of the old content, while the abandoned export would have been the 3
  // bytes of "5" and CR LF.
  EXPECT_EQ(Vyk::Test::ReadBytes(path).size(), 13u);
  EXPECT_EQ(std::filesystem::directory_iterator(folder.Path())->path().filename(), "old.pts");
  CEncoder nowhere(folder.File("missing/sub/x.pts"), layout, none);
  EXPECT_FALSE(nowhere.IsOpen());
  EXPECT_NE(nowhere.Error().find("missing/sub/x.pts"), std::string::npos);
  // Finish also fails when the file could never be opened, so a caller who checks Finish alone
  // still notices.
  EXPECT_FALSE(nowhere.Finish());
}

TEST(ASCIIEncoder, SuspendedEncoderAppendsOnResume) {
  CTempFolder folder;
  const std::string path = folder.File("resumed.pts");
  const CLayout layout = Delimited(',', {Field(1, kReal, 30)});
  CCycloneHeader header;
  CEncoder encoder(path, layout, header);
  CPoint point;
  point.Set(1, 1.0);
  encoder.Write(point);
  ASSERT_TRUE(encoder.Suspend());
  EXPECT_TRUE(encoder.IsSuspended());
  ASSERT_TRUE(encoder.Resume());
  // Points written after Resume follow those from before Suspend; the file is not started again.
  point.Set(1, 2.0);
  encoder.Write(point);
  header.SetCount(2);
  ASSERT_TRUE(encoder.Suspend());
  // Finish works on a suspended encoder, with no Resume needed first, and the count set before the
  // last Suspend is in the finished header.
  ASSERT_TRUE(encoder.Finish());
  const auto bytes = Vyk::Test::ReadBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "2                   \r\n1\r\n2\r\n");
}

TEST(ASCIICodec, RoundTripKeepsEveryNumber) {
  CTempFolder folder;
  const std::string path = folder.File("trip.pts");
  // The tolerances below follow from these formats. Angles with 5 decimals of seconds are off by
  // up to 5e-6 / 3600, about 1.4e-9 degrees, plus the rounding of single-precision seconds, which
  // stays below 1e-8.
  const CLayout layout = Delimited(',', {Field(1, kReal, 35), Field(2, kLatitude, 156), Field(3, kLongitude, 160),
                                         Field(4, kInteger, 0), Field(5, kText, 0)});
  IEncodeHeader none;
  {
    CEncoder encoder(path, layout, none);
    for (int i = 0; i < 100; ++i) {
      CPoint p;
      p.Set(1, -1234.56789 + i);
      // Latitudes run from -60 to about 62.2 and longitudes from -179 to about 151, so both change
      // sign within the file and stay within their ranges.
      p.Set(2, -60.0 + i * 1.2345678);
      p.Set(3, -179.0 + i * 3.3333333);
      p.Set(4, i - 50);
      // The text holds a blank, which must survive because the separator is a comma.
      p.Set(5, std::string("line ") + std::to_string(i));
      encoder.Write(p);
    }
    ASSERT_TRUE(encoder.Finish());
  }
  CDecoder decoder(path, layout);
  CPoint p;
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(decoder.NextLine(p), CDecoder::LineResult::Decoded);
    EXPECT_NEAR(p.GetNumber(1), -1234.56789 + i, 1e-9);
    EXPECT_NEAR(p.GetNumber(2), -60.0 + i * 1.2345678, 1e-8);
    EXPECT_NEAR(p.GetNumber(3), -179.0 + i * 3.3333333, 1e-8);
    EXPECT_EQ(std::get<int>(p.Get(4)), i - 50);
    EXPECT_EQ(std::get<std::string>(p.Get(5)), "line " + std::to_string(i));
  }
  // The line end after the last point does not produce a further empty line.
  EXPECT_EQ(decoder.NextLine(p), CDecoder::LineResult::End);
}

// Numbers in the layout file and in exported point files do not follow the program's locale:
// under a German global C++ locale (which groups thousands with '.' and writes ',' for the
// decimal point) the files have the bytes, and read back the values, of the "C" run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ASCIIEncoder.h"
#include "ASCIILayoutFile.h"
#include "ScopedLocale.h"
#include "TempFolder.h"

using namespace Vyk::Format::ASCII;
using Vyk::Test::CScopedGlobalLocale;
using Vyk::Test::CTempFolder;

namespace {

constexpr const char* kGerman = "de_DE.UTF-8";

// No number is parsed or formatted here, so a difference between two texts comes from the code
// that wrote them.
std::string ReadText(const std::string& path) {
  const auto bytes = Vyk::Test::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Numbers that a grouping or comma locale writes differently: thousands and fractions.
std::vector<CLayout> Layouts() {
  CLayout layout;
  layout.description = "Feet and thousands";
  layout.separation = 44;
  // With German grouping these two would be written as 1.234 and 99.999.
  layout.startRow = 1234;
  layout.endRow = 99999;
  layout.categories.SetCategory(0, {2, "Easting"});
  layout.categories.SetCategory(1500, {2, "Depth"});
  // Between them the scales cover values with no exact binary form (0.1, 0.3048), a very small
  // one, one that has both thousands and a fraction, and a negative one.
  const double scales[] = {0.1, 0.3048, 1e-7, 12345.678, -2.5};
  // The ids run from 998 to 1002, so they cross the point where grouping begins.
  int id = 998;
  for (double scale : scales) {
    CField f;
    f.id = id++;
    // The increment above has already happened, so the parity tested is that of the next id: field
    // 998 sees 999 and gets category 0, field 999 sees 1000 and gets category 1500.
    f.category = id % 2 ? 0 : 1500;
    // Loading takes the value type from the category, and both categories have type 2. It is set
    // here so that ExpectSameLayouts can compare a built layout with a loaded one.
    f.valueType = kReal;
    f.formatType = 33;
    f.start = 1001;
    f.end = 2002;
    f.length = 1001;
    f.scaleFactor = scale;
    layout.fields.Add(f);
  }
  // The copy differs only in description and in being read-only, so both values of that flag go
  // through the file.
  CLayout second = layout;
  second.description = "Second";
  second.readOnly = true;
  return {layout, second};
}

// A failed ASSERT in here leaves this helper only; the calling test goes on.
void ExpectSameLayouts(const std::vector<CLayout>& a, const std::vector<CLayout>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].description, b[i].description);
    EXPECT_EQ(a[i].readOnly, b[i].readOnly);
    EXPECT_EQ(a[i].separation, b[i].separation);
    EXPECT_EQ(a[i].startRow, b[i].startRow);
    EXPECT_EQ(a[i].endRow, b[i].endRow);
    EXPECT_EQ(a[i].categories.size(), b[i].categories.size());
    ASSERT_EQ(a[i].fields.size(), b[i].fields.size());
    for (std::size_t k = 0; k < a[i].fields.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(a[i].fields[k].id, b[i].fields[k].id);
      EXPECT_EQ(a[i].fields[k].category, b[i].fields[k].category);
      EXPECT_EQ(a[i].fields[k].valueType, b[i].fields[k].valueType);
      EXPECT_EQ(a[i].fields[k].start, b[i].fields[k].start);
      EXPECT_EQ(a[i].fields[k].length, b[i].fields[k].length);
      // The comparison is exact, so the writer has to put out enough digits to restore the same
      // double.
      EXPECT_EQ(a[i].fields[k].scaleFactor, b[i].fields[k].scaleFactor);
    }
  }
}

TEST(ASCIILocale, LayoutFileIsTheSameInEveryLocale) {
  CTempFolder folder;
  const std::string inC = folder.File("c/ASCIIConfig.xml");
  CLayoutFile file;
  file.Save(inC, Layouts());
  const std::string cText = ReadText(inC);
  // These checks tie the reference text to known numbers. Without them the German run could match
  // a reference that was itself wrong.
  ASSERT_NE(cText.find("<Version>20070726</Version>"), std::string::npos) << cText;
  ASSERT_NE(cText.find("<End_Row>99999</End_Row>"), std::string::npos) << cText;
  // The closing tag is left out of the search, so further digits after 0.3048 are accepted.
  ASSERT_NE(cText.find("<Scale_Factor>0.3048"), std::string::npos) << cText;
  std::vector<CLayout> readInC;
  ASSERT_TRUE(file.Load(inC, readInC));
  ExpectSameLayouts(readInC, Layouts());

  // The reference has to be written and read before this line, because the global locale changes
  // here. Where the German locale is not installed the rest is skipped, but the checks above have
  // already run.
  const CScopedGlobalLocale german(kGerman);
  if (!german.Ok()) GTEST_SKIP() << german.Missing();
  const std::string inGerman = folder.File("de/ASCIIConfig.xml");
  // A new object is made after the switch, so whatever it sets up on construction also happens
  // under the German locale.
  CLayoutFile germanFile;
  germanFile.Save(inGerman, Layouts());
  EXPECT_EQ(ReadText(inGerman), cText);
  for (const std::string& path : {inC, inGerman}) {
    SCOPED_TRACE(path);
    std::vector<CLayout> read;
    std::string error;
    ASSERT_TRUE(germanFile.Load(path, read, &error)) << error;
    ExpectSameLayouts(read, readInC);
  }

  // A hand-written file with a fraction reads its value, not the default.
  const std::string hand = folder.File("hand.xml");
  // Here '.' is the German grouping character, so a parser that followed the locale would not get
  // 0.3048 from this text.
  Vyk::Test::WriteText(hand,
                       "<settings><ASCII_Format><General><Version>20070726</Version>"
                       "<Number_of_Layouts>1</Number_of_Layouts></General>"
                       "<Layout_0><End_Row>1000</End_Row><Number_Of_Fields>1</Number_Of_Fields>"
                       "<Field_0><Scale_Factor>0.3048</Scale_Factor></Field_0></Layout_0>"
                       "</ASCII_Format></settings>");
  std::vector<CLayout> handRead;
  ASSERT_TRUE(germanFile.Load(hand, handRead));
  ASSERT_EQ(handRead.size(), 1u);
  EXPECT_EQ(handRead[0].endRow, 1000);
  EXPECT_EQ(handRead[0].fields[0].scaleFactor, 0.3048);
}

// An export with a point count, reals, an integer and angles.
std::string ExportText(const std::string& path) {
  CLayout layout;
  // A semicolon keeps the field separator distinct from a decimal comma, should one ever be
  // written.
  layout.separation = ';';
  auto add = [&layout](int id, int valueType, int formatType) {
    CField f;
    f.id = id;
    f.valueType = valueType;
    f.formatType = formatType;
    layout.fields.Add(f);
  };
  add(1, kReal, 35);
  add(2, kInteger, 0);
  add(3, kLatitude, 13);
  add(4, kLongitude, 14);
  add(5, kTime, 20);
  // The header is declared outside the block because it must outlive the encoder. The count is set
  // after the points and before Finish, and it still appears at the start of the file.
  CCycloneHeader header;
  {
    // The block ends the encoder's life before ReadText opens the same file.
    CEncoder encoder(path, layout, header);
    CPoint point;
    for (int i = 0; i < 3; ++i) {
      // The fraction .125 is exact in binary, so the five decimals expected below (1234567.12500)
      // involve no rounding.
      point.Set(1, 1234567.125 + i);
      point.Set(2, 100000 + i);
      point.Set(3, -52.5 - i * 1e-4);
      point.Set(4, 4.25 + i * 1e-4);
      point.Set(5, 1.7e9 + i * 0.5);
      encoder.Write(point);
    }
    header.SetCount(1234);  // a count that a grouping locale would write as 1.234
    EXPECT_TRUE(encoder.Finish()) << encoder.Error();
  }
  return ReadText(path);
}

TEST(ASCIILocale, PointExportIsTheSameInEveryLocale) {
  CTempFolder folder;
  const std::string cText = ExportText(folder.File("c.pts"));
  // The count is padded with spaces. It is the 1234 given to SetCount, not the three points
  // written, and "1.234 " would fail here.
  ASSERT_EQ(cText.substr(0, 6), "1234  ");
  // Latitude -52.5 becomes 52 degrees and 0.5 * 60 = 30 minutes, split by the layout's separator
  // and followed by S in place of a minus sign.
  ASSERT_NE(cText.find("1234567.12500;100000;52;30.0000000 S;"), std::string::npos) << cText.substr(0, 200);

  const CScopedGlobalLocale german(kGerman);
  if (!german.Ok()) GTEST_SKIP() << german.Missing();
  EXPECT_EQ(ExportText(folder.File("de.pts")), cText);
}

}  // namespace

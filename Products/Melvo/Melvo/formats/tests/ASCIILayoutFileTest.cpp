// The layout file: XML written exactly as the layout list is laid out, hand-made files read
// with their defaults, and damaged files reported and kept.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ASCIILayoutFile.h"
#include "TempFolder.h"

using namespace Vyk::Format::ASCII;
using Vyk::Test::CTempFolder;

namespace {

// The string is built from the whole byte range, so a zero byte would not cut it short and line
// ends stay as they are on disk.
std::string ReadText(const std::string& path) {
  const auto bytes = Vyk::Test::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// One layout with a "[Skip]" category (value type 0), which is not written.
CLayout SmallLayout() {
  CLayout layout;
  layout.description = "Mine";
  layout.separation = 59;
  layout.header = 3;
  // The first argument is a key, not a position. Keys -1, 0 and 4 are set, but the file numbers
  // what it writes from zero: key 4 becomes Category_1 with Index 4, and the count is 2, not 3.
  layout.categories.SetCategory(-1, {0, "[Skip]"});
  layout.categories.SetCategory(0, {2, "Easting"});
  layout.categories.SetCategory(4, {2, "Height"});
  // Start, end, length and format string keep their CField defaults here, which the expected XML
  // shows as 1, 1, 0 and an empty element. The second field sets them, so both forms are covered.
  CField f;
  f.id = 1;
  f.category = 0;
  f.formatType = 33;
  f.scaleFactor = 0.5;
  layout.fields.Add(f);
  CField g;
  g.id = 3;
  g.category = 4;
  g.formatType = 32;
  g.formatString = "x";
  g.start = 2;
  g.end = 9;
  g.length = 7;
  layout.fields.Add(g);
  return layout;
}

}  // namespace

TEST(ASCIILayoutFile, SavedListEqualsTheHandWrittenXml) {
  CTempFolder folder;
  const std::string path = folder.File("ASCIIConfig.xml");
  CLayoutFile file;
  file.Save(path, {SmallLayout()});
  // The comparison covers the whole file, so the element order, the four-space indent, the "\n"
  // line ends, the self-closed empty element and the short number form (0.5, and 1 rather than
  // 1.0) are all part of the format. A change to any of them in the writer has to be repeated
  // here.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<settings>\n"
      "    <ASCII_Format>\n"
      "        <General>\n"
      "            <Version>20070726</Version>\n"
      "            <Number_of_Layouts>1</Number_of_Layouts>\n"
      "        </General>\n"
      "        <Layout_0>\n"
      "            <Description>Mine</Description>\n"
      "            <Read_Only>No</Read_Only>\n"
      "            <Separation>59</Separation>\n"
      "            <Termination>10</Termination>\n"
      "            <Header>3</Header>\n"
      "            <Start_Row>0</Start_Row>\n"
      "            <End_Row>0</End_Row>\n"
      "            <Number_Of_Categories>2</Number_Of_Categories>\n"
      "            <Category_0>\n"
      "                <Index>0</Index>\n"
      "                <Description>Easting</Description>\n"
      "                <Value_Type>2</Value_Type>\n"
      "            </Category_0>\n"
      "            <Category_1>\n"
      "                <Index>4</Index>\n"
      "                <Description>Height</Description>\n"
      "                <Value_Type>2</Value_Type>\n"
      "            </Category_1>\n"
      "            <Number_Of_Fields>2</Number_Of_Fields>\n"
      "            <Field_0>\n"
      "                <ID>1</ID>\n"
      "                <Format_Type>33</Format_Type>\n"
      "                <Format_String/>\n"
      "                <Start>1</Start>\n"
      "                <End>1</End>\n"
      "                <Length>0</Length>\n"
      "                <Category>0</Category>\n"
      "                <Scale_Factor>0.5</Scale_Factor>\n"
      "            </Field_0>\n"
      "            <Field_1>\n"
      "                <ID>3</ID>\n"
      "                <Format_Type>32</Format_Type>\n"
      "                <Format_String>x</Format_String>\n"
      "                <Start>2</Start>\n"
      "                <End>9</End>\n"
      "                <Length>7</Length>\n"
      "                <Category>4</Category>\n"
      "                <Scale_Factor>1</Scale_Factor>\n"
      "            </Field_1>\n"
      "        </Layout_0>\n"
      "    </ASCII_Format>\n"
      "</settings>\n";
  EXPECT_EQ(ReadText(path), expected);

  std::vector<CLayout> read;
  ASSERT_TRUE(file.Load(path, read));
  // This stops the test when the size is wrong, because the lines below index into read[0].
  ASSERT_EQ(read.size(), 1u);
  // Three categories were set but two come back: the round trip loses the one with value type 0.
  EXPECT_EQ(read[0].categories.size(), 2u);
  // A Field element holds no value type, so loading has to derive it: field 1 names category 4,
  // whose Value_Type is 2, and that gives kReal.
  EXPECT_EQ(read[0].fields[1].valueType, kReal);
  EXPECT_EQ(read[0].fields[0].scaleFactor, 0.5);
}

TEST(ASCIILayoutFile, HandMadeFileReadsWithDefaults) {
  CTempFolder folder;
  const std::string path = folder.File("hand.xml");
  // Separation, Termination, the fields' Start and Scale_Factor and the category's Description are
  // left out, and the text has no line breaks. Load must still succeed, as absent elements are not
  // damage.
  Vyk::Test::WriteText(path,
                       "<?xml version=\"1.0\"?><settings><ASCII_Format><General><Version>20070726</Version>"
                       "<Number_of_Layouts>1</Number_of_Layouts></General>"
                       "<Layout_0><Description>Easting Northing Heigth</Description><Read_Only>yes</Read_Only>"
                       "<Number_Of_Categories>1</Number_Of_Categories>"
                       "<Category_0><Index>0</Index><Value_Type>2</Value_Type></Category_0>"
                       "<Number_Of_Fields>2</Number_Of_Fields>"
                       "<Field_0><ID>1</ID><Category>0</Category></Field_0>"
                       "<Field_1><ID>2</ID><Category>7</Category></Field_1>"
                       "</Layout_0></ASCII_Format></settings>");
  CLayoutFile file;
  std::vector<CLayout> layouts;
  ASSERT_TRUE(file.Load(path, layouts));
  ASSERT_EQ(layouts.size(), 1u);
  const CLayout& l = layouts[0];
  EXPECT_FALSE(l.readOnly);  // "yes" is not "Yes"
  // These are the character codes of a comma and a carriage return. The termination differs from
  // that of a layout built in code, which the first test sees saved as 10.
  EXPECT_EQ(l.separation, 44);
  EXPECT_EQ(l.termination, 13);
  EXPECT_EQ(l.fields[0].scaleFactor, 1.0);
  // An absent Start element reads as 0, whereas a CField left at its defaults is saved with Start
  // 1.
  EXPECT_EQ(l.fields[0].start, 0);
  EXPECT_EQ(l.fields[0].valueType, kReal);
  EXPECT_EQ(l.fields[1].valueType, kSkip);  // category 7 has no entry
  // Not read-only: the description keeps its spelling.
  EXPECT_EQ(file.LayoutList(path)[0].description, "Easting Northing Heigth");
}

TEST(ASCIILayoutFile, NoFileGivesTheBuiltInLayoutsWritten) {
  CTempFolder folder;
  const std::string path = folder.File("Melvo/ASCIIConfig.xml");
  CLayoutFile file;
  // Asking for the list also writes to disk here: with no file at the path, LayoutList returns the
  // built-in layouts and saves them there.
  const auto layouts = file.LayoutList(path);
  ASSERT_EQ(layouts.size(), 4u);
  EXPECT_TRUE(std::filesystem::exists(path));
  std::vector<CLayout> again;
  // Load reads the file just written, so the four layouts counted below come from disk and not
  // from the built-in list.
  ASSERT_TRUE(file.Load(path, again));
  EXPECT_EQ(again.size(), 4u);
  EXPECT_EQ(again[3].description, "Latitude Longitude Height TPU");
}

TEST(ASCIILayoutFile, DamagedFilesAreReportedAndKept) {
  // The member layouts is how many layouts must still be delivered despite the damage, and says is
  // a fragment that the error text must contain.
  struct Case {
    const char* name;
    const char* text;
    std::size_t layouts;
    const char* says;
  } cases[] = {
      {"OtherVersion",
       "<settings><ASCII_Format><General><Version>20070725</Version><Number_of_Layouts>1</Number_of_Layouts>"
       "</General><Layout_0/></ASCII_Format></settings>",
       0, "version 20070725"},
      {"Malformed", "<settings><ASCII_Format>", 0, "not readable XML"},
      {"MissingLayout",
       "<settings><ASCII_Format><General><Version>20070726</Version><Number_of_Layouts>2</Number_of_Layouts>"
       "</General><Layout_0><Description>a</Description></Layout_0></ASCII_Format></settings>",
       1, "Layout_1"},
  };
  // Each case gets its own folder, so a .bak file left by one case cannot satisfy the check of the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTempFolder folder;
    const std::string path = folder.File("ASCIIConfig.xml");
    Vyk::Test::WriteText(path, c.text);
    CLayoutFile file;
    std::vector<CLayout> layouts;
    std::string error;
    // A false result does not mean an empty list. MissingLayout announces two layouts and holds
    // one: Load returns false, names Layout_1 in the error and still hands over Layout_0.
    // OtherVersion delivers nothing, although its Layout_0 is there.
    EXPECT_FALSE(file.Load(path, layouts, &error));
    EXPECT_EQ(layouts.size(), c.layouts);
    // The message has to name the file as well as the cause.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // The next save keeps the unread file beside it.
    file.Save(path, layouts);
    // The backup must equal the damaged text byte for byte, even when the list just saved was
    // empty, as it is for OtherVersion and Malformed.
    EXPECT_EQ(ReadText(path + ".bak"), c.text);
  }
}

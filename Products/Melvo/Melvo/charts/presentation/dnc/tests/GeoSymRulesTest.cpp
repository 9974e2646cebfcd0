/*
 * Checks how the GeoSym rule tables of a DNC folder become display rules, keyed by geometry and
 * feature code. The fixture builds a presentation library and registers it together with the DNC
 * procedures; ReadGeoSymRules then fills the fixture's rule map, and the tests compare the
 * instructions it holds. That order matters, because rules hold positions in the library's tables
 * and indexes of registered procedures. Variant tests copy the fixture folder and replace one
 * table, so that one input changes at a time. The last test alters the library after reading and
 * lets ResolveGeoSymRules look the names up again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "DncCodes.h"
#include "DncErrors.h"
#include "DncTestSupport.h"
#include "FileException.h"
#include "GeoSymRules.h"
#include "GeoSymTable.h"
#include "TempFolder.h"
#include "TestNames.h"

namespace Vyk {
namespace {

constexpr int32_t kBC040 = 2143;
constexpr int32_t kBC020 = 2142;
constexpr int32_t kNam = 70045;

// Builds the whole expected instruction, so that one comparison covers every field set here. The
// justification is shifted left by four bits into flags, which leaves the low four bits zero: 6 is
// stored as 96. Offsets are signed bytes, hence the limit of 127 that one of the table cases
// checks.
CTextInstruction Text(std::string format, int32_t code, int8_t x, int8_t y, uint32_t justification, int16_t colour,
                      int16_t group) {
  CTextInstruction text;
  text.text = std::move(format);
  text.attributes = {code};
  text.xOffset = x;
  text.yOffset = y;
  text.flags = justification << 4;
  text.bodySize = 10;
  text.alpha = 255;
  text.colour = colour;
  text.textGroup = group;
  return text;
}

// Holds the library and the rule map for one test. Reading is left to the tests, so each can
// change the library or the folder first.
class GeoSymRulesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    library = Vyk::Test::FixtureLibrary(true);
    Vyk::Test::PrepareDncRegistry(*library);
  }
  // Runs before the fixture's members are destroyed, so the registry is reset while the library
  // member still exists.
  void TearDown() override { SymbolizationRegistry::Instance().Reset(); }

  // Uses at(), so a missing key throws std::out_of_range and fails the test instead of adding an
  // empty list to the map. The reference points into rules and holds only while that entry stays.
  const std::vector<GeoSymRule>& Rules(int32_t geometry, int32_t code) const { return rules.at({geometry, code}); }

  std::unique_ptr<CPresentationLibrary> library;
  GeoSymRuleMap rules;
};

TEST_F(GeoSymRulesFixture, EveryRowBecomesARuleInRowOrder) {
  ReadGeoSymRules(Vyk::Test::DncFixture(), *library, rules, "dnc");
  // The row with geometry 7 gives no rule.
  ASSERT_EQ(rules.size(), 5u);
  // The size above counts keys, not rows: BC040 and BC020 as points, BA010 and BH140 as lines,
  // BA030 as an area. Rows with the same geometry and code are appended to one list.
  EXPECT_EQ(Rules(GeometryPoint, kBC040).size(), 2u);
  ASSERT_EQ(Rules(GeometryPoint, kBC020).size(), 3u);
  EXPECT_EQ(Rules(GeometryPoint, kBC020)[0].presentation.displayPriority, 5);
  EXPECT_EQ(Rules(GeometryPoint, kBC020)[1].presentation.displayPriority, 9);
  EXPECT_EQ(Rules(GeometryPoint, kBC020)[2].presentation.displayPriority, 30);
  EXPECT_EQ(rules.count({GeometryPoint, DncFeatureCodeFromText("AA010")}), 0u);
  for (const auto& [key, list] : rules)
    for (const GeoSymRule& rule : list) {
      ASSERT_NE(rule.style, nullptr);
      EXPECT_EQ(rule.style->name, "dnc");
    }
  EXPECT_NE(CDisplayStyleList::Instance().Find("dnc"), nullptr);
}

TEST_F(GeoSymRulesFixture, PointRuleWithSymbolTextAndLight) {
  ReadGeoSymRules(Vyk::Test::DncFixture(), *library, rules, "dnc");
  const GeoSymRule& rule = Rules(GeometryPoint, kBC040)[0];
  EXPECT_EQ(rule.condition, nullptr);
  const CPresentation& p = rule.presentation;
  EXPECT_EQ(p.displayPriority, 14);
  EXPECT_EQ(p.displayCategory, DisplayBase);
  EXPECT_EQ(p.viewingGroup, 27030);
  EXPECT_EQ(p.scaleMinimum, 99999999);
  EXPECT_EQ(p.overRadar, 1);
  ASSERT_EQ(p.instructions.size(), 2u);
  // The position is looked up rather than written as a number, since it depends on which other
  // symbols the library holds. The name is stored beside it, which is what later allows the rule
  // to be resolved again.
  EXPECT_EQ(std::get<CSymbolInstruction>(p.instructions[0]),
            (CSymbolInstruction{true, Vyk::Test::SymbolIndex(*library, "P001"), 70004, 0, "P001"}));
  // Join 1: characteristics 1 (colour row 1, CHRED) and location 1 (tjust 1, 10 at 90 degrees).
  EXPECT_EQ(std::get<CTextInstruction>(p.instructions[1]), Text("%s", kNam, 7, 0, 6, Vyk::Test::kCHRED, 14));
  EXPECT_EQ(rule.procedures, (std::vector<int>{SymbolizationRegistry::Instance().IndexOf("LIGHTDNC")}));
}

// One text-join id serves all three label attributes: each gets its own instruction, in label
// order, with the same format, colour and offset. The prepend and append values are hexadecimal
// character codes, so 28 and 29 give "(%s)".
TEST_F(GeoSymRulesFixture, ThreeNamesShareOneTextJoinId) {
  ReadGeoSymRules(Vyk::Test::DncFixture(), *library, rules, "dnc");
  const GeoSymRule& rule = Rules(GeometryPoint, kBC040)[1];
  ASSERT_NE(rule.condition, nullptr);
  const CPresentation& p = rule.presentation;
  EXPECT_EQ(p.displayCategory, DisplayStandard);
  EXPECT_EQ(p.overRadar, 0);
  ASSERT_EQ(p.instructions.size(), 3u);
  // Join 2: "tprepend" 28 and "tappend" 29 round the value, a colour token the palette lacks
  // gives colour 1; location 2: "tjust" 11 keeps 3, 5 at 0 degrees gives (0, 3).
  const int32_t codes[] = {70009, kNam, 70024};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::get<CTextInstruction>(p.instructions[i]), Text("(%s)", codes[i], 0, 3, 3, 1, 20));
  }
}

// The first number of a CLineSegment depends on its kind: for a complex line it is the position in
// the lineStyles table, here 0 because L100 is the sole entry, and for a solid line it is a
// palette position.
TEST_F(GeoSymRulesFixture, LineAndAreaRules) {
  ReadGeoSymRules(Vyk::Test::DncFixture(), *library, rules, "dnc");
  // A line symbol that stands for another symbol draws the complex line style of its name.
  const CPresentation& complex = Rules(GeometryLine, DncFeatureCodeFromText("BA010"))[0].presentation;
  ASSERT_EQ(complex.instructions.size(), 1u);
  EXPECT_EQ(std::get<CLineInstruction>(complex.instructions[0]).segments,
            (std::vector<CLineSegment>{CLineSegment(LineComplex, 0, 1, 255, "L100")}));
  // A drawn line symbol: its colour, 2 x width + 0.5, its alpha.
  const CPresentation& solid = Rules(GeometryLine, DncFeatureCodeFromText("BH140"))[0].presentation;
  ASSERT_EQ(solid.instructions.size(), 1u);
  EXPECT_EQ(std::get<CLineInstruction>(solid.instructions[0]).segments,
            (std::vector<CLineSegment>{CLineSegment(LineSolid, Vyk::Test::kUIAFD, 4, 255)}));
  // Area: fill, edge, then the texts (the unknown name zzz adds none; exs takes the first id again).
  const CPresentation& area = Rules(GeometryArea, DncFeatureCodeFromText("BA030"))[0].presentation;
  ASSERT_EQ(area.instructions.size(), 4u);
  EXPECT_EQ(std::get<CFillInstruction>(area.instructions[0]), (CFillInstruction{Vyk::Test::kCHRED, 255}));
  EXPECT_EQ(std::get<CLineInstruction>(area.instructions[1]).segments,
            (std::vector<CLineSegment>{CLineSegment(LineSolid, Vyk::Test::kCHBLK, 1, 192)}));
  EXPECT_EQ(std::get<CTextInstruction>(area.instructions[2]), Text("%s", kNam, 0, 0, 0, Vyk::Test::kCHRED, 8));
  EXPECT_EQ(std::get<CTextInstruction>(area.instructions[3]), Text("%s", 70024, 0, 0, 0, Vyk::Test::kCHRED, 8));
}

// L100 is still among the symbols here, but the library has no line style of that name, so the
// rule falls back to a plain dashed line instead of failing.
TEST_F(GeoSymRulesFixture, LineSymbolWithoutLineStyleIsDashed) {
  library = Vyk::Test::FixtureLibrary(false);
  ReadGeoSymRules(Vyk::Test::DncFixture(), *library, rules, "dnc");
  const CPresentation& dashed = Rules(GeometryLine, DncFeatureCodeFromText("BA010"))[0].presentation;
  EXPECT_EQ(std::get<CLineInstruction>(dashed.instructions.at(0)).segments,
            (std::vector<CLineSegment>{CLineSegment(LineDashed, 1, 2, 255)}));
}

TEST_F(GeoSymRulesFixture, CopiesCloneTheCondition) {
  ReadGeoSymRules(Vyk::Test::DncFixture(), *library, rules, "dnc");
  const GeoSymRule& original = Rules(GeometryPoint, kBC040)[1];
  GeoSymRule copy = original;
  ASSERT_NE(copy.condition, nullptr);
  // The addresses must differ: each rule owns its condition, and a copy that shared it would
  // depend on the lifetime of the original.
  EXPECT_NE(copy.condition.get(), original.condition.get());
  EXPECT_EQ(copy.presentation.instructions.size(), original.presentation.instructions.size());
}

// Values 1 to 9 keep their place within a row of three while the rows swap ends: 1 to 3 give 6 to
// 8, 4 to 6 give 3 to 5, and 7 to 9 give 0 to 2. 10 gives the same as 5, and the values tried
// outside 1 to 10 give 3.
TEST(GeoSymJustifications, TjustTable) {
  const std::pair<int32_t, TextJustification> cases[] = {{1, 6}, {2, 7}, {3, 8}, {4, 3}, {5, 4}, {6, 5}, {7, 0},
                                                         {8, 1}, {9, 2}, {10, 4}, {0, 3}, {11, 3}, {-1, 3}};
  for (const auto& [tjust, justification] : cases) {
    SCOPED_TRACE(tjust);
    EXPECT_EQ(GeoSymJustification(tjust), justification);
  }
}

// Variants of the fixture: one table replaced, the texts of the rule row checked.
class GeoSymRuleVariants : public GeoSymRulesFixture {
 protected:
  // Returns the path of a fresh fixture copy in which one table has new contents. Each call needs
  // its own temporary folder, because the recursive copy does not overwrite files that already
  // exist. The folder objects are kept in temps, so a returned path stays usable until the test
  // ends, even when one test asks for several variants.
  std::string Folder(const std::string& file, const std::string& text) {
    temps.push_back(std::make_unique<Vyk::Test::CTempFolder>("geosymrules"));
    const std::string copy = Vyk::Test::CopyDncFixture(temps.back()->Path());
    Vyk::Test::WriteText(copy + "/" + file, text);
    return copy;
  }
  // Defined further down, after the header constant it uses.
  static std::string SymbolTable(const std::string& rows);
  std::vector<std::unique_ptr<Vyk::Test::CTempFolder>> temps;
};

// One replaced table and the text instruction it must lead to. The text is the complete new
// content of the file, header included. The name also becomes the test name, so it must stay
// unique after TestName has converted it.
struct TextCase {
  const char* name;
  const char* file;
  std::string text;
  CTextInstruction expected;
};

class GeoSymTextCases : public GeoSymRuleVariants, public ::testing::WithParamInterface<TextCase> {};

TEST_P(GeoSymTextCases, TextOfTheFirstRule) {
  const TextCase& c = GetParam();
  ReadGeoSymRules(Folder(c.file, c.text), *library, rules, "dnc");
  const CPresentation& p = Rules(GeometryPoint, kBC040)[0].presentation;
  // The first instruction is the point symbol P001 and the second the label, so each case must
  // keep a rule with one symbol and one label attribute.
  ASSERT_EQ(p.instructions.size(), 2u);
  EXPECT_EQ(std::get<CTextInstruction>(p.instructions[1]), c.expected);
}

// Column layout shared by the replaced rule tables. A row lists its values in this order,
// separated by bars, and leaves unused ones empty. In delin, 0 files the rule under points, 2
// under lines and 3 under areas.
const char kSymbolHeader[] =
    "L,t\nid=I,1\nfcode=T,5\ndelin=I,1\npointsym=T,*\nlinesym=T,*\nareasym=T,*\ndispri=I,1\norient=T,*\n"
    "labatt=T,*\nvgroup=I,1\nradar=I,1\ndispcat=I,1\ntxrowid=T,*\n;\n";
// The prepend and append columns are text holding hexadecimal digits, not the characters
// themselves: 5D stands for a closing bracket.
const char kCharHeader[] = "L,t\nid=I,1\ntcolor=I,1\ntprepend=T,*\ntappend=T,*\n;\n";
// tdist and tdir are a distance and a direction in degrees, turned into an offset with 0 degrees
// along positive y and 90 along positive x. The distance is scaled on the way: 10 at 90 degrees
// gives (7, 0), and 20 at 180 gives (0, -14).
const char kLocHeader[] = "L,t\nid=I,1\ntjust=S,1\ntdist=F,1\ntdir=F,1\n;\n";

std::string GeoSymRuleVariants::SymbolTable(const std::string& rows) { return kSymbolHeader + rows; }

// GoogleTest finds this overload through the namespace of TextCase, and prints the case name
// instead of the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// The defaults show where a join fails. A prepend of nine digits drops the whole characteristics
// row, so the colour turns black too, while offset and justification still come from the location
// row. A missing location column does the reverse: the colour stays red, and offset (3, 0) with
// justification 3 replace the row's own tjust of 1. From 15B only the low byte 5B counts, and a
// per cent sign is doubled because the text is a format string. The 14 in the dispri column
// returns as the text group.
INSTANTIATE_TEST_SUITE_P(
    Table, GeoSymTextCases,
    ::testing::Values(
        // No text-join id: no text-join row, so black and the location defaults.
        TextCase{"empty id list", "dncsym.txt", std::string(kSymbolHeader) + "1|BC040|0|P001|||14|ber|nam|1|0|1|\n",
                 Text("%s", kNam, 3, 0, 3, Vyk::Test::kCHBLK, 14)},
        TextCase{"id not a number", "dncsym.txt", std::string(kSymbolHeader) + "1|BC040|0|P001|||14|ber|nam|1|0|1|x\n",
                 Text("%s", kNam, 3, 0, 3, Vyk::Test::kCHBLK, 14)},
        TextCase{"prepend over eight digits", "textchar.txt", std::string(kCharHeader) + "1|1|000000028|29\n",
                 Text("%s", kNam, 7, 0, 6, Vyk::Test::kCHBLK, 14)},
        TextCase{"prepend high byte ignored", "textchar.txt", std::string(kCharHeader) + "1|1|15B|5D\n",
                 Text("[%s]", kNam, 7, 0, 6, Vyk::Test::kCHRED, 14)},
        TextCase{"prepend beyond 127 adds nothing", "textchar.txt", std::string(kCharHeader) + "1|1|80|0\n",
                 Text("%s", kNam, 7, 0, 6, Vyk::Test::kCHRED, 14)},
        TextCase{"per cent sign kept as a character", "textchar.txt", std::string(kCharHeader) + "1|1||25\n",
                 Text("%s%%", kNam, 7, 0, 6, Vyk::Test::kCHRED, 14)},
        TextCase{"tdir in degrees", "textloc.txt", std::string(kLocHeader) + "1|4|20|180\n",
                 Text("%s", kNam, 0, -14, 3, Vyk::Test::kCHRED, 14)},
        TextCase{"huge distance clamped", "textloc.txt", std::string(kLocHeader) + "1|5|1e6|90\n",
                 Text("%s", kNam, 127, 0, 4, Vyk::Test::kCHRED, 14)},
        TextCase{"location column missing", "textloc.txt", "L,t\nid=I,1\ntjust=S,1\n;\n1|1\n",
                 Text("%s", kNam, 3, 0, 3, Vyk::Test::kCHRED, 14)}),
    [](const auto& info) { return Vyk::Test::TestName(info.param.name); });

TEST_F(GeoSymRuleVariants, FailuresEndTheReading) {
  {
    // The first row is valid and the second names a symbol the library lacks, which shows what
    // remains in the map after the exception.
    const std::string folder = Folder("dncsym.txt", SymbolTable("1|BC040|0|P001|||1||||0|1|\n2|BC040|0|NOPE|||1||||0|1|\n"));
    try {
      ReadGeoSymRules(folder, *library, rules, "dnc");
      FAIL() << "no exception";
    } catch (const File::ModelError& e) {
      // The error carries simpsym.txt as its file, while the unknown name stands in a row of
      // dncsym.txt. The expected path is joined with the filesystem library, so its separator
      // follows the platform.
      EXPECT_EQ(e.fileName(), (std::filesystem::path(folder) / "simpsym.txt").string());
      EXPECT_STREQ(e.what(), "error in data model: unknown point symbol #NOPE");
    }
    // The rule before the failure stays.
    EXPECT_EQ(Rules(GeometryPoint, kBC040).size(), 1u);
  }
  const std::pair<const char*, const char*> symbolFailures[] = {
      {"1|BC040|2||NOPE||1||||0|1|\n", "error in data model: unknown line symbol #NOPE"},
      {"1|BC040|3|||NOPE|1||||0|1|\n", "error in data model: unknown area symbol #NOPE"}};
  for (const auto& [row, message] : symbolFailures) {
    SCOPED_TRACE(row);
    // The inner handler checks the message and throws again, so that EXPECT_THROW still sees the
    // exception. Without the rethrow the check would fail, and without EXPECT_THROW a read that
    // succeeds would pass unnoticed.
    EXPECT_THROW(
        {
          try {
            ReadGeoSymRules(Folder("dncsym.txt", SymbolTable(row)), *library, rules, "dnc");
          } catch (const File::ModelError& e) {
            EXPECT_STREQ(e.what(), message);
            throw;
          }
        },
        File::ModelError);
  }
}

TEST_F(GeoSymRuleVariants, SymbolWithoutElementsDrawsNothing) {
  // Inserting without assigning leaves a symbol with no elements. The name is therefore known and
  // raises no error, and the rules exist, but their instruction lists stay empty.
  library->symbols.GetOrInsert("EMPT");
  ReadGeoSymRules(Folder("dncsym.txt", SymbolTable("1|BC040|2||EMPT||1||||0|1|\n2|BC040|3|||EMPT|1||||0|1|\n")), *library,
                  rules, "dnc");
  EXPECT_TRUE(Rules(GeometryLine, kBC040).at(0).presentation.instructions.empty());
  EXPECT_TRUE(Rules(GeometryArea, kBC040).at(0).presentation.instructions.empty());
}

TEST_F(GeoSymRuleVariants, AttributeExpressionAndTableFailures) {
  const std::string folder =
      Folder("attexp.txt", "L,t\nid=I,1\natt=T,3\noper=S,1\nvalue=T,*\nconnector=S,1\n;\n2|ccc|3|NULL|0\n");
  try {
    ReadGeoSymRules(folder, *library, rules, "dnc");
    FAIL() << "no exception";
  } catch (const DncTableError& e) {
    EXPECT_STREQ(e.what(), "cannot lexicographically compare NULL");
    EXPECT_EQ(e.fileName(), (std::filesystem::path(folder) / "attexp.txt").string());
  }
  // A value that is not a number where the operator compares numbers.
  EXPECT_THROW(ReadGeoSymRules(Folder("attexp.txt", "L,t\nid=I,1\natt=T,3\noper=S,1\nvalue=T,*\nconnector=S,1\n;\n2|ccc|3|ten|0\n"),
                               *library, rules, "dnc"),
               std::runtime_error);
}

TEST_F(GeoSymRuleVariants, MissingColumnOrTableOrBlack) {
  const std::string folder = Folder("dncsym.txt", "L,t\nid=I,1\n;\n1\n");
  try {
    ReadGeoSymRules(folder, *library, rules, "dnc");
    FAIL() << "no exception";
  } catch (const Db::RowDef::index_out_of_range& e) {
    // The exception names both the column and the table, so a table with a wrong layout can be
    // found from the error alone.
    EXPECT_EQ(e.name, "fcode");
    EXPECT_EQ(e.fileName, (std::filesystem::path(folder) / "dncsym.txt").string());
  }
  Vyk::Test::CTempFolder other("geosymrules");
  const std::string copy = Vyk::Test::CopyDncFixture(other.Path());
  std::filesystem::remove(copy + "/code.txt");
  EXPECT_THROW(ReadGeoSymRules(copy, *library, rules, "dnc"), File::OpenReadError);
  // No "CHBLK" in the first palette: the first text fails.
  library->palettes[0] = CPalette();
  // CHRED is put back so that the missing black is what fails: black is needed even where a text
  // has a colour of its own.
  library->palettes[0].GetOrInsert("CHRED");
  EXPECT_THROW(ReadGeoSymRules(Vyk::Test::DncFixture(), *library, rules, "dnc"), File::ModelError);
}

TEST_F(GeoSymRulesFixture, ResolvingPlacesSymbolsByName) {
  ReadGeoSymRules(Vyk::Test::DncFixture(), *library, rules, "dnc");
  // Symbols inserted before P001 move it; resolving follows the name.
  library->symbols.GetOrInsert("00AA");
  library->symbols.GetOrInsert("00AB");
  library->lineStyles.GetOrInsert("A000");
  ResolveGeoSymRules(rules, *library);
  const auto& symbol = std::get<CSymbolInstruction>(Rules(GeometryPoint, kBC040)[0].presentation.instructions[0]);
  EXPECT_EQ(symbol.index, library->symbols.IndexOf("P001"));
  const auto& line = std::get<CLineInstruction>(Rules(GeometryLine, DncFeatureCodeFromText("BA010"))[0].presentation.instructions[0]);
  EXPECT_EQ(line.segments.at(0).value, library->lineStyles.IndexOf("L100"));
  // A name that is gone draws the question mark.
  library->symbols = CPresentationLibrary::VectorTable();
  library->symbols.GetOrInsert("QUESMRK1");
  ResolveGeoSymRules(rules, *library);
  EXPECT_EQ(std::get<CSymbolInstruction>(Rules(GeometryPoint, kBC040)[0].presentation.instructions[0]).index, 0);
}

}  // namespace
}  // namespace Vyk

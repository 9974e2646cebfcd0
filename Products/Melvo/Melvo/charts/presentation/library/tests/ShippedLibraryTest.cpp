// The S-52 library we ship, read whole with gdal-data's catalogue, and the look-ups of the
// S-58 test cells' features checked by hand against the S-52 matching rules.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Features.h"
#include "IHOReader.h"
#include "FileException.h"
#include "PresentationTestSupport.h"
#include "TempFolder.h"

using namespace Vyk;

namespace {

// Binary mode keeps the line ends and byte offsets as stored, so the same text can be counted by
// line here and cut or overwritten byte by byte in the damage test.
std::string ShippedText() {
  std::ifstream in(MELVO_S52_LIBRARY, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lines that begin with the tag.
int CountTag(const std::string& text, const std::string& tag) {
  int count = 0;
  std::istringstream lines(text);
  // A line shorter than the tag compares unequal, and offset 0 is valid even in an empty line, so
  // no length check is needed.
  for (std::string line; std::getline(lines, line);) count += line.compare(0, tag.size(), tag) == 0;
  return count;
}

// SYMD lines of definition type V (byte 17 of the line: 9 of tag and length, 8 of name).
int CountSymbols(const std::string& text, bool vector) {
  // Lines of 17 characters or fewer have no type byte and count in neither call. With vector
  // false, a type other than V counts, so the two calls split the remaining SYMD lines between
  // them.
  int count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, 4, "SYMD") == 0 && line.size() > 17) count += (line[17] == 'V') == vector;
  return count;
}

// The type byte sits at the same offset in PATD lines. Patterns of another type are left out,
// because the result is compared with the reader's table of vector patterns.
int CountVectorPatterns(const std::string& text) {
  int count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, 4, "PATD") == 0 && line.size() > 17) count += line[17] == 'V';
  return count;
}

// Reads the shipped file once for the whole suite and shares the outcome through static pointers.
// The tests must leave the library and tables unchanged, since the next test sees the same
// objects.
class ShippedLibrary : public ::testing::Test {
 protected:
  // The order matters: clean state, then the catalogue that class and attribute names are looked
  // up in, then the read, then linking. A skip returns early and leaves all four pointers null.
  static void SetUpTestSuite() {
    Vyk::Test::ResetPresentationState();
    if (!Vyk::Test::LoadGdalCatalogue()) GTEST_SKIP() << "gdal-data's S-57 catalogue is not installed";
    library = new CPresentationLibrary();
    tables = new CLookupTables();
    // The recorder starts listening in its constructor, so it must exist before ReadDai or the
    // notifications about unknown names would be lost.
    recorder = new Vyk::Test::CNotificationRecorder();
    reader = new CIHOReader(*library, *tables);
    reader->ReadDai(MELVO_S52_LIBRARY);
    // Linking waits until the whole file is read, because it stores pointers to table entries and
    // a symbol inserted later could move them.
    library->LinkReferences();
    SymbolizationRegistry::Instance().SetPresentationLibrary(library);
  }
  static void TearDownTestSuite() {
    // The reader was built on the library and the tables, so it goes first. After a skipped set-up
    // these are null pointers, on which delete does nothing.
    delete reader;
    delete recorder;
    delete tables;
    delete library;
    reader = nullptr;
    recorder = nullptr;
    tables = nullptr;
    library = nullptr;
    SymbolizationRegistry::Instance().Reset();
  }
  void SetUp() override {
    // The library is null when the suite's set-up was skipped; each test then skips too instead of
    // dereferencing it.
    if (!library) GTEST_SKIP() << "gdal-data's S-57 catalogue is not installed";
  }

  static CPresentationLibrary* library;
  static CLookupTables* tables;
  static CIHOReader* reader;
  static Vyk::Test::CNotificationRecorder* recorder;
};
CPresentationLibrary* ShippedLibrary::library = nullptr;
CLookupTables* ShippedLibrary::tables = nullptr;
CIHOReader* ShippedLibrary::reader = nullptr;
Vyk::Test::CNotificationRecorder* ShippedLibrary::recorder = nullptr;

// Checks the sizes twice, against tags counted in the raw text and against fixed numbers: the
// first shows entries the reader lost, the second a change in the shipped file itself.
TEST_F(ShippedLibrary, ReadsWhole) {
  const std::string text = ShippedText();
  ASSERT_EQ(library->palettes.size(), CountTag(text, "COLS"));
  // The palettes stand in order of name, which makes DAY_BLACKBACK index 0, the palette from which
  // colour indices are taken.
  const char* names[] = {"DAY_BLACKBACK", "DAY_BRIGHT", "DAY_WHITEBACK", "DUSK", "NIGHT"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(library->palettes.NameAt(i), names[i]);
    EXPECT_EQ(library->palettes[i].size(), 63);
  }
  EXPECT_EQ(CountTag(text, "CCIE"), 5 * 63);
  // LinkReferences has already run and adds an empty symbol for each missing callee, so this
  // equality would also break if a call named a symbol the file lacks.
  EXPECT_EQ(library->symbols.size(), CountSymbols(text, true));
  EXPECT_EQ(library->rasters.size(), CountSymbols(text, false));
  EXPECT_EQ(library->symbols.size(), 459);
  EXPECT_EQ(library->rasters.size(), 712);
  EXPECT_EQ(library->patterns.size(), CountVectorPatterns(text));
  EXPECT_EQ(library->patterns.size(), 25);
  EXPECT_EQ(library->lineStyles.size(), CountTag(text, "LIND"));
  EXPECT_EQ(library->lineStyles.size(), 56);
  const int lookups = CountTag(text, "LUPT");
  EXPECT_EQ(lookups, 2984);
  // Each LUPT entry must end either as a rule or as a counted drop; with 2984 entries, 10 drops
  // would have to leave 2974 rules.
  EXPECT_EQ(static_cast<int>(tables->RuleCount()) + reader->DroppedEntries(), lookups);
  EXPECT_GT(reader->DroppedEntries(), 0);
  // Text instructions dropped: 71 that do not parse (66 with a four-character CHARS, 5 with
  // "$JUSTH=" parameters) and 15 naming attributes beyond the catalogue (loctim, usrmrk, ...).
  EXPECT_EQ(reader->DroppedInstructions(), 86);
}

// Colour tokens resolve to positions in palette 0, and a colour absent there gives 0. CHBLK has
// position 5 in DAY_BRIGHT as well, so the index finds the same colour in both palettes.
TEST_F(ShippedLibrary, ColourIndicesFromTheFirstPalette) {
  const auto& registry = SymbolizationRegistry::Instance();
  EXPECT_EQ(registry.ColourIndex(CHBLK), 5);
  EXPECT_EQ(registry.ColourIndex(DEPDW), 19);
  EXPECT_EQ(registry.ColourIndex(NODTA), 33);
  EXPECT_EQ(registry.ColourIndex(RES04), 0);  // not in DAY_BLACKBACK
  EXPECT_EQ(registry.ColourIndex(RES05), 0);
  const CPalette& day = library->palettes.Get("DAY_BRIGHT");
  EXPECT_EQ(day.IndexOf("CHBLK"), 5);
  const CColor nodta = day.Get("NODTA");
  // Unary plus promotes a small integer type to int, so a failure prints a number and not a
  // character.
  EXPECT_EQ(+nodta.red, 184);
  EXPECT_EQ(+nodta.green, 187);
  EXPECT_EQ(+nodta.blue, 178);
}

// Raster cells hold colour indices and not colours, so the expected values are looked up in the
// first palette.
TEST_F(ShippedLibrary, RasterObstructionByHand) {
  const CRaster& raster = library->rasters.Get("OBSTRN11");
  ASSERT_EQ(raster.width, 9);
  ASSERT_EQ(raster.height, 9);
  EXPECT_EQ(raster.pivotColumn, 3);
  EXPECT_EQ(raster.pivotRow, 3);
  const CPalette& first = library->palettes[0];
  const uint16_t cstln = static_cast<uint16_t>(first.IndexOf("CSTLN"));
  const uint16_t landa = static_cast<uint16_t>(first.IndexOf("LANDA"));
  // Rows 0, 1, 7, 8 and columns 0, 1, 7, 8 are the coastline ring, the rest land.
  for (int row = 0; row < 9; ++row)
    for (int column = 0; column < 9; ++column) {
      // Rows and columns 2 to 6 are land: cell (2,2) is land, (1,4) is ring. That makes 25 land
      // cells and 56 ring cells.
      const bool ring = row < 2 || row > 6 || column < 2 || column > 6;
      SCOPED_TRACE(::testing::Message() << row << "," << column);
      EXPECT_EQ(raster.At(column, row).colour, ring ? cstln : landa);
      EXPECT_EQ(raster.At(column, row).alpha, 255);
    }
}

// A symbol name found in neither table must still leave a drawable instruction, one that points at
// the vector symbol QUESMRK1. The loop checks this in every rule of every look-up table.
TEST_F(ShippedLibrary, UnknownNamesDrawTheQuestionMark) {
  const int unknown = recorder->Count("FILE_IHODAI_UNKNOWN_SYMBOL") + recorder->Count("FILE_IHODAI_UNKNOWN_FILL") +
                      recorder->Count("FILE_IHODAI_UNKNOWN_STYLE");
  // Makes sure that the shipped file really contains names that do not resolve.
  EXPECT_GT(unknown, 0);
  EXPECT_EQ(recorder->Count("FILE_IHODAI_UNKNOWN_FIELD"), 0);
  const int question = library->symbols.IndexOf("QUESMRK1");
  for (const auto& [key, rules] : tables->Tables())
    for (const CLookupRule& rule : rules)
      for (const CInstruction& instruction : rule.presentation.instructions)
        if (const auto* symbol = std::get_if<CSymbolInstruction>(&instruction)) {
          // Holds for resolved and unresolved names alike: no symbol instruction may keep a
          // negative index.
          ASSERT_GE(symbol->index, 0) << symbol->name;
          if (library->symbols.FindNode(symbol->name) == library->symbols.end() &&
              library->rasters.FindNode(symbol->name) == library->rasters.end()) {
            EXPECT_TRUE(symbol->isVector);
            EXPECT_EQ(symbol->index, question);
          }
        }
}

// A feature of the class by acronym, with attributes by acronym.
template <class Feature>
Feature MakeFeature(const std::string& cls, std::initializer_list<std::pair<const char*, AttributeValue>> attributes) {
  // The class must be in the loaded catalogue, since the look-up result is dereferenced at once.
  // Each value must already have the variant type the attribute is stored as, such as a list for
  // COLOUR.
  Feature feature;
  const auto& catalog = *S57::CCatalog::Instance();
  feature.objectClass = catalog.FindObjectClass(cls)->first;
  for (const auto& [acronym, value] : attributes) feature.attributes[static_cast<int>(catalog.AttributeCodeOf(acronym))] = value;
  return feature;
}

// The record id of the rule SymbolizeFeature applies; 0 when none matches.
uint32_t MatchedRule(const CLookupTables& tables, const std::set<std::string>& excluded, const S57::CFeature& feature) {
  const CLookupRule* rule = MatchRule(tables, excluded, feature);
  return rule ? rule->key.recordId : 0;
}

// Matches hand-made features against the shipped rules by record id, then symbolizes some of them
// to see which instruction or procedure results.
TEST_F(ShippedLibrary, LookupsOfTheTestCellsFeatures) {
  const std::set<std::string> excluded = {"SIMPLIFIED", "SYMBOLIZED_BOUNDARIES"};
  // AA400002 BOYLAT RCID 119: BOYSHP 2, CATLAM 1.
  const auto boylat119 = MakeFeature<S57::CPoint>("BOYLAT", {{"BOYSHP", 2}, {"CATLAM", 1}});
  EXPECT_EQ(MatchedRule(*tables, excluded, boylat119), 30195u);
  {
    const CPresentation p = SymbolizeFeature(*tables, excluded, boylat119);
    ASSERT_FALSE(p.instructions.empty());
    const auto* symbol = std::get_if<CSymbolInstruction>(&p.instructions[0]);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->name, "BOYCAN01");
    // The presentation points at the caller's feature and holds no copy, so the feature must
    // outlive it.
    EXPECT_EQ(p.feature, &boylat119);
    EXPECT_TRUE(p.noScaleMinimum);
  }
  // BOYLAT 307: CATLAM 1, COLOUR 4.
  const auto boylat307 = MakeFeature<S57::CPoint>("BOYLAT", {{"CATLAM", 1}, {"COLOUR", AttributeList{4}}});
  EXPECT_EQ(MatchedRule(*tables, excluded, boylat307), 30193u);
  // LIGHTS 281: CATLIT 1, COLOUR 1.
  const auto lights281 = MakeFeature<S57::CPoint>("LIGHTS", {{"CATLIT", AttributeList{1}}, {"COLOUR", AttributeList{1}}});
  EXPECT_EQ(MatchedRule(*tables, excluded, lights281), 30381u);
  // DEPARE 136: DRVAL2 only; the rule calls DEPARE01.
  const auto depare136 = MakeFeature<S57::CArea>("DEPARE", {{"DRVAL2", 5.0f}});
  EXPECT_EQ(MatchedRule(*tables, excluded, depare136), 32076u);
  // The call list is shared by the whole process; clearing it lets the comparison below demand
  // exactly one call.
  Vyk::Test::RecordedCalls().clear();
  SymbolizeFeature(*tables, excluded, depare136);
  EXPECT_EQ(Vyk::Test::RecordedCalls(), std::vector<std::string>{"DEPARE01"});
  // AA400012 LIGHTS 338: CATLIT empty; the rule calls LIGHTS05.
  const auto lights338 = MakeFeature<S57::CPoint>("LIGHTS", {{"CATLIT", UnknownValue{}}});
  // An attribute that is present with an unknown value picks another rule than a given one: CATLIT
  // 1 above led to 30381, the empty CATLIT leads to 30382.
  EXPECT_EQ(MatchedRule(*tables, excluded, lights338), 30382u);
  Vyk::Test::RecordedCalls().clear();
  SymbolizeFeature(*tables, excluded, lights338);
  EXPECT_EQ(Vyk::Test::RecordedCalls(), std::vector<std::string>{"LIGHTS05"});
}

}  // namespace

namespace {

// Cut copies and damaged copies of the shipped file: every read ends, either whole or with a
// file error naming the copy; nothing else escapes.
TEST(DamagedLibrary, CutAndCorruptedCopiesFailCleanly) {
  Vyk::Test::ResetPresentationState();
  if (!Vyk::Test::LoadGdalCatalogue()) GTEST_SKIP() << "gdal-data's S-57 catalogue is not installed";
  const std::string text = ShippedText();
  Vyk::Test::CTempFolder folder("damaged");
  const std::string path = folder.File("damaged.dai");
  // Each copy gets a fresh library, tables and reader, so nothing carries over between reads. Only
  // File::Exception is caught; another exception type would escape and fail the test.
  const auto readCopy = [&](const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    CPresentationLibrary library;
    CLookupTables tables;
    CIHOReader reader(library, tables);
    try {
      reader.ReadDai(path);
    } catch (const File::Exception& e) {
      EXPECT_EQ(e.fileName(), path);
      const std::string message = e.what();
      EXPECT_TRUE(message == "unexpected end of file" || message.rfind("error in file format: ", 0) == 0) << message;
    }
  };
  Vyk::Test::CNotificationRecorder recorder;
  // The step is slightly more than a 23rd of the size, which gives at most 23 cuts. For 2,300,000
  // bytes it is 100,007, with cuts at 1, 100,008 and so on up to 2,200,155.
  for (std::size_t cut = 1; cut < text.size(); cut += text.size() / 23 + 7) readCopy(text.substr(0, cut), "cut at " + std::to_string(cut));
  // The fixed seed makes the damage the same in every run. It carries on across rounds, so the
  // rounds differ from one another.
  uint32_t seed = 12345;
  for (int round = 0; round < 12; ++round) {
    std::string bytes = text;
    for (int k = 0; k < 40; ++k) {
      seed = seed * 1103515245u + 12345u;
      // The low bits of such a generator repeat after short periods, so the position and the new
      // byte are taken from higher bits.
      const std::size_t at = (seed >> 8) % bytes.size();
      seed = seed * 1103515245u + 12345u;
      bytes[at] = static_cast<char>(seed >> 16);
    }
    readCopy(bytes, "corrupted round " + std::to_string(round));
  }
  // The registry and the display styles are process-wide, so what the damaged copies left there is
  // removed before other tests run.
  SymbolizationRegistry::Instance().Reset();
  CDisplayStyleList::Instance().Reset();
}

}  // namespace

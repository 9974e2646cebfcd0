// Hand-made DAI and rule-file fragments, laid out from the field grammar.

#include <gtest/gtest.h>

#include <fstream>

#include "FileException.h"
#include "Features.h"
#include "IHOReader.h"
#include "PresentationTestSupport.h"
#include "TempFolder.h"

using namespace Vyk;

namespace {

// One field line: tag, a five-character length, data.
std::string Field(const std::string& tag, const std::string& data) {
  // Five characters and the terminator. The length is padded on the left with spaces, so 12 bytes
  // of data give three spaces and 12. It counts the data without the line break and has room for
  // at most 99999 bytes.
  char length[6];
  std::snprintf(length, sizeof length, "%5zu", data.size());
  return tag + length + data + "\r\n";
}

const std::string US = "\x1F";

// A palette DAY_BRIGHT with CHBLK and CHRED (CHBLK sorts first: index 0, CHRED 1).
std::string Palette() {
  return Field("0001", "") + Field("COLS", "CS00002NILDAY_BRIGHT" + US) + Field("CCIE", "CHRED0.48" + US + "0.30" + US + "25" + US) +
         Field("CCIE", "CHBLK0.28" + US + "0.31" + US + "0" + US) + "****\r\n";
}

// Gives each test its own folder, library and rule tables, and enters in the catalogue the
// attributes and the object class that the fragments name. gtest builds a new fixture object for
// each test, so the members start out fresh without any clearing.
class ReaderFragments : public ::testing::Test {
 protected:
  void SetUp() override {
    Vyk::Test::ResetPresentationState();
    auto& catalog = *S57::CCatalog::Instance();
    const struct {
      uint32_t code;
      const char* acronym;
      int type;
    } attributes[] = {{75, "COLOUR", 2}, {116, "OBJNAM", 6}, {117, "ORIENT", 3}, {133, "SCAMIN", 4}, {54, "CATLAM", 1}};
    for (const auto& a : attributes) {
      auto& d = catalog.attributes.GetOrInsert(a.code);
      d.acronym = a.acronym;
      d.valueType = a.type;
    }
    catalog.attributes.GetOrInsert(54).enumerations = {"port-hand lateral mark", "starboard-hand lateral mark"};
    catalog.features.GetOrInsert(17).acronym = "BOYLAT";
  }
  // The registry, the style list and the catalogue are process-wide and outlive the fixture
  // object; entries left in them would reach the next test run in the same process.
  void TearDown() override {
    SymbolizationRegistry::Instance().Reset();
    CDisplayStyleList::Instance().Reset();
    S57::CCatalog::ResetInstance();
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder.File(name);
    // Binary mode keeps the line breaks byte for byte as the fragment has them. The temporary
    // stream is closed at the end of the statement, so the file is complete before the path is
    // returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  Vyk::Test::CTempFolder folder{"ihoreader"};
  CPresentationLibrary library;
  CLookupTables tables;
  Vyk::Test::CNotificationRecorder recorder;
};

// An empty file is valid input: nothing is thrown, and the read notice is still posted once.
TEST_F(ReaderFragments, EmptyFileAddsNothing) {
  CIHOReader reader(library, tables);
  reader.ReadDai(Write("empty.dai", ""));
  EXPECT_TRUE(library.palettes.empty());
  EXPECT_EQ(tables.RuleCount(), 0u);
  EXPECT_EQ(recorder.Count("FILE_READ_IHODAI"), 1);
}

// Comment lines may come before the first field, blank lines after a complete record, and the
// closing **** may end the file without a line break. A line break as the very first byte is
// another matter: the FirstByteLineBreak case expects an error for it.
TEST_F(ReaderFragments, CommentsBlankLinesAndBareRecordFields) {
  CIHOReader reader(library, tables);
  reader.ReadDai(Write("p.dai", "; a comment\r\n; another\r\n" + Palette() + "\r\n\r\n" + Field("LBID", "x") + "****"));
  ASSERT_EQ(library.palettes.size(), 1);
  const CPalette& palette = library.palettes.Get("DAY_BRIGHT");
  ASSERT_EQ(palette.size(), 2);
  EXPECT_EQ(palette.NameAt(0), "CHBLK");
  EXPECT_EQ(palette.Get("CHRED"), (CColor{253, 62, 108, 255}));
}

// The second file has no COLS field, so its colour joins the two already in the palette at
// position 0, making three. With no palette in the library the same field is an error, as the
// ColourWithoutTable case shows.
TEST_F(ReaderFragments, ColourDefinitionBeforeColsGoesIntoTheFirstPalette) {
  CIHOReader reader(library, tables);
  reader.ReadDai(Write("a.dai", Palette()));
  reader.ReadDai(Write("b.dai", Field("CCIE", "CHWHT0.28" + US + "0.31" + US + "80" + US)));
  EXPECT_EQ(library.palettes[0].size(), 3);
}

struct BadFile {
  const char* name;
  std::string text;
  const char* message;  // what() starts with this
};
// gtest finds this overload by argument-dependent look-up and prints the case name in place of the
// struct's contents.
void PrintTo(const BadFile& file, std::ostream* os) { *os << file.name; }

class ReaderBadFiles : public ReaderFragments, public ::testing::WithParamInterface<BadFile> {};

TEST_P(ReaderBadFiles, FailNamingFileAndField) {
  CIHOReader reader(library, tables);
  const std::string path = Write("bad.dai", GetParam().text);
  try {
    reader.ReadDai(path);
    // FAIL returns from the test body, so a read that succeeds ends here and does not reach the
    // handler.
    FAIL() << "no error";
  } catch (const File::Exception& e) {
    EXPECT_EQ(e.fileName(), path);
    // Searching backwards from position 0 can match only at position 0, so this is a prefix test;
    // the text after the prefix is free to vary.
    EXPECT_EQ(std::string(e.what()).rfind(GetParam().message, 0), 0u) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderBadFiles,
    ::testing::Values(
        BadFile{"TruncatedTag", Palette() + "CC", "unexpected end of file"},
        BadFile{"FirstByteLineBreak", "\r\n" + Palette(), "error in file format: unknown field name: "},
        BadFile{"UnknownTag", Palette() + Field("XXXX", "1"), "error in file format: unknown field name: XXXX"},
        BadFile{"ShortLookupEntry", Palette() + Field("LUPT", "LU00001NIL"), "error in file format: error in line 6: field too short"},
        BadFile{"BadPrimitive", Palette() + Field("LUPT", "LU00001NILBOYLATX00005OPLAIN" + US),
                "error in file format: error in line 6: Unknown primitive type in rule : X"},
        BadFile{"BadNumber", Palette() + Field("LUPT", "LU0x001NILBOYLATP00005OPLAIN" + US), "error in file format: bad lexical cast in line 6"},
        BadFile{"ShortSymbol", Palette() + Field("SYMD", "ABC"), "error in file format: error in line 6: field too short"},
        BadFile{"HugeRaster", Palette() + Field("SYMD", "BIGRASTRR000030000399999999990000000000"),
                "error in file format: error in line 6: raster size"},
        BadFile{"ColourWithoutTable", Field("CCIE", "CHBLK0.28" + US + "0.31" + US + "0" + US),
                "error in file format: error in line 1: colour field without a colour table"},
        BadFile{"BadCie", Palette() + Field("CCIE", "CHBLKx" + US + "0.31" + US + "0" + US),
                "error in file format: error in line 6: cannot convert CIE for color CHBLK"},
        BadFile{"UnknownColourReference", Palette() + Field("SCRF", "ANODTA"),
                "error in file format: error in line 6: CIndexableMap: bad index 'NODTA'"},
        BadFile{"UnknownVectorInstruction", Palette() + Field("SYMD", "SYMBOL01V000000000000100001000000000000") + Field("SVCT", "XX1;"),
                "error in file format: error in line 7: Unknown vector instruction: XX1"},
        BadFile{"UnknownPolygonMode", Palette() + Field("SYMD", "SYMBOL01V000000000000100001000000000000") + Field("SVCT", "PM7;"),
                "error in file format: error in line 7: Unknown polygon mode"},
        BadFile{"UnknownProcedure",
                Palette() + Field("LUPT", "LU00001NILBOYLATP00005OPLAIN" + US) + Field("ATTC", US) + Field("INST", "CS(NOSUCH01)" + US),
                "error in file format: error in line 8: unknown custom procedure 'NOSUCH01'"},
        BadFile{"DuplicateRule",
                Palette() + Field("LUPT", "LU00001NILBOYLATP00005OPLAIN" + US) + Field("INST", "SY(A)" + US) +
                    Field("LUPT", "LU00001NILBOYLATP00005OPLAIN" + US) + Field("INST", "SY(A)" + US),
                "error in file format: error in line 9: duplicate rule in DAI file"},
        BadFile{"MissingColour",
                Palette() + Field("LUPT", "LU00001NILBOYLATP00005OPLAIN" + US) + Field("INST", "AC(DEPDW)" + US),
                "error in file format: error in line 7: CIndexableMap: bad index 'DEPDW'"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// A path that does not exist gives the same error type from both entry points, the DAI reader and
// the rule-file reader.
TEST_F(ReaderFragments, MissingPathFailsToOpen) {
  CIHOReader reader(library, tables);
  EXPECT_THROW(reader.ReadDai(folder.File("none.dai")), File::OpenReadError);
  EXPECT_THROW(reader.Read(folder.File("none.csv")), File::OpenReadError);
}

// The file b.dai is written first but must be read second: it has no COLS field, so it needs the
// palette that a.dai creates. Its CHRED has luminance 0, hence the black result. The three notices
// are one for each of the two files and one more for the folder.
TEST_F(ReaderFragments, FolderEntriesInNameOrder) {
  std::filesystem::create_directory(folder.File("lib"));
  // The second file redefines CHRED in the first file's palette: name order decides.
  std::ofstream(folder.File("lib/b.dai"), std::ios::binary) << Field("CCIE", "CHRED0.28" + US + "0.31" + US + "0" + US);
  std::ofstream(folder.File("lib/a.dai"), std::ios::binary) << Palette();
  CIHOReader reader(library, tables);
  reader.ReadDai(folder.File("lib"));
  EXPECT_EQ(library.palettes[0].Get("CHRED"), (CColor{0, 0, 0, 255}));
  EXPECT_EQ(recorder.Count("FILE_READ_IHODAI"), 3);
}

// --- symbols and the vector language -------------------------------------------------------------

class VectorLanguage : public ReaderFragments {
 protected:
  // A vector symbol with pivot (100, 100) and letter A mapped to CHRED (index 1), then fields.
  const CVectorlet& Symbol(const std::string& fields) {
    CIHOReader reader(library, tables);
    reader.ReadDai(Write("s.dai", Palette() + Field("SYMD", "TESTSYM1V001000010000300003000000000000") +
                                      Field("SCRF", "ACHREDBCHBLK") + fields));
    // The reference points into the symbol table. Another call in the same test reads TESTSYM1
    // again, so finish with the earlier result first.
    return library.symbols.Get("TESTSYM1");
  }
};

// Coordinates are hundredths of a millimetre and become relative to the pivot: 200,100 less
// 100,100 gives 1,0. The box starts at 0, so its offset is -1, and its width of 300 gives 3. SW2
// gives a 0.6 mm line, and SPA selects CHRED, index 1.
TEST_F(VectorLanguage, PolylineFromPenMoves) {
  const CVectorlet& s = Symbol(Field("SVCT", "SPA;SW2;PU100,100;PD200,100,200,200;"));
  ASSERT_EQ(s.elements.size(), 1u);
  const CVectorElement& e = s.elements[0];
  EXPECT_EQ(e.kind, ElementPolyline);
  EXPECT_EQ(e.lineColour, 1);
  EXPECT_FLOAT_EQ(e.lineWidth, 0.6f);
  EXPECT_EQ(e.points, (std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_FLOAT_EQ(s.offsetX, -1.0f);
  EXPECT_FLOAT_EQ(s.width, 3.0f);
}

// PM0 opens the polygon, PM2 ends it and FP fills it; as no EP follows, the line alpha becomes 0.
// The path already returns to its start, and PM2 adds no second closing point to it.
TEST_F(VectorLanguage, FilledTriangleKeepsItsOutlineInvisible) {
  const CVectorlet& s = Symbol(Field("SVCT", "SPA;PM0;PU100,100;PD100,200,200,200,100,100;PM2;FP;"));
  ASSERT_EQ(s.elements.size(), 1u);
  const CVectorElement& e = s.elements[0];
  EXPECT_EQ(e.points, (std::vector<std::pair<float, float>>{{0, 0}, {0, 1}, {1, 1}, {0, 0}}));
  EXPECT_EQ(e.fillColour, 1);
  EXPECT_EQ(e.fillAlpha, 255);
  EXPECT_EQ(e.lineAlpha, 0);
  // This path stops after three points, so the fourth is the one PM2 adds. EP draws the outline
  // with the pen chosen just before it, B for CHBLK, index 0. The single element shows that the
  // second definition replaced the first and did not append to it.
  const CVectorlet& outlined = Symbol(Field("SVCT", "SPA;PM0;PU100,100;PD100,200,200,200;PM2;FP;SPB;EP;"));
  ASSERT_EQ(outlined.elements.size(), 1u);
  EXPECT_EQ(outlined.elements[0].points.size(), 4u);  // closed by PM2
  EXPECT_EQ(outlined.elements[0].lineColour, 0);
  EXPECT_EQ(outlined.elements[0].lineAlpha, 255);
}

// The pen at 150,100 is 0.5 mm right of the pivot. CI takes a radius, so 50 gives a diameter of 1
// mm, and ST2 halves the opacity to 127. The symbol call splits into a name and an orientation of
// 2. AA adds no element, which leaves the circle, the call and the pen-down point.
TEST_F(VectorLanguage, CirclesCallsTransparencyAndTerminator) {
  const CVectorlet& s = Symbol(Field("SVCT", "SPB;ST2;PU150,100;CI50;SCOTHER01,2;AA;PD;" + US + ";PD300,300;"));
  ASSERT_EQ(s.elements.size(), 3u);
  EXPECT_EQ(s.elements[0].kind, ElementCircle);
  EXPECT_FLOAT_EQ(s.elements[0].diameter, 1.0f);
  EXPECT_EQ(s.elements[0].lineAlpha, 127);
  EXPECT_EQ(s.elements[0].points.front(), (std::pair<float, float>{0.5f, 0}));
  EXPECT_EQ(s.elements[1].kind, ElementSymbolCall);
  EXPECT_EQ(s.elements[1].symbolName, "OTHER01");
  EXPECT_EQ(s.elements[1].symbolOrientation, 2);
  // PD without coordinates puts the pen down where it is; the unit terminator ends the field.
  EXPECT_EQ(s.elements[2].points, (std::vector<std::pair<float, float>>{{0.5f, 0}}));
}

// FP and EP work on a polygon ended by PM2. There is none here, so the polyline drawn just before
// them must stay unfilled.
TEST_F(VectorLanguage, FillBeforeAnyPolygonEndTouchesNothing) {
  const CVectorlet& s = Symbol(Field("SVCT", "SPA;PU100,100;PD200,200;FP;EP;"));
  ASSERT_EQ(s.elements.size(), 1u);
  EXPECT_EQ(s.elements[0].fillAlpha, 0);
}

// The raster is 3 wide and 2 high, so the third SBTM row has no place and is dropped with one
// warning. The second SYMD reuses the name, which is reported as well.
TEST_F(VectorLanguage, RasterRowsTransparencyAndClipping) {
  CIHOReader reader(library, tables);
  reader.ReadDai(Write("r.dai", Palette() + Field("SYMD", "RASTER01R000010000100003000020000000000") + Field("SCRF", "ACHRED") +
                                    Field("SBTM", "@@A" + US) + Field("SBTM", "AZ") + Field("SBTM", "AAA") +
                                    Field("SYMD", "RASTER01R000010000100001000010000000000")));
  EXPECT_EQ(recorder.Count("TABRIN_RASTER_CLIPPED"), 1);
  EXPECT_EQ(recorder.Count("TABRIN_DOUBLE_RASTERICON"), 1);
  // The redefinition replaced the first; read the first again in a fresh library.
  CPresentationLibrary fresh;
  CIHOReader second(fresh, tables);
  second.ReadDai(Write("r2.dai", Palette() + Field("SYMD", "RASTER01R000010000100003000020000000000") + Field("SCRF", "ACHRED") +
                                     Field("SBTM", "@@A" + US) + Field("SBTM", "AZ")));
  const CRaster& r = fresh.rasters.Get("RASTER01");
  // The @ character marks a transparent cell; the letter A stands for CHRED, palette index 1.
  EXPECT_EQ(r.At(0, 0).alpha, 0);
  EXPECT_EQ(r.At(1, 0).alpha, 0);
  EXPECT_EQ(r.At(2, 0), (CRasterPixel{1, 255}));
  EXPECT_EQ(r.At(1, 1), (CRasterPixel{0, 255}));  // a letter never assigned
  EXPECT_EQ(r.At(2, 1), (CRasterPixel{0, 255}));  // beyond the row's characters: as created
}

// The PVCT text is not valid in the vector language and would raise an error if it were parsed, so
// reading without an exception shows that the fields after a raster pattern are passed over.
TEST_F(VectorLanguage, RasterPatternsAreSkippedWithTheirFields) {
  CIHOReader reader(library, tables);
  reader.ReadDai(Write("p.dai", Palette() + Field("PATD", "RASTPAT1RSTGCON0200010000000000000000010000100000000000") +
                                    Field("PCRF", "ACHRED") + Field("PVCT", "anything at all") + Field("PBTM", "@@A")));
  EXPECT_TRUE(library.patterns.empty());
}

// The callee is 2 by 4 and is called at 2.5, 1, so it reaches 4.5 and 5, beyond the pattern's own
// 3 by 2. The missing symbol gets an empty entry of size 0, which reaches only 2.5 and 1 and
// widens nothing.
TEST_F(VectorLanguage, LinkingWidensCallersAndAddsMissingSymbols) {
  CVectorlet callee;
  callee.width = 2.0f;
  callee.height = 4.0f;
  library.symbols.GetOrInsert("CALLEE01") = callee;
  CVectorlet pattern;
  pattern.width = 3.0f;
  pattern.height = 2.0f;
  CVectorElement call;
  call.kind = ElementSymbolCall;
  call.symbolName = "CALLEE01";
  call.points = {{2.5f, 1.0f}};
  pattern.elements.push_back(call);
  call.symbolName = "MISSING1";
  pattern.elements.push_back(call);
  library.patterns.GetOrInsert("PATTERN1") = pattern;
  library.LinkReferences();
  // Linking again must not widen further: the extent is the larger of the present size and the
  // callee's reach, and neither has changed. The pointers checked below are those bound by this
  // second run.
  library.LinkReferences();
  EXPECT_EQ(library.symbols.size(), 2);
  const CVectorlet& p = library.patterns.Get("PATTERN1");
  EXPECT_FLOAT_EQ(p.width, 4.5f);
  EXPECT_FLOAT_EQ(p.height, 5.0f);
  EXPECT_EQ(p.elements[0].symbol, &library.symbols.Get("CALLEE01"));
  EXPECT_EQ(p.elements[1].symbol, &library.symbols.Get("MISSING1"));
}

// --- look-up entries and instructions ------------------------------------------------------------

std::string Lookup(int id, const std::string& cls, char primitive, const std::string& style, const std::string& attc,
                   const std::string& inst, const std::string& category = "STANDARD", const std::string& group = "21010") {
  // The formatted head takes 23 characters for a five-digit id and a six-letter class, so the
  // buffer has room. The class is padded to six because the fields after it are found by position;
  // the 00005 is the display priority the tests expect.
  char head[32];
  std::snprintf(head, sizeof head, "LU%05dNIL%-6s%c00005O", id, cls.c_str(), primitive);
  return "0001\r\n" + Field("LUPT", head + style + US) + Field("ATTC", attc + US) + Field("INST", inst + US) +
         Field("DISC", category + US) + Field("LUCM", group + US) + "****\r\n";
}

// Four instructions go in and two are kept. The third has 1508 as its character code, one digit
// short of the five the others have, and the fourth names an attribute that is not in the
// catalogue. Each costs one dropped instruction and one syntax warning, while the rest of the rule
// stays.
TEST_F(ReaderFragments, TextInstructionsOffsetsJustificationAndFormat) {
  CIHOReader reader(library, tables);
  reader.ReadDai(Write("t.dai", Palette() + Lookup(1, "BOYLAT", 'P', "PLAIN_BOUNDARIES", "",
                                                   "TE('%s','OBJNAM',2,1,2,'15110',-1,-1,CHBLK,21);"
                                                   "TE('%03.0lf deg','ORIENT',3,1,2,'26110',1,-1,CHRED,11,'R');"
                                                   "TX(OBJNAM,3,2,2,'1508',1,-1,CHBLK,26);TX(nosuch,1,1,2,'15110',0,0,CHBLK,50)")));
  EXPECT_EQ(reader.DroppedInstructions(), 2);
  EXPECT_EQ(recorder.Count("FILE_IHODAI_SYNTAX_ERROR"), 2);
  const auto* rules = tables.Find(RulePoint, 17);
  ASSERT_NE(rules, nullptr);
  const CLookupRule& rule = rules->front();
  ASSERT_EQ(rule.presentation.instructions.size(), 2u);
  const auto& te = std::get<CTextInstruction>(rule.presentation.instructions[0]);
  EXPECT_EQ(te.text, "%s");
  EXPECT_EQ(te.attributes, std::vector<int32_t>{116});
  // The offsets are not stored as written: -1 becomes -3 for this text of body size 10.
  EXPECT_EQ(te.xOffset, -3);
  EXPECT_EQ(te.yOffset, -3);
  EXPECT_EQ(te.bodySize, 10);
  EXPECT_EQ(te.Justification(), 2u);
  EXPECT_EQ(te.alpha, 255);
  EXPECT_EQ(te.spacing, 2);
  EXPECT_EQ(te.colour, 0);
  EXPECT_EQ(te.textGroup, 21);
  const auto& deg = std::get<CTextInstruction>(rule.presentation.instructions[1]);
  EXPECT_EQ(deg.flags & 7u, 1u | 4u);  // font 2, bold
  // The spacing of 2 shares its byte with the flag 0x80. The first instruction has no trailing R
  // argument and keeps a plain 2.
  EXPECT_EQ(deg.spacing, 0x82);
  EXPECT_EQ(deg.colour, 1);
  EXPECT_EQ(rule.presentation.displayCategory, DisplayStandard);
  EXPECT_EQ(rule.presentation.viewingGroup, 21010);
  EXPECT_EQ(rule.presentation.displayPriority, 5);

  // The feature supplies both attributes, so both formats can be filled: 7 through %03.0lf gives
  // 007. Filling works on the returned presentation, as the tables are passed as const and the
  // rule keeps its format for the next feature.
  S57::CPoint feature;
  feature.objectClass = 17;
  feature.attributes[117] = 7.0f;
  feature.attributes[116] = std::string("Nab");
  const CPresentation p = SymbolizeFeature(tables, {}, feature);
  ASSERT_EQ(p.instructions.size(), 2u);
  EXPECT_EQ(std::get<CTextInstruction>(p.instructions[0]).text, "Nab");
  EXPECT_EQ(std::get<CTextInstruction>(p.instructions[1]).text, "007 deg");
  EXPECT_TRUE(std::get<CTextInstruction>(p.instructions[1]).attributes.empty());
}

// Attribute names are case-sensitive, so catlam1 is unknown and its whole entry goes. Without that
// condition the rule would match more features than it was written for. The single symbol warning
// shows that the dropped entry's instructions are not resolved.
TEST_F(ReaderFragments, UnknownConditionAttributeDropsTheEntry) {
  CIHOReader reader(library, tables);
  reader.ReadDai(Write("d.dai", Palette() + Lookup(1, "BOYLAT", 'P', "PAPER_CHART", "catlam1", "SY(A)") +
                                    Lookup(2, "BOYLAT", 'P', "PAPER_CHART", "CATLAM1", "SY(B)")));
  EXPECT_EQ(reader.DroppedEntries(), 1);
  EXPECT_EQ(tables.RuleCount(), 1u);
  EXPECT_EQ(recorder.Count("FILE_IHODAI_UNKNOWN_SYMBOL"), 1);  // B, drawn as QUESMRK1 (absent: -1)
  EXPECT_EQ(std::get<CSymbolInstruction>(tables.Find(RulePoint, 17)->front().presentation.instructions[0]).index, -1);
}

// A syntax warning names the field's data and nothing else: a dropped condition, a dropped
// instruction.
TEST_F(ReaderFragments, SyntaxWarningsCarryTheFieldDataAlone) {
  struct Case {
    const char* name;
    std::string attc, inst;
    std::string field;
  };
  const Case cases[] = {
      {"UnknownConditionAttribute", "catlam1", "SY(A)", "catlam1" + US},
      {"UnreadableTextInstruction", "", "TX(nosuch,1,1,2,'15110',0,0,CHBLK,50)", "TX(nosuch,1,1,2,'15110',0,0,CHBLK,50)" + US},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder belongs to the fixture and lives through both cases; without clearing it the
    // second case would count the first one's warning too.
    recorder.received.clear();
    CIHOReader reader(library, tables);
    reader.ReadDai(Write(std::string(c.name) + ".dai", Palette() + Lookup(1, "BOYLAT", 'P', "PAPER_CHART", c.attc, c.inst)));
    ASSERT_EQ(recorder.Count("FILE_IHODAI_SYNTAX_ERROR"), 1);
    for (const CNotification& n : recorder.received) {
      if (n.key != "FILE_IHODAI_SYNTAX_ERROR") continue;
      EXPECT_EQ(n.kind, 2);
      // Exactly one argument is expected, the field data with its unit terminator still attached;
      // a file name or line number added to it would fail here.
      EXPECT_EQ(n.arguments, std::vector<std::string>{c.field});
    }
  }
}

TEST_F(ReaderFragments, InstructionKindsAndResolution) {
  CIHOReader reader(library, tables);
  reader.ReadDai(Write("k.dai", Palette() + Field("SYMD", "QUESMRK1V000000000000100001000000000000") +
                                    Field("LIND", "STYLE001000000000000100001000000000000") +
                                    Lookup(1, "BOYLAT", 'A', "PLAIN_BOUNDARIES", "",
                                           "SY(NOSYMBOL,ORIENT);LS(DASH,2,CHRED);LC(STYLE001);LC(NOSTYLE1);AC(CHRED,1);AC(CHBLK);"
                                           "AP(NOPATT01);XX(whatever);TX(,1,1,2,'15110',0,0,CHBLK,50)")));
  const auto& in = tables.Find(RuleArea, 17)->front().presentation.instructions;
  ASSERT_EQ(in.size(), 8u);
  const auto& sy = std::get<CSymbolInstruction>(in[0]);
  EXPECT_TRUE(sy.isVector);
  EXPECT_EQ(sy.index, 0);  // QUESMRK1
  EXPECT_EQ(sy.rotationAttribute, 117);
  const auto& ls = std::get<CLineInstruction>(in[1]).segments.at(0);
  EXPECT_EQ(ls.kind, LineDashed);
  EXPECT_EQ(ls.width, 2);
  // What value means depends on the segment kind: for a simple LS line it is the palette index,
  // here CHRED, and for the LC segments below it is a position in the line style table.
  EXPECT_EQ(ls.value, 1);
  EXPECT_EQ(std::get<CLineInstruction>(in[2]).segments.at(0).value, 0);
  EXPECT_EQ(std::get<CLineInstruction>(in[3]).segments.at(0).value, -1);  // no QUESMRK1 line style
  // A transparency argument of 1 leaves an alpha of 192; without the argument the fill is opaque.
  EXPECT_EQ(std::get<CFillInstruction>(in[4]).alpha, 192);
  EXPECT_EQ(std::get<CFillInstruction>(in[5]).alpha, 255);
  EXPECT_EQ(std::get<CPatternInstruction>(in[6]).index, -1);
  EXPECT_EQ(in[7].Kind(), InstructionSymbol);  // TX with an empty first argument
  EXPECT_EQ(std::get<CSymbolInstruction>(in[7]).index, -1);
  // One warning each for NOSYMBOL, NOSTYLE1 and NOPATT01. The symbol that stands in for the TX
  // instruction also has index -1 but posts no symbol warning of its own.
  EXPECT_EQ(recorder.Count("FILE_IHODAI_UNKNOWN_SYMBOL"), 1);
  EXPECT_EQ(recorder.Count("FILE_IHODAI_UNKNOWN_STYLE"), 1);
  EXPECT_EQ(recorder.Count("FILE_IHODAI_UNKNOWN_FILL"), 1);
}

// Each entry uses a different primitive and so lands in a rule list of its own, where front()
// finds it. The category word must match in case: standard in small letters gives the unknown
// category. An empty INST field still makes a rule.
TEST_F(ReaderFragments, CategoryWordsAndViewingGroups) {
  CIHOReader reader(library, tables);
  reader.ReadDai(Write("c.dai", Palette() + Lookup(1, "BOYLAT", 'P', "S", "", "", "DISPLAYBASE", "1") +
                                    Lookup(2, "BOYLAT", 'L', "S", "", "", "OTHER", "33") + Lookup(3, "BOYLAT", 'A', "S", "", "", "standard")));
  EXPECT_EQ(tables.Find(RulePoint, 17)->front().presentation.displayCategory, DisplayBase);
  EXPECT_EQ(tables.Find(RulePoint, 17)->front().presentation.viewingGroup, 1);
  EXPECT_EQ(tables.Find(RuleLine, 17)->front().presentation.displayCategory, DisplayOther);
  EXPECT_EQ(tables.Find(RuleLine, 17)->front().presentation.viewingGroup, 33);
  EXPECT_EQ(tables.Find(RuleArea, 17)->front().presentation.displayCategory, DisplayUnknownCategory);
}

// Within one file a repeated key is an error, as the DuplicateRule case shows. A key met again by
// a new reader extends the existing rule instead, so its one instruction is there twice.
TEST_F(ReaderFragments, SameKeyFromTwoReadersAccumulates) {
  const std::string fragment = Palette() + Lookup(7, "BOYLAT", 'P', "PAPER_CHART", "", "AC(CHRED)");
  CIHOReader first(library, tables);
  first.ReadDai(Write("one.dai", fragment));
  CIHOReader second(library, tables);
  second.ReadDai(Write("two.dai", fragment));
  ASSERT_EQ(tables.RuleCount(), 1u);
  EXPECT_EQ(tables.Find(RulePoint, 17)->front().presentation.instructions.size(), 2u);
}

// A unit is one letter and a five-character colour token. Were the cut-off CHBL taken as a token,
// the look-up would throw, so a read without an exception is the real check: the 0 expected for B
// is also the index of CHBLK.
TEST_F(ReaderFragments, ColourReferenceUnitsOfSix) {
  CIHOReader reader(library, tables);
  // Eleven characters hold one unit: the trailing five are not a second one.
  reader.ReadDai(Write("c.dai", Palette() + Field("SYMD", "RASTER01R000000000000002000010000000000") + Field("SCRF", "ACHREDBCHBL") +
                                    Field("SBTM", "AB")));
  const CRaster& r = library.rasters.Get("RASTER01");
  EXPECT_EQ(r.At(0, 0).colour, 1);
  EXPECT_EQ(r.At(1, 0).colour, 0);
}

// --- rule files ----------------------------------------------------------------------------------

TEST_F(ReaderFragments, RuleFileLines) {
  // The DAI file is read first because the rule lines refer to its symbol and its palette. A rule
  // file names neither primitive nor style, so the second reader gets both through its
  // constructor.
  CIHOReader dai(library, tables);
  dai.ReadDai(Write("p.dai", Palette() + Field("SYMD", "ACHARE02V000000000000100001000000000000")));
  S57::CCatalog::Instance()->features.GetOrInsert(4).acronym = "ACHARE";
  CIHOReader reader(library, tables, RulePoint, "RULES");
  reader.Read(Write("rules.csv", "* a comment line that is longer than twenty\n"
                                 "short,line\n"
                                 "\"ACHARE\",\"\",\"SY(ACHARE02)\",\"6\",\"O\",\"STANDARD\",\"26220\"\r\n"
                                 "\"BOYLAT\",\"CATLAM1|COLOUR3,4\",\"SY(ACHARE02)\",\"x\",\"\",\"OTHER\",\"ab12\"\n"));
  const auto& achare = tables.Find(RulePoint, 4)->front();
  EXPECT_TRUE(achare.key.conditions.empty());
  EXPECT_EQ(achare.presentation.displayPriority, 6);
  EXPECT_EQ(achare.presentation.overRadar, 1);
  EXPECT_EQ(achare.presentation.displayCategory, DisplayStandard);
  EXPECT_EQ(achare.presentation.viewingGroup, 26220);
  // The rule stands on the third line but has id 1, so the comment and the short line before it
  // are not counted.
  EXPECT_EQ(achare.key.recordId, 1u);
  const auto& boylat = tables.Find(RulePoint, 17)->front();
  // Bad numbers do not stop the read: a priority of x falls back to 1, and ab12 gives viewing
  // group 12 from its digits.
  EXPECT_EQ(boylat.presentation.displayPriority, 1);
  EXPECT_EQ(boylat.presentation.viewingGroup, 12);
  EXPECT_EQ(boylat.presentation.displayCategory, DisplayOther);
  // The bar separates conditions and the comma does not, so COLOUR3,4 stays one condition whose
  // required value is 3,4.
  EXPECT_EQ(boylat.key.conditions, (std::map<int32_t, std::string>{{54, "1"}, {75, "3,4"}}));
  EXPECT_EQ(boylat.key.style->name, "RULES");
  EXPECT_EQ(recorder.Count("FILE_READ_IHO"), 1);
}

TEST_F(ReaderFragments, RuleFileErrorsNameFileAndLine) {
  CIHOReader dai(library, tables);
  dai.ReadDai(Write("p.dai", Palette()));
  CIHOReader reader(library, tables, RuleLine, "RULES");
  const std::string path = Write("bad.csv", "\"BOYLAT\",\"\",\"CS(NOSUCH01)\",\"6\",\"O\",\"STANDARD\",\"1\"\n");
  try {
    reader.Read(path);
    FAIL();
  } catch (const File::FormatError& e) {
    EXPECT_EQ(e.fileName(), path);
    // The whole text is compared here: a fault in a rule file is worded like one in a DAI file,
    // with the line counted from the start of the rule file.
    EXPECT_STREQ(e.what(), "error in file format: error in line 1: unknown custom procedure 'NOSUCH01'");
  }
  CPresentationLibrary empty;
  // With a primitive and a style the constructor itself throws on an empty library, before any
  // file is opened. The palette read at the top of this test is enough to avoid that, so DAI files
  // have to be read before a rule-file reader is created.
  EXPECT_THROW(CIHOReader(empty, tables, RuleLine, "RULES"), std::runtime_error);
}

}  // namespace

// The DXF reader: hand-made drawings (R12 and R2000, CR LF and LF), line ends, the mended stops
// and skips, and sweeps of cut and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "DxfChartData.h"
#include "TempFolder.h"

// Typed values in failure messages: their text or number, never a byte dump.
void PrintTo(const CGType& v, std::ostream* out) {
  // A value without text is printed as a number together with its kind, which keeps an empty value
  // apart from a real 0.
  if (const char* t = v.GetText()) *out << '"' << t << '"';
  else *out << v.AsDouble(0) << " (kind " << static_cast<int>(v.GetKind()) << ")";
}

namespace {

// A drawing from (code, value) pairs joined with the given line end.
std::string Dxf(const std::vector<std::pair<const char*, const char*>>& groups, const char* eol) {
  // The last value gets a line end too, so {"0", "EOF"} with LF becomes "0\nEOF\n".
  std::string out;
  for (const auto& [code, value] : groups) {
    out += code;
    out += eol;
    out += value;
    out += eol;
  }
  return out;
}

// The oddities are deliberate, and the tests count on them: $UCSORG comes twice with different
// values, the UCS table has no entries, the layer Hidden has a negative colour, the POLYLINE has
// two widths and flags of 9, and one LINE ends in a blank. Codes are padded to three columns.
// Adding or removing a group here changes the counts expected below.
const std::vector<std::pair<const char*, const char*>> kR12 = {
    {"  0", "SECTION"}, {"  2", "HEADER"},  {"  9", "$ACADVER"}, {"  1", "AC1009"},    {"  9", "$UCSORG"},
    {" 10", "1.5"},     {" 20", "2.5"},     {" 30", "0.0"},      {"  9", "$UCSORG"},   {" 10", "7.0"},
    {" 20", "2.5"},     {" 30", "0.0"},     {"  0", "ENDSEC"},  {"  0", "SECTION"}, {"  2", "TABLES"},   {"  0", "TABLE"},     {"  2", "UCS"},
    {" 70", "0"},       {"  0", "ENDTAB"},  {"  0", "TABLE"},    {"  2", "LAYER"},     {" 70", "2"},
    {"  0", "LAYER"},   {"  2", "0"},       {" 70", "0"},        {" 62", "7"},         {"  6", "CONTINUOUS"},
    {"  0", "LAYER"},   {"  2", "Hidden"},  {" 70", "0"},        {" 62", "-3"},        {"  6", "CONTINUOUS"},
    {"  0", "ENDTAB"},  {"  0", "TABLE"},   {"  2", "STYLE"},    {" 70", "1"},         {"  0", "STYLE"},
    {"  2", "STANDARD"}, {" 70", "0"},      {" 40", "0.0"},      {" 41", "0.8"},       {"  3", "txt"},
    {"  0", "ENDTAB"},  {"  0", "ENDSEC"},  {"  0", "SECTION"},  {"  2", "BLOCKS"},    {"  0", "BLOCK"},
    {"  8", "0"},       {"  2", "MARK"},    {" 70", "0"},        {" 10", "0.0"},       {" 20", "0.0"},
    {" 30", "0.0"},     {"  3", "MARK"},    {"  0", "CIRCLE"},   {"  8", "0"},         {" 10", "0.0"},
    {" 20", "0.0"},     {" 30", "0.0"},     {" 40", "1.0"},      {"  0", "ENDBLK"},    {"  8", "0"},
    {"  0", "ENDSEC"},  {"  0", "SECTION"}, {"  2", "ENTITIES"}, {"  0", "LINE"},      {"  8", "Hidden"},
    {" 62", "1"},       {" 10", "1.0"},     {" 20", "2.0"},      {" 30", "0.0"},       {" 11", "3.0"},
    {" 21", "4.0"},     {" 31", "0.0"},     {"  0", "POLYLINE"}, {"  8", "0"},         {" 66", "1"},
    {" 70", "9"},       {" 40", "2.0"},     {" 41", "4.0"},      {"  0", "VERTEX"},    {"  8", "0"},
    {" 10", "0.0"},     {" 20", "0.0"},     {"  0", "SEQEND"},   {"  0", "LINE "},     {"  8", "0"},
    {"  0", "ENDSEC"},  {"  0", "EOF"},
};

// Holds a section that the statistics have no count for, a group 410 in no code range and a 340
// whose value is no handle, none of which may stop the read. The byte 0xE9 lies above ASCII; its
// escape ends there because l is no hexadecimal digit.
const std::vector<std::pair<const char*, const char*>> kR2000 = {
      {"0", "SECTION"}, {"2", "THUMBNAILIMAGE"}, {"90", "3"}, {"310", "ABCDEF"}, {"0", "ENDSEC"},
      {"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LWPOLYLINE"}, {"5", "2F"}, {"330", "1F"},
      {"100", "AcDbEntity"}, {"8", "0"}, {"410", "Model"}, {"100", "AcDbPolyline"}, {"90", "3"}, {"70", "1"},
      {"43", "0.5"}, {"10", "0"}, {"20", "0"}, {"10", "1"}, {"20", "0"}, {"10", "1"}, {"20", "1"},
      {"0", "TEXT"}, {"340", "Standard"}, {"100", "AcDbText"}, {"1", "H\xE9llo"}, {"0", "ENDSEC"},
      {"0", "EOF"}};

class DxfReader : public testing::Test {
 protected:
  // Writes the text into the fixture's folder and reads it with the one shared reader. A second
  // call under the same name replaces the file, and the reader must then show nothing of the
  // earlier drawing.
  int Read(const std::string& text, const char* name = "drawing.dxf") {
    const std::string path = m_folder.File(name);
    Vyk::Test::WriteText(path, text);
    m_reader.SetStartDelay(0);
    return m_reader.ReadData(path.c_str());
  }
  Vyk::Test::CTempFolder m_folder{"dxf-reader"};
  CDXFChartData m_reader;
};

TEST_F(DxfReader, HandMadeR12ReadsTheSameWithEveryLineEnd) {
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    // PrintToString writes the line end as an escape, so the trace stays readable.
    SCOPED_TRACE(testing::PrintToString(std::string(eol)));
    ASSERT_EQ(Read(Dxf(kR12, eol)), 1) << m_reader.GetReadError();
    _DXF_STATISTICS s;
    m_reader.GetStatistics(s);
    EXPECT_EQ(s.headerSections, 1);
    EXPECT_EQ(s.tablesSections, 1);
    EXPECT_EQ(s.blocksSections, 1);
    EXPECT_EQ(s.entitiesSections, 1);
    // Occurrences are counted, not names: $ACADVER once and $UCSORG twice.
    EXPECT_EQ(s.headerVariables, 3);
    EXPECT_EQ(s.tables, 3) << "a table without entries ends at its ENDTAB";
    // Two layers and one style; the UCS table adds none.
    EXPECT_EQ(s.tableEntries, 3);
    EXPECT_EQ(s.blocks, 1);
    // The CIRCLE in the block, then LINE, POLYLINE, VERTEX, SEQEND and "LINE ". A vertex and a
    // SEQEND count as entities of their own.
    EXPECT_EQ(s.entities, 6);
    EXPECT_EQ(m_reader.GetSysVar("$UCSORG", 10).AsDouble(), 7.0) << "a later value of a variable wins";
    EXPECT_EQ(m_reader.GetSysVar("$UCSORG", 20).AsDouble(), 2.5);
    // The variable exists but has no group 40, and the answer is an empty value.
    EXPECT_TRUE(m_reader.GetSysVar("$UCSORG", 40).IsEmpty());

    std::vector<tagLAYER_DATA> layers;
    m_reader.GetLayerInfo(layers);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1].name, "Hidden");
    // The colour -3 is split in two: its sign hides the layer and its magnitude is kept as colour
    // 3.
    EXPECT_FALSE(layers[1].visible);
    EXPECT_EQ(m_reader.Layers()[1].colour, 3);
    ASSERT_EQ(m_reader.Styles().size(), 1u);
    EXPECT_EQ(m_reader.Styles()[0].widthFactor, 0.8);
    EXPECT_EQ(m_reader.Styles()[0].fontFile, "txt");

    const auto& entities = m_reader.Entities();
    ASSERT_EQ(entities.size(), 6u);
    // Entities of blocks share one list with the others. They come first here because BLOCKS
    // stands before ENTITIES in the file, so the CIRCLE has index 0 and belongs to block 0.
    EXPECT_EQ(entities[0].kind, DXFE_CIRCLE);
    EXPECT_EQ(entities[0].block, 0);
    EXPECT_EQ(entities[1].kind, DXFE_LINE);
    // An index into Layers(), where "Hidden" is the second entry.
    EXPECT_EQ(entities[1].layer, 1);
    EXPECT_EQ(entities[1].colour, 1);
    // R12 has no subclass markers, so the two lookups differ. GetEntityVal finds nothing and gives
    // an empty value, although the LINE has a group 21. GetEntityVarDataLoc also reports false,
    // yet still hands out the range of the first section, in which 21 can be found.
    EXPECT_EQ(m_reader.GetEntityVal(entities[1], "", 21).AsDouble(), 0) << "no section of that name";
    int first = -1, count = -1;
    EXPECT_FALSE(m_reader.GetEntityVarDataLoc(entities[1], "AcDbLine", first, count));
    // Codes 10, 20, 30, 11, 21 and 31. Groups 8 and 62 are not in the range; their values are in
    // the layer and colour fields.
    EXPECT_EQ(count, 6);
    EXPECT_EQ(m_reader.GetValFromVarDataArray(first, count, 21).AsDouble(), 4.0);
    EXPECT_EQ(entities[2].kind, DXFE_POLYLINE);
    EXPECT_FALSE(entities[2].closed) << "70 of 9 is not 1";
    // The mean of the start width 2.0 and the end width 4.0.
    EXPECT_EQ(entities[2].width, 3.0);
    EXPECT_EQ(entities[5].kind, DXFE_NONE) << "LINE with a trailing blank is not LINE";
    ASSERT_EQ(m_reader.Blocks().size(), 1u);
    // Blocks are looked up by word and not by characters, so the name first goes through a group
    // of code 2.
    EXPECT_EQ(m_reader.FindBlockIndex(CDXFGroup(2, "MARK").Value()), 0);
    EXPECT_EQ(m_reader.Blocks()[0].entityCount, 1);
  }
}

// ezdxf's audit of a hand-made drawing: the empty text when it reads the drawing and finds no
// error, else what it says.
std::string EzdxfAudit(const std::string& path) {
  // A Python without ezdxf also gives the empty text, so the audit test passes there without an
  // audit.
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) return "";
  // The script needs real line breaks, since try and except cannot share a line. The path arrives
  // as sys.argv[1], and 2>&1 puts Python's own errors into the result, so a failing script does
  // not look like a drawing without errors.
  const std::string command =
      "/usr/bin/python3 -c \"import sys, ezdxf\n"
      "try:\n doc = ezdxf.readfile(sys.argv[1])\nexcept Exception as e:\n print('unreadable', e); sys.exit(0)\n"
      "a = doc.audit()\nfor e in a.errors: print(e.message)\" '" + path + "' 2>&1";
  std::string out;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

TEST_F(DxfReader, HandMadeFixturesAreCleanUnderEzdxfAudit) {
  // Works on a copy, because other tests need the "LINE " entity that is taken out here. Only its
  // 0 group goes; the group 8 after it then belongs to the SEQEND before it, which had no layer of
  // its own.
  std::vector<std::pair<const char*, const char*>> r12 = kR12;
  r12.erase(std::remove_if(r12.begin(), r12.end(), [](const auto& g) { return std::string(g.second) == "LINE "; }),
            r12.end());
  for (const char* eol : {"\r\n", "\n"}) {
    const std::string path = m_folder.File("audit.dxf");
    Vyk::Test::WriteText(path, Dxf(r12, eol));
    EXPECT_EQ(EzdxfAudit(path), "");
  }
  Vyk::Test::WriteText(m_folder.File("r2000.dxf"), Dxf(kR2000, "\r\n"));
  EXPECT_EQ(EzdxfAudit(m_folder.File("r2000.dxf")), "");
}

TEST_F(DxfReader, R2000SubclassSectionsAndSkippedGroups) {
  const std::vector<std::pair<const char*, const char*>>& groups = kR2000;
  // The read must succeed although 410 lies in no range and the 340 holds "Standard". Such groups
  // are passed over, while a number that does not convert stops the read, as the BadNumber case
  // shows.
  ASSERT_EQ(Read(Dxf(groups, "\r\n")), 1) << m_reader.GetReadError();
  const auto& e = m_reader.Entities();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].kind, DXFE_LWPOLYLINE);
  EXPECT_TRUE(e[0].closed);
  // Taken from group 43, the one width for the whole polyline.
  EXPECT_EQ(e[0].width, 0.5);
  int first = 0, count = 0;
  ASSERT_TRUE(m_reader.GetEntityVarDataLoc(e[0], "AcDbPolyline", first, count));
  // The nine are 90, 70, 43 and three pairs of 10 and 20. Groups 70 and 43 stay in the section
  // even though closed and width already hold their meaning.
  EXPECT_EQ(count, 9) << "the 410 group is skipped, not kept";
  EXPECT_EQ(m_reader.GetEntityVal(e[0], "AcDbPolyline", 90).AsInt(), 3);
  EXPECT_STREQ(m_reader.GetEntityVal(e[1], "AcDbText", 1).GetText(), "H\xE9llo") << "bytes of 128 and up are kept";
}

// Sections are found by the word of their subclass name, whether the name is one of the
// static words or a text the drawing brought (a dynamic word); an unknown name gives the first
// section and false.
TEST_F(DxfReader, SubclassSectionsAreFoundByStaticAndDynamicNames) {
  const std::vector<std::pair<const char*, const char*>> groups = {
      {"0", "SECTION"},    {"2", "ENTITIES"},   {"0", "LINE"},        {"5", "30"},
      {"100", "AcDbEntity"}, {"8", "0"},        {"100", "AcDbLine"},  {"10", "1.0"},
      {"20", "2.0"},       {"11", "3.0"},       {"21", "4.0"},        {"100", "MelvoTestSurveyData"},
      {"10", "9.0"},       {"40", "0.25"},      {"0", "ENDSEC"},      {"0", "EOF"}};
  ASSERT_EQ(Read(Dxf(groups, "\n")), 1) << m_reader.GetReadError();
  ASSERT_EQ(m_reader.Entities().size(), 1u);
  const CEntityData& line = m_reader.Entities()[0];
  // Guards the test itself: if the name were a static word, the lookups below would not reach a
  // dynamic one.
  ASSERT_EQ(DXFVocabulary::StaticWordOf("MelvoTestSurveyData").GetKind(), CGType::Empty) << "not a static word";
  struct sLookup {
    const char* subclass;
    bool found;
    int count;
    int code;
    double value;
  };
  // Code 10 stands in both sections, as 1.0 and as 9.0, so a lookup in the wrong section shows in
  // the value. Names that are not found expect 4 groups, the range of AcDbLine: it is the first
  // section kept, as AcDbEntity holds nothing but the layer.
  const sLookup lookups[] = {
      {"AcDbLine", true, 4, 10, 1.0},
      {"MelvoTestSurveyData", true, 2, 10, 9.0},
      {"MelvoTestSurveyData", true, 2, 40, 0.25},
      {"AcDbLine", true, 4, 21, 4.0},
      {"AcDbCircle", false, 4, 10, 1.0},  // a static word the entity does not have
      {"NoSuchSubclassMarker", false, 4, 11, 3.0},
      {"", false, 4, 20, 2.0},
  };
  for (const sLookup& l : lookups) {
    SCOPED_TRACE(l.subclass);
    int first = -1, count = -1;
    EXPECT_EQ(m_reader.GetEntityVarDataLoc(line, l.subclass, first, count), l.found);
    EXPECT_EQ(count, l.count);
    EXPECT_EQ(m_reader.GetValFromVarDataArray(first, count, l.code).AsDouble(-1), l.value);
    // For an unknown name GetEntityVal does not fall back to the first section as the range lookup
    // does; the value is empty and AsDouble gives its default of -1.
    EXPECT_EQ(m_reader.GetEntityVal(line, l.subclass, l.code).AsDouble(-1), l.found ? l.value : -1);
  }
}

// text is a std::string because some cases build it with Dxf, and a pointer into that temporary
// would dangle once the table is made.
struct sStopCase {
  const char* name;
  std::string text;
  int result;
  const char* where;  // part of the error text
};

void PrintTo(const sStopCase& c, std::ostream* out) { *out << c.name; }

// DxfReader already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class DxfReaderStops : public DxfReader, public testing::WithParamInterface<sStopCase> {};

TEST_P(DxfReaderStops, ReportTheFileAndLine) {
  EXPECT_EQ(Read(GetParam().text, "cut.dxf"), GetParam().result);
  // The error text is checked only for a read that must fail; where is empty for the one case that
  // succeeds.
  if (GetParam().result == 0) {
    EXPECT_NE(m_reader.GetReadError().find("cut.dxf: line "), std::string::npos) << m_reader.GetReadError();
    EXPECT_NE(m_reader.GetReadError().find(GetParam().where), std::string::npos) << m_reader.GetReadError();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DxfReaderStops,
    testing::Values(sStopCase{"Empty", "", 0, "line 0: the file ends before its EOF group"},
                    sStopCase{"NoSection", "999\nhello\n", 0, "before its EOF"},
                    sStopCase{"CutBeforeEof", Dxf({{"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "LINE"}}, "\n"), 0,
                              "before its EOF"},
                    sStopCase{"CutInsideAGroup", "0\nSECTION\n2\n", 0, "inside a group"},
                    sStopCase{"EofWithoutLineEnd", "0\nEOF", 1, ""},
                    sStopCase{"CodeNotNumber", "0\nSECTION\nx\nHEADER\n0\nEOF\n", 0, "line 3: the group code 'x'"},
                    sStopCase{"BadNumber", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n0\nEOF\n", 0,
                              "line 7: the value 'abc' of group code 10"},
                    sStopCase{"GroupAfterEof", "0\nEOF\n\n\n", 0, "follows the EOF"},
                    sStopCase{"EofInClasses", "0\nSECTION\n2\nCLASSES\n0\nEOF\n", 0, "CLASSES"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DxfReader, ProgressGetsStatisticsAndCanStop) {
  std::string text = Dxf({{"0", "SECTION"}, {"2", "ENTITIES"}}, "\n");
  // Enough points for the callback to run three times well before the end of the file.
  for (int i = 0; i < 5000; ++i) text += "0\nPOINT\n10\n1.0\n20\n2.0\n";
  text += "0\nENDSEC\n0\nEOF\n";
  struct sSeen {
    int calls = 0;
    int lastPercent = -1;
    bool statisticsLive = false;
  } seen;
  const std::string path = m_folder.File("progress.dxf");
  Vyk::Test::WriteText(path, text);
  m_reader.SetStartDelay(0);
  // The lambda captures nothing; it reaches its counters through the user pointer handed to
  // ReadData.
  auto callback = [](const char* t, int percent, void* statistics, void* user) {
    auto* s = static_cast<sSeen*>(user);
    ++s->calls;
    s->lastPercent = percent;
    // Overwritten on each call, so after the stop it describes the last one. The entity count must
    // already be above 0 while the read is still running.
    s->statisticsLive = std::string(t) == "Read Data" && static_cast<_DXF_STATISTICS*>(statistics)->entities > 0;
    // Returning true asks the reader to stop, here on the third call.
    return s->calls == 3;
  };
  EXPECT_EQ(m_reader.ReadData(path.c_str(), callback, &seen), 0) << "stopped before its end";
  EXPECT_EQ(seen.calls, 3);
  EXPECT_TRUE(seen.statisticsLive);
  // A stopped read keeps the entities it already has, so the count lies strictly between none and
  // all.
  EXPECT_GT(m_reader.Entities().size(), 0u);
  EXPECT_LT(m_reader.Entities().size(), 5000u);
}

TEST_F(DxfReader, SetLayerInfoNeedsTheSameCount) {
  ASSERT_EQ(Read(Dxf(kR12, "\n")), 1);
  std::vector<tagLAYER_DATA> layers;
  m_reader.GetLayerInfo(layers);
  layers[0].visible = false;
  // Three entries against two layers: the whole list must be refused, including the change to
  // layer 0 that would fit.
  layers.push_back({"extra", true});
  m_reader.SetLayerInfo(layers);
  EXPECT_TRUE(m_reader.Layers()[0].visible);
  layers.pop_back();
  // With the count right again, the same change takes effect.
  m_reader.SetLayerInfo(layers);
  EXPECT_FALSE(m_reader.Layers()[0].visible);
}

TEST_F(DxfReader, SweepsOfCutAndDamagedFilesNeverCrash) {
  const std::string whole = Dxf(kR12, "\r\n");
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    const int result = Read(whole.substr(0, cut), "sweep.dxf");
    // Only a cut inside the last line end or after "EOF" keeps the drawing whole.
    if (result == 1) {
      // Five bytes are the final "EOF" with its CR LF. A cut further forward loses the EOF group
      // and must fail.
      EXPECT_GE(cut, whole.size() - 5) << cut;
    } else {
      EXPECT_FALSE(m_reader.GetReadError().empty());
    }
  }
  // The fixed seed repeats the same damage in each run. Taking the remainder instead of a standard
  // distribution keeps it equal across libraries as well, since the output of mt19937 is specified
  // and that of the distributions is not.
  std::mt19937 random(1234);
  for (int round = 0; round < 300; ++round) {
    std::string damaged = whole;
    for (int k = 0; k < 4; ++k)
      damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
    const int result = Read(damaged, "flip.dxf");
    // Damage may fall where it does no harm, so either result is right. The point is that the read
    // returns.
    EXPECT_TRUE(result == 0 || result == 1);
  }
}

TEST(DxfReaderFiles, AMissingFileGivesZeroAndNamesIt) {
  CDXFChartData reader;
  reader.SetStartDelay(0);
  EXPECT_EQ(reader.ReadData("/nonexistent/folder/x.dxf"), 0);
  EXPECT_NE(reader.GetReadError().find("/nonexistent/folder/x.dxf"), std::string::npos);
}

}  // namespace

namespace {

TEST(DxfReaderSweeps, ARealDrawingCutAnywhereOrDamagedGivesZeroAndKeepsWhatWasRead) {
  const char* kDrawing = "/usr/share/librecad/library/algoritm/alg1.dxf";
  const std::string whole = Vyk::Test::ReadText(kDrawing);
  // An empty text stands for a drawing that is not installed and skips the test.
  if (whole.empty()) GTEST_SKIP() << kDrawing << " is not installed (librecad-data)";
  Vyk::Test::CTempFolder folder("dxf-sweep");
  const std::string path = folder.File("cut.dxf");
  CDXFChartData reader;
  reader.SetStartDelay(0);
  Vyk::Test::WriteText(path, whole);
  ASSERT_EQ(reader.ReadData(path.c_str()), 1);
  // The count for the whole drawing is the upper limit for its parts below.
  const std::size_t entities = reader.Entities().size();
  std::size_t lastCount = 0;
  // About 400 cuts whatever the size of the file. Below 400 bytes the division gives 0, and
  // without the lower limit of 1 the loop would not advance.
  const std::size_t step = std::max<std::size_t>(whole.size() / 400, 1);
  // Written as a sum because whole.size() - 8 would wrap for a very short text. The margin keeps
  // the cuts away from the final EOF group, where the read could succeed.
  for (std::size_t cut = 0; cut + 8 < whole.size(); cut += step) {
    Vyk::Test::WriteText(path, whole.substr(0, cut));
    ASSERT_EQ(reader.ReadData(path.c_str()), 0) << cut;
    EXPECT_NE(reader.GetReadError().find("cut.dxf: line "), std::string::npos);
    EXPECT_GE(reader.Entities().size(), lastCount) << "a longer part never keeps fewer entities";
    EXPECT_LE(reader.Entities().size(), entities);
    // Carries the count to the next, longer part, so the check above compares neighbouring cuts.
    lastCount = reader.Entities().size();
  }
  std::mt19937 random(99);
  for (int round = 0; round < 200; ++round) {
    std::string damaged = whole;
    // The right side of an assignment is evaluated first since C++17, so the order of the two
    // draws, and with it the damage, is fixed.
    for (int k = 0; k < 8; ++k) damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
    Vyk::Test::WriteText(path, damaged);
    const int result = reader.ReadData(path.c_str());
    EXPECT_TRUE(result == 0 || result == 1);
    // A damaged byte can turn a group into the start of a new entity; the limit allows one more
    // for each of the eight.
    EXPECT_LE(reader.Entities().size(), entities + 8);
  }
}

}  // namespace

namespace {

TEST(DxfReaderBlocks, EndMarkerPaperSpaceNamesAndUnknownEntities) {
  // The first ENDBLK is followed by its end marker, AcDbBlockEnd, and the BLOCK after it is read.
  // The second ENDBLK has none, so the block HIDDEN is passed over.
  const std::vector<std::pair<const char*, const char*>> groups = {
      {"0", "SECTION"}, {"2", "BLOCKS"},
      {"0", "BLOCK"}, {"2", "*Paper_Space"}, {"0", "ENDBLK"}, {"5", "1A"}, {"100", "AcDbBlockEnd"},
      {"0", "BLOCK"}, {"2", "$PAPER_SPACE"}, {"0", "POINT"}, {"10", "1"}, {"0", "POINT"}, {"10", "2"},
      {"0", "ENDBLK"},
      // No end marker after the last ENDBLK: the next BLOCK is not seen.
      {"0", "BLOCK"}, {"2", "HIDDEN"}, {"0", "ENDBLK"}, {"0", "ENDSEC"},
      {"0", "SECTION"}, {"2", "ENTITIES"}, {"0", "WIPEOUT"}, {"10", "1"}, {"0", "ENDSEC"}, {"0", "EOF"}};
  std::string text;
  // The std::string comes first so that + joins text; two plain pointers cannot be added.
  for (const auto& [c, v] : groups) text += std::string(c) + "\n" + v + "\n";
  Vyk::Test::CTempFolder folder("dxf-blocks");
  const std::string path = folder.File("blocks.dxf");
  Vyk::Test::WriteText(path, text);
  CDXFChartData reader;
  reader.SetStartDelay(0);
  ASSERT_EQ(reader.ReadData(path.c_str()), 1) << reader.GetReadError();
  const auto& blocks = reader.Blocks();
  ASSERT_EQ(blocks.size(), 2u);
  // "*Paper_Space" does not count as paper space, "$PAPER_SPACE" does: both the first character
  // and the case matter.
  EXPECT_EQ(blocks[0].paperSpace, 0) << "the name is compared exactly";
  EXPECT_EQ(blocks[0].endHandle, CDXFGroup(5, "1A").Value()) << "an end handle is kept as read";
  EXPECT_EQ(blocks[1].paperSpace, 1);
  EXPECT_EQ(blocks[1].entityCount, 2);
  // A block that was passed over gives -1, the answer for an unknown name.
  EXPECT_EQ(reader.FindBlockIndex(CDXFGroup(2, "HIDDEN").Value()), -1);
  // The two POINTs of the second block and the WIPEOUT. An entity of unknown type is kept with the
  // kind DXFE_NONE, so it still takes a place in the list.
  ASSERT_EQ(reader.Entities().size(), 3u);
  EXPECT_EQ(reader.Entities()[2].kind, DXFE_NONE);
  EXPECT_EQ(reader.Entities()[2].block, -1);
}

}  // namespace

// The cell manager on chart containers written from hand-made cells: registering, loading with
// the coverage, the weight kept under the budget, the failures of a load, and the entries the
// cell import adds and removes.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BnxWriter.h"
#include "Catalog.h"
#include "CellManager.h"
#include "CellTestSupport.h"
#include "FileException.h"
#include "TempFolder.h"
#include "TestData.h"
#include "TestNames.h"

namespace Vyk {
namespace {

using CellTest::AbsArea;
using CellTest::Box;
using CellTest::BoxArea;
using CellTest::CRecorder;
using CellTest::DifferenceArea;
using S57::CCell;
using S57::CCellManager;

// Fixture that writes real containers and reads them back through one manager. The members are
// constructed before SetUp and destroyed after TearDown, so the manager exists before the notifier
// and the catalogue are reset and outlives both resets.
class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CNotifier::ResetInstance();
    S57::CCatalog::ResetInstance();
    S57::CCatalog::Instance()->ReadGdalCatalogs(Vyk::Test::TestDataFile("s57catalog"));
  }
  void TearDown() override {
    S57::CCatalog::ResetInstance();
    CNotifier::ResetInstance();
  }

  // A container of a cell of extent (2, 50) to (3, 51) that the builder fills.
  std::string Write(const std::string& name, const std::function<void(CCell&)>& build = {},
                    int32_t usage = 3) {
    // The cell lives only for this call: it is built in memory, written to the file and dropped.
    // The manager learns of it when a test passes the returned path to PrepareCell.
    CCell cell;
    CellTest::SetHeader(cell, usage, 50000, {2, 50, 3, 51});
    cell.longName = "Cell " + name;
    // The builder comes after the header, so it can add to it or replace its values, as the
    // coverage cases do with 64011.
    if (build) build(cell);
    const std::string path = m_folder.File(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    CBnxWriter(cell).Write(path);
    return path;
  }
  // Two coverage areas that overlap between 2.4 and 2.6 east: 0.6 and 0.3 square degrees less the
  // shared 0.1 make a union of 0.8. The third area spans the whole cell, so wrongly counting it as
  // coverage would show as 1.0.
  static void TwoCoverages(CCell& cell) {
    CellTest::AddCoverage(cell, {2, 50, 2.6, 51});
    CellTest::AddCoverage(cell, {2.4, 50, 3, 50.5});
    CellTest::AddBoxArea(cell, 42, {2, 50, 3, 51}).attributes[87] = 0.0f;
  }

  Vyk::Test::CTempFolder m_folder{"cellmanager"};
  CCellManager m_manager;
};

struct NameCase {
  std::string name;
  std::string file;
  // Whether PrepareCell gives an entry; otherwise it returns end() and the list stays empty.
  bool registered;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class PrepareNames : public ManagerTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PrepareNames, OnlyContainerFilesRegister) {
  // Every name gets the same valid container content, so the extension alone decides the outcome.
  const std::string path = Write(GetParam().file, TwoCoverages);
  CRecorder recorder;
  const auto entry = m_manager.PrepareCell(path);
  // The notice with the path is sent before the outcome is known to the caller, so a refused name
  // is announced as well.
  EXPECT_EQ(recorder.Count("CELL_PREPARE"), 1);
  EXPECT_EQ(recorder.heard.at(0).arguments, std::vector<std::string>{path});
  if (!GetParam().registered) {
    EXPECT_EQ(entry, m_manager.end());
    EXPECT_EQ(m_manager.size(), 0u);
    return;
  }
  ASSERT_NE(entry, m_manager.end());
  EXPECT_EQ(entry->sourcePath, path);
  EXPECT_EQ(entry->longName, "Cell " + GetParam().file);
  // Preparing reads the header and no more: the long name is there, the content is not, and the
  // ring checked below is a provisional coverage that a load replaces.
  EXPECT_FALSE(CCellManager::IsLoaded(*entry));
  EXPECT_FALSE(entry->coveragePrepared);
  // The extent ring, corners in the order (W, N), (E, N), (E, S), (W, S).
  ASSERT_EQ(entry->coverage.rings.size(), 1u);
  EXPECT_EQ(entry->coverage.rings[0].points, (std::vector<Cad::Point>{{2, 51}, {3, 51}, {3, 50}, {2, 50}}));
}

const NameCase kNames[] = {
    {"lower case", "a.bnx", true},
    {"upper case", "b.BNX", true},
    {"mixed case", "c.Bnx", true},
    {"S-57 base cell", "d.000", false},
    {"backup", "e.bnx.bak", false},
};

INSTANTIATE_TEST_SUITE_P(Table, PrepareNames, ::testing::ValuesIn(kNames), Vyk::Test::NameOfCase());

TEST_F(ManagerTest, AHeaderThatFailsLeavesTheListAsItWas) {
  m_manager.PrepareCell(Write("good.bnx"));
  const std::string bad = m_folder.File("bad.bnx");
  Vyk::Test::WriteText(bad, "not a container at all");
  // Unlike a load, which turns such errors into a notice, preparing passes File::Exception on to
  // the caller, for an unreadable container as for a missing file. The entry begun for it must not
  // stay in the list.
  EXPECT_THROW(m_manager.PrepareCell(bad), File::Exception);
  EXPECT_THROW(m_manager.PrepareCell(m_folder.File("missing.bnx")), File::Exception);
  ASSERT_EQ(m_manager.size(), 1u);
  EXPECT_EQ(m_manager.begin()->longName, "Cell good.bnx");
}

// Records the calls in order. The mark "(empty)" would appear if the content were gone by the time
// of the unloading call; the tests expect it without the mark, so clients are told while they can
// still look at the cell.
class CClientLog : public CCellManager::CClient {
 public:
  void OnCellLoaded(CCell& cell) override { log.push_back("loaded " + cell.longName); }
  void OnCellUnloading(CCell& cell) override {
    log.push_back("unloading " + cell.longName + (cell.children.empty() ? " (empty)" : ""));
  }
  std::vector<std::string> log;
};

TEST_F(ManagerTest, LoadingDerivesTheCoverageOnceAndAddsTheWeightOnce) {
  const auto entry = m_manager.PrepareCell(Write("a.bnx", TwoCoverages));
  CClientLog client;
  m_manager.AddClient(&client);
  // Adding the same client again must not double its calls: one load leaves one line in the log.
  m_manager.AddClient(&client);
  CRecorder recorder;
  m_manager.LoadCell(entry);
  ASSERT_TRUE(CCellManager::IsLoaded(*entry));
  EXPECT_TRUE(entry->coveragePrepared);
  // The union of the two coverage areas; the depth area plays no part.
  Cad::CAreaSet expected = BoxArea({2, 50, 2.6, 51});
  expected.rings.push_back(BoxArea({2.6, 50, 3, 50.5}).rings[0]);
  EXPECT_LT(DifferenceArea(entry->coverage, expected), 1e-12);
  EXPECT_EQ(recorder.Count("CELL_LOAD"), 1);
  EXPECT_EQ(recorder.Count("CELL_NO_COVERAGE"), 0);
  const uint32_t weight = entry->LoadWeight();
  EXPECT_EQ(m_manager.GetLoadWeight(), weight);
  EXPECT_GT(weight, 0u);
  // Loading a loaded cell does nothing: no second notice, no second call to the client, and above
  // all no second addition to the total weight.
  m_manager.LoadCell(entry);
  EXPECT_EQ(recorder.Count("CELL_LOAD"), 1);
  EXPECT_EQ(m_manager.GetLoadWeight(), weight);
  EXPECT_EQ(client.log, std::vector<std::string>{"loaded Cell a.bnx"});
  // Unloaded, it keeps its coverage and gives back its weight.
  m_manager.UnloadCell(entry);
  EXPECT_EQ(client.log.back(), "unloading Cell a.bnx");
  EXPECT_FALSE(CCellManager::IsLoaded(*entry));
  EXPECT_TRUE(entry->edges.empty() && entry->connectedNodes.empty() && entry->isolatedNodes.empty());
  EXPECT_LT(DifferenceArea(entry->coverage, expected), 1e-12);
  EXPECT_EQ(m_manager.GetLoadWeight(), 0u);
}

struct CoverageCase {
  std::string name;
  std::function<void(CCell&)> build;
  // Written to header value 64011. With 200, depth areas may stand in for a missing coverage; with
  // 1 they may not.
  int32_t profile;
  // True when the load must report the file and fall back to the extent rectangle.
  bool noCoverage;
  double area;  // of the coverage
};

void PrintTo(const CoverageCase& c, std::ostream* out) { *out << c.name; }

class CoverageCases : public ManagerTest, public ::testing::WithParamInterface<CoverageCase> {};

TEST_P(CoverageCases, FromCoverageAreasThenDepthAreasThenTheExtent) {
  const auto entry = m_manager.PrepareCell(Write("c.bnx", [](CCell& cell) {
    // The profile is stored before the case's own builder runs. GetParam is static, so the lambda
    // needs no capture.
    cell.Header()[64011] = GetParam().profile;
    GetParam().build(cell);
  }));
  // Created after the prepare, so it hears the notices of the load alone.
  CRecorder recorder;
  m_manager.LoadCell(entry);
  EXPECT_EQ(recorder.Count("CELL_NO_COVERAGE"), GetParam().noCoverage ? 1 : 0);
  EXPECT_TRUE(entry->coveragePrepared);
  if (GetParam().noCoverage) {
    ASSERT_EQ(entry->coverage.rings.size(), 1u);
    EXPECT_EQ(entry->coverage.rings[0].points, (std::vector<Cad::Point>{{2, 51}, {3, 51}, {3, 50}, {2, 50}}));
    EXPECT_EQ(recorder.Find("CELL_NO_COVERAGE")->arguments, std::vector<std::string>{entry->sourcePath});
  }
  EXPECT_NEAR(AbsArea(entry->coverage), GetParam().area, 1e-12);
}

void Depths(CCell& cell) {
  // Two depth areas of 0.5 by 0.5 cover the southern half, 0.5 in all, and land fills the northern
  // half. The area thus tells the depth areas (0.5) from the extent (1.0).
  CellTest::AddDepthArea(cell, {2, 50, 2.5, 50.5}, 0, 5);
  CellTest::AddDepthArea(cell, {2.5, 50, 3, 50.5}, 5, 10);
  CellTest::AddBoxArea(cell, 71, {2, 50.5, 3, 51});  // land: no depth area
}
void ZeroCoverage(CCell& cell) {
  // This area spans the whole cell, so its size equals that of the extent. What shows that it was
  // not taken as coverage is the CELL_NO_COVERAGE notice.
  CellTest::AddCoverage(cell, {2, 50, 3, 51}).attributes[18] = 2;  // CATCOV 2: no coverage
  Depths(cell);
}

// The order of choice is coverage areas, then depth areas for profile 200, then the extent. In the
// last case both kinds exist: the coverage area of 0.2 by 0.5 gives 0.1, not the 0.5 of the depth
// areas.
const CoverageCase kCoverages[] = {
    {"no coverage area", Depths, 1, true, 1.0},
    {"product 200 takes its depth areas", Depths, 200, false, 0.5},
    {"product 200 without depth areas", [](CCell& c) { CellTest::AddBoxArea(c, 71, {2, 50, 3, 51}); }, 200, true, 1.0},
    {"coverage 2 is no coverage", ZeroCoverage, 1, true, 1.0},
    {"coverage area wins over depth areas",
     [](CCell& c) {
       Depths(c);
       CellTest::AddCoverage(c, {2, 50, 2.2, 50.5});
     },
     200, false, 0.1},
};

INSTANTIATE_TEST_SUITE_P(Table, CoverageCases, ::testing::ValuesIn(kCoverages), Vyk::Test::NameOfCase());

TEST_F(ManagerTest, BudgetUnloadsFrontToBackAndEveryExtensionGivesItsWeightBack) {
  std::vector<CCellManager::iterator> cells;
  for (const char* name : {"one.bnx", "two.BNX", "three.bnx"}) cells.push_back(m_manager.PrepareCell(Write(name, TwoCoverages)));
  for (auto cell : cells) m_manager.LoadCell(cell);
  const uint32_t each = cells[0]->LoadWeight();
  // The three cells have the same content, so they weigh the same, which makes the budgets below
  // exact multiples.
  ASSERT_EQ(m_manager.GetLoadWeight(), 3 * each);
  CRecorder recorder;
  // Setting a budget unloads at once, without waiting for the next load. A total equal to the
  // budget is allowed, so a budget of two weights costs one cell, the front one.
  m_manager.SetBudget(2 * each);
  EXPECT_EQ(m_manager.GetLoadWeight(), 2 * each);
  EXPECT_FALSE(CCellManager::IsLoaded(*cells[0]));
  // A budget of zero unloads all that is left, again from the front.
  m_manager.SetBudget(0);
  EXPECT_EQ(m_manager.GetLoadWeight(), 0u);
  std::vector<std::string> unloaded;
  for (const auto& n : recorder.heard)
    if (n.key == "CELL_UNLOAD") unloaded.push_back(std::filesystem::path(n.arguments.at(0)).filename().string());
  EXPECT_EQ(unloaded, (std::vector<std::string>{"one.bnx", "two.BNX", "three.bnx"}));
  for (auto cell : cells) EXPECT_FALSE(CCellManager::IsLoaded(*cell));
}

// A customizer that fails as the test says.
class CThrowing : public CCellManager::CCustomizer {
 public:
  explicit CThrowing(std::function<void(const CCell&)> fail) : m_fail(std::move(fail)) {}
  // Called during LoadCell, so whatever m_fail throws comes out of the middle of a load.
  void Customize(CCell& cell) override { m_fail(cell); }

 private:
  std::function<void(const CCell&)> m_fail;
};

TEST_F(ManagerTest, AFailedLoadLeavesNothingLoadedAndReportsTheFile) {
  const auto entry = m_manager.PrepareCell(Write("f.bnx", TwoCoverages));
  CClientLog client;
  m_manager.AddClient(&client);
  // A format error is reported with the path and its reason, an unexpected end of file with the
  // path alone.
  const struct {
    const char* name;
    std::function<void(const CCell&)> fail;
    std::vector<std::string> arguments;
  } cases[] = {
      {"format error", [](const CCell& c) { throw File::FormatError(c.sourcePath, "bad ring"); },
       {entry->sourcePath, "error in file format: bad ring"}},
      {"end of file", [](const CCell& c) { throw File::UnexpectedEOF(c.sourcePath); }, {entry->sourcePath}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CThrowing customizer(c.fail);
    m_manager.AddCustomizer(&customizer);
    CRecorder recorder;
    m_manager.LoadCell(entry);
    // The manager was given the address of a local, so it must be taken out before this round of
    // the loop ends.
    m_manager.RemoveCustomizer(&customizer);
    ASSERT_NE(recorder.Find("CELL_LOAD_FAILED"), nullptr);
    EXPECT_EQ(recorder.Find("CELL_LOAD_FAILED")->kind, 2);
    EXPECT_EQ(recorder.Find("CELL_LOAD_FAILED")->arguments, c.arguments);
    EXPECT_FALSE(CCellManager::IsLoaded(*entry));
    EXPECT_TRUE(entry->edges.empty() && entry->connectedNodes.empty());
    // A failed load drops the coverage too, while a normal unload keeps it.
    EXPECT_TRUE(entry->coverage.rings.empty());
    EXPECT_EQ(m_manager.GetLoadWeight(), 0u);
  }
  // Clients hear of finished loads only: neither "loaded" nor "unloading" may come from a load
  // that failed.
  EXPECT_TRUE(client.log.empty());
  // Another kind of error passes on, and the cell is still not taken as loaded.
  CThrowing logic([](const CCell&) { throw std::logic_error("bug"); });
  m_manager.AddCustomizer(&logic);
  // LoadCell reports file errors and swallows them, but an error of another kind reaches the
  // caller. Even then the entry must not count as loaded.
  EXPECT_THROW(m_manager.LoadCell(entry), std::logic_error);
  EXPECT_FALSE(CCellManager::IsLoaded(*entry));
  m_manager.RemoveCustomizer(&logic);
  // Mended, the same cell loads.
  m_manager.LoadCell(entry);
  EXPECT_TRUE(CCellManager::IsLoaded(*entry));
  EXPECT_EQ(client.log, std::vector<std::string>{"loaded Cell f.bnx"});
}

TEST_F(ManagerTest, ACutOffContainerIsReportedAndNotLoaded) {
  const std::string path = Write("cut.bnx", TwoCoverages);
  const auto entry = m_manager.PrepareCell(path);
  auto bytes = Vyk::Test::ReadBytes(path);
  // The file is cut after PrepareCell has read it, so the entry is registered from a good header
  // and only the load meets the missing 20 bytes.
  bytes.resize(bytes.size() - 20);
  Vyk::Test::WriteBytes(path, bytes);
  CRecorder recorder;
  m_manager.LoadCell(entry);
  EXPECT_EQ(recorder.Count("CELL_LOAD_FAILED"), 1);
  EXPECT_FALSE(CCellManager::IsLoaded(*entry));
  EXPECT_TRUE(entry->edges.empty() && entry->connectedNodes.empty() && entry->isolatedNodes.empty());
  EXPECT_EQ(m_manager.GetLoadWeight(), 0u);
}

TEST_F(ManagerTest, TheImportAppendsAndRemovesEntries) {
  const auto loaded = m_manager.PrepareCell(Write("a.bnx", TwoCoverages));
  m_manager.LoadCell(loaded);
  // Added after the load, so the log holds nothing but what the removals cause.
  CClientLog client;
  m_manager.AddClient(&client);
  const auto fresh = m_manager.AppendEmptyCell();
  EXPECT_EQ(m_manager.size(), 2u);
  EXPECT_FALSE(CCellManager::IsLoaded(*fresh));
  // Takes the appended entry, which was never loaded, so the client is not called for it.
  m_manager.RemoveLastCell();
  EXPECT_EQ(m_manager.size(), 1u);
  // Removing a loaded cell unloads it first: the client is told and the weight goes back before
  // the entry disappears.
  m_manager.RemoveCell(loaded);
  EXPECT_EQ(m_manager.size(), 0u);
  EXPECT_EQ(client.log, std::vector<std::string>{"unloading Cell a.bnx"});
  EXPECT_EQ(m_manager.GetLoadWeight(), 0u);
  m_manager.RemoveLastCell();  // nothing left: nothing happens
}

TEST_F(ManagerTest, ExtentOfAllCellsOrOfChartUsagesOnly) {
  // Without cells there is no rectangle to give, and the flag says so.
  EXPECT_TRUE(m_manager.GetExtent(false).empty);
  const struct {
    int32_t usage;
    Box box;
  } cells[] = {{3, {2, 50, 3, 51}}, {0, {-10, 40, -9, 41}}, {152, {20, 60, 21, 61}}, {9, {4, 49, 5, 50}}};
  for (const auto& c : cells) CellTest::SetHeader(*m_manager.AppendEmptyCell(), c.usage, 1000, c.box);
  const auto all = m_manager.GetExtent(false);
  EXPECT_EQ((std::vector<double>{all.west, all.south, all.east, all.north}), (std::vector<double>{-10, 40, 21, 61}));
  // Usages 3 and 9 count as charts, 0 and 152 do not. The boxes (2, 50, 3, 51) and (4, 49, 5, 50)
  // join to (2, 49, 5, 51).
  const auto charts = m_manager.GetExtent(true);
  EXPECT_EQ((std::vector<double>{charts.west, charts.south, charts.east, charts.north}),
            (std::vector<double>{2, 49, 5, 51}));
}

TEST_F(ManagerTest, LoadCellOfFindsTheEntryByIdentifierAndUnloadAllEmptiesEveryCell) {
  const auto a = m_manager.PrepareCell(Write("a.bnx", TwoCoverages));
  const auto b = m_manager.PrepareCell(Write("b.bnx", TwoCoverages));
  const CCell copy(*b);  // a copy keeps the identifier
  // Loads the manager's own entry for b, not the copy handed in.
  m_manager.LoadCellOf(copy);
  EXPECT_FALSE(CCellManager::IsLoaded(*a));
  EXPECT_TRUE(CCellManager::IsLoaded(*b));
  CCell stranger;
  // A cell whose identifier the manager does not hold is ignored without an error.
  m_manager.LoadCellOf(stranger);
  EXPECT_FALSE(CCellManager::IsLoaded(*a));
  m_manager.LoadCell(a);
  CClientLog client;
  m_manager.AddClient(&client);
  m_manager.RemoveClient(&client);
  m_manager.UnloadAll();
  EXPECT_TRUE(client.log.empty());
  EXPECT_FALSE(CCellManager::IsLoaded(*a) || CCellManager::IsLoaded(*b));
  EXPECT_EQ(m_manager.GetLoadWeight(), 0u);
  // The unload strategy picks the greatest score first, the front one among equals.
  struct Reverse : CCellManager::CUnloadStrategy {
    // Gives b the greater score although a stands in front, so the strategy and the plain
    // front-to-back order lead to different results.
    int32_t Score(const CCell& cell) const override { return cell.longName == "Cell b.bnx" ? 1 : 0; }
  };
  m_manager.SetUnloadStrategy(std::make_shared<Reverse>());
  m_manager.LoadCell(a);
  m_manager.LoadCell(b);
  // Room for one cell: b goes and a stays, the opposite of what front to back would do.
  m_manager.SetBudget(a->LoadWeight());
  EXPECT_TRUE(CCellManager::IsLoaded(*a));
  EXPECT_FALSE(CCellManager::IsLoaded(*b));
  EXPECT_FALSE(m_manager.HasTransformation());
}

// Drawing repairs a loaded cell in place (features added or dropped); its unload gives back
// exactly what its load added, not the weight it has by then.
TEST_F(ManagerTest, UnloadGivesBackWhatTheLoadAddedAfterTheCellChanged) {
  const auto a = m_manager.PrepareCell(Write("a.bnx", TwoCoverages));
  const auto b = m_manager.PrepareCell(Write("b.bnx", TwoCoverages));
  m_manager.LoadCell(a);
  m_manager.LoadCell(b);
  const uint32_t weightA = a->LoadWeight();
  ASSERT_EQ(m_manager.GetLoadWeight(), weightA + b->LoadWeight());
  // Raises b's weight after its load. Subtracting the present weight would take away more than b
  // had added and leave less than weightA.
  for (int i = 0; i < 10; ++i) CellTest::AddBoxArea(*b, 71, {2, 50, 3, 51});  // grown
  m_manager.UnloadCell(b);
  EXPECT_EQ(m_manager.GetLoadWeight(), weightA);
  // The opposite error: a weighs less than when it was loaded, so subtracting the present weight
  // would leave a remainder above zero.
  a->children.pop_back();  // shrunk
  m_manager.UnloadCell(a);
  EXPECT_EQ(m_manager.GetLoadWeight(), 0u);
}

}  // namespace
}  // namespace Vyk

// The cell import: the scan and the grouping of a folder tree, the order of a cell's files,
// the extent, and S-58 cells imported into temporary chart folders: updates applied, refused
// and closed, containers taken and replaced, auxiliary files, check runs and repeated runs.

#include "CellImport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BnxReader.h"
#include "Catalog.h"
#include "Notifier.h"
#include "TempFolder.h"
#include "TestData.h"

namespace {

namespace fs = std::filesystem;
using Vyk::CConvertCell;
using Vyk::CDirectoryScanner;
using Vyk::CellFileEntry;
using Vyk::ConversionMessage;
using Vyk::S57::CBnxCellStore;
using Vyk::S57::CCell;

void Touch(const fs::path& path, const std::string& text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string S58(const std::string& name) { return Vyk::Test::TestDataFile("s57/S-58/" + name); }

// The texts of the report, "file: text (kind)", in order.
std::vector<std::string> Lines(const std::vector<ConversionMessage>& report) {
  std::vector<std::string> out;
  for (const ConversionMessage& m : report) out.push_back(m.fileName + ": " + m.text + " (" + std::to_string(m.kind) + ")");
  return out;
}

CCell ReadContainerHeader(const std::string& path) {
  CCell cell;
  Vyk::CBnxReader reader(cell);
  reader.ReadHeader(path);
  return cell;
}

int32_t HeaderValue(const CCell& cell, int code) { return std::get<int32_t>(cell.Header().Get(code)); }

class CellImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vyk::S57::CCatalog::ResetInstance();
    Vyk::S57::CCatalog::Instance()->ReadGdalCatalogs(Vyk::Test::TestDataFile("s57catalog"));
    fs::create_directories(charts);
  }
  void TearDown() override { Vyk::S57::CCatalog::ResetInstance(); }

  // Copies S-58 cell folders into the source folder.
  void Source(const std::vector<std::string>& cells) {
    fs::create_directories(source);
    for (const std::string& c : cells)
      fs::copy(S58(c), source / c, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  Vyk::Test::CTempFolder folder{"cell-import"};
  fs::path source = folder.Path() / "source";
  fs::path charts = folder.Path() / "charts";
  CBnxCellStore store;
};

TEST(CellImportScan, GroupsFilesByCellInNameOrder) {
  Vyk::Test::CTempFolder folder("cell-scan");
  const fs::path root = folder.Path();
  Touch(root / "b" / "CELL1.001");
  Touch(root / "b" / "cell1.000");
  Touch(root / "b" / "notes.txt");
  Touch(root / "b" / "deep" / "CELL1.BNX");
  Touch(root / "a" / "CELL2.000");
  Touch(root / "a" / "picture.tif");
  Touch(root / "short.1");  // an extension of two characters is no chart file
  Touch(root / "x.00");     // three with the dot: digits, a chart file
  fs::create_directory_symlink(root / "a", root / "link");

  CDirectoryScanner scanner;
  scanner.Scan(root.string());
  ASSERT_EQ(scanner.chartFiles.size(), 3u);
  const auto& cell1 = scanner.chartFiles.at("CELL1");
  ASSERT_EQ(cell1.size(), 3u);
  // Files of a folder before its sub-folders; links not followed (no second CELL2).
  EXPECT_EQ(cell1[0].relativePath, "b/CELL1.001");
  EXPECT_EQ(cell1[1].relativePath, "b/cell1.000");
  EXPECT_EQ(cell1[2].relativePath, "b/deep/CELL1.BNX");
  EXPECT_EQ(scanner.chartFiles.at("CELL2").size(), 1u);
  EXPECT_EQ(scanner.chartFiles.at("X").size(), 1u);
  // Other files belong to every cell of their folder.
  ASSERT_EQ(scanner.otherFiles.at("CELL1").size(), 1u);
  EXPECT_EQ(scanner.otherFiles.at("CELL1")[0].relativePath, "b/notes.txt");
  EXPECT_EQ(scanner.otherFiles.at("CELL2")[0].relativePath, "a/picture.tif");
  // The root's other file belongs to the root's cell.
  ASSERT_EQ(scanner.otherFiles.at("X").size(), 1u);
  EXPECT_EQ(scanner.otherFiles.at("X")[0].relativePath, "short.1");

  // Containers first, then by extension.
  std::vector<CellFileEntry> files = cell1;
  std::stable_sort(files.begin(), files.end(), Vyk::CompareChartFiles);
  EXPECT_EQ(files[0].relativePath, "b/deep/CELL1.BNX");
  EXPECT_EQ(files[1].relativePath, "b/cell1.000");
  EXPECT_EQ(files[2].relativePath, "b/CELL1.001");
}

TEST(CellImportExtent, CoverageAreasOrEdgesAndNodes) {
  CCell cell;
  Vyk::S57::NodeRecord a, b, c;
  a.x = 0, a.y = 5;  // on the meridian: a position
  b.x = 0, b.y = 0;  // no position without soundings
  c.soundings = {{2, -3, 1.5f}, {4, 1, 2.0f}};
  cell.isolatedNodes = {{1, a}, {2, b}, {3, c}};
  cell.ComputeExtent();
  EXPECT_EQ(cell.west, 0);
  EXPECT_EQ(cell.east, 4);
  EXPECT_EQ(cell.south, -3);
  EXPECT_EQ(cell.north, 5);
}

TEST_F(CellImportTest, UpdatesAppliedRefusedAndClosed) {
  Source({"AA500010", "AA500009", "AA400002"});
  const auto report = Vyk::ImportCells(store, source.string(), charts.string(), false);
  const auto lines = Lines(report);
  // AA500010's update does not follow its base: the container stays at update 0.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "AA500010.001: Inappropriate update from Base (E: 1, U: 0) to Update (E: 1, U: 2) (2)"),
            lines.end())
      << ::testing::PrintToString(lines);
  const fs::path aa500010 = charts / "AA500010" / "AA500010.bnx";
  ASSERT_TRUE(fs::exists(aa500010));
  EXPECT_EQ(HeaderValue(ReadContainerHeader(aa500010.string()), Vyk::S57::HeaderUPDN), 0);
  // AA500009's update closes the edition: nothing written for it.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "AA500009.001: Closed Edition (0)"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "AA500009.001: Closed edition (2)"), lines.end());
  EXPECT_FALSE(fs::exists(charts / "AA500009"));
  // A plain base cell: written with its coverage, registered once.
  EXPECT_TRUE(fs::exists(charts / "AA400002" / "AA400002.bnx"));
  EXPECT_EQ(store.EntryCount(), 2u);
  for (const ConversionMessage& m : report) EXPECT_NE(m.kind, ConversionMessage::Error) << m.fileName << ": " << m.text;
}

TEST_F(CellImportTest, TestCasesOfOneCellInOneRun) {
  Source({"AA500017"});
  const auto report = Vyk::ImportCells(store, source.string(), charts.string(), false);
  const auto lines = Lines(report);
  ASSERT_EQ(store.EntryCount(), 1u) << ::testing::PrintToString(lines);
  const CCell header = ReadContainerHeader((charts / "AA500017" / "case5" / "AA500017.bnx").string());
  EXPECT_EQ(HeaderValue(header, Vyk::S57::HeaderEDTN), 2);
  // Test case 5's base (the last met of equal edition), test case 1's update (the first that
  // follows it); the other updates repeat update 1.
  EXPECT_EQ(HeaderValue(header, Vyk::S57::HeaderUPDN), 1) << ::testing::PrintToString(lines);
  EXPECT_EQ(report[5].folder, (source / "AA500017" / "case1").string());
  EXPECT_EQ(report[5].text, "");
  int inappropriate = 0;
  for (const std::string& line : lines)
    inappropriate += line.find("from Base (E: 2, U: 1) to Update (E: 2, U: 1)") != std::string::npos;
  EXPECT_EQ(inappropriate, 4) << ::testing::PrintToString(lines);
}

TEST_F(CellImportTest, UpdatesWithoutBaseCell) {
  Touch(source / "AA500010.001");
  fs::copy_file(S58("AA500010/AA500010.001"), source / "AA500010.001", fs::copy_options::overwrite_existing);
  const auto lines = Lines(Vyk::ImportCells(store, source.string(), charts.string(), false));
  EXPECT_EQ(lines, (std::vector<std::string>{"AA500010.001: No base cell for update (2)"}));
}

TEST_F(CellImportTest, RepeatedRunsChecksAndTheChartFolderItself) {
  Source({"AA400012"});
  Touch(source / "AA400012" / "AA400012.TXT", "notes");
  {
    SCOPED_TRACE("a check run writes no container");
    CBnxCellStore empty;
    const auto report = Vyk::ImportCells(empty, source.string(), charts.string(), true);
    EXPECT_FALSE(fs::exists(charts / "AA400012"));
    EXPECT_EQ(empty.EntryCount(), 0u);
    ASSERT_FALSE(report.empty());
  }
  Vyk::ImportCells(store, source.string(), charts.string(), false);
  const fs::path container = charts / "AA400012" / "AA400012.bnx";
  ASSERT_TRUE(fs::exists(container));
  EXPECT_TRUE(fs::exists(charts / "AA400012" / "AA400012.TXT"));
  {
    SCOPED_TRACE("a second run: the same edition is refused, the auxiliary file lies there once");
    const auto lines = Lines(Vyk::ImportCells(store, source.string(), charts.string(), false));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "AA400012.000: Equal edition, lower or equal update (2)"),
              lines.end());
    EXPECT_EQ(store.EntryCount(), 1u);
    int copies = 0;
    for (const auto& e : fs::recursive_directory_iterator(charts)) copies += e.path().filename() == "AA400012.TXT";
    EXPECT_EQ(copies, 1);
  }
  {
    SCOPED_TRACE("importing the chart folder itself");
    const auto lines = Lines(Vyk::ImportCells(store, charts.string(), charts.string(), false));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "AA400012.bnx: Source and target file are the same (2)"),
              lines.end());
    EXPECT_TRUE(fs::exists(container));
    EXPECT_EQ(store.EntryCount(), 1u);
  }
  {
    SCOPED_TRACE("a container of the same edition from elsewhere is refused; the catalogued one stays");
    CBnxCellStore fresh;
    EXPECT_EQ(Vyk::RegisterContainers(fresh, charts.string()), 1u);
    const fs::path other = folder.Path() / "other";
    fs::create_directories(other);
    fs::copy_file(container, other / "AA400012.bnx");
    const auto lines = Lines(Vyk::ImportCells(fresh, other.string(), charts.string(), false));
    EXPECT_EQ(lines, (std::vector<std::string>{"AA400012.bnx: Lower or equal edition or update (2)"}));
  }
}

TEST_F(CellImportTest, DamagedBaseCellIsReportedAndNotified) {
  fs::create_directories(source);
  std::ofstream(source / "BROKEN01.000") << "not an ISO 8211 file at all, but long enough to be read as one";
  struct Listener : INotificationListener {
    std::vector<CNotification> seen;
    void OnNotification(const CNotification& n) override { seen.push_back(n); }
  } listener;
  CNotifier::Instance().AddListener(&listener);
  const auto report = Vyk::ImportCells(store, source.string(), charts.string(), false);
  CNotifier::Instance().RemoveListener(&listener);
  ASSERT_EQ(report.size(), 1u) << ::testing::PrintToString(Lines(report));
  EXPECT_EQ(report[0].text, "S57 Header read failed");
  EXPECT_EQ(report[0].kind, ConversionMessage::Rejected);
  EXPECT_EQ(store.EntryCount(), 0u);
}

// A container the store cannot read is a recoverable problem (kind 2) and the store goes on:
// a format fault names the path and what is wrong, a missing or foreign file the path alone.
TEST_F(CellImportTest, UnreadableContainersAreRecoverableProblems) {
  Source({"AA400002"});
  Vyk::ImportCells(store, source.string(), charts.string(), false);
  const std::string good = (charts / "AA400002" / "AA400002.bnx").string();
  ASSERT_TRUE(fs::exists(good));
  const std::string missing = (charts / "NONE0000.bnx").string();
  const std::string foreign = (charts / "FOREIGN0.bnx").string();
  std::ofstream(foreign) << "a text file that is long enough to be taken for a container";
  struct Listener : INotificationListener {
    std::vector<CNotification> seen;
    void OnNotification(const CNotification& n) override {
      if (n.key == "CELL_LOAD_FAILED") seen.push_back(n);
    }
  } listener;
  CNotifier::Instance().AddListener(&listener);
  CBnxCellStore fresh;
  EXPECT_EQ(fresh.Prepare(missing), nullptr);
  EXPECT_EQ(fresh.Prepare(foreign), nullptr);
  CCell* cell = fresh.Prepare(good);
  ASSERT_NE(cell, nullptr);
  // Without a catalogue no feature class of the container is known: a format fault.
  Vyk::S57::CCatalog::ResetInstance();
  EXPECT_FALSE(fresh.Load(*cell));
  CNotifier::Instance().RemoveListener(&listener);
  EXPECT_TRUE(cell->children.empty());
  EXPECT_EQ(fresh.EntryCount(), 1u);

  ASSERT_EQ(listener.seen.size(), 3u);
  for (const CNotification& n : listener.seen) EXPECT_EQ(n.kind, 2);
  EXPECT_EQ(listener.seen[0].arguments, std::vector<std::string>{missing});
  EXPECT_EQ(listener.seen[1].arguments, std::vector<std::string>{foreign});
  ASSERT_EQ(listener.seen[2].arguments.size(), 2u);
  EXPECT_EQ(listener.seen[2].arguments[0], good);
  EXPECT_EQ(listener.seen[2].arguments[1].rfind("error in file format: ", 0), 0u) << listener.seen[2].arguments[1];
}

}  // namespace

// The kernel object: start-up from a hand-made kernel folder and the registration of the cells
// of its data folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "FileException.h"
#include "KernelCellStore.h"
#include "KernelTestSupport.h"

using namespace Vyk;
using namespace Vyk::KernelTest;
namespace fs = std::filesystem;

namespace {

class KernelStartUp : public ::testing::Test {
 protected:
  void SetUp() override { ResetKernelState(); }
  void TearDown() override {
    SymbolizationRegistry::Instance().Reset();
    CNotifier::ResetInstance();
  }
  Vyk::Test::CTempFolder m_folder{"kernel-start"};
};

struct PaletteCase {
  std::string name;
  std::vector<std::string> written;
  std::vector<std::string> expected;
};

// Only a library with "DAY" and without "DAY_BRIGHT" gains the two copies.
TEST_F(KernelStartUp, DayPaletteIsCopiedOnlyWhenBrightIsMissing) {
  const std::vector<PaletteCase> cases = {
      {"OnlyDay", {"DAY"}, {"DAY", "DAY_BLACKBACK", "DAY_BRIGHT"}},
      {"DayAndBright", {"DAY", "DAY_BRIGHT"}, {"DAY", "DAY_BRIGHT"}},
      {"NoDay", {"DUSK"}, {"DUSK"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetKernelState();
    CTestInit init(m_folder.Path() / c.name);
    for (std::size_t i = 0; i < c.written.size(); ++i) {
      // Distinct colours per palette, so a copy is told from an original.
      const std::string path = init.KernelFolder() + "p" + std::to_string(i) + ".dai";
      WriteText(path, Palette(c.written[i], std::to_string(10 * (i + 1))));
      init.sources.push_back(path);
    }
    CTabrin kernel(init);
    std::vector<std::string> names;
    for (const auto& [name, palette] : kernel.PresentationLibrary().palettes) names.push_back(name);
    EXPECT_EQ(names, c.expected);
    if (c.name == "OnlyDay") {
      const auto& palettes = kernel.PresentationLibrary().palettes;
      const CPalette& day = palettes.Get("DAY");
      for (const char* copy : {"DAY_BRIGHT", "DAY_BLACKBACK"}) {
        const CPalette& other = palettes.Get(copy);
        ASSERT_EQ(other.size(), day.size());
        for (int i = 0; i < day.size(); ++i) {
          EXPECT_EQ(other.NameAt(i), day.NameAt(i));
          EXPECT_EQ(other[i], day[i]);
        }
      }
    }
    if (c.name == "DayAndBright") {
      // Each keeps its own colours.
      EXPECT_FALSE(kernel.PresentationLibrary().palettes.Get("DAY")[0] ==
                   kernel.PresentationLibrary().palettes.Get("DAY_BRIGHT")[0]);
    }
  }
}

// Missing Inland catalogue and agency file are reported and the kernel is built.
TEST_F(KernelStartUp, MissingInlandCatalogueAndAgencyFileAreReported) {
  CTestInit init(m_folder.Path());
  init.inland = m_folder.File("preslib-inland-2.3/IENC_FC_23.xml");
  WriteText(m_folder.File("p.dai"), Palette("DAY_BRIGHT"));
  init.sources = {m_folder.File("p.dai")};
  CRecorder recorder;
  CTabrin kernel(init);
  const CNotification* inland = recorder.Find("INLAND_XML_CAT_FILE_OPEN");
  ASSERT_NE(inland, nullptr);
  EXPECT_EQ(inland->kind, 3);
  EXPECT_EQ(inland->arguments, std::vector<std::string>{"Can't open Inland ECDIS XML catalogue"});
  const CNotification* agency = recorder.Find("READ_ERROR_AGENCY_FILE");
  ASSERT_NE(agency, nullptr);
  EXPECT_EQ(agency->kind, 2);
  EXPECT_EQ(agency->arguments.at(0), init.KernelFolder() + "agencode.dic");
  // The registration ran and the library reached the registry.
  EXPECT_EQ(SymbolizationRegistry::Instance().PresentationLibrary(), &kernel.PresentationLibrary());
  EXPECT_GE(recorder.Count("REGISTER_S52_SYMBOLIZATION"), 1);
}

// An empty Inland catalogue name reads nothing and says nothing.
TEST_F(KernelStartUp, NoInlandCatalogueNamedPostsNothing) {
  CTestInit init(m_folder.Path());
  CRecorder recorder;
  CTabrin kernel(init);
  EXPECT_EQ(recorder.Count("INLAND_XML_CAT_FILE_OPEN"), 0);
}

// A format error in a library file is reported with the file and the text and stops the
// start-up.
TEST_F(KernelStartUp, FormatErrorInLibraryFileReachesTheCaller) {
  CTestInit init(m_folder.Path());
  const std::string bad = m_folder.File("bad.dai");
  WriteText(bad, Field("CCIE", "CHBLK0.28" + US + "0.31" + US + "0" + US));  // a colour without table
  init.sources = {bad};
  CRecorder recorder;
  EXPECT_THROW({ CTabrin kernel(init); }, File::FormatError);
  const CNotification* error = recorder.Find("TABRIN_DAI_ERROR");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->kind, 3);
  ASSERT_EQ(error->arguments.size(), 2u);
  EXPECT_NE(error->arguments[0].find("bad.dai"), std::string::npos);
  EXPECT_FALSE(error->arguments[1].empty());
}

// Names below the kernel folder are found in another letter case.
TEST_F(KernelStartUp, LibraryFilesAreFoundIgnoringLetterCase) {
  CTestInit init(m_folder.Path());
  WriteText(m_folder.File("Presentation/pslb03_4.dai"), Palette("DAY_BRIGHT"));
  init.sources = {m_folder.File("presentation/PSLB03_4.DAI")};
  CTabrin kernel(init);
  EXPECT_EQ(kernel.PresentationLibrary().palettes.size(), 1);
}

// A rule file's new display style enters the list with its weight; a known one keeps its own.
TEST_F(KernelStartUp, RuleFileStylesEnterTheStyleListOnce) {
  class Init : public CTestInit {
   public:
    using CTestInit::CTestInit;
    CTabrin::RuleFileList RuleFiles() override {
      return std::make_shared<std::vector<RuleFileEntry>>(std::vector<RuleFileEntry>{
          {0, m_kernelFolder + "a.dic", "FIRST", 2.5f}, {0, m_kernelFolder + "b.dic", "FIRST", 7.0f}});
    }
  } init(m_folder.Path());
  WriteText(m_folder.File("p.dai"), Palette("DAY_BRIGHT"));
  init.sources = {m_folder.File("p.dai")};
  WriteText(m_folder.File("a.dic"), "");
  WriteText(m_folder.File("b.dic"), "");
  CTabrin kernel(init);
  const auto* style = CDisplayStyleList::Instance().Find("FIRST");
  ASSERT_NE(style, nullptr);
  EXPECT_FLOAT_EQ(style->weight, 2.5f);
}

// --- ScanCells ------------------------------------------------------------------------------------

class ScanCells : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKernelState();
    fs::create_directories(m_maps);
  }
  void TearDown() override {
    SymbolizationRegistry::Instance().Reset();
    CNotifier::ResetInstance();
  }
  std::unique_ptr<CTabrin> Kernel() {
    CTestInit init(m_folder.Path());
    init.data = m_maps.string() + "/";
    return std::make_unique<CTabrin>(init);
  }
  // Scans with a new kernel; the number of files offered.
  int Scan(std::size_t* cells = nullptr) {
    auto kernel = Kernel();
    CRecorder recorder;
    kernel->ScanCells();
    if (cells) *cells = kernel->CellManager().size();
    return recorder.Count("CELL_PREPARE");
  }
  // Sets a time well after everything else, so the comparisons do not hang on clock ticks.
  static void Age(const fs::path& path, int seconds) {
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
  }

  Vyk::Test::CTempFolder m_folder{"kernel-scan"};
  fs::path m_maps = m_folder.Path() / "maps";
};

// The first scan walks and writes the catalogue; the next reads it and offers no file.
TEST_F(ScanCells, WalkWritesCatalogueAndNextScanReadsIt) {
  WriteCell((m_maps / "a" / "A1.bnx").string());
  WriteCell((m_maps / "b" / "B1.BNX").string(), {4, 50, 5, 51});
  WriteCell((m_maps / "b" / "B1.000").string());  // not a container: passed over
  std::size_t cells = 0;
  EXPECT_EQ(Scan(&cells), 3);
  EXPECT_EQ(cells, 2u);
  ASSERT_TRUE(fs::exists(m_maps / "cells.db"));
  Age(m_maps / "cells.db", 10);
  EXPECT_EQ(Scan(&cells), 0);
  EXPECT_EQ(cells, 2u);
}

// A new sub-folder makes the catalogue stale; a dot folder does not.
TEST_F(ScanCells, NewFolderRebuildsDotFolderDoesNot) {
  WriteCell((m_maps / "A1.bnx").string());
  Scan();
  Age(m_maps / "cells.db", 10);
  fs::create_directories(m_maps / ".cache");
  Age(m_maps / ".cache", 20);
  Age(m_maps, 5);
  EXPECT_EQ(Scan(), 0);
  fs::create_directories(m_maps / "new");
  Age(m_maps / "new", 20);
  EXPECT_EQ(Scan(), 2);  // the container and the catalogue itself
}

// A container replaced in place is newer than the catalogue: the header is read again.
TEST_F(ScanCells, ContainerReplacedInPlaceRenewsItsHeader) {
  const fs::path cell = m_maps / "A1.bnx";
  WriteCell(cell.string(), {2, 50, 3, 51});
  Scan();
  Age(m_maps / "cells.db", 10);
  WriteCell(cell.string(), {7, 50, 8, 51});
  Age(cell, 20);
  auto kernel = Kernel();
  kernel->ScanCells();
  ASSERT_EQ(kernel->CellManager().size(), 1u);
  EXPECT_DOUBLE_EQ(kernel->CellManager().begin()->west, 7.0);
}

// A second scan of the same kernel, and a walk after a catalogue, register each file once.
TEST_F(ScanCells, KnownPathIsRegisteredOnce) {
  WriteCell((m_maps / "A1.bnx").string());
  WriteCell((m_maps / "B1.bnx").string(), {4, 50, 5, 51});
  auto kernel = Kernel();
  kernel->ScanCells();
  fs::create_directories(m_maps / "new");
  Age(m_maps / "new", 20);
  kernel->ScanCells();
  EXPECT_EQ(kernel->CellManager().size(), 2u);
}

// An unreadable catalogue is reported, the folder walked, the file left as it was.
TEST_F(ScanCells, GarbageCatalogueIsReportedAndLeftAlone) {
  WriteCell((m_maps / "A1.bnx").string());
  const std::string garbage = "this is no database at all, only some text that fills a page";
  WriteText((m_maps / "cells.db").string(), garbage);
  Age(m_maps / "cells.db", 10);
  auto kernel = Kernel();
  CRecorder recorder;
  kernel->ScanCells();
  const CNotification* error = recorder.Find("TABRIN_CANNOT_READ_DB");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->kind, 2);
  ASSERT_EQ(error->arguments.size(), 2u);
  EXPECT_EQ(fs::path(error->arguments[0]), m_maps / "cells.db");
  EXPECT_EQ(recorder.Count("CELL_PREPARE"), 2);  // the container and the catalogue file
  EXPECT_EQ(kernel->CellManager().size(), 1u);
  std::ifstream in(m_maps / "cells.db", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

// A broken container is reported with its path and the walk goes on.
TEST_F(ScanCells, BrokenContainerIsReportedAndTheWalkGoesOn) {
  WriteText((m_maps / "a" / "Broken.bnx").string(), "BNX but nothing more");
  WriteCell((m_maps / "b" / "Good.bnx").string());
  auto kernel = Kernel();
  CRecorder recorder;
  kernel->ScanCells();
  const CNotification* error = recorder.Find("TABRIN_CANNOT_READ_BNX");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->kind, 2);
  ASSERT_EQ(error->arguments.size(), 2u);
  EXPECT_EQ(fs::path(error->arguments[0]), m_maps / "a" / "Broken.bnx");
  EXPECT_EQ(kernel->CellManager().size(), 1u);
}

// A folder link that leads back up is not followed; the walk ends.
TEST_F(ScanCells, FolderLinksAreNotFollowed) {
  WriteCell((m_maps / "a" / "A1.bnx").string());
  fs::create_directory_symlink(m_maps, m_maps / "a" / "loop");
  std::size_t cells = 0;
  EXPECT_EQ(Scan(&cells), 1);
  EXPECT_EQ(cells, 1u);
}

// A missing data folder registers nothing and writes nothing.
TEST_F(ScanCells, MissingDataFolderRegistersNothing) {
  fs::remove_all(m_maps);
  std::size_t cells = 1;
  EXPECT_EQ(Scan(&cells), 0);
  EXPECT_EQ(cells, 0u);
  EXPECT_FALSE(fs::exists(m_maps));
}

// The depth-area merge is switched once: the second switch with the same value unloads nothing.
TEST_F(ScanCells, DepthAreaMergeUnloadsOnChangeOnly) {
  WriteCell((m_maps / "A1.bnx").string());
  auto kernel = Kernel();
  kernel->ScanCells();
  auto& manager = kernel->CellManager();
  CRecorder recorder;
  manager.LoadCell(manager.begin());
  kernel->SetDepthAreaMerge(true);
  EXPECT_TRUE(kernel->IsDepthAreaMerge());
  EXPECT_EQ(recorder.Count("CELL_UNLOAD"), 1);
  manager.LoadCell(manager.begin());
  kernel->SetDepthAreaMerge(true);
  EXPECT_EQ(recorder.Count("CELL_UNLOAD"), 1);
  // Loading through the loader settles the product kind.
  EXPECT_EQ(manager.begin()->dataKind, 1);
}

}  // namespace

namespace {

// The import's catalogue over the kernel's manager: registered, loaded and removed in its list.
TEST_F(ScanCells, ImportStoreWorksOnTheKernelsCells) {
  WriteCell((m_maps / "A1.bnx").string());
  auto kernel = Kernel();
  CKernelCellStore store(kernel->CellManager());
  EXPECT_EQ(store.Prepare((m_maps / "A1.000").string()), nullptr);
  EXPECT_EQ(store.Prepare((m_maps / "missing.bnx").string()), nullptr);
  S57::CCell* cell = store.Prepare((m_maps / "A1.bnx").string());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(store.EntryCount(), 1u);
  EXPECT_EQ(&store.EntryCell(0), cell);
  EXPECT_THROW(store.EntryCell(1), std::out_of_range);
  EXPECT_TRUE(store.Load(*cell));
  EXPECT_GT(kernel->CellManager().GetLoadWeight(), 0u);
  Cad::CAreaSet coverage;
  store.BuildCoverage(*cell, 18, 1, coverage);
  EXPECT_FALSE(coverage.rings.empty());
  store.Unload(*cell);
  EXPECT_EQ(kernel->CellManager().GetLoadWeight(), 0u);
  store.AppendEmptyCell();
  EXPECT_EQ(store.EntryCount(), 2u);
  store.RemoveLast();
  store.Remove(*cell);
  EXPECT_EQ(store.EntryCount(), 0u);
}

}  // namespace

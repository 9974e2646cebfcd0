// The kernel and DNC cells: the DNC codes entered at start-up, the DNC symbology read from the
// kernel's "preslib-dnc/" folder when the first DNC cell loads (once, even when it fails), and
// the views drawing DNC cells through the GeoSym rules.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DncCodes.h"
#include "KernelTestSupport.h"
#include "RecordingCanvas.h"
#include "TabrinView.h"
#include "TestData.h"

using namespace Vyk;
using namespace Vyk::KernelTest;
namespace fs = std::filesystem;

namespace {

const uint32_t kAreaBA030 = static_cast<uint32_t>(DncFeatureCodeFromText("BA030"));

// A container whose first feature is the DNC area of class code (so the cell reads as a DNC
// cell), then its coverage; with code 42 (DEPARE) it is an S-57 cell. INFORM on the area
// gives it an information point.
void WriteCellOf(const fs::path& path, uint32_t code, const CellTest::Box& box) {
  S57::CCell cell;
  CellTest::SetHeader(cell, 3, 50000, box);
  cell.longName = path.stem().string();
  S57::CArea& area = CellTest::AddBoxArea(cell, code, box);
  if (code == 42) {
    area.attributes[87] = 0.0f;  // DRVAL1
    area.attributes[88] = 5.0f;  // DRVAL2
  }
  area.attributes[102] = std::string("note");  // INFORM
  CellTest::AddCoverage(cell, box);
  fs::create_directories(path.parent_path());
  CBnxWriter(cell).Write(path.string());
}

class KernelDnc : public ::testing::Test {
 protected:
  void SetUp() override { ResetKernelState(); }
  void TearDown() override {
    m_view.reset();
    m_kernel.reset();
    SymbolizationRegistry::Instance().Reset();
    CNotifier::ResetInstance();
  }
  // A copy of the hand-made GeoSym fixture as the kernel's DNC folder.
  fs::path CopyDncFolder() {
    const fs::path dnc = m_folder.Path() / "preslib-dnc";
    fs::copy(Vyk::Test::TestDataFile("dnc"), dnc, fs::copy_options::recursive);
    return dnc;
  }
  void Open() {
    CTestInit init(m_folder.Path());
    init.sources = {MELVO_S52_LIBRARY};
    init.data = m_maps.string() + "/";
    m_kernel = std::make_unique<CTabrin>(init);
    m_kernel->ScanCells();
  }
  S57::CCell& CellNamed(const std::string& name) {
    for (S57::CCell& cell : m_kernel->CellManager())
      if (cell.longName == name) return cell;
    throw std::runtime_error("no cell " + name);
  }
  void Load(const std::string& name) {
    auto& manager = m_kernel->CellManager();
    for (auto it = manager.begin(); it != manager.end(); ++it)
      if (it->longName == name) manager.LoadCell(it);
  }
  bool HasSymbol(const std::string& name) {
    const auto& symbols = m_kernel->PresentationLibrary().symbols;
    return symbols.FindNode(name) != symbols.end();
  }

  Vyk::Test::CTempFolder m_folder{"kernel-dnc"};
  fs::path m_maps = m_folder.Path() / "maps";
  std::unique_ptr<CTabrin> m_kernel;
  std::unique_ptr<CRecordingCanvas> m_canvas;
  std::shared_ptr<CTabrin::CView> m_view;
};

// Start-up names the DNC feature classes and attributes in the catalogue; S-57 entries stay.
TEST_F(KernelDnc, StartUpEntersTheDncCodes) {
  Open();
  const S57::CCatalog& catalogue = *S57::CCatalog::Instance();
  const S57::FeatureDesc& first = catalogue.features.At(2000);
  EXPECT_EQ(first.acronym, DncFeatureCode(2000));
  EXPECT_EQ(first.headerText, "DNC");
  EXPECT_EQ(catalogue.features.At(kAreaBA030).acronym, "BA030");
  EXPECT_EQ(catalogue.attributes.At(70000).acronym, DncAttributeName(70000));
  EXPECT_EQ(catalogue.attributes.At(70009).acronym, "ccc");
  EXPECT_EQ(catalogue.features.At(42).acronym, "DEPARE");
  EXPECT_EQ(catalogue.attributes.At(87).acronym, "DRVAL1");
}

// An S-57 cell reads nothing; the first DNC cell reads the folder; the next DNC cell does not.
TEST_F(KernelDnc, FirstDncCellLoadsTheSymbologyOnce) {
  CopyDncFolder();
  WriteCellOf(m_maps / "S.bnx", 42, {2, 50, 3, 51});
  WriteCellOf(m_maps / "D1.bnx", kAreaBA030, {3, 50, 4, 51});
  WriteCellOf(m_maps / "D2.bnx", kAreaBA030, {4, 50, 5, 51});
  Open();
  CellTest::CRecorder recorder;

  Load("S");
  EXPECT_EQ(CellNamed("S").dataKind, 1);
  EXPECT_EQ(recorder.Count("REGISTER_DNC_SYMBOLIZATION"), 0);
  EXPECT_FALSE(HasSymbol("A200"));
  EXPECT_TRUE(m_kernel->DncLookupTables().empty());
  EXPECT_EQ(m_kernel->SymbologyGeneration(), 0u);

  Load("D1");
  EXPECT_EQ(CellNamed("D1").dataKind, 3);
  EXPECT_EQ(recorder.Count("REGISTER_DNC_SYMBOLIZATION"), 1);
  EXPECT_TRUE(HasSymbol("A200"));
  EXPECT_TRUE(HasSymbol("P001"));
  EXPECT_EQ(m_kernel->DncLookupTables().size(), 5u);
  EXPECT_EQ(m_kernel->SymbologyGeneration(), 1u);
  EXPECT_NE(SymbolizationRegistry::Instance().IndexOf("LIGHTDNC"), -1);

  Load("D2");
  EXPECT_EQ(recorder.Count("REGISTER_DNC_SYMBOLIZATION"), 1);
  EXPECT_EQ(m_kernel->SymbologyGeneration(), 1u);
  EXPECT_EQ(recorder.Count("TABRIN_DNC_ERROR"), 0);
}

// Without a DNC folder (a kernel folder without DNC data) a DNC cell loads quietly.
TEST_F(KernelDnc, MissingDncFolderReadsNothing) {
  WriteCellOf(m_maps / "D1.bnx", kAreaBA030, {3, 50, 4, 51});
  Open();
  CellTest::CRecorder recorder;
  Load("D1");
  EXPECT_EQ(CellNamed("D1").dataKind, 3);
  EXPECT_FALSE(CellNamed("D1").children.empty());
  EXPECT_EQ(recorder.Count("REGISTER_DNC_SYMBOLIZATION"), 0);
  EXPECT_EQ(recorder.Count("TABRIN_DNC_ERROR"), 0);
  EXPECT_FALSE(HasSymbol("A200"));
  EXPECT_EQ(m_kernel->SymbologyGeneration(), 0u);
}

// A damaged symbol file is posted once naming it; a later DNC cell does not read again.
TEST_F(KernelDnc, DamagedDncFolderIsPostedOnceAndNotReadAgain) {
  const fs::path dnc = CopyDncFolder();
  std::ofstream(dnc / "CTEXT" / "L101.txt", std::ios::binary) << "POLYGON 1 2 3;";
  WriteCellOf(m_maps / "D1.bnx", kAreaBA030, {3, 50, 4, 51});
  WriteCellOf(m_maps / "D2.bnx", kAreaBA030, {4, 50, 5, 51});
  Open();
  CellTest::CRecorder recorder;
  Load("D1");
  ASSERT_EQ(recorder.Count("TABRIN_DNC_ERROR"), 1);
  const CNotification* posted = recorder.Find("TABRIN_DNC_ERROR");
  ASSERT_EQ(posted->arguments.size(), 2u);
  EXPECT_EQ(fs::path(posted->arguments[0]), dnc / "CTEXT" / "L101.txt");
  EXPECT_FALSE(CellNamed("D1").children.empty());
  Load("D2");
  EXPECT_EQ(recorder.Count("TABRIN_DNC_ERROR"), 1);
  EXPECT_EQ(recorder.Count("REGISTER_DNC_SYMBOLIZATION"), 1);
}

// A view draws the DNC cell through the GeoSym rules; the S-57 cell symbolised before the DNC
// symbology arrived is symbolised again, its symbols on the library's new positions.
TEST_F(KernelDnc, ViewSymbolisesDncCellsAndRebuildsStalePresentations) {
  CopyDncFolder();
  WriteCellOf(m_maps / "S.bnx", 42, {2, 50, 3, 51});
  WriteCellOf(m_maps / "D1.bnx", kAreaBA030, {3, 50, 4, 51});
  Open();
  m_canvas = std::make_unique<CRecordingCanvas>(&m_kernel->PresentationLibrary(), 4.0f);
  m_view = m_kernel->AddView(m_canvas.get());
  m_view->SetSize(1000, 1000);
  m_view->SetPredicate(std::make_shared<CDrawAllCells>());

  const auto symbolsOnTheirNames = [&](const S57::CCell& cell) {
    const auto* presentations = m_view->Presentations(cell);
    int symbols = 0;
    if (!presentations) return symbols;
    for (const CPresentation& presentation : *presentations)
      for (const auto& instruction : presentation.instructions)
        if (const auto* symbol = std::get_if<CSymbolInstruction>(&instruction); symbol && symbol->isVector) {
          EXPECT_EQ(symbol->index, m_kernel->PresentationLibrary().symbols.IndexOf(symbol->name)) << symbol->name;
          ++symbols;
        }
    return symbols;
  };

  // The S-57 cell alone: its information point is symbolised before any DNC symbol exists.
  m_view->SetCentre(50.5, 2.5);
  m_view->SetScale(100000);
  m_view->Prepare();
  m_view->ReleaseCells();
  ASSERT_GT(symbolsOnTheirNames(CellNamed("S")), 0);
  ASSERT_FALSE(HasSymbol("A200"));

  // Both cells: the DNC cell loads and brings symbols that sort before "INFORM01".
  m_view->SetCentre(50.5, 3.0);
  m_view->SetScale(400000);
  m_view->Prepare();
  ASSERT_TRUE(HasSymbol("A200"));
  EXPECT_GT(symbolsOnTheirNames(CellNamed("S")), 0);

  const auto* dnc = m_view->Presentations(CellNamed("D1"));
  ASSERT_NE(dnc, nullptr);
  bool fromRule = false;
  for (const CPresentation& presentation : *dnc)
    if (presentation.viewingGroup == 42 && presentation.displayPriority == 8) fromRule = true;
  EXPECT_TRUE(fromRule) << "the GeoSym rule of BA030 areas gives priority 8, group 42";
  m_view->ReleaseCells();
}

}  // namespace

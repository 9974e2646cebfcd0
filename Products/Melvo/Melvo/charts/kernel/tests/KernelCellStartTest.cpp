// The start of each cell's symbolisation in a kernel view: what the procedure sets gather or
// index while one cell is symbolised never reaches another cell, nor the same cell symbolised
// again after it changed.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "FeatureHelpers.h"
#include "KernelTestSupport.h"
#include "RecordingCanvas.h"
#include "TabrinView.h"

using namespace Vyk;
using namespace Vyk::KernelTest;
namespace fs = std::filesystem;

namespace {

// One look-up entry of the presentation library: class, primitive, display style, instruction.
std::string Lookup(int id, const std::string& objectClass, char primitive, const std::string& instruction) {
  char head[32];
  std::snprintf(head, sizeof head, "LU%05dNIL%-6s%c00005O", id, objectClass.c_str(), primitive);
  return Field("0001", "") + Field("LUPT", head + std::string("PAPER_CHART") + US) + Field("ATTC", US) +
         Field("INST", instruction + US) + Field("DISC", "DISPLAYBASE" + US) + Field("LUCM", "12210" + US) +
         "****\r\n";
}

// What a probe procedure found under each underwater rock: the depth area (null: none).
std::vector<const S57::CFeature*>& ProbeResults() {
  static std::vector<const S57::CFeature*> results;
  return results;
}

void DepthAreaProbe(const S57::CFeature& feature, CPresentation&) {
  const auto* point = dynamic_cast<const S57::CPoint*>(&feature);
  if (!point || !point->node || !CurrentCell()) return;
  ProbeResults().push_back(FindDepthAreaAtPoint(*CurrentCell(), {point->node->x, point->node->y}));
}

constexpr uint32_t kBridge = 11, kDepthArea = 42, kRock = 153, kVerclr = 181;

class KernelCellStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKernelState();
    ProbeResults().clear();
    fs::create_directories(m_maps);
    // The probe is a procedure of its own, known before the library names it.
    SymbolizationRegistry::InstanceForRegistration().ProcedureSlot("TESTDA01") = &DepthAreaProbe;
  }
  void TearDown() override {
    m_view.reset();
    m_kernel.reset();
    SymbolizationRegistry::Instance().Reset();
    CNotifier::ResetInstance();
  }
  void Open() {
    const std::string library = (m_folder.Path() / "rules.dai").string();
    WriteText(library, Palette("DAY") + Lookup(1, "BRIDGE", 'A', "CS(BRIDGEI1)") + Lookup(2, "UWTROC", 'P', "CS(TESTDA01)"));
    CTestInit init(m_folder.Path());
    init.sources = {library};
    init.data = m_maps.string() + "/";
    m_kernel = std::make_unique<CTabrin>(init);
    m_kernel->ScanCells();
    m_canvas = std::make_unique<CRecordingCanvas>(&m_kernel->PresentationLibrary(), 4.0f);
    m_view = m_kernel->AddView(m_canvas.get());
    m_view->SetSize(2000, 2000);
    m_view->SetPredicate(std::make_shared<CDrawAllCells>());
    m_view->SetCentre(50.5, 3.0);
    m_view->SetScale(500000);
  }
  S57::CCell& CellNamed(const std::string& stem) {
    for (S57::CCell& cell : m_kernel->CellManager())
      if (fs::path(cell.sourcePath).stem() == stem) return cell;
    throw std::runtime_error("no cell " + stem);
  }
  // The bare-edge presentations cached for the cell; each must name an edge of the cell.
  int BareEdges(const S57::CCell& cell) {
    const auto* presentations = m_view->Presentations(cell);
    if (!presentations) return -1;
    int count = 0;
    for (const CPresentation& p : *presentations) {
      if (!p.edge) continue;
      ++count;
      bool own = false;
      for (const auto& [id, edge] : cell.edges) own = own || &edge == p.edge;
      EXPECT_TRUE(own) << "an edge of another cell in " << cell.sourcePath;
      EXPECT_EQ(p.feature, nullptr);
      EXPECT_EQ(p.viewingGroup, 12210u);
    }
    return count;
  }

  Vyk::Test::CTempFolder m_folder{"kernel-cell-start"};
  fs::path m_maps = m_folder.Path() / "maps";
  std::unique_ptr<CTabrin> m_kernel;
  std::unique_ptr<CRecordingCanvas> m_canvas;
  std::shared_ptr<CTabrin::CView> m_view;
};

// The bridge edges the Inland procedures gather belong to the cell being symbolised: the cell
// with a bridge draws its outline, the cell beside it gets none of it, and symbolising again
// gives the same edges, not twice as many.
TEST_F(KernelCellStart, BridgeEdgesStayWithTheirOwnCell) {
  WriteCell((m_maps / "A.bnx").string(), {2, 50, 3, 51}, 50000, [](S57::CCell& cell) {
    CellTest::AddBoxArea(cell, kBridge, {2.2, 50.2, 2.4, 50.4}).attributes[kVerclr] = 10.0f;
  });
  WriteCell((m_maps / "B.bnx").string(), {3, 50, 4, 51}, 50000, [](S57::CCell& cell) {
    CellTest::AddDepthArea(cell, {3.2, 50.2, 3.4, 50.4}, 5.0f, 10.0f);
  });
  Open();
  for (const char* round : {"first", "again"}) {
    SCOPED_TRACE(round);
    m_view->Invalidate();
    m_view->Prepare();
    ASSERT_EQ(m_view->PreparedCells().size(), 2u);
    EXPECT_EQ(BareEdges(CellNamed("A")), 1);
    EXPECT_EQ(BareEdges(CellNamed("B")), 0);
    m_view->ReleaseCells();
  }
}

// A cell changed where it lies (as a cell reloaded at the same place in memory is): the depth
// searches of the next symbolisation see the cell as it is, not as it was indexed before.
TEST_F(KernelCellStart, DepthSearchesSeeTheCellAsItIsNow) {
  WriteCell((m_maps / "A.bnx").string(), {2, 50, 3, 51}, 50000, [](S57::CCell& cell) {
    CellTest::AddDepthArea(cell, {2.7, 50.4, 2.9, 50.6}, 20.0f, 30.0f);
    const uint32_t id = 900;
    S57::NodeRecord& node = cell.isolatedNodes[id];
    node.recordId = id;
    node.recordVersion = 1;
    node.kind = S57::NodeIsolated;
    node.x = 2.3;
    node.y = 50.5;
    auto& rock = static_cast<S57::CPoint&>(**cell.AddNewPoint());
    rock.objectClass = kRock;
    rock.recordId = static_cast<uint32_t>(cell.children.size());
    rock.node = &node;
  });
  Open();
  m_view->Prepare();
  ASSERT_EQ(ProbeResults().size(), 1u);
  EXPECT_EQ(ProbeResults()[0], nullptr) << "the depth area lies east of the rock";
  m_view->ReleaseCells();

  // The depth area moves under the rock; its edges and nodes stay the same records.
  S57::CCell& cell = CellNamed("A");
  ASSERT_TRUE(S57::CCellManager::IsLoaded(cell));
  const S57::CFeature* depthArea = nullptr;
  for (const auto& feature : cell.children)
    if (feature->objectClass == kDepthArea) depthArea = feature.get();
  ASSERT_NE(depthArea, nullptr);
  for (const auto& ring : static_cast<const S57::CArea*>(depthArea)->rings)
    for (const auto& reference : ring) {
      reference.edge->startNode->x -= 0.5;
      for (auto& point : reference.edge->points) point.x -= 0.5;
    }
  m_view->Invalidate();
  m_view->Prepare();
  ASSERT_EQ(ProbeResults().size(), 2u);
  EXPECT_EQ(ProbeResults()[1], depthArea);
}

}  // namespace

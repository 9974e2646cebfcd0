// Truncated and bit-flipped S-58 cells go through reading, repair, the drawing context, the
// renderer and the label renderer without a crash or a hang: whatever the reader accepts is
// drawn or left out, never trusted blindly.

#include <gtest/gtest.h>

#include <filesystem>

#include "Catalog.h"
#include "FeatureRepair.h"
#include "LabelRenderer.h"
#include "RecordingCanvas.h"
#include "S57Reader.h"
#include "SimplePresentations.h"
#include "TempFolder.h"
#include "TestData.h"

namespace Vyk {
namespace {

struct Damage {
  const char* name;
  double keep;    // truncate to this fraction of the file (1: whole)
  int flips;      // bit flips spread over the file
  unsigned seed;  // where the flips fall
};

class DamagedCell : public testing::TestWithParam<Damage> {
 protected:
  void SetUp() override {
    S57::CCatalog::ResetInstance();
    S57::CCatalog::Instance()->ReadGdalCatalogs(Vyk::Test::TestDataFile("s57catalog"));
  }
  void TearDown() override { S57::CCatalog::ResetInstance(); }
};

TEST_P(DamagedCell, IsReadRepairedAndDrawnWithoutCrashing) {
  const auto& damage = GetParam();
  auto bytes = Vyk::Test::ReadBytes(Vyk::Test::TestDataFile("s57/S-58/AA400002/AA400002.000"));
  bytes.resize(static_cast<std::size_t>(bytes.size() * damage.keep));
  unsigned state = damage.seed;
  for (int i = 0; i < damage.flips && !bytes.empty(); ++i) {
    state = state * 1103515245u + 12345u;
    bytes[(state >> 8) % bytes.size()] ^= static_cast<uint8_t>(1u << ((state >> 4) & 7));
  }
  Vyk::Test::CTempFolder folder("chartrender");
  const std::string path = folder.File("AA400002.000");
  Vyk::Test::WriteBytes(path, bytes);

  S57::CCell cell;
  try {
    CS57Reader reader(cell);
    reader.Read(path);
  } catch (const std::exception&) {
    return;  // refused with an error: the reader's tests check the message
  }
  cell.CrossReferenceEdges();
  FixCellGeometry(cell);
  const C2DTransform transform = Vyk::Test::FitTransform(cell, 1920, 1080);
  Cad::CAreaSet clip;
  Cad::Ring view;
  view.points = {{0, 0}, {1920, 0}, {1920, 1080}, {0, 1080}};
  clip.rings.push_back(view);
  CCellDrawingContext context;
  BuildDrawingContext(context, cell, transform, clip);
  CPresentationLibrary library;
  library.palettes.GetOrInsert("DAY").GetOrInsert("DEPDW");
  CRecordingCanvas canvas(&library, 3.78f);
  const auto presentations = Vyk::Test::SimplePresentations(cell);
  CEdgeOwnershipMarker marker(context);
  for (const auto& presentation : presentations) marker.Mark(presentation);
  CRenderer renderer(&canvas);
  renderer.SetDrawingContext(&context);
  renderer.SetMerge(true);
  for (const auto& presentation : presentations) renderer.Render(presentation);
  renderer.Flush();
  CLabelRenderer labels(renderer, 0.0f);
  for (const auto& presentation : presentations) labels.Render(presentation);
  // The undamaged cell really is drawn.
  if (damage.keep == 1.0 && damage.flips == 0) {
    EXPECT_GT(presentations.size(), 100u);
    EXPECT_GT(canvas.Calls().size(), 300u);
  }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedCell,
                         testing::Values(Damage{"Whole", 1.0, 0, 1}, Damage{"Tenth", 0.1, 0, 1}, Damage{"Half", 0.5, 0, 1},
                                         Damage{"AlmostWhole", 0.97, 0, 1}, Damage{"OneFlip", 1.0, 1, 7},
                                         Damage{"TenFlips", 1.0, 10, 11}, Damage{"HundredFlips", 1.0, 100, 13},
                                         Damage{"FlippedAndCut", 0.8, 20, 17}, Damage{"ManyFlipsA", 1.0, 40, 23},
                                         Damage{"ManyFlipsB", 1.0, 40, 29}, Damage{"ManyFlipsC", 1.0, 40, 31}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vyk

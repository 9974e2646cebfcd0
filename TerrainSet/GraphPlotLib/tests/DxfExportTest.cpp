// DXF entities to chart elements: hand-made drawings through ReadData and Export.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChartPlots.h"
#include "TempFolder.h"

namespace {

// Builds DXF drawings from lists of group codes and values and checks the chart elements made from
// them. The fixture's Read wraps the header, block and entity groups of a test in a complete file
// with two fixed layers, reads it and exports it once with RefreshChartPlots. A further refresh
// adds to the lists already there, so a test that changes layers or filters must either clear
// first or count both passes.
std::string Groups(const std::vector<std::pair<int, std::string>>& groups) {
  std::string out;
  for (const auto& [code, value] : groups) out += std::to_string(code) + "\r\n" + value + "\r\n";
  return out;
}

using G = std::vector<std::pair<int, std::string>>;

const G kLayers = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {70, "2"},
                   {0, "LAYER"},   {2, "0"},      {70, "0"},    {62, "7"},    {6, "CONTINUOUS"},
                   {0, "LAYER"},   {2, "Hidden"}, {70, "0"},    {62, "-3"},   {6, "CONTINUOUS"},
                   {0, "ENDTAB"},  {0, "ENDSEC"}};

// Colour 256 stands for "by layer", so the entity takes the colour of the layer named in group 8.
G Line(const std::string& layer, int colour, double x1, double y1, double z1, double x2, double y2, double z2) {
  return {{0, "LINE"}, {8, layer}, {62, std::to_string(colour)}, {10, std::to_string(x1)}, {20, std::to_string(y1)},
          {30, std::to_string(z1)}, {11, std::to_string(x2)}, {21, std::to_string(y2)}, {31, std::to_string(z2)}};
}

class DxfExport : public testing::Test {
 protected:
  // Reads a drawing of the given header, blocks and entities into a fresh container.
  ChartPlots& Read(const G& header, const G& blocks, const G& entities) {
    G all;
    all.insert(all.end(), {{0, "SECTION"}, {2, "HEADER"}});
    all.insert(all.end(), header.begin(), header.end());
    all.push_back({0, "ENDSEC"});
    all.insert(all.end(), kLayers.begin(), kLayers.end());
    all.insert(all.end(), {{0, "SECTION"}, {2, "BLOCKS"}});
    all.insert(all.end(), blocks.begin(), blocks.end());
    all.insert(all.end(), {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
    all.insert(all.end(), entities.begin(), entities.end());
    all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    const std::string path = m_folder.File("drawing.dxf");
    Vyk::Test::WriteText(path, Groups(all));
    // Replaces the container of an earlier Read, so a reference returned by that call must not be
    // used afterwards.
    m_plots = std::make_unique<ChartPlots>();
    m_plots->DxfStore().SetStartDelay(0);
    EXPECT_EQ(m_plots->ReadDXFChartData(path.c_str()), 1) << m_plots->DxfStore().GetReadError();
    m_plots->RefreshChartPlots();
    return *m_plots;
  }
  Vyk::Test::CTempFolder m_folder{"dxfexport"};
  std::unique_ptr<ChartPlots> m_plots;
};

G Cat(std::initializer_list<G> parts) {
  G out;
  for (const G& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

TEST_F(DxfExport, LineColoursAndHiddenLayers) {
  ChartPlots& plots = Read({}, {}, Cat({Line("0", 8, 0, 0, 0, 1, 1, 0), Line("0", 1, 0, 0, 0, 1, 1, 0),
                                        Line("Hidden", 256, 0, 0, 0, 1, 1, 0), Line("0", 256, 0, 0, 0, 1, 1, 0)}));
  ASSERT_EQ(plots.SegmentList().size(), 3u);
  EXPECT_EQ(plots.SegmentList()[0]->StoredColour(), 0u);         // 8 draws black
  EXPECT_EQ(plots.SegmentList()[1]->StoredColour(), 0x0000FFu);  // 1 is red
  EXPECT_EQ(plots.SegmentList()[2]->StoredColour(), 0xFFFFFFu);  // by layer "0": 7
  std::vector<tagLAYER_DATA> layers;
  plots.GetDXFLayers(layers);
  for (auto& l : layers) l.visible = true;
  plots.SetDXFLayers(layers);
  plots.RefreshChartPlots();
  // The refresh appends all four lines to the three already drawn: 3 + 4 = 7. Index 5 is therefore
  // the third line of the second pass, the one on layer "Hidden".
  ASSERT_EQ(plots.SegmentList().size(), 7u);
  EXPECT_EQ(plots.SegmentList()[5]->StoredColour(), DxfColourRef(3));  // the hidden layer's colour, positive
}

TEST_F(DxfExport, UcsOriginShiftsEveryElementAndFlatFilter) {
  ChartPlots& plots =
      Read({{9, "$UCSORG"}, {10, "100"}, {20, "200"}, {30, "0"}}, {}, Line("0", 1, 0, 0, 0, 1, 1, 0));
  ASSERT_EQ(plots.SegmentList().size(), 1u);
  // The UCS origin is subtracted: 0 - 100 = -100 and 1 - 100 = -99.
  EXPECT_EQ(plots.SegmentList()[0]->Xs(), (std::vector<double>{-100, -99}));
  EXPECT_EQ(plots.SegmentList()[0]->Ys(), (std::vector<double>{-200, -199}));
  _FILTER_ENTITY filter;
  filter.onlyFlat = 1;
  ChartPlots& flat = Read({}, {}, Cat({Line("0", 1, 0, 0, 0, 1, 1, 1), Line("0", 1, 0, 0, 0, 1, 1, 0)}));
  flat.SetDXFEntFilter(filter);
  // Read has already exported both lines without the filter. Unless they are cleared, they would
  // be counted together with the one flat line.
  flat.CleanUp();
  flat.RefreshChartPlots();
  EXPECT_EQ(flat.SegmentList().size(), 1u);
}

TEST_F(DxfExport, LightWeightPolylines) {
  auto lw = [](int closed, int vertices) {
    G g = {{0, "LWPOLYLINE"}, {8, "0"}, {62, "1"}, {90, std::to_string(vertices)}, {70, std::to_string(closed)}};
    for (int i = 0; i < vertices; ++i) g.insert(g.end(), {{10, std::to_string(i)}, {20, std::to_string(i * i)}});
    return g;
  };
  // The open polyline of two vertices produces no segment, so index 0 is the closed one, whose
  // first vertex is repeated as the fourth. The long one is split in two.
  ChartPlots& plots = Read({}, {}, Cat({lw(0, 2), lw(1, 3), lw(0, 40000)}));
  ASSERT_EQ(plots.SegmentList().size(), 3u);
  const auto& closed = *plots.SegmentList()[0];
  ASSERT_EQ(closed.Count(), 4);
  EXPECT_EQ(closed.Xs().front(), closed.Xs().back());
  EXPECT_EQ(plots.SegmentList()[1]->Count(), 32767);
  // The second part begins with the last vertex of the first, number 32766, so it holds 40000 -
  // 32767 + 1 = 7234 points.
  EXPECT_EQ(plots.SegmentList()[2]->Count(), 40000 - 32767 + 1);
  EXPECT_EQ(plots.SegmentList()[2]->Xs().front(), 32766.0);
}

TEST_F(DxfExport, BlocksInsertedWithBaseAndScale) {
  const G block = Cat({{{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "1"}, {20, "1"}, {30, "0"}},
                       Line("0", 1, 0, 0, 0, 1, 0, 0),
                       {{0, "ENDBLK"}}});
  const G insert = {{0, "INSERT"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockReference"}, {2, "B"},
                    {10, "10"},    {20, "20"},          {30, "0"}, {41, "2"},  {42, "2"},  {43, "2"}};
  ChartPlots& plots = Read({}, block, Cat({insert, insert}));
  // The line inside the block is not drawn by itself; each of the two inserts draws it once.
  ASSERT_EQ(plots.SegmentList().size(), 2u);
  EXPECT_EQ(plots.SegmentList()[0]->Xs(), (std::vector<double>{11, 13}));
  EXPECT_EQ(plots.SegmentList()[0]->Ys(), (std::vector<double>{21, 21}));
}

TEST_F(DxfExport, TextRotationIsNegated) {
  const G text = {{0, "TEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "2.5"}, {1, "Quay"}, {50, "30"}};
  ChartPlots& plots = Read({}, {}, text);
  ASSERT_EQ(plots.TextList().size(), 1u);
  EXPECT_EQ(plots.TextList()[0]->Angle(), -30.0);
  EXPECT_EQ(plots.TextList()[0]->Text(), "Quay");
  // The entity has no group 7, so the style name falls back to the default.
  EXPECT_EQ(plots.TextList()[0]->StyleName(), "STANDARD");
}

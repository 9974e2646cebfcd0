// The depth-area merge on hand-made cells: zone boundaries and keys, the groups handed to the
// ring assembly, the contours and spatial records that go, and when a settings change calls for
// merging anew.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CellTestSupport.h"
#include "MergeDepare.h"
#include "TestNames.h"

namespace Vyk {
namespace {

using S57::CMergeDepare;

CKernelSettings Shades(float intertidal, float shallow, float safety, float deep, bool two = false, float tide = 0) {
  CKernelSettings s;
  s.m_dIntertidalContour = intertidal;
  s.m_dShallowContour = shallow;
  s.m_dSafetyContour = safety;
  s.m_dDeepContour = deep;
  s.m_bShowTwoShades = two;
  s.m_dTide = tide;
  return s;
}

S57::CArea DepthArea(AttributeValue drval1, AttributeValue drval2) {
  S57::CArea area;
  area.objectClass = 42;
  area.attributes[87] = drval1;
  area.attributes[88] = drval2;
  return area;
}

struct KeyCase {
  std::string name;
  CKernelSettings settings;
  std::vector<std::pair<float, float>> areas;
  std::vector<int> keys;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class ZoneKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ZoneKeys, AreasShareAKeyExactlyWhenTheirShallowEndsShareAZone) {
  CMergeDepare merge;
  merge.AddSettingsSource(&GetParam().settings);
  merge.RecomputeZoneBoundaries();
  std::vector<int> keys;
  for (const auto& [d1, d2] : GetParam().areas) keys.push_back(merge.ZoneKey(DepthArea(d1, d2)));
  EXPECT_EQ(keys, GetParam().keys);
}

const KeyCase kKeys[] = {
    // 0-2 and 2-5 share zone 1; 5-10 begins on the boundary 5 and belongs above it.
    {"four shades", Shades(0, 5, 20, 25), {{0, 2}, {2, 5}, {5, 10}, {10, 20}, {25, 50}}, {1, 1, 2, 2, 4}},
    // Shallow and deep contours are no boundaries: 5-10 and 10-20 share a zone.
    {"two shades", Shades(0, 5, 20, 25, true), {{0, 2}, {5, 10}, {10, 20}, {20, 30}}, {1, 1, 1, 2}},
    // The tide moves every boundary: 4 is a boundary now.
    {"tide of one metre", Shades(0, 5, 20, 25, false, 1), {{-1, 0}, {3, 4}, {4, 6}}, {1, 1, 2}},
    // A depth range of one value stays in the zone below its boundary.
    {"zero-width range", Shades(0, 5, 20, 25), {{5, 5}, {5, 5.0004f}}, {1, 1}},
    // Rounded to 0.001 before it is compared: 4.9996 is the boundary 5.
    {"rounding", Shades(0, 5, 20, 25), {{4.9996f, 6}, {4.9994f, 6}}, {2, 1}},
};

INSTANTIATE_TEST_SUITE_P(Table, ZoneKeys, ::testing::ValuesIn(kKeys), Vyk::Test::NameOfCase());

TEST(MergeDepare, MissingOrTextDepthsFallBelowEveryBoundary) {
  const CKernelSettings settings = Shades(0, 5, 20, 25);
  CMergeDepare merge;
  merge.AddSettingsSource(&settings);
  merge.RecomputeZoneBoundaries();
  S57::CArea bare;
  bare.objectClass = 42;
  EXPECT_EQ(merge.ZoneKey(bare), 0);
  EXPECT_EQ(merge.ZoneKey(DepthArea(std::string("5"), 10.0f)), 0);
  EXPECT_EQ(merge.ZoneKey(DepthArea(5.0f, int32_t(10))), 2);
  // d2 defaults to d1 + 0.01.
  EXPECT_TRUE(merge.SeenDepths().contains(-1.0f));
  EXPECT_TRUE(merge.SeenDepths().contains(-1.0f + 0.01f));
  EXPECT_TRUE(merge.SeenDepths().contains(5.0f + 0.01f));
}

TEST(MergeDepare, RoundingIsHalfAwayFromZero) {
  EXPECT_EQ(S57::Round3(2.0006), 2.001f);
  EXPECT_EQ(S57::Round3(-2.0006), -2.001f);
  EXPECT_EQ(S57::Round3(2.0004), 2.0f);
  EXPECT_EQ(S57::Round3(-2.0004), -2.0f);
}

TEST(MergeDepare, BoundariesFromEverySourceAndContoursHiddenOnlyWhenAllHideThem) {
  CMergeDepare merge;
  merge.RecomputeZoneBoundaries();
  EXPECT_TRUE(merge.ZoneBoundaries().empty());
  EXPECT_TRUE(merge.ContoursHidden());
  CKernelSettings a = Shades(0, 2, 10, 20), b = Shades(0, 2, 30, 20, true);
  a.m_HiddenGroups.insert(33020);
  merge.AddSettingsSource(&a);
  merge.AddSettingsSource(&a);
  merge.AddSettingsSource(&b);
  merge.RecomputeZoneBoundaries();
  EXPECT_EQ(merge.ZoneBoundaries(), (std::set<float>{0, 2, 10, 20, 30}));
  EXPECT_FALSE(merge.ContoursHidden());
  merge.RemoveSettingsSource(&b);
  merge.RecomputeZoneBoundaries();
  EXPECT_TRUE(merge.ContoursHidden());
}

// A cell of four depth areas side by side, a contour on the boundary of the first, a contour
// on an edge of its own, and a sounding node that no feature uses.
class MergeCell : public ::testing::Test {
 protected:
  void SetUp() override {
    CellTest::SetHeader(m_cell, 5, 10000, {0, 0, 4, 1});
    const float depths[][2] = {{0, 2}, {2, 5}, {5, 10}, {10, 20}};
    for (int i = 0; i < 4; ++i) CellTest::AddDepthArea(m_cell, {double(i), 0, double(i + 1), 1}, depths[i][0], depths[i][1]);
    AddContour(FirstAreaEdge());
    S57::NodeRecord* a = CellTest::AddNode(m_cell, 10, 10);
    S57::NodeRecord* b = CellTest::AddNode(m_cell, 11, 10);
    AddContour(CellTest::AddEdge(m_cell, a, {}, b));
    m_cell.isolatedNodes[99].recordId = 99;
    m_cell.CrossReferenceEdges();
  }
  S57::EdgeRecord* FirstAreaEdge() {
    return static_cast<S57::CArea&>(*m_cell.children[0]).rings[0][0].edge;
  }
  void AddContour(S57::EdgeRecord* edge) {
    auto& line = static_cast<S57::CLine&>(**m_cell.AddNewLine());
    line.objectClass = 43;
    line.recordId = 100 + static_cast<uint32_t>(m_cell.children.size());
    line.edges.push_back({edge, S57::OrientationForward, S57::UsageExterior, false});
  }
  std::vector<uint32_t> Classes() const {
    std::vector<uint32_t> classes;
    for (const auto& f : m_cell.children) classes.push_back(f->objectClass);
    return classes;
  }
  S57::CCell m_cell;
};

TEST_F(MergeCell, EachZoneGoesToTheAssemblyAndWhatItAssembledReplacesTheGroup) {
  const CKernelSettings settings = Shades(0, 5, 20, 25);
  CMergeDepare merge;
  merge.AddSettingsSource(&settings);
  merge.RecomputeZoneBoundaries();
  std::vector<std::vector<uint32_t>> groups;
  bool repaired = false;
  merge.SetGeometryRepair([&](S57::CCell&) { repaired = true; });
  merge.SetRingAssembly([&](const std::vector<const S57::CArea*>& areas) {
    std::vector<uint32_t> ids;
    for (const auto* area : areas) ids.push_back(area->recordId);
    groups.push_back(ids);
    std::vector<std::unique_ptr<S57::CArea>> assembled;
    if (areas.size() > 1) {  // unites a group of several into one area with the first's rings
      assembled.push_back(std::make_unique<S57::CArea>(*areas.front()));
      assembled.back()->recordId = 500;
    }
    return assembled;
  });
  merge.Customize(m_cell);
  EXPECT_TRUE(repaired);
  // Keys: 0-2 and 2-5 zone 1, 5-10 and 10-20 zone 2.
  EXPECT_EQ(groups, (std::vector<std::vector<uint32_t>>{{1, 2}, {3, 4}}));
  // Both groups replaced by their assembled areas, appended at the end; contours stay (shown).
  EXPECT_EQ(Classes(), (std::vector<uint32_t>{43, 43, 42, 42}));
  // The spatial records of the areas that went and the unused node are gone.
  // The kept areas use the first and third area's edges, the lone contour its own.
  EXPECT_EQ(m_cell.edges.size(), 3u);
  EXPECT_TRUE(m_cell.isolatedNodes.empty());
  EXPECT_EQ(m_cell.connectedNodes.size(), 4u);
}

TEST_F(MergeCell, HiddenContoursOffEveryDepthBoundaryGoWithTheirRecords) {
  CKernelSettings settings = Shades(0, 5, 20, 25);
  settings.m_HiddenGroups.insert(33020);
  CMergeDepare merge;
  merge.AddSettingsSource(&settings);
  merge.RecomputeZoneBoundaries();
  ASSERT_TRUE(merge.ContoursHidden());
  merge.Customize(m_cell);  // no assembly: areas as they are
  EXPECT_EQ(Classes(), (std::vector<uint32_t>{42, 42, 42, 42, 43}));
  EXPECT_EQ(m_cell.edges.size(), 4u);
  EXPECT_EQ(m_cell.connectedNodes.size(), 4u);
  // Every kept edge knows its users again.
  EXPECT_EQ(FirstAreaEdge()->users.size(), 2u);
}

TEST(MergeDepare, SettingsChangedLooksFromNewBoundariesToOldOnes) {
  CKernelSettings settings = Shades(0, 5, 20, 25);
  CMergeDepare merge;
  merge.AddSettingsSource(&settings);
  merge.RecomputeZoneBoundaries();
  const auto see = [&](std::initializer_list<float> depths) {
    for (float d : depths) merge.ZoneKey(DepthArea(d, d));
  };
  see({0, 2, 5, 10, 30});
  // No seen depth in [20, 21): every new boundary finds an old one at its place.
  settings.m_dSafetyContour = 21;
  EXPECT_FALSE(merge.SettingsChanged());
  // 20 seen; from 21 the next seen depth is 25 = the deep contour's place: still false.
  see({20, 25});
  settings.m_dSafetyContour = 20;
  merge.SettingsChanged();
  settings.m_dSafetyContour = 21;
  EXPECT_FALSE(merge.SettingsChanged());
  // A boundary at 1 parts 0 from 2, where no old boundary did.
  settings.m_dSafetyContour = 1;
  EXPECT_TRUE(merge.SettingsChanged());
  // Hiding the contours everywhere changes the flag.
  settings.m_HiddenGroups.insert(33020);
  EXPECT_TRUE(merge.SettingsChanged());
  EXPECT_FALSE(merge.SettingsChanged());
}

}  // namespace
}  // namespace Vyk

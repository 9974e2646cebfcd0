/*
 * Checks the contour records on a small square cell whose edges the tests load with depth areas,
 * contours, land and water. The fixture fills the shared symbolisation registry with known
 * colours, label symbols and settings; Add places a feature on given edges, and Run builds the
 * edges' user lists before symbolising. A table of cases covers which edges count as safety
 * contour, looking only at the number of such records. The remaining tests check record values,
 * order, line patterns and labels.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CellFixture.h"
#include "DepthContours.h"
#include "PresentationLibrary.h"
#include "PresentationSettings.h"
#include "S52Procedures.h"
#include "SymbolizationRegistry.h"

namespace Vyk::S57::Test {
namespace {

// Two different numbers, so that a record drawn in the other contour's colour fails.
constexpr int32_t SafetyColour = 7;
constexpr int32_t ContourColour = 8;

// One user of the shared edge 10: its class, whether it is an area (else a line), and an
// optional float attribute (DRVAL1 for areas, VALDCO for contours).
struct User {
  // The defaults let the tables stay short: {71} is an area without a value, {43, false, 10.0f} a
  // contour line at 10.
  User(uint32_t objectClass_, bool area_ = true, std::optional<float> value_ = std::nullopt)
      : objectClass(objectClass_), area(area_), value(value_) {}
  uint32_t objectClass;
  bool area;
  std::optional<float> value;
};

class DepthContours : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& registry = SymbolizationRegistry::Instance();
    registry.Reset();
    RegisterS52Symbolization();
    // Every depth-label symbol, as empty drawings, so labels show as symbol instructions.
    for (int position = 0; position <= 9; ++position)
      for (int digit = 0; digit <= 9; ++digit)
        library.symbols.GetOrInsert("SAFCON" + std::to_string(position) + std::to_string(digit));
    // The registry is handed the addresses of this fixture's members but outlives it, which is why
    // TearDown resets it.
    registry.SetPresentationLibrary(&library);
    registry.colourIndices[DEPSC] = SafetyColour;
    registry.colourIndices[DEPCN] = ContourColour;
    registry.SetSettings(&settings);
    BuildSquare(cell);
  }
  void TearDown() override { SymbolizationRegistry::Instance().Reset(); }

  // The order of calls matters: cases that depend on the first and last area expect the edge's
  // users in the order they were added.
  CFeature& Add(const User& user, std::vector<uint32_t> edges = {10}) {
    EdgeReferences references;
    for (uint32_t edge : edges) references.push_back(Ref(cell, edge));
    // Areas and lines come back as different types, so both branches are cast to the common base
    // for the conditional to yield a reference.
    CFeature& feature = user.area ? static_cast<CFeature&>(AddArea(cell, user.objectClass, {references}))
                                  : static_cast<CFeature&>(AddLine(cell, user.objectClass, references));
    // Contours (43) take the value as VALDCO, 174; all other classes take it as DRVAL1, 87.
    if (user.value) feature.attributes[user.objectClass == 43 ? 174 : 87] = *user.value;
    return feature;
  }

  std::vector<CPresentation> Run() {
    // The user lists have to be rebuilt after features are added; without them no edge has an area
    // and no safety record appears.
    cell.CrossReferenceEdges();
    std::vector<CPresentation> list;
    SymbolizeDepthContourEdges(cell, list);
    return list;
  }

  // Draws the expected label with the production routine on an empty record. Tests comparing
  // against it check which depth is labelled, not how the label looks.
  static std::vector<CInstruction> Labels(float depth) {
    CPresentation reference;
    SafetyContourLabels(reference, depth);
    return reference.instructions;
  }

  static const CLineSegment& LineOf(const CPresentation& record) {
    const auto* line = std::get_if<CLineInstruction>(&record.instructions.at(0));
    // Does not stop on failure, because GoogleTest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_NE(line, nullptr);
    EXPECT_EQ(line->segments.size(), 1u);
    return line->segments.at(0);
  }

  CPresentationLibrary library;
  PresentationSettings settings;
  CCell cell;
};

struct SafetyCase {
  std::string name;
  std::vector<User> users;
  float safety = 10.0f;
  float tide = 0.0f;
  int records;
};

class SafetyEdges : public DepthContours, public ::testing::WithParamInterface<SafetyCase> {};

TEST_P(SafetyEdges, QualifyOnTheUsersOfTheEdge) {
  const SafetyCase& c = GetParam();
  settings.m_dSafetyContour = c.safety;
  settings.m_dTide = c.tide;
  for (const User& user : c.users) Add(user);
  int safetyRecords = 0;
  // Adds one for each record of priority 8. Cases with a contour also yield a priority 5 record,
  // which must not be counted.
  for (const CPresentation& record : Run()) safetyRecords += record.displayPriority == 8;
  EXPECT_EQ(safetyRecords, c.records);
}

// Each row gives users, safety contour, tide and expected count. In TideMakesDeep, 8.5 becomes 10
// and is deep while 5 becomes 6.5 and stays shallow, so the edge counts. In DepthLineIsNoArea the
// deep side is only a line, which leaves a single area with neither land nor water beside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SafetyEdges,
    ::testing::Values(
        SafetyCase{"ShallowAndSafetyDepth", {{42, true, 5.0f}, {42, true, 10.0f}}, 10, 0, 1},
        SafetyCase{"SafetyDepthAndDeep", {{42, true, 10.0f}, {42, true, 20.0f}}, 10, 0, 0},
        SafetyCase{"BothShallow", {{42, true, 0.0f}, {42, true, 5.0f}}, 10, 0, 0},
        SafetyCase{"DeepFirstShallowSecond", {{42, true, 20.0f}, {46, true, 5.0f}}, 10, 0, 1},
        SafetyCase{"TideMakesDeep", {{42, true, 8.5f}, {42, true, 5.0f}}, 10, 1.5f, 1},
        SafetyCase{"TideMakesBothDeep", {{42, true, 8.5f}, {42, true, 20.0f}}, 10, 1.5f, 0},
        // 9.9996 rounds to 10: 9.9998 is shallow, like 5.
        SafetyCase{"SettingRoundsUp", {{42, true, 9.9998f}, {42, true, 5.0f}}, 9.9996f, 0, 0},
        // 9.9994 rounds to 9.999: 9.9992 is deep.
        SafetyCase{"SettingRoundsDown", {{42, true, 9.9992f}, {42, true, 5.0f}}, 9.9994f, 0, 1},
        SafetyCase{"ContourAtSafetyOnOneArea", {{42, true, 20.0f}, {43, false, 10.0f}}, 10, 0, 1},
        SafetyCase{"ContourWithTideAtSafety", {{42, true, 20.0f}, {43, false, 8.5f}}, 10, 1.5f, 1},
        SafetyCase{"ContourOffSafetyOnOneArea", {{42, true, 20.0f}, {43, false, 5.0f}}, 10, 0, 0},
        SafetyCase{"DeepAndLandOnly", {{42, true, 20.0f}, {71}}, 10, 0, 0},
        SafetyCase{"DeepLandAndWater", {{42, true, 20.0f}, {71}, {69}}, 10, 0, 1},
        SafetyCase{"DeepUnsurveyedAndRiver", {{42, true, 20.0f}, {154}, {114, false}}, 10, 0, 1},
        SafetyCase{"ShallowLandAndWater", {{42, true, 5.0f}, {71}, {23}}, 10, 0, 0},
        SafetyCase{"MissingDepthAgainstDeep", {{42}, {42, true, 20.0f}}, 10, 0, 1},
        SafetyCase{"JudgedOnFirstAndLast", {{42, true, 5.0f}, {42, true, 20.0f}, {42, true, 5.0f}}, 10, 0, 0},
        SafetyCase{"JudgedOnFirstAndLastDeep", {{42, true, 5.0f}, {42, true, 5.0f}, {42, true, 20.0f}}, 10, 0, 1},
        SafetyCase{"DepthLineIsNoArea", {{42, true, 5.0f}, {42, false, 20.0f}}, 10, 0, 0},
        SafetyCase{"OnlyDepthLines", {{42, false, 5.0f}, {42, false, 20.0f}}, 10, 0, 0}),
    [](const ::testing::TestParamInfo<SafetyCase>& info) { return info.param.name; });

TEST_F(DepthContours, CellWithoutDepthFeaturesLeavesListAlone) {
  Add({71});
  Add({69});
  cell.CrossReferenceEdges();
  // The list starts with a marked record to show that the function appends and neither clears nor
  // alters what is there.
  std::vector<CPresentation> list(1);
  list[0].displayPriority = 42;
  SymbolizeDepthContourEdges(cell, list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].displayPriority, 42);
}

TEST_F(DepthContours, SafetyRecordValues) {
  // Quality 4 lies in the dashed range, so the pattern of the safety line is checked along with
  // the plain values.
  cell.edges.at(10).attributes[402] = int32_t{4};
  Add({42, true, 5.0f});
  Add({42, true, 20.0f});
  const auto list = Run();
  ASSERT_EQ(list.size(), 1u);
  const CPresentation& record = list[0];
  EXPECT_EQ(record.displayPriority, 8);
  EXPECT_EQ(record.displayCategory, 0);
  EXPECT_EQ(record.viewingGroup, 13011);
  EXPECT_EQ(record.scaleMinimum, 9999999);
  EXPECT_EQ(record.overRadar, 1);
  EXPECT_TRUE(record.noScaleMinimum);
  // The record refers to the edge alone, although features decided that it is drawn.
  EXPECT_EQ(record.feature, nullptr);
  EXPECT_EQ(record.edge, &cell.edges.at(10));
  ASSERT_EQ(record.instructions.size(), 1u);  // no contour: no label
  EXPECT_EQ(LineOf(record), CLineSegment(LineDashed, SafetyColour, 2, 255));
}

TEST_F(DepthContours, ContourRecordValuesAndOrder) {
  Add({42, true, 5.0f});
  Add({42, true, 20.0f});
  CFeature& contour = Add({43, false, 10.0f});
  contour.attributes[133] = int32_t{50000};
  // A second contour on two other edges. Together with the safety edge and the first contour's
  // edge that makes four records.
  Add({43, false, 7.5f}, {11, 12});
  const auto list = Run();
  // The safety edge first, then contour 1's edge, then contour 2's edges in record-id order.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].displayPriority, 8);
  EXPECT_EQ(list[0].scaleMinimum, 9999999);
  EXPECT_TRUE(list[0].noScaleMinimum);
  for (std::size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i].displayPriority, 5);
    EXPECT_EQ(list[i].displayCategory, 2);
    EXPECT_EQ(list[i].viewingGroup, 33020);
    EXPECT_EQ(list[i].feature, nullptr);
    EXPECT_EQ(LineOf(list[i]), CLineSegment(LineSolid, ContourColour, 1, 255));
    EXPECT_EQ(list[i].instructions.size(), 1u);  // labels hidden by default
  }
  EXPECT_EQ(list[1].edge, &cell.edges.at(10));
  EXPECT_EQ(list[1].scaleMinimum, 50000);
  EXPECT_FALSE(list[1].noScaleMinimum);
  EXPECT_EQ(list[2].edge, &cell.edges.at(11));
  EXPECT_EQ(list[3].edge, &cell.edges.at(12));
  // Without SCAMIN the record keeps its initial scale minimum, which has one digit more than the
  // value set on safety records.
  EXPECT_EQ(list[2].scaleMinimum, 99999999);
  EXPECT_TRUE(list[2].noScaleMinimum);
}

TEST_F(DepthContours, ScaminOfAnotherTypeKeepsTheDefault) {
  CFeature& contour = Add({43, false, 10.0f});
  // A float where an integer is expected is read as absent, so the contour behaves as if it had no
  // SCAMIN.
  contour.attributes[133] = 50000.0f;
  const auto list = Run();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].scaleMinimum, 99999999);
  EXPECT_TRUE(list[0].noScaleMinimum);
}

TEST_F(DepthContours, PositionQualityChoosesThePattern) {
  struct Case {
    const char* name;
    std::optional<AttributeValue> quapos;
    int32_t pattern;
  };
  // Tries both ends of the dashed range, 2 and 9, their outer neighbours, and values of the wrong
  // type, which must not be converted.
  const Case cases[] = {{"4", int32_t{4}, LineDashed},      {"2", int32_t{2}, LineDashed},
                        {"9", int32_t{9}, LineDashed},      {"1", int32_t{1}, LineSolid},
                        {"10", int32_t{10}, LineSolid},     {"absent", std::nullopt, LineSolid},
                        {"float 4", 4.0f, LineSolid},       {"text", std::string("4"), LineSolid}};
  Add({43, false, 10.0f});
  // Once is enough here: the loop changes only the edge's attributes, not which features use it.
  cell.CrossReferenceEdges();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cell.edges.at(10).attributes.clear();
    if (c.quapos) cell.edges.at(10).attributes[402] = *c.quapos;
    std::vector<CPresentation> list;
    SymbolizeDepthContourEdges(cell, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(LineOf(list[0]).kind, c.pattern);
  }
}

TEST_F(DepthContours, LabelsFollowViewingGroup33021) {
  Add({42, true, 20.0f});
  Add({43, false, 10.0f});
  Add({43, false}, {11});  // no VALDCO: labelled 0
  // Labels are hidden in the default settings, so the set is emptied to show them.
  settings.m_HiddenGroups.clear();
  auto list = Run();
  ASSERT_EQ(list.size(), 3u);
  const auto ten = Labels(10.0f);
  const auto zero = Labels(0.0f);
  ASSERT_FALSE(ten.empty());
  ASSERT_FALSE(zero.empty());
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Skips the line instruction, which comes first. Both the safety record and the contour's own
    // record must carry the label 10; the safety record exists only because the default safety
    // contour equals that contour's depth.
    EXPECT_EQ(std::vector<CInstruction>(list[i].instructions.begin() + 1, list[i].instructions.end()), ten);
  }
  EXPECT_EQ(std::vector<CInstruction>(list[2].instructions.begin() + 1, list[2].instructions.end()), zero);

  settings.m_HiddenGroups = {33021};
  list.clear();
  // Called directly, since Run has already built the user lists and the features have not changed.
  SymbolizeDepthContourEdges(cell, list);
  ASSERT_EQ(list.size(), 3u);
  for (const CPresentation& record : list) EXPECT_EQ(record.instructions.size(), 1u);
}

TEST_F(DepthContours, ContourWithoutValueGivesNoSafetyLabel) {
  settings.m_HiddenGroups.clear();
  Add({42, true, 5.0f});
  Add({42, true, 20.0f});
  // The areas alone make the edge qualify. The safety record stays unlabelled because the contour
  // has no value, while the contour's own record is labelled 0.
  Add({43, false});
  const auto list = Run();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].displayPriority, 8);
  EXPECT_EQ(list[0].instructions.size(), 1u);
  EXPECT_EQ(list[1].displayPriority, 5);
  EXPECT_GT(list[1].instructions.size(), 1u);
}

TEST_F(DepthContours, EdgeOfTwoContoursGetsTwoRecords) {
  // Edges are made distinct for each contour separately, so the shared one appears once for each.
  Add({43, false, 10.0f});
  Add({43, false, 20.0f});
  const auto list = Run();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].edge, list[1].edge);
}

TEST_F(DepthContours, SharedEdgeIsJudgedOnce) {
  // Two depth-area pairs over the same edge still give one safety record for it.
  Add({42, true, 5.0f}, {10, 11});
  // Edge 10 is reached through both areas but must be judged once. Edges 11 and 12 have one depth
  // area each and neither land nor water, so they give nothing.
  Add({42, true, 20.0f}, {10, 12});
  const auto list = Run();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].edge, &cell.edges.at(10));
}

}  // namespace
}  // namespace Vyk::S57::Test

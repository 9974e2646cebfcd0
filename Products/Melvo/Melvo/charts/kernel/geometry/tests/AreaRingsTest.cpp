#include "AreaRings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TopologyBuilder.h"

namespace Vyk {
namespace {

using Test::Ids;
using Test::NotificationRecorder;
using Test::TopologyBuilder;
using testing::ElementsAre;
using V = std::vector<int>;

constexpr int DRVAL1 = 87;
constexpr int DRVAL2 = 88;
constexpr int32_t I = S57::UsageInterior;

// Two squares side by side in chart coordinates (x east, y north), both clockwise:
//   A: 1 (0,0) -e1-> 2 (0,10) -e2-> 3 (10,10) -e3-> 4 (10,0) -e4-> 1
//   B: 3 -e5-> 5 (20,10) -e6-> 6 (20,0) -e7-> 4, then e3 reversed back to 3.
// A also has an anticlockwise hole 7 (2,2) -e8-> 8 (4,2) -e9-> 9 (4,4) -e10-> 7.
struct SquaresFixture : testing::Test {
  TopologyBuilder topology;
  NotificationRecorder notes;
  S57::CArea a, b;

  void SetUp() override {
    topology.Node(1, 0, 0);
    topology.Node(2, 0, 10);
    topology.Node(3, 10, 10);
    topology.Node(4, 10, 0);
    topology.Node(5, 20, 10);
    topology.Node(6, 20, 0);
    topology.Node(7, 2, 2);
    topology.Node(8, 4, 2);
    topology.Node(9, 4, 4);
    topology.Edge(1, 1, 2);
    topology.Edge(2, 2, 3);
    topology.Edge(3, 3, 4);
    topology.Edge(4, 4, 1);
    topology.Edge(5, 3, 5);
    topology.Edge(6, 5, 6);
    topology.Edge(7, 6, 4);
    topology.Edge(8, 7, 8);
    topology.Edge(9, 8, 9);
    topology.Edge(10, 9, 7);
    a = topology.MakeArea(100, {{{1}, {2}, {3}, {4}}});
    b = topology.MakeArea(200, {{{5}, {6}, {7}, {-3}}});
    a.attributes[DRVAL1] = 2.0f;
    a.attributes[DRVAL2] = 5.0f;
    b.attributes[DRVAL1] = 5.0f;
    b.attributes[DRVAL2] = int32_t{10};
    a.agency = 540;
    a.fidn = 1234;
    a.fids = 7;
    a.recordVersion = 3;
    a.objectClass = 42;
  }
};

TEST_F(SquaresFixture, TwoSquaresMergeIntoOneRingOfSixEdges) {
  std::vector<std::unique_ptr<S57::CArea>> merged;
  ASSERT_TRUE(MergeAreaGroup({&a, &b}, merged));
  ASSERT_EQ(merged.size(), 1u);
  const S57::CArea& area = *merged[0];
  ASSERT_EQ(area.rings.size(), 1u);
  EXPECT_EQ(Ids(area.rings[0]), (V{1, 2, 5, 6, 7, 4}));
  EXPECT_EQ(std::get<float>(area.attributes.at(DRVAL1)), 2.0f);
  EXPECT_EQ(std::get<float>(area.attributes.at(DRVAL2)), 10.0f);
  EXPECT_EQ(area.recordId, 100u);
  EXPECT_EQ(area.recordVersion, 4);
  EXPECT_EQ(area.objectClass, 42u);
  EXPECT_EQ(area.agency, 540);
  EXPECT_EQ(area.fidn, 1234u);
  EXPECT_EQ(area.fids, 7);
  EXPECT_TRUE(notes.posted.empty());
}

TEST_F(SquaresFixture, HoleOfAnInputAreaGoesWithIt) {
  a.rings.push_back({topology.Reference({8, I}), topology.Reference({9, I}), topology.Reference({10, I})});
  std::vector<std::unique_ptr<S57::CArea>> merged;
  ASSERT_TRUE(MergeAreaGroup({&b, &a}, merged));
  ASSERT_EQ(merged.size(), 1u);
  ASSERT_EQ(merged[0]->rings.size(), 2u);
  EXPECT_EQ(Ids(merged[0]->rings[1]), (V{8, 9, 10}));
  EXPECT_EQ(merged[0]->recordId, 200u);  // the first input's identifiers
}

TEST_F(SquaresFixture, AreasSharingNoEdgeStayApart) {
  S57::CArea far = topology.MakeArea(300, {{{-10}, {-9}, {-8}}});
  far.attributes[DRVAL1] = 0.0f;
  far.attributes[DRVAL2] = 1.0f;
  std::vector<std::unique_ptr<S57::CArea>> merged;
  EXPECT_FALSE(MergeAreaGroup({&b, &far}, merged));
  EXPECT_TRUE(merged.empty());
}

struct DepthCase {
  const char* name;
  AttributeValue value;
};

class MissingDepth : public SquaresFixture, public testing::WithParamInterface<DepthCase> {};

// Depths held as unknown, deleted or text never make it through: the group is left unmerged,
// and nothing is thrown.
TEST_P(MissingDepth, GroupStaysUnmerged) {
  b.attributes[DRVAL2] = GetParam().value;
  std::vector<std::unique_ptr<S57::CArea>> merged;
  EXPECT_FALSE(MergeAreaGroup({&a, &b}, merged));
  EXPECT_TRUE(merged.empty());
  b.attributes.erase(DRVAL2);
  a.attributes[DRVAL1] = GetParam().value;
  EXPECT_FALSE(MergeAreaGroup({&a, &b}, merged));
}

INSTANTIATE_TEST_SUITE_P(Depths, MissingDepth,
                         testing::Values(DepthCase{"Unknown", UnknownValue{}}, DepthCase{"Deleted", DeletedValue{}},
                                         DepthCase{"Text", std::string("5")}, DepthCase{"List", AttributeList{5}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SquaresFixture, EmptyGroupFails) {
  std::vector<std::unique_ptr<S57::CArea>> merged;
  EXPECT_FALSE(MergeAreaGroup({}, merged));
}

TEST_F(SquaresFixture, AnticlockwiseExteriorRingBecomesAHole) {
  // The hole's edges are marked exterior; they run anticlockwise.
  EdgeReferenceList references;
  for (int id : {1, 2, 3, 4, 8, 9, 10}) references.push_back(topology.Reference({id}));
  std::vector<std::unique_ptr<S57::CArea>> built;
  ASSERT_TRUE(BuildAreasFromEdges(references, {}, built));
  ASSERT_EQ(built.size(), 1u);
  ASSERT_EQ(built[0]->rings.size(), 2u);
  EXPECT_EQ(Ids(built[0]->rings[1]), (V{8, 9, 10}));
  for (const auto& reference : built[0]->rings[1]) EXPECT_EQ(reference.usage, I);
}

TEST_F(SquaresFixture, HoleOutsideEveryAreaFailsTheBuild) {
  topology.Node(11, 30, 30);
  topology.Node(12, 32, 30);
  topology.Node(13, 32, 32);
  topology.Edge(11, 11, 12);
  topology.Edge(12, 12, 13);
  topology.Edge(13, 13, 11);
  EdgeReferenceList references;
  for (int id : {1, 2, 3, 4, 11, 12, 13}) references.push_back(topology.Reference({id}));
  std::vector<std::unique_ptr<S57::CArea>> built;
  EXPECT_FALSE(BuildAreasFromEdges(references, {}, built));
  EXPECT_TRUE(built.empty());
}

// A bow tie: triangle T1 = C (0,0), Q (-1,-1), P (-1,1) and T2 = C, R (1,1), S (1,-1), both
// clockwise and meeting at C. Edge ids put the walk's start on Q -> P so that it reaches C with
// four references there.
struct BowTie : testing::Test {
  TopologyBuilder topology;
  NotificationRecorder notes;
  void SetUp() override {
    topology.Node(1, 0, 0);    // C
    topology.Node(2, -1, -1);  // Q
    topology.Node(3, -1, 1);   // P
    topology.Node(4, 1, 1);    // R
    topology.Node(5, 1, -1);   // S
    topology.Edge(1, 2, 3);    // Q -> P
    topology.Edge(2, 3, 1);    // P -> C
    topology.Edge(3, 1, 2);    // C -> Q
    topology.Edge(4, 1, 4);    // C -> R
    topology.Edge(5, 4, 5);    // R -> S
    topology.Edge(6, 5, 1);    // S -> C
  }
  EdgeReferenceList List(std::initializer_list<int> ids) {
    EdgeReferenceList list;
    for (int id : ids) list.push_back(topology.Reference({id}));
    return list;
  }
};

TEST_F(BowTie, FourWayNodeTakesTheSmallestTurn) {
  auto list = List({1, 2, 3, 4, 5, 6});
  RingList rings;
  ASSERT_TRUE(GroupEdgesIntoRings(list, rings));
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(Ids(rings[0]), (V{1, 2, 3}));
  EXPECT_EQ(Ids(rings[1]), (V{4, 5, 6}));
}

TEST_F(BowTie, FourWayNodeWithNothingLeavingFails) {
  // Every edge at C arrives there.
  topology.Node(6, 2, 2);
  topology.Node(7, 2, -2);
  topology.Edge(7, 6, 1);
  topology.Edge(8, 7, 1);
  topology.Edge(9, 4, 1);
  auto list = List({1, 2, 7, 8, 9});
  RingList rings;
  EXPECT_FALSE(GroupEdgesIntoRings(list, rings));
  EXPECT_TRUE(rings.empty());
}

TEST_F(BowTie, WalkRunningIntoAPlacedReferenceFails) {
  // Q -> P, then an edge that also ends at P: the walk turns back onto the first reference,
  // leaving an open ring.
  topology.Edge(10, 1, 3);
  auto list = List({1, 10});
  RingList rings;
  EXPECT_FALSE(GroupEdgesIntoRings(list, rings));
  EXPECT_TRUE(rings.empty());
}

TEST_F(BowTie, CandidateWithoutEndNodeAtAFourWayNodeIsPassedOver) {
  topology.Edge(12, 1, 0);  // leaves C towards no node
  auto list = List({1, 2, 3, 4, 12});
  RingList rings;
  EXPECT_FALSE(GroupEdgesIntoRings(list, rings));  // R is a dead end
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(Ids(rings[0]), (V{1, 2, 3}));
}

TEST_F(BowTie, EdgeWithoutEndNodeStopsTheGrouping) {
  topology.Edge(11, 2, 0);
  auto list = List({11, 1, 2, 3});
  RingList rings;
  EXPECT_FALSE(GroupEdgesIntoRings(list, rings));
  EXPECT_THAT(notes.posted, ElementsAre("TABRIN_GROUPEDGE_NULLNODE 11"));
  EXPECT_EQ(notes.kinds[0], NotificationWarning);
}

}  // namespace
}  // namespace Vyk

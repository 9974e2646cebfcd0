/*
 * Checks the values a cell derives from its header and features, its copies, and the lists and
 * boxes it computes for its edges. Features and edges point straight at records in the cell's own
 * tables, so the copy tests compare addresses: a copy with equal contents may still point into its
 * source. They share a fixture that fills a source cell and cross-references its edges last. The
 * edge tests build the same square afresh and then run the computing methods themselves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "Cell.h"
#include "CellFixture.h"
#include "FeatureGeometry.h"
#include "TestNames.h"

namespace Vyk::S57 {
namespace {

using Test::AddArea;
using Test::AddLine;
using Test::BuildSquare;
using Test::Ref;

// --- Load weight, usage range, data profile, data kind -------------------------------------

TEST(CellLoadWeight, CountsFeaturesEdgesAndIsolatedNodesOnly) {
  // The connected count is there to show that it adds nothing: one feature beside five connected
  // nodes weighs 1. Edges weigh less than features, as three of them together also give 1.
  struct Case {
    int features, edges, isolated, connected;
    uint32_t weight;
  };
  for (const Case c :
       {Case{0, 3, 0, 0, 1}, Case{0, 0, 0, 0, 0}, Case{1, 0, 0, 5, 1}, Case{2, 1, 1, 9, 4}, Case{3, 0, 1, 0, 5}}) {
    SCOPED_TRACE(std::to_string(c.features) + " features, " + std::to_string(c.edges) + " edges, " +
                 std::to_string(c.isolated) + " isolated nodes");
    CCell cell;
    for (int i = 0; i < c.features; ++i) cell.AddNewPoint();
    for (int i = 0; i < c.edges; ++i) cell.edges[i + 1].recordId = i + 1;
    // The 100 soundings must not show in the weight; two features, one edge and one such node
    // still give 4.
    for (int i = 0; i < c.isolated; ++i) cell.isolatedNodes[i + 1].soundings.resize(100);
    // The bare index expression does work: operator[] creates the empty record.
    for (int i = 0; i < c.connected; ++i) cell.connectedNodes[i + 1];
    EXPECT_EQ(cell.LoadWeight(), c.weight);
  }
}

// When present is false the header entry is not made at all and intu goes unused.
struct UsageCase {
  const char* name;
  AttributeValue intu;
  bool present;
  std::pair<int32_t, int32_t> range;
};

void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class CellUsageRange : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CellUsageRange, FromIntendedUsage) {
  CCell cell;
  if (GetParam().present) cell.Header()[HeaderINTU] = GetParam().intu;
  EXPECT_EQ(cell.UsageRange(), GetParam().range);
}

// Up to 127 the value is the usage itself, at both ends of the range. In the cases from 128 up,
// 128 is subtracted and the two decimal digits left are two usages, put in ascending order: 163 -
// 128 = 35 gives {3, 5}, and 181 - 128 = 53 gives {3, 5} as well. An absent or text value gives
// {0, 0}; the text "5" is not converted.
INSTANTIATE_TEST_SUITE_P(Table, CellUsageRange,
                         ::testing::Values(UsageCase{"plain 5", int32_t{5}, true, {5, 5}},
                                           UsageCase{"plain 127", int32_t{127}, true, {127, 127}},
                                           UsageCase{"163 is 3 and 5", int32_t{163}, true, {3, 5}},
                                           UsageCase{"181 is 5 and 3", int32_t{181}, true, {3, 5}},
                                           UsageCase{"128 is 0 and 0", int32_t{128}, true, {0, 0}},
                                           UsageCase{"absent", int32_t{0}, false, {0, 0}},
                                           UsageCase{"text", std::string("5"), true, {0, 0}}),
                         Vyk::Test::NameOfCase());

// One cell passes through the states in turn, each assignment replacing the last. The text "200"
// shows that the stored type counts as well as the value.
TEST(CellProductSpec, OnlyTheInteger200) {
  CCell cell;
  EXPECT_FALSE(cell.IsProductSpec200());
  cell.Header()[HeaderPRSP] = int32_t{1};
  EXPECT_FALSE(cell.IsProductSpec200());
  cell.Header()[HeaderPRSP] = std::string("200");
  EXPECT_FALSE(cell.IsProductSpec200());
  cell.Header()[HeaderPRSP] = int32_t{200};
  EXPECT_TRUE(cell.IsProductSpec200());
}

TEST(CellDataKind, SetOnceFromTheFirstFeature) {
  CCell empty;
  // With no feature to judge by, the kind stays unknown.
  empty.DetermineDataKind();
  EXPECT_EQ(empty.dataKind, DataKindUnknown);

  // Classes 2000 to 3000, both ends included, give kind 3; the neighbours 1999 and 3001 give 1.
  for (const auto& [objectClass, kind] : std::initializer_list<std::pair<uint32_t, int32_t>>{
           {2000, 3}, {3000, 3}, {2500, 3}, {1999, 1}, {3001, 1}, {42, 1}}) {
    SCOPED_TRACE(objectClass);
    // The second area always has class 2500, so a result of 1 for class 1999 proves that the later
    // feature has no say.
    CCell cell;
    (*cell.AddNewArea())->objectClass = objectClass;
    (*cell.AddNewArea())->objectClass = 2500;
    cell.DetermineDataKind();
    EXPECT_EQ(cell.dataKind, kind);
  }

  // A kind set beforehand is kept, whatever the class of the first feature.
  CCell inland;
  inland.dataKind = DataKindInland;
  (*inland.AddNewPoint())->objectClass = 2500;
  inland.DetermineDataKind();
  EXPECT_EQ(inland.dataKind, DataKindInland);
}

TEST(CellSerial, EachNewCellTakesTheNext) {
  // The counter is shared by all cells of the process. Without this call the numbers would depend
  // on how many cells earlier tests had made.
  CCell::SetNextSerial(41);
  CCell a;
  CCell b;
  EXPECT_EQ(a.serial, 41);
  EXPECT_EQ(b.serial, 42);
}

// --- Copies --------------------------------------------------------------------------------

class CellCopy : public ::testing::Test {
 protected:
  // The plain fields get recognisable values, so that one forgotten in a copy shows up. The square
  // comes first because Ref looks edges up with at(), which throws when the id is missing. The
  // order in which the features are added matters too: AddedFeaturesAreReseatedOnTheTargetsRecords
  // picks them by index.
  void SetUp() override {
    BuildSquare(source);
    source.Header()[HeaderDSNM] = std::string("NL5TEST.000");
    source.longName = "Test cell";
    source.sourcePath = "/charts/NL5TEST.000";
    source.east = 5;
    source.north = 53;
    source.west = 4;
    source.south = 52;
    source.usage[0] = 2;
    source.usage[1] = 7;
    source.coveragePrepared = true;
    source.geometryRepaired = true;
    source.dataKind = DataKindS57;
    source.coverage.rings.push_back({{{0, 0}, {1, 0}, {1, 1}}, false, false});
    // One point sits on an isolated node and the next on a connected one, so that both node tables
    // are tried.
    auto& point = static_cast<CPoint&>(**source.AddNewPoint());
    point.node = &source.isolatedNodes.at(50);
    auto& connected = static_cast<CPoint&>(**source.AddNewPoint());
    connected.node = &source.connectedNodes.at(3);
    AddLine(source, 43, {Ref(source, 10), Ref(source, 11)});
    AddArea(source, 42, {{Ref(source, 10), Ref(source, 11), Ref(source, 12), Ref(source, 13)}});
    // The line inside a nested collection makes sure that copying and re-pointing go below the top
    // level.
    auto& nested = static_cast<CCollection&>(**source.AddNewCollection());
    auto& inner = static_cast<CLine&>(**nested.AddNewLine());
    inner.edges = {Ref(source, 12)};
    // Has to come after the last feature, since it fills the users of the edges from the features
    // present at that moment.
    source.CrossReferenceEdges();
  }

  // Whether p is the address of one of the cell's own records or features.
  static bool OwnsNode(const CCell& cell, const NodeRecord* node) {
    // Compares addresses, not contents: a copied node equals its source in every field and would
    // hide a pointer that still leads to the source.
    for (const auto* table : {&cell.isolatedNodes, &cell.connectedNodes})
      for (const auto& [id, record] : *table)
        if (&record == node) return true;
    return false;
  }
  static bool OwnsEdge(const CCell& cell, const EdgeRecord* edge) {
    for (const auto& [id, record] : cell.edges)
      if (&record == edge) return true;
    return false;
  }

  CCell source;
};

// Collects every pointer a feature tree holds.
class CPointerCollector : public CFeatureVisitor {
 public:
  using CFeatureVisitor::Visit;
  // Points are left out of the features set, which is matched against edge users, and those are
  // lines and areas.
  void Visit(CPoint& point) override { nodes.insert(point.node); }
  void Visit(CLine& line) override {
    features.insert(&line);
    for (const auto& reference : line.edges) edges.insert(reference.edge);
  }
  void Visit(CArea& area) override {
    features.insert(&area);
    for (const auto& ring : area.rings)
      for (const auto& reference : ring) edges.insert(reference.edge);
  }
  // Sets count a shared record once: the fixture refers to edges seven times (2 by the line, 4 by
  // the area, 1 by the nested line), which leaves four entries.
  std::set<const NodeRecord*> nodes;
  std::set<const EdgeRecord*> edges;
  std::set<const CFeature*> features;
};

TEST_F(CellCopy, CloneCellKeepsTheSerialAndPointsIntoNothingOfTheSource) {
  std::unique_ptr<CCell> copy(source.CloneCell());
  // A clone carries the serial of its source, unlike a newly made cell, which takes the next
  // number.
  EXPECT_EQ(copy->serial, source.serial);
  EXPECT_EQ(typeid(*copy), typeid(CCell));
  EXPECT_EQ(copy->CellType(), typeid(CCell));
  EXPECT_EQ(copy->longName, "Test cell");
  EXPECT_EQ(copy->sourcePath, "/charts/NL5TEST.000");
  EXPECT_EQ(copy->Header(), source.Header());
  EXPECT_EQ(copy->usage[1], 7);
  EXPECT_TRUE(copy->coveragePrepared);
  EXPECT_TRUE(copy->geometryRepaired);
  EXPECT_EQ(copy->dataKind, DataKindS57);
  EXPECT_EQ(copy->coverage.rings, source.coverage.rings);
  ASSERT_EQ(copy->children.size(), source.children.size());

  CPointerCollector collected;
  copy->Accept(collected);
  EXPECT_EQ(collected.nodes.size(), 2u);
  for (const NodeRecord* node : collected.nodes) EXPECT_TRUE(OwnsNode(*copy, node));
  EXPECT_EQ(collected.edges.size(), 4u);
  for (const EdgeRecord* edge : collected.edges) EXPECT_TRUE(OwnsEdge(*copy, edge));
  // Edges hold pointers in two directions, to their nodes and back to the features that use them.
  // Both must lead into the copy. The collected features are the copy's own, nested line included,
  // so a user left pointing at the source is not found among them.
  for (const auto& [id, edge] : copy->edges) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(OwnsNode(*copy, edge.startNode));
    EXPECT_TRUE(OwnsNode(*copy, edge.endNode));
    EXPECT_EQ(edge.users.size(), source.edges.at(id).users.size());
    for (const CFeature* user : edge.users) EXPECT_EQ(collected.features.count(user), 1u);
  }

  // The copy stands alone: changing it leaves the source as it was.
  copy->connectedNodes.at(1).x = 99;
  copy->children.front()->attributes[116] = std::string("changed");
  EXPECT_EQ(source.connectedNodes.at(1).x, 0);
  EXPECT_FALSE(source.children.front()->attributes.Has(116));
}

// Clone through CFeature gives a plain collection with the children and not a cell; CloneCell is
// the way to get a whole cell.
TEST_F(CellCopy, CloneThroughTheFeatureInterfaceIsACollection) {
  const CFeature& asFeature = source;
  std::unique_ptr<CFeature> clone(asFeature.Clone());
  EXPECT_EQ(clone->Type(), typeid(CCollection));
  EXPECT_EQ(typeid(*clone), typeid(CCollection));
  const auto& collection = static_cast<const CCollection&>(*clone);
  ASSERT_EQ(collection.children.size(), source.children.size());
  for (std::size_t i = 0; i < collection.children.size(); ++i) {
    // Different addresses with equal types show that the children were cloned and not shared.
    EXPECT_NE(collection.children[i].get(), source.children[i].get());
    EXPECT_EQ(collection.children[i]->Type(), source.children[i]->Type());
  }
}

TEST_F(CellCopy, AddedFeaturesAreReseatedOnTheTargetsRecords) {
  CCell target;
  // Node 3 lies at (7, 7) here and at (1, 1) in the source, so the x of 7 checked below proves
  // that the target's record was used and not overwritten.
  S57::Test::AddNode(target.connectedNodes, 3, 7, 7);
  S57::Test::AddEdge(target, 10, 3, 3);
  const auto& sourcePoint = static_cast<const CPoint&>(*source.children[0]);
  const auto& sourceConnected = static_cast<const CPoint&>(*source.children[1]);
  const auto& sourceLine = static_cast<const CLine&>(*source.children[2]);
  const auto& sourceArea = static_cast<const CArea&>(*source.children[3]);

  const auto& point = static_cast<const CPoint&>(**target.AddPoint(sourcePoint));
  const auto& connected = static_cast<const CPoint&>(**target.AddPoint(sourceConnected));
  const auto& line = static_cast<const CLine&>(**target.AddLine(sourceLine));
  const auto& area = static_cast<const CArea&>(**target.AddArea(sourceArea));

  // Existing records are used; missing ones are created empty under the same id.
  EXPECT_EQ(connected.node, &target.connectedNodes.at(3));
  EXPECT_EQ(connected.node->x, 7);
  EXPECT_EQ(point.node, &target.isolatedNodes.at(50));
  // The source's node 50 has a sounding; adding a feature brings over the id of its node, not the
  // node's data.
  EXPECT_TRUE(point.node->soundings.empty());
  EXPECT_EQ(line.edges[0].edge, &target.edges.at(10));
  EXPECT_EQ(line.edges[1].edge, &target.edges.at(11));
  EXPECT_EQ(target.edges.at(11).recordId, 11u);
  // The new edge 11 has its id but no nodes yet, so code that walks edges after such an add must
  // expect null ends.
  EXPECT_EQ(target.edges.at(11).startNode, nullptr);
  for (const auto& reference : area.rings[0]) EXPECT_TRUE(OwnsEdge(target, reference.edge));
  EXPECT_EQ(target.children.size(), 4u);
}

// --- Edge users and extents -----------------------------------------------------------------

TEST(CellEdges, CrossReferenceListsEveryUseOnceAndRebuildsFromScratch) {
  CCell cell;
  BuildSquare(cell);
  // The line runs over edge 10 twice, forward and reversed, and must therefore be listed twice
  // among its users.
  auto& line = AddLine(cell, 43, {Ref(cell, 10), Ref(cell, 11), Ref(cell, 10, false)});
  auto& area = AddArea(cell, 42, {{Ref(cell, 10), Ref(cell, 11), Ref(cell, 12), Ref(cell, 13)}});
  auto& nested = static_cast<CCollection&>(**cell.AddNewCollection());
  auto& inner = static_cast<CArea&>(**nested.AddNewArea());
  // The empty first ring must not stop the search: edge 13 in the second ring still gets this area
  // as a user.
  inner.rings = {{}, {Ref(cell, 13)}};
  // Called twice on purpose. If the old lists were not cleared, edge 10 would end with six users
  // instead of three.
  cell.CrossReferenceEdges();
  cell.CrossReferenceEdges();
  using Users = std::vector<CFeature*>;
  EXPECT_EQ(cell.edges.at(10).users, (Users{&line, &line, &area}));
  EXPECT_EQ(cell.edges.at(11).users, (Users{&line, &area}));
  EXPECT_EQ(cell.edges.at(12).users, (Users{&area}));
  // The nested area comes last because users follow the order of the cell's children, and the
  // collection was added after the outer area.
  EXPECT_EQ(cell.edges.at(13).users, (Users{&area, &inner}));
}

TEST(CellEdges, ExtentsCoverNodesAndInteriorPointsOfCompleteEdges) {
  CCell cell;
  BuildSquare(cell);
  // Id 0 gives the edge no end node, which makes it incomplete.
  S57::Test::AddEdge(cell, 20, 1, 0, {{5, 5}});
  // Minimums above the maximums cannot come from a real computation, so finding them afterwards
  // shows that the incomplete edge was skipped.
  cell.edges.at(20).extent = {-1, -2, -3, -4};
  cell.ComputeEdgeExtents();
  // Edge 11 runs from (1, 0) to (1, 1) by way of (1.5, 0.5). Its nodes alone would give an xMax of
  // 1; the 1.5 comes from the interior point.
  const EdgeExtent& box = cell.edges.at(11).extent;
  EXPECT_EQ(box.xMin, 1);
  EXPECT_EQ(box.yMin, 0);
  EXPECT_EQ(box.xMax, 1.5);
  EXPECT_EQ(box.yMax, 1);
  const EdgeExtent& kept = cell.edges.at(20).extent;
  EXPECT_EQ(kept.xMin, -1);
  EXPECT_EQ(kept.yMax, -4);
}

}  // namespace
}  // namespace Vyk::S57

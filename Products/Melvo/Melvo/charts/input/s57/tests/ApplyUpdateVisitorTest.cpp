// Application of update items to a small cell built in the test: pointer and index bounds,
// deferred deletions, version checks and the notes they give.

#include "ApplyUpdateVisitor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Vyk::S57;

}  // namespace

namespace Vyk::S57 {
void PrintTo(const UpdateNote& n, std::ostream* os) { *os << "{" << n.kind << ", " << n.recordId << "}"; }
}  // namespace Vyk::S57

namespace {

using namespace Vyk::S57;

// Connected nodes 1 to 4, edges 11 (1-2), 12 (2-3), 13 (3-4), 14 (4-1); a line (record 1) on
// edges 11 and 12; an area (record 2) with two rings {11, 12} and {13, 14}; a point (record 3)
// on isolated node 5; isolated node 6 used by nothing. Every record has version 1.
class ApplyUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (uint32_t id = 1; id <= 4; ++id) {
      NodeRecord& n = cell.connectedNodes[id];
      n.recordId = id;
      n.kind = NodeConnected;
      n.recordVersion = 1;
      n.x = id;
    }
    for (uint32_t id = 5; id <= 6; ++id) {
      NodeRecord& n = cell.isolatedNodes[id];
      n.recordId = id;
      n.recordVersion = 1;
    }
    for (uint32_t id = 11; id <= 14; ++id) {
      EdgeRecord& e = cell.edges[id];
      e.recordId = id;
      e.recordVersion = 1;
      e.startNode = &cell.connectedNodes[id - 10];
      e.endNode = &cell.connectedNodes[id == 14 ? 1 : id - 9];
    }
    auto line = std::make_unique<CLine>();
    line->recordId = 1;
    line->edges = {Ref(11), Ref(12)};
    auto area = std::make_unique<CArea>();
    area->recordId = 2;
    area->rings = {{Ref(11), Ref(12)}, {Ref(13), Ref(14)}};
    area->assembled = true;
    auto point = std::make_unique<CPoint>();
    point->recordId = 3;
    point->node = &cell.isolatedNodes[5];
    point->links = {FeatureLink{1, 10, 1, "", 3}};
    cell.children.push_back(std::move(line));
    cell.children.push_back(std::move(area));
    cell.children.push_back(std::move(point));
  }

  CFeatureEdge Ref(uint32_t id) { return CFeatureEdge{&cell.edges[id], 1, 1, false}; }

  static std::unique_ptr<CUpdateFRID> Feature(uint32_t rcid, int ruin, int rver = 2) {
    auto f = std::make_unique<CUpdateFRID>();
    f->rcid = rcid;
    f->ruin = ruin;
    f->rver = rver;
    return f;
  }
  static std::unique_ptr<CUpdateVRID> Vector(int rcnm, uint32_t rcid, int ruin, int rver = 2) {
    auto v = std::make_unique<CUpdateVRID>();
    v->rcnm = rcnm;
    v->rcid = rcid;
    v->ruin = ruin;
    v->rver = rver;
    return v;
  }
  static SpatialPointer Edge(uint32_t id) { return SpatialPointer{130, id, 1, 1, 255}; }

  // Applies the items with one visitor, finishes, and returns every note.
  std::vector<UpdateNote> Apply(std::vector<std::unique_ptr<CUpdateItemBase>> items) {
    CUpdate update;
    update.items = std::move(items);
    CApplyUpdateVisitor visitor(cell);
    static_cast<const CUpdate&>(update).Accept(visitor);
    visitor.Finish();
    return visitor.notes;
  }
  template <class... T>
  std::vector<std::unique_ptr<CUpdateItemBase>> Items(T... items) {
    std::vector<std::unique_ptr<CUpdateItemBase>> list;
    (list.push_back(std::move(items)), ...);
    return list;
  }

  CLine& Line() { return dynamic_cast<CLine&>(*cell.children[0]); }
  CArea& Area() { return dynamic_cast<CArea&>(*cell.children[1]); }
  CPoint& Point() { return dynamic_cast<CPoint&>(*cell.children[2]); }

  CCell cell;
};

std::vector<uint32_t> Ids(const EdgeReferences& refs) {
  std::vector<uint32_t> ids;
  for (const auto& r : refs) ids.push_back(r.edge->recordId);
  return ids;
}

TEST_F(ApplyUpdateTest, SpatialPointerInsertAtTheEndAndBeyond) {
  auto append = Feature(1, 3);
  append->fsix = 3;
  append->nspt = 1;
  append->fspt = {Edge(13)};
  auto beyond = Feature(1, 3, 3);
  beyond->fsix = 9;
  beyond->fspt = {Edge(14)};
  EXPECT_EQ(Apply(Items(std::move(append), std::move(beyond))), (std::vector<UpdateNote>{{39, 1}}));
  EXPECT_EQ(Ids(Line().edges), (std::vector<uint32_t>{11, 12, 13}));
}

TEST_F(ApplyUpdateTest, AreaDeleteMergesTheRingsFirst) {
  auto del = Feature(2, 3);
  del->fsui = 2;
  del->fsix = 2;
  del->nspt = 1;
  EXPECT_TRUE(Apply(Items(std::move(del))).empty());
  ASSERT_EQ(Area().rings.size(), 1u);
  EXPECT_EQ(Ids(Area().rings[0]), (std::vector<uint32_t>{11, 13, 14}));
  EXPECT_FALSE(Area().assembled);
}

TEST_F(ApplyUpdateTest, OutOfRangeInstructionsAreNotedAndSkipped) {
  auto lineDelete = Feature(1, 3);
  lineDelete->fsui = 2;
  lineDelete->fsix = 2;
  lineDelete->nspt = 5;
  auto modifyBeyond = Feature(1, 3, 3);  // the first item raised the version to 2
  modifyBeyond->fsui = 3;
  modifyBeyond->fsix = 3;
  modifyBeyond->nspt = 1;
  modifyBeyond->fspt = {Edge(13)};
  auto badRuin = Feature(1, 7);
  auto links = Feature(3, 3);
  links->ffui = 2;
  links->ffix = 1;
  links->nfpt = 4;
  auto stale = Feature(2, 3, 1);
  stale->attf = {{116, std::string("x")}};
  auto soundings = Vector(110, 5, 3);
  soundings->ccui = 1;
  soundings->ccix = 3;
  soundings->ccnc = 1;
  soundings->coordinates3D = {Sounding{1, 2, 3}};
  const std::vector<UpdateNote> expected = {{36, 1}, {37, 1}, {46, 1}, {47, 3}, {45, 2}, {23, 5}};
  EXPECT_EQ(Apply(Items(std::move(lineDelete), std::move(modifyBeyond), std::move(badRuin), std::move(links),
                        std::move(stale), std::move(soundings))),
            expected);
  EXPECT_EQ(Ids(Line().edges), (std::vector<uint32_t>{11, 12}));
  EXPECT_EQ(Point().links.size(), 1u);
  EXPECT_FALSE(Area().attributes.Has(116));
}

// Deletions wait for Finish: an edge deleted and inserted again in one update is replaced; an
// edge or node still in use stays and is noted; an unused one goes, edges before nodes.
TEST_F(ApplyUpdateTest, DeletionsAreDeferredAndRefusedWhileInUse) {
  auto deleteLine = Feature(1, 2);
  auto deleteEdge12 = Vector(130, 12, 2);
  auto reinsert12 = Vector(130, 12, 1, 1);
  reinsert12->pointers = {VectorPointer{120, 2, 255, 1, 255, 255}, VectorPointer{120, 3, 255, 2, 255, 255}};
  auto deleteEdge11 = Vector(130, 11, 2);
  auto deleteEdge13 = Vector(130, 13, 2);
  auto deleteNode5 = Vector(110, 5, 2);
  auto deleteNode6 = Vector(110, 6, 2);
  auto deleteNode1 = Vector(120, 1, 2);
  auto modifyDeleted = Feature(1, 3);
  const std::vector<UpdateNote> expected = {{20, 1}, {42, 11}, {42, 13}, {43, 5}, {44, 1}};
  EXPECT_EQ(Apply(Items(std::move(deleteLine), std::move(deleteEdge12), std::move(reinsert12), std::move(deleteEdge11),
                        std::move(deleteEdge13), std::move(deleteNode5), std::move(deleteNode6), std::move(deleteNode1),
                        std::move(modifyDeleted))),
            expected);
  EXPECT_EQ(cell.children.size(), 2u);
  EXPECT_TRUE(cell.edges.count(11) && cell.edges.count(12) && cell.edges.count(13));
  EXPECT_TRUE(cell.isolatedNodes.count(5));
  EXPECT_FALSE(cell.isolatedNodes.count(6));
  EXPECT_TRUE(cell.connectedNodes.count(1));
  EXPECT_EQ(cell.edges.at(12).users.size(), 1u);  // the area; users rebuilt
}

// A feature inserted before the node it names: the node's insert fills the empty record.
// An edge modify refused on its coordinates keeps its old pointers too. A spatial pointer
// naming neither node nor edge refuses the pointers whole.
TEST_F(ApplyUpdateTest, PlaceholdersAtomicEdgeModifyAndBadPointers) {
  auto point = Feature(40, 1, 1);
  point->prim = 1;
  point->fspt = {SpatialPointer{110, 77, 255, 255, 255}};
  auto node = Vector(110, 77, 1, 1);
  node->coordinates2D = {Vyk::Cad::Point{3.0, 4.0}};
  auto edge = Vector(130, 11, 3);
  edge->vpui = 3;
  edge->vpix = 2;
  edge->nvpt = 1;
  edge->pointers = {VectorPointer{120, 4, 255, 2, 255, 255}};
  edge->ccui = 2;
  edge->ccix = 5;
  edge->ccnc = 1;
  auto bad = Feature(1, 3);
  bad->fsix = 1;
  bad->fspt = {Edge(13), SpatialPointer{255, 13, 1, 1, 255}};
  EXPECT_EQ(Apply(Items(std::move(point), std::move(node), std::move(edge), std::move(bad))),
            (std::vector<UpdateNote>{{32, 11}, {48, 1}}));
  EXPECT_DOUBLE_EQ(cell.isolatedNodes.at(77).x, 3.0);
  EXPECT_EQ(dynamic_cast<CPoint&>(*cell.children.back()).node, &cell.isolatedNodes.at(77));
  EXPECT_EQ(cell.edges.at(11).endNode, &cell.connectedNodes.at(2));
  EXPECT_EQ(Ids(Line().edges), (std::vector<uint32_t>{11, 12}));
}

TEST_F(ApplyUpdateTest, NationalAttributesApplyLikeAttributes) {
  auto f = Feature(3, 3);
  f->natf = {{300, std::string("naam")}};
  f->attf = {{116, Vyk::AttributeValue(Vyk::DeletedValue{})}};
  EXPECT_EQ(Apply(Items(std::move(f))), (std::vector<UpdateNote>{{2, 3}}));
  EXPECT_EQ(Point().attributes.Get(300), Vyk::AttributeValue(std::string("naam")));
  EXPECT_EQ(Point().recordVersion, 2);
}

}  // namespace

/*
 * Checks feature objects as a tree: how visitors walk it, how features are made, cloned, assigned
 * and erased, and how an area's edges are iterated. The traversal tests share one recorder and one
 * small tree; the recorder turns each callback into a word, so order, nesting and the choice
 * between const and mutable overloads all show in a single comparison. Record ids 1 to 6 identify
 * the features of that tree, and the collection tests use the same ids to tell which children are
 * left.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Cell.h"
#include "FeatureVisitor.h"
#include "Features.h"

namespace Vyk::S57 {
namespace {

// Writes one word per call, so a test can compare whole traversals.
class CRecorder : public CFeatureVisitor {
 public:
  void Visit(const CCell&) override { log.push_back("cell"); }
  void Visit(const CFeature&) override { log.push_back("feature"); }
  void Visit(const CCollection& c) override { log.push_back("collection " + Id(c)); }
  void Visit(const CArea& f) override { log.push_back("area " + Id(f)); }
  void Visit(const CLine& f) override { log.push_back("line " + Id(f)); }
  void Visit(const CPoint& f) override { log.push_back("point " + Id(f)); }
  // An exclamation mark stands for the mutable overload, so a const walk that reached a mutable
  // Visit, or the reverse, would change the log.
  void Visit(CCell&) override { log.push_back("cell!"); }
  void Visit(CFeature&) override { log.push_back("feature!"); }
  void Visit(CCollection& c) override { log.push_back("collection! " + Id(c)); }
  void Visit(CArea& f) override { log.push_back("area! " + Id(f)); }
  void Visit(CLine& f) override { log.push_back("line! " + Id(f)); }
  void Visit(CPoint& f) override { log.push_back("point! " + Id(f)); }
  bool EnterChildren(const CCollection& c) override {
    log.push_back("enter " + Id(c));
    return false;  // not consulted
  }
  bool EnterChildren(CCollection& c) override {
    log.push_back("enter! " + Id(c));
    // False from any of these four hooks does not stop the walk: the expected logs still hold the
    // children, the leave entries and the siblings that follow.
    return false;
  }
  bool LeaveChildren(const CCollection& c) override {
    log.push_back("leave " + Id(c));
    return false;
  }
  bool LeaveChildren(CCollection& c) override {
    log.push_back("leave! " + Id(c));
    return false;
  }
  static std::string Id(const CFeature& f) { return std::to_string(f.recordId); }
  std::vector<std::string> log;
};

// Outer collection 1: point 2, nested collection 3 (line 4, area 5), point 6.
CCollection MakeTree() {
  CCollection outer;
  outer.recordId = 1;
  (*outer.AddNewPoint())->recordId = 2;
  // AddNewCollection gives a position in children, so the first star reaches the owning pointer
  // and the second the feature. The cast holds because the new child is a CCollection.
  auto& nested = static_cast<CCollection&>(**outer.AddNewCollection());
  nested.recordId = 3;
  (*nested.AddNewLine())->recordId = 4;
  (*nested.AddNewArea())->recordId = 5;
  (*outer.AddNewPoint())->recordId = 6;
  return outer;
}

TEST(FeatureAccept, MutableTraversalVisitsEveryChildBetweenEnterAndLeave) {
  CCollection tree = MakeTree();
  CRecorder recorder;
  tree.Accept(recorder);
  EXPECT_EQ(recorder.log,
            (std::vector<std::string>{"collection! 1", "enter! 1", "point! 2", "collection! 3", "enter! 3", "line! 4",
                                      "area! 5", "leave! 3", "point! 6", "leave! 1"}));
}

TEST(FeatureAccept, ConstTraversalReachesTheConstVisitsOfEveryChild) {
  const CCollection tree = MakeTree();
  CRecorder recorder;
  tree.Accept(recorder);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"collection 1", "enter 1", "point 2", "collection 3", "enter 3",
                                                    "line 4", "area 5", "leave 3", "point 6", "leave 1"}));
}

TEST(FeatureAccept, ACellIsPresentedAsACollection) {
  CCell cell;
  cell.recordId = 9;
  (*cell.AddNewPoint())->recordId = 2;
  CRecorder recorder;
  // The cast picks the const Accept. The log must then say "collection 9", not "cell", although
  // the recorder has a Visit for cells.
  static_cast<const CCell&>(cell).Accept(recorder);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"collection 9", "enter 9", "point 2", "leave 9"}));
}

TEST(FeatureKinds, MadeByPrimitiveWithTheirDefaults) {
  EXPECT_EQ(CCollection::MakeFeature(PrimitivePoint)->Type(), typeid(CPoint));
  EXPECT_EQ(CCollection::MakeFeature(PrimitiveLine)->Type(), typeid(CLine));
  EXPECT_EQ(CCollection::MakeFeature(PrimitiveArea)->Type(), typeid(CArea));
  EXPECT_EQ(CCollection::MakeFeature(PrimitiveNone)->Type(), typeid(CCollection));
  // Values other than the four primitive constants give a null pointer instead of an exception, so
  // callers have to check the result.
  for (int other : {0, 4, 254, 256, -1}) EXPECT_EQ(CCollection::MakeFeature(other), nullptr) << other;

  const auto area = CCollection::MakeFeature(PrimitiveArea);
  EXPECT_EQ(area->objectClass, 0u);
  EXPECT_EQ(area->recordVersion, 1);
  EXPECT_FALSE(static_cast<const CArea&>(*area).assembled);
  EXPECT_EQ(static_cast<const CPoint&>(*CCollection::MakeFeature(PrimitivePoint)).node, nullptr);
}

TEST(FeatureCopy, ClonesCopyEveryFieldAndStandAlone) {
  CLine line;
  // The values differ from the defaults, such as 43 against object class 0 and version 3 against
  // 1, so a field that the clone forgets would be noticed.
  line.attributes[87] = 5.0f;
  line.objectClass = 43;
  line.recordId = 7;
  line.recordVersion = 3;
  line.agency = 540;
  line.fidn = 123456;
  line.fids = 2;
  line.links.push_back({540, 99, 1, "note", LinkSlave});
  line.assembled = true;
  std::unique_ptr<CFeature> clone(line.Clone());
  const auto& copy = static_cast<const CLine&>(*clone);
  EXPECT_EQ(copy.attributes, line.attributes);
  EXPECT_EQ(copy.objectClass, 43u);
  EXPECT_EQ(copy.recordId, 7u);
  EXPECT_EQ(copy.recordVersion, 3);
  EXPECT_EQ(copy.agency, 540);
  EXPECT_EQ(copy.fidn, 123456u);
  EXPECT_EQ(copy.fids, 2);
  EXPECT_EQ(copy.links, line.links);
  EXPECT_TRUE(copy.assembled);
}

TEST(FeatureCollection, DeepCopyAndSelfAssignment) {
  CCollection source = MakeTree();
  CCollection copy(source);
  ASSERT_EQ(copy.children.size(), 3u);
  EXPECT_NE(copy.children[1].get(), source.children[1].get());
  copy.children[0]->attributes[116] = std::string("changed");
  EXPECT_FALSE(source.children[0]->attributes.Has(116));

  const CFeature* before = source.children[1].get();
  CCollection& self = source;
  source = self;
  // Self-assignment must leave the child objects themselves in place; equal but newly made
  // children would have other addresses.
  EXPECT_EQ(source.children[1].get(), before);

  // Assigning one of its own descendants: the copy is made before the children go.
  CCollection outer = MakeTree();
  outer = static_cast<const CCollection&>(*outer.children[1]);
  EXPECT_EQ(outer.recordId, 3u);
  ASSERT_EQ(outer.children.size(), 2u);
  EXPECT_EQ(outer.children[1]->recordId, 5u);
}

TEST(FeatureCollection, EraseAndReserve) {
  CCollection tree = MakeTree();
  const auto afterLast = tree.Erase(tree.children.end() - 1);
  EXPECT_EQ(afterLast, tree.children.end());
  const auto next = tree.Erase(tree.children.begin());
  ASSERT_EQ(tree.children.size(), 1u);
  EXPECT_EQ((*next)->recordId, 3u);
  CCollection other = MakeTree();
  // The end position is not included: points 2 and collection 3 go, and point 6 moves to the
  // front.
  const auto first = other.EraseRange(other.children.begin(), other.children.begin() + 2);
  EXPECT_EQ(first, other.children.begin());
  EXPECT_EQ(other.children.front()->recordId, 6u);

  other.Reserve(100);
  EXPECT_GE(other.children.capacity(), 100u);
  try {
    // 2^30 pointers of eight bytes are 8 GiB, which std::vector on a 64-bit platform does not
    // refuse by length, so the length error has to come from a limit in Reserve itself.
    other.Reserve(std::size_t{1} << 30);
    FAIL() << "no length error";
  } catch (const std::length_error& error) {
    EXPECT_STREQ(error.what(), "vector<T> too long");
  }
}

TEST(AreaEdgeIterator, SkipsEmptyRingsAndWalksRingByRing) {
  EdgeRecord a, b, c;
  CArea area;
  // Rings 0, 1, 3 and 5 are empty. The iterator has to start at ring 2, step over ring 3 to reach
  // ring 4, and count as finished although ring 5 still follows.
  area.rings = {{}, {}, {{&a, 1, 1, false}, {&b, 2, 1, false}}, {}, {{&c, 1, 2, true}}, {}};
  std::vector<const EdgeRecord*> walked;
  std::vector<std::size_t> rings;
  for (CArea::EdgeIterator it(area); !it.AtEnd(); ++it) {
    walked.push_back(it->edge);
    rings.push_back(it.Ring());
  }
  EXPECT_EQ(walked, (std::vector<const EdgeRecord*>{&a, &b, &c}));
  EXPECT_EQ(rings, (std::vector<std::size_t>{2, 2, 4}));
  // The result points into the area's own rings and is not a copy, hence the comparison of
  // addresses.
  EXPECT_EQ(area.FindEdgeReference(&c), &area.rings[4][0]);
  EXPECT_EQ(area.FindEdgeReference(nullptr), nullptr);

  CArea empty;
  empty.rings = {{}, {}};
  EXPECT_TRUE(CArea::EdgeIterator(empty).AtEnd());
  EXPECT_TRUE(CArea::EdgeIterator(CArea()).AtEnd());
}

}  // namespace
}  // namespace Vyk::S57

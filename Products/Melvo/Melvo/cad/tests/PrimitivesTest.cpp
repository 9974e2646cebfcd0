/*
 * Checks how drawing primitives report to a visitor, how they are cloned and assigned, and how
 * rings are compared and erased. The visitor tests walk a small tree whose nodes carry distinct
 * identifiers; a recording visitor turns each callback into a string, and comparing the whole list
 * fixes the order, the kind and the constness of the calls at once. The copy tests reuse that tree
 * to show that nested children are duplicated with their dynamic type and do not depend on the
 * source.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PrimitiveVisitor.h"
#include "Primitives.h"

using namespace Vyk::Cad;
using Vyk::CadLib::CWaypoint;

namespace {

// Records every call as "<operation> <kind>[ const] <identifier>".
class CRecordingVisitor : public CPrimitiveVisitor {
 public:
  std::vector<std::string> calls;
  // Returned by both EnterCollection overloads; false makes a collection skip its children and its
  // Leave call.
  bool enter = true;

  void Visit(CPrimitiveCollection& c) override { Note("Visit collection", c, false); }
  void Visit(CAreaSet& c) override { Note("Visit areaset", c, false); }
  void Visit(CArea& c) override { Note("Visit area", c, false); }
  void Visit(CPolygon& c) override { Note("Visit polygon", c, false); }
  void Visit(CLine& c) override { Note("Visit line", c, false); }
  // A waypoint has no overload of its own and arrives as a CPoint, so only its dynamic type tells
  // the two apart.
  void Visit(CPoint& c) override { Note(Waypoint(c) ? "Visit waypoint" : "Visit point", c, false); }
  void Visit(const CPrimitiveCollection& c) override { Note("Visit collection", c, true); }
  void Visit(const CAreaSet& c) override { Note("Visit areaset", c, true); }
  void Visit(const CArea& c) override { Note("Visit area", c, true); }
  void Visit(const CPolygon& c) override { Note("Visit polygon", c, true); }
  void Visit(const CLine& c) override { Note("Visit line", c, true); }
  void Visit(const CPoint& c) override { Note(Waypoint(c) ? "Visit waypoint" : "Visit point", c, true); }
  bool EnterCollection(CPrimitiveCollection& c) override {
    Note("Enter", c, false);
    return enter;
  }
  bool EnterCollection(const CPrimitiveCollection& c) override {
    Note("Enter", c, true);
    return enter;
  }
  void LeaveCollection(CPrimitiveCollection& c) override { Note("Leave", c, false); }
  void LeaveCollection(const CPrimitiveCollection& c) override { Note("Leave", c, true); }

 private:
  static bool Waypoint(const CPoint& p) { return dynamic_cast<const CWaypoint*>(&p) != nullptr; }
  void Note(const char* what, const CPrimitive& p, bool isConst) {
    calls.push_back(std::string(what) + (isConst ? " const " : " ") + std::to_string(p.identifier));
  }
};

// The identifier is set while the concrete type is still known; the return then converts to an
// owning base pointer, the form the collection's Add takes.
template <class T>
std::unique_ptr<CPrimitive> Make(int32_t identifier) {
  auto p = std::make_unique<T>();
  p->identifier = identifier;
  return p;
}

// Collection 1 holding: line 2, collection 3 (holding point 4 and waypoint 5), area set 6,
// area 7, polygon 8.
CPrimitiveCollection Tree() {
  CPrimitiveCollection root;
  root.identifier = 1;
  root.Add(Make<CLine>(2));
  // Built by hand because Make returns a CPrimitive pointer, while filling the collection needs
  // the concrete type. It is filled first, since the move into root leaves this pointer null.
  auto inner = std::make_unique<CPrimitiveCollection>();
  inner->identifier = 3;
  inner->Add(Make<CPoint>(4));
  inner->Add(Make<CWaypoint>(5));
  root.Add(std::move(inner));
  root.Add(Make<CAreaSet>(6));
  root.Add(Make<CArea>(7));
  root.Add(Make<CPolygon>(8));
  return root;
}

// Lists direct children only, in their stored order; nested collections appear as one identifier.
std::vector<int32_t> Identifiers(const CPrimitiveCollection& c) {
  std::vector<int32_t> ids;
  for (const auto& child : c.children) ids.push_back(child->identifier);
  return ids;
}

// Only the root's own calls follow the constness of the Accept that was started; below it the
// const overloads are called in both runs. A visitor that overrides just the mutable overloads
// therefore gets nothing from the children. The walk is depth first, so 4 and 5 come between Enter
// and Leave of collection 3.
TEST(PrimitiveVisitor, ChildrenArriveAtTheConstGroupWhicheverAcceptStarted) {
  const std::vector<std::string> children = {
      "Visit line const 2",     "Visit collection const 3", "Enter const 3",        "Visit point const 4",
      "Visit waypoint const 5", "Leave const 3",            "Visit areaset const 6", "Visit area const 7",
      "Visit polygon const 8"};
  {
    SCOPED_TRACE("mutable accept");
    CPrimitiveCollection root = Tree();
    CRecordingVisitor visitor;
    root.Accept(visitor);
    std::vector<std::string> expected = {"Visit collection 1", "Enter 1"};
    expected.insert(expected.end(), children.begin(), children.end());
    expected.push_back("Leave 1");
    EXPECT_EQ(visitor.calls, expected);
  }
  {
    SCOPED_TRACE("const accept");
    const CPrimitiveCollection root = Tree();
    CRecordingVisitor visitor;
    root.Accept(visitor);
    std::vector<std::string> expected = {"Visit collection const 1", "Enter const 1"};
    expected.insert(expected.end(), children.begin(), children.end());
    expected.push_back("Leave const 1");
    EXPECT_EQ(visitor.calls, expected);
  }
}

// Leave is paired with an Enter that returned true, so a visitor that refuses a collection must
// not count on Leave to undo what it did on entry.
TEST(PrimitiveVisitor, EnterCollectionFalseSkipsChildrenAndLeave) {
  CPrimitiveCollection root = Tree();
  CRecordingVisitor visitor;
  visitor.enter = false;
  root.Accept(visitor);
  EXPECT_EQ(visitor.calls, (std::vector<std::string>{"Visit collection 1", "Enter 1"}));
  visitor.calls.clear();
  std::as_const(root).Accept(visitor);
  EXPECT_EQ(visitor.calls, (std::vector<std::string>{"Visit collection const 1", "Enter const 1"}));
}

// Each leaf is visited once through each Accept overload. An area set counts as a leaf here: one
// Visit, with no Enter or Leave.
TEST(PrimitiveVisitor, LeavesReportToTheirOwnGroupAndAWaypointArrivesAsAPoint) {
  std::vector<std::unique_ptr<CPrimitive>> leaves;
  leaves.push_back(Make<CPoint>(1));
  leaves.push_back(Make<CWaypoint>(2));
  leaves.push_back(Make<CLine>(3));
  leaves.push_back(Make<CPolygon>(4));
  leaves.push_back(Make<CArea>(5));
  leaves.push_back(Make<CAreaSet>(6));
  CRecordingVisitor visitor;
  for (auto& leaf : leaves) {
    leaf->Accept(visitor);
    std::as_const(*leaf).Accept(visitor);
  }
  EXPECT_EQ(visitor.calls, (std::vector<std::string>{
                               "Visit point 1", "Visit point const 1", "Visit waypoint 2", "Visit waypoint const 2",
                               "Visit line 3", "Visit line const 3", "Visit polygon 4", "Visit polygon const 4",
                               "Visit area 5", "Visit area const 5", "Visit areaset 6", "Visit areaset const 6"}));
}

TEST(PrimitiveVisitor, TheBaseVisitorDoesNothingAndEntersEveryCollection) {
  CPrimitiveCollection root = Tree();
  CPrimitiveVisitor visitor;
  root.Accept(visitor);
  std::as_const(root).Accept(visitor);
  // The walks above leave nothing to inspect, so the default answer is asked for directly.
  EXPECT_TRUE(visitor.EnterCollection(root));
  EXPECT_TRUE(visitor.EnterCollection(std::as_const(root)));
}

TEST(Primitives, DefaultsAndClonesKeepTheDynamicTypeAndEveryField) {
  std::vector<std::unique_ptr<CPrimitive>> all;
  all.push_back(std::make_unique<CPoint>());
  all.push_back(std::make_unique<CWaypoint>());
  all.push_back(std::make_unique<CLine>());
  all.push_back(std::make_unique<CPolygon>());
  all.push_back(std::make_unique<CArea>());
  all.push_back(std::make_unique<CAreaSet>());
  all.push_back(std::make_unique<CPrimitiveCollection>());
  for (auto& p : all) {
    SCOPED_TRACE(typeid(*p).name());
    EXPECT_TRUE(p->attributes.empty());
    EXPECT_EQ(p->identifier, 0);
    EXPECT_EQ(p->presentation.displayPriority, 99);
    EXPECT_EQ(p->presentation.scaleMinimum, 99999999);
    EXPECT_EQ(p->presentation.overRadar, 1);
    EXPECT_EQ(p->presentation.feature, nullptr);
    EXPECT_EQ(p->presentation.edge, nullptr);
    // The fields set from here on move away from the defaults checked above, so a clone that
    // merely default-constructs its type would be caught.
    p->identifier = 17;
    p->attributes[2000000] = int32_t{5};
    p->attributes[2000001] = std::string("layer");
    p->presentation.displayPriority = 3;
    p->presentation.instructions.emplace_back(Vyk::CInstruction::Record{Vyk::CLineInstruction{}});
    std::unique_ptr<CPrimitive> clone(p->Clone());
    EXPECT_EQ(typeid(*clone), typeid(*p));
    EXPECT_EQ(clone->identifier, 17);
    EXPECT_EQ(clone->attributes, p->attributes);
    EXPECT_EQ(clone->presentation.displayPriority, 3);
    ASSERT_EQ(clone->presentation.instructions.size(), 1u);
    EXPECT_EQ(clone->presentation.instructions[0].Kind(), Vyk::InstructionLine);
  }
  CWaypoint waypoint(1.5, -2.5);
  waypoint.items.push_back({{1.5, -3.5}, "1.0"});
  // Cloning through a CPoint reference must still yield a CWaypoint; a sliced copy would keep x
  // and y but lose the items.
  std::unique_ptr<CPoint> copy(static_cast<const CPoint&>(waypoint).Clone());
  const auto* asWaypoint = dynamic_cast<const CWaypoint*>(copy.get());
  ASSERT_NE(asWaypoint, nullptr);
  EXPECT_EQ(asWaypoint->x, 1.5);
  EXPECT_EQ(asWaypoint->y, -2.5);
  EXPECT_EQ(asWaypoint->items, waypoint.items);
}

TEST(PrimitiveCollection, ClonesAndCopiesAreDeepAndOutliveTheirSource) {
  auto source = std::make_unique<CPrimitiveCollection>(Tree());
  std::unique_ptr<CPrimitiveCollection> clone(source->Clone());
  CPrimitiveCollection assigned;
  // An existing child shows that assignment replaces the children instead of appending: 99 must be
  // gone from the list below.
  assigned.Add(Make<CLine>(99));
  assigned = *source;
  // Kept only to compare addresses after the source is gone; it must not be dereferenced then.
  const CPrimitive* innerOfSource = source->children[1].get();
  source.reset();  // the sanitizer build sees any child still shared with the source

  for (const CPrimitiveCollection* c : {clone.get(), &assigned}) {
    EXPECT_EQ(c->identifier, 1);
    EXPECT_EQ(Identifiers(*c), (std::vector<int32_t>{2, 3, 6, 7, 8}));
    const auto* inner = dynamic_cast<const CPrimitiveCollection*>(c->children[1].get());
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, innerOfSource);
    EXPECT_EQ(Identifiers(*inner), (std::vector<int32_t>{4, 5}));
    EXPECT_NE(dynamic_cast<const CWaypoint*>(inner->children[1].get()), nullptr);
  }
}

TEST(PrimitiveCollection, AssignmentFromItselfOrOneOfItsDescendants) {
  CPrimitiveCollection root = Tree();
  root = root;
  EXPECT_EQ(Identifiers(root), (std::vector<int32_t>{2, 3, 6, 7, 8}));

  // The source is a child of the target: it must be copied before the target's children go.
  auto& inner = static_cast<CPrimitiveCollection&>(*root.children[1]);
  inner.attributes[2000000] = int32_t{12};
  // The assignment destroys the old children, inner among them, so the checks below read root
  // alone.
  root = inner;
  EXPECT_EQ(root.identifier, 3);
  EXPECT_EQ(root.attributes.Get(2000000), Vyk::AttributeValue(int32_t{12}));
  EXPECT_EQ(Identifiers(root), (std::vector<int32_t>{4, 5}));

  // A grandchild as source.
  CPrimitiveCollection deep = Tree();
  auto& middle = static_cast<CPrimitiveCollection&>(*deep.children[1]);
  auto grandchild = std::make_unique<CPrimitiveCollection>();
  grandchild->identifier = 30;
  grandchild->Add(Make<CLine>(31));
  // The move empties grandchild, so the stored object is reached through what Add returns. It lies
  // two levels down, and would go together with middle if deep dropped its children before
  // copying.
  auto& grand = static_cast<CPrimitiveCollection&>(*middle.Add(std::move(grandchild)));
  deep = grand;
  EXPECT_EQ(deep.identifier, 30);
  EXPECT_EQ(Identifiers(deep), (std::vector<int32_t>{31}));
}

TEST(Ring, RingListsCompareHoleFlagsAndPointsButNotTheMark) {
  const std::vector<Ring> base = {{{{0, 0}, {1, 0}, {1, 1}}, false, false}, {{{0.25, 0.25}, {0.5, 0.5}}, true, false}};
  struct Case {
    const char* name;
    void (*change)(std::vector<Ring>&);
    bool equal;
  };
  // Points compare exactly, without a tolerance: 0.5000000001 differs from 0.5. They compare by
  // value and not by bytes, so -0.0 equals 0.
  const Case cases[] = {
      {"same", [](std::vector<Ring>&) {}, true},
      {"mark differs", [](std::vector<Ring>& r) { r[1].mark = true; }, true},
      {"hole flag differs", [](std::vector<Ring>& r) { r[0].hole = true; }, false},
      {"a point differs", [](std::vector<Ring>& r) { r[1].points[1].y = 0.5000000001; }, false},
      {"a point more", [](std::vector<Ring>& r) { r[0].points.push_back({0, 1}); }, false},
      {"a ring more", [](std::vector<Ring>& r) { r.push_back({}); }, false},
      {"negative zero equals zero", [](std::vector<Ring>& r) { r[0].points[0].x = -0.0; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Ring> other = base;
    c.change(other);
    EXPECT_EQ(RingListsEqual(base, other), c.equal);
    // Swapping the arguments puts the longer list or ring on either side, which catches a
    // comparison that checks only the first one's length.
    EXPECT_EQ(RingListsEqual(other, base), c.equal);
  }
  Ring moved = base[0];
  moved.mark = true;
  // The comparison ignores the mark, but a move must still carry it along.
  Ring target = std::move(moved);
  EXPECT_TRUE(target.mark);
}

TEST(AreaSet, EraseAndClearRings) {
  CAreaSet set;
  set.rings.resize(3);
  set.rings[0].points = {{0, 0}};
  set.rings[1].points = {{1, 1}};
  set.rings[2].points = {{2, 2}};
  // Later rings shift down by one, so the ring holding (2, 2) goes from index 2 to index 1.
  set.EraseRing(1);
  ASSERT_EQ(set.rings.size(), 2u);
  EXPECT_EQ(set.rings[1].points[0], (Point{2, 2}));
  set.Clear();
  EXPECT_TRUE(set.rings.empty());
}

}  // namespace

/*
 * Clips small hand-made drawings to one or two visible squares and checks the clipped copy that
 * ClipToArea keeps in file.geometry beside the untouched source layers. Tests fill layers through
 * AddTo, which hands back a reference to the stored primitive; its address is later the key by
 * which ClippedOf finds the copies. The second argument of ClipToArea chooses between cutting anew
 * (true) and refreshing attributes on existing copies (false), so a refresh has nothing to work on
 * until a cut has been made. ClippedCount takes the total, which exposes copies that should not be
 * there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "CadFile.h"
#include "RingGeometry.h"

using namespace Vyk::Cad;
using namespace Vyk::CadLib;

namespace {

// With x0 < x1 and y0 < y1 the ring runs counter-clockwise and does not repeat its first corner;
// tests that compare rings rely on this exact order.
CAreaSet Square(double x0, double y0, double x1, double y1) {
  CAreaSet set;
  set.rings.push_back({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, false, false});
  return set;
}

template <class T>
T& AddTo(CPrimitiveCollection& collection, std::unique_ptr<T> primitive, int32_t identifier) {
  primitive->identifier = identifier;
  // Taken before the move, which leaves primitive null. The object stays where it is on the heap,
  // so the reference is good while the collection holds it.
  T& added = *primitive;
  collection.Add(std::move(primitive));
  return added;
}

// The clipped primitives made of one source, in their order.
std::vector<const CPrimitive*> ClippedOf(const CCadFile& file, int32_t layer, const CPrimitive& source) {
  std::vector<const CPrimitive*> out;
  const auto it = file.geometry.clippedLayers.find(layer);
  if (it == file.geometry.clippedLayers.end()) return out;
  // Keys are source addresses, not identifiers, so one source may own several entries. The
  // pointers handed out do not own the copies and end with them.
  const auto [first, last] = it->second.equal_range(&source);
  for (auto i = first; i != last; ++i) out.push_back(i->second.get());
  return out;
}

std::size_t ClippedCount(const CCadFile& file) {
  std::size_t n = 0;
  for (const auto& [key, layer] : file.geometry.clippedLayers) n += layer.size();
  return n;
}

// A drawing with one layer (key 4) holding a point inside the 0..10 square.
struct sOnePoint {
  CCadFile file;
  CPoint* point = nullptr;
  sOnePoint() { point = &AddTo(file.Layer(4), std::make_unique<CPoint>(5, 5), 41); }
};

// The levels read the code differently. On the drawing 0 hides, while 1 and 2 leave it visible. On
// a layer 1 or 1.0f shows and 0 or 2 hides; on a primitive 1 shows, while 2 and the text "1" hide.
// A level without the attribute hides nothing.
TEST(CadGeometry, VisibleCodeOnDrawingLayerAndPrimitive) {
  struct sCase {
    const char* name;
    std::optional<Vyk::AttributeValue> drawing, layer, primitive;
    bool clipped;
  };
  const sCase cases[] = {
      {"nothing set", {}, {}, {}, true},
      {"drawing 0 hides", int32_t{0}, {}, {}, false},
      {"drawing 1 shows", int32_t{1}, {}, {}, true},
      {"drawing 2 still clipped", int32_t{2}, {}, {}, true},
      {"layer 1 shows", {}, int32_t{1}, {}, true},
      {"layer 0 hides", {}, int32_t{0}, {}, false},
      {"layer 2 hides", {}, int32_t{2}, {}, false},
      {"primitive 2 hides", {}, {}, int32_t{2}, false},
      {"primitive 1 shows", {}, {}, int32_t{1}, true},
      {"float 1 on the layer shows", {}, 1.0f, {}, true},
      {"text on the primitive hides", {}, {}, std::string("1"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sOnePoint d;
    if (c.drawing) d.file.metadata[CadAttrVisible] = *c.drawing;
    if (c.layer) d.file.Layer(4).attributes[CadAttrVisible] = *c.layer;
    if (c.primitive) d.point->attributes[CadAttrVisible] = *c.primitive;
    d.file.ClipToArea({Square(0, 0, 10, 10)}, true);
    EXPECT_EQ(ClippedCount(d.file), c.clipped ? 1u : 0u);
  }
}

TEST(CadGeometry, PointsOnTheBoundaryAreKeptOutsideDropped) {
  CCadFile file;
  auto& layer = file.Layer(1);
  const struct {
    const char* name;
    double x, y;
    bool kept;
  } cases[] = {{"inside", 5, 5, true}, {"on an edge", 10, 4, true}, {"on a corner", 0, 0, true}, {"outside", 10.5, 4, false}};
  std::vector<CPoint*> points;
  // All four share identifier 7, so their copies can be told apart by source address alone.
  for (const auto& c : cases) points.push_back(&AddTo(layer, std::make_unique<CPoint>(c.x, c.y), 7));
  points[1]->attributes[CadAttrColor] = int32_t{0xFF};
  file.ClipToArea({Square(0, 0, 10, 10)}, true);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto clipped = ClippedOf(file, 1, *points[i]);
    ASSERT_EQ(clipped.size(), cases[i].kept ? 1u : 0u);
    if (!cases[i].kept) continue;
    const auto* p = dynamic_cast<const CPoint*>(clipped[0]);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, points[i]);  // a new object: the source is never changed
    EXPECT_EQ(p->x, cases[i].x);
    EXPECT_EQ(p->y, cases[i].y);
    EXPECT_EQ(p->identifier, 7);
    EXPECT_EQ(p->attributes, points[i]->attributes);
  }
}

TEST(CadGeometry, LineLeavingAndReenteringGivesTwoLinesInOrder) {
  CCadFile file;
  auto& line = AddTo(file.Layer(2), std::make_unique<CLine>(std::vector<Point>{{2, 2}, {15, 2}, {15, 8}, {2, 8}}), 9);
  line.attributes[CadAttrLineStyle] = int32_t{1};
  const std::vector<Point> source = line.points;
  file.ClipToArea({Square(0, 0, 10, 10)}, true);
  const auto clipped = ClippedOf(file, 2, line);
  ASSERT_EQ(clipped.size(), 2u);
  const auto* first = dynamic_cast<const CLine*>(clipped[0]);
  const auto* second = dynamic_cast<const CLine*>(clipped[1]);
  ASSERT_TRUE(first && second);
  // The path leaves at (10, 2), runs up outside at x = 15 and returns at (10, 8). Each stretch
  // inside becomes a line of its own, ending at the crossing points instead of the outer corners.
  EXPECT_EQ(first->points, (std::vector<Point>{{2, 2}, {10, 2}}));
  EXPECT_EQ(second->points, (std::vector<Point>{{10, 8}, {2, 8}}));
  for (const auto* l : {first, second}) {
    EXPECT_EQ(l->identifier, 9);
    EXPECT_EQ(l->attributes, line.attributes);
  }
  EXPECT_EQ(line.points, source);
}

TEST(CadGeometry, AreaSetsAreCutPolygonsAndAreasNeverCopied) {
  CCadFile file;
  auto& layer = file.Layer(3);
  auto& overlapping = AddTo(layer, std::make_unique<CAreaSet>(Square(5, 5, 20, 20)), 1);
  auto& outside = AddTo(layer, std::make_unique<CAreaSet>(Square(30, 30, 40, 40)), 2);
  // This triangle and the single area below lie wholly inside the visible square, so a missing
  // copy comes from their type, not their place.
  auto& polygon = AddTo(layer, std::make_unique<CPolygon>(std::vector<Point>{{1, 1}, {2, 1}, {2, 2}}), 3);
  auto area = std::make_unique<CArea>();
  area->rings.push_back({{1, 1}, {2, 1}, {2, 2}});
  auto& single = AddTo(layer, std::move(area), 4);
  file.ClipToArea({Square(0, 0, 10, 10)}, true);
  const auto cut = ClippedOf(file, 3, overlapping);
  ASSERT_EQ(cut.size(), 1u);
  const auto* set = dynamic_cast<const CAreaSet*>(cut[0]);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->identifier, 1);
  // 5..20 cut to 0..10 leaves 5..10 both ways: 5 * 5 = 25. fabs makes the check independent of the
  // result's sign.
  EXPECT_DOUBLE_EQ(std::fabs(AreaSetArea(*set)), 25.0);
  EXPECT_TRUE(PointInAreaSet({7, 7}, *set, true));
  EXPECT_FALSE(PointInAreaSet({12, 7}, *set, false));
  EXPECT_EQ(overlapping.rings, Square(5, 5, 20, 20).rings);
  EXPECT_TRUE(ClippedOf(file, 3, outside).empty());
  EXPECT_TRUE(ClippedOf(file, 3, polygon).empty());
  EXPECT_TRUE(ClippedOf(file, 3, single).empty());
  EXPECT_EQ(ClippedCount(file), 1u);
}

TEST(CadGeometry, TwoVisibleAreasGiveACopyForEach) {
  // A view across the date line: two areas, a line and an area set meeting both.
  CCadFile file;
  auto& layer = file.Layer(5);
  auto& line = AddTo(layer, std::make_unique<CLine>(std::vector<Point>{{-5, 5}, {25, 5}}), 1);
  auto& set = AddTo(layer, std::make_unique<CAreaSet>(Square(-5, 2, 25, 8)), 2);
  auto& point = AddTo(layer, std::make_unique<CPoint>(15, 5), 3);
  // The copies of one source follow the order of these areas. The line and the set span both,
  // while the point at x = 15 is in the second alone.
  file.ClipToArea({Square(0, 0, 10, 10), Square(12, 0, 20, 10)}, true);
  const auto lines = ClippedOf(file, 5, line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(dynamic_cast<const CLine&>(*lines[0]).points, (std::vector<Point>{{0, 5}, {10, 5}}));
  EXPECT_EQ(dynamic_cast<const CLine&>(*lines[1]).points, (std::vector<Point>{{12, 5}, {20, 5}}));
  const auto sets = ClippedOf(file, 5, set);
  ASSERT_EQ(sets.size(), 2u);
  // The set is 6 high (2..8), so its pieces measure 10 * 6 = 60 and 8 * 6 = 48.
  EXPECT_DOUBLE_EQ(std::fabs(AreaSetArea(dynamic_cast<const CAreaSet&>(*sets[0]))), 60.0);
  EXPECT_DOUBLE_EQ(std::fabs(AreaSetArea(dynamic_cast<const CAreaSet&>(*sets[1]))), 48.0);
  EXPECT_EQ(ClippedOf(file, 5, point).size(), 1u);
}

TEST(CadGeometry, NestedCollectionsClipIntoTheirLayer) {
  CCadFile file;
  auto& group = AddTo(file.Layer(6), std::make_unique<CPrimitiveCollection>(), 60);
  auto& inner = AddTo(group, std::make_unique<CPoint>(1, 1), 61);
  auto& hiddenGroup = AddTo(file.Layer(6), std::make_unique<CPrimitiveCollection>(), 62);
  // The code on the group applies to what it holds: point 63 has no attribute itself and lies
  // inside the square, yet gets no copy.
  hiddenGroup.attributes[CadAttrVisible] = int32_t{0};
  AddTo(hiddenGroup, std::make_unique<CPoint>(2, 2), 63);
  file.ClipToArea({Square(0, 0, 10, 10)}, true);
  // The copy is filed under layer 6 with the inner point as its source, though the point is a
  // child of group 60. The total of 1 also means that neither group is copied as a primitive.
  EXPECT_EQ(ClippedOf(file, 6, inner).size(), 1u);
  EXPECT_EQ(ClippedCount(file), 1u);
}

TEST(CadGeometry, Waypoints) {
  struct sCase {
    const char* name;
    double x, y;
    std::vector<Point> items;
    bool kept;
    bool asWaypoint;
  };
  // The visible area is 0..1 by 59..60 (degrees); at latitude 60 a range of 0.1 reaches 0.2 in x.
  const sCase cases[] = {
      {"inside without items: a plain point", 0.5, 59.5, {}, true, false},
      {"outside without items", 1.1, 59.5, {}, false, false},
      {"outside, its range box reaches in: whole", 1.15, 60.0, {{1.15, 60.1}}, true, true},
      {"outside, largest range counts", 1.15, 60.0, {{1.15, 60.01}, {1.15, 59.9}}, true, true},
      {"outside, range box short of the area", 1.25, 60.0, {{1.25, 60.1}}, false, false},
      {"inside with items: whole", 0.5, 59.5, {{0.6, 59.5}}, true, true},
      {"items on the waypoint: as a point", 0.5, 59.5, {{0.5, 59.5}}, true, false},
  };
  // The rows at latitude 60 place their items straight above or below the waypoint, so the range
  // is the difference in y. Dividing 0.1 by cos(60°) gives 0.2: from x = 1.15 the box reaches 0.95
  // and meets the area, from 1.25 it stops at 1.05. In the two-item row the range 0.01 alone would
  // stop at 1.13, so the larger one has to count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCadFile file;
    auto waypoint = std::make_unique<CWaypoint>(c.x, c.y);
    for (const auto& p : c.items) waypoint->items.push_back({p, "R"});
    waypoint->attributes[CadAttrName] = std::string("WP");
    auto& source = AddTo(file.Layer(1), std::move(waypoint), 12);
    file.ClipToArea({Square(0, 59, 1, 60)}, true);
    const auto clipped = ClippedOf(file, 1, source);
    ASSERT_EQ(clipped.size(), c.kept ? 1u : 0u);
    if (!c.kept) continue;
    EXPECT_EQ(clipped[0]->identifier, 12);
    EXPECT_EQ(clipped[0]->attributes, source.attributes);
    if (c.asWaypoint) {
      const auto* w = dynamic_cast<const CWaypoint*>(clipped[0]);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->items, source.items);
      EXPECT_EQ(w->x, c.x);
    } else {
      // typeid compares the exact type, so an object of a class derived from CPoint would not
      // pass.
      EXPECT_EQ(typeid(*clipped[0]), typeid(CPoint));
    }
  }
}

TEST(CadGeometry, WaypointAtAPoleSpansEveryLongitude) {
  // cos(90°) is not quite 0 in floating point; the box must still take in every longitude
  // rather than stand on an infinite or huge width.
  for (double latitude : {90.0, -90.0}) {
    SCOPED_TRACE(latitude);
    CCadFile file;
    auto waypoint = std::make_unique<CWaypoint>(0, latitude);
    waypoint->items.push_back({{0, latitude - std::copysign(0.5, latitude)}, "R"});
    auto& source = AddTo(file.Layer(1), std::move(waypoint), 1);
    const double y0 = std::fabs(latitude) - 0.4;
    // The area is a thin band, 89.6..89.7 or -89.7..-89.6, within the range of 0.5 in y but at x
    // 170..179, far from the waypoint's 0. The south case swaps the terms to keep the smaller y
    // first.
    file.ClipToArea({latitude > 0 ? Square(170, y0, 179, y0 + 0.1) : Square(170, -y0 - 0.1, 179, -y0)}, true);
    EXPECT_EQ(ClippedOf(file, 1, source).size(), 1u);
  }
}

TEST(CadGeometry, WithoutRecomputeOnlyAttributesAreRefreshed) {
  CCadFile file;
  auto& line = AddTo(file.Layer(2), std::make_unique<CLine>(std::vector<Point>{{2, 2}, {15, 2}, {15, 8}, {2, 8}}), 9);
  line.attributes[CadAttrColor] = int32_t{1};
  file.ClipToArea({Square(0, 0, 10, 10)}, true);
  const auto before = ClippedOf(file, 2, line);
  ASSERT_EQ(before.size(), 2u);

  line.attributes[CadAttrColor] = int32_t{2};
  // The shape changes along with the colour, so a refresh that redid the points would show.
  line.points.push_back({3, 3});
  // A different area without recompute: the areas are taken, the cut is not redone.
  file.ClipToArea({Square(0, 0, 5, 5)}, false);
  EXPECT_EQ(file.geometry.visibleAreas.size(), 1u);
  EXPECT_EQ(file.geometry.visibleAreas[0].rings, Square(0, 0, 5, 5).rings);
  const auto after = ClippedOf(file, 2, line);
  // Compares pointers, not contents: the refresh must update the same copy objects in place.
  ASSERT_EQ(after, before);
  for (const auto* clipped : after) {
    EXPECT_EQ(std::get<int32_t>(clipped->attributes.at(CadAttrColor)), 2);
  }
  EXPECT_EQ(dynamic_cast<const CLine&>(*after[0]).points, (std::vector<Point>{{2, 2}, {10, 2}}));

  // With recompute the new area cuts.
  file.ClipToArea(file.geometry.visibleAreas, true);
  const auto recut = ClippedOf(file, 2, line);
  ASSERT_EQ(recut.size(), 2u);  // the first stretch, then the added end inside the smaller area
  // The second stretch comes from the added point: from (2, 8) to (3, 3) the path crosses y = 5 at
  // x = 2.6 and ends inside.
  EXPECT_EQ(dynamic_cast<const CLine&>(*recut[0]).points, (std::vector<Point>{{2, 2}, {5, 2}}));
}

TEST(CadGeometry, CopiesStartWithoutAClippedCopy) {
  // On the heap so that the source can be destroyed halfway through while the copies live on.
  auto source = std::make_unique<sOnePoint>();
  source->file.ClipToArea({Square(0, 0, 10, 10)}, true);
  ASSERT_EQ(ClippedCount(source->file), 1u);

  CCadFile copied(source->file);
  EXPECT_TRUE(copied.geometry.clippedLayers.empty());
  EXPECT_TRUE(copied.geometry.visibleAreas.empty());

  // Assignment empties the target's copy: it referred to the layers being replaced.
  sOnePoint target;
  target.file.ClipToArea({Square(0, 0, 10, 10)}, true);
  target.file = source->file;
  EXPECT_TRUE(target.file.geometry.clippedLayers.empty());
  EXPECT_EQ(ClippedCount(source->file), 1u);

  // The copies stand on their own once the source is gone.
  source.reset();
  target.file.ClipToArea({Square(0, 0, 10, 10)}, true);
  EXPECT_EQ(ClippedCount(target.file), 1u);
  // A refresh has to reach the sources in the target's own layers; keys still pointing into the
  // destroyed drawing would dangle here.
  target.file.ClipToArea({Square(0, 0, 10, 10)}, false);
  // This copy was never cut, and a call without recompute does not make up for that.
  copied.ClipToArea({Square(0, 0, 10, 10)}, false);
  EXPECT_EQ(ClippedCount(copied), 0u);

  // Loading or clearing a file drops its clipped copy.
  target.file.Clear();
  EXPECT_TRUE(target.file.geometry.clippedLayers.empty());
}

TEST(CadGeometry, ClearEmptiesBothLevels) {
  sOnePoint d;
  d.file.ClipToArea({Square(0, 0, 10, 10)}, true);
  d.file.geometry.Clear();
  EXPECT_TRUE(d.file.geometry.clippedLayers.empty());
  // With no visible area there is nothing to cut to, so even a full recompute leaves no clipped
  // layer.
  d.file.ClipToArea({}, true);
  EXPECT_TRUE(d.file.geometry.clippedLayers.empty());
}

}  // namespace

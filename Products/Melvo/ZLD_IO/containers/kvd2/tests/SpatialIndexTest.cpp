// The quad-tree spatial index and the system extents: bounds rules, growth order, pruning,
// queries against a brute-force scan, stored forms laid out by hand, and damaged bodies.

#include "SpatialIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ByteVectorArchive.h"
#include "KVD.h"
#include "LittleEndian.h"
#include "Ping.h"
#include "SystemExtents.h"

namespace Vyk::KVD2 {
namespace {

using Bytes = std::vector<uint8_t>;
using Points = std::vector<std::array<double, 2>>;

// A ping whose footprints lie at the given validated positions.
CPing PingAt(const Points& points, const std::vector<uint32_t>& statuses = {}) {
  CPing p;
  // Footprints are stored as offsets from the ping position, so the loop subtracts 1000 and 2000
  // again: a point at x 1010 gets the offset 10. The depth of -10 shows up later as both Z limits
  // of the extents.
  p.SetPosition(CPing::kRaw | CPing::kValidated, 1000.0, 2000.0, 0.0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    Footprint f;
    f.beamID = static_cast<int16_t>(i);
    // A short or empty status list leaves the remaining footprints valid; the extents tests pass 0
    // for a rejected one.
    f.status = i < statuses.size() ? statuses[i] : kStatusValid;
    p.MutableFootprints().push_back(f);
    p.SetFootprintOffset(i, points[i][0] - 1000.0, points[i][1] - 2000.0, -10.0, false);
  }
  // The beam index is rebuilt after the last footprint has been added, so that it covers them all.
  p.RebuildBeamIndex();
  return p;
}

TEST(QuadTreeBounds, InitialBoundsFollowRatioAndMinimumSpan) {
  struct Case {
    const char* what;
    Points points;
    sQTBounds expected;
  } cases[] = {
      {"no points", {}, {0, 0, 0, 0}},
      {"one point", {{10, 20}}, {10, 20, 35, 45}},
      {"100 x 10, ratio 10", {{0, 0}, {100, 10}}, {0, 0, 100, 100}},
      {"100 x 30, ratio 3.33", {{5, 5}, {105, 35}}, {5, 5, 105, 35}},
      {"20 x 20", {{0, 0}, {20, 20}}, {0, 0, 25, 25}},
      {"10 x 100, ratio 0.1", {{0, 0}, {10, 100}}, {0, 0, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The minimum corner stays put and the box grows from there. Short sides come out as 25, so a
    // single point at (10, 20) gives 10..35 by 20..45. A long narrow box becomes a square on its
    // longer side, 100 x 10 turning into 100 x 100, while 100 x 30 is left alone.
    EXPECT_EQ(QuadTree::InitialBounds(c.points), c.expected);
  }
}

TEST(QuadTreeBuild, SixtyFourOffsetsStayInOneRoot) {
  SpatialIndex tree;
  // Each ping adds two points but a single offset, and the root's limit counts offsets. The points
  // span x 500 to 563 and y 700 to 730, which is 63 x 30 and is kept unchanged by Finalize.
  for (uint32_t i = 0; i < 64; ++i) tree.Add(1, 2, 100 + i, PingAt({{500.0 + i, 700.0}, {500.0 + i, 730.0}}));
  tree.Finalize();
  EXPECT_TRUE(tree.Root().IsLeaf());
  EXPECT_EQ(tree.Depth(), 0u);
  EXPECT_EQ(tree.Root().Items().size(), 64u);
  EXPECT_EQ(tree.Root().Bounds(), (sQTBounds{500, 700, 563, 730}));
  // A finalized tree takes no more pings; the attempt throws instead of being ignored.
  EXPECT_THROW(tree.Add(1, 2, 1, PingAt({{0, 0}})), exQuadTreeFinalized);
}

TEST(QuadTreeBuild, SixtyFifthOffsetSetsBoundsFromAllPendingPoints) {
  SpatialIndex tree;
  // All 64 items share one point. Had the bounds been fixed by the first of them, the root would
  // be 25 x 25 from (10, 10) and not the box checked below.
  for (uint32_t i = 0; i < 64; ++i) tree.Insert(10.0, 10.0, {1, 1, i + 1});
  EXPECT_FALSE(tree.Root().HasBounds());
  tree.Insert(60.0, 40.0, {1, 1, 65});
  EXPECT_EQ(tree.Root().Bounds(), (sQTBounds{10, 10, 60, 40})) << "50 x 30 is used as it is";
}

TEST(QuadTreeBuild, GrowthIsTriedNorthEastNorthWestSouthEastSouthWest) {
  struct Case {
    const char* what;
    double x, y;
    sQTBounds root;
    int oldQuarter;
  } cases[] = {
      // Root 0..25 x 0..25, centre 12.5.
      {"x at centre, y above: north-east", 12.5, 30, {0, 0, 50, 50}, QTNode::kSW},
      {"west and above: north-west", 5, 30, {-25, 0, 25, 50}, QTNode::kSE},
      {"east and below: south-east", 20, -3, {0, -25, 50, 25}, QTNode::kNW},
      {"west and below: south-west", -1, -1, {-25, -25, 25, 25}, QTNode::kNE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With a limit of 0 offsets the root gets its bounds at the first insert, so the second point
    // has to make it grow.
    QuadTree tree(0);
    tree.Insert(0, 0, {1, 1, 1});  // the first distinct offset fixes a 25 x 25 root
    ASSERT_EQ(tree.Root().Bounds(), (sQTBounds{0, 0, 25, 25}));
    tree.Insert(c.x, c.y, {1, 1, 2});
    // Growing doubles the side from 25 to 50 and turns the old root into the quarter opposite to
    // the direction. For (5, 30), west of the centre and above it, the new root spans -25..25 by
    // 0..50 and the old one is its south-east quarter.
    EXPECT_EQ(tree.Root().Bounds(), c.root);
    EXPECT_EQ(tree.Depth(), 1u);
    ASSERT_NE(tree.Root().Child(c.oldQuarter), nullptr);
    // The old quarter still holds its one item, so the new point went elsewhere.
    EXPECT_EQ(tree.Root().Child(c.oldQuarter)->Items().size(), 1u);
  }
}

TEST(QuadTreeBuild, AbsurdAndNonNumberPointsNeitherHangNorDeepen) {
  QuadTree tree(0);
  tree.Insert(0, 0, {1, 1, 1});
  // Comparisons with NaN are all false, so no bounds test can ever place this point inside.
  tree.Insert(std::nan(""), 5, {1, 1, 2});
  // Reaching 1e300 from a side of 25 would take about 992 doublings, so growth must stop at
  // kMaxDepth.
  for (int i = 0; i < 5; ++i) tree.Insert(1e300, 1e300, {1, 1, static_cast<uint32_t>(3 + i)});
  EXPECT_LE(tree.Depth(), QuadTree::kMaxDepth);
  tree.Finalize();
  Bytes body;
  EncodeToBytes(body, tree, 0);
  SpatialIndex copy;
  // The decoder refuses a depth above kMaxDepth, so a tree that grew past it could be written but
  // not read back.
  DecodeFromBytes(copy, body);
  EXPECT_EQ(copy.Depth(), tree.Depth());
}

TEST(QuadTreeBuild, PingInTwoLeavesIsEnteredInEachOnce) {
  QuadTree tree(0);
  tree.Insert(0, 0, {1, 1, 1});
  // The root is 0..25 at this point. The points at 30 and 31 double it to 0..50, which puts two
  // footprints in the south-west quarter and two in the north-east one.
  tree.Add(3, 4, 77, PingAt({{1, 1}, {2, 2}, {30, 30}, {31, 31}}));
  tree.Finalize();
  std::vector<sQTBounds> leaves;
  tree.Root().GetLeafBounds(leaves);
  ASSERT_EQ(leaves.size(), 2u);
  const IndexItemSet all = tree.Query(tree.Root().Bounds());
  // Offset 77 sits in both leaves but the result is a set, so it appears once beside offset 1.
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(all.count({3, 4, 77}), 1u);
}

TEST(QuadTreeQuery, FindsEveryItemWithAPointInTheRectangle) {
  // The fixed seed gives the same pings and queries in every run.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> coordinate(-2000.0, 3000.0);
  SpatialIndex tree;
  std::vector<std::pair<sIndexItem, Points>> pings;
  for (uint32_t offset = 1; offset <= 400; ++offset) {
    Points points;
    // The first pings lie close together, so the leaves are small against the whole area.
    const double x = offset <= 80 ? offset * 1.5 : coordinate(random);
    const double y = offset <= 80 ? 40.0 : coordinate(random);
    for (int k = 0; k < 5; ++k) points.push_back({x + k * 3.0, y - k * 2.0});
    const sIndexItem item{static_cast<int32_t>(offset % 3), 1, offset * 100};
    tree.Add(item.systemID, item.transducerID, item.offset, PingAt(points));
    pings.emplace_back(item, points);
  }
  tree.Finalize();
  std::vector<sQTBounds> leaves;
  tree.Root().GetLeafBounds(leaves);
  ASSERT_GT(leaves.size(), 50u);
  // The width of one leaf serves as the tolerance in both directions in the check below.
  const double leafSide = leaves.front().maxX - leaves.front().minX;
  for (int q = 0; q < 200; ++q) {
    // The sides of the rectangle are 1 to 600, so it is never empty.
    const double x = coordinate(random), y = coordinate(random), w = random() % 600, h = random() % 600;
    const sQTBounds rect{x, y, x + w + 1, y + h + 1};
    const IndexItemSet found = tree.Query(rect);
    for (const auto& [item, points] : pings) {
      bool inside = false, near = false;
      for (const auto& p : points) {
        // Two limits frame the answer. A ping with a point strictly inside must be found, and a
        // ping that was found must have a point within one leaf side of the rectangle, because a
        // query returns what its leaves hold and does not look at single points. Anything in
        // between may go either way.
        inside |= rect.minX < p[0] && p[0] < rect.maxX && rect.minY < p[1] && p[1] < rect.maxY;
        near |= rect.minX - leafSide <= p[0] && p[0] <= rect.maxX + leafSide && rect.minY - leafSide <= p[1] &&
                p[1] <= rect.maxY + leafSide;
      }
      SCOPED_TRACE(testing::Message() << "query " << q << " offset " << item.offset);
      if (inside) {
        EXPECT_EQ(found.count(item), 1u) << "missed";
      }
      if (found.count(item)) {
        EXPECT_TRUE(near) << "returned an item far from the rectangle";
      }
    }
  }
  // The stored tree reads back into the same answers.
  Bytes body;
  EncodeToBytes(body, tree, 1024);
  EXPECT_EQ(LE::Get<int32_t>(body.data()), 0);
  SpatialIndex copy;
  DecodeFromBytes(copy, body);
  EXPECT_TRUE(copy.IsFinalized());
  EXPECT_EQ(copy.Query(tree.Root().Bounds()), tree.Query(tree.Root().Bounds()));
  Bytes again;
  EncodeToBytes(again, copy, 1024);
  // Equal bytes after a round trip mean that the order of items and children does not depend on
  // how the tree was built.
  EXPECT_EQ(again, body);
}

TEST(QuadTreeStoredForm, EmptyAndOneNodeTreesByHand) {
  SpatialIndex empty;
  empty.Finalize();
  Bytes body;
  EncodeToBytes(body, empty, 0);
  // The 48 bytes are the leading int32, the depth and the item count (12), four doubles of bounds
  // (32) and four child marks (4).
  EXPECT_EQ(body, Bytes(48, 0));

  // int32 0; depth 0; 2 items (offset order); bounds 1,2,3,4; no children.
  Bytes b;
  auto put32 = [&](uint32_t v) { LE::Append<uint32_t>(b, v); };
  put32(0);
  put32(0);
  put32(2);
  put32(7), put32(8), put32(5);
  // Read as a signed number, 0x80000000 would be negative and sort before 5; it has to be the last
  // item.
  put32(7), put32(9), put32(0x80000000u);
  for (double v : {1.0, 2.0, 3.0, 4.0}) LE::Append<double>(b, v);
  b.insert(b.end(), 4, 0);
  SpatialIndex tree;
  DecodeFromBytes(tree, b);
  ASSERT_EQ(tree.Root().Items().size(), 2u);
  EXPECT_EQ(tree.Root().Items().rbegin()->offset, 0x80000000u) << "offsets compare unsigned";
  EXPECT_EQ(tree.Root().Bounds(), (sQTBounds{1, 2, 3, 4}));
  Bytes again;
  EncodeToBytes(again, tree, 0);
  EXPECT_EQ(again, b);
  // A child below the stored depth is corrupt, as is an item count beyond the body.
  Bytes nested = b;
  // The fourth byte from the end is the first child mark. The node appended next starts at byte 8
  // of b, because a child has neither the leading int32 nor a depth of its own. With a stored
  // depth of 0 no child is allowed.
  nested[nested.size() - 4] = 1;
  nested.insert(nested.end(), b.begin() + 8, b.end());
  EXPECT_THROW(DecodeFromBytes(tree, nested), IArchiveException);
  Bytes counted = b;
  // The item count is at offset 8. At 12 bytes an item, this one would need 3 GiB.
  LE::Put<uint32_t>(&counted[8], 0x10000000u);
  EXPECT_THROW(DecodeFromBytes(tree, counted), IArchiveException);
  Bytes deep = b;
  LE::Put<uint32_t>(&deep[4], QuadTree::kMaxDepth + 1);
  EXPECT_THROW(DecodeFromBytes(tree, deep), IArchiveException);
}

TEST(SystemExtentsTest, FillerSortsFootprintsIntoRawValidAndRejected) {
  SystemExtentsContainer container;
  ExtentsFiller filler(container);
  // The third footprint has status 0. It counts as raw and rejected and must not widen the valid
  // box.
  filler.AddPing(4, 1, PingAt({{10, 20}, {30, 5}, {50, 60}}, {kStatusValid, kStatusValid, 0}));
  filler.AddPing(4, 1, PingAt({{5, 25}}));
  filler.AddPing(6, 2, PingAt({{100, 100}}, {0}));
  ASSERT_EQ(container.entries.size(), 2u);
  const SystemExtents* e = container.Find(4, 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->rawCount, 4u);
  EXPECT_EQ(e->validCount, 3u);
  EXPECT_EQ(e->rejectedCount, 1u);
  // Boxes list the three minima before the three maxima. The second ping moves the valid minimum X
  // to 5, and the first supplies 30 as the maximum X and 5 as the minimum Y.
  EXPECT_EQ(e->validBox, (Box3{5, 5, -10, 30, 25, -10}));
  EXPECT_EQ(e->rejectedBox, (Box3{50, 60, -10, 50, 60, -10}));
  // The validated box joins the valid and the rejected one, so it reaches (50, 60); the validated
  // count below likewise includes both kinds.
  EXPECT_EQ(e->GetValidatedBox(), (Box3{5, 5, -10, 50, 60, -10}));
  EXPECT_EQ(container.GetValidatedCount(), 5u);
  EXPECT_EQ(container.GetValidatedBox(), (Box3{5, 5, -10, 100, 100, -10}));
  EXPECT_EQ(container.FindBySystem(6)->transducerID, 2);
  const CRealRectPosUp rect = container.GetValidatedRect();
  EXPECT_DOUBLE_EQ(rect.y1, 100.0) << "upper edge is the maximum Y";
}

TEST(SystemExtentsTest, FillWalksEverySystemAndTransducer) {
  CKVD model;
  for (int32_t id : {3, 4}) {
    CSystem system;
    system.SetSystemID(id);
    CTransducer transducer;
    transducer.MutableHeader().systemID = id;
    transducer.MutableHeader().transducerID = 7;
    transducer.Pings().push_back(PingAt({{1, 2}, {3, 4}}));
    system.AddTransducer(transducer);
    model.AddSystem(system);
  }
  SystemExtentsContainer container;
  // The filler holds on to the container it is given, so the results remain after this temporary
  // is gone.
  ExtentsFiller(container).Fill(model);
  ASSERT_EQ(container.entries.size(), 2u);
  EXPECT_EQ(container.Find(4, 7)->validCount, 2u);
  EXPECT_EQ(container.GetRawCount(), 4u);
}

TEST(SystemExtentsTest, StoredFormsByHand) {
  SystemExtentsContainer empty;
  Bytes body;
  EncodeToBytes(body, empty, 0);
  // An empty container is its version byte 2 followed by a uint32 count of 0.
  EXPECT_EQ(body, (Bytes{2, 0, 0, 0, 0}));
  EXPECT_EQ(empty.GetRawBox(), Box3{});

  // Container v2 with one version-1 entry: no rejected box, no rejected count.
  Bytes b = {2};
  LE::Append<uint32_t>(b, 1);
  b.push_back(1);
  LE::Append<int32_t>(b, 9);
  LE::Append<int32_t>(b, 3);
  // Twelve doubles make two boxes of six, raw with 0 to 5 and valid with 6 to 11, which is why
  // validBox starts with 6.
  for (int i = 0; i < 12; ++i) LE::Append<double>(b, i);
  LE::Append<uint32_t>(b, 40);
  LE::Append<uint32_t>(b, 30);
  SystemExtentsContainer c;
  DecodeFromBytes(c, b);
  ASSERT_EQ(c.entries.size(), 1u);
  EXPECT_EQ(c.entries[0].rawCount, 40u);
  EXPECT_EQ(c.entries[0].validCount, 30u);
  EXPECT_EQ(c.entries[0].validBox[0], 6.0);
  EXPECT_EQ(c.entries[0].rejectedCount, 0u);
  Bytes again;
  EncodeToBytes(again, c, 0);
  EXPECT_EQ(again, b) << "a version-1 entry is written back in its own form";

  Bytes badEntry = b;
  // Byte 5 is the version of the first entry, after the container's version byte and its four
  // count bytes.
  badEntry[5] = 3;
  try {
    DecodeFromBytes(c, badEntry);
    FAIL();
  } catch (const IArchiveException& e) {
    EXPECT_NE(std::string(e.what()).find("System EXTENTS"), std::string::npos);
  }
  Bytes badContainer = b;
  badContainer[0] = 0;
  EXPECT_THROW(DecodeFromBytes(c, badContainer), IArchiveException);
  Bytes hugeCount = b;
  // The count occupies bytes 1 to 4. The body ends long before that many entries, so decoding must
  // throw.
  LE::Put<uint32_t>(&hugeCount[1], 0x7FFFFFFF);
  EXPECT_THROW(DecodeFromBytes(c, hugeCount), IArchiveException);
}

}  // namespace
}  // namespace Vyk::KVD2

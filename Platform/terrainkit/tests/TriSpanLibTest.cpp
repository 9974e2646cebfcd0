// The triangle store: the triangle file against bytes laid out by hand from README.md, damaged
// files, the insert rules, the quad tree against a plain search, and the wizard's range.

#include "TriSpanLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>

#include "ByteLists.h"
#include "MfcArchive.h"
#include "TempFolder.h"

using namespace Vyk::Test;

namespace {

// E, N, H of the four points and the two triangles the golden file holds.
const Gridpt kPoints[4] = {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4.5}};

// Builds in memory the tree that GoldenBytes spells out. The points go in first because insert
// takes indices of points already in the store; the two triangles share the diagonal from point 0
// to point 2. The box is given as min E, max N, max E, min N, the same order as in the file.
std::unique_ptr<CTriangleQuadTree> GoldenTree() {
  std::unique_ptr<CTriangleQuadTree> tree(new CTriangleQuadTree(12, 40, CBox(0, 10, 10, 0), 0));
  tree->store().ReserveMemory(4, 2);
  for (const Gridpt& p : kPoints) tree->store().getPoints().push_back(p);
  EXPECT_TRUE(tree->insert(0, 1, 2));
  EXPECT_TRUE(tree->insert(0, 2, 3));
  return tree;
}

// Little-endian doubles as the file holds them, written out by hand.
const Bytes kZero = Repeat(0, 8);
const Bytes kOne = B({0, 0, 0, 0, 0, 0, 0xF0, 0x3F});    // 1.0  = 0x3FF0000000000000
const Bytes kTwo = B({0, 0, 0, 0, 0, 0, 0x00, 0x40});    // 2.0  = 0x4000000000000000
const Bytes kThree = B({0, 0, 0, 0, 0, 0, 0x08, 0x40});  // 3.0  = 0x4008000000000000
const Bytes kFour5 = B({0, 0, 0, 0, 0, 0, 0x12, 0x40});  // 4.5  = 0x4012000000000000
const Bytes kTen = B({0, 0, 0, 0, 0, 0, 0x24, 0x40});    // 10.0 = 0x4024000000000000

// Offsets that the damage test relies on: signature 0 to 7, version 8 and 9, levels 10 to 13, per
// leaf 14 to 17, flags 18 to 21, box 22 to 53, point count 54 to 57, points 58 to 153 (4 times 24
// bytes), triangle count 154 to 157, indices 158 to 181. That makes 182 bytes; a change of layout
// here has to be carried over to the limits in that test.
Bytes GoldenBytes() {
  return Cat({
      B({0x56, 0x59, 0x4B, 0x44, 0x50, 0x56, 0x0D, 0x0A}),  // signature
      B({0x01, 0x00}),                                      // version 1
      B({12, 0, 0, 0}), B({40, 0, 0, 0}), B({0, 0, 0, 0}),  // levels, per leaf, flags
      kZero, kTen, kTen, kZero,                             // box: min E, max N, max E, min N
      B({4, 0, 0, 0}),                                      // 4 points
      kZero, kZero, kOne,                                   // (0, 0, 1)
      kTen, kZero, kTwo,                                    // (10, 0, 2)
      kTen, kTen, kThree,                                   // (10, 10, 3)
      kZero, kTen, kFour5,                                  // (0, 10, 4.5)
      B({2, 0, 0, 0}),                                      // 2 triangles
      B({0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}),              // 0 1 2
      B({0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}),              // 0 2 3
  });
}

// An ASSERT in here ends only this helper, not the test that called it. The file holds no tree
// nodes, so the Query at the end can find both triangles only if loading sorted them into the tree
// again.
void ExpectGoldenContent(const CTriangleQuadTree& tree) {
  EXPECT_EQ(tree.box(), CBox(0, 10, 10, 0));
  EXPECT_EQ(tree.levels(), 12);
  EXPECT_EQ(tree.perLeaf(), 40);
  ASSERT_EQ(tree.store().getPoints().size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tree.store().getPoints()[static_cast<std::size_t>(i)], kPoints[i]) << i;
  ASSERT_EQ(tree.store().size(), 2u);
  CTriangle t;
  ASSERT_TRUE(tree.store().GetTriangle(1, t));
  EXPECT_EQ(t.p[0], kPoints[0]);
  EXPECT_EQ(t.p[1], kPoints[2]);
  EXPECT_EQ(t.p[2], kPoints[3]);
  EXPECT_EQ(tree.Query(CBox(0, 10, 10, 0)), (std::vector<int>{0, 1}));
}

}  // namespace

TEST(TriangleFile, SaveWritesTheBytesLaidOutByHand) {
  CTempFolder folder("trispan");
  const std::string path = folder.File("survey.dpv");
  auto tree = GoldenTree();
  // Filling the store marks it dirty and a successful Save clears the mark.
  EXPECT_TRUE(tree->store().is_dirty());
  tree->Save(path);
  EXPECT_FALSE(tree->store().is_dirty());
  const Bytes expected = GoldenBytes();
  // Checks the hand-made bytes themselves before they are used as the measure, so that a slip in
  // the table is not taken for an error in Save.
  ASSERT_EQ(expected.size(), 182u);
  EXPECT_EQ(ReadBytes(path), expected);
  // Nothing but the file is left in the folder (the temporary file was renamed).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// The tree starts out default-constructed, so the levels, the leaf size and the box that are
// checked have to come from the file. Loading puts triangles into the store but must not leave it
// marked dirty.
TEST(TriangleFile, LoadReadsAHandMadeFileAndRebuildsTheTree) {
  CTempFolder folder("trispan");
  const std::string path = folder.File("hand.dpv");
  WriteBytes(path, GoldenBytes());
  std::unique_ptr<CTriangleQuadTree> tree(new CTriangleQuadTree());
  tree->Load(path);
  ExpectGoldenContent(*tree);
  EXPECT_FALSE(tree->store().is_dirty());
}

TEST(TriangleFile, AFailedSaveKeepsTheOldFile) {
  CTempFolder folder("trispan");
  const std::string path = folder.File("old.dpv");
  WriteBytes(path, GoldenBytes());
  auto tree = GoldenTree();
  // No triangle uses this fifth point, yet Save must refuse it. Pushing into the point list
  // directly gets round the check that insert makes on its corners.
  tree->store().getPoints().push_back(Gridpt(std::numeric_limits<double>::quiet_NaN(), 0, 0));
  try {
    tree->Save(path);
    FAIL() << "a point that is not a number was stored";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  // The old bytes must survive a save that fails, and the count of one entry shows that no
  // half-written temporary file stays behind.
  EXPECT_EQ(ReadBytes(path), GoldenBytes());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

  // Save does not create missing folders; it fails with an error that names the full path.
  const std::string missing = folder.File("no/such/folder/x.dpv");
  try {
    GoldenTree()->Save(missing);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
  }
}

// Every cut of the golden file, and every byte of it flipped, is refused with an error naming
// the file (or, for a flip in a value, read as another valid file); nothing crashes, nothing is
// written, a refused file leaves the tree empty.
TEST(TriangleFile, DamagedFilesAreRefusedByName) {
  CTempFolder folder("trispan");
  const std::string path = folder.File("damaged.dpv");
  const Bytes good = GoldenBytes();
  // Loads the given bytes and checks what holds for any damage. With mustFail false both outcomes
  // are accepted, since a changed coordinate can still be a valid number.
  auto check = [&](const Bytes& bytes, bool mustFail) {
    WriteBytes(path, bytes);
    // The tree gets a box and a point of its own before loading. Only then does an empty store
    // after a refusal prove that Load cleared what was there.
    std::unique_ptr<CTriangleQuadTree> tree(new CTriangleQuadTree(12, 40, CBox(0, 1, 1, 0), 0));
    tree->store().getPoints().push_back(Gridpt(0.5, 0.5, 0));
    bool failed = false;
    try {
      tree->Load(path);
    } catch (const std::exception& e) {
      failed = true;
      // rfind with position 0 can match only at the start, so the message has to begin with the
      // path and not just contain it.
      EXPECT_EQ(std::string(e.what()).rfind(path, 0), 0u) << e.what();
      EXPECT_TRUE(tree->store().getPoints().empty());
      EXPECT_EQ(tree->store().size(), 0u);
    }
    if (mustFail) {
      EXPECT_TRUE(failed);
    }
    if (!failed) {
      // A file that reads is whole: every triangle's corners are points of it.
      CTriangle t;
      for (unsigned i = 0; i < tree->store().size(); ++i) EXPECT_TRUE(tree->store().GetTriangle(static_cast<int>(i), t));
    }
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
  };
  // Runs from the empty file (n = 0) to the file that lacks only its last byte (n = 181). Each cut
  // has to be noticed, also one that falls exactly between two fields.
  for (std::size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE("cut at " + std::to_string(n));
    check(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), true);
  }
  {
    SCOPED_TRACE("a byte after the end");
    Bytes longer = good;
    longer.push_back(0);
    check(longer, true);
  }
  for (std::size_t i = 0; i < good.size(); ++i) {
    SCOPED_TRACE("byte " + std::to_string(i) + " flipped");
    Bytes flipped = good;
    // All eight bits are turned over: the levels 12 become 243, the point count 4 becomes 251 and
    // an index 0 becomes 255, each of which must be refused in a file with four points.
    flipped[i] ^= 0xFF;
    // The signature, version, levels, counts and indices are checked; a flip there is always refused.
    const bool structural = i < 14 || (i >= 54 && i < 58) || i >= 154;
    check(flipped, structural);
  }
  {
    SCOPED_TRACE("absurd point count");
    Bytes absurd = good;
    // Read as unsigned this is 4294967295 points of 24 bytes each, about 103 GB, in a file of 182
    // bytes. The count has to be refused, not believed.
    absurd[54] = absurd[55] = absurd[56] = absurd[57] = 0xFF;
    check(absurd, true);
  }
}

TEST(TriangleFile, AFileOfAnotherKindIsRefusedNamingIt) {
  CTempFolder folder("trispan");
  const std::string path = folder.File("text.dpv");
  // The text is 18 bytes long, more than the signature and version together, so it is the wrong
  // signature that gets it refused and not its length.
  WriteText(path, "1 2 3 4 5 6 7 8 9\n");
  std::unique_ptr<CTriangleQuadTree> tree(new CTriangleQuadTree());
  try {
    tree->Load(path);
    FAIL();
  } catch (const Vyk::Mfc::CArchiveException& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("signature"), std::string::npos) << e.what();
  }
  EXPECT_THROW(tree->Load(folder.File("missing.dpv")), std::runtime_error);
}

// The golden tree has points 0 to 3, so 4 is the first index past the end. A refused insert must
// return false and leave both the triangles and the points as they were.
TEST(TriangleStore, InsertRefusesBadIndicesAndCorners) {
  auto tree = GoldenTree();
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    int a, b, c;
  } cases[] = {{"negative index", -1, 1, 2}, {"index past the points", 0, 1, 4}, {"large index", 0, 1000000, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_FALSE(tree->insert(k.a, k.b, k.c));
  }
  // The bad value sits in a northing here and in a height below: the check covers all coordinates
  // of a corner, not just its place in the plane.
  CTriangle withNan(Gridpt(0, 0, 0), Gridpt(1, nan, 0), Gridpt(0, 1, 0));
  CTriangle withInf(Gridpt(0, 0, inf), Gridpt(1, 0, 0), Gridpt(0, 1, 0));
  EXPECT_FALSE(tree->insert(withNan));
  EXPECT_FALSE(tree->insert(withInf));
  // Now index 4 exists but its point is not a number, so the same indices that were refused above
  // for their range are refused for their content.
  tree->store().getPoints().push_back(Gridpt(nan, 0, 0));
  EXPECT_FALSE(tree->insert(0, 1, 4));
  EXPECT_EQ(tree->store().size(), 2u);
  // Four golden points and the one pushed by hand; the refused triangles left none of their
  // corners behind.
  EXPECT_EQ(tree->store().getPoints().size(), 5u);
  CTriangle t;
  EXPECT_EQ(tree->store().GetTriangle(2, t), 0);
  EXPECT_EQ(tree->store().GetTriangle(-1, t), 0);

  // A triangle given by its corners gets the next free index, here 2, and its corners can be read
  // back through the store.
  CTriangle good(Gridpt(1, 1, 1), Gridpt(2, 1, 1), Gridpt(1, 2, 1));
  EXPECT_TRUE(tree->insert(good));
  EXPECT_EQ(tree->store().size(), 3u);
  ASSERT_TRUE(tree->store().GetTriangle(2, t));
  EXPECT_EQ(t.p[2], Gridpt(1, 2, 1));
}

TEST(TriangleQuadTree, SplitsFullLeavesAndFindsWhatAPlainSearchFinds) {
  std::unique_ptr<CTriangleQuadTree> tree(new CTriangleQuadTree(12, 40, CBox(0, 1000, 1000, 0), 0));
  // The fixed seed makes every run with the same standard library insert the same triangles, so a
  // failure can be repeated.
  std::mt19937 random(7);
  // A corner starts below 995 and a side is shorter than 5, so these triangles stay inside the box
  // that ends at 1000.
  std::uniform_real_distribution<double> at(0, 995), size(0.01, 5);
  for (int i = 0; i < 5000; ++i) {
    const double e = at(random), n = at(random), s = size(random);
    CTriangle t(Gridpt(e, n, 0), Gridpt(e + s, n, 1), Gridpt(e, n + s, 2));
    ASSERT_TRUE(tree->insert(t));
  }
  // A triangle reaching outside the box is kept too.
  CTriangle outside(Gridpt(-50, -50, 0), Gridpt(10, 0, 0), Gridpt(0, 10, 0));
  ASSERT_TRUE(tree->insert(outside));
  // Depth counts from 0 at the root. Sixteen leaves at depth 2 would hold 16 times 40 = 640 of the
  // 5000 triangles, so the tree has to go deeper; 12 levels allow a depth of 11 at most.
  EXPECT_GT(tree->Depth(), 2);
  EXPECT_LE(tree->Depth(), 11);
  // The last area lies wholly outside the tree's box: only the triangle reaching out finds it.
  for (const CBox& area : {CBox(100, 200, 200, 100), CBox(-100, 5, 5, -100), CBox(0, 1000, 1000, 0), CBox(400, 400.5, 400.5, 400),
                           CBox(-60, -40, -40, -60)}) {
    // The plain search collects indices in rising order and the vectors are compared element by
    // element, so Query has to return its hits sorted and without repeats. Both test a triangle's
    // bounding box, not its exact outline.
    std::vector<int> plain;
    for (unsigned i = 0; i < tree->store().size(); ++i) {
      CTriangle t;
      ASSERT_TRUE(tree->store().GetTriangle(static_cast<int>(i), t));
      if (t.Box().Overlaps(area)) plain.push_back(static_cast<int>(i));
    }
    EXPECT_EQ(tree->Query(area), plain);
    // True only for the last area, whose max E is -40. The triangle reaching out has a box from
    // -50 to 10 and is the single hit.
    if (area.maxE < 0) {
      EXPECT_EQ(plain.size(), 1u);
    }
  }
  // One level only: everything stays in the root.
  std::unique_ptr<CTriangleQuadTree> flat(new CTriangleQuadTree(1, 40, CBox(0, 10, 10, 0), 0));
  // The same triangle a hundred times, well over the 40 of a leaf: repeats are kept, and with one
  // level there is nowhere to split to.
  for (int i = 0; i < 100; ++i) {
    CTriangle t(Gridpt(1, 1, 0), Gridpt(2, 1, 0), Gridpt(1, 2, 0));
    flat->insert(t);
  }
  EXPECT_EQ(flat->Depth(), 0);
}

TEST(TriangleRange, ReadsATriangleFileCorrectsItAndDropsDegenerateTriangles) {
  CTempFolder folder("trispan");
  const std::string path = folder.File("range.dpv");
  auto tree = GoldenTree();
  tree->store().getPoints().push_back(Gridpt(20, 20, 7));
  // Points 0, 2 and 4 are (0, 0), (10, 10) and (20, 20). insert takes such a triangle; it is the
  // correction step further down that drops it.
  ASSERT_TRUE(tree->insert(0, 2, 4));  // corners on one line: degenerate
  tree->Save(path);

  CTriangleRange range;
  range.ReadAlternateTriangleFileL(path.c_str());
  ASSERT_TRUE(range.FileLoaded()) << range.LastError();
  EXPECT_EQ(range.size(), 3);
  double minE, minN, minH, maxE, maxN, maxH;
  range.GetMinMaxL(minE, minN, minH, maxE, maxN, maxH);
  EXPECT_EQ(std::vector<double>({minE, minN, minH, maxE, maxN, maxH}), std::vector<double>({0, 0, 1, 20, 20, 7}));

  // Each coordinate is multiplied by its factor and then shifted by its offset. For the corner
  // (10, 10, 3) that gives 10 * 2 + 100 = 120, 10 * 1 + 0 = 10 and 3 * -1 + 0.5 = -2.5. Of the
  // three triangles two remain.
  double fe = 2, fn = 1, fh = -1, oe = 100, on = 0, oh = 0.5;
  EXPECT_EQ(range.CorrectTrianglesL(fe, fn, fh, oe, on, oh), 2);
  Gridpt corners[3];
  // The corners are read between Lock and Unlock.
  range.Lock();
  range.GetTriangle(1, corners);
  range.Unlock();
  EXPECT_EQ(corners[0], Gridpt(100, 0, -0.5));
  EXPECT_EQ(corners[1], Gridpt(120, 10, -2.5));
  EXPECT_EQ(corners[2], Gridpt(100, 10, -4));

  // A load that fails does not throw. It drops the triangles of the earlier file and leaves the
  // reason in LastError.
  range.ReadAlternateTriangleFileL(folder.File("missing.dpv").c_str());
  EXPECT_FALSE(range.FileLoaded());
  EXPECT_EQ(range.size(), 0);
  EXPECT_NE(range.LastError().find("missing.dpv"), std::string::npos);
  range.ClearL();
  // With nothing loaded the limits come back as 0, not as the values of the last file.
  range.GetMinMaxL(minE, minN, minH, maxE, maxN, maxH);
  EXPECT_EQ(maxH, 0);
}

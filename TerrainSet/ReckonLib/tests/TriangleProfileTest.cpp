// Triangle meshes from record files: the record kinds, profiles into strips and cross lines, the
// triangle profile file laid out by hand, the arrays and extent, and what goes to the error log.

#include "TriangleProfile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FaultLogLib.h"
#include "TempFolder.h"

using namespace Vyk::Test;

namespace {

// Collects the error log's messages for the fixture's lifetime.
struct TriangleFiles : ::testing::Test {
  CTempFolder folder{"reckon"};
  std::vector<sFaultLogMessage> log;
  tagKO3D_POINT world[2];

  void SetUp() override {
    SetFaultLogSink([this](const sFaultLogMessage& m) { log.push_back(m); });
  }
  void TearDown() override { SetFaultLogSink(nullptr); }

  std::string Input(const std::string& text) {
    const std::string path = folder.File("input.txt");
    WriteText(path, text);
    return path;
  }
  std::vector<std::vector<int>> Triangles(const CTriangles& t) {
    std::vector<std::vector<int>> out;
    for (int i = 0; i < t.GetnTriangles(); ++i) {
      int a, b, c;
      EXPECT_EQ(t.GetTriangleIndices(i, a, b, c), 1);
      out.push_back({a, b, c});
    }
    return out;
  }
  std::vector<std::vector<double>> Points(const CTriangles& t) {
    std::vector<std::vector<double>> out;
    for (int i = 0; i < t.GetnPoints(); ++i) {
      double x, y, z;
      EXPECT_EQ(t.GetPoint(i, x, y, z), 1);
      out.push_back({x, y, z});
    }
    return out;
  }
};

}  // namespace

TEST_F(TriangleFiles, RawTrianglesShareCornersByExactCoordinates) {
  CTriangles t(folder.File("out.ini").c_str(), "raw.txt", world);
  ASSERT_EQ(t.ReadFile(Input("0 0 1  10 0 2  0 10 3\n10 0 2  10 10 4  0 10 3 trailing text\n").c_str()), 1);
  EXPECT_EQ(t.Link().GetnPoints(), 4);
  EXPECT_EQ(t.Link().PointId(1)->z, 1);
  EXPECT_EQ(t.Link().PointId(4)->z, 4);
  ASSERT_EQ(t.CreateTriangles(false), 1);
  EXPECT_EQ(t.Link().GetnPoints(), 0);  // the link is emptied
  EXPECT_EQ(Points(t), (std::vector<std::vector<double>>{{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {10, 10, 4}}));
  // Latest first, as read.
  EXPECT_EQ(Triangles(t), (std::vector<std::vector<int>>{{1, 3, 2}, {0, 1, 2}}));
  EXPECT_EQ(t.GetWorld(0).x, 0);
  EXPECT_EQ(t.GetWorld(1).y, 10);
  EXPECT_EQ(t.GetWorld(1).z, 4);
  EXPECT_EQ(world[1].x, 10);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().type, 1);
  EXPECT_EQ(log.back().module, "ReckonLib");
  EXPECT_EQ(log.back().function, "CreateTriangles");
  EXPECT_EQ(log.back().text, "Nr of points = 4, Nr of triangles = 2, Nr of lines = 0");
  EXPECT_EQ(log.back().code, 0xFFFFFFFFu);
  double x = 9, y = 9, z = 9;
  EXPECT_EQ(t.GetPoint(99, x, y, z), 1);
  EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0, 0, 0}));
  // Clamped to the last triangle and its fourth index, which is always point index 0.
  EXPECT_EQ(t.GetTrianglePoint(5, 9).z, 1);
  EXPECT_EQ(t.GetTrianglePoint(0, 1).z, 4);
}

TEST_F(TriangleFiles, ProfilesBecomeStripsAndCrossLines) {
  std::string text;
  for (int n : {1, 2, 3, 4, 5, 10, 11, 12, 13, 14})
    text += "P " + std::to_string(n) + " " + std::to_string(n % 10) + " " + std::to_string(n / 10) + " -1.5\n";
  CTriangles t(folder.File("out.ini").c_str(), "profiles.txt", world);
  ASSERT_EQ(t.ReadFile(Input(text).c_str()), 1);
  ASSERT_EQ(t.CreateTriangles(false), 1);
  EXPECT_EQ(t.GetnPoints(), 10);
  EXPECT_EQ(t.GetnTriangles(), 8);
  // 10 profile entries (lines 0 and 1), then cross lines 2 to 6 of two entries each.
  ASSERT_EQ(t.GetnLines(), 20);
  std::vector<int> ordinals;
  for (int i = 0; i < t.GetnLines(); ++i) {
    int ordinal, point;
    ASSERT_EQ(t.GetLine(i, ordinal, point), 1);
    ordinals.push_back(ordinal);
  }
  // Latest first: cross line 6 (first points 10 and 1) ... cross line 2, then profile 1, profile 0.
  EXPECT_EQ(ordinals, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6}));
  int ordinal, point;
  t.GetLine(0, ordinal, point);
  EXPECT_EQ(point, 0);  // point number 1 is array index 0
  t.GetLine(1, ordinal, point);
  EXPECT_EQ(point, 5);  // point number 10
  // The first strip triangles join 14, 13 with 5, then 13, 5, 4 (indices 9, 8, 4 and 8, 4, 3).
  const auto tri = Triangles(t);
  EXPECT_EQ(tri.back(), (std::vector<int>{9, 8, 4}));
  EXPECT_EQ(tri[tri.size() - 2], (std::vector<int>{8, 4, 3}));
  EXPECT_EQ(log.back().text, "Nr of points = 10, Nr of triangles = 8, Nr of lines = 20");
}

TEST_F(TriangleFiles, RecordKinds) {
  // Fixed columns: the numbers of a point record may touch each other.
  // Columns 4-8 point number, 10-19 x, 20-29 y, 30-39 z; a second point in 44-48 and 50-79.
  const std::string point45 = "45  00101 " "  1234.500" "5678.25000" "    -12.50";
  // Blank-free fields, so that the line does not read as nine free-format numbers.
  const std::string twoPoints = "45  00102 " "0000000001" "0000000002" "0000000003" "    00103 " "0000000004"
                                "0000000005" "0000000006";
  ASSERT_EQ(point45.size(), 40u);
  ASSERT_EQ(twoPoints.size(), 80u);
  const std::string triangle58 = "58" + std::string(23, ' ') + "101 102 103";
  const std::string lines48 = "48   7         " "  101" "       102" "       103";
  const std::string text = point45 + "\n" + twoPoints + "\r\n" + triangle58 + "\n" + lines48 + "\n\n" +
                           "some remark\n" + "  12 13 77.5 88.5 p 104 9.25\n";
  CTriangles t;
  ASSERT_EQ(t.ReadFile(Input(text).c_str()), 1);
  CLink& link = t.Link();
  ASSERT_NE(link.PointId(101), nullptr);
  EXPECT_EQ(link.PointId(101)->x, 1234.5);
  EXPECT_EQ(link.PointId(101)->y, 5678.25);
  EXPECT_EQ(link.PointId(101)->z, -12.5);
  ASSERT_NE(link.PointId(103), nullptr);
  EXPECT_EQ(link.PointId(103)->z, 6);
  EXPECT_EQ(link.GetnTriangles(), 1);
  EXPECT_EQ(link.FirstTriangle()->p3, 103);
  EXPECT_EQ(link.GetnLines(), 3);
  EXPECT_EQ(link.FirstLine()->line, 7);
  EXPECT_EQ(link.FirstLine()->point, 103);
  // A 'p' inside the line: two unused numbers, x, y, the point number, z.
  ASSERT_NE(link.PointId(104), nullptr);
  EXPECT_EQ(link.PointId(104)->x, 77.5);
  EXPECT_EQ(link.PointId(104)->z, 9.25);
}

TEST_F(TriangleFiles, APointRecordWithBlanksAndTwoPointsIsARawTriangle) {
  CTriangles t;
  ASSERT_EQ(t.ReadFile(Input("45  1001     100.0     200.0      10.0    1002     110.0     210.0      11.0\n").c_str()), 1);
  EXPECT_EQ(t.Link().GetnTriangles(), 1);
  EXPECT_EQ(t.Link().PointId(1001), nullptr);
  EXPECT_EQ(t.Link().GetnPoints(), 3);
}

TEST_F(TriangleFiles, RepeatedTriangles) {
  CTriangles t;
  const std::string a = "0 0 0 1 0 0 0 1 0\n", b = "5 5 5 6 5 5 5 6 5\n";
  ASSERT_EQ(t.ReadFile(Input(a + a + b + a).c_str()), 1);
  EXPECT_EQ(t.Link().GetnTriangles(), 3);
}

TEST_F(TriangleFiles, BadInputIsLoggedAndNamed) {
  CTriangles t;
  EXPECT_EQ(t.ReadFile(folder.File("missing.txt").c_str()), 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].type, 2);
  EXPECT_EQ(log[0].module, "ReckonLib");
  EXPECT_EQ(log[0].function, "ReadFile");
  EXPECT_EQ(log[0].text, "Failed to open file " + folder.File("missing.txt"));

  // A short point record after a long one: its missing columns are blank, never the last line's.
  EXPECT_EQ(t.ReadFile(Input("45  00101   1234.500  5678.250    -12.50\n45  00102       1.0\n").c_str()), 0);
  EXPECT_EQ(log.back().text, "Error occured while parsing line 45  00102       1.0");
  EXPECT_NE(t.Link().PointId(101), nullptr);  // what was read stays
  EXPECT_EQ(t.Link().PointId(102), nullptr);

  for (const char* bad : {"P 1 2 3\n", "58  1 2\n", "48 x\n", "x p 1 2 3\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(t.ReadFile(Input(bad).c_str()), 0);
    EXPECT_EQ(log.back().type, 2);
  }
  // Lines far longer than a record, binary bytes: read without stalling.
  std::string junk(5000, 'x');
  junk += "\n";
  junk += std::string("\0\x01\xff 1 2\n", 8);
  EXPECT_EQ(t.ReadFile(Input(junk + "0 0 0 1 0 0 0 1 0\n").c_str()), 1);
  EXPECT_EQ(t.Link().GetnTriangles(), 1);

  // A triangle naming a point that does not exist is left out, and said.
  CTriangles u(nullptr, nullptr, world);
  const std::string to25(23, ' ');
  ASSERT_EQ(u.ReadFile(Input("P 1 0 0 0\nP 2 10 0 0\nP 3 0 10 0\n58" + to25 + "1 2 3\n58" + to25 + "1 2 9\n").c_str()), 1);
  ASSERT_EQ(u.CreateTriangles(false), 1);
  EXPECT_EQ(Triangles(u), (std::vector<std::vector<int>>{{0, 1, 2}}));
  bool said = false;
  for (const auto& m : log) said = said || (m.type == 2 && m.function == "PutDos");
  EXPECT_TRUE(said);
}

TEST_F(TriangleFiles, EmptyInputMakesNoArrays) {
  CTriangles t(folder.File("out.ini").c_str(), "empty", world);
  EXPECT_EQ(world[0].x, -0.01);
  EXPECT_EQ(world[1].z, 0.01);
  ASSERT_EQ(t.ReadFile(Input("").c_str()), 1);
  EXPECT_EQ(t.CreateTriangles(true), 0);
  double x, y, z;
  EXPECT_EQ(t.GetPoint(0, x, y, z), 0);
  int a, b, c;
  EXPECT_EQ(t.GetTriangleIndices(0, a, b, c), 0);
  EXPECT_EQ(t.GetTrianglePoint(0, 0).x, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.File("out.ini")));
  CTriangles none;
  EXPECT_EQ(none.GetWorld(1).x, 0);
}

TEST_F(TriangleFiles, TheProfileFileAsLaidOutByHand) {
  const std::string out = folder.File("profile.ini");
  CTriangles t(out.c_str(), "source.txt", world);
  ASSERT_EQ(t.ReadFile(Input("0.1 0 1 1 0 2 0 1 3\n").c_str()), 1);
  // The numbers do not follow the process locale.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  ASSERT_EQ(t.CreateTriangles(true), 1);
  std::setlocale(LC_ALL, saved.c_str());
  if (!german) std::printf("(de_DE.UTF-8 missing: checked in the C locale only)\n");
  EXPECT_EQ(ReadText(out),
            "[TRIANGLE_PROFILE]\r\n"
            "Filename=source.txt\r\n"
            "Points=3\r\n"
            "Triangles=1\r\n"
            "Lines=0\r\n"
            "Point_0=1 0.10000000000000000555 0 1\r\n"
            "Point_1=2 1 0 2\r\n"
            "Point_2=3 0 1 3\r\n"
            "Triangle_0=1 2 3\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);  // input and output only

  // An output that cannot be written is said, and the old file is not touched.
  const std::string blocked = folder.File("no/such/folder/profile.ini");
  CTriangles u(blocked.c_str(), "source.txt", world);
  ASSERT_EQ(u.ReadFile(Input("0 0 1 1 0 2 0 1 3\n").c_str()), 1);
  log.clear();
  ASSERT_EQ(u.CreateTriangles(true), 1);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0].type, 2);
  EXPECT_EQ(log[0].function, "PutFile");
  EXPECT_NE(log[0].text.find(blocked), std::string::npos) << log[0].text;
}

TEST(TriangleProfileLocale, TheLibraryLeavesTheProcessLocaleAlone) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  CTriangles t;
  t.DecoLine("P 1 2.5 3.5 4.5");
  EXPECT_EQ(t.Link().PointId(1)->y, 3.5);
  EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
}

// Every cut of a record file of all kinds, and every byte of it flipped, reads or is refused
// with a logged error; nothing crashes, nothing but the asked profile file is written.
TEST_F(TriangleFiles, DamagedRecordFilesNeverCrashOrWriteElsewhere) {
  const std::string good = "45  00101 " "  1234.500" "5678.25000" "    -12.50\n"
                           "P 1 0 0 0\nP 2 10 0 0\nP 3 0 10 0\nP 5 5 5 5\n"
                           "58" + std::string(23, ' ') + "1 2 3\n"
                           "48   7           101       102\n"
                           "0 0 1 10 0 2 0 10 3\n"
                           "  12 13 77.5 88.5 p 104 9.25\n";
  const std::string out = folder.File("profile.ini");
  // The profile file is written now and then only: each write is flushed to disk.
  auto run = [&](const std::string& text, bool writeProfile) {
    CTriangles t(out.c_str(), "damaged", world);
    const int read = t.ReadFile(Input(text).c_str());
    if (!read) {
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back().type, 2);
      EXPECT_EQ(log.back().module, "ReckonLib");
    }
    t.CreateTriangles(writeProfile);
    for (int i = 0; i < t.GetnTriangles(); ++i) {
      int a, b, c;
      ASSERT_EQ(t.GetTriangleIndices(i, a, b, c), 1);
      for (int k : {a, b, c}) {
        EXPECT_GE(k, 0);
        EXPECT_LT(k, t.GetnPoints());
      }
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "input.txt" || name == "profile.ini") << name;
    }
  };
  for (std::size_t n = 0; n <= good.size(); ++n) {
    SCOPED_TRACE("cut at " + std::to_string(n));
    run(good.substr(0, n), n % 16 == 0);
  }
  for (std::size_t i = 0; i < good.size(); ++i) {
    for (char to : {'\0', 'p', '9', '-', '\n', '\xff'}) {
      SCOPED_TRACE("byte " + std::to_string(i) + " set to " + std::to_string(static_cast<unsigned char>(to)));
      std::string bad = good;
      bad[i] = to;
      run(bad, false);
    }
  }
  // A folder in place of the file is refused too.
  CTriangles t;
  EXPECT_EQ(t.ReadFile(folder.Path().c_str()), 0);
}

TEST_F(TriangleFiles, CornersAreNumberedByExactCoordinatesAlsoAfterProfilePoints) {
  CTriangles t;
  ASSERT_EQ(t.ReadFile(Input("0 0 0 1 0 0 0 1 0\n-0 0 0 2 0 0 0 2 0\n").c_str()), 1);
  EXPECT_EQ(t.Link().GetnPoints(), 5);
  tagTR_TRIANGLE* latest = t.Link().FirstTriangle();
  EXPECT_EQ(std::vector<long>({latest->p1, latest->p2, latest->p3}), std::vector<long>({1, 4, 5}));

  // After a profile point the list is kept in number order; numbering goes on above it.
  ASSERT_EQ(t.ReadFile(Input("P 7 1 0 0\n0 0 0 1 0 0 0 1 0\n45  00003       5.0       5.0       5.0\n5 5 5 0 0 0 9 9 9\n").c_str()), 1);
  latest = t.Link().FirstTriangle();
  EXPECT_EQ(std::vector<long>({latest->p1, latest->p2, latest->p3}), std::vector<long>({3, 8, 10}));
  latest = latest->next;
  EXPECT_EQ(std::vector<long>({latest->p1, latest->p2, latest->p3}), std::vector<long>({8, 7, 9}));

  // Many raw triangles read in a moment.
  std::string many;
  for (int i = 0; i < 30000; ++i) {
    const std::string x = std::to_string(i);
    many += x + " 0 0 " + x + " 1 0 " + std::to_string(i + 1) + " 0 0\n";
  }
  ASSERT_EQ(t.ReadFile(Input(many).c_str()), 1);
  EXPECT_EQ(t.Link().GetnPoints(), 60001);
  EXPECT_EQ(t.Link().GetnTriangles(), 30000);
}

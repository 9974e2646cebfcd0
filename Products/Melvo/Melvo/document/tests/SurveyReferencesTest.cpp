// Survey references in the terrain model's string store, annotations and the scroll line.

#include <gtest/gtest.h>

#include "ScrollLine.h"
#include "SurveyReferences.h"
#include "TempFolder.h"
#include "ZLD.h"

namespace {

// The folder is declared before the model because members are built in that order and destroyed in
// reverse: the path exists when Create runs, and the model is gone before its folder. Strings
// returns every slot in index order, so tests can compare positions as well as contents.
struct Model {
  Vyk::Test::CTempFolder folder;
  VYK::ZLD2::CZLD model;
  Model() { EXPECT_TRUE(model.Create(folder.File("m.zld"))); }
  std::vector<std::pair<int32_t, std::string>> Strings() {
    std::vector<std::pair<int32_t, std::string>> out;
    for (int i = 0; i < model.GetStringCount(); ++i) {
      int32_t tag;
      std::string text;
      model.GetString(i, tag, text);
      out.emplace_back(tag, text);
    }
    return out;
  }
};

}  // namespace

TEST(SurveyReferences, StoreOrderAndEmptySlots) {
  Model m;
  m.model.AddString(0x10, "foreign");  // a string of another owner is overwritten in place
  CSurveyReferences refs;
  refs.AddGridAnnotation(1.5, -2.25, 7, "a note");
  // The symbol comes first in this call but second in the stored text: symbol 3 and number 12 give
  // "V 00000012 0003", eight digits and then four.
  refs.AddValidationAnnotation(3, 12, "checked");
  refs.database = {"/data/geo.db"};
  // The value is stored as its four bytes in decimal, lowest first: 0x0C, 0x22, 0x38 and 0x4E
  // become 012 034 056 078.
  refs.geoTiffs.push_back({0x4E38220C, "/d/a.tif"});
  refs.proFiles = {"p.pro"};
  refs.lastUser = {"host - user"};
  refs.SetGeodeticValue(1.25);
  ASSERT_TRUE(refs.Store(m.model));
  using P = std::pair<int32_t, std::string>;
  // The 0x2000000 entry is written even though nothing was set for it, while the unset WDX list
  // leaves no entry at all.
  const std::vector<P> expected = {
      {0x3000000, "A 1.500000 -2.250000 0007 a note"},
      {0x3000000, "V 00000012 0003 checked"},
      {0x2000000, ""},
      {0x1000000, "/data/geo.db"},
      {0x4000000, "012 034 056 078 /d/a.tif"},
      {0x5000000, "p.pro"},
      {0x7000000, "host - user"},
      {0x8000000, "1.250000"},
  };
  EXPECT_EQ(m.Strings(), expected);

  // Fewer entries: the surplus becomes "Empty".
  refs.annotations.clear();
  // The store keeps its eight slots. Without the two annotations the other six entries move up to
  // slots 0 to 5, leaving 6 and 7 to be blanked.
  ASSERT_TRUE(refs.Store(m.model));
  const auto after = m.Strings();
  ASSERT_EQ(after.size(), expected.size());
  EXPECT_EQ(after[0], (P{0x2000000, ""}));
  EXPECT_EQ(after[5], (P{0x8000000, "1.250000"}));
  EXPECT_EQ(after[6], (P{0, "Empty"}));
  EXPECT_EQ(after[7], (P{0, "Empty"}));

  CSurveyReferences read;
  // Load succeeds here, so "Empty" slots do not count as damaged entries.
  ASSERT_TRUE(read.Load(m.model));
  ASSERT_EQ(read.geoTiffs.size(), 1u);
  EXPECT_EQ(read.geoTiffs[0].value, 0x4E38220Cu);
  EXPECT_EQ(read.geoTiffs[0].path, "/d/a.tif");
  EXPECT_EQ(read.GetGeodeticValue(), 1.25);
  EXPECT_EQ(read.CollectFileNames(), (std::vector<std::string>{"/data/geo.db", "/d/a.tif", "p.pro"}));
}

TEST(SurveyReferences, AnnotationFormsAndDamagedEntries) {
  Model m;
  // The number may be padded with blanks instead of zeros, as long as it fills the same eight
  // columns before the symbol.
  m.model.AddString(0x3000000, "V 12       0034 short number");
  m.model.AddString(0x3000000, "A 10.5 20.25 0003 text with  blanks\nand a line");
  m.model.AddString(0x3000000, "Z free text");
  m.model.AddString(0x3000000, "V 1");        // too short: skipped
  m.model.AddString(0x4000000, "012 034");    // too short: skipped
  m.model.AddString(0x6000000, "w.wdx");
  CSurveyReferences refs;
  // False does not mean that nothing was loaded: the readable entries around the damaged ones are
  // still taken over.
  EXPECT_FALSE(refs.Load(m.model));
  ASSERT_EQ(refs.annotations.size(), 3u);
  EXPECT_EQ(refs.annotations[0].number, 12);
  EXPECT_EQ(refs.annotations[0].symbol, 34);
  EXPECT_EQ(refs.annotations[0].text, "short number");
  EXPECT_EQ(refs.annotations[1].x, 10.5);
  EXPECT_EQ(refs.annotations[1].text, "text with  blanks\nand a line");
  // An unknown letter is read as kind X, yet formatting returns the entry with its own letter, so
  // storing it again loses nothing.
  EXPECT_EQ(refs.annotations[2].kind, 'X');
  EXPECT_EQ(CSurveyReferences::FormatAnnotation(refs.annotations[2]), "Z free text");
  EXPECT_TRUE(refs.geoTiffs.empty());
  EXPECT_EQ(refs.wdxFiles, std::vector<std::string>{"w.wdx"});

  EXPECT_TRUE(refs.RemoveAnnotation(999));  // absent: success, nothing changes
  EXPECT_EQ(refs.annotations.size(), 3u);
  EXPECT_EQ(refs.FindAnnotation(12), 0);
  refs.RemoveValidationAnnotations();
  EXPECT_EQ(refs.annotations.size(), 2u);
}

TEST(ScrollLine, ProjectionsAndDistances) {
  std::vector<int> posted;
  CScrollLine line;
  line.SetNotifier([&](int message) { posted.push_back(message); });
  line.AppendGridPoint(0, 0);
  // One vertex: no segment, length 0, every projection off the line.
  EXPECT_EQ(line.GetLength(), 0.0);
  auto p = line.Project(3, 4);
  EXPECT_FALSE(p.onLine);
  EXPECT_EQ(p.distance, 5.0);
  line.AppendGridPoint(0, 10);
  line.AppendGridPoint(10, 10);
  // One message per appended point; the length and projection queries in between post none.
  EXPECT_EQ(posted, (std::vector<int>{2685, 2685, 2685}));
  EXPECT_EQ(line.GetLength(), 20.0);

  // On the line, distance runs from the first vertex: (5, 11) gives 10 + 5 = 15. Off the line it
  // is the overshoot along the end segment, not the straight distance: (12, 12) is 2 past the end.
  struct Case {
    double x, y;
    bool onLine;
    int segment;
    double distance;
  } cases[] = {
      {1, 5, true, 0, 5},     // beside the first segment
      {0, 10, true, 0, 10},   // on the shared vertex: the earlier segment
      {5, 11, true, 1, 15},   // beside the second
      {-1, -2, false, 0, 2},  // before the first vertex: the first segment (no segment before it)
      {12, 12, false, 1, 2},  // beyond the end: past the last segment's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    p = line.Project(c.x, c.y);
    EXPECT_EQ(p.onLine, c.onLine);
    EXPECT_EQ(p.segment, c.segment);
    EXPECT_NEAR(p.distance, c.distance, 1e-12);
  }
  double x, y, bearing;
  // 15 is the first segment's 10 plus 5 along the second, which runs east, hence x 5 and bearing
  // 90. Distances outside 0 to 20 are refused rather than clamped.
  ASSERT_TRUE(line.PointAtDistance(15, x, y, bearing));
  EXPECT_EQ(x, 5.0);
  EXPECT_EQ(bearing, 90.0);
  EXPECT_FALSE(line.PointAtDistance(20.5, x, y, bearing));
  EXPECT_FALSE(line.PointAtDistance(-1, x, y, bearing));
  line.Clear();
  EXPECT_FALSE(line.active);
  EXPECT_EQ(line.GetVertexCount(), 0);
}

TEST(ScrollLine, DeviceVerticesConvertOnce) {
  struct Transform : Vyk::Melvo::Coordinates::IDeviceTransform {
    mutable int calls = 0;
    bool DeviceToGrid(int x, int y, double& gx, double& gy) const override {
      ++calls;
      gx = x * 2.0;
      gy = y * 2.0;
      return true;
    }
  } transform;
  CScrollLine line;
  line.SetTransform(&transform);
  line.AppendDevicePoint(1, 2);
  line.AppendDevicePoint(1, 7);
  EXPECT_EQ(line.GetLength(), 10.0);
  EXPECT_EQ(line.GetLength(), 10.0);
  // Two vertices cost two conversions although the length was asked for twice, so the grid
  // positions are kept after the first conversion.
  EXPECT_EQ(transform.calls, 2);
}

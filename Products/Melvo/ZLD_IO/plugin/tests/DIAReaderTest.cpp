// The Donar DIA reader and its import: items, sections, line ends, progress, and the import's
// results for a clean, a damaged and a cancelled file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DIAReader.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "ZLD.h"

using namespace VYK::ZLD2;

namespace {

// Coordinates as ReadPoint returns them, a hundredth of the integers in the file: 100;200;-350
// becomes 1.00, 2.00, -3.50.
struct sPoint {
  double x, y, z;
};

// Every call in the same folder overwrites points.dia, so a reader must be done with one text
// before the next is written. Going through bytes keeps CRLF line ends as given.
std::string WriteText(const Vyk::Test::CTempFolder& dir, const std::string& text) {
  const std::string path = dir.File("points.dia");
  Vyk::Test::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  return path;
}

// Stops at the first false, which both the end of the data and a damaged item cause. Callers that
// need to tell them apart ask HasError afterwards.
std::vector<sPoint> ReadAll(CDIAReader& reader) {
  std::vector<sPoint> points;
  sPoint p{};
  while (reader.ReadPoint(p.x, p.y, p.z)) points.push_back(p);
  return points;
}

}  // namespace

// Each case: the file's text and the points it yields, in order, and whether the reading ended
// on a damaged item.
TEST(DIAReader, ReadsTheDataSectionsOnly) {
  // Semicolons part the fields and colons the items of a line. In " -1234/0/0; +5x;abc" leading
  // blanks and signs are accepted and digits count up to the first other character, giving -12.34
  // and 0.05. "abc" has no digits yet reads as 0, whereas an empty field is damage. Damage ends
  // the reading for good: after "7;8" the sound line "9;9;9" is not returned.
  struct sCase {
    const char* name;
    std::string text;
    std::vector<sPoint> points;
    bool damaged;
  } cases[] = {
      {"one point", "[WRD]\n100;200;-350\n", {{1.00, 2.00, -3.50}}, false},
      {"two items", "[WRD]\n1;2;3:4;5;6\n", {{0.01, 0.02, 0.03}, {0.04, 0.05, 0.06}}, false},
      {"empty item ends the line", "[WRD]\n1;2;3::4;5;6\n7;8;9\n", {{0.01, 0.02, 0.03}, {0.07, 0.08, 0.09}}, false},
      {"closing colon", "[WRD]\n1;2;3:\n", {{0.01, 0.02, 0.03}}, false},
      {"lines before the data are skipped", "1;1;1\n[W3H]\n2;2;2\n[WRD]\n3;3;3\n", {{0.03, 0.03, 0.03}}, false},
      {"header again skips until the next data", "[WRD]\n1;1;1\n[W3H]\n2;2;2\n[WRD]\n3;3;3",
       {{0.01, 0.01, 0.01}, {0.03, 0.03, 0.03}}, false},
      {"CRLF reads as LF", "[W3H]\r\nx\r\n[WRD]\r\n100;200;-350\r\n1;2;3\r\n", {{1.0, 2.0, -3.5}, {0.01, 0.02, 0.03}},
       false},
      {"field ends at the first other character", "[WRD]\n -1234/0/0; +5x;abc\n", {{-12.34, 0.05, 0.0}}, false},
      {"two fields are damaged", "[WRD]\n1;1;1\n7;8\n9;9;9\n", {{0.01, 0.01, 0.01}}, true},
      {"an empty field is damaged", "[WRD]\n1;;1\n", {}, true},
      {"a value beyond the integer range is damaged", "[WRD]\n99999999999999999999;1;1\n", {}, true},
      {"no data section", "1;2;3\n", {}, false},
  };
  Vyk::Test::CTempFolder dir;
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDIAReader reader;
    ASSERT_EQ(reader.Open(WriteText(dir, c.text)), 1);
    auto points = ReadAll(reader);
    // Fatal on a mismatch, because the loop below indexes both vectors with the same i.
    ASSERT_EQ(points.size(), c.points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_DOUBLE_EQ(points[i].x, c.points[i].x);
      EXPECT_DOUBLE_EQ(points[i].y, c.points[i].y);
      EXPECT_DOUBLE_EQ(points[i].z, c.points[i].z);
    }
    EXPECT_EQ(reader.HasError(), c.damaged);
  }
}

TEST(DIAReader, ProgressRunsFromZeroToOneAndRewindStartsAgain) {
  Vyk::Test::CTempFolder dir;
  CDIAReader reader;
  EXPECT_EQ(reader.Open(dir.File("missing.dia")), 0);
  // The last line has no line end, yet its point must be read and progress must still reach
  // exactly 1.
  ASSERT_EQ(reader.Open(WriteText(dir, "[WRD]\n1;2;3\n4;5;6")), 1);
  EXPECT_DOUBLE_EQ(reader.GetProgress(), 0.0);
  EXPECT_EQ(ReadAll(reader).size(), 2u);
  EXPECT_DOUBLE_EQ(reader.GetProgress(), 1.0);
  // Rewinding also has to forget that the data section was entered, so that the second pass finds
  // the same two points.
  reader.Rewind();
  EXPECT_DOUBLE_EQ(reader.GetProgress(), 0.0);
  EXPECT_EQ(ReadAll(reader).size(), 2u);
}

namespace {
// Cancels an import after a fixed number of updates and keeps the last progress report for
// checking.
class CStopAfter : public IProgress {
 public:
  explicit CStopAfter(int n) : m_left(n) {}
  bool Update(ProgressInfo info) override {
    last = info;
    // Counts down before comparing, so the n-th call is the first to return false: with 2, the
    // first update continues and the second cancels.
    return --m_left > 0;
  }
  ProgressInfo last;

 private:
  int m_left;
};
}  // namespace

// Results: 0 clean, 1 missing, 103 damaged (points before kept, reported with file and line),
// 105 cancelled (points before kept).
TEST(DIAImport, AddsPointsAndReportsDamage) {
  Vyk::Test::CTempFolder dir;
  // Declared before the scope object that refers to it, so it is destroyed after it.
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scope(ui);
  // The cancelled case allows 2 updates, the second of which stops the import with one of its two
  // points stored. The limit of 100 is never reached in the other cases.
  struct sCase {
    const char* name;
    std::string text;
    int stopAfter;
    int32_t result;
    int64_t soundings;
  } cases[] = {
      {"clean", "[WRD]\n100;200;-350:300;400;-100\n", 100, 0, 2},
      {"damaged", "[WRD]\n100;200;-350\n100;200\n300;400;-100\n", 100, 103, 1},
      {"cancelled", "[WRD]\n100;200;-350:300;400;-100\n", 2, 105, 1},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder is shared by all cases; without clearing, the damage message would be counted
    // again in the cancelled case.
    ui.Clear();
    CZLD model;
    ASSERT_TRUE(model.Create(dir.File(std::string(c.name) + ".zld")));
    CZLDImportFromDIA import(&model);
    import.SetFileName(WriteText(dir, c.text));
    IZLDTransform identity;
    CStopAfter progress(c.stopAfter);
    EXPECT_EQ(import.ImportFile(identity, progress, 2.0, false), c.result);
    EXPECT_EQ(model.GetSoundingCount(), c.soundings);
    EXPECT_EQ(progress.last.title, "Importing Donar File...");
    EXPECT_EQ(progress.last.status, "Importing " + import.GetFileName() + "...\n");
    auto messages = ui.Messages();
    // Only damage is reported to the user; cancelling stays silent. The check is fatal because
    // messages[0] is read next.
    ASSERT_EQ(messages.size(), c.result == 103 ? 1u : 0u);
    if (c.result == 103) {
      EXPECT_NE(messages[0].text.find("points.dia"), std::string::npos);
      EXPECT_NE(messages[0].text.find("line 3"), std::string::npos);
    }
    SZLDSounding s;
    // Each case keeps at least its first point, so this sounding exists even after damage or
    // cancelling.
    ASSERT_TRUE(model.GetSounding(0, 0, s));
    EXPECT_NEAR(s.height, -7.0, 1e-9);  // -3.50 times the factor 2
    model.Close();
  }
  CZLD model;
  ASSERT_TRUE(model.Create(dir.File("missing.zld")));
  CZLDImportFromDIA import(&model);
  import.SetFileName(dir.File("missing.dia"));
  IZLDTransform identity;
  IProgress progress;
  // The model was created without trouble, so the result 1 comes from the missing input file
  // alone.
  EXPECT_EQ(import.ImportFile(identity, progress, 1.0, false), 1);
}

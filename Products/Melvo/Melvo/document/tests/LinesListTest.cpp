// The lines list: the three fixed entries mirrored from the document, copy, delete, rename, and
// each use of a line with the hint and message it sends.

#include <gtest/gtest.h>

#include "LinesList.h"

#include <thread>
#include "MainWindowMessages.h"
#include "ScrollLine.h"
#include "UpdateHints.h"

using Vyk::Melvo::CLinesList;

namespace {

// Every vertex gets the same height, 5.0. XY() below drops it again, so comparisons made through
// XY() check positions and their order, not heights.
CRealPolygon Poly(std::initializer_list<std::pair<double, double>> points) {
  CRealPolygon p;
  for (auto [x, y] : points) p.AddPoint(x, y, 5.0);
  return p;
}

std::vector<std::pair<double, double>> XY(const CRealPolygon& p) {
  std::vector<std::pair<double, double>> out;
  for (const auto& q : p.GetPoints()) out.emplace_back(q.x, q.y);
  return out;
}

class LinesList : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the vertices are added, so posted may already hold messages when a test body
    // starts.
    scroll.SetNotifier([this](int m) { posted.push_back(m); });
    scroll.AppendGridPoint(1, 1);
    scroll.AppendGridPoint(2, 2);
    selection = Poly({{0, 0}, {10, 0}, {10, 10}});
    list.RefreshAll();
    list.Add("Track A", Poly({{5, 6}, {7, 8}, {9, 10}}));
  }
  CScrollLine scroll;
  std::vector<int> posted;
  CRealPolygon selection, profile;
  Vyk::CRecordingUpdateHints hints;
  Vyk::CRecordingMainWindowMessages messages;
  // Declared last on purpose: members are built in order of declaration and destroyed in reverse,
  // so everything the list is given here exists before it and outlives it.
  CLinesList list{scroll, selection, profile, hints, messages};
};

TEST_F(LinesList, FixedEntriesMirrorTheDocument) {
  ASSERT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.Line(0).name, "Active scroll line");
  EXPECT_EQ(list.Line(1).name, "Active polygon selection");
  EXPECT_EQ(list.Line(2).name, "Active profile line");
  // The text counts vertices, not the stretches between them: a scroll line of two points reads
  // "2", and a source without points reads "0".
  EXPECT_EQ(list.SegmentsText(0), "2");
  EXPECT_EQ(list.Line(0).polygon[1].z, 0.0);
  EXPECT_EQ(list.SegmentsText(1), "3");
  EXPECT_EQ(list.SegmentsText(2), "0");
  EXPECT_EQ(list.SegmentsText(3), "3");
  // One message refreshes its entry only; an emptied source empties the entry.
  selection.RemoveAll();
  // Both sources have changed by now, but only the profile message is delivered. Entry 1 must
  // therefore still read "3" from the old selection until its own message is handled.
  profile = Poly({{1, 2}, {3, 4}});
  list.Refresh(CLinesList::kMsgProfileChanged);
  EXPECT_EQ(list.SegmentsText(1), "3");
  EXPECT_EQ(list.SegmentsText(2), "2");
  list.Refresh(CLinesList::kMsgSelectionChanged);
  EXPECT_EQ(list.SegmentsText(1), "0");
}

// Copies go to the end, whatever entry they come from: copying 3 gives entry 4, copying 1 gives
// entry 5.
TEST_F(LinesList, CopyDeleteRename) {
  ASSERT_TRUE(list.Copy(3));
  EXPECT_EQ(list.Line(4).name, "Copy of Track A");
  EXPECT_EQ(XY(list.Line(4).polygon), XY(list.Line(3).polygon));
  ASSERT_TRUE(list.Copy(1));
  EXPECT_EQ(list.Line(5).name, "Copy of Active polygon selection");

  // Entry 0 cannot be deleted, unlike entries 1 and 2. With six entries the last index is 5, so -1
  // and 6 are the nearest indexes outside the list.
  EXPECT_FALSE(list.Delete(0));
  EXPECT_FALSE(list.Delete(-1));
  EXPECT_FALSE(list.Delete(6));
  EXPECT_EQ(list.GetCount(), 6);
  ASSERT_TRUE(list.Delete(4));
  EXPECT_EQ(list.GetCount(), 5);
  // Deleting entry 4 closes the gap, so the copy that was entry 5 moves down to 4. Indexes held
  // across a delete are no longer valid.
  EXPECT_EQ(list.Line(4).name, "Copy of Active polygon selection");

  EXPECT_FALSE(list.Rename(0, "x"));
  EXPECT_FALSE(list.Rename(3, ""));
  EXPECT_TRUE(list.Rename(3, "Track B"));
  EXPECT_EQ(list.Line(3).name, "Track B");
  // Copying, renaming and deleting user lines concern the list alone; refused calls are silent
  // too.
  EXPECT_TRUE(hints.Hints().empty());
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(LinesList, DeletingTheFixedPolygonEntriesAppliesThemEmpty) {
  struct sCase {
    const char* name;
    int entry;
    // The same number serves both ways: the list sends it after a change, and Refresh accepts it
    // to update the matching entry.
    uint32_t message;
    int kind;
  };
  for (const sCase& c : {sCase{"polygon", 1, 2686, 1}, sCase{"profile", 2, 2687, 2}}) {
    SCOPED_TRACE(c.name);
    hints.Clear();
    messages.Clear();
    ASSERT_TRUE(list.Delete(c.entry));
    // The fixed entry itself stays, so the user lines keep their indexes from 3 up. The profile is
    // already empty from SetUp, so its case also shows that deleting an empty entry still sends
    // the message and the line set.
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_TRUE(list.Line(c.entry).polygon.IsEmpty());
    EXPECT_TRUE((c.entry == 1 ? selection : profile).IsEmpty()) << "the document's polygon is emptied too";
    EXPECT_EQ(messages.Messages(), (std::vector<Vyk::sWindowMessage>{{c.message, 0, 0}}));
    ASSERT_EQ(hints.LineSets().size(), 1u);
    EXPECT_EQ(hints.LineSets()[0].kind, c.kind);
    EXPECT_TRUE(hints.LineSets()[0].polygon.IsEmpty());
  }
}

TEST_F(LinesList, ScrollLineFromAUserLine) {
  EXPECT_FALSE(list.UseAsScrollLine(0));
  EXPECT_FALSE(list.UseAsScrollLine(1));
  EXPECT_TRUE(hints.Hints().empty());
  // Drops whatever the vertices added in SetUp have posted, so that front() below belongs to this
  // use.
  posted.clear();
  ASSERT_TRUE(list.UseAsScrollLine(3));
  EXPECT_TRUE(scroll.active);
  // The line replaces the old vertices instead of extending them: three remain, not five.
  ASSERT_EQ(scroll.GetVertexCount(), 3);
  EXPECT_EQ(scroll.Vertex(2).X(), 9.0);
  EXPECT_EQ(scroll.Vertex(2).Y(), 10.0);
  EXPECT_FALSE(posted.empty());
  EXPECT_EQ(posted.front(), CScrollLine::kMessageChanged);
  EXPECT_EQ(hints.Hints(), std::vector<int>{41});
  ASSERT_EQ(hints.LineSets().size(), 1u);
  EXPECT_EQ(hints.LineSets()[0].kind, 0);
  EXPECT_EQ(XY(hints.LineSets()[0].polygon), XY(list.Line(3).polygon));
  // The change is announced through the notifier of the scroll line, not through the main window
  // messages as for the polygon and the profile.
  EXPECT_TRUE(messages.Messages().empty());
  // The scroll-line entry follows when the message comes back.
  list.Refresh(CLinesList::kMsgScrollLineChanged);
  EXPECT_EQ(XY(list.Line(0).polygon), XY(list.Line(3).polygon));
}

TEST_F(LinesList, PolygonAndProfileUses) {
  struct sCase {
    const char* name;
    // A pointer to member lets one loop run the same checks on both uses.
    bool (CLinesList::*use)(int);
    // The one fixed entry this use accepts, which is the entry that mirrors the polygon it sets.
    int allowedFixed;
    uint32_t message;
    int kind;
    CRealPolygon* stored;  // the document's polygon that takes the line
  };
  for (const sCase& c : {sCase{"polygon", &CLinesList::UseAsPolygon, 1, 2686, 1, &selection},
                         sCase{"profile", &CLinesList::UseAsProfile, 2, 2687, 2, &profile}}) {
    SCOPED_TRACE(c.name);
    hints.Clear();
    messages.Clear();
    // A copy, because c.stored points at the live polygon that a wrongly accepted use would
    // change.
    const CRealPolygon before = *c.stored;
    // 3 - allowedFixed is the other polygon entry: 2 for the polygon use, 1 for the profile use.
    // Index 4 is one past the last entry.
    for (int refused : {0, 3 - c.allowedFixed, 4}) EXPECT_FALSE((list.*c.use)(refused)) << refused;
    EXPECT_EQ(XY(*c.stored), XY(before)) << "a refused use changes nothing";
    ASSERT_TRUE((list.*c.use)(3));
    EXPECT_EQ(XY(*c.stored), XY(list.Line(3).polygon)) << "the user line is the document's now";
    // The fixed entry mirrors it once the message comes back.
    list.Refresh(static_cast<int>(c.message));
    EXPECT_EQ(XY(list.Line(c.allowedFixed).polygon), XY(list.Line(3).polygon));
    // Applying an entry to its own source is not skipped as unchanged: it sends a second message
    // and a second line set.
    ASSERT_TRUE((list.*c.use)(c.allowedFixed));
    EXPECT_EQ(messages.Messages(), (std::vector<Vyk::sWindowMessage>{{c.message, 0, 0}, {c.message, 0, 0}}));
    ASSERT_EQ(hints.LineSets().size(), 2u);
    EXPECT_EQ(hints.LineSets()[0].kind, c.kind);
    EXPECT_EQ(XY(hints.LineSets()[0].polygon), XY(list.Line(3).polygon));
    EXPECT_EQ(XY(hints.LineSets()[1].polygon), XY(list.Line(c.allowedFixed).polygon));
  }
}

// Lines finished in the views wait under a ticket until the main window takes the message; each
// is added once, under the name of the view kind, and a stale or foreign message adds nothing.
TEST_F(LinesList, ParkedLinesAreAddedOnceUnderTheirViewsName) {
  int64_t fromWorker = 0;
  // Park is called from another thread here. The join must come before fromWorker is read, since
  // it is a plain variable written by that thread.
  std::thread worker([&] { fromWorker = list.Park(Poly({{1, 1}, {2, 2}})); });
  worker.join();
  const int64_t fromView = list.Park(Poly({{3, 3}, {4, 4}, {5, 5}}));
  EXPECT_NE(fromWorker, fromView);

  struct sCase {
    const char* what;
    int message;
    int64_t ticket;
    int index;  // -1: nothing added
    const char* name;
  };
  // The order matters, as the cases share one list. The first uses up fromWorker, so the second
  // finds nothing; the third must leave fromView waiting although it names that ticket, or the
  // last case could not add it. Parking alone adds no entry, so the first line taken becomes entry
  // 4 and the next entry 5.
  const sCase cases[] = {
      {"3-D line", CLinesList::kMsgNew3dLine, fromWorker, 4, "New 3d line"},
      {"taken already", CLinesList::kMsgNew3dLine, fromWorker, -1, ""},
      {"not a new-line message", CLinesList::kMsgSelectionChanged, fromView, -1, ""},
      {"unknown ticket", CLinesList::kMsgNew2dLine, fromView + 100, -1, ""},
      {"2-D line", CLinesList::kMsgNew2dLine, fromView, 5, "New 2d line"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int count = list.GetCount();
    EXPECT_EQ(list.AddParked(c.message, c.ticket), c.index);
    if (c.index < 0) {
      EXPECT_EQ(list.GetCount(), count);
      continue;
    }
    EXPECT_EQ(list.Line(c.index).name, c.name);
    EXPECT_TRUE(list.IsUserLine(c.index));
  }
  EXPECT_EQ(XY(list.Line(4).polygon), (std::vector<std::pair<double, double>>{{1, 1}, {2, 2}}));
  EXPECT_EQ(list.SegmentsText(5), "3");
}

}  // namespace

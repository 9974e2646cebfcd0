// The height profile command in the running program: enabled once the scroll line has a point,
// it shows the profile dialog with the terrain's heights along the line.

#include <gtest/gtest.h>
#include <wx/testing.h>

#include <cmath>
#include <string>
#include <vector>

#include "MainMenu.h"
#include "MelvoDocument.h"
#include "ProfileDialogWindow.h"
#include "SessionFixture.h"
#include "ZLD.h"

using namespace Vyk;

namespace {

double Plane(double x, double y) { return 0.1 * x - 0.05 * y - 5.0; }

// Answers the profile dialog with Cancel after copying the profile its graph shows.
class CExpectProfile : public wxExpectModalBase<CMelvoProfileDialog, CExpectProfile> {
 public:
  explicit CExpectProfile(sProfileGraph* shown) : m_shown(shown) {}

 protected:
  int OnInvoked(CMelvoProfileDialog* dialog) const override {
    if (const sProfileGraph* profile = dialog->Graph()->Painter().Profile()) *m_shown = *profile;
    return wxID_CANCEL;
  }

 private:
  sProfileGraph* m_shown;
};

class HeightProfileCommand : public Vyk::Test::CSessionFixture {
 protected:
  HeightProfileCommand() : CSessionFixture("heightprofilecommand") {}
  void SetUp() override {
    CSessionFixture::SetUp();
    survey = folder.File("plane.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    for (int x = 0; x <= 40; ++x)
      for (int y = 0; y <= 40; ++y) ASSERT_TRUE(model.AddSounding(x, y, Plane(x, y), 0));
    ASSERT_TRUE(model.Close());
  }
};

TEST_F(HeightProfileCommand, FollowsTheScrollLineIntoTheProfileDialog) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  CScrollLine& line = frame->Document()->Doc().ScrollLine();
  ASSERT_EQ(line.GetVertexCount(), 0);
  EXPECT_FALSE(frame->IsCommandEnabled(kCmdHeightProfile));

  // One point: the command is there; the dialog shows a profile without segments.
  line.AppendGridPoint(5, 20.25);
  EXPECT_TRUE(frame->IsCommandEnabled(kCmdHeightProfile));
  sProfileGraph shown;
  shown.segments.resize(3);
  wxTEST_DIALOG(frame->RunCommand(kCmdHeightProfile), CExpectProfile(&shown));
  EXPECT_TRUE(shown.segments.empty());

  // Two segments: east 30 m, then north 15.25 m.
  line.AppendGridPoint(35, 20.25);
  line.AppendGridPoint(35, 35.5);
  wxTEST_DIALOG(frame->RunCommand(kCmdHeightProfile), CExpectProfile(&shown));
  ASSERT_EQ(shown.segments.size(), 2u);
  const sProfileGraphSegment& east = shown.segments[0];
  const sProfileGraphSegment& north = shown.segments[1];
  EXPECT_EQ(east.startX, 5);
  EXPECT_EQ(east.endX, 35);
  EXPECT_EQ(north.startY, 20.25);
  EXPECT_EQ(north.endY, 35.5);
  // The line crosses a triangle edge at least once a metre.
  EXPECT_GE(east.points.size(), 29u);
  EXPECT_GE(north.points.size(), 14u);
  // Every point on the terrain's plane; distances run along the whole line (the second segment
  // starts at 30).
  for (const sProfileGraphSegment& segment : shown.segments)
    for (const sProfileGraphPoint& p : segment.points) {
      EXPECT_NEAR(p.height, Plane(p.x, p.y), 1e-5) << p.x << ", " << p.y;
      const double along = &segment == &east ? p.x - 5 : 30 + (p.y - 20.25);
      EXPECT_NEAR(p.distance, along, 1e-6) << p.x << ", " << p.y;
    }
  EXPECT_NEAR(north.points.front().distance, 30.0, 1.0);
}

}  // namespace

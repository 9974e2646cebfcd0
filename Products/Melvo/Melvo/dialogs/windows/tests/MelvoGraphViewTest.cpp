// The profile graph control in a real window: it paints the profile it is given, and the
// dialog's switches change what it shows.

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>

#include "DrawContext.h"
#include "GuiActions.h"
#include "MelvoGraphView.h"

using namespace Vyk;

namespace {

TEST(MelvoGraphView, PaintsTheProfileAndFollowsItsSwitches) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "profile");
  auto* control = new Controls::CMelvoGraphView(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
  ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 40, 40, 360, 260));
  control->SetSize(0, 0, 300, 200);
  // No profile: white.
  control->Refresh(false);
  control->Update();
  Vyk::Test::Settle(50);
  ASSERT_EQ(control->Picture().Width(), 300);
  {
    Canvas::CImage picture = control->Picture();
    Canvas::CDrawContext dc(&picture);
    EXPECT_EQ(dc.GetPixel(88, 100), 0xFFFFFFu);
  }
  // One segment 200 long (one pixel a unit), heights -20..-10 (16 pixels a unit).
  sProfileGraph profile;
  sProfileGraphSegment segment{0, 0, 200, 0, {}};
  for (int d = 0; d < 200; d += 5) segment.points.push_back({double(d), 0, -20.0 + (d % 11), double(d)});
  profile.segments = {segment};
  control->Painter().separators = false;
  control->SetProfile(&profile);
  control->Update();
  Vyk::Test::Settle(50);
  {
    Canvas::CImage picture = control->Picture();
    Canvas::CDrawContext dc(&picture);
    EXPECT_EQ(dc.GetPixel(88, 100), 0x000000u);  // the vertical axis
    EXPECT_EQ(dc.GetPixel(150, 200 - 28), 0x000000u);  // the horizontal axis
    // d = 0: column 90, height -20 on the bottom row 170: the black middle pixel.
    EXPECT_EQ(dc.GetPixel(90, 170), 0x000000u);
    // Column 92 lies between points: white.
    EXPECT_EQ(dc.GetPixel(92, 100), 0xFFFFFFu);
  }
  // What reached the screen is the picture.
  wxClientDC screen(control);
  wxColour colour;
  ASSERT_TRUE(screen.GetPixel(88, 100, &colour));
  EXPECT_EQ(colour, *wxBLACK);
  control->SetProfile(nullptr);
  frame->Destroy();
  Vyk::Test::Settle(50);
}

}  // namespace

// The splash screen: its drawing by pixels (the text's place and the default text), its text from
// the version record, and the window shown, repainted and closed on the user-interface thread.

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <cstring>

#include "DrawContext.h"
#include "GuiActions.h"
#include "SplashWnd.h"

using namespace Vyk;
using namespace Vyk::Splash;

namespace {

// The pixels in which two images differ, as their bounding rectangle (empty when none).
Canvas::RECT Changed(const Canvas::CImage& a, const Canvas::CImage& b) {
  Canvas::RECT r{a.Width(), a.Height(), 0, 0};
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) {
        r.left = std::min(r.left, x), r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
      }
  return r;
}

bool SameImage(const Canvas::CImage& a, const Canvas::CImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), static_cast<std::size_t>(a.Width()) * 4) != 0) return false;
  return true;
}

TEST(SplashArt, TextAtTheBottomLeftAndTheDefaultText) {
  const Canvas::CImage bitmap = LoadSplashBitmap(kMelvoSplashBitmap);
  ASSERT_EQ(bitmap.Width(), 420);
  ASSERT_EQ(bitmap.Height(), 260);
  EXPECT_EQ(LoadSplashBitmap(999).Width(), 0);

  // An empty text draws "v1.0.0.0".
  const Canvas::CImage empty = PaintSplash(bitmap, "");
  EXPECT_TRUE(SameImage(empty, PaintSplash(bitmap, "v1.0.0.0")));
  EXPECT_FALSE(SameImage(empty, bitmap));
  // Placed at x = 5 with its bottom 5 pixels above the bitmap's bottom: rows 255 and below and
  // columns 0-4 untouched, everything drawn inside the measured rectangle.
  const Canvas::RECT rect = SplashTextRect("", 260);
  EXPECT_EQ(rect.left, 5);
  EXPECT_EQ(rect.bottom, 255);
  EXPECT_GT(rect.Height(), 5);
  const Canvas::RECT changed = Changed(bitmap, empty);
  EXPECT_GE(changed.left, 5);
  EXPECT_LE(changed.bottom, 255);
  EXPECT_GE(changed.top, rect.top);
  EXPECT_LE(changed.right, rect.right + 1);
  // The text colour (200, 200, 200) where a glyph covers a pixel whole.
  Canvas::CImage copy = empty;
  Canvas::CDrawContext dc(&copy);
  int textColoured = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) textColoured += dc.GetPixel(x, y) == kSplashTextColour;
  EXPECT_GT(textColoured, 0);

  // Three lines stand three times as high, still ending 5 pixels above the bottom.
  const std::string text = "Melvo v2.0.0.0\nBuild: 2.0.0.0\nCopyright (C) VYK";
  const Canvas::RECT three = SplashTextRect(text, 260);
  EXPECT_EQ(three.bottom, 255);
  EXPECT_GE(three.Height(), 3 * rect.Height() - 3);
  EXPECT_LE(Changed(bitmap, PaintSplash(bitmap, text)).bottom, 255);
}

TEST(SplashArt, TextFromTheVersionRecord) {
  DynLib::sModuleVersion v;
  const uint16_t file[4] = {2, 0, 0, 17}, product[4] = {2, 1, 0, 0};
  std::memcpy(v.fileVersion, file, sizeof file);
  std::memcpy(v.productVersion, product, sizeof product);
  std::strcpy(v.translation, "040904B0");
  std::strcpy(v.legalCopyright, "Copyright (C) VYK");
  EXPECT_EQ(CMelvoSplashWnd::TextFromVersion(v), "Melvo v2.1.0.0\nBuild: 2.0.0.17\nCopyright (C) VYK");
  std::strcpy(v.translation, "041304B0");
  EXPECT_EQ(CMelvoSplashWnd::TextFromVersion(v), "");
}

class CBrokenSplash : public CSplashWnd {
 public:
  CBrokenSplash() { SetBitmapResource(999); }
};

TEST(SplashWindow, ShownPaintedRefusesToCloseUntilEnded) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
  ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 10, 10, 300, 200));

  CSplashController broken;
  EXPECT_FALSE(broken.Start([] { return new CBrokenSplash; }));
  EXPECT_EQ(broken.Window(), nullptr);
  EXPECT_FALSE(broken.End());

  CSplashController splash;
  ASSERT_TRUE(splash.Start([] { return new CMelvoSplashWnd; }));
  CSplashWnd* window = splash.Window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Vyk::Test::WaitFor([window] { return window->IsShownOnScreen(); }));
  EXPECT_TRUE(Vyk::Test::WaitFor([window] { return window->GetClientSize() == wxSize(420, 260); }, 2000))
      << window->GetClientSize().x << " x " << window->GetClientSize().y << " size " << window->GetSize().x;
  EXPECT_FALSE(window->IsDraggable());
  EXPECT_TRUE(window->HasDropShadow());
  // The test program carries no version record: the default text.
  EXPECT_EQ(window->GetSplashText(), "");
  EXPECT_TRUE(SameImage(window->Render(), PaintSplash(LoadSplashBitmap(kMelvoSplashBitmap), "v1.0.0.0")));

  // Repainted between steps: what the window shows is the rendered image.
  splash.Repaint();
  Vyk::Test::Settle(100);
  wxBitmap shown(420, 260, 24);
  {
    wxClientDC client(window);
    wxMemoryDC memory(shown);
    memory.Blit(0, 0, 420, 260, &client, 0, 0);
  }
  const wxImage screen = shown.ConvertToImage();
  const Canvas::CImage rendered = window->Render();
  int same = 0, checked = 0;
  for (int y = 0; y < 260; y += 7)
    for (int x = 0; x < 420; x += 7, ++checked) {
      const Canvas::ARGB c = rendered.GetStraight(x, y);
      same += screen.GetRed(x, y) == Canvas::RedOf(c) && screen.GetGreen(x, y) == Canvas::GreenOf(c) &&
              screen.GetBlue(x, y) == Canvas::BlueOf(c);
    }
  EXPECT_EQ(same, checked);

  // A close request before the end is refused.
  window->Close();
  Vyk::Test::Settle(50);
  EXPECT_TRUE(window->IsShown());
  EXPECT_FALSE(window->MayClose());

  EXPECT_TRUE(splash.End(frame));
  EXPECT_EQ(splash.Window(), nullptr);
  EXPECT_TRUE(Vyk::Test::WaitFor([] { return Vyk::Test::FindShownTopLevel<CSplashWnd>() == nullptr; }));
  EXPECT_FALSE(splash.End());
  frame->Destroy();
  Vyk::Test::Settle(50);
}

}  // namespace

// The tabbed page host and the font dialog, opened under X.

#include "TabbedStatic.h"

#include <wx/fontdlg.h>
#include <wx/frame.h>
#include <wx/testing.h>

#include <gtest/gtest.h>

#include "GuiActions.h"
#include "ScreenFont.h"

namespace {

// Records the host's calls to the pages, in order, and which page was shown at each.
struct sLog {
  std::vector<std::string> calls;
};

class CPage : public CTabbedDialog {
 public:
  CPage(sLog& log, std::string name, wxPanel*& panel) : m_log(log), m_name(std::move(name)), m_panel(panel) {}
  void OnMySetActive() override {
    m_log.calls.push_back("active " + m_name + (m_panel->IsShown() ? " shown" : " hidden"));
  }
  void OnMySetInactive() override {
    m_log.calls.push_back("inactive " + m_name + (m_panel->IsShown() ? " shown" : " hidden"));
  }
  void OnMyEraseBkgnd(Vyk::Canvas::CDrawContext* dc) override {
    dc->FillSolidRect(0, 0, 10, 10, 0x00FF00);
    m_log.calls.push_back("erase " + m_name);
  }

 private:
  sLog& m_log;
  std::string m_name;
  wxPanel*& m_panel;
};

struct TabbedHost : ::testing::Test {
  wxFrame* frame = nullptr;
  CTabbedStatic* host = nullptr;
  sLog log;
  wxPanel* panels[3] = {};
  std::vector<std::unique_ptr<CPage>> pages;
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "host");
    host = new CTabbedStatic(frame, 100, wxPoint(0, 0), wxSize(300, 200));
    const char* names[3] = {"One", "Page Two", "page two"};
    for (int i = 0; i < 3; ++i) {
      panels[i] = new wxPanel;  // created later, by the host
      pages.push_back(std::make_unique<CPage>(log, names[i], panels[i]));
      ASSERT_EQ(host->AddDialog(names[i], pages.back().get(), panels[i], 200 + i), 1);
    }
    EXPECT_EQ(host->AddDialog("none", nullptr, nullptr, 0), 0);
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 300, 200));
  }
  void TearDown() override { frame->Destroy(); }
};

}  // namespace

TEST_F(TabbedHost, ActivationCallsInOrder) {
  EXPECT_EQ(host->MakeActiveByNumber(0), 0);  // not created yet
  host->CreateDialogs();
  EXPECT_FALSE(panels[0]->IsShown());
  EXPECT_EQ(panels[1]->GetParent(), host);
  EXPECT_EQ(host->MakeActiveByNumber(0), 1);
  EXPECT_EQ(host->MakeActiveByNumber(1), 1);
  EXPECT_EQ(host->MakeActiveByNumber(1), 0);  // already active: no calls
  EXPECT_EQ(host->MakeActiveByNumber(3), 0);
  // Background paints of the active page may come between; the activation calls keep their order.
  std::vector<std::string> activations;
  for (const std::string& c : log.calls)
    if (c.rfind("erase", 0) != 0) activations.push_back(c);
  EXPECT_EQ(activations, (std::vector<std::string>{"active One shown", "inactive One shown", "active Page Two shown"}));
  for (const std::string& c : log.calls) EXPECT_NE(c, "erase page two");  // never the inactive page
  EXPECT_FALSE(panels[0]->IsShown());
  EXPECT_EQ(panels[1]->GetSize(), host->GetClientSize());
  // Names ignore letter case and the first of two equal names wins.
  EXPECT_EQ(host->IsActiveByName("PAGE TWO"), 1);
  EXPECT_EQ(host->ReturnDlgByName("PAGE TWO"), panels[1]);
  EXPECT_EQ(host->MakeActiveByName("one"), 1);
  EXPECT_EQ(host->MakeActiveByName("missing"), 0);
  // Resizing the host resizes the active page.
  frame->SetClientSize(400, 260);
  host->SetSize(400, 260);
  Vyk::Test::Settle(100);
  EXPECT_EQ(panels[0]->GetSize(), wxSize(400, 260));
}

TEST_F(TabbedHost, DeletingPages) {
  host->CreateDialogs();
  host->MakeActiveByNumber(2);
  host->DeleteAll(1);
  EXPECT_EQ(host->GetCount(), 1);
  EXPECT_EQ(host->GetActive(), -1);
  EXPECT_EQ(host->ReturnDlgByName("One"), panels[0]);
  host->DeleteAll(0);
  EXPECT_EQ(host->GetCount(), 0);
  auto* fresh = new wxPanel;
  EXPECT_EQ(host->AddDialog("Fresh", nullptr, fresh, 300), 1);
  host->CreateDialogs();
  EXPECT_EQ(host->MakeActiveByNumber(0), 1);
  EXPECT_EQ(host->IsActiveByName("fresh"), 1);
  int user = 5;
  host->SetVoid(&user);
  EXPECT_EQ(host->GetVoid(), &user);
}

// The font request of a screen font answered by the toolkit's dialog.
TEST(FontDialog, AnswersTheFontRequest) {
  wxFrame frame(nullptr, wxID_ANY, "fonts");
  Vyk::Ui::sFontRequest request{"DejaVu Sans", -12, 400, false, false, false};
  const wxFont chosen(wxFontInfo(wxSize(0, 20)).FaceName("Liberation Serif").Bold().Italic());
  bool ok = false;
  wxTEST_DIALOG(ok = ChooseFontWithDialog(&frame, request), Vyk::Test::CChooseFont(chosen));
  ASSERT_TRUE(ok);
  EXPECT_EQ(request.face, "Liberation Serif");
  EXPECT_EQ(request.weight, 700);
  EXPECT_TRUE(request.italic);
  EXPECT_LT(request.height, 0);
  Vyk::Ui::sFontRequest cancelled = request;
  wxTEST_DIALOG(ok = ChooseFontWithDialog(&frame, cancelled), wxExpectDismissableModal<wxFontDialog>(wxID_CANCEL));
  EXPECT_FALSE(ok);
  EXPECT_EQ(cancelled.face, "Liberation Serif");
}

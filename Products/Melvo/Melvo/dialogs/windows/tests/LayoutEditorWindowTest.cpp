// The layout editor opened from the export under a display and driven: New, a field, the row
// spin, OK writing what the layout file writes; and a file that cannot be written named in a
// message while the editor stays open.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/spinbutt.h>
#include <wx/uiaction.h>

#include <fstream>
#include <functional>

#include "ASCIILayoutFile.h"
#include "GuiActions.h"
#include "LayoutEditorWindow.h"
#include "MelvoOptions.h"
#include "ScopedRegistryFolder.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace Vyk;
using namespace Vyk::Melvo::Imports;
using Vyk::Test::CGuiScript;
using D = CDiaLayoutAscii;

namespace {

// Drives the layout editor with simulated mouse clicks from a script while RunLayoutEditorWindow
// blocks. The recorder catches the messages, and it is declared before the scope that makes use of
// it.
class LayoutEditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "owner");
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 500, 400));
  }
  void TearDown() override {
    frame->Destroy();
    Vyk::Test::Settle(50);
  }
  // Queues a click on the button with this id, finding the dialog again in each step. The
  // condition belongs to the release, so the script can be held until the click has had its
  // effect; left empty, it adds no wait.
  void Click(CGuiScript& script, int id, std::function<bool()> until = {}) {
    script.Step("wait", [] {}, [] {
      D* dialog = Vyk::Test::FindShownTopLevel<D>();
      return dialog && dialog->IsShownOnScreen();
    });
    script.Step("move", [this, id] {
      wxWindow* button = Vyk::Test::FindShownTopLevel<D>()->FindWindow(id);
      simulator.MouseMove(button->ClientToScreen(wxPoint(button->GetSize().x / 2, button->GetSize().y / 2)));
    });
    script.Step("press", [this] { simulator.MouseDown(wxMOUSE_BTN_LEFT); });
    script.Step("release", [this] { simulator.MouseUp(wxMOUSE_BTN_LEFT); }, std::move(until));
  }

  Registry::CScopedRegistryFolder registryFolder;
  Vyk::Test::CTempFolder folder;
  wxFrame* frame = nullptr;
  wxUIActionSimulator simulator;
  Ui::CRecordingUserInterface recorder;
  Ui::CScopedUserInterface scope{recorder};
};

TEST_F(LayoutEditorWindow, NewLayoutFromTheExportIsWrittenOnOk) {
  const std::string file = folder.File("ASCIIConfig.xml");
  CMelvoOptions options;
  // The editor starts from index 1, so the 4 found afterwards comes from accepting the new layout.
  options.AsciiExportLayout = 1;
  // These are filled while the editor is open, because its controls are gone when the checks run.
  std::string title, selected;
  std::vector<Format::ASCII::CLayout> shown;
  CGuiScript script;
  Click(script, D::kNewId);
  script.Step("the new layout", [&] {
    D* dialog = Vyk::Test::FindShownTopLevel<D>();
    title = dialog->GetTitle().utf8_string();
    selected = static_cast<wxChoice*>(dialog->FindWindow(D::kLayoutId))->GetStringSelection().utf8_string();
    dialog->SpinRow(true, 1);
    // Spinning the end row down leaves it at 0, not below.
    dialog->SpinRow(false, -1);
  });
  Click(script, D::kAddId);
  Click(script, D::kAddId);
  // The list is copied before OK closes the editor, and it is later saved separately for
  // comparison.
  script.Step("keep the list", [&] { shown = Vyk::Test::FindShownTopLevel<D>()->Model().layouts; });
  Click(script, wxID_OK);
  script.Start();
  const int index =
      RunLayoutEditorWindow(frame, CLayoutEditorModel::EMode::kExport, Format::ASCII::DefaultCategories(), file, options, "");
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_EQ(title, "Export User-Defined ASCII Layout");
  EXPECT_EQ(selected, "NEW EXPORT LAYOUT");
  // Four layouts were there before New, so the added one has index 4 and the list holds five.
  EXPECT_EQ(index, 4);
  EXPECT_EQ(options.AsciiExportLayout, 4);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[4].fields.size(), 2u);
  EXPECT_EQ(shown[4].startRow, 1);
  EXPECT_EQ(shown[4].endRow, 0);
  const std::string expected = folder.File("expected.xml");
  // Saving the copied list through the layout file directly must give the same bytes as OK did.
  Format::ASCII::CLayoutFile().Save(expected, shown);
  EXPECT_EQ(Vyk::Test::ReadBytes(file), Vyk::Test::ReadBytes(expected));
  EXPECT_TRUE(recorder.Messages().empty());
}

TEST_F(LayoutEditorWindow, AFileThatCannotBeWrittenIsNamedAndTheEditorStays) {
  // A regular file takes the place of the folder in the path below, so the layout file cannot be
  // created there.
  std::ofstream(folder.File("plain")) << "x";
  const std::string file = folder.File("plain/ASCIIConfig.xml");
  CMelvoOptions options;
  CGuiScript script;
  Click(script, D::kNewId);
  // The script waits for the message after pressing OK, so the next step looks for the editor
  // after the failed write.
  Click(script, wxID_OK, [this] { return !recorder.Messages().empty(); });
  script.Step("still open", [] {}, [] { return Vyk::Test::FindShownTopLevel<D>() != nullptr; });
  // The failed OK left the editor open, so Cancel is needed for the call below to return.
  Click(script, wxID_CANCEL);
  script.Start();
  const int index =
      RunLayoutEditorWindow(frame, CLayoutEditorModel::EMode::kImport, Format::ASCII::DefaultCategories(), file, options, "");
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_EQ(index, 0);  // Cancel: the index it started with
  const auto messages = recorder.Messages();
  ASSERT_FALSE(messages.empty());
  // The last message has to name the full path that could not be written.
  EXPECT_NE(messages.back().text.find(file), std::string::npos);
  EXPECT_EQ(messages.back().kind, Ui::MessageKind::Error);
}

}  // namespace

// The "Customize toolbar" dialog opened under a display and driven by clicks.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>

#include "CustomizeToolbarDialog.h"
#include "GuiActions.h"
#include "Pictograms.h"
#include "UserInterface.h"

using namespace Vyk::UI::Customizable;
using Vyk::Test::CGuiScript;

namespace {

// Clicks the dialog's button through the mouse at its centre.
void Click(CGuiScript& script, CCustomizeToolbarDialog** dialog, int id) {
  // The steps are queued before the dialog exists, so they capture the address of the caller's
  // pointer and read it only when they run. Capturing the pointer itself would keep the null it
  // holds while the script is being built.
  script.Step("move to " + std::to_string(id), [dialog, id] {
    wxWindow* button = (*dialog)->FindWindow(id);
    wxUIActionSimulator().MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
  });
  script.LeftDown().LeftUp();
  script.Step("settle", [] {}, [] { return true; });
}

// Selects the row of a list as a click would (the selection event goes to the model).
void SelectRow(CGuiScript& script, CCustomizeToolbarDialog** dialog, bool current, int row) {
  script.Step("select", [dialog, current, row] {
    wxListCtrl* list = current ? (*dialog)->CurrentList() : (*dialog)->AvailableList();
    // The first argument after the row gives the state and the second the mask of states to
    // change; without the mask bit the row would not be selected.
    list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  });
}

TEST(CustomizeToolbarDialog, RemovingEverythingIsRefusedThenOkGivesTheToolbar) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
  ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 300, 200));
  Vyk::Ui::CRecordingUserInterface sink;
  // Messages go to this recorder from here on, so the refusal warning can be inspected after the
  // run. It is a local object, which is why the current interface is set back to null before the
  // test ends.
  Vyk::Ui::SetCurrent(&sink);

  // These vectors and the image list are named locals because the customiser keeps references to
  // them; temporaries would be gone before DoModal reads them.
  const std::vector<int> current{200, 100}, defaults{100}, available{100, 200, 300};
  const std::vector<std::string> names{"Open", "Save", "Zoom in"};
  const std::vector<int> images{2, 0, 1};  // command images, not in list order; image 3 is the separator's
  const std::vector<CCommandSetBase::CommandType> types(3, CCommandSetBase::Command);
  Vyk::Resource::CImageList imageList(16, 16);
  for (auto p : {Vyk::Resource::Pictogram::OpenFolder, Vyk::Resource::Pictogram::Sheet, Vyk::Resource::Pictogram::ZoomIn,
                 Vyk::Resource::Pictogram::Gear})
    imageList.Add(Vyk::Resource::PictogramBitmap(p, 0xFF000080, {16, 16}, 0xFF00FF), 0xFF00FF);
  CToolbarCustomizer customizer(current, defaults, available, names, images, types, &imageList);

  CCustomizeToolbarDialog* dialog = nullptr;
  bool warnedAndStillOpen = false;
  std::vector<std::string> availableTexts, currentTexts;
  std::vector<int> availableImages;
  int columnWidth = 0, listWidth = 0;
  CGuiScript script;
  // Waits until the dialog is shown and stores its address in the variable that all later steps
  // read, so this step has to come first.
  script.Step("open", [] {}, [&] { return (dialog = Vyk::Test::FindShownTopLevel<CCustomizeToolbarDialog>()) != nullptr; });
  script.Step("read lists", [&] {
    for (long i = 0; i < dialog->AvailableList()->GetItemCount(); ++i) {
      availableTexts.push_back(dialog->AvailableList()->GetItemText(i).ToStdString());
      wxListItem row;
      row.SetId(i);
      // GetItem fills in only the fields named in the mask, so the image must be asked for
      // explicitly.
      row.SetMask(wxLIST_MASK_IMAGE);
      dialog->AvailableList()->GetItem(row);
      availableImages.push_back(row.GetImage());
    }
    for (long i = 0; i < dialog->CurrentList()->GetItemCount(); ++i) currentTexts.push_back(dialog->CurrentList()->GetItemText(i).ToStdString());
    columnWidth = dialog->CurrentList()->GetColumnWidth(0);
    listWidth = dialog->CurrentList()->GetClientSize().x;
  });
  // Remove both items, then OK: refused with the warning, the dialog stays.
  for (int i = 0; i < 2; ++i) {
    // Row 0 both times: once Save is removed, Open moves up into its place.
    SelectRow(script, &dialog, true, 0);
    Click(script, &dialog, CCustomizeToolbarDialog::kRemove);
  }
  Click(script, &dialog, wxID_OK);
  // Judged while the script runs, because the dialog is closed by the time DoModal returns.
  // Exactly one message and a dialog still shown mean that OK was refused.
  script.Step("still open", [&] { warnedAndStillOpen = sink.Messages().size() == 1 && dialog->IsShown(); });
  // Zoom in, then the separator, then Move up on the separator; OK.
  SelectRow(script, &dialog, false, 2);
  // The current list is empty and has no selection after the removals, so this add and the next
  // one append: {300}, then {300, -1}.
  Click(script, &dialog, CCustomizeToolbarDialog::kAdd);
  // Row 3 is the separator, which follows the three commands in the available list.
  SelectRow(script, &dialog, false, 3);
  Click(script, &dialog, CCustomizeToolbarDialog::kAdd);
  SelectRow(script, &dialog, true, 1);
  // Row 1, the separator, changes places with Zoom in, turning {300, -1} into {-1, 300}, the
  // result expected at the end.
  Click(script, &dialog, CCustomizeToolbarDialog::kMoveUp);
  Click(script, &dialog, wxID_OK);
  // Started before DoModal, which does not return until the dialog closes; the clicks have to be
  // delivered from inside its event loop.
  script.Start();

  EXPECT_EQ(customizer.DoModal(frame), wxID_OK);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_EQ(availableTexts, (std::vector<std::string>{"Open", "Save", "Zoom in", "Separator"}));
  EXPECT_EQ(currentTexts, (std::vector<std::string>{"Save", "Open"}));
  // Each command with its own image; the separator with the list's last one.
  EXPECT_EQ(availableImages, (std::vector<int>{2, 0, 1, 3}));
  // The single column is expected to be 30 pixels narrower than the list's client area.
  EXPECT_EQ(columnWidth, listWidth - 30);
  EXPECT_TRUE(warnedAndStillOpen);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].text,
            "A toolbar must contain at least one item. If you want to remove a toolbar from view, you can do so via the "
            "application menus.");
  EXPECT_EQ(sink.Messages()[0].kind, Vyk::Ui::MessageKind::Warning);
  EXPECT_EQ(customizer.GetCustomizedToolbar(), (std::vector<int>{-1, 300}));

  Vyk::Ui::SetCurrent(nullptr);
  // Destroy on a top-level window only schedules its deletion, so events still have to be
  // processed afterwards for the frame to go.
  frame->Destroy();
  Vyk::Test::Settle(50);
}

}  // namespace

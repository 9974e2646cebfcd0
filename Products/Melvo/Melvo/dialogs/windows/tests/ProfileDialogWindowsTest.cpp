// The cleaning profile dialogs opened under a display and driven: the manager's buttons for a
// built-in, Copy through the name dialog, Remove, and the method dialog's locked filter with a
// value the filter refuses.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>

#include "DocumentDialogs.h"
#include "GuiActions.h"
#include "MelvoStrings.h"
#include "ProfileDialogWindows.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace Vyk;
using namespace Vyk::Melvo::Filters;
using Vyk::Test::CGuiScript;

namespace {

// The fixture drives modal dialogs with real mouse clicks. Each test queues its script first and
// starts it before ShowModal, which blocks while the steps run. The steps therefore find their
// dialog by type when they run, and most leave what they saw in local variables that the test
// checks once the modal call returns. The frame, the mouse simulator and the message recorder are
// shared by the steps and the checks.
class ProfileDialogWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "owner");
    ASSERT_TRUE(Vyk::Test::ShowFrame(*frame, 20, 20, 500, 400));
  }
  void TearDown() override {
    frame->Destroy();
    Vyk::Test::Settle(50);
  }
  template <class D>
  void Click(CGuiScript& script, int id, std::function<bool()> until = {}) {
    // The click needs the button's real screen position, so it waits until the dialog is on
    // screen. The next step relies on this and uses the dialog without a null check.
    script.Step("wait", [] {}, [] {
      D* dialog = Vyk::Test::FindShownTopLevel<D>();
      return dialog && dialog->IsShownOnScreen();
    });
    script.Step("move", [this, id] {
      wxWindow* button = Vyk::Test::FindShownTopLevel<D>()->FindWindow(id);
      simulator.MouseMove(button->ClientToScreen(wxPoint(button->GetSize().x / 2, button->GetSize().y / 2)));
    });
    script.Step("press", [this] { simulator.MouseDown(wxMOUSE_BTN_LEFT); });
    // The caller's condition belongs to the release, because that is what completes the click; the
    // next step then starts only after its effect is there.
    script.Step("release", [this] { simulator.MouseUp(wxMOUSE_BTN_LEFT); }, std::move(until));
  }

  wxFrame* frame = nullptr;
  wxUIActionSimulator simulator;
  Ui::CRecordingUserInterface recorder;
  // Declared after the recorder, so it is destroyed first and the recorder outlives its use as the
  // user interface.
  Ui::CScopedUserInterface scope{recorder};
};

// One pass through the manager: a built-in can only be copied, the copy can be edited and removed,
// and removing it leaves no trace in the list or the folder.
TEST_F(ProfileDialogWindows, ManagerCopiesABuiltInAndRemovesTheCopy) {
  Vyk::Test::CTempFolder folder;
  CleaningProfileList list(folder.Path().string() + "/");
  CleaningProfile work;
  const CleaningProfileEntry* builtIn = nullptr;
  for (const CleaningProfileEntry& e : list.Entries())
    if (e.isBuiltIn && !builtIn) builtIn = &e;
  ASSERT_NE(builtIn, nullptr);
  // The name is kept as a string of its own, so the later steps need not read through builtIn once
  // Copy has changed the list.
  const std::string copyName = "Copy of " + builtIn->name;
  using M = CFilterPresetsDialog;
  bool builtInButtons = false, copyButtons = false;
  std::string offered;
  CGuiScript script;
  script.Step("select the built-in", [&] {
    M* dialog = Vyk::Test::FindShownTopLevel<M>();
    dialog->SelectName(builtIn->name);
    builtInButtons = dialog->FindWindow(M::kCopyId)->IsEnabled() && !dialog->FindWindow(M::kEditId)->IsEnabled() &&
                     !dialog->FindWindow(M::kRemoveId)->IsEnabled();
  }, [] { return Vyk::Test::FindShownTopLevel<M>() != nullptr; });
  // Copy opens a second modal dialog over the manager; the script goes on only when that one can
  // be found.
  Click<M>(script, M::kCopyId, [] { return Vyk::Test::FindShownTopLevel<CEnterNameDialog>() != nullptr; });
  script.Step("the offered name", [&] {
    auto* edit = static_cast<wxTextCtrl*>(
        Vyk::Test::FindShownTopLevel<CEnterNameDialog>()->FindWindow(CEnterNameDialog::kIdName));
    offered = edit->GetValue().utf8_string();
  });
  // The offered name is accepted unchanged, so the copy can be selected by copyName afterwards.
  Click<CEnterNameDialog>(script, wxID_OK, [] { return Vyk::Test::FindShownTopLevel<CEnterNameDialog>() == nullptr; });
  script.Step("select the copy", [&] {
    M* dialog = Vyk::Test::FindShownTopLevel<M>();
    dialog->SelectName(copyName);
    copyButtons = dialog->FindWindow(M::kEditId)->IsEnabled() && dialog->FindWindow(M::kRemoveId)->IsEnabled();
  });
  Click<M>(script, M::kRemoveId);
  Click<M>(script, wxID_OK);
  script.Start();
  M dialog(frame, list, work);
  EXPECT_EQ(dialog.GetId(), 222);
  EXPECT_EQ(dialog.GetTitle(), "Manage cleaning profiles");
  dialog.ShowModal();
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_TRUE(builtInButtons);
  EXPECT_EQ(offered, copyName);
  EXPECT_TRUE(copyButtons);
  // Both are checked because a profile is an entry in the list and also a file, and a leftover
  // file would outlast this list object.
  EXPECT_EQ(list.Find(copyName), nullptr);
  EXPECT_FALSE(std::filesystem::exists(list.PathOf(copyName)));
  // An empty record shows that neither the copying nor the removal raised a message.
  EXPECT_TRUE(recorder.Messages().empty());
}

// OK with a value the filter refuses must leave the dialog open and the entry unchanged, so the
// dialog can end only through Cancel.
TEST_F(ProfileDialogWindows, MethodDialogKeepsItsFilterAndARefusedValue) {
  CleaningProfile work;
  const CMelvoFilterBase* shift = nullptr;
  // The prototype is found by its displayed name, which spares the test from fixing a class id.
  for (const auto& p : work.Prototypes())
    if (p->GetName() == GetMelvoString(kStringVerticalShift)) shift = p.get();
  ASSERT_NE(shift, nullptr);
  FilterEntry entry{shift->GetClassId(), {ParameterValue::Double(0xFFFF, 0.25)}};
  const FilterEntry original = entry;
  using D = CFilterMethodDialog;
  bool comboDisabled = false;
  std::string shownValue;
  CGuiScript script;
  // The value's cell is read before it is overwritten: 0.25 appears with four decimals as 0.2500,
  // and -1 is then typed for the filter to refuse.
  script.Step("type -1", [&] {
    D* dialog = Vyk::Test::FindShownTopLevel<D>();
    comboDisabled = !dialog->Combo()->IsEnabled();
    shownValue = dialog->Grid()->GetCellValue(2, 1).utf8_string();
    dialog->Grid()->SetCellValue(2, 1, "-1");
  }, [] { return Vyk::Test::FindShownTopLevel<D>() != nullptr; });
  // The dialog stays open after this OK, so waiting for it to close would never end; the two
  // recorded messages are the sign that the refusal is complete.
  Click<D>(script, wxID_OK, [this] { return recorder.Messages().size() >= 2; });
  Click<D>(script, wxID_CANCEL);
  script.Start();
  D dialog(frame, entry, work);
  EXPECT_EQ(dialog.GetId(), 226);
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_TRUE(comboDisabled);
  EXPECT_EQ(shownValue, "0.2500");
  // The filter's own message first, then 215; the entry as it was.
  const auto messages = recorder.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, GetMelvoString(kStringNegativeShift));
  EXPECT_EQ(messages[1].text, GetMelvoString(kStringFilterRefused));
  EXPECT_EQ(entry, original);
}

// The editor starts with two stored entries, loses them through its button and takes a new
// description; OK must bring both changes to the file and the list.
TEST_F(ProfileDialogWindows, EditorButtonsRemoveAllAndSave) {
  Vyk::Test::CTempFolder folder;
  CleaningProfileList list(folder.Path().string() + "/");
  CleaningProfile work;
  ASSERT_TRUE(list.Create("Harbour"));
  {
    // A separate profile object writes two entries over the file of the new profile, so that the
    // editor has something to select and remove.
    CleaningProfile seed;
    seed.path = list.PathOf("Harbour");
    seed.AddEntry(FilterEntry{seed.Prototypes().front()->GetClassId(), {}});
    seed.AddEntry(FilterEntry{seed.Prototypes().back()->GetClassId(), {}});
    ASSERT_TRUE(seed.Save());
  }
  CProfileEditorModel model(list, *list.Find("Harbour"), work);
  ASSERT_FALSE(model.Open());
  using E = CEditFilterProfileDialog;
  bool noneSelected = false, oneSelected = false, emptied = false;
  CGuiScript script;
  script.Step("buttons", [&] {
    E* dialog = Vyk::Test::FindShownTopLevel<E>();
    // With nothing selected, the buttons that need an entry are off, while Add and Remove all,
    // which do not, are on.
    noneSelected = !dialog->FindWindow(E::kEditId)->IsEnabled() && !dialog->FindWindow(E::kUpId)->IsEnabled() &&
                   dialog->FindWindow(E::kRemoveAllId)->IsEnabled() && dialog->FindWindow(E::kAddId)->IsEnabled();
    // Index 1 is the second of the two seeded entries; selecting it must switch Edit on.
    dialog->SelectEntry(1);
    oneSelected = dialog->SelectedEntry() == std::optional<std::size_t>(1) && dialog->FindWindow(E::kEditId)->IsEnabled();
    // ChangeValue sends no text event, so the dialog has to read this field itself for the
    // description to be saved.
    static_cast<wxTextCtrl*>(dialog->FindWindow(E::kDescriptionId))->ChangeValue("Quay walls");
  }, [] { return Vyk::Test::FindShownTopLevel<E>() != nullptr; });
  Click<E>(script, E::kRemoveAllId);
  script.Step("emptied", [&] {
    E* dialog = Vyk::Test::FindShownTopLevel<E>();
    // Remove all switches itself off once the tree is empty.
    emptied = dialog->Tree()->GetCount() == 0 && !dialog->FindWindow(E::kRemoveAllId)->IsEnabled();
  });
  Click<E>(script, wxID_OK);
  script.Start();
  E dialog(frame, model);
  EXPECT_EQ(dialog.GetId(), 225);
  EXPECT_EQ(dialog.GetTitle(), "Edit cleaning profile");
  EXPECT_EQ(dialog.ShowModal(), wxID_OK);
  EXPECT_FALSE(script.TimedOut()) << script.StuckAt();
  EXPECT_TRUE(noneSelected);
  EXPECT_TRUE(oneSelected);
  EXPECT_TRUE(emptied);
  // A fresh object reads the file back, so the check rests on what was stored and not on the
  // editor's memory.
  CleaningProfile saved;
  ASSERT_TRUE(saved.Load(list.PathOf("Harbour")));
  EXPECT_TRUE(saved.entries.empty());
  EXPECT_EQ(saved.description, "Quay walls");
  // The list's own entry must follow the saved description without the list being loaded again
  // here.
  EXPECT_EQ(list.Find("Harbour")->description, "Quay walls");
}

}  // namespace

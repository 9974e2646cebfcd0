// The cleaning profile dialogs' logic over a profile folder of the test's own: the manager's
// buttons and commands with their messages, the editor's open and save, and the method rows
// with what their OK changes in the entry.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FilterFactory.h"
#include "MelvoStrings.h"
#include "ProfileDialogModels.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace Vyk::Melvo::Filters;
using Vyk::Test::CTempFolder;

namespace {

// Gives each test a profile list over an empty folder of its own, plus one working profile that
// the manager, editor and method models share. The member order matters: the list takes its path
// from the folder, and the scoped object needs the recording interface to exist before it.
class ProfileDialogModelsTest : public ::testing::Test {
 protected:
  CTempFolder folder;
  CleaningProfileList list{folder.Path().string() + "/"};
  CleaningProfile work;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped{ui};

  // Returns the entry inside the list, not a copy, so a test sees what the models change in it;
  // null when the list has no built-in profile.
  CleaningProfileEntry* BuiltIn() {
    for (CleaningProfileEntry& e : list.Entries())
      if (e.isBuiltIn) return &e;
    return nullptr;
  }
};

TEST_F(ProfileDialogModelsTest, ManagerButtonsNewCopyAndRemove) {
  CProfileManagerModel manager(list, work);
  EXPECT_FALSE(manager.Buttons().copy);
  EXPECT_EQ(manager.Description(), "");
  CleaningProfileEntry* builtIn = BuiltIn();
  ASSERT_NE(builtIn, nullptr);
  manager.Select(builtIn);
  const auto buttons = manager.Buttons();
  EXPECT_TRUE(buttons.copy);
  // A built-in profile can only serve as a source for copies; editing and removing are reserved
  // for stored ones.
  EXPECT_FALSE(buttons.edit);
  EXPECT_FALSE(buttons.remove);
  EXPECT_FALSE(builtIn->descriptionLoaded);
  // The description is read on first request: selecting the entry leaves descriptionLoaded false,
  // and this call sets it.
  manager.Description();
  EXPECT_TRUE(builtIn->descriptionLoaded);
  EXPECT_EQ(manager.CopyDefaultName(), "Copy of " + builtIn->name);
  // The commands answer with an optional message, so false here means success and a value means
  // the command was refused.
  EXPECT_FALSE(manager.Copy(manager.CopyDefaultName()));
  EXPECT_TRUE(std::filesystem::exists(list.PathOf("Copy of " + builtIn->name)));
  const auto bad = manager.Copy("a/b");
  ASSERT_TRUE(bad);
  EXPECT_NE(bad->text.find("the profile named 'a/b'."), std::string::npos);
  EXPECT_FALSE(bad->warning);

  // New selects the new profile, which is stored: editable and removable.
  EXPECT_FALSE(manager.New("Fresh"));
  ASSERT_NE(manager.Selected(), nullptr);
  EXPECT_EQ(manager.Selected()->name, "Fresh");
  EXPECT_TRUE(manager.Buttons().edit);
  EXPECT_TRUE(manager.New("Fresh"));  // exists already
  // Kept in a local because the iterator found below points into it.
  const auto items = manager.Items();
  const auto fresh = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.name == "Fresh"; });
  ASSERT_NE(fresh, items.end());
  EXPECT_EQ(fresh->image, 0);
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                             [](const auto& a, const auto& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; }));
  // Removing acts on the selection, here Fresh, and has to clear the file, the list entry and the
  // selection together.
  manager.Remove();
  EXPECT_FALSE(std::filesystem::exists(list.PathOf("Fresh")));
  EXPECT_EQ(list.Find("Fresh"), nullptr);
  EXPECT_EQ(manager.Selected(), nullptr);
}

TEST_F(ProfileDialogModelsTest, RenameOntoAnExistingProfileKeepsTheFileAndSavesTheRest) {
  ASSERT_TRUE(list.Create("Alpha"));
  ASSERT_TRUE(list.Create("Beta"));
  CProfileManagerModel manager(list, work);
  manager.Select(list.Find("Alpha"));
  CProfileEditorModel editor(list, *manager.Selected(), work);
  ASSERT_FALSE(editor.Open());
  editor.name = "beta";  // names compare without case on the user's folder
  editor.name = "Beta";
  editor.description = "Harbour survey";
  // Accept saves the fields without complaint even though the name is taken; the clash only comes
  // up in FinishEdit, which does the renaming and needs the old name for it.
  EXPECT_FALSE(editor.Accept());
  const auto message = manager.FinishEdit("Alpha");
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->warning);
  EXPECT_NE(message->text.find("to  'Beta'."), std::string::npos);
  // After the failed rename the entry goes back to the name its file still has.
  EXPECT_EQ(list.Find("Alpha")->name, "Alpha");
  CleaningProfile reread;
  // Read again from disk, so the check covers the stored file and not just the working profile.
  ASSERT_TRUE(reread.Load(list.PathOf("Alpha")));
  EXPECT_EQ(reread.description, "Harbour survey");

  // A plain rename goes through.
  CProfileEditorModel again(list, *list.Find("Alpha"), work);
  ASSERT_FALSE(again.Open());
  again.name = "Gamma";
  EXPECT_FALSE(again.Accept());
  EXPECT_FALSE(manager.FinishEdit("Alpha"));
  EXPECT_TRUE(std::filesystem::exists(list.PathOf("Gamma")));
  EXPECT_FALSE(std::filesystem::exists(list.PathOf("Alpha")));
}

TEST_F(ProfileDialogModelsTest, EditorRefusesAProfileThatFailsToLoad) {
  ASSERT_TRUE(list.Create("Broken"));
  // Leaves only eight bytes in the file, too few for a profile. The temporary stream closes at the
  // end of the statement, so the read below sees the finished file.
  std::ofstream(list.PathOf("Broken"), std::ios::binary | std::ios::trunc) << "VYKMELVO";
  const auto before = Vyk::Test::ReadText(list.PathOf("Broken"));
  CProfileEditorModel editor(list, *list.Find("Broken"), work);
  const auto message = editor.Open();
  ASSERT_TRUE(message);
  // Searching backwards from position 0 can only match at the start, so this checks that the text
  // begins with the load error.
  EXPECT_EQ(message->text.rfind(Vyk::GetMelvoString(Vyk::kStringProfileLoadError), 0), 0u);
  EXPECT_NE(message->text.find(list.PathOf("Broken")), std::string::npos);
  // A refused open must not write to the file.
  EXPECT_EQ(Vyk::Test::ReadText(list.PathOf("Broken")), before);
}

TEST_F(ProfileDialogModelsTest, EditorButtonsFollowTheSelection) {
  ASSERT_TRUE(list.Create("Edit"));
  CProfileEditorModel editor(list, *list.Find("Edit"), work);
  ASSERT_FALSE(editor.Open());
  auto buttons = editor.Buttons(std::nullopt);
  EXPECT_TRUE(buttons.add);
  EXPECT_FALSE(buttons.removeAll);
  EXPECT_FALSE(buttons.edit);
  // The editor works on this same profile, so the entry shows up in its buttons without opening
  // again.
  work.AddEntry(FilterEntry{work.Prototypes().front()->GetClassId(), {}});
  buttons = editor.Buttons(0);
  // Up and down are both enabled for the only entry there is: they depend on a selection, not on
  // its position.
  EXPECT_TRUE(buttons.edit && buttons.remove && buttons.up && buttons.down && buttons.removeAll);
}

TEST_F(ProfileDialogModelsTest, MethodRowsKeepStoredBytesAndRefusalsLeaveTheEntry) {
  const CMelvoFilterBase* shift = nullptr;
  // Looks the filter up by its display name. The pointer is borrowed from the working profile,
  // which keeps the prototypes.
  for (const auto& p : work.Prototypes())
    if (p->GetName() == Vyk::GetMelvoString(Vyk::kStringVerticalShift)) shift = p.get();
  ASSERT_NE(shift, nullptr);
  // Stores just one of the method's three parameters, with more decimals than a cell shows, so
  // that both rounding and filling in can be seen later.
  FilterEntry entry{shift->GetClassId(), {ParameterValue::Double(0xFFFF, 1.234567891)}};
  const FilterEntry original = entry;
  CFilterMethodModel model(entry, work);
  EXPECT_FALSE(model.IsMethodEnabled());
  ASSERT_GE(model.Method(), 0);
  EXPECT_EQ(model.Methods()[static_cast<std::size_t>(model.Method())], shift->GetName());
  auto& rows = model.Rows();
  // There is a row for each parameter of the method, not only for the stored one; the other two
  // show values the entry does not hold.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].text, "Make shallower");
  EXPECT_EQ(rows[0].options, (std::vector<std::string>{"Make shallower", "Make deeper"}));
  EXPECT_EQ(rows[2].text, "1.2346");

  // A refused value: 215, the entry as it was.
  rows[2].text = "-1";
  auto result = model.Accept();
  EXPECT_FALSE(result.accepted);
  EXPECT_EQ(result.message, Vyk::GetMelvoString(Vyk::kStringFilterRefused));
  EXPECT_EQ(entry, original);
  // A choice cell holding no option: that row, nothing changed.
  rows[2].text = rows[2].shown;
  rows[1].text = "Sideways";
  result = model.Accept();
  // Rows count from 0, so this is the cell holding Sideways.
  EXPECT_EQ(result.badRow, 1);
  EXPECT_EQ(entry, original);
  // Untouched cells keep their stored bytes; the others are added from their cells.
  rows[1].text = "Original imported value";
  result = model.Accept();
  ASSERT_TRUE(result.accepted);
  ASSERT_EQ(entry.parameters.size(), 3u);
  // The stored 1.234567891 survives although its cell shows 1.2346; writing the cell text back
  // would have lost the remaining decimals.
  EXPECT_EQ(entry.parameters[0], original.parameters[0]);
  // Parameters missing from the entry are appended behind the stored one, so the entry's order
  // differs from that of the rows.
  EXPECT_EQ(entry.parameters[2], ParameterValue::Integer(0xFFFE, kParamChoice, 0x12));

  // A new entry: the combo is free, the first choice shows the default.
  FilterEntry fresh{};
  CFilterMethodModel add(fresh, work);
  EXPECT_TRUE(add.IsMethodEnabled());
  // No method is chosen yet, which the index reports as -1.
  EXPECT_EQ(add.Method(), -1);
  EXPECT_TRUE(std::is_sorted(add.Methods().begin(), add.Methods().end(),
                             [](const auto& a, const auto& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }));
}

}  // namespace

// The imported-files selector's check marks in the running program: they make the document's line
// selection, so a cleaning run leaves the soundings of an unticked file as they were; "All" and
// "None" mark every file of the survey, also the files the 3-D view's area leaves out of the list;
// opening the survey again starts with every file.

#include <gtest/gtest.h>
#include <wx/combobox.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CheckComboBox.h"
#include "CleaningProfile.h"
#include "CleaningProfileList.h"
#include "FilterFactory.h"
#include "FrameMessages.h"
#include "GuiActions.h"
#include "MainFrame.h"
#include "MelvoDocument.h"
#include "MelvoPointBuffer.h"
#include "SessionFixture.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "View3DController.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk;

namespace {

using Marks = std::map<int32_t, bool>;

class ImportedFilesCleaning : public Vyk::Test::CSessionFixture {
 protected:
  ImportedFilesCleaning() : CSessionFixture("importedfilescleaning") {}
  // Two line files of one ping each, 5 x 10 soundings 1 m apart per file (west: columns 0 to 4,
  // east: 5 to 9), all 2 m deep; the stored profile "Deep" rejects every sounding below -1.05.
  void SetUp() override {
    CSessionFixture::SetUp();
    survey = folder.File("twofiles.zld");
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(model.Create(survey));
    for (const char* name : {"west.kvd", "east.kvd"}) {
      const int file = AddFileOfOnePing(model, name);
      ASSERT_EQ(file, model.GetLineFileCount() - 1);
      for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 10; ++r)
          ASSERT_TRUE(model.AddSounding(1000.5 + 5 * file + c, 2000.5 + r, -2.0, nullptr, file, 1, 0, 0));
    }
    ASSERT_TRUE(model.Close());
    using namespace Melvo::Filters;
    std::filesystem::create_directories(CleaningProfileList::DefaultFolder());
    CleaningProfile deep;
    deep.entries.push_back({FilterClasses()[kFilterClipBelow].id, {ParameterValue::Double(0xFFFF, -1.05)}});
    Vyk::Test::WriteBytes(CleaningProfileList::DefaultFolder() + "Deep.ryx", deep.ToBytes());
  }

  // The soundings rejected (cleaning bit 0) per line file (= ping here).
  static std::map<int32_t, int> RejectedPerFile(VYK::ZLD2::CZLD& model) {
    std::map<int32_t, int> rejected = {{0, 0}, {1, 0}};
    VYK::ZLD2::CZLDIterator it(model);
    VYK::ZLD2::SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) rejected[s.ping] += s.flags & 1;
    return rejected;
  }
  static void Choose(CCheckComboBox& files, int item) {
    files.SetCurSel(item);
    wxCommandEvent chosen(wxEVT_COMBOBOX, files.GetId());
    files.GetEventHandler()->ProcessEvent(chosen);
  }
};

TEST_F(ImportedFilesCleaning, AnUntickedFileKeepsItsSoundingsAsTheyWere) {
  CMainFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  CMelvoDoc& doc = frame->Document()->Doc();
  CLineSelection& selection = doc.LineSelection();
  CCheckComboBox* files = frame->ImportedFiles();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return files->GetCount() == 4; }, 3000)) << "All, None and two files";
  EXPECT_TRUE(selection.IsAllLines()) << "every file ticked: nothing changes for the readers";

  // With the 3-D view's area and only the west file's soundings loaded, only that file is listed:
  // "None" marks the east file too, and "All" gives every line back.
  CRealPolygon west;
  west.SetRect(999, 1999, 1005, 2011);
  ASSERT_TRUE(doc.RequestPointLoad(west, 200, 0, 0));
  ASSERT_TRUE(Vyk::Test::WaitFor(
      [&] { return doc.GetPointBuffer().PointCount() == 50 && !doc.GetPointBuffer().IsBusy(); }, 10000));
  Vyk::Test::Settle(50);
  frame->HandleMessage(kMsgSelectArea, 0, 1);
  ASSERT_EQ(files->GetCount(), 3);
  EXPECT_EQ(files->Items().Text(2), "west.kvd");
  EXPECT_TRUE(selection.IsAllLines());
  Choose(*files, 1);
  EXPECT_EQ(selection.Lines(), (Marks{{0, false}, {1, false}}));
  frame->HandleMessage(kMsgSelectArea, 0, 2);
  ASSERT_EQ(files->GetCount(), 4);
  EXPECT_FALSE(files->GetCheck(2) || files->GetCheck(3));
  Choose(*files, 0);
  EXPECT_TRUE(files->GetCheck(2) && files->GetCheck(3));
  EXPECT_TRUE(selection.IsAllLines());
  EXPECT_TRUE(selection.AllLinesAnswer());

  // "east.kvd" unticked: the selection lists both files; unlisted, the file keeps its mark.
  files->ActivateItem(3);
  ASSERT_FALSE(files->GetCheck(3));
  EXPECT_FALSE(selection.IsAllLines());
  EXPECT_EQ(selection.Lines(), (Marks{{0, true}, {1, false}}));
  frame->HandleMessage(kMsgSelectArea, 0, 1);
  ASSERT_EQ(files->GetCount(), 3);
  EXPECT_EQ(selection.Lines(), (Marks{{0, true}, {1, false}}));

  // "Deep" over the entire survey, from the 3-D view; the frame's area selector follows and
  // fills its list again, keeping the marks.
  frame->RunCommand(kCmd3DCleanEntireSurvey);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return frame->AreaSelector()->GetSelection() == 2; }, 3000));
  EXPECT_EQ(selection.Lines(), (Marks{{0, true}, {1, false}}));
  wxComboBox* profiles = frame->ProfileSelector();
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return profiles->FindString("Deep", true) != wxNOT_FOUND; }, 3000));
  profiles->SetSelection(profiles->FindString("Deep", true));
  wxCommandEvent picked(wxEVT_COMBOBOX, profiles->GetId());
  picked.SetEventObject(profiles);
  profiles->GetEventHandler()->ProcessEvent(picked);
  ASSERT_TRUE(Vyk::Test::WaitFor([&] { return frame->IsCommandEnabled(kCmd3DExecuteProfile); }, 5000));
  ui.ScriptAnswer(Ui::Answer::Yes, /*dontAskAgain=*/false);  // the long operation
  frame->RunCommand(kCmd3DExecuteProfile);
  EXPECT_EQ(RejectedPerFile(doc.Model()), (std::map<int32_t, int>{{0, 50}, {1, 0}}));

  // Opening the survey again (the document resets its selection) lists every file ticked, even
  // after a file was unticked before.
  files->ActivateItem(2);
  ASSERT_FALSE(selection.IsAllLines());
  ASSERT_TRUE(doc.OnOpenDocument(survey));
  EXPECT_TRUE(Vyk::Test::WaitFor([&] { return selection.IsAllLines(); }, 3000));
  Vyk::Test::Settle(100);
  files = frame->ImportedFiles();
  ASSERT_EQ(files->GetCount(), 4);
  EXPECT_TRUE(files->GetCheck(2) && files->GetCheck(3));
  EXPECT_TRUE(selection.IsAllLines());
}

}  // namespace

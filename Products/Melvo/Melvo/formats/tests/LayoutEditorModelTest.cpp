// The layout editor's logic over a layout file of the test's own: New and copy, the field list,
// the row spins, Delete with the other direction's index, OK's checks and the file it writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LayoutEditorModel.h"
#include "MelvoOptions.h"
#include "TempFolder.h"

using namespace Vyk::Melvo::Imports;
using Vyk::Format::ASCII::CLayoutFile;
using Vyk::Test::CTempFolder;
using EMode = CLayoutEditorModel::EMode;

namespace {

// The editor model is driven directly, without a dialog: a test fills the layout list, edits the
// entry that current selects, and lets Accept check the list and save it. The second index,
// otherIndex, belongs to the opposite direction, import or export, and has to keep pointing at the
// same layout when deletions shift the list. RunLayoutEditor wraps this in a callback that takes
// the place of the dialog; its result decides whether both indices go back into the options.
TEST(LayoutEditorModelTest, NewCopyFieldsAndTheFileOkWrites) {
  CTempFolder folder;
  const std::string path = folder.File("ASCIIConfig.xml");
  CLayoutEditorModel editor(EMode::kExport, Vyk::Format::ASCII::DefaultCategories(), path);
  EXPECT_EQ(editor.Title(), "Export User-Defined ASCII Layout");
  // The folder holds no file yet, so Load returns false and the list consists of the built-ins
  // alone.
  ASSERT_FALSE(editor.Load());
  ASSERT_EQ(editor.layouts.size(), 4u);  // the built-ins, read-only
  editor.current = 0;
  EXPECT_EQ(editor.LayoutTexts()[0], "*" + editor.layouts[0].description);
  EXPECT_FALSE(editor.IsCurrentEditable());
  EXPECT_EQ(editor.DeleteQuestion(), "");
  const std::size_t builtInFields = editor.layouts[0].fields.size();
  editor.AddField();  // read-only: unchanged
  EXPECT_EQ(editor.layouts[0].fields.size(), builtInFields);

  editor.New();
  // New appends behind the built-ins 0 to 3 and selects the new entry, so the edits that follow
  // reach a layout that may be changed.
  EXPECT_EQ(editor.current, 4);
  EXPECT_EQ(editor.Current()->description, "NEW EXPORT LAYOUT");
  EXPECT_EQ(editor.Current()->separation, 32);
  EXPECT_TRUE(editor.Current()->fields.empty());
  editor.AddField();
  editor.AddField();
  // The id 7 marks one field so that its way can be followed: inserting at 0 pushes it from 1 to
  // 2, moving up brings it to 1, moving down back to 2, and deleting field 0 leaves it at 1.
  editor.Current()->fields[1].id = 7;
  editor.InsertField(0);
  ASSERT_EQ(editor.Current()->fields.size(), 3u);
  EXPECT_EQ(editor.Current()->fields[0].id, -1);
  EXPECT_EQ(editor.Current()->fields[2].id, 7);
  editor.MoveFieldUp(2);
  EXPECT_EQ(editor.Current()->fields[1].id, 7);
  editor.MoveFieldDown(1);
  EXPECT_EQ(editor.Current()->fields[2].id, 7);
  editor.DeleteField(0);
  EXPECT_EQ(editor.Current()->fields.size(), 2u);
  // The first text is the field's number counted from one, so index 1 shows 2.
  EXPECT_EQ(editor.FieldTexts(1)[0], "2");
  EXPECT_EQ(editor.FieldTexts(1)[2], "7");
  EXPECT_EQ(editor.FieldTexts(1)[5], "1.00000");
  // The first argument selects the start row (true) or the end row (false). Stepping the end row
  // down leaves it at 0, not at a negative row.
  editor.SpinRow(true, 1);
  editor.SpinRow(false, -1);
  EXPECT_EQ(editor.Current()->startRow, 1);
  EXPECT_EQ(editor.Current()->endRow, 0);
  // The [Skip] choice carries the id -1, the same id an inserted field starts with, so a fresh
  // field has a matching entry.
  const auto categories = editor.CategoryChoices();
  EXPECT_NE(std::find(categories.begin(), categories.end(), sLayoutChoice{"[Skip]", -1}), categories.end());

  editor.current = 1;
  // The copy becomes the current layout and can be edited, while its read-only original stays at
  // index 1.
  editor.CopyCurrent();
  EXPECT_EQ(editor.Current()->description, "Copy of " + editor.layouts[1].description);
  EXPECT_FALSE(editor.Current()->readOnly);

  std::string error;
  ASSERT_EQ(editor.Accept(error), CLayoutEditorModel::EAccept::kAccepted) << error;
  const std::string expected = folder.File("expected.xml");
  // The reference file is saved from the complete list, so equal bytes mean that Accept stores the
  // built-ins along with the user's layouts.
  CLayoutFile().Save(expected, editor.layouts);
  EXPECT_EQ(Vyk::Test::ReadBytes(path), Vyk::Test::ReadBytes(expected));

  // A fixed-column layout with a field of no length keeps the dialog open on that layout.
  editor.current = 4;
  editor.Current()->separation = 0;
  // Moving the selection away first makes the check meaningful: Accept itself has to bring current
  // back to 4, the layout at fault.
  editor.current = 0;
  EXPECT_EQ(editor.Accept(error), CLayoutEditorModel::EAccept::kStay);
  EXPECT_EQ(editor.current, 4);
}

TEST(LayoutEditorModelTest, SaveErrorNamesTheFileAndDeleteMovesTheOtherIndex) {
  CTempFolder folder;
  const std::string good = folder.File("ASCIIConfig.xml");
  CLayoutEditorModel editor(EMode::kImport, Vyk::Format::ASCII::DefaultCategories(), good);
  ASSERT_FALSE(editor.Load());
  editor.New();
  EXPECT_EQ(editor.Current()->description, "NEW IMPORT LAYOUT");
  editor.New();
  editor.New();  // layouts 4, 5, 6 are the user's

  struct sCase {
    const char* name;
    int deleted, otherBefore, otherAfter;
  };
  // Deleting 4 shifts a layout at 6 down to 5. Deleting the very layout the other direction uses,
  // 5, sends that index to 0. An index of 2 lies before the deleted 5 and stays.
  for (const sCase& c : {sCase{"other after", 4, 6, 5}, sCase{"other deleted", 5, 5, 0}, sCase{"other before", 5, 2, 2}}) {
    SCOPED_TRACE(c.name);
    // A copy for each case lets it start from the same seven layouts.
    CLayoutEditorModel copy = editor;
    copy.current = c.deleted;
    copy.otherIndex = c.otherBefore;
    EXPECT_NE(copy.DeleteQuestion().find("\"NEW IMPORT LAYOUT\""), std::string::npos);
    copy.DeleteCurrent();
    EXPECT_EQ(copy.layouts.size(), 6u);
    EXPECT_EQ(copy.otherIndex, c.otherAfter);
  }

  // Its folder is a plain file: nothing can be written there.
  std::ofstream(folder.File("plain")) << "x";
  const std::string bad = folder.File("plain/ASCIIConfig.xml");
  CLayoutEditorModel unwritable(EMode::kImport, Vyk::Format::ASCII::DefaultCategories(), bad);
  unwritable.layouts = editor.layouts;
  std::string error;
  EXPECT_EQ(unwritable.Accept(error), CLayoutEditorModel::EAccept::kError);
  EXPECT_NE(error.find(bad), std::string::npos);
  // A failed save keeps the edited list, so the user's work is still there for another attempt.
  EXPECT_EQ(unwritable.layouts.size(), 7u);
}

TEST(LayoutEditorModelTest, LauncherStoresTheIndexOnOkOnly) {
  CTempFolder folder;
  const std::string path = folder.File("ASCIIConfig.xml");
  Vyk::CMelvoOptions options;
  options.AsciiImportLayout = 1;
  options.AsciiExportLayout = 3;
  // Cancel: the start index comes back and the options stay.
  EXPECT_EQ(RunLayoutEditor(EMode::kExport, Vyk::Format::ASCII::DefaultCategories(), path, options,
                            [](CLayoutEditorModel& e) {
                              // The editor opens on the index stored for its own direction, here
                              // the export layout 3.
                              EXPECT_EQ(e.current, 3);
                              return false;
                            }),
            3);
  // OK after New and a delete before the other direction's layout.
  EXPECT_EQ(RunLayoutEditor(EMode::kExport, Vyk::Format::ASCII::DefaultCategories(), path, options,
                            [](CLayoutEditorModel& e) {
                              e.Load();
                              e.New();
                              e.New();
                              e.current = 4;
                              e.otherIndex = 5;  // as if the import used the second new one
                              // With user layouts at 4 and 5, removing 4 moves the import's layout
                              // from 5 to 4. One user layout is left, so both directions end at 4.
                              e.DeleteCurrent();
                              e.current = 4;
                              std::string error;
                              return e.Accept(error) == CLayoutEditorModel::EAccept::kAccepted;
                            }),
            4);
  EXPECT_EQ(options.AsciiExportLayout, 4);
  EXPECT_EQ(options.AsciiImportLayout, 4);
}

}  // namespace

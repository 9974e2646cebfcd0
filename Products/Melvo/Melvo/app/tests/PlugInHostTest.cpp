// The plug-in host over the real ZLD_IO.pgx and two stand-ins, and the import command through
// the loaded plug-in with the file choice scripted.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "PlugInHost.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "ZLD.h"

using namespace Vyk;

namespace {

std::string BinDir() {
  const char* dir = std::getenv("MELVO_TEST_BIN_DIR");
  return dir ? dir : DynLib::ProgramFolder();
}

std::string PlugInPath() { return BinDir() + "/ZLD_IO.pgx"; }

class PlugInHost : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_plugIn.Load(PlugInPath())) << m_plugIn.ErrorText(); }
  CPlugInLibrary m_plugIn;
};

}  // namespace

TEST_F(PlugInHost, ZldIoAnswersAsAnImportPlugIn) {
  EXPECT_TRUE(m_plugIn.Init());
  EXPECT_EQ(m_plugIn.GetType(), 8u);
  EXPECT_EQ(m_plugIn.GetActions(), 3u);
  const char* name = m_plugIn.GetName();
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "KVD (*.kvd)");
  EXPECT_EQ(m_plugIn.GetName(), name);  // the same text on every call
  ASSERT_NE(m_plugIn.GetDescription(), nullptr);
  EXPECT_STREQ(m_plugIn.GetDescription(), "ZLD Import / Export");
  EXPECT_EQ(m_plugIn.GetLastError(), 0);
  EXPECT_FALSE(m_plugIn.OpenZLD(nullptr, 0));  // not exported
  m_plugIn.DestroyPlugIn();
  m_plugIn.DestroyPlugIn();
  EXPECT_TRUE(m_plugIn.Unload());
  EXPECT_FALSE(m_plugIn.IsLoaded());
  EXPECT_FALSE(m_plugIn.Unload());
}

// A closed model: false, flag false, extents untouched, nothing asked.
TEST_F(PlugInHost, ImportIntoAClosedModelAsksNothing) {
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope(ui);
  VYK::ZLD2::CZLD model;
  bool imported = true;
  double e[4] = {1, 2, 3, 4};
  IProgress progress;
  EXPECT_FALSE(m_plugIn.ImportZLDEx(&model, &imported, &e[0], &e[1], &e[2], &e[3], &progress));
  EXPECT_FALSE(imported);
  EXPECT_EQ(e[0], 1);
  EXPECT_EQ(e[3], 4);
  EXPECT_TRUE(ui.FileRequests().empty());
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_FALSE(m_plugIn.ImportZLD(&model));
}

// A cancelled file choice: false, and the model's import state is not ended (nothing written).
TEST_F(PlugInHost, CancelledChoiceReturnsFalseWithoutEndingTheImport) {
  Vyk::Test::CTempFolder dir;
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope(ui);
  VYK::ZLD2::CZLD model;
  ASSERT_TRUE(model.Create(dir.File("survey.zld")));
  const auto before = std::filesystem::file_size(dir.File("survey.zld"));
  bool imported = true;
  double e[4] = {};
  IProgress progress;
  EXPECT_FALSE(m_plugIn.ImportZLDEx(&model, &imported, &e[0], &e[1], &e[2], &e[3], &progress));
  EXPECT_FALSE(imported);
  ASSERT_EQ(ui.FileRequests().size(), 1u);
  EXPECT_EQ(ui.FileRequests()[0].filter, "KVD Files (*.kvd)|*.kvd|All Files (*.*)|*.*||");
  EXPECT_EQ(ui.FileRequests()[0].defaultExtension, "kvd");
  EXPECT_TRUE(ui.FileRequests()[0].multiple);
  EXPECT_EQ(std::filesystem::file_size(dir.File("survey.zld")), before);
}

// Unreadable files are reported one by one with their names; the loop still runs and the
// import state is ended, so the model is saved and reopens.
TEST_F(PlugInHost, UnreadableFilesAreReportedAndTheImportEnds) {
  Vyk::Test::CTempFolder dir;
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope(ui);
  Vyk::Test::WriteBytes(dir.File("b.kvd"), {1, 2, 3});
  ui.ScriptFiles({dir.File("b.kvd"), dir.File("a.kvd"), dir.File("b.kvd"), dir.File("notes.txt")});
  VYK::ZLD2::CZLD model;
  ASSERT_TRUE(model.Create(dir.File("survey.zld")));
  bool imported = true;
  double e[4] = {5, 6, 7, 8};
  IProgress progress;
  EXPECT_TRUE(m_plugIn.ImportZLDEx(&model, &imported, &e[0], &e[1], &e[2], &e[3], &progress));
  EXPECT_FALSE(imported);
  EXPECT_EQ(e[0], 5);
  auto messages = ui.Messages();
  ASSERT_EQ(messages.size(), 2u);  // each KVD path once, in path order; the text file is left out
  EXPECT_NE(messages[0].text.find("a.kvd"), std::string::npos);
  EXPECT_NE(messages[0].text.find("cannot be opened"), std::string::npos);
  EXPECT_NE(messages[1].text.find("b.kvd"), std::string::npos);
  EXPECT_EQ(messages[1].kind, Ui::MessageKind::Error);
  EXPECT_EQ(model.GetLineFileCount(), 0);
  model.Close();
  VYK::ZLD2::CZLD reopened;
  EXPECT_TRUE(reopened.Open(dir.File("survey.zld"), true));
}

TEST(PlugInList, KeepsOnlyImportPlugInsThatInitialise) {
  Vyk::Test::CTempFolder dir;
  Vyk::Test::CScopedEnvironment env;
  env.Set("FAKE_PLUGIN_LOG", dir.File("log.txt"));
  CPlugInList list;
  EXPECT_EQ(list.LoadFolder(BinDir() + "/testplugins"), 0u);
  // FakeNoInit: no Q_InitPlugIn, destroyed and freed; FakeTypeOne: type 1, destroyed and freed.
  auto bytes = Vyk::Test::ReadBytes(dir.File("log.txt"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "destroyed\ndestroyed\n");
  EXPECT_EQ(list.LoadFolder("relative/folder"), 0u);

  EXPECT_EQ(list.LoadFolder(BinDir()), 1u);
  ASSERT_EQ(list.PlugIns().size(), 1u);
  EXPECT_EQ(std::filesystem::path(list.PlugIns()[0]->GetPath()).filename(), "ZLD_IO.pgx");
  EXPECT_EQ(list.PlugIns()[0]->GetCommand(1), -1);
  list.UnloadAll();
  EXPECT_TRUE(list.PlugIns().empty());
}

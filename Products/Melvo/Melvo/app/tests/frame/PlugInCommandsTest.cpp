// The main frame's plug-in commands against stand-in plug-ins: which actions get which command
// ids and menu entries, and what the import and open commands send.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DynamicLibrary.h"
#include "PlugInCommands.h"
#include "UserInterface.h"
#include "ZLD.h"

using namespace Vyk;

namespace {

std::string FakePath(const std::string& name) {
  const char* bin = std::getenv("MELVO_TEST_BIN_DIR");
  const std::string folder = bin ? bin : DynLib::ProgramFolder();
  return folder + (name == "FakeTypeOne" ? "/testplugins/" : "/testplugins-frame/") + name + ".pgx";
}

struct MenuCase {
  const char* name;
  std::vector<const char*> plugIns;  // loaded in this order
  std::size_t kept;
  std::vector<sPlugInMenuEntry> entries;
};

class PlugInMenus : public ::testing::TestWithParam<MenuCase> {};

TEST_P(PlugInMenus, GiveEachActionItsCommandInLoadOrder) {
  const MenuCase& c = GetParam();
  CPlugInList list;
  for (const char* plugIn : c.plugIns) list.LoadOne(FakePath(plugIn));
  ASSERT_EQ(list.PlugIns().size(), c.kept);
  EXPECT_EQ(AssignPlugInCommands(list), c.entries);
  for (const sPlugInMenuEntry& entry : c.entries) {
    SCOPED_TRACE(entry.command);
    const int action = entry.open ? kPlugInActionOpen : kPlugInActionImport;
    int found = 0;
    for (const auto& plugIn : list.PlugIns()) found += plugIn->GetCommand(action) == entry.command;
    EXPECT_EQ(found, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    PlugInCommands, PlugInMenus,
    ::testing::Values(MenuCase{"TypeOneIsFreed", {"FakeTypeOne"}, 0, {}},
                      MenuCase{
                          "BothActionsOneEntryEach", {"FakeBoth"}, 1, {{"Both", 32871, false}, {"Both", 32861, true}}},
                      MenuCase{"NoNameNoEntries", {"FakeNoName"}, 1, {}},
                      MenuCase{"TwoImportersInLoadOrder",
                               {"FakeImporterA", "FakeImporterB"},
                               2,
                               {{"Importer A", 32871, false}, {"Importer B", 32872, false}}},
                      MenuCase{"TheOrderOfLoadingDecides",
                               {"FakeImporterB", "FakeNoName", "FakeImporterA"},
                               3,
                               {{"Importer B", 32871, false}, {"Importer A", 32872, false}}}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// Records what the commands ask of the document and the frame.
class CRecordingHost : public IPlugInHost {
 public:
  VYK::ZLD2::CZLD& Model() override { return model; }
  void SendHint(int hint) override { events.push_back("hint " + std::to_string(hint)); }
  void PostToMainWindow(uint32_t message) override { events.push_back("message " + std::to_string(message)); }
  void RefillAfterImport(const CRealRectPosUp& rect) override {
    events.push_back("refill");
    refilled = rect;
  }
  std::string ProcessedDataFolder() const override { return "/data/kvd/"; }
  IProgress* BeginImportProgress() override {
    events.push_back("progress");
    startFolder = Ui::DefaultStartFolder();
    return &progress;
  }
  void EndImportProgress() override { events.push_back("progress ends"); }
  void CloseSurvey() override { events.push_back("close"); }
  void FinishOpen(bool ask) override { events.push_back(ask ? "open asking" : "open"); }

  struct CNoProgress : IProgress {
    bool Update(ProgressInfo) override { return true; }
  } progress;
  VYK::ZLD2::CZLD model;
  std::vector<std::string> events;
  CRealRectPosUp refilled;
  std::string startFolder;
};

TEST(PlugInCommands, ImportSendsHintsEvenWhenNothingWasImported) {
  CPlugInList list;
  ASSERT_TRUE(list.LoadOne(FakePath("FakeImporterA")));  // answers true, "imported" false
  ASSERT_TRUE(list.LoadOne(FakePath("FakeImporterB")));  // answers true, "imported" true
  AssignPlugInCommands(list);

  CRecordingHost host;
  EXPECT_TRUE(RunPlugInImport(list, 32871, host));
  EXPECT_EQ(host.events, (std::vector<std::string>{"hint 12", "progress", "hint 1", "message 2675", "progress ends"}));
  // The plug-in's file requests start in the processed-data folder for the length of the import.
  EXPECT_EQ(host.startFolder, "/data/kvd/");
  EXPECT_EQ(Ui::DefaultStartFolder(), "");

  host.events.clear();
  EXPECT_TRUE(RunPlugInImport(list, 32872, host));
  EXPECT_EQ(host.events,
            (std::vector<std::string>{"hint 12", "progress", "refill", "hint 1", "message 2675", "progress ends"}));
  // The extent reported with its corners swapped is normalised.
  EXPECT_DOUBLE_EQ(host.refilled.x1, 10.0);
  EXPECT_DOUBLE_EQ(host.refilled.x2, 30.0);
  EXPECT_DOUBLE_EQ(host.refilled.y1, 40.0);
  EXPECT_DOUBLE_EQ(host.refilled.y2, 10.0);

  // An id no plug-in has: hint 12 and the progress dialog, nothing more; ids outside the range:
  // nothing at all.
  host.events.clear();
  EXPECT_FALSE(RunPlugInImport(list, 32875, host));
  EXPECT_EQ(host.events, (std::vector<std::string>{"hint 12", "progress", "progress ends"}));
  host.events.clear();
  EXPECT_FALSE(RunPlugInImport(list, 32881, host));
  EXPECT_FALSE(RunPlugInImport(list, 32861, host));
  EXPECT_TRUE(host.events.empty());
}

TEST(PlugInCommands, OpenNeedsAPlugInThatOpens) {
  CPlugInList importers;
  ASSERT_TRUE(importers.LoadOne(FakePath("FakeImporterA")));
  AssignPlugInCommands(importers);
  CRecordingHost host;
  EXPECT_FALSE(HasOpenPlugIn(importers));
  EXPECT_FALSE(OpenWithFirstPlugIn(importers, host));

  CPlugInList both;
  ASSERT_TRUE(both.LoadOne(FakePath("FakeBoth")));
  AssignPlugInCommands(both);
  EXPECT_TRUE(HasOpenPlugIn(both));
  // The stand-in has no Q_OpenZLD: the survey is closed first, nothing is opened.
  EXPECT_FALSE(RunPlugInOpen(both, 32861, host));
  EXPECT_EQ(host.events, (std::vector<std::string>{"close"}));
  EXPECT_FALSE(RunPlugInOpen(both, 32871, host));
}

}  // namespace

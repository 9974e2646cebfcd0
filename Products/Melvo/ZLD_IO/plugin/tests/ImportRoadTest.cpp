// The import command over a terrain model: file choice, dialog, per-file progress, merged
// extents, reports of unreadable files, and the one EndImport, also when the loop is broken.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>

#include "ImportRoad.h"
#include "KvdImport.h"
#include "Ping.h"
#include "System.h"
#include "TempFolder.h"
#include "Transducer.h"
#include "UserInterface.h"
#include "ZLD.h"

using namespace VYK::ZLD2;
using namespace Vyk::KVD2;

namespace {

// Each known path is a file of one system with one ping whose two footprints lie at (x0, y0)
// and (x0 + 10, y0 + 10); other paths fail to load, "throw" paths raise.
class CPathLoader : public IKvdFileLoader {
 public:
  std::map<std::string, std::pair<double, double>> origins;
  bool Load(const std::string& path, CKVD& kvd, std::string& reason) override {
    if (path.find("throw") != std::string::npos) throw std::runtime_error("out of memory");
    auto it = origins.find(path);
    if (it == origins.end()) {
      reason = "damaged record";
      return false;
    }
    auto system = std::make_unique<CSystem>();
    system->SetSystemID(1);
    CTransducer t;
    CPing p;
    p.SetStatus(0x40000);
    p.SetPosition(CPing::kRaw | CPing::kValidated, it->second.first, it->second.second, 0.0);
    Footprint f;
    f.status = 0x40000;
    p.AddFootprint(f);
    p.AddFootprint(f);
    p.SetFootprintPosition(0, it->second.first, it->second.second, -5.0, false);
    p.SetFootprintPosition(1, it->second.first + 10.0, it->second.second + 10.0, -5.0, false);
    t.Pings().push_back(p);
    system->AddTransducer(t);
    kvd.AddSystem(*system);
    return true;
  }
};

class CFractions : public IProgress {
 public:
  int throwAt = 0;  // the report numbered so (from 1) raises
  int reports = 0;
  bool Update(ProgressInfo info) override {
    if (++reports == throwAt) throw std::runtime_error("progress display failed");
    if (info.status.empty() && info.title.empty()) fractions.push_back(info.fraction);
    return false;
  }
  std::vector<double> fractions;
};

class ImportRoad : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(model.Create(dir.File("survey.zld"))); }
  bool Run(CPathLoader& loader) {
    return RunKvdImport(model, imported, e[0], e[1], e[2], e[3], progress, dialog, &loader);
  }
  Vyk::Test::CTempFolder dir;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scope{ui};
  CZLD model;
  CKvdImportDialogDefaults dialog;
  CFractions progress;
  bool imported = false;
  double e[4] = {-1, -1, -1, -1};
};

}  // namespace

// First of two files unreadable: the second's extents as if it were the first, flagged.
TEST_F(ImportRoad, FirstOfTwoUnreadable) {
  CPathLoader loader;
  loader.origins["/d/b.kvd"] = {500.0, 600.0};
  ui.ScriptFiles({"/d/b.kvd", "/d/a.kvd"});
  EXPECT_TRUE(Run(loader));
  EXPECT_TRUE(imported);
  EXPECT_DOUBLE_EQ(e[0], 500.0);
  EXPECT_DOUBLE_EQ(e[1], 610.0);
  EXPECT_DOUBLE_EQ(e[2], 510.0);
  EXPECT_DOUBLE_EQ(e[3], 600.0);
  auto messages = ui.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("a.kvd"), std::string::npos);
  EXPECT_NE(messages[0].text.find("damaged record"), std::string::npos);
  EXPECT_EQ(progress.fractions, (std::vector<double>{0.0, 0.25}));
}

// Three files: fractions 0, 1/6, 2/6; extents merged over all three.
TEST_F(ImportRoad, ThreeFilesMergeTheirExtents) {
  CPathLoader loader;
  loader.origins["/d/1.kvd"] = {100.0, 100.0};
  loader.origins["/d/2.kvd"] = {50.0, 300.0};
  loader.origins["/d/3.kvd"] = {200.0, 20.0};
  ui.ScriptFiles({"/d/3.kvd", "/d/1.kvd", "/d/2.kvd"});
  EXPECT_TRUE(Run(loader));
  EXPECT_TRUE(imported);
  ASSERT_EQ(progress.fractions.size(), 3u);
  EXPECT_DOUBLE_EQ(progress.fractions[0], 0.0);
  EXPECT_DOUBLE_EQ(progress.fractions[1], 1.0 / 6.0);
  EXPECT_DOUBLE_EQ(progress.fractions[2], 2.0 / 6.0);
  EXPECT_DOUBLE_EQ(e[0], 50.0);
  EXPECT_DOUBLE_EQ(e[1], 310.0);
  EXPECT_DOUBLE_EQ(e[2], 210.0);
  EXPECT_DOUBLE_EQ(e[3], 20.0);
  EXPECT_EQ(model.GetLineFileCount(), 3);
  EXPECT_EQ(model.GetSoundingCount(), 6);
}

// Nothing readable: true, not flagged, extents untouched, the model still saved.
TEST_F(ImportRoad, NothingReadableKeepsTheExtents) {
  CPathLoader loader;
  ui.ScriptFiles({"/d/x.kvd"});
  EXPECT_TRUE(Run(loader));
  EXPECT_FALSE(imported);
  EXPECT_EQ(e[0], -1);
  EXPECT_EQ(ui.Messages().size(), 1u);
}

// An exception in the loop still ends the import state, and the model stays usable: what
// the first file added is saved and reads back.
TEST_F(ImportRoad, InterruptedImportStillEndsTheImport) {
  CPathLoader loader;
  loader.origins["/d/1.kvd"] = {100.0, 100.0};
  loader.origins["/d/2.kvd"] = {200.0, 100.0};
  ui.ScriptFiles({"/d/1.kvd", "/d/2.kvd"});
  progress.throwAt = 5;  // the second file's "Reading" report
  EXPECT_THROW(Run(loader), std::runtime_error);
  model.Close();
  CZLD reopened;
  ASSERT_TRUE(reopened.Open(dir.File("survey.zld"), true));
  EXPECT_EQ(reopened.GetSoundingCount(), 2);
  EXPECT_EQ(reopened.GetLineFileCount(), 1);
}

TEST(KvdImportDialogDefaults, EachKvdPathOnceInAscendingOrderWithAllSystems) {
  CKvdImportDialogDefaults dialog;
  sKvdImportChoice choice;
  ASSERT_TRUE(dialog.Run({"/d/b.KVD", "/d/a.kvd", "/d/b.KVD", "/d/c.txt"}, choice));
  ASSERT_EQ(choice.entries.size(), 2u);
  EXPECT_EQ(choice.entries[0].path, "/d/a.kvd");
  EXPECT_EQ(choice.entries[1].path, "/d/b.KVD");
  EXPECT_EQ(choice.entries[0].systems, (std::vector<int32_t>{-1}));
  EXPECT_TRUE(choice.filterOnlineFlags);
  EXPECT_EQ(choice.rejectMask, 0u);
  EXPECT_TRUE(choice.rejectOutliers);
  EXPECT_EQ(choice.outlierThreshold, 10000);
  EXPECT_TRUE(choice.skipRejected);
}

// A loader that raises is an unreadable file like any other: reported, and the loop goes on.
TEST_F(ImportRoad, LoaderExceptionIsAnUnreadableFile) {
  CPathLoader loader;
  loader.origins["/d/2.kvd"] = {200.0, 100.0};
  ui.ScriptFiles({"/d/1throw.kvd", "/d/2.kvd"});
  EXPECT_TRUE(Run(loader));
  EXPECT_TRUE(imported);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_NE(ui.Messages()[0].text.find("out of memory"), std::string::npos);
}

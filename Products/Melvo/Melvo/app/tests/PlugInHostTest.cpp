// The plug-in host over the real ZLD_IO.pgx and two stand-ins, and the import command through
// the loaded plug-in with the file choice scripted.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "KVD.h"
#include "KVDFile.h"
#include "LittleEndian.h"
#include "MetaData.h"
#include "KvdStore.h"
#include "Ping.h"
#include "PlugInHost.h"
#include "System.h"
#include "Transducer.h"
#include "ZLDIterator.h"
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
  const std::string text = "not a KVD file at all";
  Vyk::Test::WriteBytes(dir.File("b.kvd"), std::vector<uint8_t>(text.begin(), text.end()));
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
  EXPECT_NE(messages[0].text.find("was not imported: "), std::string::npos);
  EXPECT_NE(messages[1].text.find("b.kvd"), std::string::npos);
  EXPECT_EQ(messages[1].kind, Ui::MessageKind::Error);
  EXPECT_EQ(model.GetLineFileCount(), 0);
  model.Close();
  VYK::ZLD2::CZLD reopened;
  EXPECT_TRUE(reopened.Open(dir.File("survey.zld"), true));
}

namespace {

// A file of one system (ID 9, type 1) with one transducer (ID 3) and two pings of three
// footprints, written by our store.
void WriteSurvey(const std::string& path) {
  using namespace Vyk::KVD2;
  CKVD kvd;
  CConfiguration configuration;
  configuration.SetProjectName("Harbour");
  configuration.SetUserName("surveyor");
  configuration.AddVehicle("Vessel A");
  kvd.SetConfiguration(configuration);
  CSystem system;
  system.SetSystemID(9);
  system.SetType(1);
  system.SetName("MBES");
  CTransducer t;
  t.MutableHeader().systemID = 9;
  t.MutableHeader().transducerID = 3;
  t.MutableHeader().offsets = {0.5, 1.5, 2.5};
  for (int k = 0; k < 2; ++k) {
    CPing p;
    p.SetPingID(70 + k);
    p.SetStatus(0x40000);
    p.SetTimeSeconds(4000.0 + k);
    p.SetPosition(CPing::kRaw | CPing::kValidated, 1000.0, 2000.0 + k, -1.0);
    for (int b = 0; b < 3; ++b) {
      Footprint f;
      f.beamID = static_cast<int16_t>(b + 1);
      f.status = b == 1 ? 0u : 0x40000u;
      f.quality = static_cast<uint8_t>(10 + b);
      p.AddFootprint(f);
      p.RawFootprints().List().push_back(RawFootprint());
      p.SetFootprintPosition(static_cast<std::size_t>(b), 995.0 + 5.0 * b, 2000.0 + k, -20.0 - b, false);
    }
    t.AddPingBeams(&p);
    t.Pings().push_back(p);
  }
  system.AddTransducer(t);
  kvd.AddSystem(system);
  kvd.SetCurrentVersion();
  IProgress progress;
  ASSERT_TRUE(Save(kvd, path, false, progress));
}

}  // namespace

// Through the loaded plug-in, a file written by our store reaches a terrain model made here;
// the model's own storage code reads it back. The dialog's defaults filter with mask 0, which
// rejects nothing, so all six soundings arrive.
TEST_F(PlugInHost, ImportsAStoredFileIntoTheTerrainModel) {
  for (bool qModel : {true, false}) {
    SCOPED_TRACE(qModel ? "Q model" : "TPE model");
    Vyk::Test::CTempFolder dir;
    WriteSurvey(dir.File("line 1.kvd"));
    Ui::CRecordingUserInterface ui;
    Ui::CScopedUserInterface scope(ui);
    ui.ScriptFiles({dir.File("line 1.kvd")});
    VYK::ZLD2::CZLD model;
    ASSERT_TRUE(qModel ? model.CreateWithQName(dir.File("survey.zld"), "Quality")
                       : model.Create(dir.File("survey.zld")));
    bool imported = false;
    double e[4] = {};
    IProgress progress;
    ASSERT_TRUE(m_plugIn.ImportZLDEx(&model, &imported, &e[0], &e[1], &e[2], &e[3], &progress));
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_TRUE(imported);
    EXPECT_NEAR(e[0], 995.0, 1e-6);
    EXPECT_NEAR(e[1], 2001.0, 1e-6);
    EXPECT_NEAR(e[2], 1005.0, 1e-6);
    EXPECT_NEAR(e[3], 2000.0, 1e-6);
    model.Close();  // EndImport ran: the saved model reopens with everything

    VYK::ZLD2::CZLD back;
    ASSERT_TRUE(back.Open(dir.File("survey.zld"), true));
    std::string name, path, project, user, vessel;
    ASSERT_TRUE(back.GetLineFile(0, name, path, project, user, vessel));
    EXPECT_EQ(name, "line 1.kvd");
    EXPECT_EQ(path, dir.File("line 1.kvd"));
    EXPECT_EQ(project, "Harbour");
    EXPECT_EQ(vessel, "Vessel A");
    int32_t lineFile, id, type, system, transducerID, beams;
    double value, o1, o2, o3;
    std::string systemName;
    ASSERT_TRUE(back.GetSystem(0, lineFile, id, type, value, systemName));
    EXPECT_EQ(id, 9);
    EXPECT_EQ(systemName, "MBES");
    ASSERT_TRUE(back.GetTransducer(0, system, transducerID, beams, o1, o2, o3));
    EXPECT_EQ(transducerID, 3);
    EXPECT_EQ(beams, 3);
    EXPECT_EQ(o1, 0.5);
    EXPECT_EQ(o2, 1.5);
    EXPECT_EQ(o3, 2.5);
    ASSERT_EQ(back.GetPingCount(), 2);
    int32_t s, t, pingID, status, first, second;
    double time, tide;
    ASSERT_TRUE(back.GetPing(1, s, t, pingID, status, time, tide, first, second));
    EXPECT_EQ(pingID, 71);
    EXPECT_EQ(time, 4001.0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    VYK::ZLD2::CZLDIterator it(back);
    VYK::ZLD2::SZLDSounding sounding;
    int count = 0;
    for (bool ok = it.First(sounding); ok; ok = it.Next(sounding)) {
      ++count;
      EXPECT_EQ(sounding.flags, 0);
      EXPECT_NEAR(sounding.height, -20.0 - (sounding.beam - 1), 1e-6);
      // The footprint status as loaded (the load passes each ping's status to its footprints).
      EXPECT_EQ(sounding.attribute & 0x40000, 0x40000);
      if (qModel) {
        float q;
        std::memcpy(&q, &sounding.quality, sizeof q);
        EXPECT_EQ(q, 9.0f + sounding.beam);
      }
    }
    EXPECT_EQ(count, 6);
  }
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

// An exception inside the import (here from the caller's progress display, on the second file)
// never leaves the plug-in: the export returns false, and the model's import state was ended,
// so what the first file added is saved.
TEST_F(PlugInHost, InterruptedImportReturnsFalseAndEndsTheImport) {
  Vyk::Test::CTempFolder dir;
  WriteSurvey(dir.File("a.kvd"));
  WriteSurvey(dir.File("b.kvd"));
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope(ui);
  ui.ScriptFiles({dir.File("a.kvd"), dir.File("b.kvd")});
  struct sThrowing : IProgress {
    int reports = 0;
    bool Update(ProgressInfo) override {
      if (++reports == 5) throw std::runtime_error("display gone");  // the second file's first read
      return true;
    }
  } progress;
  VYK::ZLD2::CZLD model;
  ASSERT_TRUE(model.Create(dir.File("survey.zld")));
  bool imported = true;
  double e[4] = {};
  EXPECT_FALSE(m_plugIn.ImportZLDEx(&model, &imported, &e[0], &e[1], &e[2], &e[3], &progress));
  EXPECT_FALSE(imported);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_NE(ui.Messages()[0].text.find("display gone"), std::string::npos);
  model.Close();
  VYK::ZLD2::CZLD back;
  ASSERT_TRUE(back.Open(dir.File("survey.zld"), true));
  EXPECT_EQ(back.GetSoundingCount(), 6);
  EXPECT_EQ(back.GetLineFileCount(), 1);
}

namespace {

// A current-generation file whose one validated ping (system 2, transducer 8) is laid out here
// byte by byte, field by field, as the version-7 ping body is specified; the metadata record
// naming the system comes from our writer.
void WriteHandMadePing(const std::string& path) {
  using namespace Vyk;
  std::vector<uint8_t> b;
  LE::Append<uint8_t>(b, 7);            // version
  LE::Append<double>(b, 3600.5);        // time
  for (double v : {1000.0, 2000.0, -1.0}) LE::Append<double>(b, v);  // raw position
  for (double v : {1000.0, 2000.0, -1.0}) LE::Append<double>(b, v);  // validated position
  for (int i = 0; i < 3; ++i) LE::Append<int32_t>(b, 0);             // applied shift
  LE::Append<int16_t>(b, -150);         // tide, cm
  LE::Append<uint32_t>(b, 0x40000);     // status: accepted, centimetre mode
  LE::Append<uint32_t>(b, 42);          // ping ID
  LE::Append<uint32_t>(b, 42);          // ping number
  LE::Append<uint16_t>(b, 0);           // carried words
  LE::Append<uint16_t>(b, 0);
  LE::Append<float>(b, 0.0f);           // carried reals
  LE::Append<float>(b, 0.0f);
  LE::Append<int32_t>(b, 0);            // no origins
  LE::Append<uint8_t>(b, 1);            // footprint source information: version 1, empty
  LE::Append<int32_t>(b, 0);
  for (int i = 0; i < 16; ++i) LE::Append<uint8_t>(b, 0);  // TPU input
  LE::Append<int32_t>(b, 2);            // footprints
  // beam 5 at (-5.00, 0.00, -20.00) from the ping, accepted; beam 6 at (5.00, 1.00, -21.00)
  const struct {
    int16_t beam, x, y, z;
    uint32_t status;
  } footprints[] = {{5, -500, 0, -2000, 0x40000}, {6, 500, 100, -2100, 0x40000}};
  for (const auto& f : footprints) {
    LE::Append<int16_t>(b, f.beam);
    LE::Append<int16_t>(b, f.x);
    LE::Append<int16_t>(b, f.y);
    LE::Append<int16_t>(b, f.z);
    LE::Append<uint32_t>(b, f.status);
    LE::Append<uint32_t>(b, 0);         // status ex
  }
  LE::Append<uint8_t>(b, 1);            // qualities present
  LE::Append<uint8_t>(b, 3);
  LE::Append<uint8_t>(b, 4);
  LE::Append<uint8_t>(b, 0);            // no intensities

  Vyk::KVD2::KVDFile file;
  ASSERT_TRUE(file.Open(path, Vyk::KVD2::KVDFile::kCreate));
  Vyk::KVD2::MetaData metadata;
  Vyk::KVD2::CSystem system;
  system.SetSystemID(2);
  system.SetType(1);
  system.SetName("Hand");
  Vyk::KVD2::CTransducer t;
  t.MutableHeader().systemID = 2;
  t.MutableHeader().transducerID = 8;
  system.AddTransducer(t);
  metadata.AddSystem(system);
  ASSERT_TRUE(file.WriteMetaData(metadata));
  ASSERT_TRUE(file.File().AppendRecordBytes(2010, 2, 8, 19, 7, b.data(), static_cast<uint32_t>(b.size())));
  file.Close();
}

}  // namespace

TEST_F(PlugInHost, ImportsAHandMadePing) {
  Vyk::Test::CTempFolder dir;
  WriteHandMadePing(dir.File("hand.kvd"));
  Ui::CRecordingUserInterface ui;
  Ui::CScopedUserInterface scope(ui);
  ui.ScriptFiles({dir.File("hand.kvd")});
  VYK::ZLD2::CZLD model;
  ASSERT_TRUE(model.CreateWithQName(dir.File("survey.zld"), "Quality"));
  bool imported = false;
  double e[4] = {};
  IProgress progress;
  ASSERT_TRUE(m_plugIn.ImportZLDEx(&model, &imported, &e[0], &e[1], &e[2], &e[3], &progress));
  for (const auto& m : ui.Messages()) ADD_FAILURE() << m.text;
  EXPECT_TRUE(imported);
  EXPECT_DOUBLE_EQ(e[0], 995.0);
  EXPECT_DOUBLE_EQ(e[1], 2001.0);
  EXPECT_DOUBLE_EQ(e[2], 1005.0);
  EXPECT_DOUBLE_EQ(e[3], 2000.0);
  model.Close();

  VYK::ZLD2::CZLD back;
  ASSERT_TRUE(back.Open(dir.File("survey.zld"), true));
  int32_t s, t, pingID, status, first, second;
  double time, tide;
  ASSERT_EQ(back.GetPingCount(), 1);
  ASSERT_TRUE(back.GetPing(0, s, t, pingID, status, time, tide, first, second));
  EXPECT_EQ(pingID, 42);
  EXPECT_EQ(status, 0x40000);
  EXPECT_EQ(time, 3600.5);
  EXPECT_DOUBLE_EQ(tide, -1.5);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  double x, y;
  float z;
  ASSERT_TRUE(back.GetTransducerPosition(0, x, y, z));
  EXPECT_NEAR(x, 1000.0, 1e-6);
  EXPECT_EQ(z, -1.0f);
  VYK::ZLD2::CZLDIterator it(back);
  VYK::ZLD2::SZLDSounding sounding;
  int count = 0;
  for (bool ok = it.First(sounding); ok; ok = it.Next(sounding)) {
    ++count;
    float q;
    std::memcpy(&q, &sounding.quality, sizeof q);
    if (sounding.beam == 5) {
      EXPECT_NEAR(sounding.x, 995.0, 1e-3);
      EXPECT_NEAR(sounding.y, 2000.0, 1e-3);
      EXPECT_NEAR(sounding.height, -21.0, 1e-6);
      EXPECT_EQ(q, 3.0f);
    } else {
      EXPECT_EQ(sounding.beam, 6);
      EXPECT_NEAR(sounding.x, 1005.0, 1e-3);
      EXPECT_NEAR(sounding.y, 2001.0, 1e-3);
      EXPECT_NEAR(sounding.height, -22.0, 1e-6);
      EXPECT_EQ(q, 4.0f);
    }
    EXPECT_EQ(sounding.attribute, 0x40000);
    EXPECT_EQ(sounding.flags, 0);
  }
  EXPECT_EQ(count, 2);
}

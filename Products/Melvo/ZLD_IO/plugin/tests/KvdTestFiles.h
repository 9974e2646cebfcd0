#pragma once
// Real KVD files for the import dialog's tests, and the soundings an import leaves in a model.

#include <string>
#include <vector>

#include "ImportRoad.h"
#include "KVD.h"
#include "KvdStore.h"
#include "Ping.h"
#include "System.h"
#include "Transducer.h"
#include "UserInterface.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace VYK::ZLD2::KvdTest {

struct sTestSystem {
  std::string name;
  int32_t id;
  int32_t type;
};

// A current-generation file of the given systems, each with one transducer and one ping of two
// footprints near (1000 id, y0), one of them not accepted. False when it could not be written.
inline bool WriteKvdFile(const std::string& path, const std::vector<sTestSystem>& systems, double y0) {
  Vyk::KVD2::CKVD kvd;
  for (const sTestSystem& s : systems) {
    Vyk::KVD2::CSystem system;
    system.SetSystemID(s.id);
    system.SetType(s.type);
    system.SetName(s.name);
    Vyk::KVD2::CTransducer t;
    t.MutableHeader().systemID = s.id;
    t.MutableHeader().transducerID = 1;
    Vyk::KVD2::CPing p;
    p.SetStatus(0x40000);
    p.SetTimeSeconds(100.0 + s.id);
    p.SetPosition(Vyk::KVD2::CPing::kRaw | Vyk::KVD2::CPing::kValidated, 1000.0 * s.id, y0, 0.0);
    for (int k = 0; k < 2; ++k) {
      Vyk::KVD2::Footprint f;
      f.beamID = static_cast<int16_t>(k + 1);
      f.status = k == 0 ? 0x40000u : 0u;
      p.AddFootprint(f);
      p.SetFootprintPosition(static_cast<std::size_t>(k), 1000.0 * s.id + 5.0 * k, y0 + k, -10.0 - k, false);
    }
    t.AddPingBeams(&p);
    t.Pings().push_back(p);
    system.AddTransducer(t);
    kvd.AddSystem(system);
  }
  IProgress silent;
  return Vyk::KVD2::Save(kvd, path, true, silent);
}

// Answers the import command with a choice made beforehand.
class CFixedChoice : public IKvdImportDialog {
 public:
  explicit CFixedChoice(sKvdImportChoice choice) : m_choice(std::move(choice)) {}
  bool Run(const std::vector<std::string>&, sKvdImportChoice& choice) override {
    choice = m_choice;
    return true;
  }

 private:
  sKvdImportChoice m_choice;
};

// X, Y, stored height and reject value of every sounding of a new model after the import
// command ran on the paths with the dialog's answer.
inline std::vector<std::vector<double>> ImportedSoundings(const std::string& modelPath,
                                                          const std::vector<std::string>& paths,
                                                          IKvdImportDialog& dialog) {
  std::vector<std::vector<double>> out;
  CZLD model;
  if (!model.Create(modelPath)) return out;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scope(ui);
  ui.ScriptFiles(paths);
  bool imported = false;
  double e[4] = {};
  IProgress silent;
  if (!RunKvdImport(model, imported, e[0], e[1], e[2], e[3], silent, dialog)) return out;
  CZLDIterator it(model);
  SZLDSounding s;
  for (bool ok = it.First(s); ok; ok = it.Next(s)) out.push_back({s.x, s.y, s.storedHeight, double(s.flags), double(s.ping)});
  return out;
}

}  // namespace VYK::ZLD2::KvdTest

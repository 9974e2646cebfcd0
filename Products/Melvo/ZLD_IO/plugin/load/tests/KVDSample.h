/*
 * Builds a small KVD file from fixed and index-derived values, so a reader's results can be
 * checked against computed numbers. WriteSampleKVD creates the file, writes the metadata first,
 * then the fixes, then for each ping a validated record, a TPU record if asked for, and a raw
 * record. The pings are appended under the same system and transducer IDs that SampleMetaData
 * declares, so the two must stay in step.
 */
#pragma once
// A small KVD writer for tests and benchmarks: metadata with one system and transducer, fixes,
// node data and pings (validated, TPU where asked, raw) written through KVDFile as the store
// writes them.

#include <functional>
#include <string>

#include "FixData.h"
#include "KVDFile.h"
#include "KVDNodeData.h"
#include "MetaData.h"
#include "Ping.h"
#include "System.h"
#include "Transducer.h"

namespace Vyk::KVD2::Test {

constexpr int32_t kSystemID = 5;
constexpr int32_t kTransducerID = 6;

inline CPing SamplePing(uint32_t k, int beams, bool withTpu) {
  CPing p;
  // Ping k = 10, for example, gets ID 1010, time 60001.0 and X 1005.0.
  p.SetPingID(1000 + k);
  p.SetTimeSeconds(60000.0 + k * 0.1);
  p.SetPosition(CPing::kRaw | CPing::kValidated, 1000.0 + k * 0.5, 2000.0, -1.0);
  auto& footprints = p.MutableFootprints();
  footprints.resize(static_cast<std::size_t>(beams));
  p.RawFootprints().List().resize(static_cast<std::size_t>(beams));
  for (int b = 0; b < beams; ++b) {
    footprints[b].beamID = static_cast<int16_t>(b);
    footprints[b].status = kStatusValid;
    // The cast keeps the low eight bits, so beam 300 gets quality 44.
    footprints[b].quality = static_cast<uint8_t>(b);
    // The integer division centres the fan: 5 beams run from -0.5 to 0.5, 4 beams from -0.5 to
    // 0.25.
    p.SetFootprintOffset(static_cast<std::size_t>(b), (b - beams / 2) * 0.25, 0.5, -20.0 - b * 0.01, false);
  }
  // The raw part, like the TPU part below, holds its own ping ID and time; copying them keeps the
  // records of one ping matched.
  p.RawFootprints().SetPingID(p.GetPingID());
  p.RawFootprints().SetTimeSeconds(p.GetTimeSeconds());
  if (withTpu) {
    // The horizontal value grows by 0.001 per ping, which tells the TPU values of different pings
    // apart.
    p.Tpu().MutableHorizontal().assign(static_cast<std::size_t>(beams), 0.1f + k * 0.001f);
    p.Tpu().MutableVertical().assign(static_cast<std::size_t>(beams), 0.2f);
    p.Tpu().SetPingID(p.GetPingID());
    p.Tpu().SetTimeSeconds(p.GetTimeSeconds());
  }
  return p;
}

inline MetaData SampleMetaData() {
  MetaData meta;
  CSystem system;
  system.SetSystemID(kSystemID);
  system.SetName("Multibeam");
  system.SetType(1);
  CTransducer transducer;
  transducer.MutableHeader().systemID = kSystemID;
  transducer.MutableHeader().transducerID = kTransducerID;
  system.AddTransducer(transducer);
  meta.AddSystem(system);
  meta.Configuration().SetProjectName("Harbour");
  return meta;
}

// Writes `pings` pings of `beams` beams; `withTpu(k)` says whether ping k holds TPU values.
inline bool WriteSampleKVD(const std::string& path, uint32_t pings, int beams,
                           const std::function<bool(uint32_t)>& withTpu, uint32_t fixes = 3) {
  KVDFile file;
  if (!file.Open(path, KVDFile::kCreate)) return false;
  bool ok = file.WriteMetaData(SampleMetaData());
  for (uint32_t f = 0; f < fixes; ++f) {
    CFixData fix;
    fix.Set(static_cast<int32_t>(10 + f), 60000.0 + f);
    fix.SetPosition(1.0 * f, 2.0, 3.0);
    // The call stands left of && so that it still runs after an earlier failure, while ok stays
    // false.
    ok = file.AppendFix(fix) && ok;
  }
  for (uint32_t k = 0; k < pings; ++k) {
    const bool tpu = withTpu(k);
    const CPing p = SamplePing(k, beams, tpu);
    ok = file.AppendPingRecord(kSystemID, kTransducerID, p, KVDFile::kPingValidated) && ok;
    if (tpu) ok = file.AppendPingRecord(kSystemID, kTransducerID, p, KVDFile::kPingTpu) && ok;
    ok = file.AppendPingRecord(kSystemID, kTransducerID, p, KVDFile::kPingRaw) && ok;
  }
  file.Close();
  return ok;
}

}  // namespace Vyk::KVD2::Test

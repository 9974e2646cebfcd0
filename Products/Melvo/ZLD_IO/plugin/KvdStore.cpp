/*
 * Writes the KVD data model to disk and brings existing files up to date. Store is the common
 * path: an older-generation model goes to an archive unless the current generation is forced, and
 * otherwise the records go to a temporary file that takes the target's place at the end. The
 * upgrade functions load a file, decide whether it lacks something, and rewrite it through Store
 * only after a complete read. Appending a history item and rebuilding the spatial index change a
 * current-generation file in place instead. Ping records come before the spatial index because the
 * index holds their file positions.
 */
#include "KvdStore.h"

#include <sys/times.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Coverage.h"
#include "FootprintTpe.h"
#include "FormatString.h"
#include "History.h"
#include "KVD.h"
#include "KVDArchiveFile.h"
#include "KVDFile.h"
#include "KVDFileCollection.h"
#include "KVDLoad.h"
#include "KVDNode.h"
#include "MetaData.h"
#include "PathHelpers.h"
#include "ReplaceFile.h"
#include "Ping.h"
#include "SpatialIndex.h"
#include "System.h"
#include "SystemExtents.h"
#include "Transducer.h"

namespace Vyk::KVD2 {

namespace {

// A sample of the process clocks: real, user and system time in seconds.
struct sCpuSample {
  double real = 0, user = 0, system = 0;
  static sCpuSample Now() {
    struct tms t {};
    const clock_t real = ::times(&t);
    // times counts in clock ticks, so all three values are divided by the ticks per second: at 100
    // ticks per second, 250 ticks are 2.5 s. The real time counts from an arbitrary point, so only
    // the difference of two samples has a meaning.
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return {static_cast<double>(real) / tick, static_cast<double>(t.tms_utime) / tick,
            static_cast<double>(t.tms_stime) / tick};
  }
  std::string Since(const sCpuSample& start) const {
    return FormatString("{%.3f;%.3f;%.3f} seconds (real;user;system)", real - start.real, user - start.user,
                        system - start.system);
  }
};

}  // namespace

bool Save(CKVD& model, const std::string& path, bool forceCurrentGeneration, IProgress& progress) {
  // The header starts from default metadata, so nothing from the metadata of an existing file is
  // carried over. A caller that must keep it uses Store.
  MetaData fresh;
  return Store(model, path, fresh, forceCurrentGeneration, progress);
}

bool Store(CKVD& model, const std::string& path, const MetaData& metadata, bool forceCurrentGeneration,
           IProgress& progress) {
  sCpuSample start = sCpuSample::Now();
  // The archive path returns here, so the metadata and the progress object are used only when the
  // current generation is written.
  if (model.IsOlderGeneration() && !forceCurrentGeneration) {
    KVDArchiveFile archive;
    return archive.Save(model, path);
  }

  // All records go to the temporary path, and only Commit at the end puts the result at path.
  File::CReplaceFile output(path);
  KVDFile file;
  if (!output.Ok() || !file.Open(output.TempPath(), KVDFile::kCreate)) return false;
  model.SetFileName(path);
  const std::string title = "Storing KVD" + GetFileName(path);
  auto report = [&](double fraction, const char* status) { progress.Update(ProgressInfo{fraction, status, title}); };
  bool ok = true;

  report(0.1, "Adding Meta Data");
  DetermineCoverage(model);
  // The caller's metadata is the base, and the parts the model knows better are replaced:
  // configuration, geodetic data, distance and fix ranges, and the system list. The list is
  // cleared first, since the systems would otherwise be added to those already in it.
  MetaData header(metadata);
  header.Configuration() = model.GetConfiguration();
  header.Geodetic() = model.GetGeodetic();
  header.Header().distanceMin = model.GetAlongLineMin();
  header.Header().distanceMax = model.GetAlongLineMax();
  header.Header().fixMin = model.GetFirstFixNumber();
  header.Header().fixMax = model.GetLastFixNumber();
  header.Systems().clear();
  std::vector<CSystem> systemHeaders;
  model.CopySystems(systemHeaders, false);
  for (const CSystem& system : systemHeaders) header.AddSystem(system);
  // The &= still makes each later call after a failure, but ok can never become true again, so one
  // failed write is enough to prevent the Commit.
  ok &= file.WriteMetaData(header);

  SystemExtentsContainer extents;
  ExtentsFiller filler(extents);
  // The extents are written ahead of the pings and therefore need a pass of their own. The same
  // pass counts the pings for the progress steps below.
  std::size_t total = 0;
  for (std::size_t s = 0; s < model.GetSystemCount(); ++s) {
    const CSystem* system = model.GetSystem(static_cast<int>(s));
    if (!system) continue;
    for (std::size_t t = 0; t < system->GetTransducerCount(); ++t) {
      const CTransducer* transducer = system->GetTransducer(t);
      if (!transducer) continue;
      for (const CPing& ping : transducer->Pings()) filler.AddPing(system->GetSystemID(), transducer->GetTransducerID(), ping);
      total += transducer->Pings().size();
    }
  }
  ok &= file.WriteSystemExtents(extents);

  // An older-generation model gets this far only when the current generation is forced. Its errors
  // are computed now because the ping loop writes a TPU record from them; a current-generation
  // model keeps the values it has.
  if (model.IsOlderGeneration()) ComputeTPE(model);
  ok &= file.WriteHistory(model.History());
  ok &= file.WriteSurveyLine(model.SurveyLine());
  ok &= file.WriteCoverage(model.GetCoverage());

  report(0.2, "Adding Fixes");
  for (const CFixData& fix : model.Fixes()) ok &= file.AppendFix(fix);

  report(0.3, "Adding Object Tracks");
  for (std::size_t n = 0; n < model.Nodes().Size(); ++n) {
    const CKVDNode* node = model.Nodes().At(n);
    if (!node) continue;
    for (const CKVDNodeData& data : node->NodeData())
      ok &= file.AppendNodeData(static_cast<int32_t>(node->GetObjectID()), 0, data);
  }

  SpatialIndex index;
  report(0.4, "Adding Pings");
  // Gives about 20 progress reports for a large file and at least 20 pings between two of them:
  // 1000 pings report every 50, 100 pings every 20. With no pings the loop body never runs, so the
  // division by total is not reached.
  const std::size_t step = std::max<std::size_t>(20, total / 20);
  std::size_t count = 0;
  for (std::size_t s = 0; s < model.GetSystemCount(); ++s) {
    CSystem* system = model.GetSystem(static_cast<int>(s));
    if (!system) continue;
    for (std::size_t t = 0; t < system->GetTransducerCount(); ++t) {
      CTransducer* transducer = system->GetTransducer(t);
      if (!transducer) continue;
      const int32_t systemID = system->GetSystemID();
      const int32_t transducerID = transducer->GetTransducerID();
      for (CPing& ping : transducer->Pings()) {
        const CKVDNodeData* node = ping.GetNodeData();
        // The link to the node data is taken off while the ping is written and indexed, then
        // restored with the same pointer, so the model keeps its links after the store.
        if (node) ping.UnlinkNodeData();
        ok &= file.AppendPingRecord(systemID, transducerID, ping, KVDFile::kPingValidated);
        // Must be read straight after the validated record, before the TPU and raw records are
        // appended. The index entry then leads to the validated record of the ping.
        const uint32_t position = file.IsOpen() ? file.File().LastPosition() : 0;
        index.Add(systemID, transducerID, position, ping);
        if (!ping.Tpu().Horizontal().empty() || !ping.Tpu().Vertical().empty())
          ok &= file.AppendPingRecord(systemID, transducerID, ping, KVDFile::kPingTpu);
        ok &= file.AppendPingRecord(systemID, transducerID, ping, KVDFile::kPingRaw);
        if (node) ping.LinkNodeData(node);
        ++count;
        if (count % step == 0)
          report(0.4 + 0.6 * static_cast<double>(count) / static_cast<double>(total), "Adding Pings");
      }
    }
  }

  sCpuSample now = sCpuSample::Now();
  std::fprintf(stderr, "Writing of file %s took %s\n", path.c_str(), now.Since(start).c_str());
  // Restarts the clock, so the second message covers the spatial index alone, while the first
  // covers everything since Store began.
  start = now;
  report(0.99, "Adding Spatial Index");
  // The index can be finished only here, when the position of every ping record is known.
  index.Finalize();
  ok &= file.WriteSpatialIndex(index);
  now = sCpuSample::Now();
  std::fprintf(stderr, "Writing of file %s SPATIAL took %s\n", path.c_str(), now.Since(start).c_str());

  // The file is closed before Commit, so the temporary file is complete when it takes the place of
  // the target.
  file.Close();
  return ok && output.Commit();
}

// Fills the TPU lists of every ping in the model, overwriting entries that exist. The system is
// set once for all its transducers and the ping once for all its footprints, as the error model
// keeps both between calls. A ping without footprints keeps its lists unchanged.
void ComputeTPE(CKVD& model) {
  CFootprintTpe tpe;
  for (std::size_t s = 0; s < model.GetSystemCount(); ++s) {
    CSystem* system = model.GetSystem(static_cast<int>(s));
    if (!system) continue;
    tpe.SetSystem(*system);
    for (std::size_t t = 0; t < system->GetTransducerCount(); ++t) {
      CTransducer* transducer = system->GetTransducer(t);
      if (!transducer) continue;
      for (CPing& ping : transducer->Pings()) {
        tpe.SetPing(ping);
        auto& horizontal = ping.Tpu().MutableHorizontal();
        auto& vertical = ping.Tpu().MutableVertical();
        for (std::size_t f = 0; f < ping.GetFootprintCount(); ++f) {
          double h95 = 0, v95 = 0;
          tpe.Compute(ping, f, h95, v95);
          if (f >= horizontal.size()) {
            horizontal.resize(f + 1);
            vertical.resize(f + 1);
          }
          // Covers a vertical list that is shorter than the horizontal one, so entry f exists in
          // both before the two writes.
          if (f >= vertical.size()) vertical.resize(f + 1);
          horizontal[f] = static_cast<float>(h95);
          vertical[f] = static_cast<float>(v95);
        }
      }
    }
  }
}

}  // namespace Vyk::KVD2

namespace Vyk::KVD2 {

namespace {
IProgress& Silent() {
  static IProgress silent;
  return silent;
}
constexpr int kCurrentGeneration = 2;
constexpr int kOlderGeneration = 1;
}  // namespace

// The two generations differ in what changes. For an older model the item joins the model's
// history and the whole archive is written again; for a current one it is appended to the file
// alone and the history in the model stays as it is.
bool AppendHistoryItem(CKVD& model, const std::string& path, const CHistoryItem& item) {
  if (model.IsOlderGeneration()) {
    model.History().Append(item);
    MetaData fresh;
    return Store(model, path, fresh, false, Silent());
  }
  // Appending never creates a file: only an existing KVD file of the current generation.
  int generation = 0, version = 0;
  if (!DetectFileVersion(path, generation, version) || generation != kCurrentGeneration) return false;
  KVDFile file;
  if (!file.Open(path, KVDFile::kAppend)) return false;
  const bool ok = file.AppendHistoryItem(item);
  file.Close();
  return ok;
}

// Returns 0 for a failure, 1 when the file was rewritten in the current generation and 2 when it
// already had that generation and was left alone.
int UpgradeFile(const std::string& path, IProgress& progress) {
  int generation = 0, version = 0;
  if (!DetectFileVersion(path, generation, version)) return 0;
  if (generation == kCurrentGeneration) return 2;
  CKVD model;
  sLoadReport report;
  // The save replaces the file that was just read, so a load that dropped records counts as a
  // failure; those records would otherwise be lost for good.
  if (!Load(model, path, 0xEFFF, progress, &report) || report.droppedRecords != 0) return 0;
  return Save(model, path, true, progress) ? 1 : 0;
}

bool UpgradeCurrentFile(CKVD& model, const std::string& path, IProgress& progress) {
  KVDFile file;
  if (!file.Open(path, KVDFile::kRead)) return false;
  // A damaged record raises its archive error out of ReadFile: the file is then not rewritten.
  if (file.HasCoverage() && file.HasSpatialIndex()) {
    bool ok = false;
    try {
      ok = ReadFile(model, file, 7, Silent());
    } catch (const std::exception&) {
      ok = false;
    }
    file.Close();
    return ok;
  }
  MetaData metadata;
  sLoadReport report;
  bool read = false;
  try {
    // The metadata is read along with the records so that Store can carry over the parts it does
    // not take from the model.
    read = file.ReadMetaData(metadata) && ReadFile(model, file, kLoadEverything, progress, &report);
  } catch (const std::exception&) {
    read = false;
  }
  // Closed before Store replaces the file at the same path.
  file.Close();
  if (!read || report.droppedRecords != 0) return false;
  DetermineCoverage(model);
  const bool stored = Store(model, path, metadata, true, Silent());
  // The measurements were loaded only for the rewrite and are dropped again, whether or not the
  // store succeeded.
  model.ClearMeasurements();
  return stored;
}

// The inner block ends the archive object's life before the same path is loaded again or
// rewritten.
bool UpgradeArchiveFile(CKVD& model, const std::string& path, int archiveVersion, IProgress& progress) {
  {
    KVDArchiveFile archive;
    if (!archive.Load(model, path, true, true, true)) return false;
  }
  const bool lineWithoutRange =
      !model.SurveyLine().Sections().empty() && model.GetAlongLineMin() == model.GetAlongLineMax();
  // The file is good as it stands only if all three conditions hold. A version 7 archive with a
  // recording interval and a line range from 0 to 1200 returns here, while version 6, or a line
  // with sections whose range is 500 to 500, goes on to the rewrite.
  if (!lineWithoutRange && model.HasRecordingInterval() && archiveVersion >= 7) return true;
  // The first load has already filled the model, so it is emptied before the complete load.
  model.Clear();
  sLoadReport report;
  if (!Load(model, path, kLoadEverything, progress, &report) || report.droppedRecords != 0) return false;
  DetermineCoverage(model);
  // Without the force flag, a model of the older generation is written as an archive again; this
  // step completes the file but does not change its generation.
  const bool saved = Save(model, path, false, Silent());
  model.ClearMeasurements();
  return saved;
}

bool Upgrade(CKVD& model, const std::string& path, IProgress& progress) {
  // Cleared before the file is looked at, so a file of unknown kind gives false and leaves an
  // empty model, not the previous contents.
  model.Clear();
  int generation = 0, version = 0;
  if (!DetectFileVersion(path, generation, version)) return false;
  if (generation == kCurrentGeneration) return UpgradeCurrentFile(model, path, progress);
  if (generation == kOlderGeneration) return UpgradeArchiveFile(model, path, version, progress);
  return false;
}

}  // namespace Vyk::KVD2

namespace Vyk::KVD2 {

// Collects extents and index in one pass over the pings, as Store does while writing, and appends
// both to the file. The file is opened for writing only after the pass is finished.
bool RebuildSpatialIndex(const std::string& path) {
  // Only an existing file of the current generation: appending would otherwise create one.
  int generation = 0, version = 0;
  if (!DetectFileVersion(path, generation, version) || generation != 2) return false;
  SystemExtentsContainer extents;
  ExtentsFiller filler(extents);
  SpatialIndex index;
  {
    KVDFileCollection collection(path, false, 450);
    IProgress silent;
    PingIterator pings(collection, silent);
    int32_t systemID = 0, transducerID = 0;
    CPing ping;
    while (pings.Next(systemID, transducerID, ping)) {
      filler.AddPing(systemID, transducerID, ping);
      // The position belongs to the ping just returned, so it is taken before the next call to
      // Next moves on.
      index.Add(systemID, transducerID, pings.GetRecordPosition().position, ping);
    }
    index.Finalize();
    // Reading ends here, so the collection no longer has the file open when it is opened for
    // appending below.
    collection.CloseAll();
  }
  KVDFile file;
  if (!file.Open(path, KVDFile::kAppend)) return false;
  // The index is written only if the extents were, and a failure of either gives false.
  const bool ok = file.WriteSystemExtents(extents) && file.WriteSpatialIndex(index);
  file.Close();
  return ok;
}

}  // namespace Vyk::KVD2

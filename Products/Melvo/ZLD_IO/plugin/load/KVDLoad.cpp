#include "KVDLoad.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "FileIterator.h"
#include "KVD.h"
#include "KVDFile.h"
#include "LittleEndian.h"
#include "MetaData.h"
#include "OlderArchiveLoad.h"
#include "Ping.h"
#include "Transducer.h"

namespace Vyk::KVD2 {

namespace {

const char* const kFormatName = "ULMET_RESULTS";
constexpr int32_t kFirstCurrentVersion = 8;
// The smallest record a slot can come from: a record header and a one-byte body; a ping body
// is never shorter than its fixed leading fields.
constexpr uint64_t kMinRecord = 20 + 1;
constexpr uint64_t kMinPingRecord = 20 + 100;

// Where the records of one sub-stream go.
struct sRoute {
  uint32_t streamID = 0;
  GenBin2::StreamEntry entry;
  CKVDNode* node = nullptr;
  CTransducer* transducer = nullptr;
  uint32_t counter = 0;  // slots filled (fixes, node data, pings) or next ping (raw, TPU)
  uint32_t seen = 0;     // records met
};

// Per transducer: the pings decoded so far (the slots 0 .. decoded - 1) by ping ID, so raw and
// TPU records find their ping. The index is filled only when a record does not belong to the
// ping at its route's position, which in a file written in ping order never happens.
struct sPingLookup {
  std::unordered_map<uint32_t, std::vector<uint32_t>> byID;
  uint32_t decoded = 0;
  uint32_t indexed = 0;  // slots entered in byID
  CBeamIdSet beams;      // the beam IDs of the decoded pings
};

class CReadProgress {
 public:
  CReadProgress(IProgress& progress, const std::string& path) : m_progress(progress) {
    m_info.title = "Loading KVD " + std::filesystem::path(path).filename().string();
  }
  void Report(double fraction, const char* status) {
    m_info.fraction = fraction;
    m_info.status = status;
    m_progress.Update(m_info);
  }
  // Records visited out of the total: 0.1 + 0.008 p, reported in steps above 0.02.
  void Records(int visited, int total) {
    const int64_t p = total > 0 ? int64_t{visited} * 100 / total : 0;
    const double fraction = 0.1 + 0.008 * static_cast<double>(p);
    if (fraction > m_last + 0.02) {
      Report(fraction, "Reading Data Records");
      m_last = fraction;
    }
  }
  void StartRecords() {
    Report(0.1, "Reading Data Records");
    m_last = 0.1;
  }

 private:
  IProgress& m_progress;
  ProgressInfo m_info;
  double m_last = 0.1;
};

// A list size announced by the index, bounded by what the file can hold.
std::size_t SlotCount(uint32_t announced, int64_t fileLength, uint64_t minRecord) {
  const uint64_t room = fileLength > 0 ? static_cast<uint64_t>(fileLength) / minRecord : 0;
  return static_cast<std::size_t>(std::min<uint64_t>(announced, room));
}

// Places a raw or TPU record on the next ping, from the route's position on, that carries its
// ping ID and time; without one, on the ping at the route's position. False: no ping left.
template <class Part>
bool PlaceOnPing(sRoute& route, sPingLookup& lookup, Part& part, Part& (*slot)(CPing&)) {
  std::vector<CPing>& pings = route.transducer->Pings();
  uint32_t target = route.counter;
  // The ping at the route's position, when it carries the ID and time, is the first such ping
  // from there on.
  const bool here = target < lookup.decoded && pings[target].GetPingID() == part.GetPingID() &&
                    pings[target].GetTimeSeconds() == part.GetTimeSeconds();
  if (!here) {
    for (; lookup.indexed < lookup.decoded; ++lookup.indexed)
      lookup.byID[pings[lookup.indexed].GetPingID()].push_back(lookup.indexed);
    auto it = lookup.byID.find(part.GetPingID());
    if (it != lookup.byID.end()) {
      const auto& indices = it->second;
      for (auto at = std::lower_bound(indices.begin(), indices.end(), route.counter); at != indices.end(); ++at)
        if (pings[*at].GetTimeSeconds() == part.GetTimeSeconds()) {
          target = *at;
          break;
        }
    }
  }
  if (target >= pings.size()) return false;
  slot(pings[target]) = std::move(part);
  route.counter = target + 1;
  return true;
}

// Grows the calling thread's heap by about `bytes` in steps of 96 KiB, so that the lists decoded
// next are carved from it. The allocator grows a worker thread's heap only as far as each
// allocation needs, a page or two at a time, and every step is a call that takes the process's
// address-space lock for writing: eight threads decoding a gigabyte of per-ping lists spent a
// third of a load waiting on that lock. Blocks below the allocator's direct-mapping threshold
// come from the heap; freed, they leave the heap's reach grown (the pages are given back, the
// room stays).
void GrowHeap(std::size_t bytes) {
  constexpr std::size_t kStep = 96 * 1024;
  constexpr std::size_t kMaxSteps = 64;
  void* blocks[kMaxSteps];
  const std::size_t steps = std::min(kMaxSteps, bytes / kStep + 1);
  std::size_t taken = 0;
  for (; taken < steps; ++taken)
    if (!(blocks[taken] = std::malloc(kStep))) break;
  for (std::size_t i = 0; i < taken; ++i) std::free(blocks[i]);
}

CTpuContainer& TpuOf(CPing& ping) { return ping.Tpu(); }
CRawFootPrintCollection& RawOf(CPing& ping) { return ping.RawFootprints(); }

// Decodes the ping, TPU and raw record bodies of a load on worker threads, in batches, while the
// caller's thread goes on reading the file. Decoding is most of a load's time, and most of that
// is the first touch of the memory each ping's lists take: on several threads both are shared
// out. The caller decides where every record goes as it reads (a ping's slot is known from its
// place in the stream); what depends on decoded contents (a TPU or raw record finding its ping,
// the beam IDs of a transducer) is done on the caller's thread, batch after batch in file order,
// so the model and the dropped records are those of a load on one thread, and a record that
// cannot be decoded fails the load with its own error.
class CBodyDecoder {
 public:
  enum class eKind : uint8_t { kPing, kTpu, kRaw };
  struct sItem {
    eKind kind = eKind::kPing;
    uint16_t packetType = 0;
    uint8_t version = 0;
    std::vector<uint8_t> body;  // keeps its capacity from batch to batch
    CPing* ping = nullptr;      // kPing: its slot
    sRoute* route = nullptr;    // the route it came through
    bool decoded = false;
    std::exception_ptr error;
  };
  struct sBatch {
    std::vector<sItem> items;
    std::vector<CTpuContainer> tpu;  // by item index
    std::vector<CRawFootPrintCollection> raw;
    // The beam IDs of the batch's pings, by transducer (usually one), gathered by the worker.
    std::vector<std::pair<CTransducer*, CBeamIdSet>> beams;
    std::size_t used = 0;
    std::size_t bytes = 0;
    bool done = false;  // decoded, under the decoder's mutex
  };

  // Records of at most this many body bytes, or this many records, form a batch. Every batch
  // keeps its bodies' buffers for the next, and the last pings of a load are decoded while all
  // of them are held: small batches keep that well under a per cent of a large load's memory,
  // and a worker still takes tens of records at a time.
  static constexpr std::size_t kBatchBytes = std::size_t{256} << 10;
  static constexpr std::size_t kBatchRecords = 512;

  CBodyDecoder(GenBin2::IFileFormat* format, unsigned workers) : m_format(format) {
    const std::size_t batches = workers == 0 ? 1 : std::size_t{workers} + 4;
    m_batches.resize(batches);
    // A thread that cannot be started leaves the work to those that could, or to the caller.
    try {
      for (unsigned i = 0; i < workers; ++i) m_threads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    }
  }
  ~CBodyDecoder() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
  }
  CBodyDecoder(const CBodyDecoder&) = delete;
  CBodyDecoder& operator=(const CBodyDecoder&) = delete;

  // The next free item of the batch being filled; the caller fills it and calls Commit, or
  // leaves it (a body that could not be read) and the item is taken again.
  sItem& Next() {
    sBatch& batch = m_batches[m_filling];
    if (batch.used == batch.items.size()) batch.items.emplace_back();
    sItem& item = batch.items[batch.used];
    item.decoded = false;
    item.error = nullptr;
    return item;
  }
  // Adds the item Next returned to the batch; a full batch goes to the workers. `settle` is
  // called with every batch whose bodies are decoded, in file order.
  template <class Settle>
  void Commit(Settle&& settle) {
    sBatch& batch = m_batches[m_filling];
    batch.bytes += batch.items[batch.used].body.size();
    ++batch.used;
    if (batch.used >= kBatchRecords || batch.bytes >= kBatchBytes) Submit(settle);
  }
  // Sends the last batch and settles every batch still out.
  template <class Settle>
  void Finish(Settle&& settle) {
    if (m_batches[m_filling].used > 0) Submit(settle);
    while (!m_pending.empty()) SettleOldest(settle);
  }

 private:
  void Decode(sBatch& batch) {
    if (batch.tpu.size() < batch.used) batch.tpu.resize(batch.used);
    if (batch.raw.size() < batch.used) batch.raw.resize(batch.used);
    for (std::size_t i = 0; i < batch.used; ++i) {
      sItem& item = batch.items[i];
      void* object = item.kind == eKind::kPing ? static_cast<void*>(item.ping)
                     : item.kind == eKind::kTpu ? static_cast<void*>(&batch.tpu[i])
                                                : static_cast<void*>(&batch.raw[i]);
      try {
        item.decoded = m_format->DecodePacket(object, item.packetType, item.version, item.body);
        if (item.decoded && item.kind == eKind::kPing) {
          const std::vector<Footprint>& footprints = item.ping->Footprints();
          BeamsOf(batch, item.route->transducer).InsertBeamIDs(footprints.data(), footprints.size());
        }
      } catch (...) {
        item.error = std::current_exception();
      }
    }
  }

  static CBeamIdSet& BeamsOf(sBatch& batch, CTransducer* transducer) {
    for (auto& [owner, set] : batch.beams)
      if (owner == transducer) return set;
    batch.beams.emplace_back(transducer, CBeamIdSet());
    return batch.beams.back().second;
  }

  template <class Settle>
  void Submit(Settle& settle) {
    sBatch& batch = m_batches[m_filling];
    if (m_threads.empty()) {
      Decode(batch);
      batch.done = true;
    } else {
      {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(m_filling);
      }
      m_wake.notify_one();
    }
    m_pending.push_back(m_filling);
    m_filling = (m_filling + 1) % m_batches.size();
    // The batch to fill next is settled first (the ring is full when it is still out).
    while (!m_pending.empty() && m_pending.front() == m_filling) SettleOldest(settle);
  }

  template <class Settle>
  void SettleOldest(Settle& settle) {
    if (m_pending.empty()) return;
    const std::size_t index = m_pending.front();
    sBatch& batch = m_batches[index];
    if (!m_threads.empty()) {
      std::unique_lock lock(m_mutex);
      m_settled.wait(lock, [&] { return batch.done; });
    }
    m_pending.erase(m_pending.begin());
    // The batch is emptied before `settle` may throw, so that no item is settled twice.
    const std::size_t used = batch.used;
    batch.used = 0;
    batch.bytes = 0;
    batch.done = false;
    settle(batch, used);
  }

  void Work() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty()) return;
        index = m_queue.front();
        m_queue.erase(m_queue.begin());
      }
      GrowHeap(2 * m_batches[index].bytes);
      Decode(m_batches[index]);
      {
        std::lock_guard lock(m_mutex);
        m_batches[index].done = true;
      }
      m_settled.notify_all();
    }
  }

  GenBin2::IFileFormat* m_format;
  std::vector<sBatch> m_batches;
  std::size_t m_filling = 0;
  std::vector<std::size_t> m_pending;  // batches sent, oldest first
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_settled;
  std::vector<std::size_t> m_queue;  // batches waiting for a worker
  bool m_stop = false;
  std::vector<std::thread> m_threads;  // last: joined before the batches go
};

// Worker threads for decoding: a few, as a load is mostly memory traffic.
unsigned DecodeWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0u : std::min(cores - 1, 8u);
}

uint32_t OptionFlags(bool surveyLine, bool history, bool coverage) {
  return (surveyLine ? kLoadSurveyLine : 0u) | (history ? kLoadHistory : 0u) | (coverage ? kLoadCoverage : 0u);
}

}  // namespace

bool DetectFileVersion(const std::string& path, int& generation, int& version) {
  generation = 0;
  version = 0;
  GenBin2::File file(nullptr, 0);
  if (!file.Open(path, GenBin2::kProbe, false)) return false;
  int32_t contentVersion = 0;
  uint32_t layout = 0;
  std::string name;
  if (file.GetHeaderInfo(contentVersion, layout, name) && contentVersion >= kFirstCurrentVersion &&
      name == kFormatName) {
    generation = 2;
    version = contentVersion;
  } else {
    uint8_t words[8];
    file.IO().SeekBegin();
    if (file.ReadExact(words, 8) && LE::Get<int32_t>(words) == 1) {
      const int32_t v = LE::Get<int32_t>(words + 4);
      if (v >= 1 && v <= 7) {
        generation = 1;
        version = v;
      }
    }
  }
  file.Close();
  return true;
}

bool ReadFile(CKVD& model, KVDFile& file, uint32_t flags, IProgress& progress, sLoadReport* report) {
  CReadProgress reporter(progress, file.GetPath());
  model.Clear();
  if (!file.IsOpen()) return false;

  reporter.Report(0.1, "Getting Meta Data");
  MetaData meta;
  file.ReadMetaData(meta);
  model.SetFileName(file.GetPath());
  model.SetFixNumberRange(meta.Header().fixMin, meta.Header().fixMax);
  model.SetAlongLineRange(meta.Header().distanceMin, meta.Header().distanceMax);
  model.SetGeodetic(meta.Geodetic());
  model.SetConfiguration(meta.Configuration());
  for (const auto& system : meta.Systems()) model.AddSystem(*system);
  model.LinkTransducersToSystems();

  if (flags & kLoadSurveyLine) file.ReadSurveyLine(model.SurveyLine());
  if (flags & kLoadHistory) file.ReadHistory(model.History());
  if (flags & kLoadCoverage) {
    CKVDCoverageContainer coverage;
    if (file.ReadCoverage(coverage)) model.SetCoverage(coverage);
  }
  if (!(flags & (kLoadFixes | kLoadNodeData | kLoadPings))) return true;

  // Routing table: sub-stream number -> owner slot list.
  GenBin2::File& gb = file.File();
  const int64_t fileLength = gb.FileLength();
  const GenBin2::StreamIndex& index = gb.Index();
  std::map<uint32_t, sRoute> routes;
  std::vector<CFixData> fixes;
  std::map<CTransducer*, sPingLookup> lookups;
  if (flags & kLoadFixes) {
    const auto entries = index.GetEntries(kStreamFixes);
    if (!entries.empty()) {
      fixes.resize(SlotCount(entries.front().recordCount, fileLength, kMinRecord));
      routes[entries.front().streamNumber] = {kStreamFixes, entries.front()};
    }
  }
  if (flags & kLoadNodeData) {
    const auto entries = index.GetEntries(kStreamRefNodes);
    for (const auto& e : entries) {
      if (e.k2 != 0) continue;
      CKVDNode node;
      node.SetObjectID(e.k1);
      node.SetNodeID(static_cast<uint32_t>(model.GetConfiguration().GetVehicle(static_cast<int32_t>(e.k1)).GetRefNodeID()));
      model.AddNode(node);
    }
    for (const auto& e : entries) {
      CKVDNode* node = model.Nodes().FindById(e.k1);
      if (!node) continue;
      node->NodeData().resize(SlotCount(e.recordCount, fileLength, kMinRecord));
      sRoute route{kStreamRefNodes, e};
      route.node = node;
      routes[e.streamNumber] = route;
    }
  }
  if (flags & kLoadPings) {
    for (const auto& e : index.GetEntries(kStreamValidatedPings)) {
      CSystem* system = model.FindSystemById(static_cast<int32_t>(e.k1));
      CTransducer* transducer = system ? system->FindTransducer(static_cast<int32_t>(e.k2)) : nullptr;
      if (!transducer) continue;
      transducer->Pings().resize(SlotCount(e.recordCount, fileLength, kMinPingRecord));
      lookups[transducer];
      for (uint32_t stream : {kStreamValidatedPings, kStreamTpu, kStreamRawPingData}) {
        const GenBin2::StreamEntry* companion = index.Find({stream, e.k1, e.k2});
        if (!companion) continue;
        sRoute route{stream, *companion};
        route.transducer = transducer;
        routes[companion->streamNumber] = route;
      }
    }
  }

  reporter.StartRecords();
  uint32_t dropped = 0;
  GenBin2::FileSet set(&gb);
  GenBin2::CFileIteratorAll it(set);
  const int total = it.Count();
  const bool prepare = (flags & kLoadPreparePings) != 0;
  GenBin2::IFileFormat* format = gb.Format();
  // Settles decoded bodies in file order: each TPU or raw record on its ping (among the pings
  // before it in the file, as they are all decoded by then); then the batch's beam IDs.
  auto settle = [&](CBodyDecoder::sBatch& batch, std::size_t used) {
    for (std::size_t i = 0; i < used; ++i) {
      CBodyDecoder::sItem& item = batch.items[i];
      if (item.error) std::rethrow_exception(item.error);
      sPingLookup& lookup = lookups[item.route->transducer];
      bool placed = false;
      switch (item.kind) {
        case CBodyDecoder::eKind::kPing:
          ++lookup.decoded;
          placed = item.decoded;
          break;
        case CBodyDecoder::eKind::kTpu:
          placed = item.decoded && PlaceOnPing(*item.route, lookup, batch.tpu[i], &TpuOf);
          batch.tpu[i] = CTpuContainer();
          break;
        case CBodyDecoder::eKind::kRaw:
          placed = item.decoded && PlaceOnPing(*item.route, lookup, batch.raw[i], &RawOf);
          batch.raw[i] = CRawFootPrintCollection();
          break;
      }
      if (!placed) ++dropped;
    }
    for (auto& [transducer, beams] : batch.beams) lookups[transducer].beams.InsertAll(beams);
    batch.beams.clear();
  };
  {
    // The decoder, with the bodies in flight and the workers' buffers, is gone before the
    // transducers build their indexes.
    CBodyDecoder decoder(format, format ? DecodeWorkers() : 0u);
    while (it.Next()) {
      const GenBin2::RecordHeader& header = it.Header();
      auto found = header.streamNumber == 0 ? routes.end() : routes.find(header.streamNumber);
      if (found == routes.end()) {
        it.Skip();
        reporter.Records(it.Visited(), total);
        continue;
      }
      sRoute& route = found->second;
      ++route.seen;
      bool placed = false, read = false;
      switch (route.streamID) {
        case kStreamFixes:
          if (route.counter < fixes.size()) {
            if (it.ReadObject(&fixes[route.counter])) placed = true, ++route.counter;
            read = it.Body().size() == header.bodyLength;
          }
          break;
        case kStreamRefNodes:
          if (route.counter < route.node->NodeData().size()) {
            if (it.ReadObject(&route.node->NodeData()[route.counter])) placed = true, ++route.counter;
            read = it.Body().size() == header.bodyLength;
          }
          break;
        case kStreamValidatedPings:
        case kStreamTpu:
        case kStreamRawPingData: {
          const bool ping = route.streamID == kStreamValidatedPings;
          auto& pings = route.transducer->Pings();
          // A record whose body cannot be read or whose packet type the format does not know is
          // dropped here; the others are decoded on the workers.
          if (ping && route.counter >= pings.size()) break;
          if (!format || !format->IsValidPacketType(static_cast<uint16_t>(header.packetType))) break;
          CBodyDecoder::sItem& item = decoder.Next();
          if (!it.ReadBytesInto(item.body)) break;
          read = true;
          item.packetType = static_cast<uint16_t>(header.packetType);
          item.version = header.version;
          item.route = &route;
          if (ping) {
            item.kind = CBodyDecoder::eKind::kPing;
            item.ping = &pings[route.counter];
            item.ping->SetIndexSuppression(!prepare);
            ++route.counter;
          } else {
            item.kind = route.streamID == kStreamTpu ? CBodyDecoder::eKind::kTpu : CBodyDecoder::eKind::kRaw;
          }
          decoder.Commit(settle);
          reporter.Records(it.Visited(), total);
          continue;  // counted as dropped when settled, if it finds no place
        }
        default:
          break;
      }
      if (!placed) {
        ++dropped;
        // A body that was not read is passed over so the walk stays on the record headers.
        if (!read) it.Skip();
      }
      reporter.Records(it.Visited(), total);
    }
    decoder.Finish(settle);
  }

  reporter.Report(0.98, "Finalizing Data records");
  // With the fixes read, their own numbers replace the range the metadata states.
  int32_t lowestFix = -1, highestFix = -1;
  bool anyFix = false;
  for (auto& [number, route] : routes) {
    if (route.entry.recordCount > route.seen) dropped += route.entry.recordCount - route.seen;
    switch (route.streamID) {
      case kStreamFixes:
        for (uint32_t i = 0; i < route.counter; ++i) {
          model.AddFix(fixes[i]);
          const int32_t n = fixes[i].GetFixNumber();
          lowestFix = anyFix ? std::min(lowestFix, n) : n;
          highestFix = anyFix ? std::max(highestFix, n) : n;
          anyFix = true;
        }
        break;
      case kStreamRefNodes:
        route.node->NodeData().resize(route.counter);
        break;
      case kStreamValidatedPings:
        route.transducer->Pings().resize(route.counter);
        route.transducer->NumberPings();
        route.transducer->RebuildIndexes(lookups[route.transducer].beams);
        break;
      default:
        break;
    }
  }
  if (flags & kLoadFixes) model.SetFixNumberRange(lowestFix, highestFix);
  model.LinkPingsToNodeData(true);
  if (report) report->droppedRecords = dropped;
  return true;
}

bool ReadFileWithOptions(CKVD& model, KVDFile& file, bool surveyLine, bool history, bool coverage) {
  IProgress silent;
  return ReadFile(model, file, OptionFlags(surveyLine, history, coverage), silent);
}

bool Load(CKVD& model, const std::string& path, uint32_t flags, IProgress& progress, sLoadReport* report) {
  sLoadReport local;
  sLoadReport& out = report ? *report : local;
  out = sLoadReport{};
  try {
    model.Clear();
    {
      KVDFile file;
      if (file.Open(path, KVDFile::kRead)) {
        ReadFile(model, file, flags, progress, &out);
        file.Close();
        return true;
      }
    }
    ProgressInfo info;
    info.title = "Loading KVD " + path;
    if (flags & kLoadPings) {
      info.status = "Reading Older KVD, please wait...";
      info.fraction = 0.5;
      progress.Update(info);
    }
    std::string error;
    if (LoadOlderArchive(model, path, flags, error)) return true;
    out.error = path + ": " + error;
    return false;
  } catch (const std::exception& e) {
    out.error = path + ": " + e.what();
    return false;
  }
}

bool LoadWithOptions(CKVD& model, const std::string& path, bool surveyLine, bool history, bool coverage) {
  IProgress silent;
  return Load(model, path, OptionFlags(surveyLine, history, coverage), silent);
}

}  // namespace Vyk::KVD2

#include "VykCube.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk {

using VYK::ZLD2::CZLD;

// One part: where it lies, the soundings gathered for it (worker threads only), and what it
// hands the writer.
struct VykCube::sPart {
  // A sounding as the engine takes it: depth and variances are kept in single precision there,
  // so holding them as floats here changes nothing.
  struct sSounding {
    double x, y;
    float z, horizontalVariance, verticalVariance;
  };
  struct sNode {
    double x, y;
    float depth, ratio, uncertainty;
    int count;   // the chosen hypothesis's soundings
    int chosen;  // index of the chosen hypothesis in the node's sorted list
    std::size_t first;  // the node's hypotheses in the arrays below (with hypothesis export)
    int hypotheses;     // the node's hypothesis count
  };

  int p = 0, q = 0;
  double x0 = 0.0, y0 = 0.0;
  CRealRectPosUp rect;          // the nodes' span widened by half a cell: what is read
  CRealRectPosUp innerRect;     // rect shrunk by the overlap: what EndPart receives
  bool meetsPolygon = true;     // the part's rectangle meets the run's polygon (or there is none)
  std::vector<sSounding> soundings;  // caller reading: what the caller read for the part
  std::size_t gathered = 0;     // soundings read for the part
  bool initialised = false;     // the estimator grid was made
  bool estimated = false;       // every sounding went in and the surface came out
  bool received = false;        // soundings were offered: the part writes nodes and EndPart
  std::vector<sNode> nodes;
  std::vector<double> depths, uncertainties;
  std::vector<int> counts;
  bool done = false;            // worker threads: the part is ready to write
  std::exception_ptr error;     // worker reading: what the part's reading threw (a damaged model)
};

namespace {

// The file a model reads: where its data must come from for a second reader to see them.
struct sFileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t length = 0;
  std::string path;
};

bool IdentifyFile(CZLD& model, sFileIdentity& identity) {
  struct stat st {};
  if (!model.IsOpen() || ::fstat(model.GetFile().Descriptor(), &st) != 0) return false;
  identity = sFileIdentity{st.st_dev, st.st_ino, model.GetFileLength(), model.GetPath()};
  return true;
}

// Makes room in the calling thread's C heap for what a worker builds: its model's sections and
// the estimator's grid. A fresh thread heap grows by the page for small blocks, one
// address-space change each, which every thread of the process waits on; with dozens of
// workers starting at once those changes queue up. Taking the room in a few large steps first
// and giving it back leaves the heap grown (its pages are returned, its reach is kept), so the
// small blocks that follow fit without growing it again.
void PrepareThreadHeap() {
  constexpr std::size_t kStep = std::size_t{64} << 10;  // below the C heap's own mapping threshold
  constexpr std::size_t kSteps = 64;                    // 4 MB in all
  void* blocks[kSteps];
  std::size_t taken = 0;
  for (; taken < kSteps; ++taken)
    if (!(blocks[taken] = std::malloc(kStep))) break;
  // Lowest first: each block joins the free ones below it, and only the last reaches the top of
  // the heap, so the room goes back in one piece instead of one trim per block.
  for (std::size_t i = 0; i < taken; ++i) std::free(blocks[i]);
}

// Sections a worker's own model keeps loaded. A part's pass reads each section it meets once,
// in turn (the coarse ones every part meets are read again for the next part: a read from the
// page cache costs less than memory), so a few suffice; a worker's parts lie apart (the workers
// take them in turn), so a larger cache would hold little it reads again. Every worker's buffers
// are fresh memory in a new process, and faulting memory in on dozens of threads at once is
// slow (bench/cube: a cache of 4 against 16, 8 % to 20 % less time on 32 workers).
constexpr int kReaderCacheSections = 4;

// A read-only model of the file, for a worker; null when it cannot be opened or is not the
// same file any more (renamed, replaced or grown since the caller's model read it).
std::unique_ptr<CZLD> OpenReader(const sFileIdentity& identity) {
  try {
    auto reader = std::make_unique<CZLD>();
    if (!reader->Open(identity.path, true)) return nullptr;
    sFileIdentity own;
    if (!IdentifyFile(*reader, own) || own.device != identity.device || own.inode != identity.inode ||
        own.length != identity.length)
      return nullptr;
    reader->SetCacheLimit(kReaderCacheSections);
    return reader;
  } catch (...) {  // damaged or out of memory: the worker does not take part
    return nullptr;
  }
}

}  // namespace

void VykCube::SetHypothesisExport(bool withHypotheses, int maximum) {
  m_hypotheses = withHypotheses;
  if (maximum >= 2 && maximum <= 255) m_maxHypotheses = maximum;
}

bool VykCube::ComputeLayout(double minX, double minY, double maxX, double maxY, double cell, sLayout& layout) {
  layout = sLayout{};
  if (!(cell > 0.0) || !std::isfinite(cell)) return false;
  if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY) || minX > maxX ||
      minY > maxY)
    return false;
  // West and south snap down, east and north up, so every sounding lies in a cell of the area.
  const double west = std::floor(minX / cell) * cell, south = std::floor(minY / cell) * cell;
  double east = std::ceil(maxX / cell) * cell, north = std::ceil(maxY / cell) * cell;
  if (!(east > west)) east = west + cell;
  if (!(north > south)) north = south + cell;
  const double width = east - west, height = north - south;
  const double across = std::max(1.0, std::ceil(width / (cell * kPartCells)));
  const double down = std::max(1.0, std::ceil(height / (cell * kPartCells)));
  if (!std::isfinite(across * down) || across * down > kMostParts) return false;
  layout.area = CRealRectPosUp(west, north, east, south);
  layout.across = static_cast<int>(across);
  layout.down = static_cast<int>(down);
  layout.columns = static_cast<int>(std::ceil(width / cell / across)) + 2 * kOverlap;
  layout.rows = static_cast<int>(std::ceil(height / cell / down)) + 2 * kOverlap;
  return true;
}

std::vector<std::pair<int, int>> VykCube::ZOrder(int across, int down) {
  std::vector<std::pair<int, int>> order;
  if (across <= 0 || down <= 0) return order;
  order.reserve(static_cast<std::size_t>(across) * static_cast<std::size_t>(down));
  int64_t size = 1;
  while (size < across || size < down) size *= 2;
  // Quadrants in the order (0,0), (1,0), (0,1), (1,1); quadrants outside the array are skipped
  // whole, so a long, narrow array costs no more than its parts.
  auto visit = [&](auto&& self, int64_t x, int64_t y, int64_t s) -> void {
    if (x >= across || y >= down) return;
    if (s == 1) {
      order.emplace_back(static_cast<int>(x), static_cast<int>(y));
      return;
    }
    const int64_t h = s / 2;
    self(self, x, y, h);
    self(self, x + h, y, h);
    self(self, x, y + h, h);
    self(self, x + h, y + h, h);
  };
  visit(visit, 0, 0, size);
  return order;
}

void VykCube::PlacePart(sPart& part, int p, int q) const {
  const double cell = m_cell;
  const int columns = m_layout.columns, rows = m_layout.rows;
  part.p = p;
  part.q = q;
  part.x0 = m_layout.area.x1 - kOverlap * cell + p * (columns - 2 * kOverlap) * cell + cell / 2;
  part.y0 = m_layout.area.y1 + kOverlap * cell - q * (rows - 2 * kOverlap) * cell - cell / 2;
  const double half = cell / 2;
  part.rect = CRealRectPosUp(part.x0 - half, part.y0 + half, part.x0 + columns * cell + half,
                             part.y0 - rows * cell - half);
  const double o = kOverlap * cell;
  part.innerRect = CRealRectPosUp(part.rect.x1 + o, part.rect.y1 - o, part.rect.x2 - o, part.rect.y2 + o);
}

bool VykCube::PartMeetsPolygon(const sPart& part, const CRealPolygon* polygon) const {
  if (!polygon) return true;
  CRealPolygon rect;
  rect.SetRect(part.rect.x1, part.rect.y1, part.rect.x2, part.rect.y2);
  return PolygonsOverlap(rect, *polygon);
}

template <class Add>
void VykCube::ReadPart(CZLD& model, const CRealPolygon* polygon, const sPart& part, Add&& add) const {
  // The iterator visits the sections that meet the rectangle and hands out all their soundings
  // (sections only), so its quick inline step serves the pass; the rectangle test and the
  // filter follow here, as the iterator would apply them: the rectangle as a polygon contains
  // x1 <= x < x2 and y2 <= y < y1, and the filter is offered the soundings inside it.
  VYK::ZLD2::CZLDIterator it(model);
  it.SetRectangle(part.rect, true);
  const CRealRectPosUp& r = part.rect;
  VYK::ZLD2::SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    if (!(s.x >= r.x1 && s.x < r.x2 && s.y >= r.y2 && s.y < r.y1)) continue;
    if (m_filter) {
      const int verdict = m_filter->Accept(&s.x, &s.y, &s.storedHeight, &s.height, &s.tpeH, &s.tpeV, &s.ping, &s.beam,
                                           &s.attribute, &s.flags, s.sectionId, s.index);
      if (verdict == 1) continue;
      if (verdict != 0) break;
    }
    // Soundings without an uncertainty cannot be weighed; rejected ones are not seabed.
    if (s.tpeH == 0.0 || s.tpeV == 0.0 || (s.flags & 0x0001)) continue;
    if (polygon && !polygon->Contains(s.x, s.y)) continue;
    const double h = s.tpeH / kHorizontalTpeScale, v = s.tpeV / kVerticalTpeScale;
    add(s.x, s.y, s.height, h * h, v * v);
  }
}

bool VykCube::FillPart(CubeEngine& engine, sPart& part) const {
  try {
    return FillPartNodes(engine, part);
  } catch (const std::bad_alloc&) {  // the part's output could not be held: the run fails
    return false;
  }
}

bool VykCube::FillPartNodes(CubeEngine& engine, sPart& part) const {
  CubeResultGrid result;
  if (!engine.Extract(result)) return false;
  // Room for every inner node at once: one allocation instead of a chain of growing ones.
  const int innerColumns = std::max(result.columns - 2 * kOverlap, 0), innerRows = std::max(result.rows - 2 * kOverlap, 0);
  part.nodes.reserve(static_cast<std::size_t>(innerColumns) * static_cast<std::size_t>(innerRows));
  std::vector<sCubeHypothesisInfo> hypotheses;
  for (int row = kOverlap; row <= result.rows - 1 - kOverlap; ++row) {
    for (int column = kOverlap; column <= result.columns - 1 - kOverlap; ++column) {
      sCubeResultNode node;
      if (!result.GetNode(column, row, node)) continue;
      if (!engine.GetHypotheses(column, row, hypotheses)) return false;
      const int n = static_cast<int>(hypotheses.size());
      int chosen = 0;
      for (int i = 0; i < n; ++i)
        if (std::fabs(hypotheses[i].depth - node.depth) <= 0.001) {
          chosen = i;
          break;
        }
      sPart::sNode out{node.x, node.y, node.depth, node.ratio, node.uncertainty, n > 0 ? hypotheses[chosen].count : 0,
                       chosen, part.depths.size(), n};
      if (m_hypotheses && chosen < n) {
        for (const sCubeHypothesisInfo& h : hypotheses) {
          part.depths.push_back(h.depth);
          part.uncertainties.push_back(h.uncertainty);
          part.counts.push_back(h.count);
        }
      }
      part.nodes.push_back(out);
    }
  }
  return true;
}

bool VykCube::WriteNodes(CVykCubePointWriter& writer, const sPart& part) const {
  for (const sPart::sNode& n : part.nodes) {
    if (!writer.WriteNode(n.x, n.y, n.depth, n.ratio, n.uncertainty, n.count)) return false;
    if (m_hypotheses && n.chosen < n.hypotheses &&
        !writer.WriteHypotheses(std::min(n.hypotheses, m_maxHypotheses), n.chosen, &part.depths[n.first],
                                &part.uncertainties[n.first], &part.counts[n.first]))
      return false;
  }
  return true;
}

bool VykCube::ReportProgress(IProgress* progress, int k, int n) const {
  if (!progress) return true;
  char text[64];
  std::snprintf(text, sizeof text, "Cubing %d of %d parts", k, n);
  return progress->Update(ProgressInfo{static_cast<double>(k) / n, text, {}});
}

bool VykCube::Run(CZLD& model, const CRealPolygon* polygon, CVykCubePointWriter& writer, IProgress* progress) {
  m_engine.Clear();
  m_layout = sLayout{};
  m_workersRead = false;
  if (!(m_cell > 0.0) || !std::isfinite(m_cell) || !model.IsOpen()) return false;
  if (model.IsEmpty()) {  // no soundings: no part
    const bool begun = writer.Begin(CRealRectPosUp(), m_hypotheses);
    return writer.End() && begun;
  }
  double minX, minY, maxX, maxY;
  model.GetExtents(minX, minY, maxX, maxY);
  if (!ComputeLayout(minX, minY, maxX, maxY, m_cell, m_layout)) return false;
  const std::vector<std::pair<int, int>> order = ZOrder(m_layout.across, m_layout.down);
  if (!writer.Begin(m_layout.area, m_hypotheses)) {
    writer.End();
    return false;
  }
  // Automatic: one worker per processor but the one the caller's thread reads on, or, where the
  // workers read, one per processor (the caller's thread then mostly waits for the next part to
  // write); never more workers than parts.
  const int processors = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  const int wanted = m_threads != 0 ? m_threads : WorkersMayRead(model) ? processors : processors - 1;
  const int threads = std::min(wanted, static_cast<int>(order.size()));
  const bool ok = threads > 1 ? RunParallel(model, polygon, writer, progress, order, threads)
                              : RunSingle(model, polygon, writer, progress, order);
  m_engine.Clear();
  const bool ended = writer.End();
  return ok && ended;
}

bool VykCube::WorkersMayRead(CZLD& model) const {
  return m_workerReading && !m_filter && !model.HasUnsavedChanges();
}

bool VykCube::RunSingle(CZLD& model, const CRealPolygon* polygon, CVykCubePointWriter& writer, IProgress* progress,
                        const std::vector<std::pair<int, int>>& order) {
  const int n = static_cast<int>(order.size());
  for (int k = 0; k < n; ++k) {
    const bool goOn = ReportProgress(progress, k + 1, n);
    sPart part;
    PlacePart(part, order[k].first, order[k].second);
    if (!m_engine.Init(m_cell, m_layout.columns, m_layout.rows)) return false;
    m_engine.SetOrigin(part.x0, part.y0);
    if (!writer.SetOrigin(part.x0, part.y0) || !writer.SetGridSize(m_layout.columns, m_layout.rows)) return false;
    if (PartMeetsPolygon(part, polygon)) {
      bool fed = true;
      ReadPart(model, polygon, part, [&](double x, double y, double z, double hv, double vv) {
        if (fed) fed = m_engine.AddSounding(x, y, z, hv, vv);
      });
      if (!fed) return false;
      if (m_engine.GetOffered() > 0) {
        if (!FillPart(m_engine, part) || !WriteNodes(writer, part) || !writer.EndPart(part.innerRect)) return false;
      }
    }
    m_engine.Clear();
    if (!goOn) return false;
  }
  return true;
}

bool VykCube::RunParallel(CZLD& model, const CRealPolygon* polygon, CVykCubePointWriter& writer, IProgress* progress,
                          const std::vector<std::pair<int, int>>& order, int threads) {
  // Worker reading (when asked for): every worker reads its parts through a read-only model of
  // its own, opened on the model's file; the caller only writes. Only where the file holds
  // exactly the caller's soundings (nothing unsaved) and no filter hook is set (a hook is not
  // known to be safe on several threads, and may ask the user). The first reader is opened
  // here, so a file that cannot be opened again falls back to the caller reading.
  sFileIdentity identity;
  std::unique_ptr<CZLD> firstReader;
  if (WorkersMayRead(model) && IdentifyFile(model, identity)) firstReader = OpenReader(identity);
  const bool workersRead = firstReader != nullptr;
  m_workersRead = workersRead;

  std::mutex mutex;
  std::condition_variable workReady, partDone;
  std::deque<sPart*> queue;
  bool quit = false;
  bool lastQueued = false;  // every part is queued: a worker that finds the queue empty ends
  // Sounding buffers of finished parts, reused by the reader: no fresh memory for every part.
  constexpr std::size_t kSpareBuffers = 4;
  std::vector<std::vector<sPart::sSounding>> spare;
  // Node buffers of parts written, for the workers' next parts.
  std::vector<std::vector<sPart::sNode>> spareNodes;
  const CubeSettings settings = m_engine.GetSettings();
  const double cell = m_cell;
  const int columns = m_layout.columns, rows = m_layout.rows;

  // A worker estimates whole parts: a fresh grid, the part's soundings in the order read, the
  // fill pass. Caller reading: the soundings the caller gathered, whose buffer is given back as
  // soon as they are in. Worker reading: the worker reads the part itself, feeding the engine as
  // RunSingle does; a worker whose model cannot be opened takes no part.
  auto work = [&](std::unique_ptr<CZLD> reader, bool openOwn) {
    if (workersRead) PrepareThreadHeap();
    if (openOwn) reader = OpenReader(identity);
    if (workersRead && !reader) return;
    CubeEngine engine;
    engine.SetSettings(settings);
    for (;;) {
      sPart* part = nullptr;
      {
        std::unique_lock lock(mutex);
        workReady.wait(lock, [&] { return quit || lastQueued || !queue.empty(); });
        // A worker with nothing left to take ends at once: its estimator blocks, its model and
        // its thread go while the others finish their last parts, not all together at the end.
        if (quit || queue.empty()) return;
        part = queue.front();
        queue.pop_front();
      }
      part->initialised = engine.Init(cell, columns, rows);
      if (part->initialised) {
        engine.SetOrigin(part->x0, part->y0);
        bool fed = true;
        if (reader) {
          if (part->meetsPolygon) {
            try {
              ReadPart(*reader, polygon, *part, [&](double x, double y, double z, double hv, double vv) {
                if (fed) fed = engine.AddSounding(x, y, z, hv, vv);
                ++part->gathered;
              });
            } catch (...) {
              part->error = std::current_exception();
            }
          }
        } else {
          for (const sPart::sSounding& s : part->soundings)
            if (!(fed = engine.AddSounding(s.x, s.y, s.z, s.horizontalVariance, s.verticalVariance))) break;
        }
        part->received = engine.GetOffered() > 0;
        if (part->received) {
          // An output buffer of a part already written, when one is spare.
          std::lock_guard lock(mutex);
          if (!spareNodes.empty()) {
            part->nodes.swap(spareNodes.back());
            spareNodes.pop_back();
          }
        }
        part->estimated = !part->error && fed && (!part->received || FillPart(engine, *part));  // never throws
        // The grid is kept for the next part (Init empties it); released when the worker ends.
      }
      {
        // The buffer goes back to the reader for a later part (a few are kept), or is freed.
        std::vector<sPart::sSounding> buffer;
        buffer.swap(part->soundings);
        std::lock_guard lock(mutex);
        if (!reader && spare.size() < kSpareBuffers) spare.push_back(std::move(buffer));
        part->done = true;
      }
      partDone.notify_all();
    }
  };
  // Parts read and not yet written, in Z order (bounded below); declared before the pool, which
  // joins the workers before the parts go.
  std::deque<std::unique_ptr<sPart>> pending;
  struct sPool {
    std::vector<std::thread> threads;
    std::mutex& mutex;
    std::condition_variable& workReady;
    bool& quit;
    ~sPool() {
      {
        std::lock_guard lock(mutex);
        quit = true;
      }
      workReady.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } pool{{}, mutex, workReady, quit};
  for (int i = 0; i < threads; ++i) {
    if (i == 0) pool.threads.emplace_back(work, std::move(firstReader), false);
    else pool.threads.emplace_back(work, nullptr, workersRead);
  }

  // Parts in flight: enough to keep every worker busy while the caller reads (or, with the
  // workers reading, while parts of uneven cost finish out of order), and no more than
  // kBufferedSoundings gathered soundings (256 MB) waiting, whatever the survey's density.
  const std::size_t limit = static_cast<std::size_t>(workersRead ? 2 * threads : threads + 2);
  constexpr std::size_t kBufferedSoundings = 8000000;
  std::size_t buffered = 0;
  auto writeFront = [&]() -> bool {
    sPart& part = *pending.front();
    {
      std::unique_lock lock(mutex);
      partDone.wait(lock, [&] { return part.done; });
    }
    bool ok = part.initialised && writer.SetOrigin(part.x0, part.y0) && writer.SetGridSize(columns, rows);
    // A damaged model stops the run where reading on the caller's thread would have.
    if (ok && part.error) std::rethrow_exception(part.error);
    ok = ok && part.estimated && (!part.received || (WriteNodes(writer, part) && writer.EndPart(part.innerRect)));
    if (!workersRead) buffered -= part.gathered;
    {
      std::vector<sPart::sNode> nodes;
      nodes.swap(part.nodes);
      nodes.clear();
      std::lock_guard lock(mutex);
      if (spareNodes.size() < limit) spareNodes.push_back(std::move(nodes));
    }
    pending.pop_front();
    return ok;
  };

  const int n = static_cast<int>(order.size());
  bool ok = true, stop = false;
  for (int k = 0; k < n && ok && !stop; ++k) {
    stop = !ReportProgress(progress, k + 1, n);
    auto part = std::make_unique<sPart>();
    PlacePart(*part, order[k].first, order[k].second);
    part->meetsPolygon = PartMeetsPolygon(*part, polygon);
    if (!workersRead) {
      {
        std::lock_guard lock(mutex);
        if (!spare.empty()) {
          part->soundings.swap(spare.back());
          spare.pop_back();
        }
      }
      part->soundings.clear();
      if (part->meetsPolygon) {
        ReadPart(model, polygon, *part, [&](double x, double y, double z, double hv, double vv) {
          part->soundings.push_back({x, y, static_cast<float>(z), static_cast<float>(hv), static_cast<float>(vv)});
        });
      }
      part->gathered = part->soundings.size();
      buffered += part->gathered;
    }
    {
      std::lock_guard lock(mutex);
      queue.push_back(part.get());
    }
    workReady.notify_one();
    pending.push_back(std::move(part));
    while (ok && !pending.empty() && (pending.size() >= limit || buffered > kBufferedSoundings)) ok = writeFront();
  }
  {
    std::lock_guard lock(mutex);
    lastQueued = true;
  }
  workReady.notify_all();
  // A stop keeps the parts already read; after a failure the rest is dropped.
  while (ok && !pending.empty()) ok = writeFront();
  return ok && !stop;
}

}  // namespace Vyk

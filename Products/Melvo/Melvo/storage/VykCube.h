#pragma once
// The CUBE grid driver: runs the CUBE estimator over the soundings of a terrain model, optionally
// inside a polygon, and hands the reconstructed surface node by node to a point writer.
//
// One estimator grid over a whole survey would be too large, so the survey's extent (snapped
// outward to whole cells) is cut into parts of at most 128 x 128 cells, each with a two-cell
// overlap on every side, visited in Z order; every part gets a fresh estimator grid, released
// before the next part starts, and only its inner nodes (two nodes in from its border) are
// written, so neighbouring parts write every node once.
//
// Threads: by default everything runs on the caller's thread. With SetWorkerThreads above 1 (or
// 0: one per processor) the parts are estimated on worker threads, and the caller's thread alone
// calls the writer, in Z order, with calls identical to the single-thread run. Who reads the
// soundings:
// - the workers (the default), each through a read-only model of its own opened on the model's
//   file (the terrain model is single-threaded), when the file holds exactly what the caller's
//   model holds (no unsaved changes: HasUnsavedChanges) and no filter hook is set (hooks are
//   not known to be safe on several threads and may ask the user); automatic: one worker per
//   processor, the caller's thread only writing;
// - otherwise, or with SetWorkerReading(false), the caller's thread, through the caller's model,
//   handing each part's soundings to a worker (a filter hook is then offered the soundings on
//   the caller's thread, in the order of the single-thread run); automatic: one worker per
//   processor but the caller's.
// A worker ends as soon as no part is left to take, so the memory of its estimator and its model
// goes back while the others finish.
// Only for writers that leave the model alone (the exports): a writer that changes soundings in
// EndPart (the cube surface filter) must run on one thread, since the next, overlapping part has
// to see those changes when it is read.

#include <cstdint>
#include <vector>

#include "CubeEngine.h"
#include "IProgress.h"
#include "RealPolygon.h"
#include "RealRect.h"
#include "VykCubePointWriter.h"

namespace VYK::ZLD2 {
class CZLD;
class CZLDIteratorFilter;
}  // namespace VYK::ZLD2

namespace Vyk {

class VykCube {
 public:
  static constexpr int kPartCells = 128;  // cells of a part, each way, without the overlap
  static constexpr int kOverlap = 2;      // overlap cells on every side
  // Most parts a run takes on (2.7e11 cells): beyond, the cell size is absurd for the survey.
  static constexpr double kMostParts = 1 << 24;

  // Horizontal and vertical TPE (95 % limits) to standard deviations: the 95 % radius of a
  // circular bivariate normal and the 95 % point of a normal.
  static constexpr double kHorizontalTpeScale = 2.44774794454;
  static constexpr double kVerticalTpeScale = 1.95996428539;

  VykCube() = default;
  virtual ~VykCube() = default;
  VykCube(const VykCube&) = delete;
  VykCube& operator=(const VykCube&) = delete;

  void SetCellSize(double size) { m_cell = size; }
  // maximum: hypotheses passed per node; taken only from 2 to 255 (default 3).
  void SetHypothesisExport(bool withHypotheses, int maximum);
  void SetCubeSettings(const CubeSettings& settings) { m_engine.SetSettings(settings); }
  // The sounding filter offered every sounding (not owned; null for none).
  void SetFilter(VYK::ZLD2::CZLDIteratorFilter* filter) { m_filter = filter; }
  // 1: everything on the caller's thread (the default); n > 1: n worker threads estimate the
  // parts (and read them, where they can) while the caller's thread writes; 0: one worker per
  // processor (one fewer when the caller's thread reads).
  void SetWorkerThreads(int threads) { m_threads = threads < 0 ? 1 : threads; }

  // Runs the estimator over the model (inside the polygon when not null) into the writer,
  // reporting "Cubing %d of %d parts" per part; a stop asked through the progress ends the run
  // after the current part. False, before any writer call, for a cell size that is not above 0,
  // a closed model or a survey too large for the part layout; false after End when a part's
  // estimator could not be made, an estimator failed, a writer call returned false, or the run
  // was stopped. A damaged model raises the iterator's Vyk::File::FormatError (End not called).
  bool Run(VYK::ZLD2::CZLD& model, const CRealPolygon* polygon, CVykCubePointWriter& writer,
           IProgress* progress);

  // The part layout of a survey extent: the area snapped outward to whole cells (west and south
  // down, east and north up, at least one cell each way), the part counts and each part's size
  // in nodes (cells plus the overlap). False when the cell size is not above 0 or the extent or
  // the layout is unusable.
  struct sLayout {
    CRealRectPosUp area;
    int across = 0, down = 0;
    int columns = 0, rows = 0;
  };
  static bool ComputeLayout(double minX, double minY, double maxX, double maxY, double cell, sLayout& layout);
  // The parts of an across x down array in Z order: 2 x 2 blocks, then blocks of them, doubling,
  // positions outside the array skipped. Each entry: (column p, row q).
  static std::vector<std::pair<int, int>> ZOrder(int across, int down);

  // Lets the workers read their own parts where they can (see the threads note above); on by
  // default, false keeps the reading on the caller's thread.
  void SetWorkerReading(bool on) { m_workerReading = on; }
  // True when the workers of the last run read their parts through models of their own; false
  // after a run on one thread or with the caller reading.
  bool WorkersReadLastRun() const { return m_workersRead; }

  int GetPartsAcross() const { return m_layout.across; }
  int GetPartsDown() const { return m_layout.down; }
  int GetPartColumns() const { return m_layout.columns; }
  int GetPartRows() const { return m_layout.rows; }
  const CRealRectPosUp& GetArea() const { return m_layout.area; }

  // What a part hands the writer; the result of estimating it (internal, declared here so that
  // the worker threads and the caller share it).
  struct sPart;

 private:
  bool RunSingle(VYK::ZLD2::CZLD& model, const CRealPolygon* polygon, CVykCubePointWriter& writer,
                 IProgress* progress, const std::vector<std::pair<int, int>>& order);
  bool RunParallel(VYK::ZLD2::CZLD& model, const CRealPolygon* polygon, CVykCubePointWriter& writer,
                   IProgress* progress, const std::vector<std::pair<int, int>>& order, int threads);
  // Worker reading is asked for and allowed: no filter hook, nothing unsaved in the model.
  bool WorkersMayRead(VYK::ZLD2::CZLD& model) const;
  void PlacePart(sPart& part, int p, int q) const;
  bool PartMeetsPolygon(const sPart& part, const CRealPolygon* polygon) const;
  // Iterates the part's rectangle and calls add(x, y, z, horizontalVariance, verticalVariance)
  // for each usable sounding.
  template <class Add>
  void ReadPart(VYK::ZLD2::CZLD& model, const CRealPolygon* polygon, const sPart& part, Add&& add) const;
  // The fill pass: extracts the engine's surface into the part's output.
  bool FillPart(CubeEngine& engine, sPart& part) const;
  bool FillPartNodes(CubeEngine& engine, sPart& part) const;
  bool WriteNodes(CVykCubePointWriter& writer, const sPart& part) const;
  bool ReportProgress(IProgress* progress, int k, int n) const;

  double m_cell = 0.0;
  bool m_hypotheses = false;
  int m_maxHypotheses = 3;
  int m_threads = 1;
  bool m_workerReading = true;
  bool m_workersRead = false;
  VYK::ZLD2::CZLDIteratorFilter* m_filter = nullptr;
  sLayout m_layout;
  CubeEngine m_engine;
};

}  // namespace Vyk

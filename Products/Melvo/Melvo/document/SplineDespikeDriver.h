#pragma once
// The despike run of the surface-spline filter: cuts the area into partitions of bounded point
// count with the zoom grid's local splitter (layer 0, a target of 16 x the batch size), gathers
// each partition's soundings that the area reader's acceptor accepts, and hands them as one set
// of cells (of the batch size to twice the batch size) to the despike work queue. Workers
// despike in parallel; the run's thread writes every result into the model.
//
// A few rows of partitions are read together in one pass over the model, and each partition
// gets exactly the soundings (and order) its gathering rectangle would gather; the next pass is
// read while every worker is busy, so the workers do not wait for the read.
//
// Progress: before each partition, i / n with the text "Filtering..."; a false answer stops
// the run before the next partition, and the results of every set already handed out are
// still written. Run then returns false, as it does when the queue cannot start its threads or
// a set cannot be despiked (no library handle, out of memory), so the cleaning run reports the
// failure.

#include <cstdint>

#include "GlissanQueue.h"
#include "IProgress.h"
#include "RealPolygon.h"
#include "ZLDPointSplitter.h"

namespace VYK::ZLD2 {
class CZLD;
}  // namespace VYK::ZLD2

namespace Vyk {

class CVYKGrid;

class SplineDespikeDriver {
 public:
  static constexpr const char* kProgressText = "Filtering...";
  static constexpr int kPartitionTargetFactor = 16;

  // None of the objects is owned; all must outlive the driver. A null acceptor accepts every
  // sounding. Initial settings: mask 1, batch size 64, FPSD 1.0, SPSD 1.0, APPR 0.5, no area.
  SplineDespikeDriver(VYK::ZLD2::CZLD& model, VYK::ZLD2::ZLDPointAcceptor* acceptor, CVYKGrid& zoomGrid);

  // Takes the polygon when it has more than two points (soundings outside it are never
  // flagged, partitions outside it never loaded).
  void SetArea(const CRealPolygon& polygon);
  // FPSD and SPSD are taken only within 1.0 to 4.0 (else the previous values stay); a batch
  // size below 3 (cells the library refuses) keeps the previous one; the rest as given.
  void SetParameters(int batchSize, double fpsd, double spsd, double appr, double rovDepth, double verticalReference);
  bool Run(IProgress& progress);

  // What the despike would do to a sample of the run's cells, tried before the run: the cells of
  // up to kTrialPartitions partitions spread over the area, gathered and despiked as the run
  // would, with nothing written. The fit treats the seabed within a cell as a smooth surface of
  // a stiffness set by the depth alone, whatever ground the cell covers: where the soundings lie
  // far apart (a single-beam survey of tracks far apart), a cell spans kilometres of seabed that
  // no such surface follows, and most soundings are rejected, good ones too.
  struct sTrial {
    int64_t tested = 0;      // soundings handed to the despike
    int64_t rejected = 0;    // of them, rejected
    int cells = 0;           // cells despiked
    double cellSpan = 0.0;   // the median over those cells of the longer side of their extent
    double RejectedShare() const { return tested > 0 ? static_cast<double>(rejected) / static_cast<double>(tested) : 0.0; }
  };
  static constexpr int kTrialPartitions = 12;
  // A trial rejecting more than this share finds the method unfit for the survey.
  static constexpr double kUnfitShare = 0.25;
  // False when there is nothing to try (no partition, no cell with soundings enough to fit).
  bool Trial(sTrial& trial) const;
  // The partitions a run visits, in order, without those outside the area, and the rectangle
  // each gathers its soundings with (GatheringRectangles); false when the zoom grid cannot be
  // split (no layer 0). The same cells as a run's come from each partition's
  // ZLDPointSplitter::Run(gather, part, batch size, false) through the same acceptor.
  bool ListPartitions(std::vector<CRealRectPosUp>& parts, std::vector<CRealRectPosUp>& gather, int& skipped) const;
  bool ListPartitions(std::vector<CRealRectPosUp>& parts, int& skipped) const;

  // The queue's item count, worker filter and thread starter (tests and benchmarks).
  void SetQueueOptions(const CGlissanQueue::sOptions& options) { m_queueOptions = options; }
  const sGlissanSettings& GetSettings() const { return m_settings; }
  const sGlissanStatistics& GetStatistics() const { return m_statistics; }
  // Partitions of the last run: listed, and skipped outside the area.
  int GetPartitionCount() const { return m_partitions; }
  int GetSkippedPartitions() const { return m_skipped; }
  // Partitions with soundings handed to the queue in the last run.
  int GetHandedPartitions() const { return m_handed; }
  bool WasStopped() const { return m_stopped; }

 private:
  // Rows of partitions read in one pass over the model.
  static constexpr int kRowsPerPass = 8;
  static std::size_t RowEnd(const std::vector<CRealRectPosUp>& parts, std::size_t first);
  static std::size_t PassEnd(const std::vector<CRealRectPosUp>& parts, std::size_t first);
  void GatherRows(const std::vector<CRealRectPosUp>& parts, std::size_t first, std::size_t end,
                  std::vector<std::vector<VYK::ZLD2::ZLDPoint>>& buckets) const;

  VYK::ZLD2::CZLD& m_model;
  VYK::ZLD2::ZLDPointAcceptor* m_acceptor;
  CVYKGrid& m_grid;
  sGlissanSettings m_settings;
  CGlissanQueue::sOptions m_queueOptions;
  sGlissanStatistics m_statistics;
  int m_partitions = 0, m_skipped = 0, m_handed = 0;
  bool m_stopped = false;
};

}  // namespace Vyk

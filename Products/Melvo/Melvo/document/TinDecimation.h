#pragma once
// TIN decimation: thins a survey to the soundings a triangulated surface needs to stay within a
// vertical tolerance of every sounding, and rejects the rest (cleaning bit 0).
//
// The survey is cut into rectangles; each rectangle's unrejected soundings are triangulated on a
// worker thread by greedy insertion (GreedyTin.h) while the reading thread reads the next
// rectangle. A sounding is inserted while its distance to the surface exceeds its tolerance
// (absolute + |relative x z|); spot soundings (0x0200) always; where every sounding is within
// tolerance but a triangle edge is longer than the maximum link distance, the sounding nearest
// the triangle's centroid is inserted so flat areas keep a mesh no coarser than that distance.
// Workers queue the rejections of their rectangle; only the reading thread writes them into
// the model.

#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "GreedyTin.h"
#include "IProgress.h"
#include "RealRect.h"

namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk {

class CVYKGrid;

// A flag change queued by a worker for the reading thread.
struct sFlagChange {
  uint32_t sectionId = 0;
  uint16_t index = 0;
  uint16_t flags = 0;
};

// The queue of flag changes between the workers and the reading thread.
class CFlagChangeQueue {
 public:
  void Append(std::vector<sFlagChange>& changes);
  // Swaps the queue out under the lock.
  std::vector<sFlagChange> Take();

 private:
  std::mutex m_lock;
  std::vector<sFlagChange> m_changes;
};

// The tolerance tests: a sounding of height z at vertical distance e from the surface is
// outside tolerance when e > absolute + |relative x z|. With a relative tolerance of 0 the
// absolute test alone serves (no product per sounding).
struct CAbsoluteDifferenceSoundingSkip {
  double absolute = 0.5;
  bool Outside(double e, double) const { return e > absolute; }
};
struct CAbsoluteAndRelativeDifferenceSoundingSkip {
  double absolute = 0.5;
  double relative = 0.0;  // fraction, not percent
  bool Outside(double e, double z) const { return e > absolute + std::abs(relative * z); }
};

// The greedy triangulation of one rectangle with the decimation's scoring.
template <class TSkip>
class CDecimationTin : public CGreedyTin {
 public:
  static constexpr double kSpotBonus = 1000000.0;
  static constexpr double kLinkScale = 1e-15;

  CDecimationTin(const TSkip& skip, double maxLinkSquared) : m_skip(skip), m_maxLinkSquared(maxLinkSquared) {}

 protected:
  sScore ScoreTriangle(int tri) override {
    const sTriangle& t = m_t[tri];
    sScore best;
    for (const int q : t.pending) {
      const sTinVertex& v = m_v[q];
      const double e = std::abs(PlaneHeight(t, v.x, v.y) - v.z);
      double s = 0.0;
      if (v.flags & 0x0200)
        s = e + kSpotBonus;
      else if (m_skip.Outside(e, v.z))
        s = e;
      if (s > best.score) best = {q, s};
    }
    if (best.score > 0.0 || t.pending.empty()) return best;
    // All within tolerance: refine triangles with an edge longer than the link distance at the
    // sounding nearest their centroid (the corner sum / 3 in single precision).
    const sTinVertex &a = m_v[t.v[0]], &b = m_v[t.v[1]], &c = m_v[t.v[2]];
    auto sq = [](const sTinVertex& p, const sTinVertex& q) {
      return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
    };
    if (sq(a, b) <= m_maxLinkSquared && sq(b, c) <= m_maxLinkSquared && sq(c, a) <= m_maxLinkSquared) return best;
    const float cx = (static_cast<float>(a.x) + static_cast<float>(b.x) + static_cast<float>(c.x)) / 3.0f;
    const float cy = (static_cast<float>(a.y) + static_cast<float>(b.y) + static_cast<float>(c.y)) / 3.0f;
    double nearest = -1.0;
    for (const int q : t.pending) {
      const double dx = m_v[q].x - cx, dy = m_v[q].y - cy;
      const double d = dx * dx + dy * dy;
      if (nearest < 0.0 || d < nearest) {
        nearest = d;
        best.vertex = q;
      }
    }
    best.score = nearest * kLinkScale;
    return best;
  }

 private:
  TSkip m_skip;
  double m_maxLinkSquared;
};

struct sDecimationSettings {
  double verticalTolerance = 0.5;   // m
  double relativeTolerance = 0.0;   // % of depth
  double maximumLinkDistance = 50.0;  // m
};

// Triangulates one rectangle's soundings and returns the rejections (flags with bit 0 set) of
// the soundings not kept; `accepted` receives the number kept.
std::vector<sFlagChange> DecimateRectangle(std::vector<sTinVertex> vertices, const CRealRectPosUp& rectangle,
                                           const sDecimationSettings& settings, int64_t& accepted);

// The decimation run over a model, rectangle by rectangle.
class CZLDDecimationHelper {
 public:
  CZLDDecimationHelper(VYK::ZLD2::CZLD& model, const sDecimationSettings& settings);
  void SetProgress(IProgress* progress) { m_progress = progress; }

  // The rectangles: the count grid's extent cut by its local splitter over layer 0 with the
  // target count (a quarter of "ViewMaxPointCount" for the filter). False when none results.
  // `counted` (optional) receives the soundings the splitter counted.
  static bool Rectangles(CVYKGrid& countGrid, int64_t targetCount, std::vector<CRealRectPosUp>& out,
                         int64_t* counted = nullptr);

  // The rectangles of a pass over the model: from the count grid (its count field, or its sums
  // where it keeps each cell's count as its sum); without a count grid that counts soundings,
  // from a temporary count grid in a private temporary folder, removed afterwards, that counts
  // every sounding of the model, or with `spotsOnly` its spot soundings.
  static bool PassRectangles(VYK::ZLD2::CZLD& model, CVYKGrid* countGrid, int64_t targetCount, bool spotsOnly,
                             std::vector<CRealRectPosUp>& out);

  // Decimates every rectangle and writes the rejections. False when the progress asked to
  // stop (the rejections of the rectangles finished by then are written, the rest stays as
  // it was) or the model could not write its changed sections.
  bool Run(const std::vector<CRealRectPosUp>& rectangles);

  int64_t GetAccepted() const { return m_accepted; }
  int64_t GetRead() const { return m_read; }
  int64_t GetRejected() const { return m_rejected; }

  // The report beside the survey (extension "trr"), written through a temporary file.
  bool WriteReport(std::string& error) const;
  static std::string ReportText(int64_t total, int64_t accepted, const sDecimationSettings& settings);

 private:
  void WriteQueued();

  VYK::ZLD2::CZLD& m_model;
  sDecimationSettings m_settings;
  IProgress* m_progress = nullptr;
  CFlagChangeQueue m_queue;
  int64_t m_accepted = 0;
  int64_t m_read = 0;
  int64_t m_rejected = 0;
};

}  // namespace Vyk

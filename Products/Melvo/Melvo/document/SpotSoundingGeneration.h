#pragma once
// Spot-sounding generation: the pieces of FilterSoundings (FilterSoundings.h).
//
// - spacing_map: the spacing table, distance by height, linearly interpolated;
// - CSpotSoundingTin: the greedy triangulation (GreedyTin.h) with the spacing test
//   (CSpotSoundingPred): a sounding is taken while it lies at least the spacing of its height
//   from the corners of its triangle and from the far corners of the neighbours; the deepest
//   sounding below its triangle's surface scores highest, the shoalest above it three times;
//   shallow marks always;
// - the sector classification of a spot sounding by the shape of the seabed around it;
// - CZLDSoundingDecimationHelper: the phase-1 and phase-2 runs over the survey's rectangles.

#include <atomic>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "GreedyTin.h"
#include "InterpolateMap.h"
#include "IProgress.h"
#include "RealRect.h"
#include "TinDecimation.h"

namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk {

class CVYKGrid;

// Spot-sounding flag bits.
enum : uint16_t {
  kSpot = 0x0200,
  kSpotDeep = 0x0400,
  kSpotShallow = 0x0800,
  kSpotGolden = 0x1000,
  kSpotSaddle = 0x2000,
  kSpotClassBits = kSpotDeep | kSpotShallow | kSpotSaddle,
  kShallowMark = kSpot | kSpotShallow,  // 0x0A00
};

// A shallow mark: 0x0200 and 0x0800 without 0x2000.
inline bool IsShallowMark(uint16_t flags) { return (flags & (kSpot | kSpotShallow | kSpotSaddle)) == kShallowMark; }

// The spacing table: distance by height, linear between heights, the end values beyond them.
using spacing_map = interpolate_map<double, double>;

// The spacing table with every distance multiplied by `scale`.
spacing_map SpacingTable(double scale);

// The greedy triangulation with the spacing test.
class CSpotSoundingTin : public CGreedyTin {
 public:
  explicit CSpotSoundingTin(const spacing_map& spacing) : m_spacing(spacing) {}
  // Run, with each sounding's spacing looked up once.
  void RunSpaced(std::vector<sTinVertex> vertices, const CRealRectPosUp& rect);

  bool Qualifies(int vertex, int tri) const;
  double Score(int vertex, int tri) const;

  // Accepted soundings (no start corners) after the clean-ups; accepted[i] per sounding.
  std::vector<uint8_t> AcceptedSoundings() const;
  // Removes the triangles touching the start corners.
  void RemoveCornerTriangles();
  // Phase 1: removes thin boundary triangles (an angle below 0.2) until none is left, then
  // every boundary triangle, dropping the corners of its open edges from the accepted ones.
  void TrimBoundary(std::vector<uint8_t>& accepted);
  // Phase 1: the accepted soundings at or above zLimit whose ring of neighbours is all lower
  // with a mean slope above minSlope.
  std::vector<int> ShallowMarks(const std::vector<uint8_t>& accepted, double zLimit, double minSlope) const;

 protected:
  sScore ScoreTriangle(int tri) override;
  bool StillQualifies(int vertex, int tri) override { return Qualifies(vertex, tri); }

 private:
  void Kill(int tri);
  bool Open(int tri, int k) const;  // the edge opposite corner k has no live neighbour

  const spacing_map& m_spacing;
  std::vector<double> m_radius;  // spacing of each sounding's height
};

// Sector statistics around a spot sounding.
struct sSector {
  double smallest = 1.7976931348623157e308;
  double largest = -1.7976931348623157e308;
  double weights = 0.0;
  double weighted = 0.0;
};

// 0 no relief (or empty), 1 the spot lies above the sector, 2 below, 3 level.
int SectorCode(const sSector& sector, double z, double r);
// The sector (0..7) of neighbour (qx, qy) seen from (x, y).
int SectorOf(double x, double y, double qx, double qy);
// The class (0..5) whose pattern best matches the codes, -1 below the minimum score 3.0;
// `score` receives the best score.
int ClassifySectors(const int codes[8], float& score);
// The class bits of a class (-1: none).
uint16_t ClassBits(int cls);

// A phase of the spot-sounding decimation over the survey.
struct sSpotSettings {
  double zLimit = -50.0;     // height limit: -(depth limit)
  double minSlope = 0.1;
  int64_t maxPoints = 0;     // N: ViewMaxPointCount / 2
};

class CZLDSoundingDecimationHelper {
 public:
  CZLDSoundingDecimationHelper(VYK::ZLD2::CZLD& model, const spacing_map& spacing, const sSpotSettings& settings);
  void SetProgress(IProgress* progress) { m_progress = progress; }

  // One phase (1 or 2; anything else raises std::logic_error "Phase must be 1 or 2") over the
  // rectangles of the count grid. False when the progress asked to stop (the rectangles done
  // by then are written).
  bool Run(CVYKGrid& countGrid, int phase);
  // The same over given rectangles.
  bool Run(const std::vector<CRealRectPosUp>& rectangles, int phase);

  int64_t GetAccepted() const { return m_accepted; }
  int64_t GetRead() const { return m_read; }
  // The margins used by the last run, per rectangle.
  const std::vector<double>& GetMargins() const { return m_margins; }

  // The flag changes of one rectangle's soundings (the worker's work), in queue order.
  static std::vector<sFlagChange> Rectangle(std::vector<sTinVertex> vertices, const CRealRectPosUp& grown,
                                            const CRealRectPosUp& own, double margin, int phase,
                                            const spacing_map& spacing, const sSpotSettings& settings,
                                            int64_t& accepted);

 private:
  double Margin(const CRealRectPosUp& rect);
  void WriteQueued();

  VYK::ZLD2::CZLD& m_model;
  const spacing_map& m_spacing;
  sSpotSettings m_settings;
  IProgress* m_progress = nullptr;
  CFlagChangeQueue m_queue;
  int64_t m_accepted = 0;
  int64_t m_read = 0;
  std::vector<double> m_margins;
};

}  // namespace Vyk

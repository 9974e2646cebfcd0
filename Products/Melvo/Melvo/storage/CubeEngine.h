#pragma once
// The CUBE engine of one part of a survey: an estimator grid (Cube.h) with its parameter record,
// built from the user's settings block, fed one sounding at a time, and read back as a result
// grid and per-node hypothesis lists. The grid driver (VykCube.h) makes a fresh engine grid for
// every part; an engine belongs to one thread at a time.

#include <cstdint>
#include <vector>

#include "Cube.h"

namespace Vyk {

// The user's CUBE settings, as the cube export dialogs edit them. A value outside its range
// leaves the estimator's own default (Cube.h) in the parameter record.
struct CubeSettings {
  int method = 0;                  // 0 prior, 2 posterior, 3 predicted surface, else likelihood
  int confidence = 2;              // 0: scale 1.0, 1: 1.69, 3: 2.56, else 1.96 (95 %)
  double distanceExponent = 2.0;   // 1 to 10
  int queueLength = 7;             // 3 to 101
  double discount = 1.0;           // 0.8 to 1.0
  double bayesOffset = 4.0;        // 0.1 to 10
  double bayesThreshold = 0.135;   // 0.001 to 10
  int runLengthLimit = 5;          // 1 to 10
  double minContext = 3.0;         // 0 to 1000 nodes
  double maxContext = 8.0;         // 0 to 3000 nodes
  double blunderMin = 10.0;        // 1 to 1000
  double blunderFraction = 0.25;   // 0 to 1
  double blunderScalar = 3.0;      // 0 to 10
  double captureDistance = 5.0;    // percent of the depth, 1 to 100

  // Writes the settings into a parameter record made by cube_param_init.
  void ApplyTo(sCubeParam& param) const;
};

struct sCubeResultNode {
  int column = 0, row = 0;
  double x = 0.0, y = 0.0;
  float depth = 0.0f, uncertainty = 0.0f, ratio = 0.0f;
  int count = 0;  // hypotheses holding soundings
};

// The reconstructed surface of one part: rows x columns values per surface, row-major, row 0 at
// the origin's y (rows run southward).
struct CubeResultGrid {
  int columns = 0, rows = 0;
  double originX = 0.0, originY = 0.0, spacing = 0.0;
  std::vector<float> depth, uncertainty, ratio, count;
  float noData = 0.0f;

  // True when the node holds a reconstructed depth (no value is the no-data value).
  bool GetNode(int column, int row, sCubeResultNode& node) const;
};

// One hypothesis of a node, as the writers receive it.
struct sCubeHypothesisInfo {
  double depth = 0.0;
  int count = 0;  // soundings
  double uncertainty = 0.0;
};

class CubeEngine {
 public:
  CubeEngine() = default;
  ~CubeEngine() { Clear(); }
  CubeEngine(const CubeEngine&) = delete;
  CubeEngine& operator=(const CubeEngine&) = delete;

  void SetSettings(const CubeSettings& settings) { m_settings = settings; }
  const CubeSettings& GetSettings() const { return m_settings; }

  // A fresh estimator grid of columns x rows nodes `spacing` apart (IHO order 3, the settings
  // applied); false when it cannot be made. Anything held before is released first; a grid of
  // the same shape is emptied and reused (the same state as a new one).
  bool Init(double spacing, int columns, int rows);
  void SetOrigin(double x, double y) {
    m_originX = x;
    m_originY = y;
  }
  // One sounding with its horizontal and vertical variances (m^2). False when the estimator
  // failed (it printed why) or the engine has no grid.
  bool AddSounding(double x, double y, double z, double horizontalVariance, double verticalVariance);
  // Flushes the queues when soundings arrived since the last flush and fills the result.
  bool Extract(CubeResultGrid& result);
  // The node's hypotheses sorted by uncertainty, smallest first (equal ones newest first).
  bool GetHypotheses(int column, int row, std::vector<sCubeHypothesisInfo>& out);
  // Releases the grid and the parameter record and zeroes the counters.
  void Clear();

  int64_t GetOffered() const { return m_offered; }
  int64_t GetInserted() const { return m_inserted; }
  const sCubeParam* GetParam() const { return m_param; }
  // The estimator grid (null before Init): for inspection.
  sCubeGrid* GetGrid() const { return m_grid; }

 private:
  double m_spacing = 0.0;
  double m_originX = 0.0, m_originY = 0.0;
  int64_t m_offered = 0, m_inserted = 0;
  sCubeGrid* m_grid = nullptr;
  sCubeParam* m_param = nullptr;
  CubeSettings m_settings;
  bool m_unflushed = false;
};

}  // namespace Vyk

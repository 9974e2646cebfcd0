#pragma once
// CUBE, the Combined Uncertainty and Bathymetry Estimator (Calder and Mayer, 2003): soundings that
// carry a horizontal and a vertical variance are spread over a regular grid of estimation nodes.
// Each node keeps a short queue, sorted by depth, that holds soundings back and filters outliers,
// and a list of depth hypotheses, each tracked by a scalar Kalman filter and monitored with Bayes
// factors; a sounding that no hypothesis explains opens a new one. Reconstruction picks one
// hypothesis per node by one of four disambiguation methods and reports its depth, its
// uncertainty at the confidence scale, and a hypothesis-strength ratio (0 strong .. 5 weak).
//
// The module is C in style: plain records, free functions that return 1 for success and 0 (or
// null) for failure, memory from the C heap. Every failure writes one message to standard error,
// prefixed "<module>: " ("cube", "cube_grid", "cube_node", "mapsheet", "errmod"). Records made
// here are released by their release functions, also after a failure.
//
// Threads: a grid and a parameter record belong to one thread at a time; separate grids may be
// used on separate threads at once.
//
// Node (column, row) lies at x = x0 + column * dx, y = y0 - row * dy for the origin (x0, y0) that
// each call takes: rows run southward.

#include <cstdint>

// Writes "<module>: " and the formatted message to standard error, in one piece.
void cube_log(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));

// --- no-data values ---------------------------------------------------------------------------

enum MapsheetDataType {
  MAPSHEET_U8 = 0,   // 255
  MAPSHEET_U16 = 1,  // 65535
  MAPSHEET_S32 = 2,  // the largest int32
  MAPSHEET_F32 = 3,  // the largest finite float: the estimator's no-data value
  MAPSHEET_F64 = 4,  // the largest finite double
};

// Stores the no-data value of `type` at `value` (which must hold a value of that type). An
// unknown type prints its message and returns 0, `value` untouched.
int mapsheet_get_invalid(int type, void* value);

// --- IHO survey orders ------------------------------------------------------------------------

// The fixed term a (m) and the depth-dependent term b of the vertical uncertainty limit of an
// IHO survey order 0 to 3; another order prints its message and returns 0.
int errmod_get_iho_limits(int order, double& a, double& b);

// --- parameters -------------------------------------------------------------------------------

enum CubeDisambiguation {
  CUBE_PRIOR = 0,       // the hypothesis with the most soundings
  CUBE_LIKELIHOOD = 1,  // closest to the nearest node with a single hypothesis
  CUBE_POSTERIOR = 2,   // most soundings, weighted by closeness to that node
  CUBE_PREDICTED = 3,   // closest to the node's own guide surface
};

struct sCubeParam {
  float noData;                    // no-data value (MAPSHEET_F32)
  int method;                      // CubeDisambiguation
  double distanceExponent;         // variance growth with distance
  double inverseDistanceExponent;  // radius of influence
  double spacing;                  // node spacing, min(dx, dy)
  double varianceScale;            // spacing ^ -distanceExponent
  double iho_a2, iho_b2;           // squares of the IHO terms
  int queueLength;                 // node queue (median filter) length
  float quotientLimit;             // outlier limit of the queue's quotient test
  float discount;                  // Kalman discount factor (1: a static seabed)
  float bayesOffset;               // tau
  float bayesThreshold;            // below: an outlier
  int runLengthLimit;              // most soundings in a run below Bayes factor 1
  float minContext, maxContext;    // ring radii (nodes) searched for a guide node
  float confidenceScale;           // uncertainty = scale * sqrt(variance)
  float blunderMin, blunderFraction, blunderScalar;  // guide-depth blunder limit
  float captureScale;              // capture distance: max(0.5, |depth| * scale)
};

// A parameter record for IHO survey order `order` and node spacing min(dx, dy), filled with the
// defaults; null on failure. Released by cube_free.
sCubeParam* cube_param_init(int order, double dx, double dy);
void cube_free(sCubeParam* param);

// --- soundings, nodes, grids ------------------------------------------------------------------

struct sCubeSounding {
  double x, y;
  float depth;
  float guideDepth;          // guide surface at the sounding, 0 for none
  float verticalVariance;    // m^2
  float horizontalVariance;  // m^2
};

struct sCubeQueueEntry {
  float depth;
  float variance;
};

struct sCubeHypothesis {
  double estimate, variance;                    // current
  double predictedEstimate, predictedVariance;  // for the next sounding
  double cumulativeBayes;                       // starts 1.0
  uint16_t sequenceLength;                      // run below Bayes factor 1, starts 0
  uint16_t number;                              // previous head's number + 1, or 1
  uint32_t soundings;                           // starts 1
  sCubeHypothesis* next;
};

struct sCubeNode {
  sCubeQueueEntry* queue;  // null until the first sounding
  int queued;
  int capacity;            // the queue length the queue was made for
  sCubeHypothesis* hypotheses;  // newest first
  sCubeHypothesis* nominated;   // a hypothesis chosen by hand; cleared when data arrive
  float guideDepth, guideVariance;  // no-data unless a guide surface was given
  int diagnostics;
};

// Where a grid's queues and hypotheses come from: its own store, emptied with the grid.
struct sCubeBlocks;

enum CubeCacheMode { CUBE_CACHE_DEPTH = 0, CUBE_CACHE_UNCERTAINTY = 1, CUBE_CACHE_COUNT = 2, CUBE_CACHE_RATIO = 3 };

struct sCubeGrid {
  int columns, rows;
  float dx, dy;
  float* cache;       // rows x columns, row-major
  sCubeNode* nodes;   // rows x columns, row-major
  int cacheMode;      // CubeCacheMode: which surface the cache holds
  sCubeBlocks* blocks;  // the nodes' queues and hypotheses
};

// A grid of columns x rows nodes, dx and dy apart; null on failure (non-positive or too large
// sizes fail like an allocation). Released by cube_grid_release.
sCubeGrid* cube_grid_alloc(int columns, int rows, double dx, double dy, int cacheMode);
// Frees the cache, every node's queue and hypotheses, and the grid.
void cube_grid_release(sCubeGrid* grid);
// Frees every node's queue and hypotheses and returns nodes and cache to the state
// cube_grid_alloc gives them: the grid is as a fresh one of its size, its memory kept.
void cube_grid_reset(sCubeGrid* grid);

// Spreads n soundings over the nodes within their radius of influence; `inserted` receives the
// number of node insertions. 0 on the first node failure (soundings before it stay inserted).
int cube_grid_insert(sCubeGrid* grid, const sCubeParam* param, const sCubeSounding* soundings, int n, double x0,
                     double y0, int& inserted);
// Sends every queued sounding to the hypotheses and empties the queues; the cache becomes NaN.
int cube_grid_flush(sCubeGrid* grid, const sCubeParam* param);
// Depth, uncertainty and ratio per node (rows x columns, row-major; each array may be null);
// the no-data value where a node holds no hypothesis.
int cube_grid_extract(sCubeGrid* grid, const sCubeParam* param, float* depth, float* uncertainty, float* ratio);
// Per node the number of hypotheses holding soundings, as a float, or the no-data value.
int cube_grid_hypothesis_counts(sCubeGrid* grid, const sCubeParam* param, float* counts);

struct sHypoEntry {
  double depth;
  double uncertainty;  // confidence scale * sqrt(variance)
  int soundings;       // the hypothesis's whole count (at most INT32_MAX)
};

struct HypoArray {
  double x, y;        // the node's position
  int count;          // entries: the hypotheses holding soundings, newest first
  sHypoEntry* entries;
  int best;           // the entry that method 0 chooses, or -1
};

// The hypotheses of node (column, row); null on failure. Released by cube_hypo_array_free.
HypoArray* cube_grid_enumerate(sCubeGrid* grid, const sCubeParam* param, int column, int row, double x0, double y0);
void cube_hypo_array_free(HypoArray* array);
// The same hypotheses of node (column, row) without a record made for them: the first `room` into
// entries (newest first), returning how many the node holds (more than room: the rest is not
// written), or -1 for a cell outside the grid.
int cube_grid_node_hypotheses(const sCubeGrid* grid, const sCubeParam* param, int column, int row, sHypoEntry* entries,
                              int room);

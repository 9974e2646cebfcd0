// CUBE estimator: the grid of nodes, each node's queue and hypotheses, and the reconstruction.
// See Cube.h for the model; the comments here say how each step works.

#include "Cube.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <limits>
#include <new>
#include <vector>

void cube_log(const char* module, const char* format, ...) {
  // One locked piece, so messages of grids on several threads do not interleave.
  flockfile(stderr);
  std::fprintf(stderr, "%s: ", module);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  funlockfile(stderr);
}

int mapsheet_get_invalid(int type, void* value) {
  switch (type) {
    case MAPSHEET_U8: *static_cast<uint8_t*>(value) = 255; return 1;
    case MAPSHEET_U16: *static_cast<uint16_t*>(value) = 65535; return 1;
    case MAPSHEET_S32: *static_cast<int32_t*>(value) = INT32_MAX; return 1;
    case MAPSHEET_F32: *static_cast<float*>(value) = FLT_MAX; return 1;
    case MAPSHEET_F64: *static_cast<double*>(value) = DBL_MAX; return 1;
    default:
      cube_log("mapsheet", "internal: error: unknown data type (%d) in call to mapsheet_get_invalid().\n", type);
      return 0;
  }
}

// The small blocks of a grid's nodes (queues and hypotheses) come from the grid's own store:
// blocks are cut in turn from chunks of kChunkBytes; a block freed goes to a free list of its
// size for the next block of that size (a flushed queue becomes the node's next hypothesis), and
// emptying the grid forgets every block at once, so the chunks are cut again from their start
// and each part's nodes lie in the order they were made, as in a fresh heap. Emptying a grid
// thus never walks its nodes' hypothesis lists, and a block carries no header: its size is
// known wherever it is freed. The C heap would otherwise grow a thread's heap a page at a time
// for the blocks (one address-space change each, which every thread of the process waits on)
// and give the emptied top back after every part. The chunks go back to the C heap with the
// grid. Blocks larger than kLargest (queues far longer than any setting allows) come from the C
// heap, listed so that emptying the grid frees them.
struct sCubeBlocks {
  static constexpr std::size_t kGranule = 8;
  static constexpr std::size_t kLargest = 1024;  // bytes; larger blocks come from malloc
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

  sCubeBlocks() = default;
  sCubeBlocks(const sCubeBlocks&) = delete;
  sCubeBlocks& operator=(const sCubeBlocks&) = delete;
  ~sCubeBlocks() {
    FreeLarge();
    for (void* chunk : chunks) std::free(chunk);
  }

  // Size classes in granules; 0 stands for none (a request of 0 bytes takes one granule).
  static std::size_t ClassOf(std::size_t bytes) { return (std::max<std::size_t>(bytes, 1) + kGranule - 1) / kGranule; }

  void* Allocate(std::size_t bytes) {
    const std::size_t cls = ClassOf(bytes);
    if (cls * kGranule > kLargest) return AllocateLarge(bytes);
    if (void* block = freeLists[cls]) {
      freeLists[cls] = *static_cast<void**>(block);
      return block;
    }
    const std::size_t size = cls * kGranule;
    if (left < size && !NextChunk()) return nullptr;
    void* block = next;
    next += size;
    left -= size;
    return block;
  }

  void Free(void* block, std::size_t bytes) {
    if (!block) return;
    const std::size_t cls = ClassOf(bytes);
    if (cls * kGranule > kLargest) {
      FreeLargeBlock(block);
      return;
    }
    *static_cast<void**>(block) = freeLists[cls];
    freeLists[cls] = block;
  }

  // Every block forgotten; the chunks kept and cut again from the first.
  void Reset() {
    FreeLarge();
    std::fill(std::begin(freeLists), std::end(freeLists), nullptr);
    current = 0;
    next = chunks.empty() ? nullptr : static_cast<char*>(chunks[0]);
    left = chunks.empty() ? 0 : kChunkBytes;
  }

 private:
  // Moves to the next chunk, made when there is none; false when no memory can be had.
  bool NextChunk() {
    if (next && current + 1 < chunks.size()) {
      next = static_cast<char*>(chunks[++current]);
      left = kChunkBytes;
      return true;
    }
    void* chunk = std::malloc(kChunkBytes);
    if (!chunk) return false;
    try {
      chunks.push_back(chunk);
    } catch (...) {
      std::free(chunk);
      return false;
    }
    current = chunks.size() - 1;
    next = static_cast<char*>(chunk);
    left = kChunkBytes;
    return true;
  }

  void* AllocateLarge(std::size_t bytes) {
    void* block = std::malloc(bytes);
    if (!block) return nullptr;
    try {
      large.push_back(block);
    } catch (...) {
      std::free(block);
      return nullptr;
    }
    return block;
  }

  void FreeLargeBlock(void* block) {
    auto at = std::find(large.begin(), large.end(), block);
    if (at == large.end()) return;
    std::free(block);
    *at = large.back();
    large.pop_back();
  }

  void FreeLarge() {
    for (void* block : large) std::free(block);
    large.clear();
  }

  void* freeLists[kLargest / kGranule + 1] = {};  // each freed block holds the next one's address
  std::vector<void*> chunks;
  std::size_t current = 0;  // the chunk `next` cuts from
  char* next = nullptr;
  std::size_t left = 0;
  std::vector<void*> large;  // blocks above kLargest, from malloc
};

namespace {

float NoData() {
  float v;
  mapsheet_get_invalid(MAPSHEET_F32, &v);
  return v;
}

// The IHO survey orders: fixed term a (m) and depth-dependent term b. Order 0 keeps a = 0.2,
// which the estimator has always used (the driver asks for order 3 only).
struct sIhoOrder {
  double a, b;
};
constexpr sIhoOrder kIhoOrders[] = {{0.2, 0.0075}, {0.5, 0.013}, {1.0, 0.023}, {1.0, 0.023}};

}  // namespace

int errmod_get_iho_limits(int order, double& a, double& b) {
  if (order < 0 || order > 3) {
    cube_log("errmod", "error: IHO survey order (%d) not known.\n", order);
    return 0;
  }
  a = kIhoOrders[order].a;
  b = kIhoOrders[order].b;
  return 1;
}

sCubeParam* cube_param_init(int order, double dx, double dy) {
  auto* p = static_cast<sCubeParam*>(std::calloc(1, sizeof(sCubeParam)));
  if (!p) {
    cube_log("cube", "failed allocating CUBE workspace.\n");
    return nullptr;
  }
  double a = 0.0, b = 0.0;
  if (!errmod_get_iho_limits(order, a, b)) {
    std::free(p);
    return nullptr;
  }
  p->noData = NoData();
  p->method = CUBE_LIKELIHOOD;
  p->distanceExponent = 2.0;
  p->inverseDistanceExponent = 0.5;
  p->spacing = dx < dy ? dx : dy;
  p->varianceScale = std::pow(p->spacing, -p->distanceExponent);
  p->iho_a2 = a * a;
  p->iho_b2 = b * b;
  p->queueLength = 11;
  p->quotientLimit = 30.0f;
  p->discount = 1.0f;
  p->bayesOffset = 4.0f;
  p->bayesThreshold = 0.135f;
  p->runLengthLimit = 5;
  p->minContext = static_cast<float>(5.0 / p->spacing);
  p->maxContext = static_cast<float>(10.0 / p->spacing);
  p->confidenceScale = 1.96f;
  p->blunderMin = 10.0f;
  p->blunderFraction = 0.25f;
  p->blunderScalar = 3.0f;
  p->captureScale = 0.05f;
  return p;
}

void cube_free(sCubeParam* param) { std::free(param); }

// ============================================================================================
// Nodes: hypotheses
// ============================================================================================

namespace {

sCubeHypothesis* NewHypothesis(sCubeBlocks& blocks, sCubeNode* node, double depth, double variance) {
  auto* h = static_cast<sCubeHypothesis*>(blocks.Allocate(sizeof(sCubeHypothesis)));
  if (!h) return nullptr;
  h->estimate = h->predictedEstimate = depth;
  h->variance = h->predictedVariance = variance;
  h->cumulativeBayes = 1.0;
  h->sequenceLength = 0;
  h->number = node->hypotheses ? static_cast<uint16_t>(node->hypotheses->number + 1) : 1;
  h->soundings = 1;
  h->next = node->hypotheses;
  node->hypotheses = h;
  return h;
}

// One sounding (depth, variance) into the node's hypotheses: the closest hypothesis, in
// standard deviations of the prediction, either absorbs it (Kalman update) or, when the Bayes
// factor monitor calls it an outlier or the run of weak factors grows too long, a new hypothesis
// starts from it.
int UpdateHypotheses(sCubeBlocks& blocks, sCubeNode* node, const sCubeParam* p, double depth, double variance) {
  if (!node->hypotheses) {
    if (!NewHypothesis(blocks, node, depth, variance)) {
      cube_log("cube_node", "error: failed to add new depth hypothesis (initialisation).\n");
      return 0;
    }
    return 1;
  }
  sCubeHypothesis* best = nullptr;
  double bestError = std::numeric_limits<double>::infinity();
  for (sCubeHypothesis* h = node->hypotheses; h; h = h->next) {
    const double e = std::fabs(depth - h->predictedEstimate) / std::sqrt(variance + h->predictedVariance);
    if (!best || e < bestError) {
      best = h;
      bestError = e;
    }
  }
  // Bayes factor monitor.
  const double tau = p->bayesOffset;
  const double e = (depth - best->predictedEstimate) / std::sqrt(variance + best->predictedVariance);
  const double factor = std::exp(0.5 * (tau * tau - 2.0 * tau * std::fabs(e)));
  bool accepted = false;
  if (factor >= p->bayesThreshold) {
    if (best->cumulativeBayes >= 1.0)
      best->sequenceLength = 1;
    else
      ++best->sequenceLength;
    best->cumulativeBayes = (best->cumulativeBayes < 1.0 ? best->cumulativeBayes : 1.0) * factor;
    accepted = best->cumulativeBayes >= p->bayesThreshold && best->sequenceLength <= p->runLengthLimit;
  }
  if (accepted) {
    ++best->soundings;
    const double prior = best->predictedVariance;
    const double gain = prior / (variance + prior);
    const double estimate = best->predictedEstimate + gain * (depth - best->predictedEstimate);
    const double oldVariance = best->variance;
    best->estimate = best->predictedEstimate = estimate;
    best->variance = variance * prior / (variance + prior);
    best->predictedVariance = best->variance + (1.0 - p->discount) * oldVariance / p->discount;
    return 1;
  }
  best->cumulativeBayes = 1.0;
  best->sequenceLength = 0;
  if (!NewHypothesis(blocks, node, depth, variance)) {
    cube_log("cube_node", "error: failed to add new depth hypothesis (intervention).\n");
    return 0;
  }
  return 1;
}

// ============================================================================================
// Nodes: the queue
// ============================================================================================

// The quotient test: removes the entries that lie too far from the queue's mean for its spread.
// Below three entries the statistic is undefined (it divides by (n-1)^2 - 1 and n - 2); nothing
// is removed then.
void QuotientTest(sCubeNode* node, const sCubeParam* p) {
  const int n = node->queued;
  if (n < 3) return;
  double sum = 0.0, sumSq = 0.0;
  for (int i = 0; i < n; ++i) {
    const double d = node->queue[i].depth;
    sum += d;
    sumSq += d * d;
  }
  const double mean = sum / n;
  const double spread = sumSq - sum * sum / n;
  const double s2 = (n - 1) * spread / ((n - 1.0) * (n - 1.0) - 1.0);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const double dev2 = (node->queue[i].depth - mean) * (node->queue[i].depth - mean);
    const double denominator = s2 - dev2 / (n - 2);
    // In exact arithmetic the denominator is never negative and reaches 0 only for an entry
    // that holds all the spread: q is infinite then. Rounding may leave it a hair below 0.
    const bool outlier = denominator > 0.0 ? dev2 / denominator > p->quotientLimit : dev2 > 0.0;
    if (!outlier) node->queue[kept++] = node->queue[i];
  }
  node->queued = kept;
}

// Queue insertion: sorted by depth, largest first; a full queue releases its median to the
// hypotheses before the new entry takes its place.
int QueueInsert(sCubeBlocks& blocks, sCubeNode* node, const sCubeParam* p, float depth, float variance) {
  if (!node->queue) {
    const int capacity = p->queueLength;
    node->queue = static_cast<sCubeQueueEntry*>(blocks.Allocate(sizeof(sCubeQueueEntry) * static_cast<std::size_t>(capacity)));
    if (!node->queue) {
      cube_log("cube_node", "failed to allocate node queue (length %d).\n", capacity);
      return 0;
    }
    node->queued = 0;
    node->capacity = capacity;
  }
  const int capacity = node->capacity;
  const bool full = node->queued >= capacity;
  sCubeQueueEntry median{};
  if (full) {
    const int m = capacity / 2;
    median = node->queue[m];
    std::memmove(node->queue + m, node->queue + m + 1, sizeof(sCubeQueueEntry) * static_cast<std::size_t>(node->queued - m - 1));
    --node->queued;
  }
  int at = 0;
  while (at < node->queued && node->queue[at].depth > depth) ++at;
  std::memmove(node->queue + at + 1, node->queue + at, sizeof(sCubeQueueEntry) * static_cast<std::size_t>(node->queued - at));
  node->queue[at] = {depth, variance};
  ++node->queued;
  if (full) {
    if (!UpdateHypotheses(blocks, node, p, median.depth, median.variance)) return 0;
    const sCubeQueueEntry& first = node->queue[0];
    const sCubeQueueEntry& last = node->queue[node->queued - 1];
    if (first.depth - 2.56 * std::sqrt(first.variance) > last.depth + 2.56 * std::sqrt(last.variance))
      QuotientTest(node, p);
  }
  return 1;
}

// Empties the queue into the hypotheses, from the middle outwards: the entries nearest the
// median go first and so seed the hypotheses.
int FlushNode(sCubeBlocks& blocks, sCubeNode* node, const sCubeParam* p) {
  if (!node->queue) return 1;
  int ok = 1;
  if (node->queued > 0) {
    QuotientTest(node, p);
    const int n = node->queued;
    int index = n % 2 ? n / 2 : n / 2 - 1;
    int step = 1, direction = n % 2 ? -1 : 1;
    while (index >= 0 && index < n) {
      if (!UpdateHypotheses(blocks, node, p, node->queue[index].depth, node->queue[index].variance)) {
        ok = 0;
        break;
      }
      index += direction * step;
      ++step;
      direction = -direction;
    }
  }
  blocks.Free(node->queue, sizeof(sCubeQueueEntry) * static_cast<std::size_t>(node->capacity));
  node->queue = nullptr;
  node->queued = 0;
  node->capacity = 0;
  return ok;
}

// A node without data; the grid's blocks store is emptied apart.
void InitNode(sCubeNode* node, float noData) {
  node->queue = nullptr;
  node->queued = 0;
  node->capacity = 0;
  node->hypotheses = nullptr;
  node->nominated = nullptr;
  node->guideDepth = node->guideVariance = noData;
  node->diagnostics = 0;
}

// std::fmax and std::fmin for the per-sounding and per-node steps, inline (the library's are a
// call each): the larger (smaller) number, or the other one where one is NaN. They would differ
// from the library's only on zeros of opposite sign, which none of their uses compares.
inline double MaxOf(double a, double b) { return a >= b || b != b ? a : b; }
inline double MinOf(double a, double b) { return a <= b || b != b ? a : b; }

// d ^ exponent; the usual exponent 2 is the squared distance itself.
inline double DistancePower(const sCubeParam* p, double distance, double distance2) {
  return p->distanceExponent == 2.0 ? distance2 : std::pow(distance, p->distanceExponent);
}

// One sounding at distance `distance` (squared: distance2) from the node.
int InsertIntoNode(sCubeBlocks& blocks, sCubeNode* node, const sCubeParam* p, const sCubeSounding& s, double distance, double distance2,
                   double nodeX, double nodeY) {
  double depth = s.depth;
  double target = depth;
  const bool guided = node->guideDepth != p->noData;
  if (guided) {
    const double g = node->guideDepth;
    target = g;
    double limit = g - p->blunderMin;
    limit = MinOf(limit, g - std::fabs(g) * p->blunderFraction);
    limit = MinOf(limit, g - p->blunderScalar * std::sqrt(static_cast<double>(node->guideVariance)));
    if (depth < limit) return 1;  // a blunder against the guide surface
  }
  if (distance > MaxOf(0.5, std::fabs(target) * p->captureScale)) return 1;  // beyond capture
  const double variance = (DistancePower(p, distance, distance2) * p->varianceScale + 1.0) *
                          static_cast<double>(s.verticalVariance);
  if (guided && s.guideDepth != 0.0f) depth += node->guideDepth - s.guideDepth;
  if (!QueueInsert(blocks, node, p, static_cast<float>(depth), static_cast<float>(variance))) {
    cube_log("cube_node", "failed to add data to node at (%.1lf,%.1lf) m.\n", nodeX, nodeY);
    return 0;
  }
  node->nominated = nullptr;
  return 1;
}

// ============================================================================================
// Reconstruction
// ============================================================================================

struct sChoice {
  float depth, uncertainty, ratio;
  const sCubeHypothesis* hypothesis;  // null: no-data
};

float Uncertainty(const sCubeParam* p, const sCubeHypothesis* h) {
  return static_cast<float>(p->confidenceScale * std::sqrt(h->variance));
}

void SetChoice(sChoice& c, const sCubeParam* p, const sCubeHypothesis* h, float ratio) {
  c.hypothesis = h;
  c.depth = static_cast<float>(h->estimate);
  c.uncertainty = Uncertainty(p, h);
  c.ratio = ratio;
}

void SetNoData(sChoice& c, const sCubeParam* p) {
  c.hypothesis = nullptr;
  c.depth = c.uncertainty = c.ratio = p->noData;
}

// A hypothesis as the enumerations list it.
void SetEntry(const sCubeParam* p, const sCubeHypothesis* h, sHypoEntry& e) {
  e.depth = h->estimate;
  e.uncertainty = p->confidenceScale * std::sqrt(h->variance);
  e.soundings = h->soundings > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(h->soundings);
}

// Method 0: most soundings; ratio from the two largest counts (ties go to the newer).
void ChoosePrior(const sCubeNode* node, const sCubeParam* p, sChoice& c) {
  const sCubeHypothesis *first = nullptr, *second = nullptr;
  for (const sCubeHypothesis* h = node->hypotheses; h; h = h->next) {
    if (!first || h->soundings > first->soundings) {
      second = first;
      first = h;
    } else if (!second || h->soundings > second->soundings) {
      second = h;
    }
  }
  if (!first || first->soundings == 0) {
    SetNoData(c, p);
    return;
  }
  double ratio = 0.0;
  if (second && second->soundings > 0)
    ratio = std::fmax(0.0, 5.0 - static_cast<double>(first->soundings) / static_cast<double>(second->soundings));
  SetChoice(c, p, first, static_cast<float>(ratio));
}

// The start every method shares: a nominated hypothesis, none, or just one. False when the node
// holds several and a method must choose.
bool ChooseTrivial(const sCubeNode* node, const sCubeParam* p, sChoice& c) {
  if (node->nominated) {
    SetChoice(c, p, node->nominated, 0.0f);
    return true;
  }
  if (!node->hypotheses) {
    SetNoData(c, p);
    return true;
  }
  if (!node->hypotheses->next) {
    if (node->hypotheses->soundings == 0)
      SetNoData(c, p);
    else
      SetChoice(c, p, node->hypotheses, 0.0f);
    return true;
  }
  return false;
}

void ChooseNodePrior(const sCubeNode* node, const sCubeParam* p, sChoice& c) {
  if (!ChooseTrivial(node, p, c)) ChoosePrior(node, p, c);
}

double GuidedRatio(const sCubeNode* node, const sCubeHypothesis* chosen) {
  double total = 0.0;
  for (const sCubeHypothesis* h = node->hypotheses; h; h = h->next) total += h->soundings;
  const double others = total - chosen->soundings;
  return std::fmax(0.0, 5.0 - chosen->soundings / others);
}

// The hypothesis closest to the guide pair (g, u), or (posterior) the one that best combines
// its sounding count with that closeness. Without any, the node reports no-data.
void ChooseGuided(const sCubeNode* node, const sCubeParam* p, double g, double u, bool posterior, sChoice& c) {
  const sCubeHypothesis* best = nullptr;
  double bestScore = 0.0;
  for (const sCubeHypothesis* h = node->hypotheses; h; h = h->next) {
    if (posterior) {
      const double score = std::log(static_cast<double>(h->soundings)) - (g - h->estimate) * (g - h->estimate) / (2.0 * u);
      if (!best ? score == score : score > bestScore) {
        best = h;
        bestScore = score;
      }
    } else {
      const double score = std::fabs(h->estimate - g) / std::sqrt(u);
      if (!best ? score == score : score < bestScore) {
        best = h;
        bestScore = score;
      }
    }
  }
  if (!best) {
    cube_log("cube_node",
             "error: internal: no 'best' hypothesis solution!  Probably a bad guide value pair.  Setting to "
             "INVALID values.\n");
    SetNoData(c, p);
    return;
  }
  SetChoice(c, p, best, static_cast<float>(GuidedRatio(node, best)));
}

// The nearest node with exactly one hypothesis, searched in square rings from the minimum to
// the maximum context; within a ring the last match in the scan (top row, bottom row, left
// column, right column) counts. Null when none. `single` marks the nodes that hold exactly one
// hypothesis (SingleHypothesisMap), so the rings are searched without visiting the hypotheses.
const sCubeNode* FindSingleHypothesisNeighbour(const sCubeGrid* grid, const sCubeParam* p, int column, int row,
                                               const unsigned char* singles) {
  const int kFirst = static_cast<int>(p->minContext), kLast = static_cast<int>(p->maxContext);
  auto single = [&](int c, int r) -> const sCubeNode* {
    if (c < 0 || r < 0 || c >= grid->columns || r >= grid->rows) return nullptr;
    const std::size_t at = static_cast<std::size_t>(r) * grid->columns + c;
    return singles[at] ? &grid->nodes[at] : nullptr;
  };
  for (int k = kFirst < 0 ? 0 : kFirst; k <= kLast; ++k) {
    const sCubeNode* match = nullptr;
    auto look = [&](int c, int r) {
      if (const sCubeNode* n = single(c, r)) match = n;
    };
    for (int c = column - k; c <= column + k; ++c) look(c, row - k);
    for (int c = column - k; c <= column + k; ++c) look(c, row + k);
    for (int r = row - k; r <= row + k; ++r) look(column - k, r);
    for (int r = row - k; r <= row + k; ++r) look(column + k, r);
    if (match) return match;
  }
  return nullptr;
}

int ChooseNode(const sCubeGrid* grid, const sCubeParam* p, int column, int row, const unsigned char* singles,
               sChoice& c) {
  const sCubeNode* node = &grid->nodes[static_cast<std::size_t>(row) * grid->columns + column];
  if (ChooseTrivial(node, p, c)) return 1;
  switch (p->method) {
    case CUBE_PRIOR:
      ChoosePrior(node, p, c);
      return 1;
    case CUBE_LIKELIHOOD:
    case CUBE_POSTERIOR: {
      const sCubeNode* guide = FindSingleHypothesisNeighbour(grid, p, column, row, singles);
      if (!guide) {
        ChoosePrior(node, p, c);
        return 1;
      }
      sChoice g{};
      ChooseNodePrior(guide, p, g);
      if (!g.hypothesis) {
        cube_log("cube_node",
                 p->method == CUBE_POSTERIOR ? "failed extracting guide depth at node (%d, %d).\n"
                                             : "failed extracting single hypothesis at (%d, %d).\n",
                 column, row);
        return 0;
      }
      ChooseGuided(node, p, g.depth, g.uncertainty, p->method == CUBE_POSTERIOR, c);
      return 1;
    }
    case CUBE_PREDICTED:
      // A node without a guide surface has nothing to be guided by (its no-data pair would make
      // every hypothesis equally far): it chooses as method 0 does.
      if (node->guideDepth == p->noData || node->guideVariance == p->noData)
        ChoosePrior(node, p, c);
      else
        ChooseGuided(node, p, node->guideDepth, node->guideVariance, false, c);
      return 1;
    default:
      cube_log("cube_grid", "error: unknown multi-hypothesis disambiguation algorithm (%d).\n", p->method);
      return 0;
  }
}

}  // namespace

// ============================================================================================
// Grids
// ============================================================================================

sCubeGrid* cube_grid_alloc(int columns, int rows, double dx, double dy, int cacheMode) {
  auto* grid = static_cast<sCubeGrid*>(std::calloc(1, sizeof(sCubeGrid)));
  if (!grid) {
    cube_log("cube_grid", "error: failed allocating memory for base data structure.\n");
    return nullptr;
  }
  const float noData = NoData();
  grid->columns = columns;
  grid->rows = rows;
  grid->dx = static_cast<float>(dx);
  grid->dy = static_cast<float>(dy);
  grid->cacheMode = cacheMode;
  const bool sizeOk = columns > 0 && rows > 0 &&
                      static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows) <= SIZE_MAX / sizeof(sCubeNode);
  const std::size_t n = sizeOk ? static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) : 0;
  grid->cache = sizeOk ? static_cast<float*>(std::malloc(n * sizeof(float))) : nullptr;
  if (!grid->cache) {
    cube_log("cube_grid", "error: failed allocating memory for the cache depth surface (%dx%d nodes).\n", rows,
             columns);
    std::free(grid);
    return nullptr;
  }
  for (std::size_t i = 0; i < n; ++i) grid->cache[i] = noData;
  grid->nodes = static_cast<sCubeNode*>(std::malloc(n * sizeof(sCubeNode)));
  if (!grid->nodes) {
    cube_log("cube_grid", "error: failed allocating memory for the estimate node grid (%dx%d nodes).\n", rows,
             columns);
    std::free(grid->cache);
    std::free(grid);
    return nullptr;
  }
  grid->blocks = new (std::nothrow) sCubeBlocks;
  if (!grid->blocks) {
    cube_log("cube_grid", "error: failed allocating memory for the node blocks.\n");
    std::free(grid->nodes);
    std::free(grid->cache);
    std::free(grid);
    return nullptr;
  }
  for (std::size_t i = 0; i < n; ++i) InitNode(&grid->nodes[i], noData);
  return grid;
}

void cube_grid_reset(sCubeGrid* grid) {
  if (!grid || !grid->nodes || !grid->cache || !grid->blocks) return;
  const float noData = NoData();
  const std::size_t n = static_cast<std::size_t>(grid->columns) * static_cast<std::size_t>(grid->rows);
  grid->blocks->Reset();  // every queue and hypothesis at once
  for (std::size_t i = 0; i < n; ++i) {
    InitNode(&grid->nodes[i], noData);
    grid->cache[i] = noData;
  }
}

void cube_grid_release(sCubeGrid* grid) {
  if (!grid) return;
  delete grid->blocks;  // every queue and hypothesis
  std::free(grid->nodes);
  std::free(grid->cache);
  std::free(grid);
}

int cube_grid_insert(sCubeGrid* grid, const sCubeParam* p, const sCubeSounding* soundings, int n, double x0,
                     double y0, int& inserted) {
  inserted = 0;
  const double dx = grid->dx, dy = grid->dy;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < n; ++i) {
    const sCubeSounding& s = soundings[i];
    // Radius of influence: how far the sounding's vertical uncertainty leaves room for the
    // variance growth with distance before it reaches the IHO limit at its depth, cut to its
    // horizontal uncertainty, but never below the node spacing.
    const double z = s.depth;
    const double v = s.verticalVariance;
    const double ratio = MaxOf((p->iho_b2 * z * z + p->iho_a2) / 3.8416 / v, 2.0);
    const double hdist = 2.95 * std::sqrt(static_cast<double>(s.horizontalVariance));
    // (ratio - 1) ^ inverse exponent; the usual 0.5 is the square root.
    const double reach = p->inverseDistanceExponent == 0.5 ? std::sqrt(ratio - 1.0)
                                                           : std::pow(ratio - 1.0, p->inverseDistanceExponent);
    double t = reach * p->spacing - hdist;
    if (t < 0.0) t = p->spacing;
    const double r = MaxOf(MinOf(hdist, t), p->spacing);
    // Node ranges, truncated toward zero; soundings that reach no node but the last column or
    // row are skipped. Coordinates are clamped just outside the grid before the conversion, which
    // keeps every comparison below and leaves wild values no way past the int range.
    const double c0 = (s.x - r - x0) / dx, c1 = (s.x + r - x0) / dx;
    const double r0 = (y0 - (s.y + r)) / dy, r1 = (y0 - (s.y - r)) / dy;
    if (std::isnan(c0) || std::isnan(c1) || std::isnan(r0) || std::isnan(r1)) continue;
    auto truncate = [](double v, int size) {
      return static_cast<int>(MinOf(MaxOf(v, -2.0), static_cast<double>(size) + 1.0));
    };
    int firstColumn = truncate(c0, grid->columns), lastColumn = truncate(c1, grid->columns);
    int firstRow = truncate(r0, grid->rows), lastRow = truncate(r1, grid->rows);
    if (lastColumn < 0 || firstColumn >= grid->columns - 1 || lastRow < 0 || firstRow >= grid->rows - 1) continue;
    if (firstColumn < 0) firstColumn = 0;
    if (lastColumn > grid->columns - 1) lastColumn = grid->columns - 1;
    if (firstRow < 0) firstRow = 0;
    if (lastRow > grid->rows - 1) lastRow = grid->rows - 1;
    const double r2 = r * r;
    for (int row = firstRow; row <= lastRow; ++row) {
      const double ny = y0 - row * dy;
      for (int column = firstColumn; column <= lastColumn; ++column) {
        const double nx = x0 + column * dx;
        const double d2 = (nx - s.x) * (nx - s.x) + (ny - s.y) * (ny - s.y);
        if (d2 >= r2) continue;
        const std::size_t at = static_cast<std::size_t>(row) * grid->columns + column;
        if (!InsertIntoNode(*grid->blocks, &grid->nodes[at], p, s, std::sqrt(d2), d2, nx, ny)) {
          cube_log("cube_grid", "error: failed inserting sounding %d into node (%d, %d).\n", i, column, row);
          return 0;
        }
        grid->cache[at] = static_cast<float>(nan);
        ++inserted;
      }
    }
  }
  return 1;
}

int cube_grid_flush(sCubeGrid* grid, const sCubeParam* p) {
  const std::size_t n = static_cast<std::size_t>(grid->columns) * static_cast<std::size_t>(grid->rows);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  int ok = 1;
  for (std::size_t i = 0; i < n; ++i) {
    if (!FlushNode(*grid->blocks, &grid->nodes[i], p)) ok = 0;
    grid->cache[i] = nan;
  }
  return ok;
}

int cube_grid_extract(sCubeGrid* grid, const sCubeParam* p, float* depth, float* uncertainty, float* ratio) {
  if (p->method < CUBE_PRIOR || p->method > CUBE_PREDICTED) {
    cube_log("cube_grid", "error: unknown multi-hypothesis disambiguation algorithm (%d).\n", p->method);
    return 0;
  }
  // The cache answers only a request for exactly the surface it holds.
  float* cached = grid->cacheMode == CUBE_CACHE_DEPTH         ? depth
                  : grid->cacheMode == CUBE_CACHE_UNCERTAINTY ? uncertainty
                  : grid->cacheMode == CUBE_CACHE_RATIO       ? ratio
                                                              : nullptr;
  const int asked = (depth != nullptr) + (uncertainty != nullptr) + (ratio != nullptr);
  const bool fromCache = cached && asked == 1;
  // Which nodes hold exactly one hypothesis, for the neighbour searches of methods 1 and 2.
  const std::size_t n = static_cast<std::size_t>(grid->columns) * static_cast<std::size_t>(grid->rows);
  unsigned char* singles = nullptr;
  if (p->method == CUBE_LIKELIHOOD || p->method == CUBE_POSTERIOR) {
    singles = static_cast<unsigned char*>(std::malloc(n));
    if (!singles) {
      cube_log("cube_grid", "error: failed allocating memory for the single-hypothesis map.\n");
      return 0;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const sCubeHypothesis* h = grid->nodes[i].hypotheses;
      singles[i] = h && !h->next;
    }
  }
  int ok = 1;
  for (int row = 0; row < grid->rows && ok; ++row) {
    for (int column = 0; column < grid->columns; ++column) {
      const std::size_t at = static_cast<std::size_t>(row) * grid->columns + column;
      if (fromCache && !std::isnan(grid->cache[at])) {
        cached[at] = grid->cache[at];
        continue;
      }
      sChoice c{};
      if (!ChooseNode(grid, p, column, row, singles, c)) {
        cube_log("cube_grid",
                 p->method == CUBE_POSTERIOR ? "failed extracting node(%d, %d).\n" : "failed extracting node (%d, %d).\n",
                 column, row);
        ok = 0;
        break;
      }
      if (depth) depth[at] = c.depth;
      if (uncertainty) uncertainty[at] = c.uncertainty;
      if (ratio) ratio[at] = c.ratio;
      if (cached) grid->cache[at] = cached[at];
    }
  }
  std::free(singles);
  return ok;
}

int cube_grid_hypothesis_counts(sCubeGrid* grid, const sCubeParam* p, float* counts) {
  const std::size_t n = static_cast<std::size_t>(grid->columns) * static_cast<std::size_t>(grid->rows);
  for (std::size_t i = 0; i < n; ++i) {
    int held = 0;
    for (const sCubeHypothesis* h = grid->nodes[i].hypotheses; h; h = h->next)
      if (h->soundings > 0) ++held;
    counts[i] = held > 0 ? static_cast<float>(held) : p->noData;
  }
  return 1;
}

HypoArray* cube_grid_enumerate(sCubeGrid* grid, const sCubeParam* p, int column, int row, double x0, double y0) {
  if (column < 0 || row < 0 || column >= grid->columns || row >= grid->rows) {
    cube_log("cube_grid", "error: cell (%d, %d) is outside of tile, size (%d, %d).\n", column, row, grid->columns,
             grid->rows);
    return nullptr;
  }
  auto* array = static_cast<HypoArray*>(std::calloc(1, sizeof(HypoArray)));
  if (!array) {
    cube_log("cube_grid", "error: failed to get memory for HypoArray.\n");
    return nullptr;
  }
  const sCubeNode* node = &grid->nodes[static_cast<std::size_t>(row) * grid->columns + column];
  array->x = x0 + column * static_cast<double>(grid->dx);
  array->y = y0 - row * static_cast<double>(grid->dy);
  array->best = -1;
  sChoice choice{};
  ChooseNodePrior(node, p, choice);
  int held = 0;
  for (const sCubeHypothesis* h = node->hypotheses; h; h = h->next)
    if (h->soundings > 0) ++held;
  if (held == 0) return array;
  array->entries = static_cast<sHypoEntry*>(std::malloc(sizeof(sHypoEntry) * static_cast<std::size_t>(held)));
  if (!array->entries) {
    cube_log("cube_grid", "error: failed to get memory for HypoArray array.\n");
    std::free(array);
    return nullptr;
  }
  for (const sCubeHypothesis* h = node->hypotheses; h; h = h->next) {
    if (h->soundings == 0) continue;
    if (h == choice.hypothesis) array->best = array->count;
    SetEntry(p, h, array->entries[array->count++]);
  }
  return array;
}

int cube_grid_node_hypotheses(const sCubeGrid* grid, const sCubeParam* p, int column, int row, sHypoEntry* entries,
                              int room) {
  if (column < 0 || row < 0 || column >= grid->columns || row >= grid->rows) {
    cube_log("cube_grid", "error: cell (%d, %d) is outside of tile, size (%d, %d).\n", column, row, grid->columns,
             grid->rows);
    return -1;
  }
  int held = 0;
  for (const sCubeHypothesis* h = grid->nodes[static_cast<std::size_t>(row) * grid->columns + column].hypotheses; h;
       h = h->next) {
    if (h->soundings == 0) continue;
    if (held < room) SetEntry(p, h, entries[held]);
    ++held;
  }
  return held;
}

void cube_hypo_array_free(HypoArray* array) {
  if (!array) return;
  std::free(array->entries);
  std::free(array);
}

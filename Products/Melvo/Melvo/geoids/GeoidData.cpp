/*
 * Stores and reads the node grids behind geoid models and binds geoid libraries. A grid's values
 * come either from memory, after Allocate, or straight from the mapped file, and NodeValue hides
 * the difference from the interpolation. Bilinear and Cubic take fractional indices, fetch their
 * nodes through NodeValue and NodeIndex, and use kNoValue for missing input as well as for no
 * result. The geometry members have to be set before any of this, since node counts, scan order
 * and axis flag decide where a node lies.
 */
#include "GeoidData.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GeoidInfo.h"
#include "LittleEndian.h"

namespace Vyk::Geoid {

// Unknown types count as 4 bytes, in step with NodeValue, whose default branch reads a 32-bit
// float.
int ValueSize(int valueType) {
  switch (valueType) {
    case ValueFloat64: return 8;
    case ValueInt16: return 2;
    default: return 4;
  }
}

// Indices i and j grow with their coordinates, so orders starting in the north flip the northern
// axis. With axis flag 0, order 0, 3 latitudes and 4 longitudes, node (0, 1) is (3 - 1 - 0) * 4 +
// 1 = 9. The 64-bit operands keep the products from overflowing int.
int64_t NodeIndexOf(int scanOrder, int axisFlag, int n1, int n2, int i, int j) {
  const int64_t I = i, J = j;
  if (axisFlag == 0) {
    switch (scanOrder) {
      case 1: return I * n2 + J;
      case 2: return J * n1 + (n1 - 1 - I);
      case 3: return J * n1 + I;
      default: return (n1 - 1 - I) * n2 + J;
    }
  }
  // Grid coordinates: the first axis runs east, the second north; order 0 again starts in the
  // north-west corner with rows running east.
  switch (scanOrder) {
    case 1: return J * n1 + I;
    case 2: return I * n2 + (n2 - 1 - J);
    case 3: return I * n2 + J;
    default: return (n2 - 1 - J) * n1 + I;
  }
}

void CGeoidData::ComputeNodeCounts() {
  // Zeroed first, so each early return leaves an empty grid.
  nodesFirst = nodesSecond = nodeCount = 0;
  // Written as a negated comparison so that a NaN spacing is rejected too.
  if (!(extents[2] > 0) || !(extents[5] > 0)) return;
  const int a = AxisNodeCount(extents[0], extents[1], extents[2]);
  const int b = AxisNodeCount(extents[3], extents[4], extents[5]);
  if (a < 1 || b < 1) return;
  const int64_t product = static_cast<int64_t>(a) * b;
  // nodeCount is an int: 50000 x 50000 nodes, 2500000000, would not fit.
  if (product > INT32_MAX) return;
  nodesFirst = a;
  nodesSecond = b;
  nodeCount = static_cast<int>(product);
}

CGeoidFile::~CGeoidFile() { Close(); }

int CGeoidFile::Open(int openFlags) {
  Close();
  // The mode 0644 matters only when O_CREAT makes a new file.
  m_fd = ::open(fileName.c_str(), openFlags | O_CLOEXEC, 0644);
  return m_fd >= 0 ? 1 : 0;
}

// Needs an existing file. Only OpenForRead maps the contents, so Data() stays null here and after
// OpenForWrite.
int CGeoidFile::OpenExclusive(int flags) { return Open(O_RDWR); }
int CGeoidFile::OpenForWrite(int flags) { return Open(O_WRONLY | O_CREAT | O_TRUNC); }

int CGeoidFile::OpenForRead(int flags) {
  if (!Open(O_RDONLY)) return 0;
  struct stat st;
  if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Close();
    return 0;
  }
  m_size = static_cast<uint64_t>(st.st_size);
  // mmap refuses a length of 0, so an empty file counts as open with a null Data().
  if (m_size > 0) {
    void* map = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, m_fd, 0);
    if (map == MAP_FAILED) {
      Close();
      return 0;
    }
    m_map = static_cast<const uint8_t*>(map);
  }
  return 1;
}

void CGeoidFile::Close() {
  // Unmapping needs m_size, so it comes before the reset. A second call finds nothing to release.
  if (m_map) ::munmap(const_cast<uint8_t*>(m_map), m_size);
  m_map = nullptr;
  m_size = 0;
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

// Once values is filled, NodeValue reads from it and ignores the mapped file.
bool CGeoidGrid::Allocate() {
  values.clear();
  if (nodeCount <= 0) return false;
  values.assign(static_cast<std::size_t>(nodeCount), kNoValue);
  return true;
}

int64_t CGeoidGrid::NodeIndex(int i, int j) const {
  // The inner max keeps the upper bound at 0 for an empty axis; std::clamp is undefined when the
  // bounds cross.
  i = std::clamp(i, 0, std::max(nodesFirst - 1, 0));
  j = std::clamp(j, 0, std::max(nodesSecond - 1, 0));
  return NodeIndexOf(scanOrder, axisFlag, nodesFirst, nodesSecond, i, j);
}

float CGeoidGrid::NodeValue(int i, int j) const {
  if (nodeCount <= 0) return kNoValue;
  const int64_t index = NodeIndex(i, j);
  if (!values.empty()) return index >= 0 && index < static_cast<int64_t>(values.size()) ? values[index] : 0.0f;
  const uint8_t* map = Data();
  if (!map) return kNoValue;
  // The size was checked against the node count when the file was opened.
  const uint8_t* p = map + dataOffset + index * ValueSize(valueType);
  double v;
  switch (valueType) {
    case ValueFloat64: v = Vyk::LE::Load<double>(p); break;
    case ValueInt32: {
      uint32_t raw = Vyk::LE::Load<uint32_t>(p);
      if (bigEndianValues) raw = __builtin_bswap32(raw);
      v = static_cast<int32_t>(raw);
      break;
    }
    case ValueInt16: v = Vyk::LE::Load<int16_t>(p); break;
    default: {
      uint32_t raw = Vyk::LE::Load<uint32_t>(p);
      if (bigEndianValues) raw = __builtin_bswap32(raw);
      float f;
      std::memcpy(&f, &raw, sizeof f);
      v = f;
    }
  }
  // The limit applies to the stored number, before factor and offset; the negated form also turns
  // NaN into kNoValue.
  if (!(std::fabs(v) <= 1000000.0)) return kNoValue;
  // The stored value in the model's unit: what a loaded grid holds, so that a stored integer
  // of -999 (say millimetres) is not taken for a missing node.
  return static_cast<float>(v * (factor != 0 ? factor : 1.0) + offset);
}

namespace {
// Exact comparison works because -999 has an exact float representation.
inline bool Missing(double z) { return z == kNoValue; }
}  // namespace

double CGeoidGrid::Bilinear(double u, double w) const {
  if (nodeCount <= 0) return kNoValue;
  const double fu = std::floor(u), fw = std::floor(w);
  const int i0 = static_cast<int>(fu), j0 = static_cast<int>(fw);
  // With ceil instead of floor + 1, a whole index such as u = 3 uses node 3 twice and never
  // depends on node 4.
  const int i1 = static_cast<int>(std::ceil(u)), j1 = static_cast<int>(std::ceil(w));
  const double du = u - fu, dw = w - fw;
  // z[a][b]: a = 0 at the lower first-axis index, b likewise on the second axis.
  const double z[2][2] = {{NodeValue(i0, j0), NodeValue(i0, j1)}, {NodeValue(i1, j0), NodeValue(i1, j1)}};
  const int present = !Missing(z[0][0]) + !Missing(z[0][1]) + !Missing(z[1][0]) + !Missing(z[1][1]);
  switch (present) {
    case 4:
      return z[0][0] + (z[1][0] - z[0][0]) * du + (z[0][1] - z[0][0]) * dw +
             (z[0][0] - z[1][0] - z[0][1] + z[1][1]) * du * dw;
    case 3: {
      // O: the corner opposite the missing one; P beside it along the first axis, Q along the
      // second; (a, b) the point measured from O towards P and Q.
      int ma = 0, mb = 0;
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
          if (Missing(z[a][b])) ma = a, mb = b;
      const int oa = 1 - ma, ob = 1 - mb;
      const double zo = z[oa][ob], zp = z[ma][ob], zq = z[oa][mb];
      const double a = oa == 0 ? du : 1 - du, b = ob == 0 ? dw : 1 - dw;
      const double s = a + b;
      // Inside the triangle O, P, Q the plane through the three values applies.
      if (s < 1) return zo + (zp - zo) * a + (zq - zo) * b;
      // Beyond the line PQ the point is projected onto it: a = 0.9, b = 0.3 gives the fraction
      // (0.3 - 0.9 + 1) / 2 = 0.2 from P to Q. At s = 1 both formulas agree, so there is no jump.
      if (s <= 1.5) return zp + (zq - zp) * ((b - a + 1) / 2);
      return kNoValue;
    }
    case 2: {
      // Along an edge of the cell: up to half a spacing from it.
      for (int a = 0; a < 2; ++a)
        if (!Missing(z[a][0]) && !Missing(z[a][1]))
          return std::fabs((a == 0 ? du : 1 - du)) <= 0.5 ? z[a][0] + (z[a][1] - z[a][0]) * dw : kNoValue;
      for (int b = 0; b < 2; ++b)
        if (!Missing(z[0][b]) && !Missing(z[1][b]))
          return std::fabs((b == 0 ? dw : 1 - dw)) <= 0.5 ? z[0][b] + (z[1][b] - z[0][b]) * du : kNoValue;
      // On a diagonal: up to half a spacing (in index units along the axes) from it.
      if (!Missing(z[0][0]))
        return std::fabs(du - dw) <= 0.5 ? z[0][0] + (z[1][1] - z[0][0]) * ((du + dw) / 2) : kNoValue;
      // The other diagonal: the fraction runs from 0 at z[0][1] to 1 at z[1][0].
      return std::fabs(du + dw - 1) <= 0.5 ? z[0][1] + (z[1][0] - z[0][1]) * ((du - dw + 1) / 2) : kNoValue;
    }
    case 1:
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
          if (!Missing(z[a][b])) {
            const double da = a == 0 ? du : 1 - du, db = b == 0 ? dw : 1 - dw;
            // A lone node lends its value unchanged while the two axis distances sum to at most
            // 0.5: 0.2 and 0.2 pass, 0.3 and 0.3 do not.
            return da + db <= 0.5 ? z[a][b] : kNoValue;
          }
      return kNoValue;
    default:
      return kNoValue;
  }
}

double CGeoidGrid::Cubic(double u, double w) const {
  constexpr int n = 4;
  if (nodesFirst < n || nodesSecond < n) return Bilinear(u, w);
  const int i0 = static_cast<int>(std::floor(u)) + 1 - n / 2;
  const int j0 = static_cast<int>(std::floor(w)) + 1 - n / 2;
  // The window spans floor - 1 to floor + 2; with 10 nodes on an axis, floor(u) must lie between 1
  // and 7.
  if (i0 < 0 || j0 < 0 || i0 + n > nodesFirst || j0 + n > nodesSecond) return Bilinear(u, w);
  // The four weights sum to 1: t = 0 gives 0, 1, 0, 0, so nodes are reproduced exactly, and t =
  // 0.5 gives -0.0625, 0.5625, 0.5625, -0.0625.
  const auto weights = [](double t, double out[4]) {
    const double t2 = t * t, t3 = t2 * t;
    out[0] = -0.5 * t3 + t2 - 0.5 * t;
    out[1] = 1.5 * t3 - 2.5 * t2 + 1;
    out[2] = -1.5 * t3 + 2 * t2 + 0.5 * t;
    out[3] = 0.5 * t3 - 0.5 * t2;
  };
  double wu[4], ww[4];
  weights(u - std::floor(u), wu);
  weights(w - std::floor(w), ww);
  double rows[4];
  for (int a = 0; a < n; ++a) {
    double sum = 0;
    for (int b = 0; b < n; ++b) {
      const double z = NodeValue(i0 + a, j0 + b);
      if (Missing(z)) return Bilinear(u, w);
      sum += z * ww[b];
    }
    rows[a] = sum;
  }
  return rows[0] * wu[0] + rows[1] * wu[1] + rows[2] * wu[2] + rows[3] * wu[3];
}

int CGeoidDLL::Open() {
  Close();
  if (!m_library.Load(LibraryFileNamePart(fileName))) return 0;
  function = m_library.Function<CalcFunction>(functionName.c_str());
  if (!function) {
    // Without the function the library is of no use, so a failed open leaves nothing loaded.
    m_library.Free();
    return 0;
  }
  return 1;
}

void CGeoidDLL::Close() {
  // Cleared before the library goes, as the pointer leads into its code; addresses from Symbol
  // must not be used after this either.
  function = nullptr;
  if (m_library.IsLoaded()) m_library.Free();
}

void* CGeoidDLL::Symbol(const std::string& name) { return m_library.IsLoaded() ? m_library.Symbol(name.c_str()) : nullptr; }

}  // namespace Vyk::Geoid

/*
 * Computes and combines cell statistics inside raw byte records whose layout is chosen at run
 * time. SetLayout turns a field list into a table of byte offsets, and the other record methods
 * look fields up there, with -1 meaning absent, so it has to succeed before records are used.
 * Values enter through AddValue, Aggregate folds finer records upward through Merge, and Convert
 * carries statistics across from another layout. HoldsData decides in these paths whether a record
 * counts as empty, since a zeroed record would otherwise look like real values of 0.
 */
#include "VYKGridCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>


namespace Vyk {

namespace {
constexpr int kMaxFields = 36;

// round(offset x 256 / size), half away from zero, clamped to 0..255.
uint8_t PositionByte(double offset, double size) {
  // An offset of 2.5 in a cell of size 10 gives 64.
  const double p = offset * 256.0 / size;
  if (!(p > 0.0)) return 0;  // also NaN
  // From 254.5 up, rounding gives 255 or more, and 256 would wrap to 0 in a byte.
  if (p >= 254.5) return 255;
  const int r = static_cast<int>(p);
  return static_cast<uint8_t>(p - r >= 0.5 ? r + 1 : r);
}
}  // namespace

CVYKGridCodec::CVYKGridCodec() { ResetLayout(); }
CVYKGridCodec::~CVYKGridCodec() = default;

void CVYKGridCodec::ResetLayout() {
  m_offsets.fill(-1);
  m_recordSize = 0;
  m_fieldList.clear();
}

// Offsets are running sums of the field sizes: the list 0, 1, 2 puts the flags at 0, the count at
// 1 and the sum at 5, for a record of 13 bytes. A field listed twice takes room twice and is then
// found at its last place. The name is stored even when the list is refused.
bool CVYKGridCodec::SetLayout(const std::string& name, const std::vector<uint8_t>& fields) {
  m_name = name;
  ResetLayout();
  if (fields.empty() || fields.size() > kMaxFields) return false;
  int offset = 0;
  for (uint8_t f : fields) {
    if (f >= kFieldCount) {
      ResetLayout();
      return false;
    }
    m_offsets[f] = offset;
    offset += TypeSize(kTypes[f]);
  }
  m_fieldList = fields;
  m_recordSize = offset;
  // Existing records were cut to the old record size, so the buffer is rebuilt zeroed, with the
  // same number of records but as a single row.
  if (!m_buffer.empty()) AllocateRecords(std::max(1, m_columns * m_rows));
  return true;
}

bool CVYKGridCodec::GetByte(const uint8_t* record, int field, uint8_t& out) const {
  const int o = GetFieldOffset(field);
  out = 0;
  if (o < 0 || kTypes[field] != kTypeByte) return false;
  out = record[o];
  return true;
}

bool CVYKGridCodec::GetInt(const uint8_t* record, int field, int32_t& out) const {
  const int o = GetFieldOffset(field);
  out = 0;
  if (o < 0 || kTypes[field] != kTypeInt) return false;
  out = LE::Load<int32_t>(record + o);
  return true;
}

bool CVYKGridCodec::GetDouble(const uint8_t* record, int field, double& out) const {
  const int o = GetFieldOffset(field);
  out = 0.0;
  if (o < 0 || kTypes[field] != kTypeDouble) return false;
  out = LE::Load<double>(record + o);
  return true;
}

void CVYKGridCodec::SetByte(uint8_t* record, int field, uint8_t v) const {
  const int o = GetFieldOffset(field);
  if (o >= 0 && kTypes[field] == kTypeByte) record[o] = v;
}

void CVYKGridCodec::SetInt(uint8_t* record, int field, int32_t v) const {
  const int o = GetFieldOffset(field);
  if (o >= 0 && kTypes[field] == kTypeInt) LE::Store<int32_t>(record + o, v);
}

void CVYKGridCodec::SetDouble(uint8_t* record, int field, double v) const {
  const int o = GetFieldOffset(field);
  if (o >= 0 && kTypes[field] == kTypeDouble) LE::Store<double>(record + o, v);
}

bool CVYKGridCodec::HoldsData(const uint8_t* record) const {
  // The flag takes precedence: when the layout has flags, the count is not consulted.
  if (m_offsets[kFlags] >= 0) return (record[m_offsets[kFlags]] & kHasData) != 0;
  if (m_offsets[kCount] >= 0) return LE::Load<int32_t>(record + m_offsets[kCount]) > 0;
  return false;
}

bool CVYKGridCodec::TestFlags(const uint8_t* record, uint8_t mask) const {
  uint8_t flags;
  if (!GetByte(record, kFlags, flags)) return false;
  // A zero mask gives true as long as the layout has flags.
  return (flags & mask) == mask;
}

double CVYKGridCodec::GetValue(const uint8_t* record, int kind) const {
  double d;
  int32_t n;
  uint8_t b;
  switch (kind) {
    case 0: {
      double sum;
      if (!GetDouble(record, kSum, sum)) return 0.0;
      GetInt(record, kCount, n);
      // A count of 0 also stands for a layout without a count, where the sum field holds a plain
      // value instead of a total.
      return n ? sum / n : sum;
    }
    case 1: return GetDouble(record, kSmallest, d) ? d : 0.0;
    case 2: return GetDouble(record, kLargest, d) ? d : 0.0;
    case 3: GetInt(record, kCount, n); return std::max(n, 1);
    case 4: {
      double sum, squares;
      if (!GetInt(record, kCount, n) || !GetDouble(record, kSum, sum) || !GetDouble(record, kSumSquares, squares))
        return 0.0;
      if (n <= 1) return 0.0;
      // The values 1, 2 and 3 have sum 6 and squares 14, so this is (14 - 12) / 2 = 1 and the
      // result is about 1.96.
      const double variance = (squares - sum * sum / n) / (n - 1);
      // Rounding can push the variance of nearly equal values slightly below 0, which would make
      // the square root NaN.
      if (!(variance > 0.0)) return 0.0;
      return std::sqrt(variance) * kScale95;
    }
    case 7: return GetDouble(record, kSecondary, d) ? d : 0.0;
    case 8: return GetByte(record, kClass, b) ? b : 0.0;
    default: return 0.0;
  }
}

void CVYKGridCodec::AllocateRecords(int count) {
  count = std::max(count, 0);
  // The old contents are lost. With no layout set the record size is 0 and the buffer stays empty.
  m_buffer.assign(static_cast<std::size_t>(count) * m_recordSize, 0);
  m_columns = count;
  m_rows = count ? 1 : 0;
}

void CVYKGridCodec::Resize(int columns, int rows) {
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  m_buffer.assign(static_cast<std::size_t>(columns) * rows * m_recordSize, 0);
  m_columns = columns;
  m_rows = rows;
}

void CVYKGridCodec::Clear() { std::fill(m_buffer.begin(), m_buffer.end(), 0); }

void CVYKGridCodec::ClearRange(int first, int count) {
  const int total = GetRecordCount();
  // A negative start is refused, not clipped; only the far end is cut to the buffer.
  if (first < 0 || count <= 0 || first >= total) return;
  count = std::min(count, total - first);
  std::memset(Record(first), 0, static_cast<std::size_t>(count) * m_recordSize);
}

void CVYKGridCodec::AddValue(uint8_t* record, const sGridCellFrame& cell, double x, double y,
                             const sGridValue& value) const {
  AddValue(record, cell, x, y, value, true, true, true, true, true);
}

void CVYKGridCodec::AddValue(uint8_t* record, const sGridCellFrame& cell, double x, double y, const sGridValue& value,
                             bool countAndSum, bool sumSquares, bool smallest, bool largest, bool classValue) const {
  const int of = m_offsets[kFlags];
  // Ranked data is not mixed with a newly added value: the whole record, flags included, starts
  // again from zero.
  if (of >= 0 && (record[of] & (kRank2 | kRank3))) std::memset(record, 0, m_recordSize);
  const double z = value.z;
  // Has to be read after the clearing above and before the flag is set below. The first value must
  // skip the comparisons, because a height of 5 would never go below the 0 of a blank record.
  const bool empty = !HoldsData(record);
  // The position bytes cost two divisions: only worked out when an extreme moves.
  int px = -1, py = -1;
  auto setPositions = [&](int fx, int fy) {
    if (px < 0) px = PositionByte(x - cell.west, cell.size), py = PositionByte(y - cell.south, cell.size);
    if (m_offsets[fx] >= 0) record[m_offsets[fx]] = static_cast<uint8_t>(px);
    if (m_offsets[fy] >= 0) record[m_offsets[fy]] = static_cast<uint8_t>(py);
  };
  const int os = m_offsets[kSmallest];
  if (smallest && os >= 0 && (empty || z < LE::Load<double>(record + os))) {
    LE::Store<double>(record + os, z);
    setPositions(kSmallestX, kSmallestY);
  }
  const int ol = m_offsets[kLargest];
  if (largest && ol >= 0 && (empty || z > LE::Load<double>(record + ol))) {
    LE::Store<double>(record + ol, z);
    setPositions(kLargestX, kLargestY);
  }
  const int oc = m_offsets[kCount];
  const int osum = m_offsets[kSum];
  if (countAndSum) {
    if (oc >= 0) {
      LE::Store<int32_t>(record + oc, LE::Load<int32_t>(record + oc) + 1);
      if (osum >= 0) LE::Store<double>(record + osum, LE::Load<double>(record + osum) + z);
    } else if (osum >= 0) {
      // With no count to divide by, the field keeps the latest value, which is what GetValue then
      // returns as the mean.
      LE::Store<double>(record + osum, z);
    }
  }
  const int oq = m_offsets[kSumSquares];
  // Follows the same rule as the sum: a running total with a count, the latest square without one.
  if (sumSquares && oq >= 0) LE::Store<double>(record + oq, oc >= 0 ? LE::Load<double>(record + oq) + z * z : z * z);
  if (of >= 0) record[of] |= kHasData;
  if (classValue) {
    if (m_offsets[kSecondary] >= 0) LE::Store<double>(record + m_offsets[kSecondary], value.secondary);
    if (m_offsets[kClass] >= 0) record[m_offsets[kClass]] = value.classByte;
  }
}

// Examples: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
double CVYKGridCodec::RoundHalfEven(double v) {
  const double f = std::floor(v);
  const double d = v - f;
  if (d > 0.5) return f + 1.0;
  if (d < 0.5) return f;
  // Also returns NaN and infinities here, which must not reach the integer cast.
  if (!(std::fabs(f) < 9e15)) return f;  // no fraction left to round
  return static_cast<int64_t>(f) % 2 == 0 ? f : f + 1.0;
}

// Moves a position from child cell to parent cell units: the byte is divided by n, then shifted by
// the child's column or row. With n = 2, 7 becomes 3.5 and rounds to 4, while 5 becomes 2.5 and
// rounds to 2; in the second child both gain 128. Any other n leaves the byte unchanged.
uint8_t CVYKGridCodec::RescalePosition(uint8_t p, int n, int offset) const {
  // p / n rounded to nearest, ties to even, in integers (n is 2 or 4).
  int v;
  if (n == 2) {
    const int q = p >> 1;
    v = q + ((p & 1) & q) + 128 * offset;  // x.5 rounds up only from an odd q
  } else if (n == 4) {
    const int q = p >> 2, r = p & 3;
    // With n = 4, 6 is 1.5 and goes up to 2, while 10 is 2.5 and goes down to 2.
    v = q + (r > 2 || (r == 2 && (q & 1))) + 64 * offset;
  } else {
    return p;
  }
  return v >= 255 ? 255 : static_cast<uint8_t>(v);  // 255 at n = 2 and 254, 255 at n = 4 would reach 256
}

void CVYKGridCodec::CopyRescaled(uint8_t* current, const uint8_t* child, int dx, int dy, int n) const {
  // The two records must not overlap. Everything but the position bytes is valid in the parent as
  // it stands.
  std::memcpy(current, child, m_recordSize);
  for (int f : {kSmallestX, kLargestX})
    if (m_offsets[f] >= 0) current[m_offsets[f]] = RescalePosition(current[m_offsets[f]], n, dx);
  for (int f : {kSmallestY, kLargestY})
    if (m_offsets[f] >= 0) current[m_offsets[f]] = RescalePosition(current[m_offsets[f]], n, dy);
}

void CVYKGridCodec::Merge(uint8_t* current, const uint8_t* child, int childIndex, int n) const {
  if (!HoldsData(child)) return;
  // For n = 4, child 6 is column 2, row 1.
  const int dx = n > 0 ? childIndex % n : 0;
  const int dy = n > 0 ? childIndex / n : 0;
  // An empty parent takes the child whole, since its zeros would otherwise compete as a smallest
  // or largest value.
  if (!HoldsData(current)) {
    CopyRescaled(current, child, dx, dy, n);
    return;
  }
  const int of = m_offsets[kFlags];
  const uint8_t rankMask = kRank2 | kRank3;
  // Either rank bit makes a record ranked; the two bits are not weighed against each other.
  // Unranked data displaces ranked data whatever the order of the children, and totals are only
  // added up when both sides are alike.
  const bool currentRanked = of >= 0 && (current[of] & rankMask);
  const bool childRanked = of >= 0 && (child[of] & rankMask);
  if (!currentRanked && childRanked) return;
  if (currentRanked && !childRanked) {
    CopyRescaled(current, child, dx, dy, n);
    return;
  }
  if (m_offsets[kCount] >= 0)
    LE::Store<int32_t>(current + m_offsets[kCount], LE::Load<int32_t>(current + m_offsets[kCount]) + LE::Load<int32_t>(child + m_offsets[kCount]));
  for (int f : {kSum, kSumSquares})
    if (m_offsets[f] >= 0)
      LE::Store<double>(current + m_offsets[f], LE::Load<double>(current + m_offsets[f]) + LE::Load<double>(child + m_offsets[f]));
  auto takeExtreme = [&](int field, int fx, int fy, bool below) {
    const int o = m_offsets[field];
    if (o < 0) return;
    const double c = LE::Load<double>(child + o);
    const double here = LE::Load<double>(current + o);
    // The comparison is strict, so on a tie the earlier child keeps its position.
    if (below ? c < here : c > here) {
      LE::Store<double>(current + o, c);
      if (m_offsets[fx] >= 0) current[m_offsets[fx]] = RescalePosition(child[m_offsets[fx]], n, dx);
      if (m_offsets[fy] >= 0) current[m_offsets[fy]] = RescalePosition(child[m_offsets[fy]], n, dy);
    }
  };
  takeExtreme(kSmallest, kSmallestX, kSmallestY, true);
  takeExtreme(kLargest, kLargestX, kLargestY, false);
  if (m_offsets[kSecondary] >= 0) {
    const int o = m_offsets[kSecondary];
    if (LE::Load<double>(child + o) > LE::Load<double>(current + o)) {
      LE::Store<double>(current + o, LE::Load<double>(child + o));
      // The class byte moves together with the secondary value it belongs to.
      if (m_offsets[kClass] >= 0) current[m_offsets[kClass]] = child[m_offsets[kClass]];
    }
  }
}

void CVYKGridCodec::Aggregate(uint8_t* current, const uint8_t* firstChild, int rowStride, int n) const {
  // Merge adds to what it finds, so old contents would be counted again.
  std::memset(current, 0, m_recordSize);
  for (int dy = 0; dy < n; ++dy)
    for (int dx = 0; dx < n; ++dx)
      Merge(current, firstChild + static_cast<std::ptrdiff_t>(dx + dy * rowStride) * m_recordSize, dx + n * dy, n);
}

// Only fields chosen by the mask and present in this layout are written; the rest of the target
// keeps its bytes unless the source is empty, which zeroes it all.
void CVYKGridCodec::Convert(uint8_t* current, const CVYKGridCodec& src, const uint8_t* source, double factor,
                            int mask) const {
  if (!src.HoldsData(source)) {
    std::memset(current, 0, m_recordSize);
    return;
  }
  uint8_t b;
  int32_t count;
  double sum, d;
  if ((mask & 0x01) && src.GetByte(source, kFlags, b)) SetByte(current, kFlags, b);
  src.GetInt(source, kCount, count);
  src.GetDouble(source, kSum, sum);
  const int n = std::max(count, 1);
  // The mean is scaled and the total rebuilt from it: sum 30, count 3 and factor 2 give v = 20 and
  // a stored sum of 60.
  const double v = (count ? sum / count : sum) * factor;
  if (mask & 0x02) {
    if (HasField(kCount)) {
      SetInt(current, kCount, n);
      SetDouble(current, kSum, n * v);
    } else {
      // Without a count the sum field has to hold the mean itself.
      SetDouble(current, kSum, v);
    }
  }
  // The fallback treats all n values as equal to v, which makes the deviation come out as 0.
  if (mask & 0x04) SetDouble(current, kSumSquares, src.GetDouble(source, kSumSquares, d) ? d : v * v * n);
  auto extreme = [&](int field, int fx, int fy) {
    if (src.GetDouble(source, field, d)) {
      SetDouble(current, field, d);
      // A position the source lacks is read as 0, so 0 is what gets stored.
      src.GetByte(source, fx, b), SetByte(current, fx, b);
      src.GetByte(source, fy, b), SetByte(current, fy, b);
    } else {
      SetDouble(current, field, v);
      // With no known extreme, the mean stands in for it, placed about mid-cell (127 of 256).
      SetByte(current, fx, 127);
      SetByte(current, fy, 127);
    }
  };
  if (mask & 0x08) extreme(kSmallest, kSmallestX, kSmallestY);
  if (mask & 0x10) extreme(kLargest, kLargestX, kLargestY);
  if (mask & 0x20) SetByte(current, kClass, src.GetByte(source, kClass, b) ? b : 0);
  // Unlike the class byte, which becomes 0, a missing secondary value leaves the target's own in
  // place.
  if ((mask & 0x40) && src.GetDouble(source, kSecondary, d)) SetDouble(current, kSecondary, d);
}

}  // namespace Vyk

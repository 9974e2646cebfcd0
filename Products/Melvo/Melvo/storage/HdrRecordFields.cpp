/*
 * Supplies the fixed data length of each known header record id and reads and writes angles and
 * texts inside a record's bytes. The length rows are spread once into an array indexed by id,
 * which HdrRecordLength then consults. Text fields are read up to a zero byte or the field's end,
 * raw or converted to UTF-8. Writing goes through CutText, so that a shortened text stays valid.
 */
#include "HdrRecordFields.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "Unicode.h"

namespace Vyk {

namespace {

struct sLengthRow {
  int32_t length;
  std::initializer_list<int32_t> ids;
};

// Every known record id by its fixed data length.
const sLengthRow kLengthRows[] = {
    {1, {135, 136, 137}},
    {3, {74}},
    {4, {125, 126, 132, 133, 139, 143, 147, 149, 155, 157, 177, 187, 215}},
    {8, {129, 131, 151}},
    {12, {67, 127, 130, 134, 142, 154, 231}},
    {16, {33, 141, 160}},
    {20, {36, 75, 159, 161}},
    {24, {81, 163, 185}},
    {28, {24, 48, 50, 55, 60}},
    {32, {53, 162, 171, 179, 189, 194, 213}},
    {36, {57, 128}},
    {40, {37, 42, 46, 140, 173, 188, 247}},
    {44, {64}},
    {48, {51, 153, 214, 253}},
    {52, {174, 202}},
    {53, {3, 5, 6, 7, 8}},
    {56, {1, 4, 10, 18, 38, 54, 62, 184, 201}},
    {60, {2, 43}},
    {64, {12, 17, 68, 210}},
    {72, {13, 14, 21, 22, 34, 66, 73, 164, 195, 198, 241, 248}},
    {75, {47}},
    {76, {56, 69, 79, 82}},
    {80, {9, 16, 23, 29, 30, 31, 32, 44, 45, 49, 52, 58, 61, 70, 80, 249, 251}},
    {84, {11, 15, 39, 41, 71, 72, 77}},
    {88, {19, 181, 182, 206, 229, 238, 240, 246, 254}},
    {96, {40, 63, 144, 257}},
    {100, {59, 138}},
    {104, {20, 65, 76, 78, 170, 197, 199, 237}},
    {108, {183}},
    {112, {35, 200, 208, 212, 230}},
    {120, {176, 196}},
    {128, {180}},
    {136, {193}},
    {152, {256}},
    {156, {245}},
    {160, {192}},
    {176, {234, 236}},
    {180, {191}},
    {184, {190}},
    {200, {217}},
    {208, {243}},
    {248, {218}},
    {296, {209}},
    {312, {226}},
    {336, {221}},
    {352, {219}},
    {360, {220}},
    {368, {225}},
    {376, {244}},
    {552, {207}},
    {664, {205}},
    {688, {204}},
    {1184, {203}},
    {1192, {228}},
    {1280, {233}},
    {2864, {28}},
    {2868, {27}},
    {2872, {26}},
    {2880, {25}},
    {28064, {169}},
    {28068, {168}},
    {28072, {167}},
    {28080, {166}},
};

// Must be at least the largest id in the rows, since BuildLengths indexes the array without a
// bounds check.
constexpr int32_t kHighestId = 257;

// Ids that no row names keep length 0, which callers take to mean unknown.
std::array<int32_t, kHighestId + 1> BuildLengths() {
  std::array<int32_t, kHighestId + 1> lengths{};
  for (const sLengthRow& row : kLengthRows)
    for (int32_t id : row.ids) lengths[static_cast<std::size_t>(id)] = row.length;
  return lengths;
}

// Cuts raw text to at most maxBytes without splitting a UTF-8 sequence (text that is not UTF-8
// is single-byte Windows-1252 and cuts anywhere).
std::string CutText(const std::string& raw, std::size_t maxBytes) {
  if (raw.size() <= maxBytes) return raw;
  if (!IsValidUtf8(raw)) return raw.substr(0, maxBytes);
  // raw[end] is the first byte dropped; while it is a continuation byte, the cut moves back to the
  // lead byte. Cutting 61 C3 A9 to 2 bytes steps from A9 to C3 and keeps only 61.
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(raw[end]) & 0xC0) == 0x80) --end;
  return raw.substr(0, end);
}

}  // namespace

int32_t HdrRecordLength(int32_t id) {
  static const std::array<int32_t, kHighestId + 1> lengths = BuildLengths();
  return id >= 0 && id <= kHighestId ? lengths[static_cast<std::size_t>(id)] : 0;
}

// The sign applies to the whole sum: 33 degrees, 30 minutes, 36 seconds with 'S' gives -33.51. Any
// letter other than S or W, in either case, leaves it positive.
double HdrAngleDegrees(const CHdrFields& fields, std::size_t offset) {
  namespace A = HdrRecord::Angle;
  const double value = fields.I32(offset + A::Degrees) + fields.I32(offset + A::Minutes) / 60.0 +
                       static_cast<double>(fields.Get<float>(offset + A::Seconds)) / 3600.0;
  const char hemisphere = static_cast<char>(fields.Get<uint8_t>(offset + A::Hemisphere));
  return (hemisphere == 'S' || hemisphere == 's' || hemisphere == 'W' || hemisphere == 'w') ? -value : value;
}

// The end is exclusive and clamped to the record, so callers may pass the record's length. A field
// without a zero byte is returned whole.
std::string CHdrFields::RawText(std::size_t offset, std::size_t end) const {
  end = std::min(end, static_cast<std::size_t>(m_length));
  if (offset >= end) return {};
  const char* p = reinterpret_cast<const char*>(m_data + offset);
  const std::size_t n = end - offset;
  const void* zero = std::memchr(p, 0, n);
  return std::string(p, zero ? static_cast<const char*>(zero) - p : n);
}

std::string CHdrFields::Text(std::size_t offset, std::size_t end) const {
  return NarrowTextToUtf8(RawText(offset, end));
}

// maxChars counts bytes without the terminator. At offset 100 of a 104-byte record the span is at
// most 4, leaving 3 for text.
void CHdrFields::PutText(std::size_t offset, std::size_t maxChars, const std::string& raw) {
  if (!Has(offset, 1)) return;
  const std::size_t span = std::min(maxChars + 1, static_cast<std::size_t>(m_length) - offset);
  const std::string text = CutText(raw.substr(0, raw.find('\0')), span - 1);
  // Clearing the whole span removes the rest of a longer earlier text and supplies the terminating
  // zero.
  std::memset(m_data + offset, 0, span);
  std::memcpy(m_data + offset, text.data(), text.size());
}

}  // namespace Vyk

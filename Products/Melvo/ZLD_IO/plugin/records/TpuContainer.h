#pragma once
// Vyk::KVD2::CTpuContainer: the total propagated uncertainty of a ping's footprints, one
// horizontal and one vertical value (metres) per footprint, or none.
//
// Stored body, version 1:
//   uint8   version 1
//   uint32  ping ID
//   double  time
//   int32   n, the number of horizontal values
//   uint16  horizontal scale, uint16 vertical scale
//   n x uint16 horizontal values, n x uint16 vertical values (value x scale)
// The scale of a list follows its largest value (at least 0): above 6553.5 -> 1, above 655.35
// -> 10, above 65.535 -> 100, else 1000. A value the 16-bit form cannot hold (negative, such as
// the no-value marker -999, not a number, or too large) is written as 65535. A scale of 0 read
// from a file is refused as corrupt.
//
// A loaded container keeps the stored 16-bit values and their scales (a survey holds tens of
// millions of them: half the memory of two floats) and converts a value each time it is read,
// to the same float a conversion at load would give. A producer that changes the lists works on
// floats (MutableHorizontal, MutableVertical), which then replace the stored form.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Archive.h"
#include "OptionalBlock.h"

namespace Vyk::KVD2 {

// A read-only view of one list of TPU values: floats, or 16-bit stored values converted on the
// fly. It and its iterators (which carry a copy of the view) are valid until the container they
// came from changes.
class CTpuValuesIterator;

class CTpuValues {
 public:
  using const_iterator = CTpuValuesIterator;
  using iterator = CTpuValuesIterator;
  using value_type = float;

  CTpuValues() = default;
  CTpuValues(const float* values, std::size_t size) : m_floats(values), m_size(size) {}
  CTpuValues(const uint16_t* stored, std::size_t size, uint16_t scale)
      : m_stored(stored), m_size(size), m_scale(scale) {}

  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  // The stored value times 1 / scale in double, rounded once to float: as the reader converts.
  float operator[](std::size_t index) const {
    return m_stored ? static_cast<float>(m_stored[index] * (1.0 / m_scale)) : m_floats[index];
  }
  const_iterator begin() const;
  const_iterator end() const;
  std::vector<float> ToVector() const;

  friend bool operator==(const CTpuValues& a, const CTpuValues& b);
  friend bool operator==(const CTpuValues& a, const std::vector<float>& b) {
    return a == CTpuValues(b.data(), b.size());
  }

 private:
  const float* m_floats = nullptr;
  const uint16_t* m_stored = nullptr;
  std::size_t m_size = 0;
  uint16_t m_scale = 1;
};

class CTpuValuesIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = float;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = float;

  CTpuValuesIterator() = default;
  CTpuValuesIterator(const CTpuValues& values, std::size_t index) : m_values(values), m_index(index) {}
  float operator*() const { return m_values[m_index]; }
  CTpuValuesIterator& operator++() {
    ++m_index;
    return *this;
  }
  CTpuValuesIterator operator++(int) {
    CTpuValuesIterator before = *this;
    ++m_index;
    return before;
  }
  bool operator==(const CTpuValuesIterator& o) const { return m_index == o.m_index; }

 private:
  CTpuValues m_values;
  std::size_t m_index = 0;
};

inline CTpuValues::const_iterator CTpuValues::begin() const { return {*this, 0}; }
inline CTpuValues::const_iterator CTpuValues::end() const { return {*this, m_size}; }
inline std::vector<float> CTpuValues::ToVector() const { return {begin(), end()}; }

class CTpuContainer : public ISerializable {
 public:
  CTpuContainer() = default;
  ~CTpuContainer() override = default;
  CTpuContainer(const CTpuContainer&) = default;
  CTpuContainer& operator=(const CTpuContainer&) = default;
  CTpuContainer(CTpuContainer&&) noexcept = default;
  CTpuContainer& operator=(CTpuContainer&&) noexcept = default;

  void Save(IArchive& archive, int32_t form) const override;
  // Version 1 only; another version, a scale of 0 or an impossible count raise error 7
  // "KVD TPU CONTAINER".
  void Load(IArchive& archive) override;
  static int GetVersion() { return 1; }

  CTpuValues Horizontal() const;
  CTpuValues Vertical() const;
  // The lists as floats, for a producer: a loaded container's stored values are converted first.
  std::vector<float>& MutableHorizontal();
  std::vector<float>& MutableVertical();
  uint32_t GetPingID() const { return m_pingID; }
  void SetPingID(uint32_t id) { m_pingID = id; }
  double GetTimeSeconds() const { return m_time; }
  void SetTimeSeconds(double time) { m_time = time; }

  void Reset();
  // Compares the two lists' values only, whichever form holds them.
  bool operator==(const CTpuContainer& other) const;
  bool operator!=(const CTpuContainer& other) const { return !(*this == other); }

  // The scale the writer chooses for a list.
  static uint16_t ScaleFor(const CTpuValues& values);
  static uint16_t ScaleFor(const std::vector<float>& values) {
    return ScaleFor(CTpuValues(values.data(), values.size()));
  }

 private:
  // The lists as floats: a producer's, made when a list is first asked for as floats.
  struct sFloatLists {
    std::vector<float> horizontal;
    std::vector<float> vertical;
  };

  bool IsStored() const { return m_horizontalScale != 0; }
  void ToFloats();

  uint32_t m_pingID = 0;
  uint16_t m_horizontalScale = 0;  // 0: the float lists (if any) hold the values
  uint16_t m_verticalScale = 0;
  double m_time = 0.0;
  // Stored form: n horizontal values, then n vertical values, as the file holds them.
  std::vector<uint16_t> m_stored;
  COptionalBlock<sFloatLists> m_floats;
};

}  // namespace Vyk::KVD2

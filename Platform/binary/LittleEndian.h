#pragma once
// Little-endian field access for file records.
//
// Every file record is read and written field by field through these helpers: never copy a
// struct to or from disk, never rely on packing. Fields may be unaligned (records carry 64-bit
// fields at odd offsets), and the helpers assemble bytes explicitly, so they behave the same
// on any host.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Vyk::LE {

template <class T>
concept Field = std::is_arithmetic_v<T> || std::is_enum_v<T>;

namespace detail {
template <std::size_t N> struct UInt;
template <> struct UInt<1> { using type = uint8_t; };
template <> struct UInt<2> { using type = uint16_t; };
template <> struct UInt<4> { using type = uint32_t; };
template <> struct UInt<8> { using type = uint64_t; };
}  // namespace detail

// Reads a T stored little-endian at p (any alignment).
template <Field T>
inline T Get(const void* p) {
  using U = typename detail::UInt<sizeof(T)>::type;
  const auto* b = static_cast<const uint8_t*>(p);
  U u = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
  if constexpr (std::is_enum_v<T>) return static_cast<T>(u);
  else return std::bit_cast<T>(u);
}

// Stores v little-endian at p (any alignment).
template <Field T>
inline void Put(void* p, T v) {
  using U = typename detail::UInt<sizeof(T)>::type;
  U u;
  if constexpr (std::is_enum_v<T>) u = static_cast<U>(v);
  else u = std::bit_cast<U>(v);
  auto* b = static_cast<uint8_t*>(p);
  for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Get and Put for loops over millions of records: one plain load or store on a little-endian
// host (the byte-wise forms above are not always merged into one access there), the byte-wise
// forms elsewhere.
template <Field T>
[[gnu::always_inline]] inline T Load(const void* p) {
  if constexpr (std::endian::native == std::endian::little) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    return Get<T>(p);
  }
}

template <Field T>
[[gnu::always_inline]] inline void Store(void* p, T v) {
  if constexpr (std::endian::native == std::endian::little) std::memcpy(p, &v, sizeof v);
  else Put<T>(p, v);
}

// Appends v little-endian to a byte buffer.
template <Field T>
inline void Append(std::vector<uint8_t>& out, T v) {
  const std::size_t at = out.size();
  out.resize(at + sizeof(T));
  Put<T>(out.data() + at, v);
}

inline void AppendBytes(std::vector<uint8_t>& out, const void* data, std::size_t n) {
  const auto* b = static_cast<const uint8_t*>(data);
  out.insert(out.end(), b, b + n);
}

// Thrown by CReader when a field would run past the end of its bytes.
class OutOfRange : public std::out_of_range {
 public:
  OutOfRange(std::size_t offset, std::size_t wanted, std::size_t size)
      : std::out_of_range("record field at offset " + std::to_string(offset) + " needs " +
                          std::to_string(wanted) + " bytes, record holds " + std::to_string(size)),
        m_offset(offset) {}
  std::size_t Offset() const { return m_offset; }

 private:
  std::size_t m_offset;
};

// A bounds-checked cursor over a record's bytes. It never reads past the end: a short
// record raises OutOfRange naming the offset.
class CReader {
 public:
  CReader(const void* data, std::size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}
  explicit CReader(const std::vector<uint8_t>& bytes) : CReader(bytes.data(), bytes.size()) {}

  template <Field T>
  T Read() {
    Need(sizeof(T));
    T v = Get<T>(m_data + m_pos);
    m_pos += sizeof(T);
    return v;
  }
  void ReadBytes(void* out, std::size_t n) {
    Need(n);
    if (n) std::memcpy(out, m_data + m_pos, n);
    m_pos += n;
  }
  const uint8_t* Take(std::size_t n) {
    Need(n);
    const uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
  }
  void Skip(std::size_t n) {
    Need(n);
    m_pos += n;
  }
  void Seek(std::size_t pos) {
    if (pos > m_size) throw OutOfRange(pos, 0, m_size);
    m_pos = pos;
  }
  std::size_t Position() const { return m_pos; }
  std::size_t Size() const { return m_size; }
  std::size_t Remaining() const { return m_size - m_pos; }
  bool AtEnd() const { return m_pos == m_size; }

 private:
  void Need(std::size_t n) const {
    if (n > m_size - m_pos) throw OutOfRange(m_pos, n, m_size);
  }
  const uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

// A growing little-endian record writer, with in-place patching of fields written earlier
// (lengths and counts that are known only at the end).
class CWriter {
 public:
  template <Field T>
  CWriter& Write(T v) {
    Append<T>(m_bytes, v);
    return *this;
  }
  CWriter& WriteBytes(const void* data, std::size_t n) {
    AppendBytes(m_bytes, data, n);
    return *this;
  }
  CWriter& WriteZeros(std::size_t n) {
    m_bytes.resize(m_bytes.size() + n, 0);
    return *this;
  }
  template <Field T>
  void PatchAt(std::size_t offset, T v) {
    if (offset > m_bytes.size() || sizeof(T) > m_bytes.size() - offset)
      throw OutOfRange(offset, sizeof(T), m_bytes.size());
    Put<T>(m_bytes.data() + offset, v);
  }
  std::size_t Size() const { return m_bytes.size(); }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  std::vector<uint8_t> Release() { return std::move(m_bytes); }

 private:
  std::vector<uint8_t> m_bytes;
};

}  // namespace Vyk::LE

/*
 * Packs the layered polylines into one flat byte string and unpacks them again. Loading takes the
 * whole file into memory, then walks it once with a cursor that refuses to pass the end; counts
 * are read before the data they describe. Saving builds the complete image before the target is
 * touched. Both directions spell out the field order on their own, so a change to one needs the
 * same change in the other.
 */
#include "CadFile.h"

#include <cstring>

#include "LittleEndian.h"
#include "ReplaceFile.h"

namespace Vyk::CadLib {

namespace {

// Reads fields from a byte string, refusing any read past its end.
class CReader {
 public:
  explicit CReader(const std::string& bytes) : m_bytes(bytes) {}
  bool Take(std::size_t n, const uint8_t*& out) {
    // Compares n with the bytes left instead of adding it to the position, so a huge n cannot wrap
    // around; m_position never passes the size.
    if (n > m_bytes.size() - m_position) return false;
    out = reinterpret_cast<const uint8_t*>(m_bytes.data()) + m_position;
    m_position += n;
    return true;
  }
  bool U32(uint32_t& v) {
    const uint8_t* p;
    if (!Take(4, p)) return false;
    v = Vyk::LE::Get<uint32_t>(p);
    return true;
  }
  bool F64(double& v) {
    const uint8_t* p;
    if (!Take(8, p)) return false;
    v = Vyk::LE::Get<double>(p);
    return true;
  }
  std::size_t Left() const { return m_bytes.size() - m_position; }

 private:
  // Only a reference: the string must outlive the reader and the pointers Take has handed out.
  const std::string& m_bytes;
  std::size_t m_position = 0;
};

constexpr std::size_t kMagicSize = 8;
constexpr std::size_t kPointSize = 24;
constexpr std::size_t kPolylineHeadSize = 8;

}  // namespace

bool CCadFile::Load(const std::string& path, std::string& error) {
  polylines.clear();
  std::string bytes;
  if (Vyk::ReadWholeFile(path, bytes, error) != Vyk::FileIoResult::Ok) {
    if (error.empty()) error = path + ": cannot open file for reading";
    return false;
  }
  // Also discards the polylines read so far, so a failed load leaves no partial drawing.
  auto fail = [&](const char* what) {
    error = path + ": " + what;
    polylines.clear();
    return false;
  };
  CReader reader(bytes);
  const uint8_t* magic;
  if (!reader.Take(kMagicSize, magic) || std::memcmp(magic, kMagic, kMagicSize) != 0)
    return fail("not a CAD file of this program");
  uint32_t count;
  if (!reader.U32(count)) return fail("the file ends inside its header");
  // An empty polyline still takes 8 bytes, so with 20 bytes left a count of 3 is refused (20 / 8 =
  // 2) before reserve runs.
  if (count > reader.Left() / kPolylineHeadSize) return fail("the polyline count does not fit the file");
  polylines.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    sCadPolyline line;
    uint32_t nameLength;
    const uint8_t* name;
    if (!reader.U32(nameLength) || !reader.Take(nameLength, name)) return fail("a layer name runs past the end");
    line.layer.assign(reinterpret_cast<const char*>(name), nameLength);
    uint32_t points;
    if (!reader.U32(points)) return fail("the file ends inside a polyline");
    if (points > reader.Left() / kPointSize) return fail("a point count does not fit the file");
    line.points.resize(points);
    // The reads need no check, as the count test above has ensured 24 bytes for each point.
    for (auto& p : line.points) reader.F64(p.x), reader.F64(p.y), reader.F64(p.z);
    polylines.push_back(std::move(line));
  }
  if (reader.Left() != 0) return fail("bytes follow the last polyline");
  return true;
}

bool CCadFile::Save(const std::string& path, std::string& error) const {
  // kMagic holds 9 characters with its terminating zero; 8 are written.
  std::vector<uint8_t> out(kMagic, kMagic + kMagicSize);
  Vyk::LE::Append<uint32_t>(out, static_cast<uint32_t>(polylines.size()));
  for (const auto& line : polylines) {
    Vyk::LE::Append<uint32_t>(out, static_cast<uint32_t>(line.layer.size()));
    Vyk::LE::AppendBytes(out, line.layer.data(), line.layer.size());
    Vyk::LE::Append<uint32_t>(out, static_cast<uint32_t>(line.points.size()));
    for (const auto& p : line.points) {
      Vyk::LE::Append<double>(out, p.x);
      Vyk::LE::Append<double>(out, p.y);
      Vyk::LE::Append<double>(out, p.z);
    }
  }
  return Vyk::ReplaceFileContent(path, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()),
                                 error) == Vyk::FileIoResult::Ok;
}

}  // namespace Vyk::CadLib

/*
 * Turns a project into the bytes of its store file and back. The layouts below fix the offset of
 * each field in the fixed-size blocks, and both directions share them, so a change to one changes
 * the format itself. Encoding runs header, layers, records, then a CRC-32 over all of it. Decoding
 * checks the magic, the version, the length and the CRC in that order before it reads a count,
 * then fills a fresh project that replaces the caller's at the very end. Inside, a fault travels
 * as an exception; callers see false and a message.
 */
#include "ToolpakStore.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <set>

#include "LittleEndian.h"
#include "RecordLayout.h"

namespace Vyk::Toolpak {
namespace {

namespace R = Vyk::Record;

// The fields follow each other without a gap: 12 doubles of units fill 20 to 116, 15 integers of
// display 116 to 176, 4 doubles of link 176 to 208. Moving one shifts every byte behind it, so
// that needs a new kStoreVersion.
constexpr auto kHeaderLayout = R::Layout<sStoreHeader>(
    216, R::ArrayField(&sStoreHeader::magic, 0), R::Field(&sStoreHeader::version, 8),
    R::Field(&sStoreHeader::appMajor, 12), R::Field(&sStoreHeader::appMinor, 16),
    R::ArrayField(&sStoreHeader::units, 20), R::ArrayField(&sStoreHeader::display, 116),
    R::ArrayField(&sStoreHeader::link, 176), R::Field(&sStoreHeader::currentLayer, 208),
    R::Field(&sStoreHeader::isolatedLayer, 212));
static_assert(kHeaderLayout.Covers());

constexpr auto kLayerLayout = R::Layout<sTMLayerInfo>(
    24, R::Field(&sTMLayerInfo::colour, 0), R::Field(&sTMLayerInfo::colour2, 4),
    R::Field(&sTMLayerInfo::lineStyle, 8), R::Field(&sTMLayerInfo::visible, 12),
    R::Field(&sTMLayerInfo::locked, 16), R::Field(&sTMLayerInfo::dtm, 20));
static_assert(kLayerLayout.Covers());

// The part common to every record that is not deleted. The type is not in it: it goes ahead as a
// single byte, so that a deleted record can end there.
constexpr auto kRecordLayout = R::Layout<sRecord>(
    28, R::Field(&sRecord::layer, 0), R::Field(&sRecord::colour, 4), R::ArrayField(&sRecord::values, 8),
    R::Field(&sRecord::status, 24));
static_assert(kRecordLayout.Covers());

constexpr auto kXyzLayout = R::Layout<sXyz>(24, R::Field(&sXyz::x, 0), R::Field(&sXyz::y, 8), R::Field(&sXyz::z, 16));
static_assert(kXyzLayout.Covers());

constexpr auto kTextLayout = R::Layout<sTMText>(
    40, R::Field(&sTMText::x, 0), R::Field(&sTMText::y, 8), R::Field(&sTMText::z, 16),
    R::Field(&sTMText::height, 24), R::Field(&sTMText::angle, 32));
static_assert(kTextLayout.Covers());

class COut {
 public:
  // Returns the start of the n new bytes. The pointer holds until the next Grow, since the resize
  // may move the buffer.
  uint8_t* Grow(std::size_t n) {
    m_bytes.resize(m_bytes.size() + n);
    return m_bytes.data() + m_bytes.size() - n;
  }
  template <class T, class L>
  void Put(const L& layout, const T& record) {
    layout.Write(Grow(static_cast<std::size_t>(layout.Size())), record);
  }
  void U8(uint8_t v) { *Grow(1) = v; }
  void U32(uint32_t v) { LE::Put<uint32_t>(Grow(4), v); }
  void I32(int32_t v) { LE::Put<int32_t>(Grow(4), v); }
  void Bytes(const void* p, std::size_t n) {
    // An empty vector may hand over a null pointer, which memcpy must not get even for zero bytes.
    if (n) std::memcpy(Grow(n), p, n);
  }
  void Text(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  std::vector<uint8_t>& Result() { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

// Reads with every size and count checked against the bytes left; a fault throws the reason.
struct sFault {
  std::string what;
};

// Keeps m_pos <= m_size, so the subtraction in Take, Count and Left cannot wrap. The bytes are
// borrowed and must outlive the reader.
class CIn {
 public:
  CIn(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  const uint8_t* Take(std::size_t n, const char* what) {
    // Compares with what is left rather than adding n to m_pos, a sum that could overflow for a
    // huge n.
    if (n > m_size - m_pos) throw sFault{std::string("the file ends inside ") + what};
    const uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
  }
  template <class T, class L>
  void Get(const L& layout, T& record, const char* what) {
    layout.Read(Take(static_cast<std::size_t>(layout.Size()), what), record);
  }
  uint8_t U8(const char* what) { return *Take(1, what); }
  uint32_t U32(const char* what) { return LE::Get<uint32_t>(Take(4, what)); }
  int32_t I32(const char* what) { return LE::Get<int32_t>(Take(4, what)); }
  // A count of items of at least itemSize bytes each, no more than the bytes left can hold.
  std::size_t Count(std::size_t itemSize, std::size_t limit, const char* what) {
    const uint32_t n = U32(what);
    // Dividing avoids the overflow of n * itemSize. With 56 bytes left and items of at least 28, a
    // count of 2 passes and 3 throws. Callers may therefore size a vector by the result without a
    // false count asking for gigabytes.
    if (n > limit || (itemSize && n > (m_size - m_pos) / itemSize))
      throw sFault{std::string("the count of ") + what + " (" + std::to_string(n) + ") exceeds what the file holds"};
    return n;
  }
  std::string Text(std::size_t limit, const char* what) {
    const std::size_t n = Count(1, limit, what);
    const uint8_t* p = Take(n, what);
    return std::string(reinterpret_cast<const char*>(p), n);
  }
  std::size_t Left() const { return m_size - m_pos; }

 private:
  const uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

// Type 0 is valid: a deleted record keeps its place in the file.
bool ValidType(int32_t t) { return t == 0 || t == TM_POINT || t == TM_PLINE || t == TM_TEXT || t == TM_SET; }

}  // namespace

void ResetProject(sProject& project) {
  // Saved first because the assignment below clears the whole project, the path with it.
  const std::string path = project.path;
  project = sProject();
  project.path = path;
  std::memcpy(project.header.magic.data(), kStoreMagic, 8);
  project.header.units[0] = 1.0;
  project.header.units[1] = 'M';
  // The angle is kept in radians: 160 degrees is about 2.793.
  project.header.link[0] = 160.0 * M_PI / 180.0;
  project.header.link[1] = 1000.0;
  project.header.currentLayer = 0;
  project.header.isolatedLayer = -1;
  // The default layer every project holds.
  project.layers.push_back({"0", sTMLayerInfo{}});
}

std::vector<uint8_t> EncodeProject(const sProject& project) {
  COut out;
  // Works on a copy, as the project is const, and stamps magic and version from the constants, so
  // whatever the header in memory holds, the file carries the values DecodeProject asks for.
  sStoreHeader header = project.header;
  std::memcpy(header.magic.data(), kStoreMagic, 8);
  header.version = kStoreVersion;
  out.Put(kHeaderLayout, header);
  out.U32(static_cast<uint32_t>(project.layers.size()));
  for (const sLayer& layer : project.layers) {
    out.Text(layer.name);
    out.Put(kLayerLayout, layer.info);
  }
  out.U32(static_cast<uint32_t>(project.records.size()));
  for (const sRecord& r : project.records) {
    out.U8(static_cast<uint8_t>(r.type));
    // A deleted record is this one byte. Leaving it out would renumber the records behind it,
    // since a record's number is its index plus one.
    if (r.type == 0) continue;
    out.Put(kRecordLayout, r);
    out.Text(r.name);
    out.U32(static_cast<uint32_t>(r.attributes.size()));
    // The map yields the attributes sorted by name, so equal projects give equal bytes whatever
    // the order in which attributes were added.
    for (const auto& [name, bytes] : r.attributes) {
      out.Text(name);
      out.U32(static_cast<uint32_t>(bytes.size()));
      out.Bytes(bytes.data(), bytes.size());
    }
    switch (r.type) {
      case TM_POINT:
        out.I32(r.point);
        out.Put(kXyzLayout, r.xyz);
        break;
      case TM_PLINE:
        out.U32(static_cast<uint32_t>(r.vertices.size()));
        for (const sXyz& v : r.vertices) out.Put(kXyzLayout, v);
        break;
      case TM_TEXT:
        out.Put(kTextLayout, r.text);
        out.Text(r.text.text);
        break;
      case TM_SET:
        out.U32(static_cast<uint32_t>(r.members.size()));
        for (int32_t m : r.members) out.I32(m);
        break;
      default:
        break;
    }
  }
  std::vector<uint8_t>& bytes = out.Result();
  const uLong crc = crc32(0L, bytes.data(), static_cast<uInt>(bytes.size()));
  const std::size_t at = bytes.size();
  bytes.resize(at + 4);
  LE::Put<uint32_t>(bytes.data() + at, static_cast<uint32_t>(crc));
  // bytes refers to the buffer inside out, so a plain return would copy it; the move hands it
  // over.
  return std::move(bytes);
}

bool DecodeProject(const std::string& path, const std::vector<uint8_t>& bytes, sProject& project, std::string& error) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kStoreMagic, 8) != 0) {
    error = path + ": not a project of this program";
    return false;
  }
  try {
    // The version is judged before the full length and the check sum, so a file of another version
    // is reported as such and not as damaged.
    if (bytes.size() < 12) throw sFault{"the file ends inside the header"};
    const uint32_t version = LE::Get<uint32_t>(bytes.data() + 8);
    if (version != kStoreVersion)
      throw sFault{"its format version " + std::to_string(version) + " is not supported (this program reads version " +
                   std::to_string(kStoreVersion) + ")"};
    // At least 220 bytes: the header's 216 and the check sum's 4. This also keeps the subtraction
    // below from wrapping.
    if (bytes.size() < 4 + static_cast<std::size_t>(kHeaderLayout.Size())) throw sFault{"the file ends inside the header"};
    const std::size_t body = bytes.size() - 4;
    const uint32_t stored = LE::Get<uint32_t>(bytes.data() + body);
    if (stored != static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(body))))
      throw sFault{"the check sum does not match the content (the file is damaged or cut short)"};

    sProject p;
    p.path = project.path;
    // The reader sees the body without the check sum, so no count or text can reach into those
    // last four bytes.
    CIn in(bytes.data(), body);
    in.Get(kHeaderLayout, p.header, "the header");
    // The smallest layer takes 28 bytes: the 4-byte length of an empty name and the 24-byte block.
    // The limit of a million lets the count fit the int32_t used below.
    const std::size_t layers = in.Count(4 + 24, 1000000, "layers");
    if (layers == 0) throw sFault{"it has no layers"};
    std::set<std::string> layerNames;
    for (std::size_t i = 0; i < layers; ++i) {
      sLayer layer;
      layer.name = in.Text(kLayerNameLength, "a layer name");
      in.Get(kLayerLayout, layer.info, "a layer");
      p.layers.push_back(std::move(layer));
    }
    const auto layerCount = static_cast<int32_t>(layers);
    if (p.header.currentLayer < 0 || p.header.currentLayer >= layerCount)
      throw sFault{"its current layer " + std::to_string(p.header.currentLayer) + " does not exist"};
    if (p.header.isolatedLayer < -1 || p.header.isolatedLayer >= layerCount)
      throw sFault{"its isolated layer " + std::to_string(p.header.isolatedLayer) + " does not exist"};
    // One byte is the least a record takes, a deleted one. The limit keeps i + 1 within int32_t as
    // a record number.
    const std::size_t records = in.Count(1, 0x7FFFFFFF, "records");
    for (std::size_t i = 0; i < records; ++i) {
      const std::string where = "record " + std::to_string(i + 1);
      sRecord r;
      r.type = in.U8("a record");
      if (!ValidType(r.type)) throw sFault{where + " has the unknown type " + std::to_string(r.type)};
      if (r.type != 0) {
        in.Get(kRecordLayout, r, "a record");
        if (r.layer < 0 || r.layer >= layerCount)
          throw sFault{where + " lies on the layer " + std::to_string(r.layer) + ", which does not exist"};
        r.name = in.Text(kRecordNameLength, "a record name");
        // Eight bytes are the least per attribute: the two length fields of an empty name and an
        // empty buffer.
        const std::size_t attributes = in.Count(8, 1000, "attributes");
        for (std::size_t a = 0; a < attributes; ++a) {
          std::string name = in.Text(kAttribNameLength, "an attribute name");
          const std::size_t size = in.Count(1, kMaxAttribSize, "attribute bytes");
          const uint8_t* data = in.Take(size, "attribute bytes");
          if (!r.attributes.emplace(std::move(name), std::vector<uint8_t>(data, data + size)).second)
            throw sFault{where + " holds an attribute twice"};
        }
        switch (r.type) {
          case TM_POINT: {
            r.point = in.I32("a point");
            in.Get(kXyzLayout, r.xyz, "a point");
            if (r.point <= 0) throw sFault{where + " has the point number " + std::to_string(r.point)};
            // The index from point number to record is not stored but rebuilt here, and the failed
            // insertion is what reveals a duplicate: with point 4 in records 1 and 2, the fault
            // names record 2.
            if (!p.pointRecords.emplace(r.point, static_cast<int32_t>(i + 1)).second)
              throw sFault{where + " repeats the point number " + std::to_string(r.point)};
            break;
          }
          case TM_PLINE: {
            const std::size_t n = in.Count(24, 0x7FFFFFFF, "polyline vertices");
            r.vertices.resize(n);
            for (auto& v : r.vertices) in.Get(kXyzLayout, v, "polyline vertices");
            break;
          }
          case TM_TEXT:
            in.Get(kTextLayout, r.text, "a text");
            r.text.text = in.Text(kMaxTextLength, "a text");
            break;
          case TM_SET: {
            const std::size_t n = in.Count(4, 0x7FFFFFFF, "set members");
            r.members.resize(n);
            for (auto& m : r.members) {
              m = in.I32("set members");
              // The sign of a member carries meaning and its magnitude is the point number. Zero
              // names no point, and INT32_MIN has no positive counterpart in 32 bits.
              if (m == 0 || m == INT32_MIN) throw sFault{where + " names the point number " + std::to_string(m)};
            }
            break;
          }
          default:
            break;
        }
      }
      p.records.push_back(std::move(r));
    }
    if (in.Left() != 0) throw sFault{std::to_string(in.Left()) + " bytes follow the last record"};
    // The first change to the caller's project, made after the last check, so each fault above
    // leaves it as it was.
    project = std::move(p);
    return true;
  } catch (const sFault& fault) {
    error = path + ": damaged project: " + fault.what;
    return false;
  } catch (const std::bad_alloc&) {
    error = path + ": damaged project: too large to load";
    return false;
  }
}

}  // namespace Vyk::Toolpak

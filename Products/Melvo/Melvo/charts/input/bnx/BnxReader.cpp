/*
 * Turns the bytes of a BNX container into the nodes, edges, features and links of an S57 cell.
 * Read loads the whole file, checks its signature and walks one CSource straight through the
 * sections; nothing is indexed, so a section must be consumed exactly or the next one starts at
 * the wrong byte. The order also carries meaning: the description block yields the divisor for
 * coordinates, edges look up nodes, features look up nodes and edges, and relations look up
 * features. ReadHeader takes just the first two blocks. The version from the signature decides the
 * form of features and their attributes.
 */
#include "BnxReader.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>

#include "Catalog.h"
#include "FileException.h"
#include "Notifier.h"
#include "ReplaceFile.h"
#include "RingChecks.h"

namespace Vyk {

namespace {
using S57::CCatalog;
}

// The bytes of a container with a moving position; every read checks the bytes left.
class CBnxReader::CSource {
 public:
  CSource(const uint8_t* begin, const uint8_t* end, const std::string& fileName)
      : m_pos(begin), m_end(end), m_fileName(fileName) {}

  std::size_t Left() const { return static_cast<std::size_t>(m_end - m_pos); }
  const uint8_t* Position() const { return m_pos; }
  // Compares counts instead of advancing the pointer first, so a huge n from a damaged file never
  // forms a pointer beyond the buffer.
  void Need(std::size_t n) const {
    if (n > Left()) throw File::UnexpectedEOF(m_fileName);
  }
  void Skip(std::size_t n) {
    Need(n);
    m_pos += n;
  }
  template <class T>
  T Get() {
    Need(sizeof(T));
    T value;
    std::memcpy(&value, m_pos, sizeof(T));  // the project builds for little-endian hosts only
    m_pos += sizeof(T);
    return value;
  }
  uint8_t U8() { return Get<uint8_t>(); }
  uint16_t U16() { return Get<uint16_t>(); }
  uint32_t U32() { return Get<uint32_t>(); }
  int32_t I32() { return Get<int32_t>(); }
  // A 32-bit byte count, then the bytes without a terminator. The length has its own test, not
  // Need, because an overlong string is reported as a format error.
  std::string String() {
    const uint32_t n = U32();
    if (n > Left()) throw File::FormatError(m_fileName, "String extends beyond file boundary");
    std::string s(reinterpret_cast<const char*>(m_pos), n);
    m_pos += n;
    return s;
  }
  // A sub-source of the next n bytes; this source moves past them.
  CSource Block(std::size_t n) {
    // Reads in the block cannot run into the following section, and whatever the caller leaves
    // unread in it is skipped, because this source has already moved on.
    Need(n);
    CSource block(m_pos, m_pos + n, m_fileName);
    m_pos += n;
    return block;
  }

 private:
  const uint8_t* m_pos;
  const uint8_t* m_end;
  // Held by reference, so the string must outlive the source; the reader passes its own
  // m_fileName.
  const std::string& m_fileName;
};

CBnxReader::CBnxReader(S57::CCell& cell) : m_cell(cell) {}

// Looks at bytes 0 to 7 without a length test, so both callers make sure of them first: ReadHeader
// reads 12 bytes and Read insists on 20.
void CBnxReader::CheckHeader(const uint8_t* b) {
  if (std::memcmp(b + 1, "BNX", 3) != 0) throw File::Exception(m_fileName, "Is not a BNX file");
  // A 7-bit channel clears the top bit, turning 0x83 into 0x03. With the bit known to be set, the
  // subtraction below gives 0 or more: 0x83 is version 3.
  if ((b[0] & 0x80) == 0) throw File::Exception(m_fileName, "File was garbled by 7-bit ASCII transmission");
  const int version = b[0] - 0x80;
  if (version > 3)
    throw File::Exception(m_fileName, "Cannot read version " + std::to_string(version) + " BNX files");
  if (std::memcmp(b + 4, kMagicTail, 4) != 0)
    throw File::Exception(m_fileName, "File was garbled by converting it to ASCII");
  // Stored after the last check, so a rejected file leaves the previous version number in place.
  m_version = version;
}

// Reads one field by its encoding and puts it where the table entry says: under a header code, or
// in a cell member. A field with no destination is still read, since the next field starts right
// after it.
void CBnxReader::ReadBlockField(CSource& in, const BlockField& field) {
  auto& header = m_cell.Header();
  switch (field.encoding) {
    case EncString: {
      std::string s = in.String();
      if (field.code) header[field.code] = std::move(s);
      else if (field.text) m_cell.*field.text = std::move(s);
      return;
    }
    case EncF64: {
      const double v = in.Get<double>();
      if (field.coordinate) m_cell.*field.coordinate = v;
      return;
    }
    case EncU8: {
      const int32_t v = in.U8();
      if (field.code) header[field.code] = v;
      return;
    }
    case EncU16: {
      const int32_t v = in.U16();
      if (field.code) header[field.code] = v;
      return;
    }
    case EncU32: {
      // The header keeps integers as int32_t, so a value above 2147483647 is held as a negative
      // number with the same bits: 3000000000 becomes -1294967296. Casting back to uint32_t
      // restores it, as ReadDescriptionBlock does for the coordinate factor.
      const int32_t v = static_cast<int32_t>(in.U32());
      if (field.code) header[field.code] = v;
      return;
    }
  }
}

void CBnxReader::ReadHeaderBlock(CSource& in) {
  CSource block = in.Block(in.U32());
  for (const BlockField& field : kHeaderBlock) ReadBlockField(block, field);
}

// Must run before any node or edge is read, because it sets m_comf, the divisor of their
// coordinates. Its length prefix has 16 bits, where the header block's has 32.
void CBnxReader::ReadDescriptionBlock(CSource& in) {
  CSource block = in.Block(in.U16());
  for (const BlockField& field : kDescriptionBlock) ReadBlockField(block, field);
  auto& header = m_cell.Header();
  // The tail is optional. With 8 bytes or fewer left it counts as absent, those bytes are passed
  // over and the defaults are stored, so the three codes have values either way.
  if (block.Left() > 8) {
    for (const BlockField& field : kDescriptionTail) ReadBlockField(block, field);
  } else {
    header[64011] = kDefaultPRSP;
    header[64012] = std::string(kDefaultPSDN);
    header[64013] = std::string(kDefaultPRED);
  }
  // Applied after the block's fields, so a fixed value replaces one read under the same code.
  for (const FixedHeaderValue& fixed : kFixedHeaderValues) header[fixed.code] = fixed.value;
  m_comf = static_cast<uint32_t>(std::get<int32_t>(header.at(64110)));
  // Coordinates are divided by this factor in floating point, where a zero would not stop the
  // program but fill the cell with infinities and NaNs.
  if (m_comf == 0) throw File::FormatError(m_fileName, "coordinate multiplication factor is 0");
}

// Grows one buffer in three steps, as each length becomes known: 8 signature bytes plus the header
// length, then the header block plus the description length, then the description. From byte 8 on,
// the buffer has the same layout as the file, so the block readers used by Read work here too.
void CBnxReader::ReadHeader(const std::string& fileName) {
  m_fileName = fileName;
  std::ifstream file(fileName, std::ios::binary);
  if (!file) throw File::OpenReadError(fileName);
  std::vector<uint8_t> bytes(12);
  auto readMore = [&](std::size_t n) {
    // Fills the last n bytes of the buffer, so the caller must first enlarge it by exactly n.
    const std::size_t old = bytes.size() - n;
    file.read(reinterpret_cast<char*>(bytes.data() + old), static_cast<std::streamsize>(n));
    if (static_cast<std::size_t>(file.gcount()) != n) throw File::UnexpectedEOF(fileName);
  };
  readMore(12);
  CheckHeader(bytes.data());
  uint32_t headerLength;
  std::memcpy(&headerLength, bytes.data() + 8, 4);
  // The header block holds a few short strings: anything near the file's size is damage.
  if (headerLength > (1u << 26)) throw File::UnexpectedEOF(fileName);
  // The 2 extra bytes are the description length that follows the header block. With a
  // headerLength of 100 the buffer grows from 12 to 114 bytes, and the length is taken from offset
  // 112.
  bytes.resize(bytes.size() + headerLength + 2);
  readMore(headerLength + 2);
  uint16_t descriptionLength;
  std::memcpy(&descriptionLength, bytes.data() + bytes.size() - 2, 2);
  bytes.resize(bytes.size() + descriptionLength);
  readMore(descriptionLength);
  CSource in(bytes.data() + 8, bytes.data() + bytes.size(), m_fileName);
  ReadHeaderBlock(in);
  ReadDescriptionBlock(in);
}

// If this throws midway, sections already read stay in the cell. It does not empty the cell's
// tables first, so records already there remain unless the file has the same id.
void CBnxReader::Read(const std::string& fileName) {
  m_fileName = fileName;
  CNotifier::Instance().Post(CNotification(NotificationReading, "FILE_READ_BNX", fileName));
  std::string contents;
  std::string error;
  const FileIoResult result = ReadWholeFile(fileName, contents, error);
  if (result == FileIoResult::CannotOpen) throw File::OpenReadError(fileName);
  if (result != FileIoResult::Ok) throw File::Exception(fileName, error);
  // Also covers the 8 signature bytes that CheckHeader looks at without a test of its own.
  if (contents.size() < 20) throw File::UnexpectedEOF(fileName);
  const auto* begin = reinterpret_cast<const uint8_t*>(contents.data());
  CheckHeader(begin);
  m_cell.sourcePath = fileName;
  CSource in(begin + 8, begin + contents.size(), m_fileName);
  ReadHeaderBlock(in);
  ReadDescriptionBlock(in);
  // Nodes come before edges and edges before features, because the later records store pointers to
  // the earlier ones. The last argument says that a soundings section follows, which is so for
  // isolated nodes alone.
  ReadNodes(in, m_cell.isolatedNodes, S57::NodeIsolated, true);
  ReadNodes(in, m_cell.connectedNodes, S57::NodeConnected, false);
  ReadEdges(in);
  ReadFeatures(in);
  ReadRelations(in);
}

namespace {
// Ids are stored as runs of consecutive numbers: first id, run length, then the records of that
// run. A count of 5 with runs (10, 3) and (20, 2) calls entry for 10, 11, 12, 20 and 21. The entry
// must consume exactly one record. The total is kept in 64 bits so that adding a large damaged
// length cannot wrap it. The source is a deduced type because CSource is private to the reader and
// cannot be named here.
template <class Entry>
void ReadRuns(uint32_t count, auto& in, Entry entry) {
  uint64_t done = 0;
  while (done < count) {
    const uint32_t first = in.U32();
    const uint32_t length = in.U32();
    for (uint32_t i = 0; i < length; ++i) entry(first + i);
    done += length;
  }
}
}  // namespace

// Reads up to three sections: the node runs, the soundings if asked for, and the attributes. The
// last two list just the nodes that have such data, each entry led by its node id.
void CBnxReader::ReadNodes(CSource& in, S57::NodeTable& table, int32_t kind, bool soundings) {
  const uint32_t count = in.U32();
  ReadRuns(count, in, [&](uint32_t id) {
    S57::NodeRecord& node = table[id];
    // Resets the record, so an id that occurs twice keeps the later data and not a mixture.
    node = S57::NodeRecord();
    node.kind = kind;
    node.recordId = id;
    node.recordVersion = in.U16();
    // Stored as an integer multiple of 1/m_comf: with a factor of 10000000, 125000000 gives 12.5.
    node.x = static_cast<double>(in.I32()) / m_comf;
    node.y = static_cast<double>(in.I32()) / m_comf;
  });
  if (soundings) {
    for (uint32_t n = in.U32(); n > 0; --n) {
      S57::NodeRecord& node = table[in.U32()];
      const uint32_t points = in.U32();
      // A sounding takes three 32-bit numbers, 12 bytes. Testing the whole list at once rejects a
      // damaged count before any point is added.
      in.Need(static_cast<std::size_t>(points) * 12);
      for (uint32_t i = 0; i < points; ++i) {
        S57::Sounding s;
        s.x = static_cast<double>(in.I32()) / m_comf;
        s.y = static_cast<double>(in.I32()) / m_comf;
        // Depths are in tenths whatever the coordinate factor: 125 gives 12.5.
        s.depth = static_cast<float>(in.I32()) / 10.0f;
        node.soundings.push_back(s);
      }
    }
  }
  // The id is read while the arguments are evaluated, so it is taken before the attribute count
  // that ReadAttributeList reads.
  for (uint32_t n = in.U32(); n > 0; --n) ReadAttributeList(in, table[in.U32()].attributes);
}

void CBnxReader::ReadEdges(CSource& in) {
  const uint32_t count = in.U32();
  // Id 0 means that the edge has no node at that end. An id missing from the table is reported and
  // also gives null, and reading goes on, so users of an edge must expect null ends.
  auto connected = [&](uint32_t id, uint32_t edge, const char* which) -> S57::NodeRecord* {
    if (id == 0) return nullptr;
    auto it = m_cell.connectedNodes.find(id);
    if (it != m_cell.connectedNodes.end()) return &it->second;
    CNotifier::Instance().Post(CNotification(NotificationError, std::string("Cannot find ") + which + " connected node (" +
                                                 std::to_string(id) + ") for edge " + std::to_string(edge),
                                             m_fileName));
    return nullptr;
  };
  ReadRuns(count, in, [&](uint32_t id) {
    S57::EdgeRecord& edge = m_cell.edges[id];
    edge = S57::EdgeRecord();
    edge.recordId = id;
    edge.recordVersion = in.U16();
    const uint32_t start = in.U32();
    const uint32_t end = in.U32();
    edge.startNode = connected(start, id, "start");
    edge.endNode = connected(end, id, "end");
    const uint32_t points = in.U32();
    // Two 32-bit numbers per point. The test must precede reserve, or a damaged count could ask
    // for gigabytes of memory.
    in.Need(static_cast<std::size_t>(points) * 8);
    edge.points.reserve(points);
    for (uint32_t i = 0; i < points; ++i) {
      const double x = static_cast<double>(in.I32()) / m_comf;
      const double y = static_cast<double>(in.I32()) / m_comf;
      edge.points.push_back({x, y});
    }
  });
  for (uint32_t n = in.U32(); n > 0; --n) ReadAttributeList(in, m_cell.edges[in.U32()].attributes);
}

// Lets a feature refer to an edge that the edge section did not contain: the missing record is
// created with its id set, so the feature's pointer is never null and the id is kept when the cell
// is written again.
S57::EdgeRecord& CBnxReader::EdgeOrEmpty(uint32_t id) {
  auto [it, added] = m_cell.edges.try_emplace(id);
  if (added) it->second.recordId = id;
  return it->second;
}

// Each feature is a kind byte, geometry of that kind, the shared identification fields and the
// attributes. No record length is stored, so one misread byte shifts everything after it.
void CBnxReader::ReadFeatures(CSource& in) {
  const uint32_t count = in.U32();
  for (uint32_t f = 0; f < count; ++f) {
    const uint8_t kind = in.U8();
    std::unique_ptr<S57::CFeature> feature;
    switch (kind) {
      case KindPoint: {
        auto point = std::make_unique<S57::CPoint>();
        const uint8_t nodeKind = in.U8();
        // Read even when the kind says there is no node, because the id is present in the file
        // either way.
        const uint32_t id = in.U32();
        if (nodeKind != NodeNone) {
          S57::NodeTable& table = nodeKind == NodeIsolated ? m_cell.isolatedNodes : m_cell.connectedNodes;
          auto it = table.find(id);
          if (it != table.end()) point->node = &it->second;
          else
            CNotifier::Instance().Post(CNotification(
                NotificationError, "nonexistent node ID " + std::to_string(id) + " assigned to point feature", m_fileName));
        }
        feature = std::move(point);
        break;
      }
      case KindLine: {
        auto line = std::make_unique<S57::CLine>();
        // Files before version 3 have no such byte; their lines count as assembled.
        line->assembled = m_version >= 3 ? in.U8() != 0 : true;
        const uint16_t n = in.U16();
        // Each element takes 5 bytes: a flag byte and a 32-bit edge id.
        in.Need(static_cast<std::size_t>(n) * 5);
        for (uint16_t i = 0; i < n; ++i) {
          const uint8_t flags = in.U8();
          S57::CFeatureEdge ref;
          ref.edge = &EdgeOrEmpty(in.U32());
          ref.orientation = (flags & FlagReversed) ? S57::OrientationReverse : S57::OrientationForward;
          ref.usage = S57::UsageNull;
          ref.mask = (flags & FlagMasked) != 0;
          line->edges.push_back(ref);
        }
        feature = std::move(line);
        break;
      }
      case KindArea: {
        auto area = std::make_unique<S57::CArea>();
        // Translates the flag byte into a reference. If both usage bits are set, the truncated
        // exterior wins over the interior.
        auto element = [&](uint8_t flags, S57::EdgeRecord* edge) {
          S57::CFeatureEdge ref;
          ref.edge = edge;
          ref.orientation = (flags & FlagReversed) ? S57::OrientationReverse : S57::OrientationForward;
          ref.mask = (flags & FlagMasked) != 0;
          ref.usage = (flags & FlagExteriorTruncated) ? S57::UsageExteriorTruncated
                      : (flags & FlagInterior)        ? S57::UsageInterior
                                                      : S57::UsageExterior;
          return ref;
        };
        // Version 3 stores one flat list of edges without ring boundaries, so the rings are
        // rebuilt here. If the area is not marked as assembled, all edges stay in a single ring
        // and differ by their usage alone.
        if (m_version >= 3) {
          area->assembled = in.U8() != 0;
          area->rings.emplace_back();
          const uint16_t n = in.U16();
          in.Need(static_cast<std::size_t>(n) * 5);
          for (uint16_t i = 0; i < n; ++i) {
            const uint8_t flags = in.U8();
            const uint32_t id = in.U32();
            if (id == 0) continue;
            auto it = m_cell.edges.find(id);
            if (it == m_cell.edges.end()) throw File::FormatError(m_fileName, "invalid edge index " + std::to_string(id));
            if (area->assembled) {
              // The exterior ring ends at the first interior edge; later rings end when they
              // close. For exterior E1, E2 and interior A, B, C, where A and B close a ring, A
              // opens the second ring and C the third.
              const bool firstInterior =
                  area->rings.size() == 1 && !(flags & FlagExteriorTruncated) && (flags & FlagInterior);
              const bool afterClosed =
                  area->rings.size() > 1 && !area->rings.back().empty() && S57::IsRingClosed(area->rings.back());
              if (firstInterior || afterClosed) area->rings.emplace_back();
            }
            area->rings.back().push_back(element(flags, &it->second));
          }
        } else {
          // Older versions store the number of rings but no edge count for them: a ring goes on
          // until its edges close, so it has at least one edge.
          area->assembled = true;
          const uint16_t rings = in.U16();
          for (uint16_t r = 0; r < rings; ++r) {
            area->rings.emplace_back();
            S57::EdgeReferences& ring = area->rings.back();
            do {
              uint8_t flags = in.U8();
              S57::EdgeRecord* edge = &EdgeOrEmpty(in.U32());
              // Usage follows from the ring's position, not from the stored bits: the first ring
              // is exterior, possibly truncated, and later ones are interior.
              if (r > 0) flags = static_cast<uint8_t>((flags & ~(FlagExteriorTruncated)) | FlagInterior);
              else flags = static_cast<uint8_t>(flags & ~FlagInterior);
              ring.push_back(element(flags, edge));
            } while (!S57::IsRingClosed(ring));
          }
        }
        feature = std::move(area);
        break;
      }
      case KindCollection:
        feature = std::make_unique<S57::CCollection>();
        break;
      default:
        // The size of an unknown kind cannot be told, so there is no way to step over it to the
        // next feature.
        throw File::FormatError(m_fileName, "Unknown feature type");
    }
    feature->recordVersion = in.U16();
    feature->objectClass = in.U16();
    feature->recordId = in.U32();
    if (m_version >= 2) {
      feature->agency = in.U16();
      feature->fidn = in.U32();
      feature->fids = in.U16();
    }
    // Version 1 stores bare values without codes or a count. The codes come from the catalogue
    // entry of the class, so the catalogue must list the same attributes as when the file was
    // written.
    if (m_version == 1) {
      const auto& classes = CCatalog::Instance()->features;
      // The catalogue's own "bad index" text, with the file named.
      if (!classes.Has(feature->objectClass))
        throw File::FormatError(m_fileName, CCatalog::FeatureTable::bad_index(feature->objectClass).what());
      const S57::FeatureDesc& desc = classes.At(feature->objectClass);
      // The set merges the three lists in ascending order without duplicates, which is the order
      // of the values: mandatory 5 and 9, optional 7 and conditional 9 are read as 5, 7, 9.
      std::set<uint32_t> codes(desc.mandatory);
      codes.insert(desc.optional.begin(), desc.optional.end());
      codes.insert(desc.conditional.begin(), desc.conditional.end());
      for (uint32_t code : codes) {
        if (code == 0 || code >= kExtendedCode) continue;
        // The catalogue form of that code, without the code itself.
        ReadCatalogValue(in, static_cast<uint16_t>(code), feature->attributes);
      }
    } else {
      ReadAttributeList(in, feature->attributes);
    }
    // Added once complete, so an exception inside a feature does not leave a partial one in the
    // cell.
    m_cell.children.push_back(std::move(feature));
  }
}

// Runs after ReadFeatures because it searches the children. A link goes to the first feature with
// the given record id; if there is none it is read, to keep the position, and then dropped.
void CBnxReader::ReadRelations(CSource& in) {
  for (uint32_t n = in.U32(); n > 0; --n) {
    const uint32_t id = in.U32();
    S57::FeatureLink link;
    link.agency = in.U16();
    link.fidn = in.U32();
    link.fids = in.U16();
    link.relation = in.U8();
    link.comment = in.String();
    for (auto& child : m_cell.children) {
      if (child->recordId == id) {
        child->links.push_back(std::move(link));
        break;
      }
    }
  }
}

void CBnxReader::ReadAttributeList(CSource& in, CAttributes<int>& attributes) {
  for (uint8_t n = in.U8(); n > 0; --n) ReadAttribute(in, attributes);
}

// The file holds no type or size for these values: the catalogue's type decides how many bytes are
// read. A code missing from the catalogue therefore has to stop the read.
void CBnxReader::ReadCatalogValue(CSource& in, uint16_t code, CAttributes<int>& attributes) {
  const auto& table = CCatalog::Instance()->attributes;
  if (!table.Has(code)) throw File::FormatError(m_fileName, "Unknown attribute " + std::to_string(code));
  switch (table.At(code).valueType) {
    case S57::ValueTypeEnumerated:
      attributes[code] = static_cast<int32_t>(in.U16());
      return;
    case S57::ValueTypeList: {
      AttributeList list(in.U8());
      for (auto& item : list) item = in.Get<int16_t>();
      attributes[code] = std::move(list);
      return;
    }
    case S57::ValueTypeFloat:
      attributes[code] = in.Get<float>();
      return;
    case S57::ValueTypeInteger:
      attributes[code] = in.I32();
      return;
    case S57::ValueTypeCoded:
    case S57::ValueTypeFreeText:
      attributes[code] = in.String();
      return;
    default:
      throw File::FormatError(m_fileName, "Unknown type of attribute " + std::to_string(code));
  }
}

// Three forms share the leading 16-bit code: 0 stands alone without a value, kExtendedCode
// announces a 32-bit code with its own type byte, and any other code is followed by a value in the
// catalogue's form.
void CBnxReader::ReadAttribute(CSource& in, CAttributes<int>& attributes) {
  const uint16_t code = in.U16();
  if (code == 0) {
    attributes[0] = UnknownValue{};
    return;
  }
  if (code != kExtendedCode) {
    ReadCatalogValue(in, code, attributes);
    return;
  }
  const int32_t extended = in.I32();
  const uint8_t type = in.U8();
  switch (type) {
    case ExtInteger:
      attributes[extended] = in.I32();
      return;
    case ExtFloat:
      attributes[extended] = in.Get<float>();
      return;
    case ExtText:
      attributes[extended] = in.String();
      return;
    case ExtList: {
      AttributeList list(in.U8());
      for (auto& item : list) item = in.Get<int16_t>();
      attributes[extended] = std::move(list);
      return;
    }
    case ExtUnknown:
      attributes[extended] = UnknownValue{};
      return;
    case ExtDeleted:
      attributes[extended] = DeletedValue{};
      return;
    // The type byte decides the length of the value, so an unknown one leaves no way to find the
    // next attribute.
    default:
      throw File::FormatError(m_fileName, "Unknown custom attribute type " + std::to_string(type) + " for attribute " +
                                              std::to_string(extended));
  }
}

}  // namespace Vyk

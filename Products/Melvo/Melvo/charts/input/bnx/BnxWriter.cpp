/*
 * Builds the container that CBnxReader reads, from a cell that is not changed. Write has Assemble
 * put the whole image into m_out, section by section in the reader's order, and touches the file
 * after that, so a cell that cannot be stored throws before the target is replaced. Lengths and
 * counts not known in advance are first put as 0 and patched later through their offset. The
 * layout must stay in step with the reader, since the format has no field names to recover from a
 * mismatch.
 */
#include "BnxWriter.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "Catalog.h"
#include "FeatureGeometry.h"
#include "FileException.h"
#include "ReplaceFile.h"
#include "RingChecks.h"
#include "RingGeometry.h"

namespace Vyk {

// The inverse of the reader's division: -0.25 with a factor of 10 is scaled to -2.5 and stored as
// -3.
int32_t CBnxEnumerations::ToStoredCoordinate(double degrees, uint32_t comf) {
  const double scaled = std::round(degrees * static_cast<double>(comf));  // half away from zero
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  // Converting such a value to int32_t would be undefined.
  if (!(scaled >= std::numeric_limits<int32_t>::min() && scaled <= std::numeric_limits<int32_t>::max()))
    throw std::range_error("coordinate out of range");
  return static_cast<int32_t>(scaled);
}

int32_t CBnxEnumerations::ToStoredDepth(float metres) {
  const float scaled = std::round(metres * 10.0f);
  // The upper bound is exclusive because a float cannot hold 2147483647; the nearest value is
  // 2147483648, which no longer fits. NaN is refused here as well.
  if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f)) throw std::range_error("depth out of range");
  return static_cast<int32_t>(scaled);
}

// The factor is taken from the header once, here. Changing header entry 64110 between construction
// and Write would leave the coordinates scaled by the old factor.
CBnxWriter::CBnxWriter(const S57::CCell& cell)
    : m_cell(cell), m_comf(static_cast<uint32_t>(std::get<int32_t>(cell.Header().Get(64110)))) {}

// The type argument fixes the stored width, so callers name it explicitly: Put<uint16_t>(0) adds
// two bytes where a plain 0 would add the size of an int.
template <class T>
void CBnxWriter::Put(T value) {
  const std::size_t at = m_out.size();
  m_out.resize(at + sizeof(T));
  std::memcpy(m_out.data() + at, &value, sizeof(T));  // little-endian hosts only
}

// Overwrites bytes that Put has already added and never grows the buffer. Callers keep offsets,
// not pointers, because later Puts may move the buffer.
template <class T>
void CBnxWriter::PutAt(std::size_t offset, T value) {
  std::memcpy(m_out.data() + offset, &value, sizeof(T));
}

void CBnxWriter::PutString(const std::string& text) {
  if (text.size() > std::numeric_limits<uint32_t>::max())
    throw File::ModelError(m_fileName, "text too long");
  Put<uint32_t>(static_cast<uint32_t>(text.size()));
  m_out.insert(m_out.end(), text.begin(), text.end());
}

// Refuses a count that does not fit: 256 would be stored as 0, and the reader would take the items
// for the fields that follow.
void CBnxWriter::PutCount8(std::size_t n, const char* what) {
  if (n > 255) throw File::ModelError(m_fileName, std::string("more than 255 ") + what);
  Put<uint8_t>(static_cast<uint8_t>(n));
}

void CBnxWriter::PutCount16(std::size_t n, const char* what) {
  if (n > 65535) throw File::ModelError(m_fileName, std::string("more than 65535 ") + what);
  Put<uint16_t>(static_cast<uint16_t>(n));
}

// Writes one field in the encoding that ReadBlockField expects. Each table entry gives output,
// even one without a source, which becomes 0 or an empty string. With optionalTail a header entry
// that is missing or of another type is replaced by its default; without it, a wrong type makes
// std::get throw.
void CBnxWriter::PutBlockField(const BlockField& field, bool optionalTail) {
  const auto& header = m_cell.Header();
  if (field.encoding == EncF64) {
    Put<double>(field.coordinate ? m_cell.*field.coordinate : 0.0);
    return;
  }
  if (field.encoding == EncString) {
    if (field.text) PutString(m_cell.*field.text);
    else if (field.code == 0) PutString(std::string());
    else if (!optionalTail) PutString(std::get<std::string>(header.Get(field.code)));
    else {
      auto it = header.find(field.code);
      const std::string* text = it == header.end() ? nullptr : std::get_if<std::string>(&it->second);
      PutString(text ? *text : std::string(field.code == 64012 ? kDefaultPSDN : kDefaultPRED));
    }
    return;
  }
  int32_t value = 0;
  if (field.code != 0) {
    if (!optionalTail) value = std::get<int32_t>(header.Get(field.code));
    else {
      auto it = header.find(field.code);
      const int32_t* number = it == header.end() ? nullptr : std::get_if<int32_t>(&it->second);
      value = number ? *number : kDefaultPRSP;
    }
  }
  switch (field.encoding) {
    case EncU8: Put<uint8_t>(static_cast<uint8_t>(value)); break;
    case EncU16: Put<uint16_t>(static_cast<uint16_t>(value)); break;
    case EncU32: Put<uint32_t>(static_cast<uint32_t>(value)); break;
    default: break;
  }
}

// Adds the file name to a range error, which the static conversion cannot know.
void CBnxWriter::PutPoint(double x, double y) {
  try {
    Put<int32_t>(ToStoredCoordinate(x, m_comf));
    Put<int32_t>(ToStoredCoordinate(y, m_comf));
  } catch (const std::range_error& e) {
    throw File::ModelError(m_fileName, e.what());
  }
}

// Writes the table in the form ReadRuns takes: the total, then runs of consecutive ids. The ids 4,
// 5, 6 and 9 give a total of 4, a run (4, 3) with three records and a run (9, 1) with one. An id
// that does not follow its predecessor starts a new run.
template <class Table, class Body>
void CBnxWriter::PutRuns(const Table& table, Body&& body) {
  Put<uint32_t>(static_cast<uint32_t>(table.size()));
  std::size_t runLength = 0;
  uint32_t previous = 0;
  uint32_t inRun = 0;
  for (const auto& [id, record] : table) {
    // A runLength of 0 means that no run is open yet. It cannot be a real offset, because the
    // total has already been written before it.
    if (runLength == 0 || id != previous + 1) {
      Put<uint32_t>(id);
      runLength = m_out.size();
      Put<uint32_t>(0);
      inRun = 0;
    }
    // Patched for each record, so the length is right wherever the run ends and no closing step is
    // needed after the loop.
    PutAt<uint32_t>(runLength, ++inRun);
    previous = id;
    body(record);
  }
}

// The soundings flag must match the one the reader passes for the same table. It decides whether
// that section exists at all, even with a count of 0.
void CBnxWriter::PutNodes(const S57::NodeTable& table, bool soundings) {
  PutRuns(table, [this](const S57::NodeRecord& node) {
    Put<uint16_t>(static_cast<uint16_t>(node.recordVersion));
    PutPoint(node.x, node.y);
  });
  if (soundings) {
    // Nodes without soundings are left out, so the count is known after the loop and is filled in
    // then. The attribute section below works the same way.
    const std::size_t count = m_out.size();
    Put<uint32_t>(0);
    uint32_t n = 0;
    for (const auto& [id, node] : table) {
      if (node.soundings.empty()) continue;
      ++n;
      Put<uint32_t>(id);
      Put<uint32_t>(static_cast<uint32_t>(node.soundings.size()));
      for (const S57::Sounding& s : node.soundings) {
        PutPoint(s.x, s.y);
        try {
          Put<int32_t>(ToStoredDepth(s.depth));
        } catch (const std::range_error& e) {
          throw File::ModelError(m_fileName, e.what());
        }
      }
    }
    PutAt<uint32_t>(count, n);
  }
  const std::size_t count = m_out.size();
  Put<uint32_t>(0);
  uint32_t n = 0;
  for (const auto& [id, node] : table) {
    if (node.attributes.empty()) continue;
    ++n;
    Put<uint32_t>(id);
    PutAttributes(node.attributes);
  }
  PutAt<uint32_t>(count, n);
}

void CBnxWriter::PutEdges() {
  const S57::EdgeTable& table = m_cell.edges;
  PutRuns(table, [this](const S57::EdgeRecord& edge) {
    Put<uint16_t>(static_cast<uint16_t>(edge.recordVersion));
    // Id 0 is the reader's sign for a missing node, so a null end survives a round trip.
    Put<uint32_t>(edge.startNode ? edge.startNode->recordId : 0);
    Put<uint32_t>(edge.endNode ? edge.endNode->recordId : 0);
    Put<uint32_t>(static_cast<uint32_t>(edge.points.size()));
    for (const Cad::Point& p : edge.points) PutPoint(p.x, p.y);
  });
  const std::size_t count = m_out.size();
  Put<uint32_t>(0);
  uint32_t n = 0;
  for (const auto& [id, edge] : table) {
    if (edge.attributes.empty()) continue;
    ++n;
    Put<uint32_t>(id);
    PutAttributes(edge.attributes);
  }
  PutAt<uint32_t>(count, n);
}

// Holds if each edge ends at the node where the next one starts. A line of no edges or one edge
// counts as chained; writing i + 1 on the left keeps the empty case from wrapping below zero.
bool CBnxWriter::LineIsChained(const S57::CLine& line) {
  for (std::size_t i = 0; i + 1 < line.edges.size(); ++i)
    if (S57::ReferenceEndNode(line.edges[i]) != S57::ReferenceStartNode(line.edges[i + 1])) return false;
  return true;
}

// Decides the byte that tells the reader whether it may split the flat edge list into rings. The
// test for null edges and nodes comes first, so the calls after it get complete rings. An area
// without rings passes.
bool CBnxWriter::AreaIsAssembled(const S57::CArea& area) {
  for (std::size_t r = 0; r < area.rings.size(); ++r) {
    const S57::EdgeReferences& ring = area.rings[r];
    for (const S57::CFeatureEdge& ref : ring)
      if (!ref.edge || !ref.edge->startNode || !ref.edge->endNode) return false;
    if (!S57::IsRingClosed(ring)) return false;
    if (S57::RingHasNodeOveruse(ring)) return false;
    std::vector<Cad::Point> points;
    S57::BuildAreaRingPoints(area, points, r);
    const double signedArea = Cad::RingArea(points);
    // The sign of the area gives the direction, and the first ring must run opposite to the
    // others. An area of 0 passes for the first ring but not for a later one.
    if (r == 0 ? signedArea > 1e-11 : signedArea < 1e-11) return false;
  }
  return true;
}

// Writes no ring boundaries: the reader finds them again from the usage flags and from where rings
// close, so the elements must come in ring order. A null edge is stored as id 0, which the reader
// skips in an area.
void CBnxWriter::PutElements(const std::vector<const S57::CFeatureEdge*>& elements) {
  PutCount16(elements.size(), "edges in a line or area");
  for (const S57::CFeatureEdge* ref : elements) {
    uint8_t flags = 0;
    if (ref->orientation == S57::OrientationReverse) flags |= FlagReversed;
    if (ref->usage == S57::UsageExteriorTruncated) flags |= FlagExteriorTruncated;
    if (ref->mask) flags |= FlagMasked;
    if (ref->usage == S57::UsageInterior) flags |= FlagInterior;
    Put<uint8_t>(flags);
    Put<uint32_t>(ref->edge ? ref->edge->recordId : 0);
  }
}

void CBnxWriter::PutFeature(const S57::CFeature& feature) {
  // Collects pointers into the feature's own edge lists, so that lines and the rings of areas
  // share PutElements.
  std::vector<const S57::CFeatureEdge*> elements;
  if (const auto* point = dynamic_cast<const S57::CPoint*>(&feature)) {
    Put<uint8_t>(KindPoint);
    if (!point->node) Put<uint8_t>(NodeNone);
    else Put<uint8_t>(point->node->kind == S57::NodeIsolated ? NodeIsolated : NodeConnected);
    Put<uint32_t>(point->node ? point->node->recordId : 0);
  } else if (const auto* line = dynamic_cast<const S57::CLine*>(&feature)) {
    Put<uint8_t>(KindLine);
    Put<uint8_t>(LineIsChained(*line) ? 1 : 0);
    for (const auto& ref : line->edges) elements.push_back(&ref);
    PutElements(elements);
  } else if (const auto* area = dynamic_cast<const S57::CArea*>(&feature)) {
    Put<uint8_t>(KindArea);
    Put<uint8_t>(AreaIsAssembled(*area) ? 1 : 0);
    for (const auto& ring : area->rings)
      for (const auto& ref : ring) {
        // The reader throws on an area edge that is not in the edge table, so such a file must not
        // be written. Lines have no such test, because there the reader creates the missing edge.
        if (ref.edge && ref.edge->recordId != 0) {
          auto it = m_cell.edges.find(ref.edge->recordId);
          if (it == m_cell.edges.end())
            throw std::runtime_error("edge " + std::to_string(ref.edge->recordId) + " does not exist");
        }
        elements.push_back(&ref);
      }
    PutElements(elements);
  } else {
    // Reached by any feature that is not a point, line or area; a collection has no geometry
    // bytes.
    Put<uint8_t>(KindCollection);
  }
  Put<uint16_t>(static_cast<uint16_t>(feature.recordVersion));
  Put<uint16_t>(static_cast<uint16_t>(feature.objectClass));
  Put<uint32_t>(feature.recordId);
  Put<uint16_t>(feature.agency);
  Put<uint32_t>(feature.fidn);
  Put<uint16_t>(feature.fids);
  PutAttributes(feature.attributes);
}

void CBnxWriter::PutAttributes(const CAttributes<int>& attributes) {
  PutCount8(attributes.size(), "attributes of a record");
  for (const auto& [code, value] : attributes) PutAttribute(code, value);
}

// The self-describing form: marker, 32-bit code, type byte, value. The type comes from the value
// actually held and not from the catalogue, so it can carry values that the catalogue form cannot.
void CBnxWriter::PutExtended(int code, const AttributeValue& value) {
  Put<uint16_t>(kExtendedCode);
  Put<int32_t>(code);
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, int32_t>) {
          Put<uint8_t>(ExtInteger);
          Put<int32_t>(v);
        } else if constexpr (std::is_same_v<V, float>) {
          Put<uint8_t>(ExtFloat);
          Put<float>(v);
        } else if constexpr (std::is_same_v<V, std::string>) {
          Put<uint8_t>(ExtText);
          PutString(v);
        } else if constexpr (std::is_same_v<V, AttributeList>) {
          Put<uint8_t>(ExtList);
          // A list of more than 255 items also ends up here from PutAttribute, and this count then
          // throws.
          PutCount8(v.size(), "items of a list value");
          for (int16_t item : v) Put<int16_t>(item);
        } else if constexpr (std::is_same_v<V, UnknownValue>) {
          Put<uint8_t>(ExtUnknown);
        } else {
          Put<uint8_t>(ExtDeleted);
        }
      },
      value);
}

void CBnxWriter::PutAttribute(int code, const AttributeValue& value) {
  // Code 0 is written without its value, whatever that is; the reader turns it into an unknown
  // value.
  if (code == 0) {
    Put<uint16_t>(0);
    return;
  }
  // A code from kExtendedCode upwards would be taken for the marker or not fit 16 bits, and a
  // negative one would turn into another code.
  if (code < 0 || code >= kExtendedCode) {
    PutExtended(code, value);
    return;
  }
  const auto& table = S57::CCatalog::Instance()->attributes;
  const int32_t type = table.Has(static_cast<uint32_t>(code)) ? table.At(static_cast<uint32_t>(code)).valueType : 0;
  if (type < S57::ValueTypeEnumerated || type > S57::ValueTypeFreeText)
    throw File::ModelError(m_fileName, "don't know how to write attribute type " + std::to_string(code));
  // The catalogue form only where the reader reads back this very value; any other value (an
  // unknown or deleted one, or one of another kind than the catalogue's) goes in the extended form.
  const auto* integer = std::get_if<int32_t>(&value);
  switch (type) {
    case S57::ValueTypeEnumerated:
      // Stored in 16 unsigned bits: 70000 would come back as 4464, so values outside 0 to 65535
      // take the extended form as integers.
      if (integer && *integer >= 0 && *integer <= 0xFFFF) {
        Put<uint16_t>(static_cast<uint16_t>(code));
        Put<uint16_t>(static_cast<uint16_t>(*integer));
        return;
      }
      break;
    case S57::ValueTypeInteger:
      if (integer) {
        Put<uint16_t>(static_cast<uint16_t>(code));
        Put<int32_t>(*integer);
        return;
      }
      break;
    case S57::ValueTypeFloat:
      if (const auto* f = std::get_if<float>(&value)) {
        Put<uint16_t>(static_cast<uint16_t>(code));
        Put<float>(*f);
        return;
      }
      break;
    case S57::ValueTypeList:
      if (const auto* list = std::get_if<AttributeList>(&value); list && list->size() <= 255) {
        Put<uint16_t>(static_cast<uint16_t>(code));
        Put<uint8_t>(static_cast<uint8_t>(list->size()));
        for (int16_t item : *list) Put<int16_t>(item);
        return;
      }
      break;
    // Coded and free text values both land here, as the reader takes either as a string.
    default:
      if (const auto* text = std::get_if<std::string>(&value)) {
        Put<uint16_t>(static_cast<uint16_t>(code));
        PutString(*text);
        return;
      }
      break;
  }
  PutExtended(code, value);
}

// The order of the sections is the order in which CBnxReader::Read consumes them.
std::vector<uint8_t> CBnxWriter::Assemble() {
  m_out.clear();
  m_out.reserve(1 << 16);
  Put<uint8_t>(0x80 + kVersion);
  m_out.insert(m_out.end(), {'B', 'N', 'X'});
  m_out.insert(m_out.end(), std::begin(kMagicTail), std::end(kMagicTail));

  // Remembers where the length goes. The 4 subtracted below are the length field itself, which the
  // reader does not count as part of the block.
  std::size_t length = m_out.size();
  Put<uint32_t>(0);
  for (const BlockField& field : kHeaderBlock) PutBlockField(field, false);
  PutAt<uint32_t>(length, static_cast<uint32_t>(m_out.size() - length - 4));

  length = m_out.size();
  Put<uint16_t>(0);
  for (const BlockField& field : kDescriptionBlock) PutBlockField(field, false);
  for (const BlockField& field : kDescriptionTail) PutBlockField(field, true);
  const std::size_t description = m_out.size() - length - 2;
  // The length field has 16 bits: 65536 bytes would be stored as 0, and the reader would take the
  // texts for the node section.
  if (description > 0xFFFF) throw File::ModelError(m_fileName, "header texts longer than 65535 bytes");
  PutAt<uint16_t>(length, static_cast<uint16_t>(description));

  PutNodes(m_cell.isolatedNodes, true);
  PutNodes(m_cell.connectedNodes, false);
  PutEdges();

  Put<uint32_t>(static_cast<uint32_t>(m_cell.children.size()));
  for (const auto& feature : m_cell.children) PutFeature(*feature);

  // Links of all features form one list, each led by its owner's record id. The reader gives a
  // link to the first feature with that id, so ids must be unique among the children for links to
  // return to their owners.
  const std::size_t count = m_out.size();
  Put<uint32_t>(0);
  uint32_t n = 0;
  for (const auto& feature : m_cell.children)
    for (const S57::FeatureLink& link : feature->links) {
      ++n;
      Put<uint32_t>(feature->recordId);
      Put<uint16_t>(static_cast<uint16_t>(link.agency));
      Put<uint32_t>(link.fidn);
      Put<uint16_t>(static_cast<uint16_t>(link.fids));
      Put<uint8_t>(static_cast<uint8_t>(link.relation));
      PutString(link.comment);
    }
  PutAt<uint32_t>(count, n);
  // A member is not moved implicitly on return, so without std::move the whole image would be
  // copied. The clear at the top puts m_out back into a known state for another call.
  return std::move(m_out);
}

void CBnxWriter::Write(const std::string& fileName) {
  // Set before Assemble, whose errors name the file.
  m_fileName = fileName;
  const std::vector<uint8_t> bytes = Assemble();
  std::string error;
  const FileIoResult result = ReplaceFileContent(
      fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
  if (result == FileIoResult::CannotOpen) throw File::OpenWriteError(fileName);
  if (result != FileIoResult::Ok) throw File::Exception(fileName, error);
}

}  // namespace Vyk

/*
 * Reads and writes a binary drawing format, and copies, measures and searches the drawing held in
 * memory. Load checks the version, lets CCadReader build a tree from the flat run of records and
 * moves the drawing's collections into the layer map; Save clones the layers into one collection
 * and passes CCadWriter over it. Metadata copies are trees without coordinates, matched position
 * by position against the full tree before their attributes are written back. Picking runs through
 * ForPickedLayers, which chooses layers, and Walk, which applies a test to the primitives in them.
 */
#include "CadFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "LittleEndian.h"
#include "RingGeometry.h"
#include "RecordLayout.h"
#include "ReplaceFile.h"

namespace Vyk::CadLib {

using namespace Vyk::Cad;

namespace {

// The fixed parts of the format, each described once for reading and writing.
struct SHeaderTail {  // version 20100324
  // Stays 0 when the older, shorter layout is read, as that has no field for it.
  double sourceTime = 0.0;
  int32_t sourceKind = 0;
  int32_t sourceCount = 0;
};
constexpr auto kHeaderTailLayout = Vyk::Record::Layout<SHeaderTail>(
    16, Vyk::Record::Field(&SHeaderTail::sourceTime, 0), Vyk::Record::Field(&SHeaderTail::sourceKind, 8),
    Vyk::Record::Field(&SHeaderTail::sourceCount, 12));
static_assert(kHeaderTailLayout.Covers());
// Versions 20061003 and 20070327: no source time.
constexpr auto kOldHeaderTailLayout = Vyk::Record::Layout<SHeaderTail>(
    8, Vyk::Record::Field(&SHeaderTail::sourceKind, 0), Vyk::Record::Field(&SHeaderTail::sourceCount, 4));
static_assert(kOldHeaderTailLayout.Covers());

struct SRecordHead {
  uint8_t type = 0;
  uint8_t version = 1;
  int32_t identifier = 0;
};
constexpr auto kRecordHeadLayout = Vyk::Record::Layout<SRecordHead>(
    6, Vyk::Record::Field(&SRecordHead::type, 0), Vyk::Record::Field(&SRecordHead::version, 1),
    Vyk::Record::Field(&SRecordHead::identifier, 2));
static_assert(kRecordHeadLayout.Covers());

struct SAttributeHead {
  uint8_t kind = 0;
  int32_t code = 0;
};
constexpr auto kAttributeHeadLayout = Vyk::Record::Layout<SAttributeHead>(
    5, Vyk::Record::Field(&SAttributeHead::kind, 0), Vyk::Record::Field(&SAttributeHead::code, 1));
static_assert(kAttributeHeadLayout.Covers());

constexpr auto kPointLayout =
    Vyk::Record::Layout<Point>(16, Vyk::Record::Field(&Point::x, 0), Vyk::Record::Field(&Point::y, 8));
static_assert(kPointLayout.Covers());

struct SAreaRingHead {
  uint8_t kind = 1;  // 1 outer boundary, 2 hole; ignored on reading
  int32_t count = 0;
};
constexpr auto kAreaRingHeadLayout = Vyk::Record::Layout<SAreaRingHead>(
    5, Vyk::Record::Field(&SAreaRingHead::kind, 0), Vyk::Record::Field(&SAreaRingHead::count, 1));
static_assert(kAreaRingHeadLayout.Covers());

struct SSetRingHead {
  uint8_t version = 1;
  uint8_t hole = 1;  // 2 hole, 1 not
  int32_t count = 0;
};
constexpr auto kSetRingHeadLayout = Vyk::Record::Layout<SSetRingHead>(
    6, Vyk::Record::Field(&SSetRingHead::version, 0), Vyk::Record::Field(&SSetRingHead::hole, 1),
    Vyk::Record::Field(&SSetRingHead::count, 2));
static_assert(kSetRingHeadLayout.Covers());

// The numbers are stored in files and must not change. They also have to stay contiguous:
// CCadReader::Read takes a byte from RecordCollection to RecordWaypoint as a record, so a new type
// must widen that range and get a case in ReadRecord.
enum RecordType : uint8_t {
  RecordCollection = 1,
  RecordPoint = 2,
  RecordLine = 3,
  RecordPolygon = 4,
  RecordArea = 5,
  RecordAreaSet = 6,
  RecordWaypoint = 7,
};

// The kind bytes as stored in files, separate from the variant's index; ReadAttributes and
// CCadWriter::Head translate between the two.
enum ValueKind : uint8_t { KindInt = 1, KindFloat = 2, KindText = 3, KindList = 4 };

// Smallest sizes, for checking counts against the bytes left.
constexpr std::size_t kMinRecord = 6 + 4 + 4;       // head, empty attribute map, a count
constexpr std::size_t kMinAttribute = 5 + 4;        // head and a 4-byte value or length
constexpr std::size_t kMinWaypointItem = 16 + 4;    // position and label length

}  // namespace

// --- streams ----------------------------------------------------------------------------------------------------

const uint8_t* CCad_IStream::Take(std::size_t n, const char* what) {
  // Checked before the position moves, so a failed read reports the offset where the item began,
  // and no pointer past the data is handed out.
  if (n > Left()) throw CCadFormatError(std::string("the file ends inside ") + what, m_position);
  const uint8_t* p = m_data + m_position;
  m_position += n;
  return p;
}

int32_t CCad_IStream::Int32(const char* what) { return Vyk::LE::Get<int32_t>(Take(4, what)); }

// Reads a count and refuses it unless that many items of the smallest size could still follow.
// Callers size their vectors by the result, so a damaged count cannot ask for more items than the
// file has room for. minimumSize must not be 0.
std::size_t CCad_IStream::Count(std::size_t minimumSize, const char* what) {
  const std::size_t at = m_position;
  const int32_t count = Int32(what);
  if (count < 0) throw CCadFormatError(std::string("negative ") + what, at);
  // Dividing avoids the overflow a product could have. With 100 bytes left and 16-byte points the
  // limit is 6, so a count of 7 is refused.
  if (static_cast<std::size_t>(count) > Left() / minimumSize)
    throw CCadFormatError(std::string(what) + " " + std::to_string(count) + " does not fit the file", at);
  return static_cast<std::size_t>(count);
}

std::string CCad_IStream::Text(const char* what) {
  // A character takes one byte, so the length is checked against the bytes left as they are.
  const std::size_t length = Count(1, what);
  const uint8_t* p = Take(length, what);
  return std::string(reinterpret_cast<const char*>(p), length);
}

// Lengthens the buffer and returns the start of the new bytes. The pointer holds only until the
// next Grow, which may move the buffer, so it has to be filled at once.
uint8_t* CCad_OStream::Grow(std::size_t n) {
  m_bytes.resize(m_bytes.size() + n);
  return m_bytes.data() + m_bytes.size() - n;
}

void CCad_OStream::Int32(int32_t value) { Vyk::LE::Put<int32_t>(Grow(4), value); }

void CCad_OStream::Count(std::size_t count) {
  // The format stores counts as signed 32-bit numbers; a larger one would come out negative or cut
  // off. The exception ends the save before the file is touched.
  if (count > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
    throw std::length_error("a count exceeds the format's 32-bit limit");
  Int32(static_cast<int32_t>(count));
}

void CCad_OStream::Text(const std::string& text) {
  Count(text.size());
  std::copy(text.begin(), text.end(), Grow(text.size()));
}

// --- progress ---------------------------------------------------------------------------------------------------

void CFileProgress::SetRange(int total) {
  for (auto* l : m_listeners) l->SetRange(total);
}
void CFileProgress::SetPosition(int position) {
  for (auto* l : m_listeners) l->SetPosition(position);
}
void CFileProgress::Step() {
  for (auto* l : m_listeners) l->Step();
}

// --- reader -----------------------------------------------------------------------------------------------------

void CCadReader::ReadAttributes(CPrimitive& primitive) {
  // Each attribute is a head with kind and code, then a value whose size depends on the kind. A
  // code that appears twice keeps the later value.
  const std::size_t count = m_stream.Count(kMinAttribute, "attribute count");
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = m_stream.Position();
    SAttributeHead head;
    m_stream.ReadRecord(kAttributeHeadLayout, head, "an attribute");
    int32_t code = head.code;
    // Codes below the base are shifted up by it; those already at or above it stay, so no code is
    // shifted twice.
    if (m_stream.oldCodes && code < kCadAttrBase) code += kCadAttrBase;
    AttributeValue value;
    switch (head.kind) {
      case KindInt:
        value = Vyk::LE::Get<int32_t>(m_stream.Take(4, "an attribute"));
        break;
      case KindFloat:
        value = Vyk::LE::Get<float>(m_stream.Take(4, "an attribute"));
        break;
      case KindText:
        value = m_stream.Text("attribute text");
        break;
      case KindList: {
        // List entries are 16-bit, hence a smallest size of 2. The check in Count also guarantees
        // that n * 2 bytes remain.
        const std::size_t n = m_stream.Count(2, "attribute list length");
        const uint8_t* p = m_stream.Take(n * 2, "an attribute list");
        AttributeList list(n);
        for (std::size_t k = 0; k < n; ++k) list[k] = Vyk::LE::Get<int16_t>(p + 2 * k);
        value = std::move(list);
        break;
      }
      default:
        // Its value's size is unknown: nothing after it can be read.
        throw CCadFormatError("an attribute of unknown kind " + std::to_string(head.kind), at);
    }
    primitive.attributes[code] = std::move(value);
  }
}

std::vector<Point> CCadReader::ReadPoints(const char* what) {
  const std::size_t n = m_stream.Count(kPointLayout.Size(), what);
  std::vector<Point> points(n);
  for (auto& p : points) m_stream.ReadRecord(kPointLayout, p, "a point");
  return points;
}

// Reads the points of a ring whose count came with the ring head, and so has not been through
// CCad_IStream::Count; the same two checks are made here before memory is taken.
std::vector<Point> CCadReader::ReadRingPoints(int32_t count, const char* what) {
  // The count is the last 4 bytes of both ring heads, so stepping back 4 names its own offset in
  // an error.
  const std::size_t at = m_stream.Position() - 4;
  if (count < 0) throw CCadFormatError(std::string("negative ") + what, at);
  if (static_cast<std::size_t>(count) > m_stream.Left() / kPointLayout.Size())
    throw CCadFormatError(std::string(what) + " " + std::to_string(count) + " does not fit the file", at);
  std::vector<Point> points(static_cast<std::size_t>(count));
  for (auto& p : points) m_stream.ReadRecord(kPointLayout, p, "a point");
  return points;
}

// Reads what follows a record head: the attributes first, then the part that belongs to the type.
// For a collection only the number of children is read; they follow as records of their own, which
// Read attaches. Other types report no children.
std::unique_ptr<CPrimitive> CCadReader::ReadRecord(uint8_t type, std::size_t& childCount) {
  childCount = 0;
  switch (type) {
    case RecordCollection: {
      auto c = std::make_unique<CPrimitiveCollection>();
      ReadAttributes(*c);
      childCount = m_stream.Count(kMinRecord, "child count");
      return c;
    }
    case RecordPoint: {
      auto p = std::make_unique<CPoint>();
      ReadAttributes(*p);
      Point xy;
      m_stream.ReadRecord(kPointLayout, xy, "a point");
      p->x = xy.x, p->y = xy.y;
      return p;
    }
    case RecordLine: {
      auto l = std::make_unique<CLine>();
      ReadAttributes(*l);
      l->points = ReadPoints("point count");
      return l;
    }
    case RecordPolygon: {
      auto p = std::make_unique<CPolygon>();
      ReadAttributes(*p);
      p->points = ReadPoints("point count");
      return p;
    }
    case RecordArea: {
      auto a = std::make_unique<CArea>();
      ReadAttributes(*a);
      // The smallest ring is a bare head of 5 bytes without points, and the count is checked
      // against that.
      a->rings.resize(m_stream.Count(kAreaRingHeadLayout.Size(), "ring count"));
      for (auto& ring : a->rings) {
        SAreaRingHead head;  // the kind is ignored
        m_stream.ReadRecord(kAreaRingHeadLayout, head, "a ring head");
        // A ring's role follows from its position: the extents and picking code take the first as
        // the outer boundary and the others as holes.
        ring = ReadRingPoints(head.count, "ring point count");
      }
      return a;
    }
    case RecordAreaSet: {
      auto s = std::make_unique<CAreaSet>();
      ReadAttributes(*s);
      s->rings.resize(m_stream.Count(kSetRingHeadLayout.Size(), "ring count"));
      for (auto& ring : s->rings) {
        SSetRingHead head;  // the version is ignored
        m_stream.ReadRecord(kSetRingHeadLayout, head, "a ring head");
        // Any value other than 2 reads as not a hole.
        ring.hole = head.hole == 2;
        ring.points = ReadRingPoints(head.count, "ring point count");
      }
      return s;
    }
    case RecordWaypoint: {
      auto w = std::make_unique<CWaypoint>();
      ReadAttributes(*w);
      Point xy;
      m_stream.ReadRecord(kPointLayout, xy, "a waypoint");
      w->x = xy.x, w->y = xy.y;
      w->items.resize(m_stream.Count(kMinWaypointItem, "waypoint item count"));
      for (auto& item : w->items) {
        m_stream.ReadRecord(kPointLayout, item.position, "a waypoint item");
        item.label = m_stream.Text("waypoint label");
      }
      return w;
    }
    default:
      // Read checks the type before it calls, and uses the result without a null test, so the
      // types here and its range check must agree.
      return nullptr;
  }
}

// Rebuilds the tree from records stored parent first, without recursion. The stack holds the
// collections still waiting for children, innermost last. With a drawing of two layers, the first
// having one line, the order is drawing, layer, line, layer: the line completes the first layer,
// and the next record goes to the drawing again.
void CCadReader::Read(int32_t version) {
  // Set before the first record, since ReadAttributes consults it for each attribute.
  m_stream.oldCodes = version == kCadVersion20061003;
  struct SOpen {
    CPrimitiveCollection* collection;
    std::size_t announced;
    std::size_t read;
    std::size_t depth;
  };
  std::vector<SOpen> stack;
  while (!m_stream.AtEnd()) {
    const std::size_t at = m_stream.Position();
    const uint8_t type = m_stream.Peek();
    // A byte that is no record type ends the reading without an error of its own. Inside an
    // unfinished collection the check after the loop then throws.
    if (type < RecordCollection || type > RecordWaypoint) break;
    SRecordHead head;  // the record version is ignored
    m_stream.ReadRecord(kRecordHeadLayout, head, "a record head");
    std::size_t childCount = 0;
    std::unique_ptr<CPrimitive> primitive = ReadRecord(type, childCount);
    primitive->identifier = head.identifier;
    CPrimitive* added;
    std::size_t depth = 1;  // of the new primitive below the root
    if (stack.empty()) {
      // With no collection open the record goes directly under the root. Load uses the first of
      // these as the drawing.
      added = m_root.Add(std::move(primitive));
    } else {
      // Taken before the parent may be popped in the lines below, as its entry is gone afterwards.
      depth = stack.back().depth + 1;
      added = stack.back().collection->Add(std::move(primitive));
      // The parent is closed as soon as its last child is attached, even when that child is a
      // collection with children still to come. The child's own entry, pushed below, carries its
      // depth and does not need the parent's.
      if (++stack.back().read == stack.back().announced) stack.pop_back();
    }
    // An empty collection is not pushed: no child would ever arrive to close it, and the next
    // record would be attached to it by mistake.
    if (type == RecordCollection && childCount >= 1) {
      // Bounds the nesting because Walk, TreesMatch and CopyTree recurse once per level and would
      // use up the call stack on a very deep file.
      if (depth >= kMaxDepth)
        throw CCadFormatError("collections nested deeper than " + std::to_string(kMaxDepth), at);
      stack.push_back({static_cast<CPrimitiveCollection*>(added), childCount, 0, depth});
    }
  }
  if (!stack.empty())
    throw CCadFormatError("the file ends before a collection has all its " + std::to_string(stack.back().announced) +
                              " children",
                          m_stream.Position());
}

// --- writer -----------------------------------------------------------------------------------------------------

void CCadWriter::Head(uint8_t type, const CPrimitive& primitive) {
  m_stream.WriteRecord(kRecordHeadLayout, SRecordHead{type, 1, primitive.identifier});
  // The count precedes the attributes, so they are gone through twice. Both passes must leave out
  // the same alternatives; otherwise a reader would take the bytes after the attributes for
  // another one.
  std::size_t count = 0;
  for (const auto& [code, value] : primitive.attributes)
    if (value.index() != AttributeUnknown && value.index() != AttributeDeleted) ++count;
  m_stream.Count(count);
  for (const auto& [code, value] : primitive.attributes) {
    switch (value.index()) {
      case AttributeInt:
        m_stream.WriteRecord(kAttributeHeadLayout, SAttributeHead{KindInt, code});
        m_stream.Int32(std::get<int32_t>(value));
        break;
      case AttributeFloat:
        m_stream.WriteRecord(kAttributeHeadLayout, SAttributeHead{KindFloat, code});
        Vyk::LE::Put<float>(m_stream.Grow(4), std::get<float>(value));
        break;
      case AttributeText:
        m_stream.WriteRecord(kAttributeHeadLayout, SAttributeHead{KindText, code});
        m_stream.Text(std::get<std::string>(value));
        break;
      case AttributeListOfInts: {
        m_stream.WriteRecord(kAttributeHeadLayout, SAttributeHead{KindList, code});
        const auto& list = std::get<AttributeList>(value);
        m_stream.Count(list.size());
        uint8_t* p = m_stream.Grow(list.size() * 2);
        for (std::size_t k = 0; k < list.size(); ++k) Vyk::LE::Put<int16_t>(p + 2 * k, list[k]);
        break;
      }
      default:
        break;  // the markers are not stored
    }
  }
}

void CCadWriter::Points(const std::vector<Point>& points) {
  m_stream.Count(points.size());
  for (const auto& p : points) m_stream.WriteRecord(kPointLayout, p);
}

void CCadWriter::Write(const CPrimitiveCollection& c) {
  // Writes the head and the number of children only. The children's records must come straight
  // after it, since CCadReader::Read gives the records that follow to this collection until the
  // count is reached.
  Head(RecordCollection, c);
  m_stream.Count(c.children.size());
}

void CCadWriter::Write(const CAreaSet& a) {
  Head(RecordAreaSet, a);
  m_stream.Count(a.rings.size());
  for (const auto& ring : a.rings) {
    // The count goes out inside the ring head, not through CCad_OStream::Count, so its limit is
    // checked here.
    if (ring.points.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
      throw std::length_error("a count exceeds the format's 32-bit limit");
    m_stream.WriteRecord(kSetRingHeadLayout, SSetRingHead{1, static_cast<uint8_t>(ring.hole ? 2 : 1),
                                                          static_cast<int32_t>(ring.points.size())});
    for (const auto& p : ring.points) m_stream.WriteRecord(kPointLayout, p);
  }
}

void CCadWriter::Write(const CArea& a) {
  Head(RecordArea, a);
  m_stream.Count(a.rings.size());
  // The kind byte followed by the count that Points writes gives the same 5 bytes that
  // kAreaRingHeadLayout describes for reading.
  for (std::size_t i = 0; i < a.rings.size(); ++i) {
    *m_stream.Grow(1) = i == 0 ? 1 : 2;
    Points(a.rings[i]);
  }
}

void CCadWriter::Write(const CPolygon& p) {
  Head(RecordPolygon, p);
  Points(p.points);
}

void CCadWriter::Write(const CLine& l) {
  Head(RecordLine, l);
  Points(l.points);
}

void CCadWriter::Write(const CPoint& p) {
  // Waypoints arrive through this overload too. The real type decides the record type, and the
  // items follow the position only for a waypoint.
  const auto* waypoint = dynamic_cast<const CWaypoint*>(&p);
  Head(waypoint ? RecordWaypoint : RecordPoint, p);
  m_stream.WriteRecord(kPointLayout, Point{p.x, p.y});
  if (!waypoint) return;
  m_stream.Count(waypoint->items.size());
  for (const auto& item : waypoint->items) {
    m_stream.WriteRecord(kPointLayout, item.position);
    m_stream.Text(item.label);
  }
}

// --- metadata ---------------------------------------------------------------------------------------------------

namespace {

// A coordinate-free copy of a primitive of the kinds the metadata keeps; null for others.
std::unique_ptr<CPrimitive> MetaDataCopy(const CPrimitive& p) {
  std::unique_ptr<CPrimitive> copy;
  // Tested before CPoint, because a waypoint would pass that test as well and be copied as a plain
  // point.
  if (dynamic_cast<const CWaypoint*>(&p)) {
    copy = std::make_unique<CWaypoint>();  // its items are coordinates too
  } else if (dynamic_cast<const CPoint*>(&p)) {
    copy = std::make_unique<CPoint>();
  } else if (dynamic_cast<const CLine*>(&p)) {
    copy = std::make_unique<CLine>();
  } else if (dynamic_cast<const CAreaSet*>(&p)) {
    copy = std::make_unique<CAreaSet>();
  } else if (const auto* c = dynamic_cast<const CPrimitiveCollection*>(&p)) {
    auto target = std::make_unique<CPrimitiveCollection>();
    // Recurses through CCadMetaDataReader::Read, which calls this function for each child, so
    // nested collections keep their depth.
    CCadMetaDataReader(*c, *target).Read();
    copy = std::move(target);
  } else {
    return nullptr;
  }
  // The identifier is copied because TreesMatch later compares it to tell whether the copy still
  // belongs to the full tree.
  copy->attributes = p.attributes;
  copy->presentation = p.presentation;
  copy->identifier = p.identifier;
  return copy;
}

enum class PairKind { Mismatch, Leaf, Collection };

// Compares one child of the metadata tree with the child at the same place in the full tree:
// identifiers and kinds must agree. Collection tells the caller to descend.
PairKind Pair(const CPrimitive& m, const CPrimitive& f) {
  if (m.identifier != f.identifier) return PairKind::Mismatch;
  const bool mw = dynamic_cast<const CWaypoint*>(&m) != nullptr, fw = dynamic_cast<const CWaypoint*>(&f) != nullptr;
  // Settled before the CPoint test, which would accept a waypoint paired with a plain point.
  if (mw || fw) return mw && fw ? PairKind::Leaf : PairKind::Mismatch;
  // The argument serves only to name the type; the null pointers passed below are not
  // dereferenced.
  auto both = [&](auto* type) {
    using T = std::remove_pointer_t<decltype(type)>;
    return dynamic_cast<const T*>(&m) && dynamic_cast<const T*>(&f);
  };
  if (both(static_cast<CPoint*>(nullptr)) || both(static_cast<CLine*>(nullptr)) ||
      both(static_cast<CAreaSet*>(nullptr)))
    return PairKind::Leaf;
  if (both(static_cast<CPrimitiveCollection*>(nullptr))) return PairKind::Collection;
  return PairKind::Mismatch;
}

// Children are paired by position, so one added, removed or moved makes the match fail. Attributes
// and presentation are not compared, as those are what an edit may change.
bool TreesMatch(const CPrimitiveCollection& m, const CPrimitiveCollection& f) {
  if (m.children.size() != f.children.size() || m.identifier != f.identifier) return false;
  for (std::size_t i = 0; i < m.children.size(); ++i) {
    switch (Pair(*m.children[i], *f.children[i])) {
      case PairKind::Mismatch:
        return false;
      case PairKind::Leaf:
        break;
      case PairKind::Collection:
        if (!TreesMatch(static_cast<const CPrimitiveCollection&>(*m.children[i]),
                        static_cast<const CPrimitiveCollection&>(*f.children[i])))
          return false;
    }
  }
  return true;
}

// Only on trees that match.
void CopyTree(const CPrimitiveCollection& m, CPrimitiveCollection& f) {
  for (std::size_t i = 0; i < m.children.size(); ++i) {
    f.children[i]->attributes = m.children[i]->attributes;
    f.children[i]->presentation = m.children[i]->presentation;
    if (const auto* mc = dynamic_cast<const CPrimitiveCollection*>(m.children[i].get()))
      CopyTree(*mc, static_cast<CPrimitiveCollection&>(*f.children[i]));
  }
}

}  // namespace

void CCadMetaDataReader::Read() {
  // A child without a copy is left out, and the ones after it move up. Positions then no longer
  // agree with the source, which the child count in TreesMatch reveals.
  for (const auto& child : m_source.children)
    if (auto copy = MetaDataCopy(*child)) m_target.Add(std::move(copy));
}

bool CCadMetaDataWriter::Matches() const { return TreesMatch(m_metadata, m_full); }

bool CCadMetaDataWriter::Write() {
  // Matched as a whole before the first assignment, so a refusal leaves the full tree unchanged.
  if (!Matches()) return false;
  CopyTree(m_metadata, m_full);
  return true;
}

// --- the file ---------------------------------------------------------------------------------------------------

CCadFile::CCadFile(const CCadFile& other)
    : name(other.name),
      version(other.version),
      sourceKind(other.sourceKind),
      sourceCount(other.sourceCount),
      layerIndex(other.layerIndex),
      metadata(other.metadata),
      minX(other.minX),
      minY(other.minY),
      maxX(other.maxX),
      maxY(other.maxY),
      sourceTime(other.sourceTime) {
  // Layers are owned through unique pointers, so each is cloned; the copy shares no primitives
  // with the original.
  for (const auto& [key, layer] : other.layers) layers[key].reset(layer->Clone());
}

CCadFile& CCadFile::operator=(const CCadFile& other) {
  if (this != &other) {
    // The copy is complete before this file changes, so an exception while cloning leaves it as it
    // was.
    CCadFile copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// Creates a missing layer with its identifier equal to the key, the same relation that Load sets
// up when it files layers by identifier.
CPrimitiveCollection& CCadFile::Layer(int32_t key) {
  auto& layer = layers[key];
  if (!layer) {
    layer = std::make_unique<CPrimitiveCollection>();
    layer->identifier = key;
  }
  return *layer;
}

// Starts by emptying this file, so a failed load leaves it empty, not with the earlier drawing.
// Everything is read into a second object that is moved here only at the end, so a partly read
// drawing does not appear. The extents are not computed here; ComputeExtents does that.
bool CCadFile::Load(const std::string& path, std::string& error) {
  *this = CCadFile();
  std::string bytes;
  if (Vyk::ReadWholeFile(path, bytes, error) != Vyk::FileIoResult::Ok) {
    if (error.empty()) error = path + ": cannot open the CAD file for reading";
    return false;
  }
  CCad_IStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  CCadFile loaded;
  try {
    // An empty file fails here with a CCadFormatError and is reported as damaged.
    loaded.version = stream.Int32("the header");
    if (loaded.version != kCadVersion1 && loaded.version != kCadVersion20061003 &&
        loaded.version != kCadVersion20070327 && loaded.version != kCadVersion20100324) {
      error = path + ": not a CAD file of a known version (" + std::to_string(loaded.version) + ")";
      return false;
    }
    loaded.name = stream.Text("the drawing name");
    // In version 1 the records follow the name directly, and the source fields keep their
    // defaults.
    if (loaded.version != kCadVersion1) {
      SHeaderTail tail;
      if (loaded.version == kCadVersion20100324)
        stream.ReadRecord(kHeaderTailLayout, tail, "the header");
      else
        stream.ReadRecord(kOldHeaderTailLayout, tail, "the header");
      if (loaded.version == kCadVersion20100324) loaded.sourceTime = tail.sourceTime;
      loaded.sourceKind = tail.sourceKind;
      loaded.sourceCount = tail.sourceCount;
    }
    CPrimitiveCollection root;
    CCadReader(stream, root).Read(loaded.version);
    // The first record must be a collection. Further records at the top level are read but not
    // used.
    auto* drawing = root.children.empty() ? nullptr : dynamic_cast<CPrimitiveCollection*>(root.children[0].get());
    if (!drawing) {
      error = path + ": the CAD file holds no drawing";
      return false;
    }
    loaded.metadata = drawing->attributes;
    // Only collections become layers; other direct children of the drawing go away with the root.
    for (auto& child : drawing->children)
      if (auto* layer = dynamic_cast<CPrimitiveCollection*>(child.get())) {
        // Ownership passes to the layer map. Without the release both the drawing and the map
        // would delete the layer.
        child.release();
        loaded.layers[layer->identifier].reset(layer);  // a later layer of the same key replaces it
      }
  } catch (const CCadFormatError& e) {
    error = path + ": damaged CAD file: " + e.what();
    return false;
  } catch (const std::exception& e) {
    error = path + ": cannot read the CAD file: " + e.what();
    return false;
  }
  if (loaded.layers.empty()) {
    error = path + ": the CAD file holds no layer";
    return false;
  }
  *this = std::move(loaded);
  return true;
}

void CCadFile::CollectLayers(CPrimitiveCollection& out) const {
  // Clones, because the receiving collection deletes its children while the file keeps its own
  // layers.
  for (const auto& [key, layer] : layers) out.children.emplace_back(layer->Clone());
}

// Builds the whole content in memory and hands it over in one call, so a count beyond the format's
// limit or a lack of memory is reported before the file on disk is touched. The newest version is
// written, whichever version was loaded.
bool CCadFile::Save(const std::string& path, std::string& error) const {
  try {
    CPrimitiveCollection drawing;
    CollectLayers(drawing);
    CCad_OStream stream;
    stream.Int32(kCadVersion20100324);
    stream.Text(name);
    stream.WriteRecord(kHeaderTailLayout, SHeaderTail{sourceTime, sourceKind, sourceCount});
    CCadWriter writer(stream);
    drawing.Accept(writer);
    const auto& bytes = stream.Bytes();
    if (Vyk::ReplaceFileContent(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                error) != Vyk::FileIoResult::Ok) {
      if (error.empty()) error = path + ": cannot write the CAD file";
      return false;
    }
  } catch (const std::exception& e) {
    error = path + ": cannot write the CAD file: " + e.what();
    return false;
  }
  return true;
}

namespace {

// Collects a bounding box from points and primitives.
class CExtents {
 public:
  void Add(double x, double y) {
    // The first point sets all four limits. Starting from the zeros would pull the origin into a
    // drawing that lies far from it.
    if (!m_any) {
      minX = maxX = x;
      minY = maxY = y;
      m_any = true;
      return;
    }
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  void Add(const std::vector<Point>& points) {
    for (const auto& p : points) Add(p.x, p.y);
  }
  void Add(const CPrimitive& p) {
    if (const auto* w = dynamic_cast<const CWaypoint*>(&p)) {
      Add(w->x, w->y);
      double r = 0.0;
      // The radius is the largest distance from the centre to an item, in degrees; without items
      // it is 0 and the waypoint counts as a point.
      for (const auto& item : w->items) r = std::max(r, std::hypot(item.position.x - w->x, item.position.y - w->y));
      // A degree of longitude shrinks with the cosine of the latitude, so the reach in x is
      // divided by it: at latitude 60 a radius of 0.5 reaches 1.0 to each side in x and 0.5 in y.
      const double c = std::cos(w->y * M_PI / 180.0);
      if (std::fabs(c) < 1e-9) {
        // At a pole the ring spans every longitude.
        Add(-180.0, w->y - r);
        Add(180.0, w->y + r);
      } else {
        Add(w->x - r / c, w->y - r);
        Add(w->x + r / c, w->y + r);
      }
    } else if (const auto* pt = dynamic_cast<const CPoint*>(&p)) {
      Add(pt->x, pt->y);
    } else if (const auto* l = dynamic_cast<const CLine*>(&p)) {
      Add(l->points);
    } else if (const auto* g = dynamic_cast<const CPolygon*>(&p)) {
      Add(g->points);
    } else if (const auto* a = dynamic_cast<const CArea*>(&p)) {
      // The first ring is the outer boundary; holes lie within it and cannot widen the box.
      if (!a->rings.empty()) Add(a->rings.front());
    } else if (const auto* s = dynamic_cast<const CAreaSet*>(&p)) {
      for (const auto& ring : s->rings)
        if (!ring.hole) Add(ring.points);
    } else if (const auto* c = dynamic_cast<const CPrimitiveCollection*>(&p)) {
      for (const auto& child : c->children) Add(*child);
    }
  }
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;

 private:
  bool m_any = false;
};

}  // namespace

void CCadFile::ComputeExtents() {
  CExtents e;
  // Hidden layers count as well; visibility matters to picking only.
  for (const auto& [key, layer] : layers) e.Add(*layer);
  // Widens a box without width or height. A single point at x = 10 gives 9.999999 to 10.000001,
  // and a drawing without points gives a tiny box around the origin.
  if (e.maxX - e.minX < 1e-6) e.minX -= 1e-6, e.maxX += 1e-6;
  if (e.maxY - e.minY < 1e-6) e.minY -= 1e-6, e.maxY += 1e-6;
  minX = e.minX, minY = e.minY, maxX = e.maxX, maxY = e.maxY;
}

void CCadFile::CopyMetaData(CCadFile& target) const {
  CCadFile copy;
  copy.name = name;
  copy.version = version;
  copy.sourceKind = sourceKind;
  copy.sourceCount = sourceCount;
  copy.metadata = metadata;
  copy.minX = minX, copy.minY = minY, copy.maxX = maxX, copy.maxY = maxY;
  copy.sourceTime = sourceTime;
  for (const auto& [key, layer] : layers) {
    auto meta = std::make_unique<CPrimitiveCollection>();
    meta->attributes = layer->attributes;
    meta->presentation = layer->presentation;
    meta->identifier = layer->identifier;
    // Read fills in the children only, so the layer's own attributes, presentation and identifier
    // are set just above.
    CCadMetaDataReader(*layer, *meta).Read();
    copy.layers[key] = std::move(meta);
  }
  // The target is replaced last, so it may even be this file itself.
  target = std::move(copy);
}

bool CCadFile::ApplyMetaData(const CCadFile& edited) {
  // The name serves as a check that the edited copy was taken from this drawing.
  if (edited.name != name) return false;
  // Every layer is matched before anything changes, so a mismatch leaves this file as it was.
  std::vector<std::pair<CPrimitiveCollection*, const CPrimitiveCollection*>> pairs;
  for (auto& [key, layer] : layers) {
    const auto it = edited.layers.find(key);
    // A layer missing from the edited copy keeps its attributes, and a layer found only in the
    // copy is ignored.
    if (it == edited.layers.end()) continue;
    if (!CCadMetaDataWriter(*it->second, *layer).Matches()) return false;
    pairs.emplace_back(layer.get(), it->second.get());
  }
  metadata = edited.metadata;
  for (auto& [layer, meta] : pairs) {
    // Set here because the writer below changes only what lies under the layer.
    layer->attributes = meta->attributes;
    layer->presentation = meta->presentation;
    // Cannot refuse: the pair matched above, and the attributes set since then play no part in
    // matching.
    CCadMetaDataWriter(*meta, *layer).Write();
  }
  return true;
}

// --- picking ---------------------------------------------------------------------------------

namespace {

// Without the attribute a thing is shown; with it, only the integer 1 shows it. A value of 2 or of
// another type hides it, unlike in DrawingHidden.
bool ShownIn(const CAttributes<int>& attributes) {
  const auto it = attributes.find(CadAttrVisible);
  if (it == attributes.end()) return true;
  const auto* value = std::get_if<int32_t>(&it->second);
  return value && *value == 1;
}

// For the drawing as a whole only 0 or a value that is no integer hides it, so 2 hides a layer or
// primitive but not the drawing.
bool DrawingHidden(const CAttributes<int>& metadata) {
  const auto it = metadata.find(CadAttrVisible);
  if (it == metadata.end()) return false;
  const auto* value = std::get_if<int32_t>(&it->second);
  return !value || *value == 0;
}

// Whether any segment of the chain (closed: back to its first point) passes within tolerance.
bool NearChain(const Cad::Point& at, double tolerance, const std::vector<Cad::Point>& points, bool closed) {
  // A chain of one point has no segment, so its distance is measured directly. An empty chain is
  // not near anything.
  if (points.size() == 1) return std::sqrt(Cad::SquaredDistance(at, points[0])) <= tolerance;
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    if (Cad::DistanceToSegment(at, points[i], points[i + 1]) <= tolerance) return true;
  // The closing edge matters from three points on; with two it would be the segment already
  // tested.
  return closed && points.size() > 2 && Cad::DistanceToSegment(at, points.back(), points.front()) <= tolerance;
}

// Tests the vertices, not the edges between them, so a line whose vertices are all inside counts
// even where an edge crosses a notch or hole. Boundary points count as inside, and an empty list
// does not count.
bool AllIn(const Cad::CAreaSet& area, const std::vector<Cad::Point>& points) {
  if (points.empty()) return false;
  for (const auto& p : points)
    if (!Cad::PointInAreaSet(p, area, false)) return false;
  return true;
}

// Calls test on every shown primitive of the collection (collections searched through); stops
// when test returns true and then returns true itself.
template <class Test>
bool Walk(const Cad::CPrimitiveCollection& collection, Test&& test) {
  for (const auto& child : collection.children) {
    // A hidden collection is skipped with all it contains, whatever its children say.
    if (!child || !ShownIn(child->attributes)) continue;
    if (const auto* inner = dynamic_cast<const Cad::CPrimitiveCollection*>(child.get())) {
      if (Walk(*inner, test)) return true;
    } else if (test(*child)) {
      return true;
    }
  }
  return false;
}

// Calls visit(layer identifier, layer) for every layer picking searches.
template <class Visit>
void ForPickedLayers(const CCadFile& file, Visit&& visit) {
  if (DrawingHidden(file.metadata)) return;
  for (const auto& [key, layer] : file.layers) {
    // A layerIndex of -1 searches all shown layers; any other value restricts picking to the layer
    // with that key.
    if (!layer || (file.layerIndex != -1 && key != file.layerIndex) || !ShownIn(layer->attributes)) continue;
    if (visit(key, *layer)) return;
  }
}

bool HitAt(const Cad::CPrimitive& primitive, const Cad::Point& at, double tolerance) {
  if (const auto* point = dynamic_cast<const Cad::CPoint*>(&primitive))
    return std::sqrt(Cad::SquaredDistance(at, {point->x, point->y})) <= tolerance;
  if (const auto* line = dynamic_cast<const Cad::CLine*>(&primitive)) return NearChain(at, tolerance, line->points, false);
  // A polygon is hit along its closed outline only. A click in its middle, farther off than the
  // tolerance, misses, unlike with areas.
  if (const auto* polygon = dynamic_cast<const Cad::CPolygon*>(&primitive))
    return NearChain(at, tolerance, polygon->points, true);
  Cad::CAreaSet set;
  if (const auto* areaSet = dynamic_cast<const Cad::CAreaSet*>(&primitive)) {
    set.rings = areaSet->rings;
  } else if (const auto* area = dynamic_cast<const Cad::CArea*>(&primitive)) {
    // Gives the rings of a CArea hole flags by position, so that both area types can go through
    // the same test.
    for (std::size_t i = 0; i < area->rings.size(); ++i) set.rings.push_back({area->rings[i], i != 0});
  } else {
    return false;
  }
  // In a square from 0 to 10 with a hole from 4 to 6, the point (5, 5) lies in two rings and so is
  // outside. It is still a hit with tolerance 1, by the hole's edge, but not with 0.5.
  if (Cad::PointInAreaSet(at, set, false)) return true;
  for (const auto& ring : set.rings)
    if (NearChain(at, tolerance, ring.points, true)) return true;
  return false;
}

// Whether a primitive lies within the area, for selection by region. A waypoint is judged by its
// centre, its items not being looked at.
bool HitIn(const Cad::CPrimitive& primitive, const Cad::CAreaSet& area) {
  if (const auto* point = dynamic_cast<const Cad::CPoint*>(&primitive))
    return Cad::PointInAreaSet({point->x, point->y}, area, false);
  if (const auto* line = dynamic_cast<const Cad::CLine*>(&primitive)) return AllIn(area, line->points);
  if (const auto* polygon = dynamic_cast<const Cad::CPolygon*>(&primitive)) return AllIn(area, polygon->points);
  if (const auto* areaSet = dynamic_cast<const Cad::CAreaSet*>(&primitive)) {
    if (areaSet->rings.empty()) return false;
    // Holes are tested like outer rings, and a ring without points makes the whole set fail.
    for (const auto& ring : areaSet->rings)
      if (!AllIn(area, ring.points)) return false;
    return true;
  }
  if (const auto* single = dynamic_cast<const Cad::CArea*>(&primitive)) {
    if (single->rings.empty()) return false;
    for (const auto& ring : single->rings)
      if (!AllIn(area, ring)) return false;
    return true;
  }
  return false;
}

}  // namespace

// Appends to what the caller already has in found, and the result tells whether this call added
// anything. The hits point into this file's layers, so they hold only as long as those primitives
// exist.
bool CCadFile::FindAt(const Cad::Point& at, double tolerance, std::vector<sCadHit>& found) const {
  const std::size_t before = found.size();
  ForPickedLayers(*this, [&](int32_t key, const Cad::CPrimitiveCollection& layer) {
    Walk(layer, [&](const Cad::CPrimitive& primitive) {
      if (HitAt(primitive, at, tolerance)) found.push_back({key, &primitive});
      // False keeps Walk going, so that all hits are collected and not just the first.
      return false;
    });
    return false;
  });
  return found.size() > before;
}

bool CCadFile::FindIn(const Cad::CAreaSet& area, std::vector<sCadHit>& found) const {
  const std::size_t before = found.size();
  ForPickedLayers(*this, [&](int32_t key, const Cad::CPrimitiveCollection& layer) {
    Walk(layer, [&](const Cad::CPrimitive& primitive) {
      if (HitIn(primitive, area)) found.push_back({key, &primitive});
      return false;
    });
    return false;
  });
  return found.size() > before;
}

// Stops at the first layer with a hit and returns that layer's attributes, not those of the
// primitive. Without a hit, layerId and attributes stay as the caller left them.
bool CCadFile::Identify(const Cad::Point& at, double tolerance, int32_t& layerId, CAttributes<int>& attributes) const {
  bool hit = false;
  ForPickedLayers(*this, [&](int32_t key, const Cad::CPrimitiveCollection& layer) {
    // Here the test's own result goes back to Walk, so one hit ends the search of the layer.
    if (!Walk(layer, [&](const Cad::CPrimitive& primitive) { return HitAt(primitive, at, tolerance); })) return false;
    layerId = key;
    attributes = layer.attributes;
    hit = true;
    return true;
  });
  return hit;
}

}  // namespace Vyk::CadLib

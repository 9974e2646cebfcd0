#pragma once
// The program's own container for a converted drawing: every foreign drawing (exchange file,
// Terramodel project, DXF or DWG) is read once into a CCadFile whose layers are CAD primitives
// in geographic coordinates (x = longitude, y = latitude in degrees), and kept as a binary CAD
// file so that the document reloads its CAD overlays quickly.
//
// Binary CAD file (little-endian, no padding; a text is an int32 length and its bytes):
//   header: int32 version (1, 20061003, 20070327 or 20100324), text name,
//           float64 source time (20100324 only), int32 source kind, int32 source count
//           (not in version 1)
//   body:   primitive records: uint8 type (1 collection, 2 point, 3 line, 4 polygon, 5 area,
//           6 area set, 7 waypoint), uint8 record version (1), int32 identifier, attribute map
//           (int32 count; entries: uint8 kind, int32 code, value: 1 int32, 2 float32, 3 text,
//           4 int32 count and int16s), then the type's own data. A collection holds an int32
//           child count; its children are the records that follow.
// The body's one top-level record is the drawing collection; its children are the layers.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Attributes.h"
#include "CadGeometry.h"
#include "PrimitiveVisitor.h"
#include "Primitives.h"

namespace Vyk::CadLib {

// The CAD attribute codes: what the drawing readers put on layers and primitives, and what
// drawing reads of them.
enum CadAttributeCode : int32_t {
  CadAttrVisible = 2000001,
  CadAttrColor = 2000002,  // red in the low byte, then green, then blue
  CadAttrName = 2000003,
  CadAttrHighlight = 2000004,
  CadAttrColorIndex = 2000005,
  CadAttrHighlightColour = 2000006,
  CadAttrSourceColor = 2000008,
  CadAttrText = 2000010,
  CadAttrTextAlign1 = 2000011,
  CadAttrTextAlign2 = 2000012,
  CadAttrTextHeight = 2000013,
  CadAttrTextGround = 2000014,
  CadAttrAngle = 2000015,
  CadAttrTextParam3 = 2000016,
  CadAttrTextVisible = 2000017,
  CadAttrTextOption = 2000018,
  CadAttrFillColour = 2000019,
  CadAttrFillColourCode = 2000020,
  CadAttrIcon = 2000025,
  CadAttrIconKey = 2000027,
  CadAttrLineWidth = 2000030,
  CadAttrLineStyle = 2000031,
  CadAttrNotDrawn = 2000040,
  CadAttrFill = 2000050,
  CadAttrFillShown = 2000052,
  CadAttrHatch = 2000053,
  CadAttrComment = 2000060,
  CadAttrHyperlink = 2000061,
  CadAttrElevation = 2000071,
  CadAttrSegmentEnds = 2000080,
  CadAttrSegmentCount = 2000099,
};

// Codes below this base, read from a file of version 20061003, are moved up by it.
constexpr int32_t kCadAttrBase = 2000000;

// The file versions.
constexpr int32_t kCadVersion1 = 1;
constexpr int32_t kCadVersion20061003 = 20061003;
constexpr int32_t kCadVersion20070327 = 20070327;
constexpr int32_t kCadVersion20100324 = 20100324;

// A structural fault of a binary CAD file: what is wrong and at which byte offset.
class CCadFormatError : public std::runtime_error {
 public:
  CCadFormatError(const std::string& what, std::size_t offset)
      : std::runtime_error(what + " at offset " + std::to_string(offset)), m_offset(offset) {}
  std::size_t Offset() const { return m_offset; }

 private:
  std::size_t m_offset;
};

// Reads fields from the bytes of a file; a read past the end throws CCadFormatError. Carries
// the old-codes flag of version 20061003.
class CCad_IStream {
 public:
  CCad_IStream(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  virtual ~CCad_IStream() = default;

  // The next n bytes; throws when fewer are left.
  const uint8_t* Take(std::size_t n, const char* what);
  template <class Layout, class R>
  void ReadRecord(const Layout& layout, R& record, const char* what) {
    layout.Read(Take(static_cast<std::size_t>(layout.Size()), what), record);
  }
  int32_t Int32(const char* what);
  // The next byte, not taken; only when not at the end.
  uint8_t Peek() const { return m_data[m_position]; }
  // A count that must be at least 0 and fit the bytes left when each element takes at least
  // minimumSize bytes (checked before anything is allocated for it).
  std::size_t Count(std::size_t minimumSize, const char* what);
  std::string Text(const char* what);

  std::size_t Position() const { return m_position; }
  std::size_t Left() const { return m_size - m_position; }
  bool AtEnd() const { return m_position == m_size; }

  bool oldCodes = false;

 private:
  const uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_position = 0;
};

// Appends fields to a byte buffer.
class CCad_OStream {
 public:
  virtual ~CCad_OStream() = default;
  uint8_t* Grow(std::size_t n);
  template <class Layout, class R>
  void WriteRecord(const Layout& layout, const R& record) {
    layout.Write(Grow(static_cast<std::size_t>(layout.Size())), record);
  }
  void Int32(int32_t value);
  void Text(const std::string& text);
  // A size as the int32 the format stores; throws std::length_error beyond it.
  void Count(std::size_t count);
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

// Notifies its listeners of a reader's progress.
class IFileProgressListener {
 public:
  virtual ~IFileProgressListener() = default;
  virtual void SetRange(int total) = 0;
  virtual void SetPosition(int position) = 0;
  virtual void Step() = 0;
};

class CFileProgress {
 public:
  virtual ~CFileProgress() = default;
  void AddListener(IFileProgressListener* listener) { m_listeners.push_back(listener); }
  void SetRange(int total);
  void SetPosition(int position);
  void Step();

 private:
  std::vector<IFileProgressListener*> m_listeners;  // not owned
};

class CCadFile;

// A drawing reader: converts the drawing at path into the file's layers.
class IReader {
 public:
  virtual ~IReader() = default;
  virtual bool Read(const std::string& path, CCadFile& file) = 0;
};

// Reads the records of a body into a root collection.
class CCadReader {
 public:
  // Collections nested deeper than this are refused: every tree operation is recursive.
  static constexpr std::size_t kMaxDepth = 256;

  CCadReader(CCad_IStream& stream, Cad::CPrimitiveCollection& root) : m_stream(stream), m_root(root) {}
  virtual ~CCadReader() = default;
  // Reads records until the end of the stream or a record type outside 1 to 7. Throws
  // CCadFormatError when a record is cut or malformed, or the stream ends before a collection
  // has all the children it announced.
  void Read(int32_t version);

 private:
  std::unique_ptr<Cad::CPrimitive> ReadRecord(uint8_t type, std::size_t& childCount);
  void ReadAttributes(Cad::CPrimitive& primitive);
  std::vector<Cad::Point> ReadPoints(const char* what);
  std::vector<Cad::Point> ReadRingPoints(int32_t count, const char* what);

  CCad_IStream& m_stream;
  Cad::CPrimitiveCollection& m_root;
};

// Writes one record per visited primitive; traversing a tree with Accept writes it in the
// record order the reader expects.
class CCadWriter : public Cad::CPrimitiveVisitor {
 public:
  explicit CCadWriter(CCad_OStream& stream) : m_stream(stream) {}

  void Visit(Cad::CPrimitiveCollection& c) override { Write(c); }
  void Visit(Cad::CAreaSet& a) override { Write(a); }
  void Visit(Cad::CArea& a) override { Write(a); }
  void Visit(Cad::CPolygon& p) override { Write(p); }
  void Visit(Cad::CLine& l) override { Write(l); }
  void Visit(Cad::CPoint& p) override { Write(p); }
  // Children of a collection arrive at the const group.
  void Visit(const Cad::CPrimitiveCollection& c) override { Write(c); }
  void Visit(const Cad::CAreaSet& a) override { Write(a); }
  void Visit(const Cad::CArea& a) override { Write(a); }
  void Visit(const Cad::CPolygon& p) override { Write(p); }
  void Visit(const Cad::CLine& l) override { Write(l); }
  void Visit(const Cad::CPoint& p) override { Write(p); }

 private:
  void Head(uint8_t type, const Cad::CPrimitive& primitive);
  void Points(const std::vector<Cad::Point>& points);
  void Write(const Cad::CPrimitiveCollection& c);
  void Write(const Cad::CAreaSet& a);
  void Write(const Cad::CArea& a);
  void Write(const Cad::CPolygon& p);
  void Write(const Cad::CLine& l);
  void Write(const Cad::CPoint& p);

  CCad_OStream& m_stream;
};

// Appends to the target, for every child of the source, a coordinate-free primitive of the
// same type with its attributes, presentation, scalar fields and identifier (collections
// followed recursively; other types skipped).
class CCadMetaDataReader {
 public:
  CCadMetaDataReader(const Cad::CPrimitiveCollection& source, Cad::CPrimitiveCollection& target)
      : m_source(source), m_target(target) {}
  virtual ~CCadMetaDataReader() = default;
  void Read();

 private:
  const Cad::CPrimitiveCollection& m_source;
  Cad::CPrimitiveCollection& m_target;
};

// Copies attribute maps and presentations from a metadata tree onto the full tree it was made
// from. Write first checks that the two trees match pair by pair and changes nothing when they
// do not.
class CCadMetaDataWriter {
 public:
  CCadMetaDataWriter(const Cad::CPrimitiveCollection& metadata, Cad::CPrimitiveCollection& full)
      : m_metadata(metadata), m_full(full) {}
  virtual ~CCadMetaDataWriter() = default;
  // Whether the trees match (same shape, types and identifiers).
  bool Matches() const;
  bool Write();

 private:
  const Cad::CPrimitiveCollection& m_metadata;
  Cad::CPrimitiveCollection& m_full;
};

// A primitive found by picking: the identifier of the layer that holds it and the primitive itself
// (valid while the drawing is neither changed nor destroyed).
struct sCadHit {
  int32_t layer = 0;
  const Cad::CPrimitive* primitive = nullptr;
};

class CCadFile {
 public:
  CCadFile() = default;
  // Copies every field but the geometry: a copy starts with an empty clipped copy, and
  // assignment empties the target's (it referred to the layers the assignment replaces).
  CCadFile(const CCadFile& other);
  CCadFile& operator=(const CCadFile& other);
  CCadFile(CCadFile&&) noexcept = default;
  CCadFile& operator=(CCadFile&&) noexcept = default;
  virtual ~CCadFile() = default;

  // Reads one binary CAD file; true when at least one layer was loaded. On false the object is
  // left empty and `error` names the file and what is wrong (with the offset for a damaged body).
  bool Load(const std::string& path, std::string& error);
  bool Load(const std::string& path) {
    std::string error;
    return Load(path, error);
  }
  // Writes the drawing as version 20100324 through a temporary file renamed over the target;
  // false (the old file as it was, `error` naming the file) when it cannot be written.
  bool Save(const std::string& path, std::string& error) const;
  bool Save(const std::string& path) const {
    std::string error;
    return Save(path, error);
  }

  void ComputeExtents();
  // Makes the target a coordinate-free copy of this file's metadata and layers.
  void CopyMetaData(CCadFile& target) const;
  // Takes edited metadata back from a copy made by CopyMetaData. False, with nothing changed,
  // when the names differ or a layer does not match its edited copy.
  bool ApplyMetaData(const CCadFile& edited);
  // Appends a clone of every layer, in key order, to out's children.
  void CollectLayers(Cad::CPrimitiveCollection& out) const;

  // Hands the geometry a copy of the visible areas (x = longitude, y = latitude in degrees) and
  // rebuilds the clipped copy with recompute, else refreshes only its attribute maps.
  void ClipToArea(const std::vector<Cad::CAreaSet>& areas, bool recompute);

  // Picking, over what the overlay shows: the chosen layer (every layer at index -1), never a
  // layer or primitive whose visible code is anything but 1, nothing when the metadata sets it
  // to 0. Collections are searched through; a hit is the primitive itself, never its collection.
  // FindAt appends every primitive within `tolerance` of `at`: points and waypoints by distance,
  // lines and polygons by their segments (a polygon closed), areas and area sets when `at` lies
  // inside or within the tolerance of a ring. FindIn appends every primitive all of whose points
  // lie in `area` (boundary inside). Both return whether they appended anything.
  bool FindAt(const Cad::Point& at, double tolerance, std::vector<sCadHit>& found) const;
  bool FindIn(const Cad::CAreaSet& area, std::vector<sCadHit>& found) const;
  // The first layer, in identifier order, holding a primitive at `at`: its identifier and a copy
  // of its attribute map. False, with both left alone, when nothing is there.
  bool Identify(const Cad::Point& at, double tolerance, int32_t& layer, CAttributes<int>& attributes) const;

  void Clear() { *this = CCadFile(); }
  bool IsEmpty() const { return layers.empty(); }
  // The layer under key, made (identifier = key) when missing.
  Cad::CPrimitiveCollection& Layer(int32_t key);

  std::string name;
  int32_t version = kCadVersion20100324;
  int32_t sourceKind = 0;  // 1 exchange file, 2 Terramodel project, 3 DXF, 4 DWG
  int32_t sourceCount = 20100324;
  std::map<int32_t, std::unique_ptr<Cad::CPrimitiveCollection>> layers;
  int32_t layerIndex = -1;
  CAttributes<int> metadata;
  // The clipped copy the CAD overlay draws (ClipToArea); empty in a new object and in a copy.
  CCadGeometry geometry;
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
  double sourceTime = 0.0;  // seconds on the CVYKTime scale, 0 when unknown
};

}  // namespace Vyk::CadLib

/*
 * Turns KVD records into packet bytes and back, and into readable text. It runs on two tables, one
 * of streams and one of packets, and a packet row holds the functions that make, free and reach a
 * record of one class, so the other code can pass records as void pointers. DescribePacket shows
 * the full path: create the object for a type, decode the bytes into it, format it, free it. One
 * object must keep the same packet type through all these steps, since nothing in the pointer
 * tells its class.
 */
#include "KVD2FileFormat.h"


#include <cstdio>
#include <functional>
#include <memory>

#include "ByteVectorArchive.h"
#include "CoverageContainer.h"
#include "FixData.h"
#include "History.h"
#include "KVDNodeData.h"
#include "MetaData.h"
#include "Ping.h"
#include "RawFootPrintCollection.h"
#include "SpatialIndex.h"
#include "SurveyLine.h"
#include "SystemExtents.h"
#include "TpuContainer.h"
#include "Transducer.h"

namespace Vyk::KVD2 {

namespace {

struct sStreamRow {
  uint32_t id;
  const char* name;
};
// IsValidStream and GetStreamName both search this list, so an identifier without a row here is
// invalid and has no name. The order of the rows does not matter while the identifiers differ.
constexpr sStreamRow kStreams[] = {
    {kStreamMetaData, "Meta Data"},       {kStreamSystemExtents, "System Extents"},
    {kStreamHistory, "History"},          {kStreamSurveyLine, "Survey Line"},
    {kStreamCoverage, "Coverage"},        {kStreamSystemsInformation, "Systems Information"},
    {kStreamSpatialIndex, "Spatial Index"}, {kStreamFixes, "Fixes"},
    {kStreamRefNodes, "Ref Nodes"},       {kStreamValidatedPings, "Validated Pings"},
    {kStreamRawPingData, "Raw Ping Data"}, {kStreamTpu, "TPU"},
};

// One row per packet type: its name, its header version, and how its record object is made,
// freed and reached as a serialisable.
struct sPacketRow {
  uint16_t type;
  const char* name;
  // Handed out by PacketVersion; DecodePacket and EncodePacket do not look at it.
  uint8_t version;
  void* (*create)();
  void (*destroy)(void*);
  ISerializable* (*record)(void*);
};

// The lambdas capture nothing, so they convert to plain function pointers. Each casts the void
// pointer back to T first: delete needs the real class, and the step from T to ISerializable may
// have to move the address, which a direct cast from void could not do.
template <class T>
constexpr sPacketRow Row(uint16_t type, const char* name, uint8_t version) {
  return {type, name, version, []() -> void* { return new T(); }, [](void* p) { delete static_cast<T*>(p); },
          [](void* p) -> ISerializable* { return static_cast<T*>(p); }};
}

// A new packet type needs a row here and also a case in Describe; without the case its description
// comes out empty.
const sPacketRow kPackets[] = {
    Row<MetaData>(kPacketMetaData, "Meta Data", 1),
    Row<SystemExtentsContainer>(kPacketExtents, "Extents", 2),
    Row<CFixData>(kPacketFixData, "Fix Data", 2),
    Row<CKVDNodeData>(kPacketNodeData, "Node Data", 4),
    Row<CHistoryItem>(kPacketHistoryItem, "History Item", 3),
    Row<::CSurveyLine>(kPacketSurveyLine, "Survey Line", 4),
    Row<CKVDCoverageContainer>(kPacketCoverage, "Coverage", 2),
    Row<SpatialIndex>(kPacketSpatialIndex, "Spatial Index", 1),
    Row<CPing>(kPacketValidatedPing, "Validated Ping Data", 7),
    Row<CRawFootPrintCollection>(kPacketRawPingData, "Raw Ping Data", 1),
    Row<CTpuContainer>(kPacketTpuData, "TPU Data", 1),
};

// Compares the full 32 bits, so 65547 is not taken for type 11 although its low 16 bits are 11.
// The pointer leads into the static table and must not be freed; null means an unknown type.
const sPacketRow* FindPacket(uint32_t type) {
  for (const sPacketRow& row : kPackets)
    if (row.type == type) return &row;
  return nullptr;
}

// printf-style formatting under the "C" numeric rules (snprintf is locale-independent here:
// the program keeps LC_NUMERIC at "C").
template <class... A>
std::string Fmt(const char* format, A... args) {
  // The first call only measures: with no buffer, snprintf returns the length without the
  // terminator. For a result of 12 characters the string gets size 12 and the second call is told
  // 13, so the terminator falls on the string's own. A negative return, meaning a format error,
  // gives an empty string.
  const int n = std::snprintf(nullptr, 0, format, args...);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) std::snprintf(out.data(), out.size() + 1, format, args...);
  return out;
}

std::string TimeText(const CVYKTime& t) { return t.Format(3, ':'); }
// Goes through CVYKTime so that a time held as plain seconds prints in the same form as the other
// record times.
std::string TimeTextSeconds(double seconds) {
  CVYKTime t;
  t.SetSeconds(seconds);
  return TimeText(t);
}

std::string GuidText(const std::array<uint8_t, 16>& guid) {
  std::string out;
  for (std::size_t i = 0; i < guid.size(); ++i) {
    out += Fmt("%02x", guid[i]);
    // Dashes after bytes 3, 5, 7 and 9 group the 32 digits as 8-4-4-4-12, 36 characters in all.
    // The bytes are printed in stored order, with no swapping inside the groups.
    if (i == 3 || i == 5 || i == 7 || i == 9) out += '-';
  }
  return out;
}

std::string DescribeMetaData(const MetaData& m) {
  const CConfiguration& c = m.Configuration();
  // Fmt passes its arguments on as C varargs, so strings must go in as c_str() and numbers must
  // match their format letter. A temporary string behind a c_str() lives until the whole
  // expression ends, which is after Fmt has built its result.
  std::string s = Fmt("Meta Data\n\nProject Name: %s, User Name: %s, Vehicles:\n", c.GetProjectName().c_str(),
                      c.GetUserName().c_str());
  for (const CKVDVehicle& v : c.Vehicles())
    s += Fmt(" ID: %d, Name: %s, RefNode ID: %d\n", v.GetID(), v.GetName().c_str(), v.GetRefNodeID());
  s += "\nSystems:\n";
  int n = 1;
  for (const auto& system : m.Systems()) {
    s += Fmt("%d: System ID: %d, Name: %s, Type: %d\n", n++, system->GetSystemID(), system->GetName().c_str(),
             system->GetType());
    // The text numbers transducers from 1 within each system, while GetTransducer counts from 0.
    for (std::size_t t = 0; t < system->GetTransducerCount(); ++t) {
      const CTransducer* tr = system->GetTransducer(t);
      double pitch = 0, roll = 0, heading = 0;
      // The angles arrive as pitch, roll, heading but are printed as heading, pitch, roll, so the
      // argument order below differs on purpose from this call.
      tr->GetMountAngles(pitch, roll, heading);
      s += Fmt("  Transducer %d: System ID: %d, Transducer ID: %d, Node ID: %d, Mount Angles: H: %.3f, P: %.3f, R: "
               "%.3f\n",
               static_cast<int>(t + 1), tr->GetSystemID(), tr->GetTransducerID(), static_cast<int>(tr->GetNodeID()),
               heading, pitch, roll);
    }
  }
  const sMetaDataHeader& h = m.Header();
  s += "\nMeta Data:\n";
  s += Fmt("Voetmaat  Min: %.3f, Max:%.3f\n Fix Number Min: %d Max %d\n\n", h.distanceMin, h.distanceMax, h.fixMin,
           h.fixMax);
  s += "Recording ID:\n";
  s += Fmt("GU ID: %s\nSplit Sequence Nr: %d\nLast of Sequence: %s\n\n", GuidText(h.guid).c_str(), h.splitSequence,
           m.IsLastOfSequence() ? "Last" : "Not Last");
  const CGeodetic& g = m.Geodetic();
  s += Fmt("UnitName = %s, ConvToMeters = %.10f\n\nWKT:\n%s\n", g.GetUnitName().c_str(), g.GetFactor(),
           g.GetWkt().c_str());
  return s;
}

std::string DescribeExtents(const SystemExtentsContainer& c) {
  std::string s = Fmt("Extents\n\nFor %d Systems:\n", static_cast<int>(c.entries.size()));
  int n = 0;
  for (const SystemExtents& e : c.entries) {
    s += Fmt("%d: System ID %d Transducer ID %d Footprint count RAW %d, VAL %d\n", n++, e.systemID, e.transducerID,
             static_cast<int>(e.rawCount), static_cast<int>(e.validCount));
    // A box is six numbers, printed as the first three, a dash, then the last three.
    const Box3& r = e.rawBox;
    const Box3& v = e.validBox;
    s += Fmt("Raw Box %.2f %.2f %.2f - %.2f %.2f %.2f\n  Val Box %.2f %.2f %.2f - %.2f %.2f %.2f\n\n", r[0], r[1], r[2],
             r[3], r[4], r[5], v[0], v[1], v[2], v[3], v[4], v[5]);
  }
  return s;
}

std::string DescribeFix(const CFixData& f) {
  const sFixValues& v = f.Values();
  return Fmt("Fix Data\n\nFix Time: %s, Fix Number: %d\nX: %.3f, Y: %.3f, Z: %.3f", TimeText(f.GetTime()).c_str(),
             v.fixNumber, v.x, v.y, v.z);
}

std::string DescribeNodeData(const CKVDNodeData& d) {
  const sNodeDataValues& v = d.Values();
  const sMetres p = d.GetPosition();
  return Fmt("Node Data\n\nObject ID: %d, Adjustment ID: %d, Node ID: %d, Time: %s, Status: %X\nValidated X: %.3f, Y: "
             "%.3f, Z: %.3f\nHeading: %.3f, Pitch: %.3f, Roll: %.3f, Heave: %.3f\nNode Status: %s, Pos Mode: %d, "
             "Update: %X, Tide: %.3f, Depth Below Waterline: %.3f",
             static_cast<int>(v.objectID), static_cast<int>(v.adjustmentID), v.nodeID, TimeText(d.GetTime()).c_str(),
             v.status, p.x, p.y, p.z, static_cast<double>(v.heading), static_cast<double>(v.pitch),
             static_cast<double>(v.roll), static_cast<double>(v.heave), d.GetStatusText().c_str(), v.positionMode,
             static_cast<unsigned>(v.update), v.tide * 0.01, static_cast<double>(v.depthBelowWaterline));
}

std::string DescribeHistory(const CHistoryItem& h) {
  return Fmt("History Item\n\nAction: %s\nComment: %s\nUser: %s\nStarted: %s\nEnded: %s", h.GetActionText().c_str(),
             h.GetComment().c_str(), h.GetUser().c_str(), h.GetStartTime().ToString().c_str(),
             h.GetEndTime().ToString().c_str());
}

std::string DescribeCoverage(const CKVDCoverageContainer& c) {
  std::string s = "Coverage container\n\n";
  // The polygons sit in a map of maps, system first and transducer second, and each polygon gives
  // one line. An empty container leaves just the title.
  for (const auto& [system, transducers] : c.Polygons())
    for (const auto& [transducer, polygon] : transducers)
      s += Fmt("System ID: %d, Transducer ID: %d, Vertices: %d\n", system, transducer, static_cast<int>(polygon.size()));
  return s;
}

std::string DescribeSpatialIndex(const SpatialIndex& index) {
  const sQTBounds& b = index.Root().Bounds();
  std::string s = "Spatial index\n\n";
  s += Fmt("Bounds: (%.2f, %.2f) to (%.2f, %.2f)\n", b.minX, b.minY, b.maxX, b.maxY);
  // The spans are maximum minus minimum: X from 100 to 350 prints an E-W span of 250.00.
  s += Fmt("Span E-W: %.2f  Span N-S: %.2f\n", b.maxX - b.minX, b.maxY - b.minY);
  // The number is the size of a query over the root's own bounds, so the full result list is built
  // just to be counted.
  s += Fmt("\nNumber of file pointers: %d\n", static_cast<int>(index.Query(b).size()));
  return s;
}

std::string DescribePing(const CPing& p) {
  // 180 divided by pi. The decoded angles are in radians, so a heading of 1.5 prints as 85.944
  // degrees.
  constexpr double kDegrees = 57.29577951308232;
  const sMetres pos = p.GetPosition();
  std::string s = Fmt(
      "Validated Ping Data\n\nPing ID: %d, Ping Number: %d, Time: %s, Status: %X\nValidated X: %.3f, Y: %.3f, Z: "
      "%.3f\nTide: %.3f Footprint Count: %d, Valid Footprint Count: %d\n\n",
      static_cast<int>(p.GetPingID()), static_cast<int>(p.GetPingNumber()), TimeText(p.GetTime()).c_str(),
      p.GetStatus(), pos.x, pos.y, pos.z, p.GetTide(), static_cast<int>(p.GetFootprintCount()),
      static_cast<int>(p.GetValidFootprintCount()));
  const TpuInput::sDecoded t = p.GetTpuInput().Decode();
  s += Fmt("TPU Input: Horz.TPU: %.3f, Vert.TPU: %.3f, SV: %.3f, Heading: %.3f, Pitch: %.3f, Roll: %.3f\n\n",
           t.horizontalTpu, t.verticalTpu, t.soundVelocity, t.heading * kDegrees, t.pitch * kDegrees,
           t.roll * kDegrees);
  for (std::size_t i = 0; i < p.GetFootprintCount(); ++i) {
    const Footprint& f = p.GetFootprint(i);
    // Offset, extended status and intensity are asked from the ping by index, the other values
    // from the footprint itself, so one index has to fit them all.
    const sMetres d = p.GetFootprintOffset(i);
    s += Fmt("FP: %d Beam ID: %d, Status: %X, StatusEx: %d, Quality: %d, Intensity: %.3f, Validated dX: %.3f, dY: "
             "%.3f, dZ: %.3f\n",
             static_cast<int>(i), static_cast<int>(f.beamID), f.status, static_cast<int>(p.GetStatusEx(i)),
             static_cast<int>(f.quality), static_cast<double>(p.GetIntensity(i)), d.x, d.y, d.z);
  }
  return s;
}

std::string DescribeRaw(const CRawFootPrintCollection& c) {
  // Close to 1/182, so a raw angle of 18200 prints as 100.000. Beam angle, tilt and roll share
  // this scale.
  constexpr double kAngle = 0.005494505494;
  std::string s = Fmt("Raw Ping Data\n\nTime: %s, Ping ID: %d, Beam Count: %d\n\n", TimeText(c.GetTime()).c_str(),
                      static_cast<int>(c.GetPingID()), static_cast<int>(c.Size()));
  int n = 0;
  // Travel time is multiplied by 0.0001 to reach the milliseconds named in the text: 123456 prints
  // as 12.346. The resolution shown is the mode that ResolutionCodeToMode derives from the code,
  // not the code itself.
  for (const RawFootprint& r : c.List())
    s += Fmt("FP: %d Beam Angle : %.3f, Tilt Angle: %.3f, Roll: %.3f, 1W TravelTime: %.3f msec Resolution: %d, X:%d "
             "Y: %d Z: %d\n",
             n++, r.beamAngle * kAngle, r.tiltAngle * kAngle, r.roll * kAngle, r.travelTime * 0.0001,
             static_cast<int>(ResolutionCodeToMode(r.code)), static_cast<int>(r.x), static_cast<int>(r.y),
             static_cast<int>(r.z));
  return s;
}

std::string DescribeTpu(const CTpuContainer& c) {
  std::string s = Fmt("TPU Container\n\nTime: %s, Ping ID: %d, Beam Count: %d\n\n",
                      TimeTextSeconds(c.GetTimeSeconds()).c_str(), static_cast<int>(c.GetPingID()),
                      static_cast<int>(c.Horizontal().size()));
  for (std::size_t i = 0; i < c.Horizontal().size(); ++i) {
    const double vertical = i < c.Vertical().size() ? c.Vertical()[i] : 0.0;
    s += Fmt("FP: %d Horz.TPU: %.4f, Vert.TPU: %.4f\n", static_cast<int>(i),
             static_cast<double>(c.Horizontal()[i]), vertical);
  }
  return s;
}

// The casts are unchecked, so the object must have been created for this same type. Objects are
// only read here and stay with the caller.
std::string Describe(uint32_t type, void* object) {
  switch (type) {
    case kPacketMetaData: return DescribeMetaData(*static_cast<MetaData*>(object));
    case kPacketExtents: return DescribeExtents(*static_cast<SystemExtentsContainer*>(object));
    case kPacketFixData: return DescribeFix(*static_cast<CFixData*>(object));
    case kPacketNodeData: return DescribeNodeData(*static_cast<CKVDNodeData*>(object));
    case kPacketHistoryItem: return DescribeHistory(*static_cast<CHistoryItem*>(object));
    case kPacketSurveyLine: return "Format View not implemented for this record yet";
    case kPacketCoverage: return DescribeCoverage(*static_cast<CKVDCoverageContainer*>(object));
    case kPacketSpatialIndex: return DescribeSpatialIndex(*static_cast<SpatialIndex*>(object));
    case kPacketValidatedPing: return DescribePing(*static_cast<CPing*>(object));
    case kPacketRawPingData: return DescribeRaw(*static_cast<CRawFootPrintCollection*>(object));
    case kPacketTpuData: return DescribeTpu(*static_cast<CTpuContainer*>(object));
    default: return {};
  }
}

}  // namespace

// Returns 0 for an unknown type, a number that no row uses.
uint8_t PacketVersion(uint16_t packetType) {
  const sPacketRow* row = FindPacket(packetType);
  return row ? row->version : 0;
}

bool FileFormat::IsValidStream(uint32_t streamType) {
  for (const sStreamRow& row : kStreams)
    if (row.id == streamType) return true;
  return false;
}

std::string FileFormat::GetStreamName(uint32_t streamType) {
  for (const sStreamRow& row : kStreams)
    if (row.id == streamType) return row.name;
  return "????";
}

bool FileFormat::IsValidPacketType(uint32_t packetType) { return FindPacket(packetType) != nullptr; }

std::string FileFormat::GetPacketName(uint32_t packetType) {
  const sPacketRow* row = FindPacket(packetType);
  return row ? row->name : "????";
}

// The caller owns the result and must give it back to DeletePacketObject with the same type,
// because deleting through a void pointer needs the class from the row. Null means an unknown
// type.
void* FileFormat::CreatePacketObject(uint32_t packetType) {
  const sPacketRow* row = FindPacket(packetType);
  return row ? row->create() : nullptr;
}

void FileFormat::DeletePacketObject(uint32_t packetType, void* object) {
  const sPacketRow* row = FindPacket(packetType);
  // A null object or an unknown type is quietly ignored.
  if (row && object) row->destroy(object);
}

bool FileFormat::DecodePacket(void* object, uint16_t packetType, uint8_t, const std::vector<uint8_t>& bytes) {
  const sPacketRow* row = FindPacket(packetType);
  // This comes before the test for empty bytes, so an unknown type fails even when there is
  // nothing to decode.
  if (!object || !row) return false;
  // An empty body counts as success and leaves the object as it was, which for a fresh one means
  // its constructed state.
  if (bytes.empty()) return true;
  ByteVectorArchive archive(bytes);
  row->record(object)->Load(archive);
  return true;
}

bool FileFormat::EncodePacket(const void* object, uint16_t packetType, uint8_t, std::vector<uint8_t>& bytes) {
  const sPacketRow* row = FindPacket(packetType);
  if (!object || !row) return false;
  // The row's function takes a non-const pointer, hence the cast; the function itself only
  // converts the address and changes nothing.
  return EncodeToBytes(bytes, *row->record(const_cast<void*>(object)), 1024);
}

std::string FileFormat::DescribePacket(uint32_t packetType, uint8_t version, const std::vector<uint8_t>& bytes) {
  void* object = CreatePacketObject(packetType);
  // From here on the type is known to be in the table, so it fits 16 bits and the narrowing below
  // loses nothing.
  if (!object) return "Unknown packet type";
  // The object is released whatever happens, an archive error of the decoding included.
  std::unique_ptr<void, std::function<void(void*)>> keeper(
      object, [this, packetType](void* p) { DeletePacketObject(packetType, p); });
  // The failure text stands for a false return only. An exception from the record's Load leaves
  // this method and reaches the caller.
  if (!DecodePacket(object, static_cast<uint16_t>(packetType), version, bytes)) return "Packet type failed to decode";
  return Describe(packetType, object);
}

}  // namespace Vyk::KVD2

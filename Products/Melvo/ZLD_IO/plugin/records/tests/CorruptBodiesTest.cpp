// Every byte of a valid body overwritten in turn: the record either loads or raises the archive
// error; it never crashes, never allocates without bound and never throws anything else.

#include <gtest/gtest.h>

#include <string>

#include "CoverageContainer.h"
#include "History.h"
#include "KVDNode.h"
#include "MetaData.h"
#include "RecordBytes.h"

using namespace Vyk::KVD2;
using RecordTest::Bytes;

namespace {

// Loads a fresh record from each damaged copy, so no state carries over from one case to the next.
// The body is copied inside the loop, which keeps the damage to a single byte.
template <class R>
void SweepCorruptions(const Bytes& body) {
  for (std::size_t i = 0; i < body.size(); ++i) {
    // These are the extremes of a byte, signed and unsigned. In the top byte of an int32 count,
    // 0x7F makes it huge and 0x80 or 0xFF makes it negative.
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}}) {
      Bytes bad = body;
      bad[i] = value;
      R record;
      try {
        RecordTest::LoadBytes(record, bad);
      } catch (const Vyk::IArchiveException&) {
      } catch (const std::exception& e) {
        ADD_FAILURE() << "byte " << i << " = " << int(value) << ": " << e.what();
      }
    }
  }
}

// Fills the nested parts so that the sweep reaches their counts and texts too. The vehicle is a
// local copy, so it must be put back with SetVehicle after the node definition is added.
MetaData SampleMetaData() {
  MetaData m;
  m.Configuration().AddVehicle("Boat");
  CKVDVehicle v = m.Configuration().GetVehicle(1);
  CNodeDefinition d;
  d.SetObjectID(1);
  d.SetNodeID(1);
  d.SetName("GPS");
  v.AddNodeDefinition(d);
  m.Configuration().SetVehicle(v);
  m.Geodetic().SetWkt("WKT");
  m.Geodetic().Numbers() = {1.0, 2.0};
  CSystem s;
  s.SetSystemID(2);
  s.SetName("MB");
  CTransducer t;
  t.MutableHeader().systemID = 2;
  s.AddTransducer(t);
  m.AddSystem(s);
  return m;
}

}  // namespace

TEST(CorruptBodies, MetaData) { SweepCorruptions<MetaData>(RecordTest::SaveBytes(SampleMetaData())); }

TEST(CorruptBodies, HistoryInBothForms) {
  CHistory h;
  h.Append(CHistoryItem(1, CVYKTime(10.0), CVYKTime(20.0), "user", "comment"));
  // An item with default times and no texts stands beside a filled one.
  h.Append(CHistoryItem(2, CVYKTime(), CVYKTime()));
  SweepCorruptions<CHistory>(RecordTest::SaveBytes(h, 1));
  SweepCorruptions<CHistory>(RecordTest::SaveBytes(h, 0));
}

TEST(CorruptBodies, CoverageInBothVersions) {
  CKVDCoverageContainer c;
  c.Polygon(1, 1) = {{1, 2}, {3, 4}};
  c.Polygon(2, 1) = {{5, 6}};
  SweepCorruptions<CKVDCoverageContainer>(RecordTest::SaveBytes(c, 0));
  SweepCorruptions<CKVDCoverageContainer>(RecordTest::SaveBytes(c, 1));
}

TEST(CorruptBodies, NodeDefinition) {
  CKVDNode n;
  n.SetNodeID(3);
  // Two records give the node a list, so the sweep also hits bytes of a second element.
  for (double t : {1.0, 2.0}) {
    CKVDNodeData r;
    CVYKTime time;
    time.SetSeconds(t);
    r.SetTime(time);
    n.AddNodeData(r);
  }
  SweepCorruptions<CKVDNode>(RecordTest::SaveBytes(n, 0));
  SweepCorruptions<CKVDNode>(RecordTest::SaveBytes(n, 1));
}

#pragma once
// Vyk::KVD2::CKVDNodeData: one time-stamped record of a reference node (the tracked point of a
// vessel): positions, attitude, heave, tide and quality states at one moment. Pings link to the
// record valid at their time and keep their positions relative to it.
//
// Stored bodies (all little-endian; time is the double of CVYKTime::GetSeconds):
//
//   version 4 (form 0 or 4)             version 3 (form 3)
//   uint8   version 4                   uint8   version 3
//   double  time                        double  time
//   uint16  object ID                   12      raw position (3 x int32)
//   int16   adjustment ID               12      validated position
//   int32   node ID                     12      applied shift
//   12      raw position (3 x int32)    int16   tide (cm)
//   12      validated position          float   heading, pitch, roll, heave
//   12      applied shift               uint32  status
//   int16   tide (cm)                   uint32  node status
//   float   heading, pitch, roll,       int32   position mode
//           heave, depth below waterline
//   uint32  status
//   uint32  node status
//   int32   position mode
//   uint8   update
//
// Version 1 is version 3 up to and including the status, version 2 adds the node status.
// The three triples are packed coordinates sharing the mode bits of the status word.

#include <array>
#include <cstdint>
#include <string>

#include "Archive.h"
#include "PackedCoordinates.h"
#include "VYKTime.h"

namespace Vyk::KVD2 {

// The values of a node-data record other than its time, in the layout the field tables read.
struct sNodeDataValues {
  uint16_t objectID = 0;
  int16_t adjustmentID = 0;
  int32_t nodeID = 0;
  std::array<int32_t, 3> rawPosition{};
  std::array<int32_t, 3> validatedPosition{};
  std::array<int32_t, 3> appliedShift{};
  int16_t tide = 0;
  uint8_t update = 0;
  uint32_t nodeStatus = 0;
  uint32_t status = 0;
  int32_t positionMode = 0;
  float heading = 0.0f;
  float roll = 0.0f;
  float pitch = 0.0f;
  float heave = 0.0f;
  float depthBelowWaterline = 0.0f;
};

class CKVDNodeData : public ISerializable {
 public:
  static constexpr uint32_t kSetRaw = 1;
  static constexpr uint32_t kSetValidated = 2;

  CKVDNodeData() = default;
  ~CKVDNodeData() override = default;
  CKVDNodeData(const CKVDNodeData&) = default;
  CKVDNodeData& operator=(const CKVDNodeData&) = default;

  // Form 0 or 4: version 4; form 3: version 3; another form raises error 7 "KVDNODEDATA".
  void Save(IArchive& archive, int32_t form) const override;
  // Versions 1 to 4; another raises error 7 "KVD NODE DATA". Applies the validity rule.
  void Load(IArchive& archive) override;
  static int GetVersion() { return 4; }

  // Positions in metres, unpacked in the record's mode.
  sMetres GetPosition() const;
  sMetres GetRawPosition() const;
  // Selector 1: the raw position; any other: the validated one.
  sMetres SelectPosition(int selector) const;
  // Packs (x, y, z) from the record's mode into the raw (bit 1) and/or validated (bit 2)
  // position. When packing has to step to a coarser mode, the other triples are packed again
  // in that mode, so all three stay in the one mode of the status word.
  void SetPosition(uint32_t which, double x, double y, double z);

  // Moves the validated position by (dx, dy, dz) and remembers it in the applied shift.
  void ApplyShift(double dx, double dy, double dz);
  void UndoShift();
  // Adds a tide (metres) to the validated height, replacing one applied before.
  void ApplyTide(double tideMetres);
  void RemoveTide();
  void UpdateValid() { m_v.status = ApplyValidityRule(m_v.status); }

  std::string GetStatusText() const;
  static std::string StatusText(uint32_t nodeStatus);

  bool IsEqual(const CKVDNodeData& other) const;
  bool operator==(const CKVDNodeData& other) const { return IsEqual(other); }
  bool operator!=(const CKVDNodeData& other) const { return !IsEqual(other); }
  static bool SameTime(const CKVDNodeData& a, const CKVDNodeData& b) { return a.m_time == b.m_time; }

  // --- fields --------------------------------------------------------------------------------
  const CVYKTime& GetTime() const { return m_time; }
  void SetTime(const CVYKTime& time) { m_time = time; }
  const sNodeDataValues& Values() const { return m_v; }
  // Direct access for producers and tests; the triples must stay in the status word's mode.
  sNodeDataValues& MutableValues() { return m_v; }

  uint16_t GetObjectID() const { return m_v.objectID; }
  int16_t GetAdjustmentID() const { return m_v.adjustmentID; }
  int32_t GetNodeID() const { return m_v.nodeID; }
  int16_t GetTide() const { return m_v.tide; }
  uint32_t GetStatus() const { return m_v.status; }
  void SetStatus(uint32_t status) { m_v.status = status; }
  uint32_t GetNodeStatus() const { return m_v.nodeStatus; }
  void SetNodeStatus(uint32_t status) { m_v.nodeStatus = status; }
  float GetHeading() const { return m_v.heading; }
  uint32_t GetMode() const { return m_v.status & kModeMask; }

 private:
  // Packs the triples of `metres` together from `startMode`, keeping one mode for all three.
  void StoreTriples(const sMetres metres[3], uint32_t startMode);
  sMetres Unpack(const std::array<int32_t, 3>& t) const;

  CVYKTime m_time;
  sNodeDataValues m_v;
};

// Node data for time t between two records (t in the seconds of CVYKTime::GetSeconds).
// Positions are unpacked in each record's own mode, blended in metres and packed again from
// the earlier record's mode; the heading is blended on the circle.
CKVDNodeData InterpolateNodeData(double t, const CKVDNodeData& before, const CKVDNodeData& after);
CKVDNodeData InterpolateNodeData(const CVYKTime& t, const CKVDNodeData& before, const CKVDNodeData& after);

}  // namespace Vyk::KVD2

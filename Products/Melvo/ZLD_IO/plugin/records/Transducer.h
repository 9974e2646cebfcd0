#pragma once
// Vyk::KVD2::CTransducer: one transducer of a survey system: its identity, the reference node
// that carries it, mounting offsets and angles, and the pings it recorded, in time order, with
// an index by ping ID and the list of beam IDs that occur in its pings.
//
// Stored bodies (uint8 version first):
//   version 6 (form 0 or 6): int32 system ID, int32 transducer ID, uint32 node ID,
//     int32 carried value A, uint32 carried value B, double offset 1, 2, 3,
//     double roll, pitch, heading, float carried real, int32 ping count (always 0)
//   version 5 (form 5): int32 system ID, int32 transducer ID, uint32 node ID, the six doubles,
//     float carried real, int32 ping count n, n ping bodies of version 5
//   read only: version 4: uint8 system ID, uint8 transducer ID, uint32 node ID, the six doubles,
//     int32 n, n pings; version 3: as 4 without the node ID; version 2: as 3 with only the
//     three offsets; version 1: the two IDs, int32 n, n pings.
//
// The accessors of the offsets and angles exchange their first two values (GetOffsets gives
// offset 2, offset 1, offset 3; GetMountAngles gives pitch, roll, heading); the stored order is
// the one above. Stored files and their readers rely on this, so it stays.

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "Archive.h"
#include "BeamIdSet.h"
#include "Ping.h"
#include "VYKTime.h"

namespace Vyk::KVD2 {

class CSystem;

struct sBeamEntry {
  int16_t beamID = 0;
  uint8_t flag = 0;
  bool operator==(const sBeamEntry&) const = default;
};

// The fixed fields of a transducer, in the order of the version-6 body.
struct sTransducerHeader {
  int32_t systemID = 0;
  int32_t transducerID = 0;
  uint32_t nodeID = 0;
  int32_t carriedA = 0;
  uint32_t carriedB = 0;
  std::array<double, 3> offsets{};  // offset 1, 2, 3
  std::array<double, 3> angles{};   // roll, pitch, heading
  float carriedReal = 0.0f;
  bool operator==(const sTransducerHeader&) const = default;
};

class CTransducer : public ISerializable {
 public:
  static constexpr uint32_t kOffsetStatusBit = 0x2000000u;

  CTransducer() = default;
  ~CTransducer() override = default;
  CTransducer(const CTransducer& other);
  // Copies everything but the derived indexes, then rebuilds them from the pings (every beam
  // flag 0). The system link is copied.
  CTransducer& operator=(const CTransducer& other);

  // Form 0 or 6: version 6 (no pings); form 5: version 5 with the pings; another form raises
  // error 7 "KVD TRANSDUCER".
  void Save(IArchive& archive, int32_t form) const override;
  // Resets, reads versions 1 to 6 (another raises error 7 "KVD TRANSDUCER"), then numbers the
  // pings and rebuilds the indexes. The ping count is checked against the bytes left.
  void Load(IArchive& archive) override;

  bool GetOffsets(double& a, double& b, double& c) const;
  void SetOffsets(double a, double b, double c);
  bool GetMountAngles(double& a, double& b, double& c) const;
  void SetMountAngles(double a, double b, double c);
  void ClearOffsets();

  void NumberPings();
  void RebuildIndexes();
  // The same with the beam IDs of the pings already gathered by the caller (a reader that saw
  // every footprint as it decoded it), so the footprints are not walked again.
  void RebuildIndexes(const CBeamIdSet& pingBeams);
  void MergeBeamList(const std::vector<sBeamEntry>& entries);
  void AddPingBeams(const CPing* ping);
  int32_t SetBeamFlag(int16_t beam, uint8_t flag);
  int32_t CountValidPings(int32_t first, int32_t last) const;
  std::size_t GetFootprintCount() const;
  std::size_t GetValidFootprintCount() const;
  void SetMark21();
  void ClearMark21();
  const CPing* GetFirstPing(bool validOnly) const;
  const CPing* GetLastPing(bool validOnly) const;
  int32_t FindPingAtOrBefore(const CVYKTime& time, int32_t start) const;
  int32_t FindPingAtOrAfter(const CVYKTime& time, int32_t start) const;
  void GetCourses(std::vector<double>& out, int32_t pingIndex, int32_t wanted) const;
  CTransducer CopyHeader() const;
  void Reset();

  bool operator==(const CTransducer& other) const;
  bool operator!=(const CTransducer& other) const { return !(*this == other); }

  // --- fields --------------------------------------------------------------------------------
  const sTransducerHeader& Header() const { return m_h; }
  sTransducerHeader& MutableHeader() { return m_h; }
  int32_t GetSystemID() const { return m_h.systemID; }
  int32_t GetTransducerID() const { return m_h.transducerID; }
  uint32_t GetNodeID() const { return m_h.nodeID; }
  std::vector<CPing>& Pings() { return m_pings; }
  const std::vector<CPing>& Pings() const { return m_pings; }
  const std::vector<sBeamEntry>& BeamList() const { return m_beamList; }
  const std::map<int16_t, int32_t>& BeamMap() const { return m_beamMap; }
  // Ping index by ping ID (the last ping of an ID) as the pings were at the last index rebuild.
  // Made on first use (safe from several threads): a loaded survey seldom asks for it, and it
  // would take some 48 bytes a ping.
  const std::map<uint32_t, int32_t>& PingMap() const;
  // Every beam ID of the beam list, in ascending signed order.
  const CBeamIdSet& BeamSet() const { return m_beamSet; }
  CSystem* GetSystem() const { return m_system; }
  void SetSystem(CSystem* system) { m_system = system; }

 private:
  bool IsValidPing(std::size_t index) const { return (m_pings[index].GetStatus() & kStatusValid) != 0; }

  sTransducerHeader m_h;
  std::vector<CPing> m_pings;
  std::vector<sBeamEntry> m_beamList;
  std::map<int16_t, int32_t> m_beamMap;
  std::vector<uint32_t> m_pingIDs;  // the pings' IDs at the last index rebuild, in ping order
  mutable std::mutex m_pingMapMutex;
  mutable std::map<uint32_t, int32_t> m_pingMap;
  mutable bool m_pingMapMade = false;
  CSystem* m_system = nullptr;  // not owned
  CBeamIdSet m_beamSet;
};

}  // namespace Vyk::KVD2

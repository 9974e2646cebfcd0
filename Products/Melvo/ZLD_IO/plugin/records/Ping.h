#pragma once
// Vyk::KVD2::CPing: one validated ping of an echo sounder: its time, raw and validated position,
// status word, its footprints (one per beam, 16-bit packed offsets in a per-footprint mode),
// index by index their raw measurements and their TPU values, the footprint origins, the TPU
// input and the footprint source information. A ping may be linked to the reference-node record
// valid at its time; its positions and tide are then kept relative to that record.
//
// Stored body, version 7 (form 0 or 7):
//   uint8 version 7; double time; 24 raw position (3 doubles); 24 validated position;
//   12 applied shift (3 x int32, in the ping's mode); int16 tide; uint32 status; uint32 ping ID;
//   uint32 ping number; uint16 x 2 carried words; float x 2 carried reals;
//   int32 origin count n, then n x 10 bytes (int16 dx, dy, dz, fourth; uint16 heading);
//   the footprint source container; 16 TPU input; the footprint block:
//     int32 n; n x (int16 beam ID, int16 x, y, z, uint32 status, uint32 status ex);
//     bool qualities present [n x uint8];
//     bool intensities present [float minimum m, float scale s, n x uint16 (i - m) * s + 0.5]
// Version 6 is version 7 without status ex. Version 5 (form 5, the older archive generation):
//   uint8 5; double time; 12 raw and 12 validated position packed in one mode; 12 applied shift;
//   int16 tide; int32 status (mode bits = that mode); uint32 ping ID; uint16 x 2; float x 2;
//   int32 origin count n [count encoding of n, n x 10 bytes]; source container; 16 TPU input;
//   int32 footprint count, then one combined record "KVD FOOTPRINT RAW" (version 4) per footprint:
//     uint8 version; int16 beam ID; 6 raw offset; 6 validated offset; uint32 status;
//     uint8 quality (v2+); int16 beam angle, tilt angle, roll, uint32 travel time (v4).
// Versions 4 to 1 read: time, packed raw and validated position, applied shift (v2+), tide,
// status, ping ID (v3+), TPU input (v4), footprint count and combined records.

#include <array>
#include <cstdint>
#include <vector>

#include "Archive.h"
#include "FootPrintInfo.h"
#include "Footprint.h"
#include "KVDNodeData.h"
#include "OptionalBlock.h"
#include "PackedCoordinates.h"
#include "RawFootPrintCollection.h"
#include "TpuContainer.h"
#include "VYKTime.h"

namespace Vyk::KVD2 {

// The fixed leading fields of a ping, in the order of the version-7 body.
struct sPingHeader {
  double time = 0.0;
  std::array<double, 3> rawPosition{};
  std::array<double, 3> validatedPosition{};
  std::array<int32_t, 3> appliedShift{};
  int16_t tide = 0;
  uint32_t status = 0;
  uint32_t pingID = 0;
  uint32_t pingNumber = 0;
  std::array<uint16_t, 2> words{};
  std::array<float, 2> reals{};
};

// The parts of a ping that most surveys leave empty or at their defaults, kept in a block of
// their own that is made the first time one of them takes a value (COptionalBlock).
struct sPingExtras {
  // Intensities by footprint index; empty while every intensity is 0, and never longer than
  // the footprints where it matters (readers treat a missing entry as 0).
  std::vector<float> intensities;
  // Extended status by footprint index, held in the same way: empty while every one is 0.
  std::vector<uint32_t> statusEx;
  std::vector<FootprintOrigin> origins;
  // Footprint indices ordered by beam ID, one per beam ID: the last footprint with that ID.
  // Empty in the usual case (see CPing::m_ascendingBeams).
  std::vector<uint32_t> beamIndex;
  TpuInput tpuInput;
  FootPrintInfo::Container sourceInfo;
};

class CPing : public ISerializable {
 public:
  static constexpr uint32_t kRaw = 1;
  static constexpr uint32_t kValidated = 2;
  static constexpr uint32_t kMark21 = 0x200000u;
  static constexpr uint32_t kMark22 = 0x400000u;
  // The bits a ping passes on to its footprints (0x80000 is set or cleared to match).
  static constexpr uint32_t kPropagatedBits = 0x1000u | 0x2000u | 0x4000u | 0x8000u | kStatusReject1 |
                                              kStatusReject2 | 0x100000u;

  CPing() = default;
  ~CPing() override = default;
  CPing(const CPing&) = default;
  CPing& operator=(const CPing&) = default;
  CPing(CPing&&) noexcept = default;
  CPing& operator=(CPing&&) noexcept = default;

  // Form 0 or 7: version 7; form 5: version 5; another form raises error 7 "KVD PING".
  void Save(IArchive& archive, int32_t form) const override;
  // Versions 1 to 7; another raises error 7 "KVD PING". Every count is checked against the
  // bytes the archive holds before a list is sized.
  void Load(IArchive& archive) override;
  static int GetVersion() { return 7; }

  // --- positions (metres) ----------------------------------------------------------------------
  sMetres GetRawPosition() const;
  sMetres GetPosition() const;
  // Stores an absolute position (relative to the linked node data while one is linked) as the
  // raw (bit 1) and/or validated (bit 2) position.
  void SetPosition(uint32_t which, double x, double y, double z);
  double GetTide() const;
  double GetHeading(int32_t index) const;
  sMetres GetFootprintOffset(std::size_t index) const;
  sMetres GetRawFootprintOffset(std::size_t index) const;
  sMetres GetFootprintPosition(std::size_t index) const;
  sMetres GetSourceFootprintPosition(std::size_t index) const;
  bool GetFootprintPositionByBeam(uint16_t beam, sMetres& out) const;
  bool GetSourceFootprintPositionByBeam(uint16_t beam, sMetres& out) const;
  void SetFootprintPosition(std::size_t index, double x, double y, double z, bool verticalOnly);
  bool SetFootprintPositionByBeam(uint16_t beam, double x, double y, double z, bool verticalOnly);
  void SetFootprintOffset(std::size_t index, double dx, double dy, double dz, bool verticalOnly);
  void SetSourceFootprintPosition(std::size_t index, double x, double y, double z, bool verticalOnly);

  // --- footprints by beam ID (false / -1 when the beam is absent) ------------------------------
  // Index of the last footprint with the beam ID, or -1.
  int32_t FindBeam(uint16_t beam) const;
  bool SetFootprintStatus(uint16_t beam, uint32_t status);  // recomputes the valid bit
  int64_t GetFootprintStatus(uint16_t beam) const;
  bool SetFootprintStatusEx(uint16_t beam, uint32_t statusEx);
  int64_t GetFootprintStatusEx(uint16_t beam) const;
  bool SetFootprintQuality(uint16_t beam, uint8_t quality);
  int32_t GetFootprintQuality(uint16_t beam) const;
  bool SetFootprintIntensity(uint16_t beam, float intensity);
  float GetFootprintIntensity(uint16_t beam) const;

  // --- other operations ------------------------------------------------------------------------
  std::size_t GetValidFootprintCount() const;
  double GetMeanDepth() const;
  double GetNadirDepth(bool raw) const;
  void GetEndFootprints(int32_t& first, int32_t& second) const;
  bool GetEndFootprintPositions(sMetres& first, sMetres& second, uint32_t* firstStatus = nullptr,
                                uint32_t* secondStatus = nullptr) const;
  void RemoveFootprint(std::size_t index);
  bool RemoveFootprintByBeam(uint16_t beam);
  void RebuildBeamIndex();
  void PropagateStatus();
  void TakeNodeStatus();
  void LinkNodeData(const CKVDNodeData* node);
  void UnlinkNodeData();
  void SetMark21();
  void ClearMark21();
  void SetMark22();
  void ClearMark22();
  void ApplyShift(double dx, double dy, double dz);
  void UndoShift();
  void MergeFootprints(CPing* other, bool takeTime);
  void CopyFootprintInfo(const CPing& other);
  void Interpolate(const CPing& first, const CPing& second, double a, double b, double c);
  void Reset();
  bool operator==(const CPing& other) const;
  bool operator!=(const CPing& other) const { return !(*this == other); }

  // --- fields ----------------------------------------------------------------------------------
  const sPingHeader& Header() const { return m_h; }
  sPingHeader& MutableHeader() { return m_h; }
  double GetTimeSeconds() const { return m_h.time; }
  CVYKTime GetTime() const;
  void SetTimeSeconds(double t) { m_h.time = t; }
  uint32_t GetStatus() const { return m_h.status; }
  void SetStatus(uint32_t status) { m_h.status = status; }
  uint32_t GetMode() const { return m_h.status & kModeMask; }
  uint32_t GetPingID() const { return m_h.pingID; }
  void SetPingID(uint32_t id) { m_h.pingID = id; }
  uint32_t GetPingNumber() const { return m_h.pingNumber; }
  void SetPingNumber(uint32_t n) { m_h.pingNumber = n; }
  int16_t GetTideField() const { return m_h.tide; }
  void SetTideField(int16_t tide) { m_h.tide = tide; }
  int16_t GetMarkCounter() const { return m_markCounter; }
  bool GetIndexSuppression() const { return m_suppressIndex; }
  void SetIndexSuppression(bool on) { m_suppressIndex = on; }
  const CKVDNodeData* GetNodeData() const { return m_node; }

  std::size_t GetFootprintCount() const { return m_footprints.size(); }
  // The intensity of the footprint at an index (0 where none was set or read).
  float GetIntensity(std::size_t index) const {
    const sPingExtras* e = m_extras.Get();
    return e && index < e->intensities.size() ? e->intensities[index] : 0.0f;
  }
  void SetIntensity(std::size_t index, float intensity);
  // The extended status of the footprint at an index (0 where none was set or read).
  uint32_t GetStatusEx(std::size_t index) const {
    const sPingExtras* e = m_extras.Get();
    return e && index < e->statusEx.size() ? e->statusEx[index] : 0u;
  }
  void SetStatusEx(std::size_t index, uint32_t statusEx);
  const Footprint& GetFootprint(std::size_t index) const { return m_footprints[index]; }
  const std::vector<Footprint>& Footprints() const { return m_footprints; }
  // For producers; call RebuildBeamIndex after changing beam IDs. Intensities and extended
  // status stay with their indices: a producer that removes or reorders footprints here sets
  // them again.
  std::vector<Footprint>& MutableFootprints() { return m_footprints; }
  void AddFootprint(const Footprint& footprint);
  CRawFootPrintCollection& RawFootprints() { return m_raw; }
  const CRawFootPrintCollection& RawFootprints() const { return m_raw; }
  CTpuContainer& Tpu() { return m_tpu; }
  const CTpuContainer& Tpu() const { return m_tpu; }
  // The non-const forms make the ping's extras block when it has none.
  std::vector<FootprintOrigin>& Origins() { return m_extras.Make().origins; }
  const std::vector<FootprintOrigin>& Origins() const { return m_extras.OrDefault().origins; }
  TpuInput& GetTpuInput() { return m_extras.Make().tpuInput; }
  const TpuInput& GetTpuInput() const { return m_extras.OrDefault().tpuInput; }
  FootPrintInfo::Container& SourceInfo() { return m_extras.Make().sourceInfo; }
  const FootPrintInfo::Container& SourceInfo() const { return m_extras.OrDefault().sourceInfo; }
  // Whether the ping holds a block of extras (origins, intensities, extended status, beam index,
  // TPU input, source information), for tests of its storage.
  bool HasExtras() const { return m_extras.Get() != nullptr; }

 private:
  void LoadVersion67(IArchive& archive, uint8_t version);
  void LoadVersion5(IArchive& archive);
  void LoadVersion1To4(IArchive& archive, uint8_t version);
  void SaveVersion7(IArchive& archive) const;
  void SaveVersion5(IArchive& archive) const;
  void ReadOrigins(IArchive& archive, bool withCountEncoding);
  void ReadSourceInfo(IArchive& archive);
  void ReadTpuInput(IArchive& archive);
  void ReadFootprintBlock(IArchive& archive, bool withStatusEx);
  void WriteFootprintBlock(IArchive& archive) const;
  void ReadCombinedRecords(IArchive& archive);
  sMetres OriginOf(std::size_t index) const;
  void StoreOffset(Footprint& f, const sMetres& offset, bool verticalOnly);
  // Stores the beam index of the ascending case as a list, before it is changed entry by entry.
  void MaterialiseBeamIndex();
  // Takes another ping's source information; no extras are made for an empty container.
  void AssignSourceInfo(FootPrintInfo::Container info);
  // The TPU input as read: no extras are made for the default one.
  void StoreTpuInput(const TpuInput& input);
  // Drops the intensities and extended status held beyond the first n footprints, so that a
  // footprint added at index n does not take a removed one's.
  void DropSideValuesFrom(std::size_t n);
  // Sets entry `index` of a by-footprint list of the extras (intensities, extended status); a
  // value that reads as 0 where the list has no entry makes neither the list nor the extras.
  template <class T>
  void SetSideValue(std::vector<T> sPingExtras::*list, std::size_t index, T value, bool readsAsZero);

  sPingHeader m_h;
  std::vector<Footprint> m_footprints;
  CRawFootPrintCollection m_raw;
  CTpuContainer m_tpu;
  const CKVDNodeData* m_node = nullptr;
  COptionalBlock<sPingExtras> m_extras;
  // In the usual case (one footprint per beam, in ascending beam order) the beam index would be
  // 0, 1, ..., n - 1: it is then not stored, the extras' beam index stays empty and this holds n.
  uint32_t m_ascendingBeams = 0;
  int16_t m_markCounter = 0;
  bool m_suppressIndex = false;
};

// The position accessors run once or more for every footprint of a survey: inline.

namespace PingDetail {
inline sMetres Add(const sMetres& a, const sMetres& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline sMetres ToMetres(const std::array<double, 3>& a) { return {a[0], a[1], a[2]}; }
}  // namespace PingDetail

inline sMetres CPing::GetRawPosition() const {
  const sMetres p = PingDetail::ToMetres(m_h.rawPosition);
  return m_node ? PingDetail::Add(p, m_node->GetRawPosition()) : p;
}

inline sMetres CPing::GetPosition() const {
  const sMetres p = PingDetail::ToMetres(m_h.validatedPosition);
  return m_node ? PingDetail::Add(p, m_node->GetPosition()) : p;
}

inline sMetres CPing::OriginOf(std::size_t index) const {
  const sPingExtras* e = m_extras.Get();
  return e && index < e->origins.size() ? e->origins[index].Metres() : sMetres{};
}

inline sMetres CPing::GetFootprintOffset(std::size_t index) const {
  const Footprint& f = m_footprints[index];
  return UnpackCoordinates(f.x, f.y, f.z, f.status);
}

inline sMetres CPing::GetRawFootprintOffset(std::size_t index) const {
  const RawFootprint& r = m_raw.GetAt(index);
  return UnpackCoordinates(r.x, r.y, r.z, ResolutionCodeToMode(r.code));
}

inline sMetres CPing::GetFootprintPosition(std::size_t index) const {
  return PingDetail::Add(PingDetail::Add(GetPosition(), OriginOf(index)), GetFootprintOffset(index));
}

inline sMetres CPing::GetSourceFootprintPosition(std::size_t index) const {
  return PingDetail::Add(PingDetail::Add(GetRawPosition(), OriginOf(index)), GetRawFootprintOffset(index));
}

}  // namespace Vyk::KVD2

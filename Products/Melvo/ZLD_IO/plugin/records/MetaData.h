#pragma once
// Vyk::KVD2::MetaData: the metadata record of a KVD file (the one record of its "Meta Data"
// stream): configuration, geodetic description, along-line distance range, fix-number range,
// recording identification, and the systems with their transducers (without pings).
//
// Stored body, version 1 (every form):
//   uint8   version 1
//   double  along-line distance minimum, maximum
//   int32   fix-number minimum, maximum
//   16      recording GUID
//   int32   split sequence number
//   bool    last of sequence (1 byte)
//   configuration body, geodetic body
//   int32   system count n; n x (system body, int32 transducer count m, m transducer bodies)
//   int32   trailer count k; k x (the same form)
// The trailer is one cleared system with one constructed transducer (k = 1) unless a system
// has the type 6 "Detected pipe" (k = 0). Reading drops the trailer. Another version raises
// error 0 (not 7) "KVD Metadata". Counts are checked against the bytes the archive holds.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Archive.h"
#include "Configuration.h"
#include "Geodetic.h"
#include "System.h"

namespace Vyk::KVD2 {

struct sMetaDataHeader {
  double distanceMin = 0.0;
  double distanceMax = 0.0;
  int32_t fixMin = -1;
  int32_t fixMax = -1;
  std::array<uint8_t, 16> guid{};
  int32_t splitSequence = 0;
};

class MetaData : public ISerializable {
 public:
  MetaData() { Clear(); }
  ~MetaData() override = default;
  MetaData(const MetaData& other);
  MetaData& operator=(const MetaData& other);

  void Save(IArchive& archive, int32_t form) const override;
  void Load(IArchive& archive) override;

  void Clear();
  CSystem* FindSystem(int32_t systemID) const;

  // Systems are owned by the record; the pointers stay valid until the list changes.
  std::vector<std::unique_ptr<CSystem>>& Systems() { return m_systems; }
  const std::vector<std::unique_ptr<CSystem>>& Systems() const { return m_systems; }
  void AddSystem(const CSystem& system) { m_systems.push_back(std::make_unique<CSystem>(system)); }
  CConfiguration& Configuration() { return m_configuration; }
  const CConfiguration& Configuration() const { return m_configuration; }
  CGeodetic& Geodetic() { return m_geodetic; }
  const CGeodetic& Geodetic() const { return m_geodetic; }
  sMetaDataHeader& Header() { return m_header; }
  const sMetaDataHeader& Header() const { return m_header; }
  bool IsLastOfSequence() const { return m_lastOfSequence; }
  void SetLastOfSequence(bool last) { m_lastOfSequence = last; }

 private:
  std::vector<std::unique_ptr<CSystem>> m_systems;
  CConfiguration m_configuration;
  CGeodetic m_geodetic;
  sMetaDataHeader m_header;
  bool m_lastOfSequence = false;
};

}  // namespace Vyk::KVD2

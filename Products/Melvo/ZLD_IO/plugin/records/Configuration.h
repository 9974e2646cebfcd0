#pragma once
// The configuration of a KVD file: Vyk::KVD2::CKVDVehicle (one survey vehicle with the
// definitions of its nodes) and Vyk::KVD2::CConfiguration (project name, user name, a flag and
// the vehicles). Every form writes the same bytes.
//
// Vehicle body, version 1:               Configuration body, version 1:
//   uint8   version 1                      uint8   version 1
//   string  name (compact)                 string  project name (compact)
//   int32   vehicle ID                     string  user name (compact)
//   int32   reference node ID              int32   flag: 1 set, 0 clear (any non-zero reads as set)
//   int32   node definition count n        int32   vehicle count n
//   n node definition bodies               n vehicle bodies
// Other versions raise error 7 "KVD VEHICLE" / "KVD CONFIGURATION". Counts are checked against
// the bytes the archive holds before the lists are sized.

#include <cstdint>
#include <string>
#include <vector>

#include "Archive.h"
#include "NodeDefinition.h"

namespace Vyk::KVD2 {

struct sVehicleIDs {
  int32_t vehicleID = 0;
  int32_t refNodeID = 0;
};

class CKVDVehicle : public ISerializable {
 public:
  CKVDVehicle() = default;
  ~CKVDVehicle() override = default;
  CKVDVehicle(const CKVDVehicle&) = default;
  CKVDVehicle& operator=(const CKVDVehicle&) = default;

  void Save(IArchive& archive, int32_t form) const override;
  void Load(IArchive& archive) override;

  void Clear() { *this = CKVDVehicle(); }
  bool IsValid() const { return m_ids.vehicleID > 0 && m_ids.refNodeID > 0; }
  bool operator==(const CKVDVehicle& other) const;
  bool operator!=(const CKVDVehicle& other) const { return !(*this == other); }

  std::string GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  int32_t GetID() const { return m_ids.vehicleID; }
  void SetID(int32_t id) { m_ids.vehicleID = id; }
  int32_t GetRefNodeID() const { return m_ids.refNodeID; }
  void SetRefNodeID(int32_t id) { m_ids.refNodeID = id; }
  const std::vector<CNodeDefinition>& NodeDefinitions() const { return m_nodes; }
  void AddNodeDefinition(const CNodeDefinition& definition) { m_nodes.push_back(definition); }
  // The first definition with the node ID, or a constructed one.
  CNodeDefinition GetNodeDefinition(int32_t nodeID) const;

 private:
  std::string m_name;
  sVehicleIDs m_ids;
  std::vector<CNodeDefinition> m_nodes;
};

class CConfiguration : public ISerializable {
 public:
  CConfiguration() = default;
  ~CConfiguration() override = default;
  CConfiguration(const CConfiguration&) = default;
  CConfiguration& operator=(const CConfiguration&) = default;

  void Save(IArchive& archive, int32_t form) const override;
  void Load(IArchive& archive) override;

  void Clear() { *this = CConfiguration(); }
  bool operator==(const CConfiguration& other) const;
  bool operator!=(const CConfiguration& other) const { return !(*this == other); }

  std::string GetProjectName() const { return m_projectName; }
  void SetProjectName(const std::string& name) { m_projectName = name; }
  std::string GetUserName() const { return m_userName; }
  void SetUserName(const std::string& name) { m_userName = name; }
  bool GetFlag() const { return m_flag; }
  void SetFlag(bool flag) { m_flag = flag; }

  std::vector<CKVDVehicle> GetVehicles() const { return m_vehicles; }
  const std::vector<CKVDVehicle>& Vehicles() const { return m_vehicles; }
  // Lookups take the first match in list order; a cleared vehicle when none matches.
  CKVDVehicle GetVehicle(int32_t vehicleID) const;
  CKVDVehicle GetVehicleOfNode(int32_t nodeID) const;
  std::vector<CNodeDefinition> GetNodeDefinitions() const;
  // Appends a vehicle with ID 1 and reference node 1 (without looking for one with ID 1).
  void AddVehicle(const std::string& name);
  // Replaces the first vehicle with the argument's ID, or appends the argument.
  void SetVehicle(const CKVDVehicle& vehicle);
  // "Undefined" without vehicles.
  std::string GetFirstVehicleName() const;
  void SetFirstVehicleName(const std::string& name);

 private:
  std::vector<CKVDVehicle> m_vehicles;
  std::string m_projectName;
  std::string m_userName;
  bool m_flag = false;
};

}  // namespace Vyk::KVD2

/*
 * Stores and restores the project configuration as nested bodies: the configuration writes its own
 * values and a count, then lets each vehicle write itself, and each vehicle does the same with its
 * node definitions. Load mirrors Save step by step, so a change in one needs the same change in
 * the other. The lookups are linear searches that return copies, so an edited vehicle reaches the
 * configuration only through SetVehicle.
 */
#include "Configuration.h"

#include "RecordFields.h"

namespace Vyk::KVD2 {

namespace {
// Save and Load both walk this table, so the order of its entries is the stored order.
constexpr std::array<sFieldDef, 2> kVehicleIDFields = {KVD_FIELD(sVehicleIDs, vehicleID),
                                                       KVD_FIELD(sVehicleIDs, refNodeID)};
// Smallest stored node definition (version, two IDs, an empty name, two triples) and vehicle.
constexpr std::size_t kSmallestNodeDefinition = 1 + 8 + 1 + 48;
// Version byte, one byte for an empty name, two IDs and the node count make 14 bytes; a count of 3
// would therefore need at least 42 bytes.
constexpr std::size_t kSmallestVehicle = 1 + 1 + 8 + 4;
}  // namespace

void CKVDVehicle::Save(IArchive& archive, int32_t) const {
  archive.WriteUInt8(1);
  WriteArchiveString(archive, m_name);
  WriteFields(archive, m_ids, kVehicleIDFields);
  archive.WriteInt32(static_cast<int32_t>(m_nodes.size()));
  for (const CNodeDefinition& d : m_nodes) d.Save(archive, 0);
}

void CKVDVehicle::Load(IArchive& archive) {
  uint8_t version = 0;
  archive.ReadUInt8(version);
  if (version != 1) archive.Error(7, "KVD VEHICLE");
  ReadArchiveString(archive, m_name);
  ReadFields(archive, m_ids, kVehicleIDFields);
  int32_t count = 0;
  archive.ReadInt32(count);
  // The count is checked before the resize, so a damaged count can't cause a huge allocation.
  m_nodes.resize(CheckCount(archive, count, kSmallestNodeDefinition, 7, "KVD VEHICLE"));
  for (CNodeDefinition& d : m_nodes) d.Load(archive);
}

bool CKVDVehicle::operator==(const CKVDVehicle& o) const {
  return m_name == o.m_name && m_ids.vehicleID == o.m_ids.vehicleID && m_ids.refNodeID == o.m_ids.refNodeID &&
         m_nodes == o.m_nodes;
}

// A missing node yields a default-constructed definition, so callers have to test IsValid rather
// than expect an error.
CNodeDefinition CKVDVehicle::GetNodeDefinition(int32_t nodeID) const {
  for (const CNodeDefinition& d : m_nodes)
    if (d.GetNodeID() == nodeID) return d;
  return CNodeDefinition();
}

void CConfiguration::Save(IArchive& archive, int32_t) const {
  archive.WriteUInt8(1);
  WriteArchiveString(archive, m_projectName);
  WriteArchiveString(archive, m_userName);
  archive.WriteInt32(m_flag ? 1 : 0);
  archive.WriteInt32(static_cast<int32_t>(m_vehicles.size()));
  for (const CKVDVehicle& v : m_vehicles) v.Save(archive, 0);
}

void CConfiguration::Load(IArchive& archive) {
  uint8_t version = 0;
  archive.ReadUInt8(version);
  if (version != 1) archive.Error(7, "KVD CONFIGURATION");
  ReadArchiveString(archive, m_projectName);
  ReadArchiveString(archive, m_userName);
  int32_t flag = 0;
  archive.ReadInt32(flag);
  m_flag = flag != 0;
  int32_t count = 0;
  archive.ReadInt32(count);
  // Elements already in the list are reused by resize, which works because CKVDVehicle::Load
  // replaces the name, both IDs and the node list.
  m_vehicles.resize(CheckCount(archive, count, kSmallestVehicle, 7, "KVD CONFIGURATION"));
  for (CKVDVehicle& v : m_vehicles) v.Load(archive);
}

bool CConfiguration::operator==(const CConfiguration& o) const {
  return m_projectName == o.m_projectName && m_userName == o.m_userName && m_flag == o.m_flag &&
         m_vehicles == o.m_vehicles;
}

CKVDVehicle CConfiguration::GetVehicle(int32_t vehicleID) const {
  for (const CKVDVehicle& v : m_vehicles)
    if (v.GetID() == vehicleID) return v;
  return CKVDVehicle();
}

CKVDVehicle CConfiguration::GetVehicleOfNode(int32_t nodeID) const {
  // Only the first definition with this ID in each vehicle is tested, and an invalid one counts as
  // not found, so the search moves on to the next vehicle.
  for (const CKVDVehicle& v : m_vehicles)
    if (v.GetNodeDefinition(nodeID).IsValid()) return v;
  return CKVDVehicle();
}

// Joins the lists in vehicle order and keeps duplicates, so a node ID held by two vehicles appears
// twice.
std::vector<CNodeDefinition> CConfiguration::GetNodeDefinitions() const {
  std::vector<CNodeDefinition> all;
  for (const CKVDVehicle& v : m_vehicles) all.insert(all.end(), v.NodeDefinitions().begin(), v.NodeDefinitions().end());
  return all;
}

void CConfiguration::AddVehicle(const std::string& name) {
  CKVDVehicle v;
  v.SetName(name);
  // Both IDs are positive, which makes the new vehicle valid. After two calls two vehicles share
  // ID 1, and GetVehicle(1) and SetVehicle reach only the first.
  v.SetID(1);
  v.SetRefNodeID(1);
  m_vehicles.push_back(v);
}

void CConfiguration::SetVehicle(const CKVDVehicle& vehicle) {
  for (CKVDVehicle& v : m_vehicles)
    if (v.GetID() == vehicle.GetID()) {
      v = vehicle;
      return;
    }
  m_vehicles.push_back(vehicle);
}

std::string CConfiguration::GetFirstVehicleName() const {
  return m_vehicles.empty() ? "Undefined" : m_vehicles.front().GetName();
}

void CConfiguration::SetFirstVehicleName(const std::string& name) {
  // Without vehicles there is nothing to rename, so one is created; a second call then renames
  // that same vehicle.
  if (m_vehicles.empty()) AddVehicle(name);
  else m_vehicles.front().SetName(name);
}

}  // namespace Vyk::KVD2

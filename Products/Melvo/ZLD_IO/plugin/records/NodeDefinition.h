#pragma once
// Vyk::KVD2::CNodeDefinition: one node of a survey vehicle: object ID, node ID, name and two
// triples of numbers that the system stores and compares without interpreting them.
//
// Stored body, version 1:
//   uint8   version 1
//   int32   object ID
//   int32   node ID
//   string  name (compact length prefix, then the bytes)
//   double  first triple x, y, z
//   double  second triple x, y, z

#include <array>
#include <cstdint>
#include <string>

#include "Archive.h"

namespace Vyk::KVD2 {

struct sNodeDefinitionIDs {
  int32_t objectID = 0;
  int32_t nodeID = 0;
};

struct sNodeDefinitionTriples {
  std::array<double, 3> first{};
  std::array<double, 3> second{};
};

class CNodeDefinition : public ISerializable {
 public:
  CNodeDefinition() = default;
  ~CNodeDefinition() override = default;
  CNodeDefinition(const CNodeDefinition&) = default;
  CNodeDefinition& operator=(const CNodeDefinition&) = default;

  void Save(IArchive& archive, int32_t form) const override;
  // Version 1 only; another raises error 7 "CNodeDefinition".
  void Load(IArchive& archive) override;

  void Clear() { *this = CNodeDefinition(); }
  bool IsValid() const { return m_ids.objectID > 0 && m_ids.nodeID > 0; }
  // Triples compare byte for byte: 0.0 and -0.0 differ, a NaN equals the same NaN.
  bool operator==(const CNodeDefinition& other) const;
  bool operator!=(const CNodeDefinition& other) const { return !(*this == other); }

  int32_t GetObjectID() const { return m_ids.objectID; }
  int32_t GetNodeID() const { return m_ids.nodeID; }
  const std::string& GetName() const { return m_name; }
  const std::array<double, 3>& GetFirstTriple() const { return m_triples.first; }
  const std::array<double, 3>& GetSecondTriple() const { return m_triples.second; }
  void SetObjectID(int32_t id) { m_ids.objectID = id; }
  void SetNodeID(int32_t id) { m_ids.nodeID = id; }
  void SetName(const std::string& name) { m_name = name; }
  void SetFirstTriple(double x, double y, double z) { m_triples.first = {x, y, z}; }
  void SetSecondTriple(double x, double y, double z) { m_triples.second = {x, y, z}; }

 private:
  sNodeDefinitionIDs m_ids;
  std::string m_name;
  sNodeDefinitionTriples m_triples;
};

}  // namespace Vyk::KVD2

#pragma once
// Reference-node definitions: Vyk::KVD2::CKVDNode, one node of a vehicle with its node-data
// series (positions and attitude over time) and an index from time to record, and
// Vyk::KVD2::NodeList, the data model's owning list of them.
//
// Stored body of a node definition:
//   uint8   version: 2 (form 0 or 2) or 1 (form 1); another form raises error 7 "KVDNODE"
//   uint32  object ID
//   uint32  node ID
//   int32   record count n
//   n node-data bodies: form 0 (version 4) under version 2, form 3 under version 1
// Load accepts versions 1 and 2 (another raises error 7 "KVD NODE"), checks the count against
// the bytes the archive holds, and keeps the first record of each time: later records with a
// time already present are dropped, so the series holds no two records of one time.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Archive.h"
#include "KVDNodeData.h"

namespace Vyk::KVD2 {

class CTransducer;

class CKVDNode : public ISerializable {
 public:
  CKVDNode() = default;
  ~CKVDNode() override = default;
  CKVDNode(const CKVDNode&) = default;
  CKVDNode& operator=(const CKVDNode&) = default;

  void Save(IArchive& archive, int32_t form) const override;
  void Load(IArchive& archive) override;

  // Appends the record unless one of its time is present; true when appended.
  bool AddNodeData(const CKVDNodeData& record);
  // AddNodeData for each; true when at least one was appended.
  bool MergeNodeData(const std::vector<CKVDNodeData>& records);
  // Fills the time index from the series; the number of records.
  int BuildTimeIndex();
  // The position of the record of exactly that time, or -1.
  int FindIndexAtTime(double seconds);
  // The node data valid at the time: the first or last record outside the series, else the
  // interpolation of the two records around it (the series is read as sorted by time). A
  // default record for an empty series.
  CKVDNodeData GetNodeDataAtTime(double seconds) const;
  void Clear();
  bool IsEqual(const CKVDNode& other) const;
  bool operator==(const CKVDNode& other) const { return IsEqual(other); }
  bool operator!=(const CKVDNode& other) const { return !IsEqual(other); }

  uint32_t GetObjectID() const { return m_objectID; }
  void SetObjectID(uint32_t id) { m_objectID = id; }
  uint32_t GetNodeID() const { return m_nodeID; }
  void SetNodeID(uint32_t id) { m_nodeID = id; }
  // The series, for the readers that fill it directly (the time index is then rebuilt on first
  // use while it is empty).
  std::vector<CKVDNodeData>& NodeData() { return m_data; }
  const std::vector<CKVDNodeData>& NodeData() const { return m_data; }
  const std::map<double, int>& TimeIndex() const { return m_index; }

 private:
  static double TimeOf(const CKVDNodeData& record) { return record.GetTime().GetSeconds(); }

  uint32_t m_objectID = 0;
  uint32_t m_nodeID = 0;
  std::vector<CKVDNodeData> m_data;
  std::map<double, int> m_index;
};

class NodeList {
 public:
  NodeList() = default;
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;

  // Merges d's series into the first definition with d's node ID (the object ID takes no part),
  // or appends a copy of d. True when something was added.
  bool Add(const CKVDNode& d);
  CKVDNode* FindByNodeId(uint32_t nodeID) const;
  CKVDNode* FindById(uint32_t objectID) const;
  CKVDNode* FindNodeOfTransducer(const CTransducer& transducer) const;
  // The definition of the first transducer (null entries passed over) whose node has one.
  CKVDNode* FindNodeOfTransducers(const std::vector<const CTransducer*>& transducers) const;
  void Clear() { m_nodes.clear(); }

  std::size_t Size() const { return m_nodes.size(); }
  bool Empty() const { return m_nodes.empty(); }
  CKVDNode* At(std::size_t index) const { return index < m_nodes.size() ? m_nodes[index].get() : nullptr; }
  void Reserve(std::size_t n) { m_nodes.reserve(n); }
  // Brings the list to n definitions: new ones appended, surplus ones deleted from the end.
  void Resize(std::size_t n);

 private:
  std::vector<std::unique_ptr<CKVDNode>> m_nodes;
};

}  // namespace Vyk::KVD2

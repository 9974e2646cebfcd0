/*
 * Serialises one reference node's time series and keeps a list of such nodes. Loading and
 * appending share a map from time to series position, which turns away a second record of the same
 * time; appending builds the map first if it is empty. Reading a value at a given time searches
 * the series itself and hands the two neighbours to InterpolateNodeData. The list adds a node by
 * merging it into the one that has its node ID.
 */
#include "KVDNode.h"

#include "RecordFields.h"
#include "Transducer.h"

namespace Vyk::KVD2 {

namespace {
// The smallest node-data body (version 1).
constexpr std::size_t kSmallestNodeData = 1 + 8 + 36 + 2 + 16 + 4;
}

void CKVDNode::Save(IArchive& archive, int32_t form) const {
  int32_t dataForm = 0;
  if (form == 0 || form == 2) {
    archive.WriteUInt8(2);
  } else if (form == 1) {
    archive.WriteUInt8(1);
    dataForm = 3;
  } else {
    archive.Error(7, "KVDNODE");
  }
  archive.WriteUInt32(m_objectID);
  archive.WriteUInt32(m_nodeID);
  archive.WriteInt32(static_cast<int32_t>(m_data.size()));
  for (const CKVDNodeData& d : m_data) d.Save(archive, dataForm);
}

void CKVDNode::Load(IArchive& archive) {
  uint8_t version = 0;
  archive.ReadUInt8(version);
  if (version != 1 && version != 2) archive.Error(7, "KVD NODE");
  archive.ReadUInt32(m_objectID);
  archive.ReadUInt32(m_nodeID);
  int32_t count = 0;
  archive.ReadInt32(count);
  // Checked before the resize, so a damaged count cannot ask for a huge series. The bound is the
  // version 1 size, 67 bytes, because each record states its own version.
  const std::size_t n = CheckCount(archive, count, kSmallestNodeData, 7, "KVD NODE");
  m_data.resize(n);
  std::size_t last = 0;
  CKVDNodeData record;
  for (std::size_t i = 0; i < n; ++i) {
    record.Load(archive);
    const double t = TimeOf(record);
    // A repeated time leaves last where it is, so the next new record takes that slot: times 10,
    // 11, 11, 12 fill slots 0, 1 and 2, and the final resize cuts the series to three.
    if (m_index.count(t)) continue;
    m_data[last] = record;
    m_index[t] = static_cast<int>(last);
    ++last;
  }
  m_data.resize(last);
}

bool CKVDNode::AddNodeData(const CKVDNodeData& record) {
  if (m_index.empty()) BuildTimeIndex();
  const double t = TimeOf(record);
  if (m_index.count(t)) return false;
  // Goes to the end whatever its time, so records must arrive in time order for the search in
  // GetNodeDataAtTime to hold.
  m_data.push_back(record);
  m_index[t] = static_cast<int>(m_data.size() - 1);
  return true;
}

bool CKVDNode::MergeNodeData(const std::vector<CKVDNodeData>& records) {
  bool any = false;
  // AddNodeData stands left of the ||, so it still runs for each record once any is true.
  for (const CKVDNodeData& r : records) any = AddNodeData(r) || any;
  return any;
}

int CKVDNode::BuildTimeIndex() {
  for (std::size_t i = 0; i < m_data.size(); ++i) m_index[TimeOf(m_data[i])] = static_cast<int>(i);
  return static_cast<int>(m_data.size());
}

int CKVDNode::FindIndexAtTime(double seconds) {
  if (m_index.empty()) BuildTimeIndex();
  const auto it = m_index.find(seconds);
  return it == m_index.end() ? -1 : it->second;
}

CKVDNodeData CKVDNode::GetNodeDataAtTime(double t) const {
  if (m_data.empty()) return CKVDNodeData();
  if (t < TimeOf(m_data.front())) return m_data.front();
  if (t > TimeOf(m_data.back())) return m_data.back();
  std::size_t lo = 0, hi = m_data.size() - 1;
  // Narrows the bracket to two neighbours or an exact hit. With times 0, 10, 20, 30 and t = 12,
  // mid 1 moves lo to 1, mid 2 moves hi to 2, and records 1 and 2 are blended.
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const double tm = TimeOf(m_data[mid]);
    if (t > tm) lo = mid;
    else if (t == tm) lo = hi = mid;
    else hi = mid;
  }
  return InterpolateNodeData(t, m_data[lo], m_data[hi]);
}

void CKVDNode::Clear() {
  m_objectID = m_nodeID = 0;
  m_data.clear();
  // Entries left behind would make AddNodeData refuse those times.
  m_index.clear();
}

bool CKVDNode::IsEqual(const CKVDNode& o) const {
  if (m_objectID != o.m_objectID || m_nodeID != o.m_nodeID || m_data.size() != o.m_data.size()) return false;
  for (std::size_t i = 0; i < m_data.size(); ++i)
    if (!m_data[i].IsEqual(o.m_data[i])) return false;
  return m_index == o.m_index;
}

bool NodeList::Add(const CKVDNode& d) {
  if (CKVDNode* present = FindByNodeId(d.GetNodeID())) return present->MergeNodeData(d.NodeData());
  m_nodes.push_back(std::make_unique<CKVDNode>(d));
  return true;
}

CKVDNode* NodeList::FindByNodeId(uint32_t nodeID) const {
  for (const auto& n : m_nodes)
    if (n->GetNodeID() == nodeID) return n.get();
  return nullptr;
}

CKVDNode* NodeList::FindById(uint32_t objectID) const {
  for (const auto& n : m_nodes)
    if (n->GetObjectID() == objectID) return n.get();
  return nullptr;
}

CKVDNode* NodeList::FindNodeOfTransducer(const CTransducer& transducer) const {
  return FindByNodeId(transducer.GetNodeID());
}

CKVDNode* NodeList::FindNodeOfTransducers(const std::vector<const CTransducer*>& transducers) const {
  for (const CTransducer* t : transducers)
    if (t)
      if (CKVDNode* n = FindNodeOfTransducer(*t)) return n;
  return nullptr;
}

// Growing goes through make_unique because a plain vector resize would add null entries, which the
// finders dereference.
void NodeList::Resize(std::size_t n) {
  if (m_nodes.size() > n) m_nodes.resize(n);
  while (m_nodes.size() < n) m_nodes.push_back(std::make_unique<CKVDNode>());
}

}  // namespace Vyk::KVD2

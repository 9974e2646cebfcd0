#pragma once
// Reader of an S-57 base cell (IHO S-57 edition 3.1, ENC data profile) into a
// Vyk::S57::CCell: the data set header values, the vector records (isolated nodes with their
// soundings, connected nodes, edges) and the feature records with their attributes, object
// identifiers, spatial pointers and feature-to-feature pointers. Base cells only (an update
// file is refused), ENC topology only (faces are refused, arcs ignored).
//
// Records must come in S-57 order (RCNM before RCID, FRID before its FOID, ATTF, FFPT, FSPT):
// the handlers work on the current record. Format violations raise Vyk::File::FormatError with
// the file name and leave the cell half filled (the caller discards it). Attribute values that
// cannot be converted do not stop the read: they are removed and noted.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Cell.h"
#include "ISO8211Reader.h"
#include "S57Enumerations.h"
#include "S57Subfield.h"

namespace Vyk {

// A remark on an attribute value met while reading a cell.
struct S57ConversionNote {
  enum Kind : int {
    RepeatedIsolatedNode = 0,
    RepeatedConnectedNode = 1,
    RepeatedEdge = 2,
    NodeValueRemark = 3,      // ATTV of a node converted with a remark
    FeatureValueRemark = 4,   // ATTF or NATF converted with a remark
    NodeValueRejected = 5,    // ATTV of a node not converted: attribute removed
    FeatureValueRejected = 6, // ATTF or NATF not converted (or invalid UCS-2): removed
    EdgeValueRemark = 7,
    EdgeValueRejected = 8,
  };
  int kind = 0;
  uint32_t recordId = 0;  // node, edge or feature record id
  uint16_t attribute = 0; // 0 when none
  std::string text;       // the attribute text concerned, or a message

  bool operator==(const S57ConversionNote&) const = default;
};

class CS57Reader : public CISO8211Reader, public CS57Enumerations {
 public:
  // cell is filled by Read; not owned.
  explicit CS57Reader(S57::CCell& cell);

  bool OnField(const std::string& tag) override;
  bool OnStringSubfield(const std::string& value, int typeId, const SubfieldDefinition& definition) override;
  bool OnSignedSubfield(int32_t value, const SubfieldDefinition& definition) override;
  bool OnUnsignedSubfield(uint32_t value, const SubfieldDefinition& definition) override;

  const std::vector<S57ConversionNote>& Notes() const { return m_notes; }

 private:
  using Handler = void (CS57Reader::*)(const S57Subfield&);
  void Dispatch(const S57Subfield& subfield);
  [[noreturn]] void UnknownLabel(const S57Subfield& subfield) const;

  void OnDSID(const S57Subfield& s);
  void OnDSSI(const S57Subfield& s);
  void OnDSPM(const S57Subfield& s);
  void OnVRID(const S57Subfield& s);
  void OnSG2D(const S57Subfield& s);
  void OnSG3D(const S57Subfield& s);
  void OnSGCC(const S57Subfield& s);
  void OnVRPT(const S57Subfield& s);
  void OnFRID(const S57Subfield& s);
  void OnFOID(const S57Subfield& s);
  void OnFFPT(const S57Subfield& s);
  void OnFSPT(const S57Subfield& s);
  void OnFSPC(const S57Subfield& s);
  void OnATTV(const S57Subfield& s);
  void OnATTF(const S57Subfield& s);
  void OnNATF(const S57Subfield& s);
  void OnARCC(const S57Subfield& s);
  void OnAR2D(const S57Subfield& s);

  void StoreHeader(const char* field, const S57Subfield& s);
  void SetFeatureAttribute(const std::string& utf8);
  S57::NodeRecord& TakeNode(int rcnm, uint32_t id);
  S57::EdgeRecord& TakeEdge(uint32_t id);
  S57::CFeature& CurrentFeature(const char* tag) const;

  S57::CCell& m_cell;
  std::unordered_map<uint32_t, Handler> m_handlers;
  Handler m_current = nullptr;
  std::string m_currentTag;
  uint32_t m_comf = 1;
  uint32_t m_somf = 1;
  uint16_t m_aall = 0;
  uint16_t m_nall = 0;
  S57::NodeRecord* m_node = nullptr;
  S57::EdgeRecord* m_edge = nullptr;
  bool m_nodeCurrent = false;
  S57::CFeature* m_feature = nullptr;
  std::vector<S57ConversionNote> m_notes;
  // Records already read from a VRID (a record made empty by an earlier pointer is filled by
  // its VRID without a note).
  std::unordered_set<uint32_t> m_readIsolated;
  std::unordered_set<uint32_t> m_readConnected;
  std::unordered_set<uint32_t> m_readEdges;

  // Values of the record being read, kept across its subfields.
  int m_rcnm = 0;
  uint32_t m_rcid = 0;
  int m_attl = 0;
  double m_y = 0.0;
  double m_x = 0.0;
  uint64_t m_recordSum = 0;
  int m_elementRcnm = 0;
  uint32_t m_elementRcid = 0;
  S57::CFeatureEdge m_element;
};

}  // namespace Vyk

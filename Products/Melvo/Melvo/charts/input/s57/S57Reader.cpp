/*
 * Builds a base cell from a stream of field and subfield callbacks. OnField looks up the handler
 * for a tag, and the subfield callbacks pass their values to it one at a time, so the members
 * carry the state between calls: the current node, edge or feature, half-read coordinates and the
 * pending attribute code. Records may point to nodes and edges that come later; those are created
 * empty and filled when read. Damaged structure raises an error, while doubtful attribute values
 * and repeated vector records are collected as notes.
 */
#include "S57Reader.h"

#include <algorithm>

#include "AttributeConversion.h"
#include "FileException.h"
#include "S57HeaderValues.h"
#include "S57Text.h"

namespace Vyk {

namespace {

// Evaluated at compile time, which is what allows the labels as case values in the switches below.
constexpr uint32_t L(const char* label) { return CS57Enumerations::Pack(label); }

// The largest number of features reserved from the header's counts: a damaged count must not
// allocate the machine away.
constexpr uint64_t MaxReservedFeatures = 1u << 20;

}  // namespace

CS57Reader::CS57Reader(S57::CCell& cell) : m_cell(cell) {
  m_handlers = {
      {Pack("DSID"), &CS57Reader::OnDSID}, {Pack("DSSI"), &CS57Reader::OnDSSI}, {Pack("DSPM"), &CS57Reader::OnDSPM},
      {Pack("VRID"), &CS57Reader::OnVRID}, {Pack("SG2D"), &CS57Reader::OnSG2D}, {Pack("SG3D"), &CS57Reader::OnSG3D},
      {Pack("SGCC"), &CS57Reader::OnSGCC}, {Pack("VRPT"), &CS57Reader::OnVRPT}, {Pack("FRID"), &CS57Reader::OnFRID},
      {Pack("FOID"), &CS57Reader::OnFOID}, {Pack("FFPT"), &CS57Reader::OnFFPT}, {Pack("FSPT"), &CS57Reader::OnFSPT},
      {Pack("FSPC"), &CS57Reader::OnFSPC}, {Pack("ATTV"), &CS57Reader::OnATTV}, {Pack("ATTF"), &CS57Reader::OnATTF},
      {Pack("NATF"), &CS57Reader::OnNATF}, {Pack("ARCC"), &CS57Reader::OnARCC}, {Pack("AR2D"), &CS57Reader::OnAR2D},
  };
}

bool CS57Reader::OnField(const std::string& tag) {
  const auto found = m_handlers.find(Pack(tag));
  if (found == m_handlers.end()) ThrowFormat("unknown field name: " + tag);
  m_current = found->second;
  m_currentTag = tag;
  return true;
}

bool CS57Reader::OnStringSubfield(const std::string& value, int, const SubfieldDefinition& definition) {
  Dispatch(S57Subfield{definition, Pack(definition.label), 0, &value});
  return true;
}

bool CS57Reader::OnSignedSubfield(int32_t value, const SubfieldDefinition& definition) {
  Dispatch(S57Subfield{definition, Pack(definition.label), value, nullptr});
  return true;
}

bool CS57Reader::OnUnsignedSubfield(uint32_t value, const SubfieldDefinition& definition) {
  Dispatch(S57Subfield{definition, Pack(definition.label), value, nullptr});
  return true;
}

void CS57Reader::Dispatch(const S57Subfield& subfield) { (this->*m_current)(subfield); }

void CS57Reader::UnknownLabel(const S57Subfield& s) const {
  ThrowFormat("unknown field " + m_currentTag + ":" + s.definition.label);
}

void CS57Reader::StoreHeader(const char* field, const S57Subfield& s) {
  if (!S57::StoreHeaderValue(m_cell.Header(), field, s, FileName())) UnknownLabel(s);
}

// EXPP 2 marks an update file and is refused; the check follows the store, so the value is already
// in the header when the error is raised.
void CS57Reader::OnDSID(const S57Subfield& s) {
  StoreHeader("DSID", s);
  if (s.label == L("EXPP") && s.number == 2) ThrowFormat("cannot read update cells");
  if (s.label == L("PROF") && s.number != 1) ThrowFormat("only cell data is supported");
}

// Besides the header copy, this keeps what later fields need: NALL decides how OnNATF decodes
// text. The four record counts add up until NOFA, which must come after them, reserves room for at
// most 1048576 features.
void CS57Reader::OnDSSI(const S57Subfield& s) {
  StoreHeader("DSSI", s);
  switch (s.label) {
    case L("DSTR"): m_recordSum = 0; break;
    case L("AALL"): m_aall = static_cast<uint16_t>(s.number); break;
    case L("NALL"): m_nall = static_cast<uint16_t>(s.number); break;
    case L("NOMR"):
    case L("NOCR"):
    case L("NOGR"):
    case L("NOLR"): m_recordSum += s.Unsigned(); break;
    case L("NOFA"): m_cell.Reserve(static_cast<std::size_t>(std::min(m_recordSum, uint64_t(MaxReservedFeatures)))); break;
    default: break;
  }
}

void CS57Reader::OnDSPM(const S57Subfield& s) {
  if (s.label == L("RCNM") || s.label == L("RCID")) return;
  StoreHeader("DSPM", s);
  // Both are divisors for coordinates and soundings, hence the refusal of 0. With COMF 10000000 a
  // stored 515000000 becomes 51.5.
  if (s.label == L("COMF") || s.label == L("SOMF")) {
    if (s.Unsigned() == 0) ThrowFormat("DSPM " + s.definition.label + " is 0");
    (s.label == L("COMF") ? m_comf : m_somf) = s.Unsigned();
  }
}

// Finds the node or creates an empty one, so a pointer may name a node before its own record is
// read. Edges and point features keep the returned address, so the tables must not move their
// records when they grow.
S57::NodeRecord& CS57Reader::TakeNode(int rcnm, uint32_t id) {
  S57::NodeTable& table = rcnm == RecordIsolatedNode ? m_cell.isolatedNodes : m_cell.connectedNodes;
  S57::NodeRecord& node = table[id];
  node.recordId = id;
  node.kind = rcnm == RecordIsolatedNode ? S57::NodeIsolated : S57::NodeConnected;
  return node;
}

S57::EdgeRecord& CS57Reader::TakeEdge(uint32_t id) {
  S57::EdgeRecord& edge = m_cell.edges[id];
  edge.recordId = id;
  return edge;
}

// RCNM comes first and clears all current targets, so coordinates or attributes cannot land in the
// previous record; RCID then selects the new one.
void CS57Reader::OnVRID(const S57Subfield& s) {
  switch (s.label) {
    case L("RCNM"):
      m_rcnm = static_cast<int>(s.number);
      m_feature = nullptr;
      m_node = nullptr;
      m_edge = nullptr;
      break;
    case L("RCID"): {
      const uint32_t id = s.Unsigned();
      if (m_rcnm == RecordIsolatedNode || m_rcnm == RecordConnectedNode) {
        auto& read = m_rcnm == RecordIsolatedNode ? m_readIsolated : m_readConnected;
        // A separate set is needed because finding the id in the table proves nothing: an earlier
        // VRPT or FSPT may have created the entry. A repeat is noted and goes on with the same
        // record.
        if (!read.insert(id).second)
          m_notes.push_back({m_rcnm == RecordIsolatedNode ? S57ConversionNote::RepeatedIsolatedNode
                                                          : S57ConversionNote::RepeatedConnectedNode,
                             id, 0, {}});
        m_node = &TakeNode(m_rcnm, id);
        m_edge = nullptr;
        m_nodeCurrent = true;
      } else if (m_rcnm == RecordEdge) {
        if (!m_readEdges.insert(id).second) m_notes.push_back({S57ConversionNote::RepeatedEdge, id, 0, {}});
        m_edge = &TakeEdge(id);
        m_node = nullptr;
        m_nodeCurrent = false;
      } else {
        ThrowFormat("VRID-RCID without RCNM encountered");
      }
      break;
    }
    case L("RVER"):
      if (m_node) m_node->recordVersion = static_cast<int32_t>(s.number);
      if (m_edge) m_edge->recordVersion = static_cast<int32_t>(s.number);
      break;
    case L("RUIN"): break;
    default: UnknownLabel(s);
  }
}

// Y is held first and X completes the pair, so each XCOO yields one point. A node has one
// position, which a later pair overwrites; an edge appends each pair as a vertex.
void CS57Reader::OnSG2D(const S57Subfield& s) {
  switch (s.label) {
    case L("YCOO"): m_y = static_cast<double>(s.Signed()) / m_comf; break;
    case L("XCOO"):
      m_x = static_cast<double>(s.Signed()) / m_comf;
      if (m_node) {
        m_node->x = m_x;
        m_node->y = m_y;
      } else if (m_edge) {
        m_edge->points.push_back(Cad::Point{m_x, m_y});
      } else {
        ThrowFormat("SG2D record without corresponding vector record");
      }
      break;
    default: UnknownLabel(s);
  }
}

void CS57Reader::OnSG3D(const S57Subfield& s) {
  switch (s.label) {
    case L("YCOO"): m_y = static_cast<double>(s.Signed()) / m_comf; break;
    case L("XCOO"): m_x = static_cast<double>(s.Signed()) / m_comf; break;
    // The depth completes a triple whose Y and X came just before: with SOMF 10 a stored 123
    // becomes 12.3. One node collects the soundings of the whole field.
    case L("VE3D"):
      if (!m_node) ThrowFormat("SG3D record without corresponding node record");
      m_node->soundings.push_back(S57::Sounding{m_x, m_y, static_cast<float>(s.Signed()) / static_cast<float>(m_somf)});
      break;
    default: UnknownLabel(s);
  }
}

void CS57Reader::OnSGCC(const S57Subfield& s) {
  if (s.label != L("CCIX") && s.label != L("CCNC") && s.label != L("CCUI")) UnknownLabel(s);
}

void CS57Reader::OnVRPT(const S57Subfield& s) {
  switch (s.label) {
    case L("NAME"): {
      // Byte 0 is the record name and bytes 1 to 4 the id, low byte first: hex 78 2A 01 00 00
      // means connected node (120) number 298.
      if (!s.IsText() || s.text->size() != 5) ThrowFormat("VRPT-NAME must be 5 bytes");
      if (uint8_t((*s.text)[0]) != RecordConnectedNode) ThrowFormat("attempt to build edge from isolated node");
      if (!m_edge) break;  // pointers of a node record have no meaning in ENC topology
      S57::NodeRecord* node = &TakeNode(RecordConnectedNode, BitsLittle(*s.text, 1, 4));
      // The order of the pointers decides: the first fills the start node, the next the end node,
      // and TOPI is not consulted.
      if (!m_edge->startNode)
        m_edge->startNode = node;
      else
        m_edge->endNode = node;
      break;
    }
    case L("ORNT"):
    case L("MASK"):
    case L("TOPI"):
    case L("USAG"): break;
    default: UnknownLabel(s);
  }
}

// The type of the object depends on PRIM, so RCID is held in m_rcid until then. OBJL and RVER need
// the object and raise if they come before PRIM.
void CS57Reader::OnFRID(const S57Subfield& s) {
  switch (s.label) {
    case L("RCNM"):
    case L("GRUP"):
    case L("RUIN"): break;
    case L("RCID"):
      m_rcid = s.Unsigned();
      m_node = nullptr;
      m_edge = nullptr;
      m_feature = nullptr;
      break;
    case L("PRIM"): {
      auto feature = S57::CCollection::MakeFeature(static_cast<int>(s.number));
      if (!feature) ThrowFormat("unknown feature type");
      feature->recordId = m_rcid;
      // The raw pointer is taken before ownership moves to the cell; the object stays in place, so
      // the pointer remains valid while the following fields fill it.
      m_feature = feature.get();
      m_cell.children.push_back(std::move(feature));
      break;
    }
    case L("OBJL"): CurrentFeature("FRID").objectClass = s.Unsigned(); break;
    case L("RVER"): CurrentFeature("FRID").recordVersion = static_cast<int32_t>(s.number); break;
    default: UnknownLabel(s);
  }
}

S57::CFeature& CS57Reader::CurrentFeature(const char* tag) const {
  if (!m_feature) ThrowFormat(std::string(tag) + " record without corresponding feature record");
  return *m_feature;
}

void CS57Reader::OnFOID(const S57Subfield& s) {
  S57::CFeature& f = CurrentFeature("FOID");
  switch (s.label) {
    case L("AGEN"): f.agency = static_cast<uint16_t>(s.number); break;
    case L("FIDN"): f.fidn = s.Unsigned(); break;
    case L("FIDS"): f.fids = static_cast<uint16_t>(s.number); break;
    default: UnknownLabel(s);
  }
}

// LNAM opens a link; RIND and COMT complete the last one opened, so they raise when there is none.
void CS57Reader::OnFFPT(const S57Subfield& s) {
  S57::CFeature& f = CurrentFeature("FFPT");
  switch (s.label) {
    case L("LNAM"): {
      if (!s.IsText() || s.text->size() != 8) ThrowFormat("FOID must be constructed from 8 bytes of data");
      S57::FeatureLink link;
      // Two bytes of agency, four of FIDN and two of FIDS, low byte first: hex 26 02 01 00 00 00
      // 05 00 gives 550, 1 and 5.
      link.agency = BitsLittle(*s.text, 0, 2);
      link.fidn = BitsLittle(*s.text, 2, 4);
      link.fids = BitsLittle(*s.text, 6, 2);
      f.links.push_back(link);
      break;
    }
    case L("RIND"):
      if (s.number < 1 || s.number > 3) ThrowFormat("unknown FFPT relationship: " + std::to_string(s.number));
      if (f.links.empty()) ThrowFormat("FFPT-RIND without LNAM");
      f.links.back().relation = static_cast<int32_t>(s.number);
      break;
    case L("COMT"):
      if (f.links.empty()) ThrowFormat("FFPT-COMT without LNAM");
      f.links.back().comment = s.IsText() ? *s.text : std::string();
      break;
    default: UnknownLabel(s);
  }
}

// One spatial reference arrives as NAME, ORNT, USAG and MASK. NAME starts it in m_element, the
// next two fill it in, and MASK, the last, stores it in the area or line; a point takes its node
// at NAME already.
void CS57Reader::OnFSPT(const S57Subfield& s) {
  S57::CFeature& f = CurrentFeature("FSPT");
  switch (s.label) {
    case L("NAME"): {
      if (!s.IsText() || s.text->size() != 5) ThrowFormat("FSPT-NAME must be 5 bytes");
      m_elementRcnm = uint8_t((*s.text)[0]);
      m_elementRcid = BitsLittle(*s.text, 1, 4);
      // Resetting drops the edge of the previous reference; a null edge is how MASK recognises a
      // reference that is not to an edge.
      m_element = S57::CFeatureEdge{nullptr, S57::OrientationNull, S57::UsageNull, false};
      if (m_elementRcnm == RecordIsolatedNode || m_elementRcnm == RecordConnectedNode) {
        auto* point = dynamic_cast<S57::CPoint*>(&f);
        if (!point) ThrowFormat("point feature must relate to point object (FSPT #" + std::to_string(m_elementRcid) + ")");
        point->node = &TakeNode(m_elementRcnm, m_elementRcid);
      } else if (m_elementRcnm == RecordEdge) {
        // An edge not read yet is made empty; its VRID fills it later.
        m_element.edge = &TakeEdge(m_elementRcid);
      }
      break;
    }
    case L("ORNT"): m_element.orientation = static_cast<int32_t>(s.number); break;
    case L("USAG"): m_element.usage = static_cast<int32_t>(s.number); break;
    case L("MASK"): {
      m_element.mask = s.number == 1;
      const std::string id = std::to_string(m_elementRcid);
      if (auto* area = dynamic_cast<S57::CArea*>(&f)) {
        if (!m_element.edge) ThrowFormat("areas and lines may not reference point spatials (FSPT #" + id + ")");
        if (m_element.usage == S57::UsageInterior && area->rings.empty())
          ThrowFormat("area without outer edge found (FSPT #" + id + ", Area #" + std::to_string(f.recordId) + ")");
        // Only the first ring is opened here; later references, interior ones included, are
        // appended to the last ring.
        if (area->rings.empty()) area->rings.emplace_back();
        area->rings.back().push_back(m_element);
      } else if (auto* line = dynamic_cast<S57::CLine*>(&f)) {
        if (!m_element.edge) ThrowFormat("areas and lines may not reference point spatials (FSPT #" + id + ")");
        line->edges.push_back(m_element);
      }
      break;
    }
    default: UnknownLabel(s);
  }
}

void CS57Reader::OnFSPC(const S57Subfield& s) {
  if (s.label != L("FSUI") && s.label != L("FSIX") && s.label != L("NSPT")) UnknownLabel(s);
}

// ATTL names the attribute and must precede its ATVL. RCID in OnVRID leaves just one of node and
// edge set, which decides the owner.
void CS57Reader::OnATTV(const S57Subfield& s) {
  switch (s.label) {
    case L("ATTL"): m_attl = static_cast<int>(s.number); break;
    case L("ATVL"): {
      if (!m_node && !m_edge) ThrowFormat("ATTV record without corresponding vector record");
      CAttributes<int>& attributes = m_node ? m_node->attributes : m_edge->attributes;
      const uint32_t id = m_node ? m_node->recordId : m_edge->recordId;
      const std::string text = latin1_to_utf8(s.IsText() ? *s.text : std::string());
      // The index operator creates the entry before conversion, which is why a rejected value has
      // to be erased again. ConvertedPrefix and 2 keep the value and leave a remark; 3 and above
      // reject it.
      const int result = S57::ConvertAttributeValue(m_attl, attributes[m_attl], text);
      if (result == S57::ConvertedPrefix || result == 2) {
        m_notes.push_back({m_node ? S57ConversionNote::NodeValueRemark : S57ConversionNote::EdgeValueRemark, id,
                           static_cast<uint16_t>(m_attl), text});
      } else if (result >= 3) {
        attributes.erase(m_attl);
        m_notes.push_back({m_node ? S57ConversionNote::NodeValueRejected : S57ConversionNote::EdgeValueRejected, id,
                           static_cast<uint16_t>(m_attl), text});
      }
      break;
    }
    default: UnknownLabel(s);
  }
}

// Expects m_feature to be set and the text to be UTF-8 already; OnATTF and OnNATF see to both.
void CS57Reader::SetFeatureAttribute(const std::string& utf8) {
  CAttributes<int>& attributes = m_feature->attributes;
  const int result = S57::ConvertAttributeValue(m_attl, attributes[m_attl], utf8);
  if (result == S57::ConvertedPrefix || result == 2) {
    m_notes.push_back({S57ConversionNote::FeatureValueRemark, m_feature->recordId, static_cast<uint16_t>(m_attl), utf8});
  } else if (result >= 3) {
    attributes.erase(m_attl);
    m_notes.push_back({S57ConversionNote::FeatureValueRejected, m_feature->recordId, static_cast<uint16_t>(m_attl), utf8});
  }
}

void CS57Reader::OnATTF(const S57Subfield& s) {
  switch (s.label) {
    case L("ATTL"): m_attl = static_cast<int>(s.number); break;
    case L("ATVL"):
      if (!m_feature) ThrowFormat("ATTF record without corresponding feature record");
      // An empty value is skipped, so it leaves no attribute entry and does not clear one set
      // before.
      if (s.IsText() && !s.text->empty()) SetFeatureAttribute(latin1_to_utf8(*s.text));
      break;
    default: UnknownLabel(s);
  }
}

void CS57Reader::OnNATF(const S57Subfield& s) {
  switch (s.label) {
    case L("ATTL"): m_attl = static_cast<int>(s.number); break;
    case L("ATVL"): {
      if (!m_feature) ThrowFormat("NATF record without corresponding feature record");
      if (!s.IsText() || s.text->empty()) break;
      if (m_nall != 2) {
        SetFeatureAttribute(latin1_to_utf8(*s.text));
        break;
      }
      std::string utf8;
      if (S57::Ucs2ToUtf8(*s.text, utf8)) {
        SetFeatureAttribute(utf8);
      } else {
        // Unlike other rejected values, this one stays in the map as a fixed text, so the
        // attribute still shows up; the note records the rejection.
        m_feature->attributes[m_attl] = std::string("Invalid utf16 value");
        m_notes.push_back({S57ConversionNote::FeatureValueRejected, m_feature->recordId, static_cast<uint16_t>(m_attl),
                           "Utf16 error"});
      }
      break;
    }
    default: UnknownLabel(s);
  }
}

void CS57Reader::OnARCC(const S57Subfield& s) {
  switch (s.label) {
    case L("ATYP"):
    case L("SURF"):
    case L("ORDR"):
    case L("RESO"):
    case L("FPMF"): break;
    default: UnknownLabel(s);
  }
}

// Accepts every label and keeps nothing; its entry in m_handlers is what prevents the unknown
// field error.
void CS57Reader::OnAR2D(const S57Subfield&) {}

}  // namespace Vyk

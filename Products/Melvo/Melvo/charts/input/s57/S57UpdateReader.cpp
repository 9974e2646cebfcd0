/*
 * Turns the fields of an S-57 update file into a list of change records in the CUpdate given to
 * the constructor, applying none of them. OnField picks a handler by tag, and each subfield
 * callback wraps its value in an S57Subfield and passes it to that handler. The RCNM of a VRID or
 * FRID starts a new record, which the fields after it fill in, so records must arrive in file
 * order. Coordinate factors, text level, attribute code and half-built pointers live in members
 * between calls. Malformed structure ends the read through ThrowFormat, while attribute values
 * that fail conversion are left out and noted.
 */
#include "S57UpdateReader.h"

#include "AttributeConversion.h"
#include "S57HeaderValues.h"
#include "S57Text.h"
#include "Unicode.h"

namespace Vyk {

namespace {
// Has to be constexpr because its results serve as case labels in the handlers' switches.
constexpr uint32_t L(const char* label) { return CS57Enumerations::Pack(label); }
}  // namespace

CS57UpdateReader::CS57UpdateReader(S57::CUpdate& update) : m_update(update) {
  using R = CS57UpdateReader;
  m_handlers = {
      {Pack("DSID"), &R::OnDSID}, {Pack("DSSI"), &R::OnDSSI}, {Pack("DSPM"), &R::OnDSPM}, {Pack("VRID"), &R::OnVRID},
      {Pack("SGCC"), &R::OnSGCC}, {Pack("SG3D"), &R::OnSG3D}, {Pack("SG2D"), &R::OnSG2D}, {Pack("VRPC"), &R::OnVRPC},
      {Pack("VRPT"), &R::OnVRPT}, {Pack("FRID"), &R::OnFRID}, {Pack("FOID"), &R::OnFOID}, {Pack("FFPC"), &R::OnFFPC},
      {Pack("FFPT"), &R::OnFFPT}, {Pack("FSPC"), &R::OnFSPC}, {Pack("FSPT"), &R::OnFSPT}, {Pack("ATTV"), &R::OnATTV},
      {Pack("ATTF"), &R::OnATTF}, {Pack("NATF"), &R::OnNATF}, {Pack("ARCC"), &R::OnArc},  {Pack("AR2D"), &R::OnArc},
  };
}

// Supplies a factor from outside. Zero is ignored and the earlier factor kept, because m_comf
// divides every coordinate in OnSG2D and OnSG3D. A COMF read later from a DSPM field replaces the
// value set here.
void CS57UpdateReader::SetCoordinateFactor(uint32_t comf) {
  if (comf != 0) m_comf = comf;
}

// The handler chosen here stays in force for all subfields up to the next field, so this has to
// run before any of the subfield callbacks. The tag is kept only to word the message in
// UnknownLabel.
bool CS57UpdateReader::OnField(const std::string& tag) {
  const auto found = m_handlers.find(Pack(tag));
  if (found == m_handlers.end()) ThrowFormat("unknown field name: " + tag);
  m_current = found->second;
  m_currentTag = tag;
  return true;
}

// The S57Subfield points at the caller's string and lasts for this one call, so handlers copy
// whatever text they keep.
bool CS57UpdateReader::OnStringSubfield(const std::string& value, int, const SubfieldDefinition& definition) {
  (this->*m_current)(S57Subfield{definition, Pack(definition.label), 0, &value});
  return true;
}

bool CS57UpdateReader::OnSignedSubfield(int32_t value, const SubfieldDefinition& definition) {
  (this->*m_current)(S57Subfield{definition, Pack(definition.label), value, nullptr});
  return true;
}

// The 64-bit number holds the whole unsigned range: 4294967295 stays positive here and Unsigned()
// gives it back unchanged. Negative values from the signed callback survive in the same way
// through Signed().
bool CS57UpdateReader::OnUnsignedSubfield(uint32_t value, const SubfieldDefinition& definition) {
  (this->*m_current)(S57Subfield{definition, Pack(definition.label), value, nullptr});
  return true;
}

void CS57UpdateReader::UnknownLabel(const S57Subfield& s) const {
  ThrowFormat("unknown field " + m_currentTag + ":" + s.definition.label);
}

// Gives the vector record under construction. It is null before the first VRID and again once an
// FRID has begun, so a geometry field in the wrong place is refused instead of altering an earlier
// record.
S57::CUpdateVRID& CS57UpdateReader::Vector(const char* tag) const {
  if (!m_vector) ThrowFormat(std::string(tag) + " field without associated geometry");
  return *m_vector;
}

S57::CUpdateFRID& CS57UpdateReader::Feature(const char* tag) const {
  if (!m_feature) ThrowFormat(std::string(tag) + " without associated primitive");
  return *m_feature;
}

void CS57UpdateReader::OnDSID(const S57Subfield& s) {
  switch (s.label) {
    case L("RCNM"):
      if (s.number != RecordDataSetId) ThrowFormat("DSID-RCNM must be '10'");
      break;
    case L("RCID"):
    case L("PROF"): break;
    default:
      // Labels not handled above go to the shared header code; a false result means that it does
      // not know the label either.
      if (!S57::StoreHeaderValue(m_update.header, "DSID", s, FileName())) UnknownLabel(s);
  }
}

void CS57UpdateReader::OnDSSI(const S57Subfield& s) {
  switch (s.label) {
    // DSTR restarts the sum, so it must precede the counts. With NOMR 1, NOCR 0, NOGR 5 and NOLR 7
    // the sum ends at 13.
    case L("DSTR"): m_recordSum = 0; break;
    case L("AALL"):
    case L("NALL"):
      (s.label == L("AALL") ? m_aall : m_nall) = static_cast<uint16_t>(s.number);
      S57::StoreHeaderValue(m_update.header, "DSSI", s, FileName());
      break;
    case L("NOMR"):
    case L("NOCR"):
    case L("NOGR"):
    case L("NOLR"): m_recordSum += s.Unsigned(); break;
    case L("NOIN"):
    case L("NOCN"):
    case L("NOED"):
    case L("NOFA"): break;
    default: UnknownLabel(s);
  }
}

void CS57UpdateReader::OnDSPM(const S57Subfield& s) {
  switch (s.label) {
    case L("RCNM"):
      if (s.number != RecordDataSetParameters) ThrowFormat("DSPM-RCNM must be '20'");
      break;
    case L("RCID"): break;
    case L("COMF"):
    case L("SOMF"):
      // Both factors are used as divisors, so zero is refused before it can be stored.
      if (s.Unsigned() == 0) ThrowFormat("DSPM " + s.definition.label + " is 0");
      (s.label == L("COMF") ? m_comf : m_somf) = s.Unsigned();
      // The factor is needed twice: in the member for scaling, and in the header through the
      // default branch.
      [[fallthrough]];
    default:
      if (!S57::StoreHeaderValue(m_update.header, "DSPM", s, FileName())) UnknownLabel(s);
  }
}

void CS57UpdateReader::OnVRID(const S57Subfield& s) {
  switch (s.label) {
    case L("RCNM"): {
      auto item = std::make_unique<S57::CUpdateVRID>();
      item->rcnm = static_cast<int>(s.number);
      // The raw pointer is taken before the move, which empties item. It stays valid as the list
      // grows, because m_update.items holds owning pointers and the record itself does not move.
      m_vector = item.get();
      // Only one kind of record is current at a time; without this, a stray feature field after a
      // VRID would change the previous feature.
      m_feature = nullptr;
      m_update.items.push_back(std::move(item));
      break;
    }
    case L("RCID"): Vector("VRID").rcid = s.Unsigned(); break;
    case L("RUIN"): Vector("VRID").ruin = static_cast<int>(s.number); break;
    case L("RVER"): Vector("VRID").rver = static_cast<int>(s.number); break;
    default: UnknownLabel(s);
  }
}

void CS57UpdateReader::OnSGCC(const S57Subfield& s) {
  S57::CUpdateVRID& v = Vector("SGCC");
  switch (s.label) {
    case L("CCUI"): v.ccui = static_cast<int>(s.number); break;
    case L("CCIX"): v.ccix = static_cast<int>(s.number); break;
    case L("CCNC"): v.ccnc = static_cast<int>(s.number); break;
    default: UnknownLabel(s);
  }
}

void CS57UpdateReader::OnSG2D(const S57Subfield& s) {
  S57::CUpdateVRID& v = Vector("SG2D");
  switch (s.label) {
    // YCOO comes first and is held until XCOO completes the pair. With a COMF of 10000000, a
    // stored 325000000 becomes 32.5.
    case L("YCOO"): m_y = static_cast<double>(s.Signed()) / m_comf; break;
    case L("XCOO"):
      m_x = static_cast<double>(s.Signed()) / m_comf;
      // The point is built as x, y, the reverse of the order in the file.
      v.coordinates2D.push_back(Cad::Point{m_x, m_y});
      break;
    default: UnknownLabel(s);
  }
}

void CS57UpdateReader::OnSG3D(const S57Subfield& s) {
  S57::CUpdateVRID& v = Vector("SG3D");
  switch (s.label) {
    case L("YCOO"): m_y = static_cast<double>(s.Signed()) / m_comf; break;
    case L("XCOO"): m_x = static_cast<double>(s.Signed()) / m_comf; break;
    // The third value closes the sounding and has its own factor: 125 with a SOMF of 10 gives
    // 12.5.
    case L("VE3D"):
      v.coordinates3D.push_back(S57::Sounding{m_x, m_y, static_cast<float>(s.Signed()) / static_cast<float>(m_somf)});
      break;
    default: UnknownLabel(s);
  }
}

void CS57UpdateReader::OnVRPC(const S57Subfield& s) {
  S57::CUpdateVRID& v = Vector("VRPC");
  switch (s.label) {
    case L("VPUI"): v.vpui = static_cast<int>(s.number); break;
    case L("VPIX"): v.vpix = static_cast<int>(s.number); break;
    case L("NVPT"): v.nvpt = static_cast<int>(s.number); break;
    default: UnknownLabel(s);
  }
}

void CS57UpdateReader::OnVRPT(const S57Subfield& s) {
  S57::CUpdateVRID& v = Vector("VRPT");
  switch (s.label) {
    case L("NAME"):
      if (!s.IsText() || s.text->size() != 5) ThrowFormat("VRPT-NAME must be 5 bytes");
      // The first byte is the record type and the next four the record id, low byte first. Bytes
      // 110, 1, 2, 0, 0 give rcnm 110 and rcid 1 + 2 * 256 = 513.
      m_vectorPointer.rcnm = uint8_t((*s.text)[0]);
      m_vectorPointer.rcid = BitsLittle(*s.text, 1, 4);
      break;
    case L("ORNT"): m_vectorPointer.ornt = static_cast<int>(s.number); break;
    case L("TOPI"): m_vectorPointer.topi = static_cast<int>(s.number); break;
    case L("USAG"): m_vectorPointer.usag = static_cast<int>(s.number); break;
    // MASK is the last subfield of a pointer, so the assembled element is appended here.
    // m_vectorPointer is not cleared afterwards; the next element overwrites it subfield by
    // subfield.
    case L("MASK"):
      m_vectorPointer.mask = static_cast<int>(s.number);
      v.pointers.push_back(m_vectorPointer);
      break;
    default: UnknownLabel(s);
  }
}

void CS57UpdateReader::OnFRID(const S57Subfield& s) {
  switch (s.label) {
    case L("RCNM"): {
      auto item = std::make_unique<S57::CUpdateFRID>();
      item->rcnm = static_cast<int>(s.number);
      m_feature = item.get();
      // Mirrors OnVRID: vector fields are refused until the next VRID.
      m_vector = nullptr;
      m_update.items.push_back(std::move(item));
      break;
    }
    case L("RCID"): Feature("FRID").rcid = s.Unsigned(); break;
    case L("PRIM"): Feature("FRID").prim = static_cast<int>(s.number); break;
    case L("OBJL"): Feature("FRID").objl = s.Unsigned(); break;
    case L("RUIN"): Feature("FRID").ruin = static_cast<int>(s.number); break;
    case L("RVER"): Feature("FRID").rver = static_cast<int>(s.number); break;
    case L("GRUP"): break;
    default: UnknownLabel(s);
  }
}

void CS57UpdateReader::OnFOID(const S57Subfield& s) {
  S57::CUpdateFRID& f = Feature("FOID");
  switch (s.label) {
    case L("AGEN"):
      // Records that the feature carried a FOID, which zero values in the three parts would not
      // show by themselves.
      f.hasObjectId = true;
      f.agen = static_cast<uint16_t>(s.number);
      break;
    case L("FIDN"): f.fidn = s.Unsigned(); break;
    case L("FIDS"): f.fids = static_cast<uint16_t>(s.number); break;
    default: UnknownLabel(s);
  }
}

void CS57UpdateReader::OnFFPC(const S57Subfield& s) {
  S57::CUpdateFRID& f = Feature("FFPC");
  switch (s.label) {
    case L("FFUI"): f.ffui = static_cast<int>(s.number); break;
    case L("FFIX"): f.ffix = static_cast<int>(s.number); break;
    case L("NFPT"): f.nfpt = static_cast<int>(s.number); break;
    default: UnknownLabel(s);
  }
}

void CS57UpdateReader::OnFFPT(const S57Subfield& s) {
  S57::CUpdateFRID& f = Feature("FFPT");
  switch (s.label) {
    case L("LNAM"):
      if (!s.IsText() || s.text->size() != 8) ThrowFormat("FOID must be constructed from 8 bytes of data");
      // The eight bytes split into 2, 4 and 2, each low byte first, so leading bytes 44, 1 give an
      // agen of 44 + 256 = 300.
      m_featurePointer.agen = static_cast<uint16_t>(BitsLittle(*s.text, 0, 2));
      m_featurePointer.fidn = BitsLittle(*s.text, 2, 4);
      m_featurePointer.fids = static_cast<uint16_t>(BitsLittle(*s.text, 6, 2));
      break;
    case L("RIND"): m_featurePointer.rind = static_cast<int>(s.number); break;
    // COMT completes the pointer, even when it is empty. Its bytes are stored as read, without
    // conversion to UTF-8.
    case L("COMT"):
      m_featurePointer.comt = s.IsText() ? *s.text : std::string();
      f.ffpt.push_back(m_featurePointer);
      break;
    default: UnknownLabel(s);
  }
}

void CS57UpdateReader::OnFSPC(const S57Subfield& s) {
  S57::CUpdateFRID& f = Feature("FSPC");
  switch (s.label) {
    case L("FSUI"): f.fsui = static_cast<int>(s.number); break;
    case L("FSIX"): f.fsix = static_cast<int>(s.number); break;
    case L("NSPT"): f.nspt = static_cast<int>(s.number); break;
    default: UnknownLabel(s);
  }
}

void CS57UpdateReader::OnFSPT(const S57Subfield& s) {
  S57::CUpdateFRID& f = Feature("FSPT");
  switch (s.label) {
    case L("NAME"):
      if (!s.IsText() || s.text->size() != 5) ThrowFormat("FSPT-NAME must be 5 bytes");
      m_spatialPointer.rcnm = uint8_t((*s.text)[0]);
      m_spatialPointer.rcid = BitsLittle(*s.text, 1, 4);
      break;
    case L("ORNT"): m_spatialPointer.ornt = static_cast<int>(s.number); break;
    case L("USAG"): m_spatialPointer.usag = static_cast<int>(s.number); break;
    // As in OnVRPT, the pointer is appended once its last subfield has arrived.
    case L("MASK"):
      m_spatialPointer.mask = static_cast<int>(s.number);
      f.fspt.push_back(m_spatialPointer);
      break;
    default: UnknownLabel(s);
  }
}

// Returns true when value should be stored, false when the caller must drop the attribute. The
// attribute code comes from m_attl, so ATTL has to be read before ATVL.
bool CS57UpdateReader::ConvertValue(const std::string& utf8, AttributeValue& value, int noteRemark,
                                    int noteRejected, uint32_t id) {
  // A lone 7F byte orders the attribute's deletion. It is caught before conversion and stored as
  // DeletedValue, keeping it distinct from an empty text.
  if (utf8 == "\x7f") {
    value = DeletedValue{};
    return true;
  }
  const int result = S57::ConvertAttributeValue(m_attl, value, utf8);
  if (result == S57::Converted) return true;
  // Results below 3 other than Converted still yield a usable value, which is kept with a remark;
  // from 3 upwards it is rejected.
  if (result < 3) {
    m_notes.push_back({noteRemark, id, static_cast<uint16_t>(m_attl), utf8});
    return true;
  }
  m_notes.push_back({noteRejected, id, static_cast<uint16_t>(m_attl), utf8});
  return false;
}

void CS57UpdateReader::OnATTV(const S57Subfield& s) {
  S57::CUpdateVRID& v = Vector("ATTV");
  switch (s.label) {
    case L("ATTL"): m_attl = static_cast<int>(s.number); break;
    case L("ATVL"): {
      // Nodes and edges share this field, so the record type set by VRID decides which kind of
      // note is written.
      const bool edge = v.rcnm == RecordEdge;
      AttributeValue value;
      if (ConvertValue(latin1_to_utf8(s.IsText() ? *s.text : std::string()), value,
                       edge ? S57ConversionNote::EdgeValueRemark : S57ConversionNote::NodeValueRemark,
                       edge ? S57ConversionNote::EdgeValueRejected : S57ConversionNote::NodeValueRejected, v.rcid))
        v.attributes.emplace_back(m_attl, std::move(value));
      break;
    }
    default: UnknownLabel(s);
  }
}

void CS57UpdateReader::OnATTF(const S57Subfield& s) {
  S57::CUpdateFRID& f = Feature("ATTF");
  switch (s.label) {
    case L("ATTL"): m_attl = static_cast<int>(s.number); break;
    case L("ATVL"): {
      AttributeValue value;
      if (ConvertValue(latin1_to_utf8(s.IsText() ? *s.text : std::string()), value,
                       S57ConversionNote::FeatureValueRemark, S57ConversionNote::FeatureValueRejected, f.rcid))
        f.attf.emplace_back(m_attl, std::move(value));
      break;
    }
    default: UnknownLabel(s);
  }
}

void CS57UpdateReader::OnNATF(const S57Subfield& s) {
  S57::CUpdateFRID& f = Feature("NATF");
  switch (s.label) {
    case L("ATTL"): m_attl = static_cast<int>(s.number); break;
    case L("ATVL"): {
      const std::string raw = s.IsText() ? *s.text : std::string();
      std::string utf8;
      // The lexical level comes from NALL in DSSI, so that field must be read before any NATF.
      if (m_nall == 2) {
        // The deletion mark is two bytes in UCS-2. The explicit length is needed because the
        // literal would otherwise end at its zero byte. It is reduced to the one-byte form
        // ConvertValue tests for.
        if (raw == std::string("\x7f\x00", 2)) {
          utf8 = "\x7f";
        } else if (!S57::Ucs2ToUtf8(raw, utf8)) {
          // Undecodable text stops the read, unlike a decoded value that merely fails conversion,
          // which is noted and skipped.
          ThrowFormat("invalid UCS-2 text in NATF of feature record " + std::to_string(f.rcid));
        }
      } else {
        utf8 = latin1_to_utf8(raw);
      }
      AttributeValue value;
      if (ConvertValue(utf8, value, S57ConversionNote::FeatureValueRemark, S57ConversionNote::FeatureValueRejected, f.rcid))
        f.natf.emplace_back(m_attl, std::move(value));
      break;
    }
    default: UnknownLabel(s);
  }
}

// Serves both ARCC and AR2D. Known arc subfields are accepted and dropped, leaving the current
// record and the held coordinates untouched, but an unknown label still raises an error.
void CS57UpdateReader::OnArc(const S57Subfield& s) {
  switch (s.label) {
    case L("ATYP"):
    case L("SURF"):
    case L("ORDR"):
    case L("RESO"):
    case L("FPMF"):
    case L("STPT"):
    case L("CTPT"):
    case L("ENPT"):
    case L("YCOO"):
    case L("XCOO"): break;
    default: UnknownLabel(s);
  }
}

}  // namespace Vyk

#pragma once
// Reader of an S-57 update file into a Vyk::S57::CUpdate: its header values and one update
// item per vector and feature record, in file order. Update files carry no DSPM record, so the
// coordinate factor comes from the base cell (SetCoordinateFactor); a DSPM in the file
// overrides it.
//
// Attribute texts: Latin-1 (NATF under NALL 2: UCS-2) to UTF-8; the single character 0x7F
// (the S-57 delete marker) becomes DeletedValue; any other text is converted by the
// catalogue's value type and kept when it converts (a remark is noted), dropped and noted when
// it does not.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ISO8211Reader.h"
#include "S57Enumerations.h"
#include "S57Reader.h"
#include "S57Subfield.h"
#include "Update.h"

namespace Vyk {

class CS57UpdateReader : public CISO8211Reader, public CS57Enumerations {
 public:
  // update receives the header and the items; not owned.
  explicit CS57UpdateReader(S57::CUpdate& update);

  // The base cell's COMF (header code 64110), before Read. 0 is ignored.
  void SetCoordinateFactor(uint32_t comf);

  bool OnField(const std::string& tag) override;
  bool OnStringSubfield(const std::string& value, int typeId, const SubfieldDefinition& definition) override;
  bool OnSignedSubfield(int32_t value, const SubfieldDefinition& definition) override;
  bool OnUnsignedSubfield(uint32_t value, const SubfieldDefinition& definition) override;

  // Remarks on attribute values (kinds as S57ConversionNote: 3/5 node, 7/8 edge, 4/6 feature).
  const std::vector<S57ConversionNote>& Notes() const { return m_notes; }

 private:
  using Handler = void (CS57UpdateReader::*)(const S57Subfield&);
  [[noreturn]] void UnknownLabel(const S57Subfield& s) const;
  S57::CUpdateVRID& Vector(const char* tag) const;
  S57::CUpdateFRID& Feature(const char* tag) const;
  // False when the text is dropped.
  bool ConvertValue(const std::string& utf8, AttributeValue& value, int noteRemark, int noteRejected, uint32_t id);

  void OnDSID(const S57Subfield& s);
  void OnDSSI(const S57Subfield& s);
  void OnDSPM(const S57Subfield& s);
  void OnVRID(const S57Subfield& s);
  void OnSGCC(const S57Subfield& s);
  void OnSG2D(const S57Subfield& s);
  void OnSG3D(const S57Subfield& s);
  void OnVRPC(const S57Subfield& s);
  void OnVRPT(const S57Subfield& s);
  void OnFRID(const S57Subfield& s);
  void OnFOID(const S57Subfield& s);
  void OnFFPC(const S57Subfield& s);
  void OnFFPT(const S57Subfield& s);
  void OnFSPC(const S57Subfield& s);
  void OnFSPT(const S57Subfield& s);
  void OnATTV(const S57Subfield& s);
  void OnATTF(const S57Subfield& s);
  void OnNATF(const S57Subfield& s);
  void OnArc(const S57Subfield& s);

  S57::CUpdate& m_update;
  std::unordered_map<uint32_t, Handler> m_handlers;
  Handler m_current = nullptr;
  std::string m_currentTag;
  S57::CUpdateVRID* m_vector = nullptr;
  S57::CUpdateFRID* m_feature = nullptr;
  uint32_t m_comf = 10000000;
  uint32_t m_somf = 10;
  uint16_t m_aall = 0;
  uint16_t m_nall = 0;
  std::vector<S57ConversionNote> m_notes;

  // Values of the record being read, kept across its subfields.
  uint64_t m_recordSum = 0;
  int m_attl = 0;
  double m_y = 0.0;
  double m_x = 0.0;
  S57::VectorPointer m_vectorPointer;
  S57::FeaturePointer m_featurePointer;
  S57::SpatialPointer m_spatialPointer;
};

}  // namespace Vyk

#pragma once
// Reads only the data set header of an S-57 file (DSID, DSSI, DSPM) into a cell's header
// values, and stops at the first other field (the first vector or feature record), so the cell
// import can compare editions and updates without reading whole cells. Update files (EXPP 2)
// are read like base cells; no value is checked.
//
// Stores the same codes as the base cell reader, except DSID RCNM and RCID (64001, 64002) and
// DSTR (64050).

#include <cstdint>
#include <string>

#include "Cell.h"
#include "ISO8211Reader.h"
#include "S57Enumerations.h"
#include "S57Subfield.h"

namespace Vyk {

class CS57HeaderReader : public CISO8211Reader, public CS57Enumerations {
 public:
  // Posts "FILE_READ_S57_HEADER". cell receives the values; not owned.
  explicit CS57HeaderReader(S57::CCell& cell);

  bool OnField(const std::string& tag) override;
  bool OnStringSubfield(const std::string& value, int typeId, const SubfieldDefinition& definition) override;
  bool OnSignedSubfield(int32_t value, const SubfieldDefinition& definition) override;
  bool OnUnsignedSubfield(uint32_t value, const SubfieldDefinition& definition) override;

 private:
  void Handle(const S57Subfield& subfield);

  S57::CCell& m_cell;
  uint32_t m_field = 0;  // packed tag of the current field
  std::string m_tag;
  uint64_t m_recordSum = 0;
};

}  // namespace Vyk

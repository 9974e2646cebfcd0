/*
 * Turns the subfields of the three header fields into header values of the cell. OnField remembers
 * the current field and refuses any other, and the three subfield callbacks bring text and numbers
 * into one form for Handle. Along the way the DSSI record counts are summed, and NOFA, which
 * follows them, sizes the cell's storage.
 */
#include "S57HeaderReader.h"

#include <algorithm>

#include "Notifier.h"
#include "S57HeaderValues.h"

namespace Vyk {

namespace {
constexpr uint32_t L(const char* label) { return CS57Enumerations::Pack(label); }
constexpr uint64_t MaxReservedFeatures = 1u << 20;
}  // namespace

CS57HeaderReader::CS57HeaderReader(S57::CCell& cell) : m_cell(cell) {
  CNotification notification(NotificationInfo, "FILE_READ_S57_HEADER", std::string());
  notification.arguments.clear();
  CNotifier::Instance().Post(notification);
}

bool CS57HeaderReader::OnField(const std::string& tag) {
  m_field = Pack(tag);
  m_tag = tag;
  return m_field == L("DSID") || m_field == L("DSSI") || m_field == L("DSPM");
}

bool CS57HeaderReader::OnStringSubfield(const std::string& value, int, const SubfieldDefinition& definition) {
  Handle(S57Subfield{definition, Pack(definition.label), 0, &value});
  return true;
}

bool CS57HeaderReader::OnSignedSubfield(int32_t value, const SubfieldDefinition& definition) {
  Handle(S57Subfield{definition, Pack(definition.label), value, nullptr});
  return true;
}

bool CS57HeaderReader::OnUnsignedSubfield(uint32_t value, const SubfieldDefinition& definition) {
  Handle(S57Subfield{definition, Pack(definition.label), value, nullptr});
  return true;
}

void CS57HeaderReader::Handle(const S57Subfield& s) {
  if ((m_field == L("DSID") || m_field == L("DSPM")) && (s.label == L("RCNM") || s.label == L("RCID"))) return;
  if (m_field == L("DSSI")) {
    if (s.label == L("DSTR")) {
      // DSTR opens the DSSI field, so the sum restarts here; returning keeps the value out of the
      // header.
      m_recordSum = 0;
      return;
    }
    if (s.label == L("NOMR") || s.label == L("NOCR") || s.label == L("NOGR") || s.label == L("NOLR"))
      m_recordSum += s.Unsigned();
  }
  if (!S57::StoreHeaderValue(m_cell.Header(), m_tag.c_str(), s, FileName()))
    ThrowFormat("unknown field " + m_tag + ":" + s.definition.label);
  // Runs once the four counts are in: 100 + 20 + 3000 + 5 reserves 3125, and a sum above 1048576
  // is cut to that.
  if (m_field == L("DSSI") && s.label == L("NOFA"))
    m_cell.Reserve(static_cast<std::size_t>(std::min(m_recordSum, uint64_t(MaxReservedFeatures))));
}

}  // namespace Vyk

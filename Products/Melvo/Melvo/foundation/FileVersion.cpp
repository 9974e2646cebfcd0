#include "FileVersion.h"

#include <cstdio>
#include <cstring>

namespace Vyk {

namespace {

std::string VersionText(const uint16_t* parts) {
  char text[32];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", parts[0], parts[1], parts[2], parts[3]);
  return text;
}

// The value of `name` in the record; empty when the record has none.
std::string RecordValue(const DynLib::sModuleVersion& v, const std::string& name) {
  if (name == "FileVersion") return VersionText(v.fileVersion);
  if (name == "ProductVersion") return VersionText(v.productVersion);
  return DynLib::ModuleVersionText(v, name);  // empty for names the record does not carry
}

const uint16_t kNoVersion[4] = {0, 0, 0, 0};

}  // namespace

CFileVersion::CFileVersion(const std::string& path, const std::string& preferredTranslation) {
  DynLib::sModuleVersion v;
  if (DynLib::FindModuleVersion(path, v)) m_block = v;
  // The preferred translation is the only one to try; without one, the record's own.
  if (!preferredTranslation.empty())
    m_translations.push_back(preferredTranslation);
  else if (m_block)
    m_translations.emplace_back(m_block->translation);
}

std::string CFileVersion::QueryValue(const std::string& name) {
  if (!m_block) return {};
  for (std::size_t i = 0; i < m_translations.size(); ++i) {
    if (m_translations[i] != m_block->translation) continue;
    std::string value = RecordValue(*m_block, name);
    if (value.empty()) continue;
    if (i > 0) m_translations = {m_translations[i]};
    return value;
  }
  return {};
}

const uint16_t* CFileVersion::FileVersionParts() const { return m_block ? m_block->fileVersion : kNoVersion; }

}  // namespace Vyk

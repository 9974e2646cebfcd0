/*
 * Keeps a table of keys with one translated text each, filled from language files made of
 * "[Language.lng]" sections. The keys come from the caller's array or from the English section of
 * the main file. Changing the language overwrites the texts in place, reading the user file after
 * the main file so that its texts win. m_keys and m_translations run in parallel, and an id is the
 * position in them plus m_base. A text can be saved to the user file, and the keys can be written
 * out as C headers.
 */
#include "StrLib.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "IniFile.h"
#include "ReplaceFile.h"
#include "TextFileWrapper.h"
#include "UserInterface.h"

namespace {

constexpr char kEnglish[] = "English";

// The caller owns the result and frees it with delete[], as the destructor does for the tables.
char* Copy(std::string_view text) {
  char* s = new char[text.size() + 1];
  std::memcpy(s, text.data(), text.size());
  s[text.size()] = 0;
  return s;
}

// At most `limit` bytes of UTF-8 text, never ending inside a character.
std::string_view CutAtCharacter(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte left out. If it is a continuation byte (10xxxxxx), the cut would
  // split a character, so end moves back to that character's lead byte. With limit 200 and a
  // two-byte character at 199 and 200, the result has 199 bytes.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The lines of a language file (see the header comment).
std::vector<std::string_view> Lines(std::string_view text) {
  // The views point into the caller's text, which must outlive them.
  std::vector<std::string_view> lines;
  // One CR anywhere makes CR the line end for the whole file; a lone LF is then ordinary text.
  const bool crEnds = text.find('\r') != std::string_view::npos;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (crEnds ? text[i] == '\r' : text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (crEnds && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  return lines;  // text after the last line end is ignored
}

bool ReadFile(const char* file, std::string& text) {
  CTextFileWrapper wrapper;
  unsigned char* bytes = nullptr;
  int size = 0;
  if (!file || !wrapper.CheckAndReadFileFromDisk(file, bytes, size)) return false;
  text.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  return true;
}

}  // namespace

// The main file's name is copied, but the user file's is kept as the caller's pointer, so that
// string must outlive this object. When strings is given, the main file supplies languages and
// translations but no keys.
CStrLib::CStrLib(const char** strings, const char* mainFile, const char* language, int base, const char* userFile)
    : m_userFile(userFile), m_mainFile(mainFile ? Copy(mainFile) : nullptr), m_base(base) {
  if (strings) FillEntries(0, strings);
  else if (mainFile) ReadSection(mainFile, kEnglish, 1);
  if (mainFile) {
    ReadLanguages();
    SetLanguageByText(language ? language : kEnglish);
  }
}

CStrLib::~CStrLib() {
  for (char* k : m_keys) delete[] k;
  for (char* t : m_translations) delete[] t;
  DelLanguages();
  delete[] m_mainFile;
}

// The target must hold kTextSize + 1 bytes, the size each translation buffer is allocated with.
// Longer text is cut.
void CStrLib::CopyText(char* to, const std::string& text) {
  const std::string_view cut = CutAtCharacter(text, kTextSize);
  std::memcpy(to, cut.data(), cut.size());
  to[cut.size()] = 0;
}

// The array must end with a null pointer. Each text starts out as its own translation until a
// language file supplies another.
void CStrLib::FillEntries(int, const char** strings) {
  if (!strings) return;
  for (const char** s = strings; *s; ++s) {
    m_keys.push_back(Copy(*s));
    char* t = new char[kTextSize + 1];
    CopyText(t, *s);
    m_translations.push_back(t);
  }
}

// Adding a known key changes nothing and returns its present id. With m_base 100 and two entries,
// a new key gets id 102.
int CStrLib::AddEntry(const char* key) {
  if (!key) return -1;
  const int existing = FindEntryID(key);
  if (existing >= 0) return existing;
  m_keys.push_back(Copy(key));
  char* t = new char[kTextSize + 1];
  CopyText(t, key);
  m_translations.push_back(t);
  return GetCount() - 1 + m_base;
}

int CStrLib::FindEntryID(const std::string& key) const {
  for (std::size_t i = 0; i < m_keys.size(); ++i)
    if (key == m_keys[i]) return static_cast<int>(i) + m_base;
  return -1;
}

// An unknown key comes back as the caller's own pointer, so a text without an entry is still
// shown, untranslated.
const char* CStrLib::FindEntry(const char* key) const {
  if (!key) return key;
  const int id = FindEntryID(key);
  return id < 0 ? key : m_translations[static_cast<std::size_t>(id - m_base)];
}

// Needs at least one entry, since std::clamp must not get an upper bound below the lower one;
// callers test m_keys first. With m_base 100 and three entries, id 99 gives position 0 and id 500
// gives position 2.
int CStrLib::Clamp(int id) const {
  const int position = id - m_base;
  return std::clamp(position, 0, GetCount() - 1);
}

const char* CStrLib::GetEntry(int id) const {
  return m_keys.empty() ? "NO ENTRIES FOUND" : m_keys[static_cast<std::size_t>(Clamp(id))];
}

const char* CStrLib::operator[](int id) const {
  return m_keys.empty() ? "STRINGTABLE NOT CREATED" : m_translations[static_cast<std::size_t>(Clamp(id))];
}

// Points into the table itself, not at a copy, so do not keep it while entries are being added.
char** CStrLib::GetStringList(int id) {
  return m_keys.empty() ? nullptr : &m_translations[static_cast<std::size_t>(Clamp(id))];
}

void CStrLib::SetTranslationByID(const char* text, int id) {
  if (m_keys.empty() || !text) return;
  CopyText(m_translations[static_cast<std::size_t>(Clamp(id))], text);
}

void CStrLib::DeleteBackSlash(std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Zero means "no known escape", which works because none of the escapes decodes to zero.
    char decoded = 0;
    if (i + 1 < text.size()) {
      switch (text[i + 1]) {
        case 'a': decoded = 7; break;
        case 'b': decoded = 8; break;
        case 'f': decoded = 12; break;
        case 'n': decoded = 10; break;
        case 'r': decoded = 13; break;
        case 't': decoded = 9; break;
        case 'v': decoded = 11; break;
        case '\'': decoded = '\''; break;
        case '"': decoded = '"'; break;
        case '\\': decoded = '\\'; break;
        default: break;
      }
    }
    // An unknown escape or a backslash at the very end stops the decoding for good. In a\tb\qc\n
    // the \t becomes a tab, while \qc\n is appended unchanged, its \n included.
    if (!decoded) break;  // the rest stays as it is
    out += decoded;
    ++i;
  }
  out.append(text, i, std::string::npos);
  text.swap(out);
}

// Produces only escapes that DeleteBackSlash knows, so a saved text reads back the same.
std::string CStrLib::AddBackSlash(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 7: out += "\\a"; break;
      case 8: out += "\\b"; break;
      case 11: out += "\\v"; break;
      case 12: out += "\\f"; break;
      default: out += c; break;
    }
  }
  return out;
}

void CStrLib::FindAndSetEntry(const std::string& value, const std::string& key) {
  const int id = FindEntryID(key);
  if (id < 0) return;
  const auto first = value.find('"');
  // A value without quotes leaves the present translation as it was.
  if (first == std::string::npos) return;
  const auto last = value.rfind('"');
  // Taking the last quote lets escaped quotes stand inside the text: "Say \"hi\"" gives Say "hi".
  // A single quote mark gives an empty text.
  std::string text = value.substr(first + 1, last > first ? last - first - 1 : 0);
  DeleteBackSlash(text);
  CopyText(m_translations[static_cast<std::size_t>(id - m_base)], text);
}

// With addEntries set, only the keys are taken and the values are ignored. Otherwise known keys
// get their texts, and unknown ones are skipped.
void CStrLib::ReadSection(const char* file, const char* language, int addEntries) {
  if (!file || !language) return;
  std::string text;
  if (!ReadFile(file, text)) return;
  const std::string header = std::string("[") + language + ".lng]";
  bool inside = false;
  for (std::string_view line : Lines(text)) {
    if (!inside) {
      // The header must fill the whole line, since blanks around it are not trimmed; letter case
      // does not matter.
      inside = EqualNoCase(line, header);
      continue;
    }
    // The next language header ends the reading, so a later section of the same name is not used.
    if (line.find('[') != std::string_view::npos && line.find(".lng]") != std::string_view::npos) break;
    const auto separator = line.find_first_of("=,");
    if (separator == std::string_view::npos) continue;
    // The key ends at the first blank, tab, '=' or ',', which drops the blank that SaveBbuString
    // puts before the '='.
    const std::string key(line.substr(0, line.find_first_of(" \t=,")));
    const std::string value(line.substr(separator + 1));
    if (addEntries) AddEntry(key.c_str());
    else FindAndSetEntry(value, key);
  }
}

void CStrLib::ReadLanguages() {
  // English goes in first, so it has index 0 even when no file names it.
  AddLanguage(kEnglish);
  if (m_mainFile) ReadLanguages(m_mainFile);
  if (m_userFile) ReadLanguages(m_userFile);
}

void CStrLib::ReadLanguages(const char* file) {
  std::string text;
  if (!ReadFile(file, text)) return;
  for (std::string_view line : Lines(text)) {
    const auto open = line.find('[');
    if (open == std::string_view::npos) continue;
    // Searching from open + 2 demands a name of at least one character; "[.lng]" is passed over.
    const auto close = line.find(".lng]", open + 2);
    if (close == std::string_view::npos) continue;
    AddLanguage(std::string(line.substr(open + 1, close - open - 1)));
  }
}

void CStrLib::AddLanguage(const std::string& language) {
  for (const char* l : m_languages)
    if (language == l) return;
  m_languages.push_back(Copy(language));
}

void CStrLib::DelLanguages() {
  for (char* l : m_languages) delete[] l;
  m_languages.clear();
}

void CStrLib::SetLanguageByID(int index) {
  if (index < 0 || index >= GetnLanguages()) return;
  const std::string language = m_languages[static_cast<std::size_t>(index)];
  SetLanguageByText(language.c_str());
}

// English is loaded first as a fallback, so a key the chosen language lacks shows its English
// text. The order is main file, then user file, for each language; swapping them would let the
// main file override the user's texts.
void CStrLib::SetLanguageByText(const char* language) {
  if (!m_mainFile || !language) return;
  ReadSection(m_mainFile, kEnglish, 0);
  if (m_userFile) ReadSection(m_userFile, kEnglish, 0);
  if (std::strcmp(language, kEnglish) != 0) {
    ReadSection(m_mainFile, language, 0);
    if (m_userFile) ReadSection(m_userFile, language, 0);
  }
}

// The position counts from 0, without m_base. Having nothing to save, or an index out of range,
// counts as success; false means the write failed and the user was told. The text in memory does
// not change.
bool CStrLib::SaveBbuString(int languageIndex, const char* text, int position) {
  if (!m_userFile || m_keys.empty() || !text) return true;
  if (languageIndex < 0 || languageIndex >= GetnLanguages() || position < 0 || position >= GetCount()) return true;
  const std::string section = std::string(m_languages[static_cast<std::size_t>(languageIndex)]) + ".lng";
  // Together with the blank before the value this gives lines like KEY = "text". WriteIniString
  // trims keys before comparing them, so the blank does not prevent a match.
  const std::string key = std::string(m_keys[static_cast<std::size_t>(position)]) + " ";
  const std::string value = " \"" + AddBackSlash(text) + "\"";
  std::string error;
  if (!Vyk::Translate::WriteIniString(m_userFile, section, key, value, error)) {
    Vyk::Ui::Message(error, "ERROR", Vyk::Ui::MessageKind::Error);
    return false;
  }
  return true;
}

namespace {

// Callers add their own '/', so "out" and "out//" lead to the same path.
std::string FolderOf(const char* folder) {
  std::string f = folder ? folder : "";
  while (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  return f;
}

// One line cut to 200 bytes (at a character boundary), ended by CR LF.
void AddLine(std::string& out, const std::string& line) {
  out += CutAtCharacter(line, 200);
  out += "\r\n";
}

bool Write(const std::string& path, const std::string& bytes) {
  std::string error;
  if (Vyk::ReplaceFileContent(path, bytes, error) == Vyk::FileIoResult::Ok) return true;
  Vyk::Ui::Message("Problem creating : " + path, "ERROR", Vyk::Ui::MessageKind::Error);
  return false;
}

}  // namespace

bool CStrLib::MakeHeader(const char* folder, const char* name) {
  const std::string n = name ? name : "";
  const std::string path = FolderOf(folder) + "/" + n + "_ids.h";
  std::string out;
  AddLine(out, "// File automatically created using :");
  AddLine(out, "// CStrLib::MakeHeader NON-UNICODE - RELEASE");
  AddLine(out, "// DO NOT MODIFY DIRECTLY");
  AddLine(out, "");
  AddLine(out, "const TCHAR* g_" + n + "StringTable[];");
  AddLine(out, "");
  // The numbers are plain positions from 0, in the order MakeArray lists the keys, so both files
  // must be made from the same table.
  for (std::size_t i = 0; i < m_keys.size(); ++i) AddLine(out, "#define " + std::string(m_keys[i]) + " " + std::to_string(i));
  return Write(path, out);
}

bool CStrLib::MakeArray(const char* folder, const char* name) {
  const std::string n = name ? name : "";
  const std::string path = FolderOf(folder) + "/" + n + "_ids_c.h";
  std::string out;
  AddLine(out, "// File automatically created using :");
  AddLine(out, "// CStrLib::MakeArray NON-UNICODE - RELEASE");
  AddLine(out, "// DO NOT MODIFY DIRECTLY");
  AddLine(out, "");
  AddLine(out, "// Use this variable for constructing a CStrLib object");
  AddLine(out, "const TCHAR* g_" + n + "StringTable[] =");
  AddLine(out, "{");
  for (const char* key : m_keys) AddLine(out, "\t_T(\"" + std::string(key) + "\"),");
  // FillEntries stops at this null pointer when the array is passed to the constructor.
  AddLine(out, "\tNULL");
  AddLine(out, "};");
  return Write(path, out);
}

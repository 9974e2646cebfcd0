/*
 * Loads S-52 presentation data into a library of palettes, symbols, patterns and line styles, and
 * into look-up tables of drawing rules. ReadDai cuts a file into tagged fields and sends each to
 * the handler registered for its tag; Read takes comma-separated rule lines and feeds them through
 * the same attribute and instruction parsers. Handlers hand context on through members such as the
 * current palette, rule key, symbol, raster, colour letters and pen, so the order of fields
 * matters. Rules first hold symbol, pattern and line style names, which ResolveRules turns into
 * table positions once the definitions are loaded.
 */
#include "IHOReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <boost/tokenizer.hpp>

#include "Catalog.h"
#include "FileException.h"
#include "Notifier.h"
#include "SymbolizationRegistry.h"

namespace Vyk {

namespace {

// The ASCII unit separator, which ends the variable-length parts of a field. ParseRuleLine also
// puts it in place of '|' so that both formats can share AttributeCombination.
constexpr char kUnitTerminator = '\x1F';

// A number in a field that does not convert.
class BadNumber : public std::runtime_error {
 public:
  // A type of its own because callers treat it differently from other errors: the file readers
  // report it as a bad lexical cast, and ParseRuleLine falls back to a default for the priority
  // and the viewing group.
  explicit BadNumber(std::string_view text) : std::runtime_error("bad number '" + std::string(text) + "'") {}
};

// A field that cannot be read; the message becomes part of the file's FormatError.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The result is a view into the argument's characters, so it must not outlive them.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The whole text has to be one number, apart from blanks around it: " +12 " gives 12, while "",
// "12a" and "3000000000" throw. The exception carries the untrimmed text.
int32_t ToInt(std::string_view text) {
  std::string_view t = Trim(text);
  // std::from_chars accepts a leading minus but not a plus.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) throw BadNumber(text);
  return value;
}

double ToReal(std::string_view text) {
  std::string_view t = Trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // std::from_chars also reads "inf" and "nan" as doubles, so the finite check is what keeps them
  // out of colours and offsets.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) throw BadNumber(text);
  return value;
}

int Digit(char c) {
  if (c < '0' || c > '9') throw BadNumber(std::string_view(&c, 1));
  return c - '0';
}

// Characters from..to-1 of a fixed-layout field; a field too short for them is a syntax error.
std::string_view Columns(std::string_view data, std::size_t from, std::size_t to) {
  if (data.size() < to) throw FieldError("field too short: " + std::to_string(data.size()) + " characters, " +
                                         std::to_string(to) + " needed");
  return data.substr(from, to - from);
}

std::string UpToUnit(std::string_view data) { return std::string(data.substr(0, data.find(kUnitTerminator))); }

// Packs the four characters with the first in the highest byte, so "CCIE" becomes 0x43434945. The
// step through unsigned char keeps a byte above 0x7F from being sign-extended over the others. The
// tag must have at least four characters.
uint32_t TagValue(const char* tag) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(tag[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(tag[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(tag[2])) << 8) | static_cast<uint32_t>(static_cast<unsigned char>(tag[3]));
}

bool Printable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// Splits at commas outside apostrophes, so a literal text may hold a comma.
std::vector<std::string> SplitArguments(std::string_view text) {
  // Starting with one element means the result is never empty, so callers may read element 0
  // unchecked. The apostrophes stay in the text: 'A,B',1 splits into 'A,B' and 1.
  std::vector<std::string> arguments(1);
  bool quoted = false;
  for (const char c : text) {
    if (c == '\'') quoted = !quoted;
    if (c == ',' && !quoted)
      arguments.emplace_back();
    else
      arguments.back() += c;
  }
  return arguments;
}

std::string StripEnds(const std::string& text) {
  // Just the length is checked, not which characters are removed; the caller looks at the opening
  // quote where it matters.
  if (text.size() < 2) throw FieldError("argument too short: '" + text + "'");
  return text.substr(1, text.size() - 2);
}

// 0 stands for an acronym the catalogue does not have, so callers test for 0 instead of catching
// an exception.
int32_t AttributeCode(const std::string& acronym) {
  const S57::CCatalog& catalog = *S57::CCatalog::Instance();
  const auto it = catalog.FindAttribute(acronym);
  return it == catalog.attributes.end() ? 0 : static_cast<int32_t>(it->first);
}

// The files of a folder in name order.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) entries.push_back(entry.path().string());
  // A directory iterator gives no particular order. Sorting makes the load order repeatable, which
  // matters because a later definition of a symbol or colour replaces an earlier one.
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::string ReadWholeFile(const std::string& path) {
  // Binary mode keeps carriage returns and control characters as they are in the file; the field
  // parser relies on both.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw File::OpenReadError(path);
  std::string buffer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw File::OpenReadError(path);
  return buffer;
}

// A path that exists; OpenReadError otherwise.
bool IsFolder(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) throw File::OpenReadError(path);
  return std::filesystem::is_directory(status);
}

}  // namespace

// Keeps the colour converter for the life of the reader, so its matrix and curves are computed
// once and not for each colour.
struct CIHOReader::Converter {
  CCieConverter cie;
};

CIHOReader::CIHOReader(CPresentationLibrary& library, CLookupTables& tables)
    : m_library(library), m_tables(tables), m_converter(std::make_unique<Converter>()) {
  BuildFieldTable();
}

// Prepares the reader for Read, whose lines name neither primitive nor display style; both are
// fixed here for all of them. The palettes must already be loaded, since instructions store a
// colour as its position in a palette, here the first one.
CIHOReader::CIHOReader(CPresentationLibrary& library, CLookupTables& tables, int primitive, const std::string& styleName)
    : CIHOReader(library, tables) {
  if (library.palettes.empty()) throw std::runtime_error("CIHOReader: no palettes available");
  m_primitive = primitive;
  m_key.style = CDisplayStyleList::Instance().FindOrAppend(styleName);
  m_palette = &library.palettes[0];
}

// Defined here, where Converter is a complete type, because the owning pointer needs that to
// delete it.
CIHOReader::~CIHOReader() = default;

// A tag mapped to Ignore is known but has no effect, whereas a tag absent from this list makes
// ReadDaiFile reject the file. The colour reference and vector tags of line styles, patterns and
// symbols share handlers, which work on whatever definition is current.
void CIHOReader::BuildFieldTable() {
  const struct {
    const char* tag;
    Handler handler;
  } fields[] = {
      {"****", &CIHOReader::Ignore},
      {"0001", &CIHOReader::Ignore},
      {"CCIE", &CIHOReader::ColourDefinition},
      {"COLS", &CIHOReader::ColourTable},
      {"LBID", &CIHOReader::Ignore},
      {"LUPT", &CIHOReader::LookupEntry},
      {"ATTC", &CIHOReader::AttributeCombination},
      {"INST", &CIHOReader::Instructions},
      {"DISC", &CIHOReader::DisplayCategoryField},
      {"LUCM", &CIHOReader::ViewingGroup},
      {"LNST", &CIHOReader::Ignore},
      {"LIND", &CIHOReader::LineStyleDefinition},
      {"LXPO", &CIHOReader::Ignore},
      {"LCRF", &CIHOReader::ColourReferences},
      {"LVCT", &CIHOReader::VectorInstructions},
      {"PATT", &CIHOReader::Ignore},
      {"PATD", &CIHOReader::PatternDefinition},
      {"PXPO", &CIHOReader::Ignore},
      {"PCRF", &CIHOReader::ColourReferences},
      {"PVCT", &CIHOReader::VectorInstructions},
      {"PBTM", &CIHOReader::Ignore},  // bitmap rows of raster patterns, which are not kept
      {"SYMB", &CIHOReader::Ignore},
      {"SYMD", &CIHOReader::SymbolDefinition},
      {"SXPO", &CIHOReader::Ignore},
      {"SCRF", &CIHOReader::ColourReferences},
      {"SVCT", &CIHOReader::VectorInstructions},
      {"SBTM", &CIHOReader::BitmapRow},
      {"CREF", &CIHOReader::ColourReferences},
      {"EXPO", &CIHOReader::Ignore},
      {"VECT", &CIHOReader::VectorInstructions},
  };
  for (const auto& field : fields) m_fields[TagValue(field.tag)] = field.handler;
}

// --- reading ------------------------------------------------------------------------------------

void CIHOReader::ReadDai(const std::string& path, bool deferResolution) {
  NotifyStep("FILE_READ_IHODAI", path);
  if (IsFolder(path)) {
    // An entry may itself be a folder, in which case the call descends into it.
    for (const std::string& entry : FolderEntries(path)) ReadDai(entry, false);
    return;
  }
  ReadDaiFile(path);
  // A caller that defers this can load definitions from further files first. Until the rules are
  // resolved, their symbol, pattern and line style names have no positions.
  if (!deferResolution) ResolveRules();
}

void CIHOReader::ReadDaiFile(const std::string& path) {
  m_fileName = path;
  // Each file starts on the first loaded palette, so a file without a colour table can still refer
  // to colours read earlier. With no palette at all the pointer is null and CurrentPalette throws.
  m_palette = m_library.palettes.empty() ? nullptr : &m_library.palettes[0];
  const std::string buffer = ReadWholeFile(path);
  const std::size_t size = buffer.size();
  std::size_t pos = 0;
  long field = 0;
  while (pos < size) {
    std::size_t lineEnd = buffer.find_first_of("\r\n", pos);
    if (lineEnd == std::string::npos) lineEnd = size;
    if (buffer[pos] == ';') {  // a comment line
      pos = lineEnd;
      while (pos < size && !Printable(static_cast<unsigned char>(buffer[pos]))) ++pos;
      continue;
    }
    ++field;
    // Only a last line without a whole tag is an unexpected end; a shorter line elsewhere
    // (a blank first line) is read as a tag and fails as an unknown field.
    if (size - pos < 4 || (lineEnd == size && lineEnd - pos < 4)) throw File::UnexpectedEOF(m_fileName);
    const std::string tag = buffer.substr(pos, 4);
    const auto handler = m_fields.find(TagValue(tag.data()));
    if (handler == m_fields.end()) {
      NotifyWarning("FILE_IHODAI_UNKNOWN_FIELD", tag);
      throw File::FormatError(m_fileName, "unknown field name: " + tag);
    }
    // The data starts nine characters in: four of the tag and five that are passed over unread. On
    // a shorter line the start is held at the line end, which gives the handler empty data.
    const std::size_t dataStart = std::min(pos + 9, lineEnd);
    const std::string_view data(buffer.data() + dataStart, lineEnd - dataStart);
    // Kept as a copy for the warnings, including those a handler raises through SyntaxWarning
    // while it carries on.
    m_currentField = std::string(data);
    // BadNumber is caught first because it is a std::exception too and would otherwise lose its
    // own message. Each branch warns the listener and then ends the file with a FormatError, so
    // what earlier fields stored remains in the library and tables.
    try {
      (this->*(handler->second))(data);
    } catch (const BadNumber&) {
      NotifyWarning("FILE_IHODAI_SYNTAX_ERROR", m_currentField);
      throw File::FormatError(m_fileName, "bad lexical cast in line " + std::to_string(field));
    } catch (const File::Exception& e) {
      NotifyWarning("FILE_IHODAI_SYNTAX_ERROR", m_currentField);
      throw File::FormatError(m_fileName, "error in line " + std::to_string(field) + ": " + e.what());
    } catch (const std::exception& e) {
      NotifyWarning("FILE_IHODAI_SYNTAX_ERROR", m_currentField);
      throw File::FormatError(m_fileName, "error in line " + std::to_string(field) + ": " + e.what());
    }
    pos = lineEnd;
    while (pos < size && !Printable(static_cast<unsigned char>(buffer[pos]))) ++pos;
  }
}

void CIHOReader::Read(const std::string& path) {
  NotifyStep("FILE_READ_IHO", path);
  if (IsFolder(path)) {
    for (const std::string& entry : FolderEntries(path)) Read(entry);
    return;
  }
  m_fileName = path;
  const std::string buffer = ReadWholeFile(path);
  std::size_t pos = 0;
  long lineNumber = 0;
  while (pos < buffer.size()) {
    std::size_t end = buffer.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = buffer.size();
    const std::string line = buffer.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // Empty lines, lines starting with an asterisk and lines of 20 characters or fewer are passed
    // over. They still count, since lineNumber is raised before this test.
    if (line.empty() || line[0] == '*' || line.size() <= 20) continue;
    m_currentField = line;
    try {
      ParseRuleLine(line);
    } catch (const BadNumber&) {
      throw File::FormatError(m_fileName, "bad lexical cast in line " + std::to_string(lineNumber));
    } catch (const std::exception& e) {
      throw File::FormatError(m_fileName, "error in line " + std::to_string(lineNumber) + ": " + e.what());
    }
  }
  // Runs after the last line, so names are looked up once for the whole file.
  ResolveRules();
}

void CIHOReader::ParseRuleLine(const std::string& line) {
  // The counter belongs to the reader and is not reset between files, so each rule line gets a
  // record number of its own, even one that is dropped later.
  const uint32_t recordId = ++m_ruleLines;
  std::vector<std::string> columns;
  try {
    // Double quotes protect commas, so an instruction column such as "LS(SOLD,2,CHBLK)" stays in
    // one piece. The tokenizer removes those quotes; the loop below then strips a remaining pair,
    // which covers columns in apostrophes.
    boost::escaped_list_separator<char> separator('\\', ',', '"');
    boost::tokenizer<boost::escaped_list_separator<char>> tokens(line, separator);
    for (const std::string& token : tokens) columns.push_back(token);
  } catch (const boost::escaped_list_error& e) {
    throw FieldError(std::string("bad column quoting: ") + e.what());
  }
  for (std::string& column : columns)
    if (column.size() >= 2 && ((column.front() == '"' && column.back() == '"') || (column.front() == '\'' && column.back() == '\'')))
      column = column.substr(1, column.size() - 2);
  // Columns 0 to 6 are read without further checks. A missing one becomes empty and takes its
  // default: priority 1, over radar, no viewing group, display base.
  columns.resize(std::max<std::size_t>(columns.size(), 7));

  try {
    m_displayPriority = static_cast<int16_t>(ToInt(columns[3]));
  } catch (const BadNumber&) {
    m_displayPriority = 1;
  }
  m_overRadar = columns[4].empty() || columns[4][0] == 'O';
  {
    // A class the catalogue lacks is stored as 0 and the rule is kept, unlike an unknown
    // attribute, which drops the rule.
    const S57::CCatalog& catalog = *S57::CCatalog::Instance();
    const auto it = catalog.FindObjectClass(columns[0]);
    m_objectClass = it == catalog.features.end() ? 0 : static_cast<int32_t>(it->first);
  }
  m_key.recordId = recordId;
  m_entryDropped = false;
  std::string combination = columns[1];
  // AAAAAA1|BBBBBB2 becomes two parts split by the unit terminator, which AttributeCombination
  // reads as value 1 for AAAAAA and value 2 for BBBBBB.
  std::replace(combination.begin(), combination.end(), '|', kUnitTerminator);
  AttributeCombination(combination);
  // Leaves before CurrentRule, which would otherwise create a rule for the dropped line.
  if (m_entryDropped) return;

  CLookupRule& rule = CurrentRule();
  std::string group = columns[6];
  // Removes anything before the number, so "G12345" becomes 12345. With no digit or sign,
  // find_first_of returns npos, the whole text goes and the conversion fails into the default 0.
  group.erase(0, group.find_first_of("0123456789-+"));
  try {
    rule.presentation.viewingGroup = ToInt(group);
  } catch (const BadNumber&) {
    rule.presentation.viewingGroup = 0;
  }
  Instructions(columns[2]);
  const std::string& category = columns[5];
  // Has to follow Instructions, which sets the category to DisplayBase. The viewing group could be
  // stored earlier because Instructions leaves it alone.
  CurrentRule().presentation.displayCategory =
      category == "DISPLAYBASE" ? DisplayBase : category == "STANDARD" ? DisplayStandard : category == "OTHER" ? DisplayOther : DisplayBase;
}

// The field's data alone: the listener knows the file from "FILE_READ_IHODAI" before it.
void CIHOReader::SyntaxWarning() { NotifyWarning("FILE_IHODAI_SYNTAX_ERROR", m_currentField); }

// --- colours ------------------------------------------------------------------------------------

CPalette& CIHOReader::CurrentPalette() {
  if (!m_palette) throw FieldError("colour field without a colour table");
  return *m_palette;
}

// This is a position in the current palette, not a number in ColourTokens. Palettes are sorted by
// token, so adding a token moves those behind it; the colours have to be complete before fields
// that refer to them are read.
int CIHOReader::ColourIndex(const std::string& token) { return CurrentPalette().IndexOf(token); }

void CIHOReader::ColourTable(std::string_view data) {
  // Called for its length check; the first ten characters are not used. A later table of the same
  // name continues the existing palette.
  Columns(data, 0, 10);
  const std::string name = UpToUnit(data.substr(10));
  m_library.palettes.GetOrInsert(name);
  m_palette = &m_library.palettes.Get(name);
}

void CIHOReader::ColourDefinition(std::string_view data) {
  const std::string token(Columns(data, 0, 6).substr(0, 5));
  CPalette& palette = CurrentPalette();
  float values[3];
  std::size_t at = 6;
  try {
    for (float& value : values) {
      const std::size_t end = std::min(data.find(kUnitTerminator, at), data.size());
      // When the previous number ran to the end of the data, at is now size + 1 and substr would
      // throw out_of_range. Throwing BadNumber instead lets the handler below report a missing
      // value with the colour's token.
      if (at > data.size()) throw BadNumber("");
      value = static_cast<float>(ToReal(data.substr(at, end - at)));
      at = end + 1;
    }
  } catch (const BadNumber&) {
    throw FieldError("cannot convert CIE for color " + token);
  }
  palette.GetOrInsert(token) = m_converter->cie.Convert(values[0], values[1], values[2], 255);
}

void CIHOReader::ColourReferences(std::string_view data) {
  // An entry is six characters, a letter and a five-character token, so 13 characters give two
  // entries and the last one is ignored. A pass needs at least six characters left, which keeps
  // the unsigned subtraction from wrapping. Letters stay assigned until a later field redefines
  // them.
  for (std::size_t at = 0; data.size() - at > 5; at += 6) {
    const char letter = data[at];
    m_colourLetters[letter] = ColourIndex(std::string(data.substr(at + 1, 5)));
    if (data.size() - at < 6) break;
  }
}

// --- look-up entries ----------------------------------------------------------------------------

void CIHOReader::LookupEntry(std::string_view data) {
  // With at least 24 characters the fixed columns can be read directly, and the style length, size
  // - 24, cannot go below zero. The last character ends the style and is left out.
  Columns(data, 0, 24);
  const uint32_t recordId = static_cast<uint32_t>(ToInt(data.substr(2, 5)));
  const std::string acronym(data.substr(10, 6));
  const S57::CCatalog& catalog = *S57::CCatalog::Instance();
  const auto cls = catalog.FindObjectClass(acronym);
  const int32_t objectClass = cls == catalog.features.end() ? 0 : static_cast<int32_t>(cls->first);
  int primitive;
  switch (data[16]) {
    case 'A': primitive = RuleArea; break;
    case 'L': primitive = RuleLine; break;
    case 'P': primitive = RulePoint; break;
    default: throw FieldError(std::string("Unknown primitive type in rule : ") + data[16]);
  }
  const int16_t priority = static_cast<int16_t>(ToInt(data.substr(17, 5)));
  const std::string style(data.substr(23, data.size() - 24));
  m_primitive = primitive;
  m_objectClass = objectClass;
  m_displayPriority = priority;
  m_overRadar = data[22] == 'O';
  // A fresh key keeps the conditions of the previous entry out of this one, so an entry without
  // attributes has none.
  m_key = CRuleKey();
  m_key.style = CDisplayStyleList::Instance().FindOrAppend(style);
  m_key.recordId = recordId;
  // Ends the skipping that an unknown attribute in the previous entry may have started.
  m_entryDropped = false;
}

// Reads six-character acronyms, each followed by a value up to the next unit terminator; a value
// may be empty. Instructions must come later, because the conditions set here are part of the key
// that finds the rule.
void CIHOReader::AttributeCombination(std::string_view data) {
  m_key.conditions.clear();
  m_key.conditionCount = 0;
  std::size_t at = 0;
  while (data.size() - at > 6) {
    const std::string acronym(data.substr(at, 6));
    const std::size_t end = std::min(data.find(kUnitTerminator, at + 6), data.size());
    const std::string value(data.substr(at + 6, end - at - 6));
    // Stopping at the size, not one past it, keeps the unsigned subtraction in the loop condition
    // from wrapping to a huge number.
    at = end < data.size() ? end + 1 : end;
    const int32_t code = AttributeCode(acronym);
    if (code == 0) {
      // The entry cannot match as written: drop it and read on.
      SyntaxWarning();
      // With this set, the instruction, category and viewing group handlers return at once until
      // the next entry begins.
      m_entryDropped = true;
      ++m_droppedEntries;
      m_key.conditions.clear();
      return;
    }
    m_key.conditions[code] = value;
  }
  // Taken from the map, so an attribute named twice counts once, with its last value.
  m_key.conditionCount = static_cast<int32_t>(m_key.conditions.size());
}

// Creates the rule on first use. Later fields of an entry reach the same rule because they leave
// the key unchanged.
CLookupRule& CIHOReader::CurrentRule() { return m_tables.FindOrCreate(m_primitive, m_objectClass, m_key); }

void CIHOReader::Instructions(std::string_view data) {
  if (m_entryDropped) return;
  // The set lives as long as the reader, so a repeat is found across files too. The record number
  // is part of the key, so rules that agree in everything else are still distinct.
  if (!m_seenKeys.emplace(m_primitive, m_objectClass, m_key.style, m_key.conditionCount, m_key.recordId).second)
    throw std::runtime_error("duplicate rule in DAI file");

  CLookupRule& rule = CurrentRule();
  rule.presentation.displayPriority = m_displayPriority;
  rule.presentation.overRadar = m_overRadar ? 1 : 0;
  // A default that a later category field or the category column replaces.
  rule.presentation.displayCategory = DisplayBase;
  if (data.empty()) return;
  if (data.back() == kUnitTerminator) data.remove_suffix(1);
  std::size_t at = 0;
  // After the last piece at becomes size + 1, which ends the loop. A closing semicolon merely
  // yields an empty piece, which is skipped.
  while (at <= data.size()) {
    const std::size_t end = std::min(data.find(';', at), data.size());
    const std::string instruction(data.substr(at, end - at));
    at = end + 1;
    if (instruction.empty()) continue;
    // ParseInstruction takes size - 4 characters as arguments, so fewer than four would make that
    // length wrap.
    if (instruction.size() <= 3) throw FieldError("syntax error in instruction '" + instruction + "'");
    ParseInstruction(instruction, rule);
  }
}

void CIHOReader::ParseInstruction(const std::string& instruction, CLookupRule& rule) {
  const std::string code = instruction.substr(0, 2);
  // Drops the two-letter code, one character after it and the last character. LS(SOLD,2,CHBLK) has
  // 16 characters, and the 12 from position 3 are SOLD,2,CHBLK.
  const std::vector<std::string> args = SplitArguments(std::string_view(instruction).substr(3, instruction.size() - 4));
  auto& instructions = rule.presentation.instructions;
  const auto arg = [&](std::size_t i) -> const std::string& {
    if (i >= args.size()) throw FieldError("too few arguments in '" + instruction + "'");
    return args[i];
  };

  if (code == "CS") {
    const std::string& name = arg(0);
    try {
      // Procedures go into a list of their own, as positions in the registry, so their order
      // relative to the drawing instructions is not kept.
      rule.procedures.push_back(SymbolizationRegistry::Instance().IndexOf(name));
    } catch (const CIndexableMap<SymbolizationProcedure>::bad_index&) {
      throw FieldError("unknown custom procedure '" + name + "'");
    }
    return;
  }
  if (code == "SY") {
    const std::string& name = arg(0);
    if (name.empty()) throw FieldError("empty symbol in symbolization");
    CSymbolInstruction symbol;
    symbol.name = name;
    // An argument that is no known attribute gives 0 without an error.
    if (args.size() > 1) symbol.rotationAttribute = AttributeCode(args[1]);
    instructions.emplace_back(symbol);
  } else if (code == "LS") {
    CLineSegment segment;
    const std::string& style = arg(0);
    if (style == "SOLD")
      segment.kind = LineSolid;
    else if (style == "DASH")
      segment.kind = LineDashed;
    else if (style == "DOTT")
      segment.kind = LineDotted;
    else
      throw FieldError("unknown line style '" + style + "'");
    segment.width = static_cast<int16_t>(ToInt(arg(1)));
    // For the simple styles value is a colour position, while for a complex line ResolveRules puts
    // a line style position there.
    segment.value = ColourIndex(arg(2));
    segment.alpha = 255;
    instructions.emplace_back(CLineInstruction{{segment}});
  } else if (code == "LC") {
    CLineSegment segment;
    segment.kind = LineComplex;
    segment.width = 1;
    segment.alpha = 255;
    segment.name = arg(0);
    instructions.emplace_back(CLineInstruction{{segment}});
  } else if (code == "AC") {
    CFillInstruction fill;
    fill.colour = ColourIndex(arg(0));
    fill.alpha = 255;
    // The digit takes away opacity in quarters: 1 leaves 192, 3 leaves 63, and 2 or any other
    // character gives 127. An empty or missing argument means opaque.
    if (args.size() > 1 && !args[1].empty()) {
      switch (args[1][0]) {
        case '0': fill.alpha = 255; break;
        case '1': fill.alpha = 192; break;
        case '3': fill.alpha = 63; break;
        default: fill.alpha = 127; break;
      }
    }
    instructions.emplace_back(fill);
  } else if (code == "AP") {
    CPatternInstruction pattern;
    pattern.name = arg(0);
    // Provisional: ResolveRules sets it again according to where the name is found.
    pattern.isVector = true;
    instructions.emplace_back(pattern);
  } else if (code == "TX" || code == "TE") {
    // A text that does not parse, or names an attribute the catalogue lacks, is dropped alone.
    try {
      CTextInstruction text;
      // Position of the first layout argument. It stays 1 for TX and moves past the attribute
      // names for TE.
      std::size_t next = 1;
      if (code == "TX") {
        const std::string& first = arg(0);
        if (first.empty()) {
          // An empty text argument adds a default-constructed instruction and is not counted as
          // dropped.
          instructions.emplace_back(CInstruction());
          return;
        }
        if (first[0] == '\'' || first[0] == '"') {
          text.text = StripEnds(first);
        } else {
          const int32_t attribute = AttributeCode(first);
          if (!attribute) throw FieldError("unknown attribute " + first);
          text.text = "%s";
          text.attributes.push_back(attribute);
        }
      } else {
        text.text = StripEnds(arg(0));
        // Eight layout arguments must remain after each attribute taken. With ten arguments, next
        // = 1 passes (9 < 10) and argument 1 is an attribute; next = 2 fails (10 < 10), so
        // arguments 2 to 9 are the layout.
        while (next < args.size() && !args[next].empty() && args[next][0] == '\'' && next + 8 < args.size()) {
          const std::string name = StripEnds(args[next]);
          const int32_t attribute = AttributeCode(name);
          if (!attribute) throw FieldError("unknown attribute '" + name + "'");
          text.attributes.push_back(attribute);
          ++next;
        }
      }
      const std::string& hjust = arg(next);
      const std::string& vjust = arg(next + 1);
      const std::string& space = arg(next + 2);
      const std::string& chars = arg(next + 3);
      if (hjust.empty() || vjust.empty() || space.empty()) throw FieldError("empty text parameter");
      const int h = Digit(hjust[0]);
      const int v = Digit(vjust[0]);
      if (h < 1 || h > 3 || v < 1 || v > 3) throw FieldError("text justification out of range");
      // Maps both digits to one number from 0 to 8, with h = 3 becoming 0 in its group. h = 2 and
      // v = 3 give 2 + 6 = 8.
      const uint32_t justification = static_cast<uint32_t>(h % 3 + 3 * (v - 1));
      // The top bit is kept free for the mark that a final argument starting with R sets below.
      text.spacing = static_cast<uint8_t>(Digit(space[0]) & 0x7F);
      if (chars.size() < 6) throw FieldError("CHARS too short: " + chars);
      // Position 0 holds the opening apostrophe, so the digits start at 1. '15110' gives font 0,
      // neither bold nor the reduced alpha, and body size 10 from positions 4 and 5.
      const uint32_t font = chars[1] == '2' ? 1 : chars[1] == '3' ? 2 : 0;
      const bool bold = chars[2] == '6';
      text.alpha = chars[2] == '4' ? 192 : 255;
      const int32_t body = ToInt(chars.substr(4, 2));
      if (body < 0 || body > 255) throw FieldError("body size out of range");
      text.bodySize = static_cast<uint8_t>(body);
      const float points = static_cast<float>(text.bodySize) * 0.35277777f;
      const auto offset = [&](const std::string& value) {
        const double whole = std::trunc(ToReal(value));
        if (std::fabs(whole) > 1000) throw FieldError("text offset out of range");
        // The clamp comes before the cast because converting a float outside the int8_t range is
        // undefined. With body size 10, points is about 3.53, so an offset of 2 gives 7 and -1
        // gives -3.
        return static_cast<int8_t>(std::clamp(std::trunc(static_cast<float>(whole) * points), -128.0f, 127.0f));
      };
      text.xOffset = offset(arg(next + 4));
      text.yOffset = offset(arg(next + 5));
      text.colour = static_cast<int16_t>(ColourIndex(arg(next + 6)));
      text.textGroup = static_cast<int16_t>(ToInt(arg(next + 7)));
      // Bits 0 and 1 hold the font, bit 2 bold, and bits 4 upwards the justification: font 1, bold
      // and justification 8 make 1 + 4 + 128 = 133.
      text.flags = font | (bold ? 4u : 0u) | (justification << 4);
      if (args.size() > next + 8) {
        std::string extra = args[next + 8];
        if (!extra.empty() && extra[0] == '\'') extra.erase(0, 1);
        if (!extra.empty() && extra[0] == 'R') text.spacing |= 0x80;
      }
      // Added once every argument has been read, so a failure on the way leaves no half-filled
      // text in the rule.
      instructions.emplace_back(text);
    } catch (const std::exception&) {
      SyntaxWarning();
      ++m_droppedInstructions;
    }
  }
  // Any other code adds nothing.
}

void CIHOReader::DisplayCategoryField(std::string_view data) {
  if (m_entryDropped) return;
  const std::string category = UpToUnit(data);
  // Must come after the instruction field, which resets the category. An unrecognized name is kept
  // as unknown here, whereas ParseRuleLine turns it into DisplayBase.
  CurrentRule().presentation.displayCategory = category == "DISPLAYBASE" ? DisplayBase
                                               : category == "STANDARD"  ? DisplayStandard
                                               : category == "OTHER"     ? DisplayOther
                                                                         : DisplayUnknownCategory;
}

void CIHOReader::ViewingGroup(std::string_view data) {
  if (m_entryDropped) return;
  if (data.empty()) throw FieldError("empty viewing group");
  // The last character is the terminator, so a single character means no number was given and the
  // group stays as it was.
  if (data.size() == 1) return;
  CurrentRule().presentation.viewingGroup = ToInt(data.substr(0, data.size() - 1));
}

// --- symbols ------------------------------------------------------------------------------------

void CIHOReader::ResetPen() {
  // Run at each definition so that colour, width, position and polygon range do not carry over;
  // the range counts elements of the previous symbol and would mean nothing in the next.
  m_pen = Pen();
}

void CIHOReader::LineStyleDefinition(std::string_view data) {
  Columns(data, 0, 38);
  const std::string name(data.substr(0, 8));
  const int32_t pivotColumn = ToInt(data.substr(8, 5)), pivotRow = ToInt(data.substr(13, 5));
  const int32_t boxWidth = ToInt(data.substr(18, 5)), boxHeight = ToInt(data.substr(23, 5));
  const int32_t boxColumn = ToInt(data.substr(28, 5)), boxRow = ToInt(data.substr(33, 5));
  CVectorlet& style = m_library.lineStyles.GetOrInsert(name);
  // Coordinates are in hundredths and become relative to the pivot: a box column of 300 with a
  // pivot of 500 gives -2.
  style.offsetX = static_cast<float>(boxColumn - pivotColumn) / 100;
  style.offsetY = static_cast<float>(boxRow - pivotRow) / 100;
  style.width = static_cast<float>(boxWidth) / 100;
  style.height = static_cast<float>(boxHeight) / 100;
  style.distance = style.width + style.offsetX;
  style.maxDistance = 0;
  // Later vector fields append to this object until another definition changes it. Clearing
  // m_raster makes a stray bitmap row an error.
  m_symbol = &style;
  m_pivotColumn = pivotColumn;
  m_pivotRow = pivotRow;
  m_raster = nullptr;
  ResetPen();
}

void CIHOReader::PatternDefinition(std::string_view data) {
  Columns(data, 0, 55);
  ResetPen();
  m_raster = nullptr;
  if (data[8] != 'V') {
    m_symbol = nullptr;  // a raster pattern: not kept, its vector and bitmap fields are skipped
    return;
  }
  const std::string name(data.substr(0, 8));
  const int32_t minimum = ToInt(data.substr(15, 5)), maximum = ToInt(data.substr(20, 5));
  const int32_t pivotColumn = ToInt(data.substr(25, 5)), pivotRow = ToInt(data.substr(30, 5));
  const int32_t boxWidth = ToInt(data.substr(35, 5)), boxHeight = ToInt(data.substr(40, 5));
  const int32_t boxColumn = ToInt(data.substr(45, 5)), boxRow = ToInt(data.substr(50, 5));
  CVectorlet& pattern = m_library.patterns.GetOrInsert(name);
  // Drops the elements of an earlier definition of the same name, so the new drawing replaces it
  // instead of adding to it.
  pattern.elements.clear();
  pattern.linear = data[9] != 'S';
  pattern.scaleDependent = data[12] != 'C';
  pattern.distance = static_cast<float>(minimum) / 100;
  pattern.maxDistance = static_cast<float>(maximum) / 100;
  pattern.offsetX = static_cast<float>(boxColumn - pivotColumn) / 100;
  pattern.offsetY = static_cast<float>(boxRow - pivotRow) / 100;
  pattern.width = static_cast<float>(boxWidth) / 100;
  pattern.height = static_cast<float>(boxHeight) / 100;
  m_symbol = &pattern;
  m_pivotColumn = pivotColumn;
  m_pivotRow = pivotRow;
}

void CIHOReader::SymbolDefinition(std::string_view data) {
  Columns(data, 0, 39);
  const std::string name(data.substr(0, 8));
  const int32_t pivotColumn = ToInt(data.substr(9, 5)), pivotRow = ToInt(data.substr(14, 5));
  const int32_t boxWidth = ToInt(data.substr(19, 5)), boxHeight = ToInt(data.substr(24, 5));
  const int32_t boxColumn = ToInt(data.substr(29, 5)), boxRow = ToInt(data.substr(34, 5));
  // Kept because the vector fields that follow give absolute coordinates, which VectorInstructions
  // makes relative to this pivot.
  m_pivotColumn = pivotColumn;
  m_pivotRow = pivotRow;
  if (data[8] == 'V') {
    CVectorlet& symbol = m_library.symbols.GetOrInsert(name);
    symbol.elements.clear();
    symbol.offsetX = static_cast<float>(boxColumn - pivotColumn) / 100;
    symbol.offsetY = static_cast<float>(boxRow - pivotRow) / 100;
    symbol.width = static_cast<float>(boxWidth) / 100;
    symbol.height = static_cast<float>(boxHeight) / 100;
    symbol.distance = 0;
    symbol.maxDistance = 0;
    m_symbol = &symbol;
    m_raster = nullptr;
    ResetPen();
    return;
  }
  // A raster symbol; its size comes from the file, so it is bounded before anything is made.
  constexpr int32_t kMaxRasterSide = 1024;
  if (boxWidth < 0 || boxHeight < 0 || boxWidth > kMaxRasterSide || boxHeight > kMaxRasterSide)
    throw FieldError("raster size " + std::to_string(boxWidth) + " x " + std::to_string(boxHeight) + " out of range");
  bool inserted = false;
  CRaster& raster = m_library.rasters.GetOrInsert(name, &inserted);
  // A second raster of the same name draws a warning and then replaces the size, pivot and pixels
  // of the first.
  if (!inserted) NotifyWarning2("TABRIN_DOUBLE_RASTERICON", name, m_fileName);
  raster.width = boxWidth;
  raster.height = boxHeight;
  raster.pivotColumn = pivotColumn;
  raster.pivotRow = pivotRow;
  // Every pixel starts from the default, so rows or columns the file leaves out keep that value.
  raster.pixels.assign(static_cast<std::size_t>(boxWidth) * static_cast<std::size_t>(boxHeight), CRasterPixel());
  m_raster = &raster;
  m_rasterName = name;
  m_rasterRow = 0;
  m_symbol = nullptr;
}

void CIHOReader::BitmapRow(std::string_view data) {
  if (!m_raster) throw FieldError("bitmap row without a raster symbol");
  CRaster& raster = *m_raster;
  // Rows beyond the declared height are reported and skipped, so they cannot write past the pixel
  // array.
  if (m_rasterRow >= raster.height) {
    NotifyWarning2("TABRIN_RASTER_CLIPPED", m_fileName, std::to_string(m_rasterRow));
    return;
  }
  // Pixels are stored row by row: with a width of 10, column 3 of row 2 is pixel 23. Characters
  // beyond the width, such as a closing terminator, are ignored.
  const std::size_t row = static_cast<std::size_t>(m_rasterRow) * static_cast<std::size_t>(raster.width);
  for (std::size_t column = 0; column < data.size() && column < static_cast<std::size_t>(raster.width); ++column) {
    CRasterPixel& pixel = raster.pixels[row + column];
    if (data[column] == '@') {
      pixel.alpha = 0;
    } else {
      const auto letter = m_colourLetters.find(data[column]);
      // A letter without a colour reference falls back to position 0 and is still drawn opaque.
      pixel.colour = static_cast<uint16_t>(letter == m_colourLetters.end() ? 0 : letter->second);
      pixel.alpha = 255;
    }
  }
  ++m_rasterRow;
}

void CIHOReader::VectorInstructions(std::string_view data) {
  if (!m_symbol) return;  // the fields of a skipped raster pattern
  // The pen is a member, so its colour, position and polygon mode carry on from one vector field
  // to the next within a symbol.
  auto& elements = m_symbol->elements;
  const auto letterColour = [&](const std::string& instruction) {
    if (instruction.size() < 3) throw FieldError("missing colour letter in '" + instruction + "'");
    const auto letter = m_colourLetters.find(instruction[2]);
    return letter == m_colourLetters.end() ? 0 : letter->second;
  };
  const auto digit = [&](const std::string& instruction) {
    if (instruction.size() < 3) throw FieldError("missing digit in '" + instruction + "'");
    return Digit(instruction[2]);
  };
  const auto coordinates = [&](const std::string& instruction) {
    std::vector<std::pair<float, float>> points;
    const std::string_view rest = std::string_view(instruction).substr(2);
    // Pen commands without coordinates are valid and yield no points.
    if (Trim(rest).empty()) return points;
    const std::vector<std::string> numbers = SplitArguments(rest);
    if (numbers.size() % 2) throw FieldError("odd number of coordinates in '" + instruction + "'");
    // Each pair is column and row in hundredths, taken relative to the pivot: 1250 with a pivot of
    // 1000 becomes 2.5.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
      points.emplace_back(static_cast<float>(ToInt(numbers[i]) - m_pivotColumn) / 100,
                          static_cast<float>(ToInt(numbers[i + 1]) - m_pivotRow) / 100);
    return points;
  };

  std::size_t at = 0;
  while (at < data.size()) {
    const std::size_t end = std::min(data.find(';', at), data.size());
    const std::string instruction(data.substr(at, end - at));
    at = end + 1;
    // The terminator after the last semicolon leaves a piece of one character, which ends the
    // field.
    if (instruction.size() < 2) break;
    const std::string code = instruction.substr(0, 2);
    // Evaluated before the command acts, so it reflects the mode set by an earlier PM. Modes 0 and
    // 1 both mean that a polygon is being defined.
    const bool polygon = m_pen.polygonMode == '0' || m_pen.polygonMode == '1';
    if (code == "SP") {
      m_pen.colour = letterColour(instruction);
    } else if (code == "ST") {
      // Digits 0 to 3 give 255, 191, 127 and 63.
      m_pen.alpha = static_cast<uint8_t>(255 - 64 * digit(instruction));
    } else if (code == "SW") {
      m_pen.width = static_cast<float>(digit(instruction)) * 0.3f;
    } else if (code == "PU") {
      m_pen.up = true;
      const auto points = coordinates(instruction);
      // Of several points just the first is used, as the new pen position.
      if (!points.empty()) {
        m_pen.x = points.front().first;
        m_pen.y = points.front().second;
      }
    } else if (code == "PD") {
      const auto points = coordinates(instruction);
      // Consecutive PD commands extend one polyline. A lifted pen, or a last element of another
      // kind, starts a new one.
      if (m_pen.up || elements.empty() || elements.back().kind != ElementPolyline) elements.emplace_back();
      CVectorElement& element = elements.back();
      element.kind = ElementPolyline;
      element.lineColour = m_pen.colour;
      element.lineAlpha = m_pen.alpha;
      element.lineWidth = m_pen.width;
      // Shapes inside a polygon definition are recorded invisibly; a later FP or EP gives the fill
      // or the outline its colour and alpha.
      if (polygon) {
        element.fillAlpha = 0;
        element.lineAlpha = 0;
      }
      // The line starts where the pen was put down, so a PD without coordinates after PU still
      // records one point. Points equal to their predecessor are left out below.
      if (m_pen.up) element.points.emplace_back(m_pen.x, m_pen.y);
      m_pen.up = false;
      for (const auto& point : points)
        if (element.points.empty() || element.points.back() != point) element.points.push_back(point);
      if (!element.points.empty()) {
        m_pen.x = element.points.back().first;
        m_pen.y = element.points.back().second;
      }
    } else if (code == "CI") {
      const std::string radius = instruction.substr(2);
      const int32_t r = ToInt(radius);
      if (r < 0) throw BadNumber(radius);
      CVectorElement element;
      element.kind = ElementCircle;
      element.points.emplace_back(m_pen.x, m_pen.y);
      element.lineColour = m_pen.colour;
      element.lineAlpha = m_pen.alpha;
      element.lineWidth = m_pen.width;
      // The radius is in hundredths, so dividing by 50 gives the diameter: 250 is a radius of 2.5
      // and a diameter of 5.
      element.diameter = static_cast<float>(r) / 50;
      if (polygon) {
        element.fillAlpha = 0;
        element.lineAlpha = 0;
      }
      elements.push_back(std::move(element));
    } else if (code == "SC") {
      const std::vector<std::string> args = SplitArguments(std::string_view(instruction).substr(2));
      CVectorElement element;
      element.kind = ElementSymbolCall;
      element.points.emplace_back(m_pen.x, m_pen.y);
      element.symbolName = args[0];
      element.symbolOrientation = args.size() > 1 && !args[1].empty() ? static_cast<uint8_t>(Digit(args[1][0])) : 0;
      elements.push_back(std::move(element));
    } else if (code == "PM") {
      if (instruction.size() < 3) throw FieldError("Unknown polygon mode");
      const char mode = instruction[2];
      // Repeating the current mode changes nothing, so a second PM0 does not move the start of the
      // polygon.
      if (mode == m_pen.polygonMode) continue;
      if (mode == '0') {
        m_pen.polygonFirst = elements.size();
      } else if (mode == '1') {
      } else if (mode == '2') {
        // The polygon covers the elements from polygonFirst up to, but not including, polygonEnd.
        // If two elements existed at PM0 and one was added, the range is 2 to 3 and FP fills
        // element 2.
        m_pen.polygonEnd = elements.size();
        if (!elements.empty() && elements.back().kind == ElementPolyline) {
          auto& points = elements.back().points;
          // Closes the last outline by repeating its first point. Two points or fewer form no area
          // and stay open.
          if (points.size() > 2 && points.back() != points.front()) points.push_back(points.front());
        }
      } else {
        throw FieldError("Unknown polygon mode");
      }
      m_pen.polygonMode = mode;
    } else if (code == "FP" || code == "EP") {
      // Limited to the existing elements of the current symbol.
      const std::size_t last = std::min(m_pen.polygonEnd, elements.size());
      for (std::size_t i = m_pen.polygonFirst; i < last; ++i) {
        if (code == "FP") {
          elements[i].fillColour = m_pen.colour;
          elements[i].fillAlpha = m_pen.alpha;
        } else {
          elements[i].lineColour = m_pen.colour;
          elements[i].lineAlpha = m_pen.alpha;
        }
      }
    } else if (code == "AA" || code == "^_") {
    } else {
      throw FieldError("Unknown vector instruction: " + instruction);
    }
  }
}

// --- resolution ---------------------------------------------------------------------------------

void CIHOReader::ResolveRules() {
  // Positions count from the start of the table and hold while its order stays the same. Each run
  // looks every name up again, so rules can be resolved anew after more definitions are read.
  const auto indexIn = [](const auto& table, const std::string& name) {
    const auto it = table.FindNode(name);
    return it == table.end() ? -1 : static_cast<int32_t>(it - table.begin());
  };
  // Stands in for any name that is not found; if it is missing too, the position is -1.
  const std::string question = "QUESMRK1";
  for (auto& [classKey, rules] : m_tables.Tables())
    for (CLookupRule& rule : rules)
      for (CInstruction& instruction : rule.presentation.instructions) {
        // Vector symbols are searched before rasters, so a name present in both resolves to the
        // vector one.
        if (auto* symbol = std::get_if<CSymbolInstruction>(&instruction)) {
          if (symbol->name.empty()) {
            symbol->index = -1;
          } else if (const int32_t v = indexIn(m_library.symbols, symbol->name); v >= 0) {
            symbol->isVector = true;
            symbol->index = v;
          } else if (const int32_t r = indexIn(m_library.rasters, symbol->name); r >= 0) {
            symbol->isVector = false;
            symbol->index = r;
          } else {
            NotifyWarning("FILE_IHODAI_UNKNOWN_SYMBOL", symbol->name);
            const int32_t qv = indexIn(m_library.symbols, question);
            symbol->isVector = qv >= 0;
            symbol->index = qv >= 0 ? qv : indexIn(m_library.rasters, question);
          }
        } else if (auto* line = std::get_if<CLineInstruction>(&instruction)) {
          for (CLineSegment& segment : line->segments) {
            // Simple lines keep a colour position in value, which a look-up here would overwrite.
            if (segment.kind != LineComplex || segment.name.empty()) continue;
            segment.value = indexIn(m_library.lineStyles, segment.name);
            if (segment.value < 0) {
              NotifyWarning("FILE_IHODAI_UNKNOWN_STYLE", segment.name);
              segment.value = indexIn(m_library.lineStyles, question);
            }
          }
        } else if (auto* pattern = std::get_if<CPatternInstruction>(&instruction)) {
          if (pattern->name.empty()) continue;
          if (const int32_t v = indexIn(m_library.patterns, pattern->name); v >= 0) {
            pattern->isVector = true;
            pattern->index = v;
          } else if (const int32_t r = indexIn(m_library.rasters, pattern->name); r >= 0) {
            pattern->isVector = false;
            pattern->index = r;
          } else {
            NotifyWarning("FILE_IHODAI_UNKNOWN_FILL", pattern->name);
            pattern->isVector = true;
            pattern->index = indexIn(m_library.patterns, question);
          }
        }
      }
  // Comes after the loop because that loop holds references into the rule lists.
  m_tables.Reorder();
}

}  // namespace Vyk

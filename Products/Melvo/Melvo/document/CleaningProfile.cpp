/*
 * Turns profile bytes into filter entries and back, and answers questions about them with the help
 * of prototype filters. Load and LoadBuiltIn only fetch bytes; LoadFromBytes does the parsing, and
 * a failure at any stage leaves the entry list empty with the reason in m_lastError. The
 * prototypes made in the constructor decide which class ids are known, and they supply the names
 * and option texts for Describe and FillTree. Save writes what ToBytes builds to the current path,
 * so a path must be set beforehand. DividePasses groups the entries by their filters' mode flags.
 */
#include "CleaningProfile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "BuiltInProfiles.h"
#include "FilterFactory.h"
#include "FormatString.h"
#include "LittleEndian.h"
#include "MfcArchive.h"
#include "PathHelpers.h"
#include "ReplaceFile.h"
#include "TextConversion.h"

namespace Vyk::Melvo::Filters {

namespace {

constexpr std::size_t kEntryMinBytes = 16 + 4;   // class id and parameter count
constexpr std::size_t kRecordMinBytes = 4 + 4 + 4;  // type, id, size

// A value whose size fits its type: 4 or 8 bytes, or a text with its terminator inside.
bool ValueFitsType(int32_t type, const std::vector<uint8_t>& value) {
  // FormatValue reads a text as a C string, so without a zero byte inside the value it would run
  // past the end.
  if (type == kParamText) return std::find(value.begin(), value.end(), 0) != value.end();
  const int32_t size = ParameterTypeSize(type);
  // A size of 0 marks a type without a fixed length; such a value passes with whatever bytes it
  // has, survives a load and save unchanged, and is shown as empty.
  return size == 0 || value.size() == static_cast<std::size_t>(size);
}

// The description at the reader's position over `bytes`, with the form it is stored in. 8-bit
// text that is not UTF-8 is Windows-1252; its five unassigned bytes decode to the control
// characters of the same value, so that writing it back gives the same bytes.
std::string ReadDescription(Vyk::Mfc::CArchiveReader& ar, const std::vector<uint8_t>& bytes, ProfileTextForm& form) {
  const std::size_t at = ar.Position();
  // The form has to be seen in the raw bytes before the string is read, since the reader hands
  // back wide text already converted. The three bytes are the 0xFF length escape and the 0xFFFE
  // tag, low byte first.
  const bool wide = bytes.size() - at >= 3 && bytes[at] == 0xFF && bytes[at + 1] == 0xFE && bytes[at + 2] == 0xFF;
  std::string text = ar.ReadStringBytes();  // wide text comes converted to UTF-8
  if (wide) {
    form = ProfileTextForm::Wide;
  } else if (Vyk::Text::IsValidUtf8(text)) {
    form = ProfileTextForm::Utf8;
  } else {
    form = ProfileTextForm::Windows1252;
    text = Vyk::Text::Cp1252ToUtf8(text, Vyk::Text::Cp1252Unassigned::Control);
  }
  return text;
}

// The Windows-1252 bytes of UTF-8 text, or false when a character has no byte there.
bool ToWindows1252(const std::string& utf8, std::string& out) {
  out.clear();
  // Going through UTF-16 makes a character outside the basic plane arrive as two surrogates, which
  // fail the lookup. On failure `out` holds only the part converted so far and must not be used.
  for (char16_t unit : Vyk::Text::Utf8ToUtf16(utf8)) {
    const int byte = Vyk::Text::CodePointToCp1252(unit);  // a surrogate has none
    if (byte < 0) return false;
    out.push_back(static_cast<char>(byte));
  }
  return true;
}

}  // namespace

ParameterValue ParameterValue::Integer(int32_t id, int32_t type, int32_t v) {
  // The buffer gets its four bytes here because Put writes into existing storage. The type is a
  // parameter since plain integers and choices share this layout.
  ParameterValue p{id, type, std::vector<uint8_t>(4)};
  Vyk::LE::Put<int32_t>(p.value.data(), v);
  return p;
}

ParameterValue ParameterValue::Double(int32_t id, double v) {
  ParameterValue p{id, kParamDouble, std::vector<uint8_t>(8)};
  Vyk::LE::Put<double>(p.value.data(), v);
  return p;
}

CleaningProfile::CleaningProfile() {
  for (int kind : kPrototypeOrder) m_prototypes.push_back(CreateFilter(kind));
}

CleaningProfile::~CleaningProfile() = default;

void CleaningProfile::Clear() { entries.clear(); }

bool CleaningProfile::Load(const std::string& file) {
  Clear();
  // The path is kept even when loading fails, so a later Save goes to this file; an empty file
  // from CleaningProfileList::Create fails to load but can be filled that way.
  path = file;
  // Profiles are a few hundred bytes; anything past this bound is not one.
  constexpr std::uintmax_t kMaxProfileBytes = 16u << 20;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  // A failed size query is passed over here, because the read below then reports the error. The
  // bound is 16 * 1048576 = 16777216 bytes.
  if (!ec && size > kMaxProfileBytes) {
    m_lastError = FormatString("%s: not a cleaning profile (%ju bytes)", file.c_str(), size);
    return false;
  }
  std::string content, error;
  if (ReadWholeFile(file, content, error) != FileIoResult::Ok) {
    m_lastError = error.empty() ? "cannot open file for reading: " + file : error;
    return false;
  }
  return LoadFromBytes(std::vector<uint8_t>(content.begin(), content.end()), file);
}

bool CleaningProfile::LoadBuiltIn(int resourceId) {
  Clear();
  const std::vector<uint8_t>* bytes = BuiltInProfileBytes(resourceId);
  if (!bytes) {
    m_lastError = FormatString("no built-in cleaning profile %d", resourceId);
    return false;
  }
  return LoadFromBytes(*bytes, FormatString("built-in cleaning profile %d", resourceId));
}

bool CleaningProfile::LoadFromBytes(const std::vector<uint8_t>& bytes, const std::string& source) {
  Clear();
  description.clear();
  m_lastError.clear();
  descriptionForm = ProfileTextForm::Utf8;
  // Parsing fills locals, and the members take them over only at the end, so an exception halfway
  // cannot leave a partly loaded profile.
  std::vector<FilterEntry> loaded;
  std::string text;
  ProfileTextForm form = ProfileTextForm::Utf8;
  try {
    Vyk::Mfc::CArchiveReader ar(bytes, source);
    char signature[16];
    ar.ReadBytes(signature, sizeof signature);
    // The parts 8 + 4 + 4 cover the 16 stored bytes; the terminator of kSignature is not in the
    // file.
    if (std::memcmp(signature, kSignature, 8) != 0 || std::memcmp(signature + 8, kSignature + 8, 4) != 0 ||
        std::memcmp(signature + 12, kSignature + 12, 4) != 0) {
      m_lastError = source + ": not a cleaning profile (wrong signature)";
      return false;
    }
    const uint32_t n = ar.ReadUInt32();
    // Bounds the count before the loop trusts it. With 100 bytes left, 100 / 20 allows at most 5
    // entries. Dividing avoids the overflow that multiplying a huge count could cause, and
    // Position() - 4 points the error at the count itself.
    if (n > ar.Remaining() / kEntryMinBytes)
      ar.Fail(Vyk::Mfc::CArchiveException::endOfFile, ar.Position() - 4,
              FormatString("%u filter entries cannot fit in the %zu bytes left", n, ar.Remaining()));
    for (uint32_t e = 0; e < n; ++e) {
      FilterEntry entry;
      ar.ReadBytes(entry.classId.bytes.data(), 16);
      const uint32_t p = ar.ReadUInt32();
      // The same bound per entry: 30 bytes left allow 30 / 12 = 2 parameters.
      if (p > ar.Remaining() / kRecordMinBytes)
        ar.Fail(Vyk::Mfc::CArchiveException::endOfFile, ar.Position() - 4,
                FormatString("%u parameters cannot fit in the %zu bytes left", p, ar.Remaining()));
      for (uint32_t k = 0; k < p; ++k) {
        ParameterValue value;
        value.type = ar.ReadInt32();
        value.id = ar.ReadInt32();
        const std::size_t at = ar.Position();
        const int32_t size = ar.ReadInt32();
        // Checked before the resize, so a damaged size cannot ask for a huge allocation. The
        // negative test comes first because the cast would turn -1 into an enormous unsigned
        // number.
        if (size < 0 || static_cast<std::size_t>(size) > ar.Remaining())
          ar.Fail(Vyk::Mfc::CArchiveException::endOfFile, at,
                  FormatString("parameter size %d exceeds the %zu bytes left", size, ar.Remaining()));
        value.value.resize(static_cast<std::size_t>(size));
        if (size > 0) ar.ReadBytes(value.value.data(), value.value.size());
        if (!ValueFitsType(value.type, value.value))
          ar.Fail(Vyk::Mfc::CArchiveException::generic, at,
                  FormatString("parameter %d of type %d has %d bytes", value.id, value.type, size));
        entry.parameters.push_back(std::move(value));
      }
      // An unknown entry is dropped only after all its parameters were read, as the reader must
      // stand at the start of the next entry.
      if (FindPrototype(entry.classId)) loaded.push_back(std::move(entry));  // unknown filters are dropped
    }
    text = ReadDescription(ar, bytes, form);
  } catch (const Vyk::Mfc::CArchiveException& e) {
    m_lastError = e.what();
    return false;
  }
  entries = std::move(loaded);
  description = std::move(text);
  descriptionForm = form;
  return true;
}

std::vector<uint8_t> CleaningProfile::ToBytes() const {
  Vyk::Mfc::CArchiveWriter ar;
  ar.WriteBytes(kSignature, 16);
  ar.WriteUInt32(static_cast<uint32_t>(entries.size()));
  for (const FilterEntry& entry : entries) {
    ar.WriteBytes(entry.classId.bytes.data(), 16);
    ar.WriteUInt32(static_cast<uint32_t>(entry.parameters.size()));
    for (const ParameterValue& value : entry.parameters) {
      ar.WriteInt32(value.type);
      ar.WriteInt32(value.id);
      ar.WriteInt32(static_cast<int32_t>(value.value.size()));
      ar.WriteBytes(value.value.data(), value.value.size());
    }
  }
  std::string narrow;
  // The condition also does work: for the Windows-1252 form it fills `narrow`, which the else
  // branch writes. One character without a byte there sends the whole description to the wide form
  // instead.
  if (descriptionForm == ProfileTextForm::Wide ||
      (descriptionForm == ProfileTextForm::Windows1252 && !ToWindows1252(description, narrow)))
    ar.WriteWideStringUtf8(description);
  else
    ar.WriteString(descriptionForm == ProfileTextForm::Windows1252 ? narrow : description);
  return ar.Release();
}

bool CleaningProfile::Save() {
  std::error_code ec;
  // Save only replaces an existing regular file, so a profile from LoadBuiltIn with no path set is
  // refused here.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    m_lastError = "cannot open file for writing: " + path;
    return false;
  }
  const std::vector<uint8_t> bytes = ToBytes();
  std::string error;
  if (ReplaceFileContent(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error) !=
      FileIoResult::Ok) {
    m_lastError = error;
    return false;
  }
  return true;
}

const CMelvoFilterBase* CleaningProfile::FindPrototype(const GUID& id) const {
  for (const auto& p : m_prototypes)
    if (p && p->GetClassId() == id) return p.get();
  return nullptr;
}

bool CleaningProfile::RequiresEntireSurvey() const {
  for (const FilterEntry& entry : entries)
    if (const CMelvoFilterBase* p = FindPrototype(entry.classId); p && (p->GetModeFlags() & kModeEntireSurvey))
      return true;
  return false;
}

void CleaningProfile::RemoveEntry(std::size_t index) {
  // An index past the end is ignored, so callers may pass a selection that no longer exists.
  if (index < entries.size()) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void CleaningProfile::MoveEntryUp(std::size_t index) {
  // The first entry has no predecessor; testing for 0 also keeps index - 1 from wrapping round.
  if (index > 0 && index < entries.size()) std::swap(entries[index - 1], entries[index]);
}

void CleaningProfile::MoveEntryDown(std::size_t index) {
  // With three entries, index 1 swaps with 2, while index 2 stays where it is.
  if (index + 1 < entries.size()) std::swap(entries[index], entries[index + 1]);
}

std::string CleaningProfile::FormatValue(const ParameterValue& v, const CMelvoFilterBase& prototype,
                                         bool fourDecimals) const {
  // Values are read by their type only when their size fits it.
  if (!ValueFitsType(v.type, v.value)) return {};
  switch (v.type) {
    case kParamInteger:
      return FormatString("%d", Vyk::LE::Get<int32_t>(v.value.data()));
    case kParamFloat:
      return FormatString("%.2f", static_cast<double>(Vyk::LE::Get<float>(v.value.data())));
    case kParamDouble:
      return FormatString(fourDecimals ? "%.4lf" : "%.2lf", Vyk::LE::Get<double>(v.value.data()));
    case kParamChoice:
      // A choice stores the option's number, and the prototype translates it into text; a number
      // it doesn't know gives an empty string.
      if (const FilterParameter* option = prototype.FindOption(v.id, Vyk::LE::Get<int32_t>(v.value.data())))
        return option->text;
      return {};
    case kParamText:
      // Copies up to the first zero byte, which the check above has made certain of; bytes behind
      // it are not shown.
      return std::string(reinterpret_cast<const char*>(v.value.data()));
    default:
      return {};
  }
}

std::string CleaningProfile::Describe() const {
  std::string text = description;
  // Without a description the file's name, stripped of folder and extension, serves as the
  // heading.
  if (text.empty()) text = FormatString("%s", RemoveExtension(GetFileName(path)).c_str());
  for (const FilterEntry& entry : entries) {
    const CMelvoFilterBase* prototype = FindPrototype(entry.classId);
    if (!prototype) continue;
    text += "\n-" + prototype->GetName();
    for (const ParameterValue& v : entry.parameters)
      text += "\n--" + prototype->GetParameterText(v.id) + ": " + FormatValue(v, *prototype, false);
  }
  return text;
}

std::vector<sProfileTreeItem> CleaningProfile::FillTree() const {
  std::vector<sProfileTreeItem> items;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CMelvoFilterBase* prototype = FindPrototype(entries[i].classId);
    if (!prototype) continue;
    // The index i counts entries, not tree items, so a selected item still leads to the right
    // entry when an unknown one before it was skipped.
    sProfileTreeItem item{prototype->GetName(), {}, i};
    for (const ParameterValue& v : entries[i].parameters)
      item.children.push_back(prototype->GetParameterText(v.id) + ": " + FormatValue(v, *prototype, true));
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<std::pair<std::string, const CMelvoFilterBase*>> CleaningProfile::FillMethodCombo() const {
  std::vector<std::pair<std::string, const CMelvoFilterBase*>> methods;
  for (const auto& p : m_prototypes) methods.emplace_back(p->GetName(), p.get());
  return methods;
}

std::vector<std::vector<std::size_t>> CleaningProfile::DividePasses() const {
  std::vector<std::vector<std::size_t>> passes;
  std::vector<std::size_t> current;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::unique_ptr<CMelvoFilterBase> filter = CreateFilter(entries[i].classId);
    if (!filter) continue;
    const uint32_t mode = filter->GetModeFlags();
    // A filter with either flag must begin a pass, so whatever has gathered is closed first; the
    // empty test prevents a pass without entries. For example, entries 0 plain, 1 new pass, 2 ends
    // pass, 3 plain give {0}, {1, 2}, {3}.
    if ((mode & (kModeNewPass | kModeNoPoints)) && !current.empty()) passes.push_back(std::exchange(current, {}));
    current.push_back(i);
    // Tested after the entry was added, so the filter that ends a pass belongs to it. The exchange
    // leaves `current` empty for the next one.
    if (mode & kModeEndsPass) passes.push_back(std::exchange(current, {}));
  }
  // The last pass usually has no closing flag and is added here; an empty profile gives no passes.
  if (!current.empty()) passes.push_back(std::move(current));
  return passes;
}

}  // namespace Vyk::Melvo::Filters

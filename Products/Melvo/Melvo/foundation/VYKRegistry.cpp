// The settings provider over the registry stand-in.

#include "VYKRegistry.h"

#include "LittleEndian.h"

#include <cmath>
#include <cstring>

namespace Vyk {

namespace {

using Registry::CKey;
using Registry::Status;

// Byte arrays larger than this are taken as a damaged size value.
constexpr int32_t kMaxByteArraySize = 64 * 1024 * 1024;

// Asked for wherever a key may be created: Open, the re-creation in Write and SaveBarState. Code
// that only needs to read asks for kQueryValue instead.
constexpr unsigned kProviderAccess = Registry::kRead | Registry::kWrite;

// The key name carries its own leading backslash, as the version and area parts do, so
// BuildKeyPath can join the parts without adding separators, and a part that is empty leaves no
// trace in the path.
struct sProduct {
  const char* keyName;
  double version;
};

// Product numbers count from 1 and are positions in the table, so the order of the entries is part
// of the stored layout: a new product goes at the end. Two numbers may share a key name and differ
// only in version, as 1 and 2 do.
const sProduct* FindProduct(int product) {
  static const sProduct kProducts[] = {
      {"\\Ulmet", 7.0},  {"\\Ulmet", 8.0},   {"\\Dastel", 2.0},    {"\\Vennick", 1.1}, {"\\Larvent", 1.0},
      {"\\Pestro", 1.0}, {"\\Utilities", 1.0}, {"\\Melvo", 2.0}, {"\\Tabrin", 2.0},
  };
  if (product < 1 || product > static_cast<int>(std::size(kProducts))) return nullptr;
  return &kProducts[product - 1];
}

// "\%.1lf", independent of the process's numeric locale.
std::string FormatVersionKey(double version) {
  // Rounding, not truncation, keeps a product that lands just beside a whole number on the right
  // tenth: 1.1 * 10.0 gives 11, hence "\1.1", and 7.0 gives 70, hence "\7.0". Only one decimal
  // survives.
  const long tenths = std::lround(version * 10.0);
  return "\\" + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// A text value: REG_SZ (or REG_EXPAND_SZ) bytes up to the first zero.
bool DecodeString(const Registry::sValue& value, std::string& text) {
  if (value.type != Registry::REG_SZ && value.type != Registry::REG_EXPAND_SZ) return false;
  // The limit counts all stored bytes, even those after the first zero: 4096 bytes pass, 4097 do
  // not.
  if (value.data.size() > kMaxSettingsStringBytes) return false;
  const auto* begin = reinterpret_cast<const char*>(value.data.data());
  // The stored bytes need not end in a zero, so the search is bounded by their size; without a
  // zero the whole value becomes the text.
  text.assign(begin, strnlen(begin, value.data.size()));
  return true;
}

// Opens the key just for this one read. The text changes only on success, which lets
// GetTabrinFolder try a second root with the same string.
bool ReadRootString(RegistryRoot root, std::string_view path, std::string_view name, std::string& text) {
  CKey key;
  if (CKey::Open(root, path, Registry::kQueryValue, key) != Status::Success) return false;
  Registry::sValue value;
  return key.QueryValue(name, value) == Status::Success && DecodeString(value, text);
}

// The private member function arrives as a pointer because this free function could not name it;
// the calling members can. The size demanded is that of T, and value stays untouched when the read
// fails.
template <class T>
bool ReadLE(CVYKRegistry& registry, bool (CVYKRegistry::*readFixed)(std::string_view, void*, uint32_t),
            std::string_view name, T& value) {
  uint8_t bytes[sizeof(T)];
  if (!(registry.*readFixed)(name, bytes, sizeof(T))) return false;
  value = LE::Get<T>(bytes);
  return true;
}

template <class T>
bool WriteLE(CVYKRegistry& registry,
             bool (CVYKRegistry::*write)(std::string_view, uint32_t, const void*, std::size_t),
             std::string_view name, uint32_t type, T value) {
  uint8_t bytes[sizeof(T)];
  LE::Put<T>(bytes, value);
  return (registry.*write)(name, type, bytes, sizeof bytes);
}

// Turns a Read result into a Get result: value is defined either way, and the returned flag still
// tells a stored value from a substituted default.
template <class T>
bool OrDefault(bool ok, T& value, const T& defaultValue) {
  if (!ok) value = defaultValue;
  return ok;
}

}  // namespace

std::string GetProductKeyName(int product) {
  const sProduct* p = FindProduct(product);
  return p ? p->keyName : "";
}

// An unknown product gives an empty text here and in GetProductKeyName, so both parts drop out of
// the path together.
std::string GetProductVersionKey(int product) {
  const sProduct* p = FindProduct(product);
  return p ? FormatVersionKey(p->version) : "";
}

std::string GetAreaKeyName(int area) {
  static const char* const kAreas[] = {"\\Core",        "\\Displays", "\\Drivers", "\\Processing",
                                       "\\Utilities",   "\\Calibration", "\\Import", "\\Export"};
  if (area < 1 || area > static_cast<int>(std::size(kAreas))) return "";
  return kAreas[area - 1];
}

// Product 8, area 4, section "Grid" and sub-key "Main" give
// "Software\VYK\Melvo\2.0\Processing\Grid\Main". The "\Settings" part is not added here but in
// Open, so KeyExists and DeleteSettingsKey address the section's own key, one level above the
// values.
std::string BuildKeyPath(std::string_view section, std::string_view subKey, int product, int area) {
  std::string path = "Software\\VYK" + GetProductKeyName(product) + GetProductVersionKey(product) + GetAreaKeyName(area);
  if (!section.empty()) {
    path += '\\';
    path += section;
    if (!subKey.empty()) {
      path += '\\';
      path += subKey;
    }
  }
  return path;
}

// A constructor cannot report that Open failed; callers learn it from IsOpen. With no section, the
// values lie directly in the product and area key, without "\Settings".
CVYKRegistry::CVYKRegistry(int product, int area, RegistryRoot root) { Open({}, {}, product, area, root); }

CVYKRegistry::CVYKRegistry(std::string_view section, int product, int area, RegistryRoot root) {
  Open(section, {}, product, area, root);
}

CVYKRegistry::CVYKRegistry(std::string_view section, std::string_view subKey, int product, int area,
                           RegistryRoot root) {
  Open(section, subKey, product, area, root);
}

CVYKRegistry::~CVYKRegistry() = default;

// Can be called again to move the provider to another key. The root and full path are remembered
// because Write needs them to re-create the key and BarStatePath to build the layouts' keys.
bool CVYKRegistry::Open(std::string_view section, std::string_view subKey, int product, int area, RegistryRoot root) {
  // Closing first means the provider lets go of its former key before the new one is tried.
  m_key.Close();
  m_section = std::string(section);
  m_subKey = std::string(subKey);
  m_product = product;
  m_area = area;
  m_root = root;
  m_keyPath = BuildKeyPath(section, subKey, product, area);
  // The settings of a section live in its "Settings" key.
  if (!section.empty()) m_keyPath += "\\Settings";
  // Creating comes first so that a section used for the first time gets its key; the read-only
  // opening serves a user who may not write there.
  if (CKey::Create(root, m_keyPath, kProviderAccess, m_key) == Status::Success) return true;
  return CKey::Open(root, m_keyPath, Registry::kQueryValue, m_key) == Status::Success;
}

// The value writers all end here, so the recovery from a deleted key covers each of them. It is
// tried once: a second KeyDeleted is reported as a failure. Only the value being written is put
// back, not the others the deleted key held.
bool CVYKRegistry::Write(std::string_view name, uint32_t type, const void* data, std::size_t size) {
  if (!m_key.IsOpen()) return false;
  Status status = m_key.SetValue(name, type, data, size);
  if (status == Status::KeyDeleted) {
    // Someone deleted the key (a stale stored layout, say): the next write brings it back
    // rather than failing for the rest of this provider's life.
    CKey fresh;
    // The new key goes into a local first, so that when creation fails m_key is left as it was and
    // a later write can try again.
    if (CKey::Create(m_root, m_keyPath, kProviderAccess, fresh) != Status::Success) return false;
    m_key = std::move(fresh);
    status = m_key.SetValue(name, type, data, size);
  }
  return status == Status::Success;
}

// The stored type is not looked at, only the size. A four-byte value therefore reads back through
// ReadLong, ReadULong, ReadInt or ReadDWord, whichever writer stored it, while a two-byte one
// fails in all four.
bool CVYKRegistry::ReadFixed(std::string_view name, void* out, uint32_t size) {
  if (!m_key.IsOpen()) return false;
  Registry::sValue value;
  // A larger value would not fit the read's buffer; a smaller one would leave part of the
  // output undefined: both fail.
  if (m_key.QueryValue(name, value) != Status::Success || value.data.size() != size) return false;
  std::memcpy(out, value.data.data(), size);
  return true;
}

bool CVYKRegistry::WriteByte(std::string_view name, uint8_t value) {
  return Write(name, Registry::REG_BINARY, &value, 1);
}

bool CVYKRegistry::WriteShort(std::string_view name, int16_t value) {
  return WriteLE<int16_t>(*this, &CVYKRegistry::Write, name, Registry::REG_BINARY, value);
}

// Stored as REG_BINARY, whereas WriteInt stores the same four bytes as REG_DWORD. WriteULong and
// WriteDWord differ in the same way.
bool CVYKRegistry::WriteLong(std::string_view name, int32_t value) {
  return WriteLE<int32_t>(*this, &CVYKRegistry::Write, name, Registry::REG_BINARY, value);
}

// An array takes two values: its length under the name plus kByteArraySizeSuffix, then the bytes.
// If 300 bytes replace 200 and the second write fails, the recorded 300 no longer matches the
// stored 200, and ReadByteArray refuses the pair.
bool CVYKRegistry::WriteByteArray(std::string_view name, const std::vector<uint8_t>& bytes) {
  // The same limit as in ReadByteArray, so an accepted array can be read back; it also keeps the
  // length within int32_t.
  if (bytes.size() > static_cast<std::size_t>(kMaxByteArraySize)) return false;
  if (!WriteInt(std::string(name) + kByteArraySizeSuffix, static_cast<int32_t>(bytes.size()))) return false;
  return WriteBinary(name, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// A null pointer is accepted with size 0, which an empty vector may pass; it stores an empty
// value.
bool CVYKRegistry::WriteBinary(std::string_view name, const void* data, uint32_t size) {
  if (size > 0 && !data) return false;
  return Write(name, Registry::REG_BINARY, data, size);
}

bool CVYKRegistry::WriteString(std::string_view name, const char* value) {
  // The explicit std::string selects the other overload; passing the pointer on would call this
  // one again. A null pointer is stored as an empty text.
  return WriteString(name, std::string(value ? value : ""));
}

bool CVYKRegistry::WriteString(std::string_view name, const std::string& value) {
  // The text and its terminating zero: length + 1 bytes.
  return Write(name, Registry::REG_SZ, value.c_str(), value.size() + 1);
}

bool CVYKRegistry::WriteDouble(std::string_view name, double value) {
  return WriteLE<double>(*this, &CVYKRegistry::Write, name, Registry::REG_BINARY, value);
}

bool CVYKRegistry::WriteFloat(std::string_view name, float value) {
  return WriteLE<float>(*this, &CVYKRegistry::Write, name, Registry::REG_BINARY, value);
}

bool CVYKRegistry::WriteULong(std::string_view name, uint32_t value) {
  return WriteLE<uint32_t>(*this, &CVYKRegistry::Write, name, Registry::REG_BINARY, value);
}

bool CVYKRegistry::WriteDWord(std::string_view name, uint32_t value) {
  return WriteLE<uint32_t>(*this, &CVYKRegistry::Write, name, Registry::REG_DWORD, value);
}

bool CVYKRegistry::WriteInt(std::string_view name, int32_t value) {
  return WriteLE<int32_t>(*this, &CVYKRegistry::Write, name, Registry::REG_DWORD, value);
}

bool CVYKRegistry::WriteChar(std::string_view name, char value) {
  return Write(name, Registry::REG_BINARY, &value, 1);
}

bool CVYKRegistry::WriteUChar(std::string_view name, unsigned char value) {
  return Write(name, Registry::REG_BINARY, &value, 1);
}

// Eleven fields of four bytes, 44 in all, in the order in which ReadWindowPlacement lists them;
// both must change together. The first is the constant size, not placement.length.
bool CVYKRegistry::WriteWindowPlacement(const sWindowPlacement& placement) {
  LE::CWriter out;
  out.Write<int32_t>(static_cast<int32_t>(kWindowPlacementSize))
      .Write<int32_t>(placement.flags)
      .Write<int32_t>(placement.showCmd)
      .Write<int32_t>(placement.minX)
      .Write<int32_t>(placement.minY)
      .Write<int32_t>(placement.maxX)
      .Write<int32_t>(placement.maxY)
      .Write<int32_t>(placement.left)
      .Write<int32_t>(placement.top)
      .Write<int32_t>(placement.right)
      .Write<int32_t>(placement.bottom);
  return Write("Window", Registry::REG_BINARY, out.Bytes().data(), out.Size());
}

bool CVYKRegistry::WriteDisplaySettings(const sDisplayRegistrySettings& settings) {
  // Works on a copy because the first four bytes are replaced by 44 whatever the caller put there;
  // the other 60 are stored as given.
  std::array<uint8_t, 64> bytes = settings.bytes;
  LE::Put<int32_t>(bytes.data(), 44);
  return Write("Display Registry Settings", Registry::REG_BINARY, bytes.data(), bytes.size());
}

// The Get functions return false and hand out the default when the provider is closed, the value
// is missing or its size does not fit.
bool CVYKRegistry::GetByte(std::string_view name, uint8_t& value, uint8_t defaultValue) {
  return OrDefault(ReadByte(name, value), value, defaultValue);
}
bool CVYKRegistry::GetShort(std::string_view name, int16_t& value, int16_t defaultValue) {
  return OrDefault(ReadShort(name, value), value, defaultValue);
}
bool CVYKRegistry::GetLong(std::string_view name, int32_t& value, int32_t defaultValue) {
  return OrDefault(ReadLong(name, value), value, defaultValue);
}
bool CVYKRegistry::GetString(std::string_view name, std::string& value, const char* defaultValue) {
  // A null default counts as an empty text.
  const std::string fallback(defaultValue ? defaultValue : "");
  return OrDefault(ReadString(name, value), value, fallback);
}
bool CVYKRegistry::GetDouble(std::string_view name, double& value, double defaultValue) {
  return OrDefault(ReadDouble(name, value), value, defaultValue);
}
bool CVYKRegistry::GetFloat(std::string_view name, float& value, float defaultValue) {
  return OrDefault(ReadFloat(name, value), value, defaultValue);
}
bool CVYKRegistry::GetULong(std::string_view name, uint32_t& value, uint32_t defaultValue) {
  return OrDefault(ReadULong(name, value), value, defaultValue);
}
bool CVYKRegistry::GetDWord(std::string_view name, uint32_t& value, uint32_t defaultValue) {
  return OrDefault(ReadDWord(name, value), value, defaultValue);
}
bool CVYKRegistry::GetInt(std::string_view name, int32_t& value, int32_t defaultValue) {
  return OrDefault(ReadInt(name, value), value, defaultValue);
}
bool CVYKRegistry::GetChar(std::string_view name, char& value, char defaultValue) {
  return OrDefault(ReadChar(name, value), value, defaultValue);
}
bool CVYKRegistry::GetUChar(std::string_view name, unsigned char& value, unsigned char defaultValue) {
  return OrDefault(ReadUChar(name, value), value, defaultValue);
}

// Unlike the Get functions, the fixed-size Read functions leave value as it was on failure.
bool CVYKRegistry::ReadByte(std::string_view name, uint8_t& value) { return ReadFixed(name, &value, 1); }
bool CVYKRegistry::ReadShort(std::string_view name, int16_t& value) {
  return ReadLE(*this, &CVYKRegistry::ReadFixed, name, value);
}
bool CVYKRegistry::ReadLong(std::string_view name, int32_t& value) {
  return ReadLE(*this, &CVYKRegistry::ReadFixed, name, value);
}
bool CVYKRegistry::ReadDouble(std::string_view name, double& value) {
  return ReadLE(*this, &CVYKRegistry::ReadFixed, name, value);
}
bool CVYKRegistry::ReadFloat(std::string_view name, float& value) {
  return ReadLE(*this, &CVYKRegistry::ReadFixed, name, value);
}
bool CVYKRegistry::ReadULong(std::string_view name, uint32_t& value) {
  return ReadLE(*this, &CVYKRegistry::ReadFixed, name, value);
}
bool CVYKRegistry::ReadDWord(std::string_view name, uint32_t& value) {
  return ReadLE(*this, &CVYKRegistry::ReadFixed, name, value);
}
bool CVYKRegistry::ReadInt(std::string_view name, int32_t& value) {
  return ReadLE(*this, &CVYKRegistry::ReadFixed, name, value);
}
bool CVYKRegistry::ReadChar(std::string_view name, char& value) { return ReadFixed(name, &value, 1); }
bool CVYKRegistry::ReadUChar(std::string_view name, unsigned char& value) { return ReadFixed(name, &value, 1); }

bool CVYKRegistry::ReadByteArray(std::string_view name, std::vector<uint8_t>& bytes) {
  // Without a key nothing is read and the array stays as it was; with one, a missing or
  // damaged pair empties it.
  if (!m_key.IsOpen()) return false;
  int32_t size = 0;
  if (!ReadInt(std::string(name) + kByteArraySizeSuffix, size) || size < 0 || size > kMaxByteArraySize) {
    bytes.clear();
    return false;
  }
  // The recorded size decides this allocation, hence the range check before it.
  std::vector<uint8_t> read(static_cast<std::size_t>(size));
  // Passes the capacity in and brings the stored size back. With 5 recorded and 3 stored,
  // ReadBinary succeeds but got is 3; with 3 recorded and 5 stored, it fails by itself.
  uint32_t got = static_cast<uint32_t>(size);
  // The bytes must match the recorded size exactly; anything else is a damaged pair.
  if (!ReadBinary(name, read.data(), got) || got != static_cast<uint32_t>(size)) {
    bytes.clear();
    return false;
  }
  bytes = std::move(read);
  return true;
}

// On entry size is the buffer's capacity, on return the stored size. A null buffer with size 0
// asks for the size: a 12-byte value gives false and 12. When the provider is closed or the value
// missing, size does not change.
bool CVYKRegistry::ReadBinary(std::string_view name, void* buffer, uint32_t& size) {
  if (!m_key.IsOpen()) return false;
  Registry::sValue value;
  if (m_key.QueryValue(name, value) != Status::Success) return false;
  const auto stored = static_cast<uint32_t>(value.data.size());
  if (stored > size || (stored > 0 && !buffer)) {
    size = stored;  // "more data": the size the caller would need
    return false;
  }
  if (stored) std::memcpy(buffer, value.data.data(), stored);
  size = stored;
  return true;
}

// Here the type matters, unlike in ReadFixed: bytes stored as REG_BINARY are not taken as text.
bool CVYKRegistry::ReadString(std::string_view name, std::string& value) {
  if (!m_key.IsOpen()) return false;
  Registry::sValue stored;
  if (m_key.QueryValue(name, stored) != Status::Success) return false;
  return DecodeString(stored, value);
}

bool CVYKRegistry::ReadWindowPlacement(sWindowPlacement& placement) {
  uint8_t bytes[kWindowPlacementSize];
  if (!ReadFixed("Window", bytes, sizeof bytes)) return false;
  LE::CReader in(bytes, sizeof bytes);
  // Filled separately and copied at the end. The stored length is handed on without being compared
  // with anything.
  sWindowPlacement read;
  for (int32_t* field : {&read.length, &read.flags, &read.showCmd, &read.minX, &read.minY, &read.maxX, &read.maxY,
                         &read.left, &read.top, &read.right, &read.bottom})
    *field = in.Read<int32_t>();
  placement = read;
  return true;
}

// The stored value must have exactly the array's 64 bytes; otherwise settings keeps its contents.
bool CVYKRegistry::ReadDisplaySettings(sDisplayRegistrySettings& settings) {
  return ReadFixed("Display Registry Settings", settings.bytes.data(), static_cast<uint32_t>(settings.bytes.size()));
}

// Layouts are keys below the provider's own key, so for a section they lie under "...\Settings\".
// An empty name means "BarState".
std::string CVYKRegistry::BarStatePath(std::string_view name) const {
  return m_keyPath + "\\" + (name.empty() ? std::string("BarState") : std::string(name));
}

// Each layout has its own key, created on first use; m_key serves only as the sign that the
// provider is open.
bool CVYKRegistry::SaveBarState(const IDockFrame& frame, std::string_view name) {
  if (!m_key.IsOpen()) return false;
  CKey key;
  if (CKey::Create(m_root, BarStatePath(name), kProviderAccess, key) != Status::Success) return false;
  // One value, so a reader never sees half of a layout.
  return key.SetBinary("DockState", EncodeDockState(frame.GetDockState())) == Status::Success;
}

bool CVYKRegistry::ReadDockState(std::string_view name, sDockState& state) {
  if (!m_key.IsOpen()) return false;
  CKey key;
  if (CKey::Open(m_root, BarStatePath(name), Registry::kQueryValue, key) != Status::Success) return false;
  Registry::sValue value;
  if (key.QueryValue("DockState", value) != Status::Success) return false;
  // The decoder's message goes no further; callers learn only that there is no usable layout.
  std::string error;
  return DecodeDockState(value.data, state, error);
}

// One unknown bar refuses the whole layout, which is never applied in part. An entry of 0 names no
// bar and is skipped; a layout without bars passes.
bool CVYKRegistry::CheckBarState(const IDockFrame& frame, std::string_view name) {
  sDockState state;
  if (!ReadDockState(name, state)) return false;
  for (const sDockBar& bar : state.bars) {
    if (!frame.HasControlBar(bar.id)) return false;
    for (uint32_t entry : bar.entries)
      if (entry != 0 && !frame.HasControlBar(entry)) return false;
  }
  return true;
}

// The frame is touched only after the check and the read have both succeeded, so on failure it
// keeps its present arrangement.
bool CVYKRegistry::LoadBarState(IDockFrame& frame, std::string_view name) {
  sDockState state;
  if (!CheckBarState(frame, name) || !ReadDockState(name, state)) return false;
  frame.SetDockState(state);
  return true;
}

std::string CVYKRegistry::GetKeyPath() const { return m_keyPath; }

// The name is a path from the root, in the form BuildKeyPath returns, not one relative to this
// provider's key. The Vyk:: qualifier is needed because the member hides the free function of the
// same name.
bool CVYKRegistry::DeleteKeyTree(std::string_view name) {
  if (!m_key.IsOpen()) return false;
  return Vyk::DeleteKeyTree(HKEY_CURRENT_USER, name);
}

bool CVYKRegistry::DeleteValue(std::string_view name) {
  return m_key.IsOpen() && m_key.DeleteValue(name) == Status::Success;
}

// Looks for the section's key itself, so it can be true even where "Settings" below it is absent.
bool KeyExists(std::string_view section, int product, int area) {
  return Registry::KeyExists(HKEY_CURRENT_USER, BuildKeyPath(section, {}, product, area));
}

// Takes the section's "Settings" and the layouts below it along. With an empty section it deletes
// the whole product and area key, and with it the sections stored there.
bool DeleteSettingsKey(std::string_view section, int product, int area) {
  return DeleteKeyTree(HKEY_CURRENT_USER, BuildKeyPath(section, {}, product, area));
}

bool DeleteKeyTree(RegistryRoot root, std::string_view path) {
  // An empty path would name the root itself, so it is refused before anything is deleted.
  if (path.empty()) return false;
  return Registry::DeleteTree(root, path) == Status::Success;
}

namespace {
// The path is "Software\VYK\Tabrin\2.0". The machine's tree is consulted when the user's value is
// missing, not a text or too long; an empty text stored for the user counts as found and ends the
// search.
bool GetTabrinFolder(std::string_view valueName, std::string& folder) {
  const std::string path = BuildKeyPath({}, {}, kProductTabrin, kAreaNone);
  return ReadRootString(HKEY_CURRENT_USER, path, valueName, folder) ||
         ReadRootString(HKEY_LOCAL_MACHINE, path, valueName, folder);
}
}  // namespace

bool GetTabrinDataFolder(std::string& folder) { return GetTabrinFolder("VYK_TABRIN2_DATA", folder); }
bool GetTabrinPathFolder(std::string& folder) { return GetTabrinFolder("VYK_TABRIN2_PATH", folder); }

}  // namespace Vyk

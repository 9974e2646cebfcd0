#pragma once
// The settings provider over one key of the family's registry tree
// "Software\VYK\<product>\<version>\<area>[\<section>[\<sub-key>]]".

#include "DockState.h"
#include "Registry.h"
#include "SettingsProvider.h"

#include <string>
#include <string_view>

namespace Vyk {

using RegistryRoot = Registry::Root;
inline constexpr RegistryRoot HKEY_CURRENT_USER = Registry::Root::CurrentUser;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = Registry::Root::LocalMachine;

// Products: 1 "\Ulmet" 7.0, 2 "\Ulmet" 8.0, 3 "\Dastel" 2.0, 4 "\Vennick" 1.1, 5 "\Larvent"
// 1.0, 6 "\Pestro" 1.0, 7 "\Utilities" 1.0, 8 "\Melvo" 2.0, 9 "\Tabrin" 2.0; others nothing.
inline constexpr int kProductMelvo = 8;
inline constexpr int kProductTabrin = 9;
// Areas: 1 "\Core" ... 8 "\Export"; 0 (and any other number) nothing.
inline constexpr int kAreaNone = 0;
inline constexpr int kAreaCore = 1;
inline constexpr int kAreaDisplays = 2;
inline constexpr int kAreaDrivers = 3;
inline constexpr int kAreaProcessing = 4;
inline constexpr int kAreaUtilities = 5;
inline constexpr int kAreaCalibration = 6;
inline constexpr int kAreaImport = 7;
inline constexpr int kAreaExport = 8;

std::string GetProductKeyName(int product);     // "\Melvo"
std::string GetProductVersionKey(int product);  // "\2.0"
std::string GetAreaKeyName(int area);           // "\Processing"
// "Software\VYK" + product + version + area, then "\" + section when given, then
// "\" + sub-key when given (only after a section).
std::string BuildKeyPath(std::string_view section, std::string_view subKey, int product, int area);

// The longest text value ReadString accepts, terminating zero included.
inline constexpr uint32_t kMaxSettingsStringBytes = 4096;

class CVYKRegistry : public ISettingsProvider {
 public:
  // The key of the product and area.
  CVYKRegistry(int product, int area, RegistryRoot root = HKEY_CURRENT_USER);
  // The section's key followed by "\Settings".
  CVYKRegistry(std::string_view section, int product, int area, RegistryRoot root = HKEY_CURRENT_USER);
  // The section's and sub-key's key followed by "\Settings".
  CVYKRegistry(std::string_view section, std::string_view subKey, int product, int area,
               RegistryRoot root = HKEY_CURRENT_USER);
  ~CVYKRegistry() override;
  CVYKRegistry(const CVYKRegistry&) = delete;
  CVYKRegistry& operator=(const CVYKRegistry&) = delete;

  // Creates (or, failing that, opens for reading) the key; false when neither works, and the
  // provider then fails every read and write.
  bool Open(std::string_view section, std::string_view subKey, int product, int area, RegistryRoot root);
  bool IsOpen() const { return m_key.IsOpen(); }
  const std::string& GetSection() const { return m_section; }
  const std::string& GetSubKey() const { return m_subKey; }
  int GetProduct() const { return m_product; }
  int GetArea() const { return m_area; }

  bool WriteByte(std::string_view name, uint8_t value) override;
  bool WriteShort(std::string_view name, int16_t value) override;
  bool WriteLong(std::string_view name, int32_t value) override;
  bool WriteByteArray(std::string_view name, const std::vector<uint8_t>& bytes) override;
  bool WriteBinary(std::string_view name, const void* data, uint32_t size) override;
  bool WriteString(std::string_view name, const char* value) override;
  bool WriteString(std::string_view name, const std::string& value) override;
  bool WriteDouble(std::string_view name, double value) override;
  bool WriteFloat(std::string_view name, float value) override;
  bool WriteULong(std::string_view name, uint32_t value) override;
  bool WriteDWord(std::string_view name, uint32_t value) override;
  bool WriteInt(std::string_view name, int32_t value) override;
  bool WriteChar(std::string_view name, char value) override;
  bool WriteUChar(std::string_view name, unsigned char value) override;
  bool SaveBarState(const IDockFrame& frame, std::string_view name) override;
  bool WriteWindowPlacement(const sWindowPlacement& placement) override;
  bool WriteDisplaySettings(const sDisplayRegistrySettings& settings) override;

  bool GetByte(std::string_view name, uint8_t& value, uint8_t defaultValue) override;
  bool GetShort(std::string_view name, int16_t& value, int16_t defaultValue) override;
  bool GetLong(std::string_view name, int32_t& value, int32_t defaultValue) override;
  bool GetString(std::string_view name, std::string& value, const char* defaultValue) override;
  bool GetDouble(std::string_view name, double& value, double defaultValue) override;
  bool GetFloat(std::string_view name, float& value, float defaultValue) override;
  bool GetULong(std::string_view name, uint32_t& value, uint32_t defaultValue) override;
  bool GetDWord(std::string_view name, uint32_t& value, uint32_t defaultValue) override;
  bool GetInt(std::string_view name, int32_t& value, int32_t defaultValue) override;
  bool GetChar(std::string_view name, char& value, char defaultValue) override;
  bool GetUChar(std::string_view name, unsigned char& value, unsigned char defaultValue) override;

  bool ReadByte(std::string_view name, uint8_t& value) override;
  bool ReadShort(std::string_view name, int16_t& value) override;
  bool ReadLong(std::string_view name, int32_t& value) override;
  bool ReadByteArray(std::string_view name, std::vector<uint8_t>& bytes) override;
  bool ReadBinary(std::string_view name, void* buffer, uint32_t& size) override;
  bool ReadString(std::string_view name, std::string& value) override;
  bool ReadDouble(std::string_view name, double& value) override;
  bool ReadFloat(std::string_view name, float& value) override;
  bool ReadULong(std::string_view name, uint32_t& value) override;
  bool ReadDWord(std::string_view name, uint32_t& value) override;
  bool ReadInt(std::string_view name, int32_t& value) override;
  bool ReadChar(std::string_view name, char& value) override;
  bool ReadUChar(std::string_view name, unsigned char& value) override;
  bool LoadBarState(IDockFrame& frame, std::string_view name) override;
  bool ReadWindowPlacement(sWindowPlacement& placement) override;
  bool ReadDisplaySettings(sDisplayRegistrySettings& settings) override;

  std::string GetKeyPath() const override;
  bool DeleteKeyTree(std::string_view name) override;

  // Removes one value of the key.
  virtual bool DeleteValue(std::string_view name);
  // Whether the stored layout `name` may be applied to the frame: it must decode, list no
  // more than 256 entries per bar, and name only bars the frame has.
  bool CheckBarState(const IDockFrame& frame, std::string_view name);

 private:
  bool Write(std::string_view name, uint32_t type, const void* data, std::size_t size);
  // Reads a value of exactly `size` bytes.
  bool ReadFixed(std::string_view name, void* out, uint32_t size);
  std::string BarStatePath(std::string_view name) const;
  bool ReadDockState(std::string_view name, sDockState& state);

  Registry::CKey m_key;
  RegistryRoot m_root = HKEY_CURRENT_USER;
  std::string m_keyPath;
  std::string m_subKey;
  std::string m_section;
  int m_product = 0;
  int m_area = 0;
};

// Whether BuildKeyPath(section, none, product, area) exists in the current user's tree.
bool KeyExists(std::string_view section, int product, int area);
// Deletes that key with everything below it, in the current user's tree.
bool DeleteSettingsKey(std::string_view section, int product, int area);
// Deletes the key at `path` and everything below it; false (and nothing done) for an empty
// path or a key that does not exist.
bool DeleteKeyTree(RegistryRoot root, std::string_view path);

// The chart kernel's folders: the string values "VYK_TABRIN2_DATA" / "VYK_TABRIN2_PATH" of
// product 9's key (no area), from the current user's tree, else the machine's.
bool GetTabrinDataFolder(std::string& folder);
bool GetTabrinPathFolder(std::string& folder);

}  // namespace Vyk

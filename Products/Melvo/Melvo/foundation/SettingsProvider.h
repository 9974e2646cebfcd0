#pragma once
// Typed reads and writes of named settings values. The program's settings live in one tree
// shared with the other programs of the family ("Software\VYK\<product>\<version>\<area>...");
// CVYKRegistry implements this interface over one key of that tree.
//
// Every operation returns whether it succeeded. Each typed read has a Get companion with a
// default: when the value cannot be read, the default goes into the output and the call
// returns false, so a caller reads a setting in one line.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vyk {

class IDockFrame;

// A window's placement as the "Window" value keeps it: eleven 32-bit fields (44 bytes), in
// this order, the length field holding 44.
struct sWindowPlacement {
  int32_t length = 44;
  int32_t flags = 0;
  int32_t showCmd = 0;
  int32_t minX = 0, minY = 0;  // position when minimised
  int32_t maxX = 0, maxY = 0;  // position when maximised
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // the normal (restored) rectangle
};
inline constexpr uint32_t kWindowPlacementSize = 44;

// The 64-byte display record kept as the value "Display Registry Settings". Opaque here;
// its first 4-byte field holds 44 when written.
struct sDisplayRegistrySettings {
  std::array<uint8_t, 64> bytes{};
};

// The name suffix of the value that holds a byte array's size.
inline constexpr const char* kByteArraySizeSuffix = "-size of bytearray";

class ISettingsProvider {
 public:
  virtual ~ISettingsProvider() = default;

  virtual bool WriteByte(std::string_view name, uint8_t value) = 0;
  virtual bool WriteShort(std::string_view name, int16_t value) = 0;
  virtual bool WriteLong(std::string_view name, int32_t value) = 0;
  // The size under the name followed by "-size of bytearray" (as WriteInt), then the bytes.
  virtual bool WriteByteArray(std::string_view name, const std::vector<uint8_t>& bytes) = 0;
  virtual bool WriteBinary(std::string_view name, const void* data, uint32_t size) = 0;
  virtual bool WriteString(std::string_view name, const char* value) = 0;
  // A text value with its terminating zero.
  virtual bool WriteString(std::string_view name, const std::string& value) = 0;
  virtual bool WriteDouble(std::string_view name, double value) = 0;
  virtual bool WriteFloat(std::string_view name, float value) = 0;
  virtual bool WriteULong(std::string_view name, uint32_t value) = 0;
  virtual bool WriteDWord(std::string_view name, uint32_t value) = 0;
  virtual bool WriteInt(std::string_view name, int32_t value) = 0;
  virtual bool WriteChar(std::string_view name, char value) = 0;
  virtual bool WriteUChar(std::string_view name, unsigned char value) = 0;
  // The frame's bar layout under this key's path + "\" + name ("BarState" when empty).
  virtual bool SaveBarState(const IDockFrame& frame, std::string_view name) = 0;
  virtual bool WriteWindowPlacement(const sWindowPlacement& placement) = 0;
  virtual bool WriteDisplaySettings(const sDisplayRegistrySettings& settings) = 0;

  virtual bool GetByte(std::string_view name, uint8_t& value, uint8_t defaultValue) = 0;
  virtual bool GetShort(std::string_view name, int16_t& value, int16_t defaultValue) = 0;
  virtual bool GetLong(std::string_view name, int32_t& value, int32_t defaultValue) = 0;
  virtual bool GetString(std::string_view name, std::string& value, const char* defaultValue) = 0;
  virtual bool GetDouble(std::string_view name, double& value, double defaultValue) = 0;
  virtual bool GetFloat(std::string_view name, float& value, float defaultValue) = 0;
  virtual bool GetULong(std::string_view name, uint32_t& value, uint32_t defaultValue) = 0;
  virtual bool GetDWord(std::string_view name, uint32_t& value, uint32_t defaultValue) = 0;
  virtual bool GetInt(std::string_view name, int32_t& value, int32_t defaultValue) = 0;
  virtual bool GetChar(std::string_view name, char& value, char defaultValue) = 0;
  virtual bool GetUChar(std::string_view name, unsigned char& value, unsigned char defaultValue) = 0;

  virtual bool ReadByte(std::string_view name, uint8_t& value) = 0;
  virtual bool ReadShort(std::string_view name, int16_t& value) = 0;
  virtual bool ReadLong(std::string_view name, int32_t& value) = 0;
  // Needs the size value; without it the array is emptied and the read fails.
  virtual bool ReadByteArray(std::string_view name, std::vector<uint8_t>& bytes) = 0;
  // `size` in: the buffer's capacity; out: the value's size.
  virtual bool ReadBinary(std::string_view name, void* buffer, uint32_t& size) = 0;
  virtual bool ReadString(std::string_view name, std::string& value) = 0;
  virtual bool ReadDouble(std::string_view name, double& value) = 0;
  virtual bool ReadFloat(std::string_view name, float& value) = 0;
  virtual bool ReadULong(std::string_view name, uint32_t& value) = 0;
  virtual bool ReadDWord(std::string_view name, uint32_t& value) = 0;
  virtual bool ReadInt(std::string_view name, int32_t& value) = 0;
  virtual bool ReadChar(std::string_view name, char& value) = 0;
  virtual bool ReadUChar(std::string_view name, unsigned char& value) = 0;
  // Restores a layout saved by SaveBarState once it has been checked against the frame.
  virtual bool LoadBarState(IDockFrame& frame, std::string_view name) = 0;
  virtual bool ReadWindowPlacement(sWindowPlacement& placement) = 0;
  virtual bool ReadDisplaySettings(sDisplayRegistrySettings& settings) = 0;

  // The full path of the provider's key.
  virtual std::string GetKeyPath() const = 0;
  // Deletes the key at the full path `name` and everything below it, in the current user's tree.
  virtual bool DeleteKeyTree(std::string_view name) = 0;
};

}  // namespace Vyk

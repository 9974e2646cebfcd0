#pragma once
// The project as the engine keeps it in memory, and its store file (README.md): Encode lays a
// project out as bytes, Decode checks and reads them back.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Toolpak.h"

namespace Vyk::Toolpak {

inline constexpr char kStoreMagic[8] = {'V', 'Y', 'K', 'T', 'P', 'R', 'J', '\x1A'};
inline constexpr uint32_t kStoreVersion = 1;
inline constexpr std::size_t kLayerNameLength = 16;
inline constexpr std::size_t kRecordNameLength = 80;
inline constexpr std::size_t kAttribNameLength = 64;
inline constexpr std::size_t kMaxAttribSize = 65536;
inline constexpr std::size_t kMaxTextLength = 1u << 20;

struct sLayer {
  std::string name;
  sTMLayerInfo info;
};

struct sXyz {
  double x = 0.0, y = 0.0, z = 0.0;
};

struct sRecord {
  int32_t type = 0;  // 0: deleted
  int32_t layer = 0;
  int32_t colour = 0;
  std::array<int32_t, 4> values{};
  uint32_t status = 0;
  std::string name;
  std::map<std::string, std::vector<uint8_t>> attributes;  // definition name -> buffer
  // TM_POINT
  int32_t point = 0;
  sXyz xyz;
  // TM_PLINE
  std::vector<sXyz> vertices;
  // TM_TEXT
  sTMText text;
  // TM_SET
  std::vector<int32_t> members;
  bool selected = false;  // not stored
};

// The fixed header of the store file.
struct sStoreHeader {
  std::array<uint8_t, 8> magic{};
  uint32_t version = kStoreVersion;
  int32_t appMajor = 0;
  int32_t appMinor = 0;
  std::array<double, 12> units{};
  std::array<int32_t, 15> display{};
  std::array<double, 4> link{};
  int32_t currentLayer = 0;
  int32_t isolatedLayer = -1;
};

struct sProject {
  std::string path;
  sStoreHeader header;
  std::vector<sLayer> layers;
  std::vector<sRecord> records;  // record number n at index n - 1
  std::map<int32_t, int32_t> pointRecords;  // point number -> record number
  int dirty = 0;
};

// The project's defaults: app version 0.0, units 1.0 'M', point marks as crosses, link
// settings of 160 degrees and 1000 units.
void ResetProject(sProject& project);
std::vector<uint8_t> EncodeProject(const sProject& project);
// False with error naming path and what is wrong; the project is then unchanged.
bool DecodeProject(const std::string& path, const std::vector<uint8_t>& bytes, sProject& project, std::string& error);

}  // namespace Vyk::Toolpak

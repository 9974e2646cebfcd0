#pragma once
// Which kind of input file the user picked.
//
// The tests run in order and the first that holds decides:
//   2 terrain-model file: the first 32-bit little-endian word is 20090618 (written by this
//     program) or 20050315 (older files);
//   0 grid file: the name ends in ".grd" or ".zlg" (any case);
//   1 processed-data file: the name ends in ".kvd";
//   3 cleaning profile: the first 16 bytes are "VYKMELVOFLTR2.00";
//   4 text file, with text flags: 1 plain (no mark), 2 UTF-16 big-endian mark FE FF,
//     4 UTF-16 little-endian mark FF FE, 8 UTF-8 mark EF BB BF;
//   5 anything else (an empty file too).

#include <cstdint>
#include <istream>
#include <string>

namespace Vyk {

enum : int {
  FileKindGrid = 0,
  FileKindProcessedData = 1,
  FileKindTerrainModel = 2,
  FileKindCleaningProfile = 3,
  FileKindText = 4,
  FileKindOther = 5,
};

enum : int {
  TextFlagPlain = 1,
  TextFlagUtf16BigEndian = 2,
  TextFlagUtf16LittleEndian = 4,
  TextFlagUtf8 = 8,
};

constexpr uint32_t TerrainModelMagic = 20090618;     // 0x01328EFA, written by this program
constexpr uint32_t TerrainModelMagicOld = 20050315;  // 0x0131F18B, older files
constexpr char CleaningProfileSignature[] = "VYKMELVOFLTR2.00";  // 16 bytes, no terminator on disk

// False when the file cannot be opened for reading or is not a regular file (a folder, a named
// pipe, a device), outputs untouched; else true with the kind and its text flags (0 for every
// kind but 4).
bool DetectFileKind(const char* path, int& kind, int& textFlags);
bool DetectFileKind(const std::string& path, uint32_t& kind, uint32_t& textFlags);

// The single tests. Those on a stream read from its start and leave the position undefined.
bool IsTerrainModelFile(std::istream& file);
bool IsGridFileName(const std::string& name);
bool IsProcessedDataFileName(const std::string& name);
bool IsCleaningProfileFile(std::istream& file);
bool IsTextFile(std::istream& file, int& textFlags);

// The names the import plug-in uses for the same tests.
inline bool IsZLD2File(std::istream& file) { return IsTerrainModelFile(file); }
inline bool IsKVDFileName(const std::string& name) { return IsProcessedDataFileName(name); }
inline bool IsFilterFile(std::istream& file) { return IsCleaningProfileFile(file); }
inline bool DetectTextEncoding(std::istream& file, int& textFlags) { return IsTextFile(file, textFlags); }

}  // namespace Vyk

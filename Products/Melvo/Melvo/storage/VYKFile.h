#pragma once
// The survey database block file ("*.db") of the survey programs of the family.
//
// Layout (little-endian, no padding):
//
//   offset  type    field
//   0       int32   number of blocks (a file with more than 10000 is treated as holding none)
//   4       blocks, one after the other, without gaps; each:
//             +0  int32   block number (the catalogue below)
//             +4  int32   payload size in bytes
//             +8  payload
//
// A block is found only by walking from the first. This program reads the header definitions
// (CHdrList) and nothing else: the file is opened read-only and never written; the other blocks
// belong to the other programs of the family and are left alone.
//
// The walk is bounded: it stops (block not found) at a block count or block head cut short by the
// end of the file, at a negative payload size, and at a payload that runs past the end of the file.
// A block whose own payload runs past the end is still found by its number; reading its payload
// then raises Vyk::File::UnexpectedEOF.

#include <cstddef>
#include <cstdint>
#include <string>

#include "RecordLayout.h"

namespace Vyk {

// The block numbers of the database (the format's catalogue). Numbers marked unused stay
// reserved and are never given another content. Where the catalogue lists one content under two
// numbers, the lower one carries the suffix Old.
namespace DatabaseBlock {
inline constexpr int32_t Obsolete = 0;  // a block that was replaced; skipped
inline constexpr int32_t HeaderDefinitionsOld = 1;  // header definitions, older record form (still read)
inline constexpr int32_t SystemDefinitionsOld = 2;
inline constexpr int32_t AdjustmentDefinitionsOld = 3;
inline constexpr int32_t ObservationDefinitionsOld = 4;
inline constexpr int32_t ObjectDefinitions = 5;
inline constexpr int32_t NodeDefinitionsOld = 6;
inline constexpr int32_t ObservationEvents = 7;
inline constexpr int32_t HistoryInformationOld = 8;
inline constexpr int32_t FixResultDefinitions = 9;
inline constexpr int32_t AdjustmentResultDefinitions = 10;
inline constexpr int32_t ObservationResultDefinitions = 11;
inline constexpr int32_t NodeResultDefinitions = 12;
inline constexpr int32_t FixResultEvents = 13;
inline constexpr int32_t AdjustmentResultEvents = 14;
inline constexpr int32_t ObservationResultEvents = 15;
inline constexpr int32_t NodeResultEvents = 16;
inline constexpr int32_t FilterSettingsUnused = 17;
inline constexpr int32_t PositionFilterSettingsUnused = 18;
inline constexpr int32_t ObservationFilterSettings = 19;
inline constexpr int32_t PositionFilterSettingsOld = 20;
inline constexpr int32_t EchosounderAdjustmentIdUnused = 21;
inline constexpr int32_t EchosounderDefinitionsUnused = 22;
inline constexpr int32_t EchosounderDtmDefinitions = 23;
inline constexpr int32_t HeightSettingsUnused24 = 24;
inline constexpr int32_t HeightSettingsUnused25 = 25;
inline constexpr int32_t Version = 26;
inline constexpr int32_t SystemDefinitions = 27;
inline constexpr int32_t HeightSettingsUnused28 = 28;
inline constexpr int32_t AnchorPlanningUnused = 29;
inline constexpr int32_t HeightSettingsUnused30 = 30;
inline constexpr int32_t HeightSettingsDefinitions = 31;
inline constexpr int32_t PositionFilterSettings = 32;
inline constexpr int32_t HeaderDefinitions = 33;  // the current header block
inline constexpr int32_t AdjustmentDefinitions = 34;
inline constexpr int32_t HistoryInformation = 35;
inline constexpr int32_t SnippetDefinitions = 36;
inline constexpr int32_t ObservationDefinitions = 37;
inline constexpr int32_t NodeDefinitions = 38;
inline constexpr int32_t AnchorPlanningDefinitions = 39;
}  // namespace DatabaseBlock

// More blocks than this: the file is treated as holding none.
inline constexpr int32_t kMaxDatabaseBlocks = 10000;
// Bytes of a block head (number and payload size).
inline constexpr int64_t kDatabaseBlockHeadSize = 8;

// The head of a block, described once for reading and writing.
struct sDatabaseBlockHead {
  int32_t number = 0;
  int32_t size = 0;
};
inline constexpr auto kDatabaseBlockHeadLayout =
    Record::Layout<sDatabaseBlockHead>(static_cast<int>(kDatabaseBlockHeadSize), Record::Field(&sDatabaseBlockHead::number, 0),
                                       Record::Field(&sDatabaseBlockHead::size, 4));
static_assert(kDatabaseBlockHeadLayout.Covers());

// A database file opened read-only, with a position that may be moved anywhere (reads past the
// end return fewer bytes). Read errors of the system raise Vyk::File::Exception naming the file.
class CVYKFile {
 public:
  enum class SeekFrom { Begin, Current, End };

  CVYKFile() = default;
  ~CVYKFile();
  CVYKFile(const CVYKFile&) = delete;
  CVYKFile& operator=(const CVYKFile&) = delete;

  // Opens an existing file for reading; false when it cannot be opened (nothing is created).
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }

  // Moves the position; returns the new one. A position before the start throws
  // Vyk::File::Exception and leaves the position where it was.
  int64_t Seek(int64_t offset, SeekFrom from);
  void SeekToBegin() { m_position = 0; }
  int64_t GetPosition() const { return m_position; }
  int64_t GetLength() const;

  // Reads up to size bytes at the position and moves past them; returns the bytes read (fewer
  // at the end of the file).
  std::size_t Read(void* buffer, std::size_t size);
  // Reads exactly size bytes or throws Vyk::File::UnexpectedEOF naming the file (the position
  // then stays where it was).
  void ReadExactly(void* buffer, std::size_t size);

  const std::string& GetFilePath() const { return m_path; }
  // The file's name as shown to the user in messages (name and extension, no folder).
  std::string GetFileTitle() const;

 private:
  int m_fd = -1;
  int64_t m_position = 0;
  std::string m_path;
};

// Positions the file at the head (the block number field) of the first block with the number and
// returns true; otherwise positions it at offset 0 and returns false, except for a block count
// above kMaxDatabaseBlocks, after which the file stays just after the count.
bool FindDatabaseBlock(CVYKFile& file, int32_t blockNumber);

}  // namespace Vyk

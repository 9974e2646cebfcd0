#pragma once
// Loading a whole KVD file of either generation into the in-memory model.
//
//   generation 0  not a KVD file
//   generation 1  older stream archive: int32 1, then int32 version 1..7
//   generation 2  GenBin2 file named "ULMET_RESULTS" with a content version above 7
//
// Load flags (the metadata is always read):
//   0x0001 survey line   0x0002 coverage   0x0004 history   0x0008 fixes
//   0x0010 reference-node data   0x0020 pings (validated, raw, TPU)
//   0x1000 prepare each ping after reading (beam index, status passed to the footprints)
// For the older generation, without 0x0020 only sections are read: header (default),
// fixes and coverage (0x0008 or 0x0002), and node definitions (0x0010); 0x0020 reads it whole.

#include <cstdint>
#include <string>

#include "IProgress.h"

namespace Vyk::KVD2 {

class CKVD;
class KVDFile;

enum LoadFlags : uint32_t {
  kLoadSurveyLine = 0x0001,
  kLoadCoverage = 0x0002,
  kLoadHistory = 0x0004,
  kLoadFixes = 0x0008,
  kLoadNodeData = 0x0010,
  kLoadPings = 0x0020,
  kLoadPreparePings = 0x1000,
  kLoadEverything = 0xFFFF,
};

// What a load left out, so that a caller about to rewrite the file can refuse a partial model.
struct sLoadReport {
  // Records of the streams asked for that could not be read or had no slot in their owner.
  uint32_t droppedRecords = 0;
  // Why a load failed: the file's path and what was wrong; empty after success.
  std::string error;
};

// False only when the file cannot be opened.
bool DetectFileVersion(const std::string& path, int& generation, int& version);
// Empties the model and reads the file; true on success. Failures (and a report) never throw.
bool Load(CKVD& model, const std::string& path, uint32_t flags, IProgress& progress, sLoadReport* report = nullptr);
bool LoadWithOptions(CKVD& model, const std::string& path, bool surveyLine, bool history, bool coverage);
// Reads a current-generation file already open for reading; false when it is not open. Archive
// errors of records pass to the caller.
bool ReadFile(CKVD& model, KVDFile& file, uint32_t flags, IProgress& progress, sLoadReport* report = nullptr);
bool ReadFileWithOptions(CKVD& model, KVDFile& file, bool surveyLine, bool history, bool coverage);

}  // namespace Vyk::KVD2

#pragma once
// Spot soundings: soundings marked for the chart by flag bits (0x0200 spot, 0x0400 / 0x0800 /
// 0x2000 class, 0x1000 golden). The cache keeps one record per marked sounding in a file beside
// the survey ("<survey>.sndcache"), so views and filters find them without a model walk, and
// the spot list holds the lines of the survey's spot-sounding file ("<survey>.zls").
//
// Cache file: no header; records of 32 bytes, little-endian:
//   offset 0  x        double
//   offset 8  y        double
//   offset 16 height   float
//   offset 20 (4 bytes kept as they are)
//   offset 24 flags    uint16
//   offset 26 (6 bytes kept as they are)
// Its length divided by 32 is the record count (trailing bytes are ignored).
//
// Spot-sounding file: text, one record per line (CR LF written; a lone LF read as a line end),
// fields separated by ";" with empty fields kept. Fields (from 1): 4, 5, 6 x, y, height;
// 9 time text; 19 class code; 20 classification method; 21 measurement method. Every field is
// written back as it was read.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "IProgress.h"

namespace VYK::ZLD2 {
class CZLD;
}

struct sSpotCacheRecord {
  static constexpr std::size_t kSize = 32;
  double x = 0.0;
  double y = 0.0;
  float height = 0.0f;
  uint16_t flags = 0;
  std::array<uint8_t, 4> kept20{};  // bytes 20..23, written back as read
  std::array<uint8_t, 6> kept26{};  // bytes 26..31

  void Read(const uint8_t* bytes);
  void Write(uint8_t* bytes) const;
};

struct sSpotRecord {
  double x = 0.0, y = 0.0, height = 0.0;
  std::vector<std::string> fields;  // every field of the line, in file order

  std::string TimeText() const;
  int ClassificationMethod() const;
  int MeasurementMethod() const;
  void SetClassCode(int code);
  void SetClassificationMethod(int code);
  void SetMeasurementMethod(int code);

 private:
  int IntField(std::size_t number) const;
  void SetField(std::size_t number, int value);
};

class CSpotSoundingCache {
 public:
  static constexpr uint16_t kSpot = 0x0200;
  static constexpr uint16_t kGolden = 0x1000;

  static CSpotSoundingCache& Instance();
  // For tests: a fresh object.
  static void ResetInstance();

  // The model the cache is built from and reports its state to (not owned).
  void SetModel(VYK::ZLD2::CZLD* model) { m_model = model; }
  VYK::ZLD2::CZLD* Model() const { return m_model; }
  // The progress shown while the cache is rebuilt from the model (not owned; null: the
  // process-wide user-interface sink).
  void SetProgress(IProgress* progress) { m_progress = progress; }

  bool LoadSpotFile(const std::string& path);
  // Rewrites the spot file (through a temporary file); false when it cannot be written.
  bool SaveSpotFile() const;
  const std::vector<sSpotRecord>& Spots() const { return m_spots; }
  std::vector<sSpotRecord>& Spots() { return m_spots; }
  const sSpotRecord* FindSpot(double x, double y, double height) const;

  void SetCacheFile(const std::string& path);
  void Build();
  bool Save();
  void SetSuspended(bool suspended);
  bool IsSuspended() const { return m_suspended; }
  bool SetFlags(double x, double y, uint16_t flags);
  bool Remove(double x, double y);
  void Add(double x, double y, double height, uint16_t flags);
  const std::vector<sSpotCacheRecord>& Records() const { return m_records; }
  const std::string& CacheFile() const { return m_cachePath; }
  const std::string& SpotFile() const { return m_spotPath; }

 private:
  int FindRecord(double x, double y) const;

  std::vector<sSpotRecord> m_spots;
  // Lines of the spot file that hold no sounding (a header, a line another program wrote short),
  // each after as many records as came before it: written back as they were, never dropped.
  std::vector<std::pair<std::size_t, std::string>> m_otherLines;
  std::vector<sSpotCacheRecord> m_records;
  std::string m_spotPath;
  std::string m_cachePath;
  bool m_suspended = false;
  VYK::ZLD2::CZLD* m_model = nullptr;
  IProgress* m_progress = nullptr;
};

// Class letters: "v" 0x2600, "r" 0x2A00, "x" 0x2200, "q" 0x0E00, "s" 0x0A00, "d" 0x0600,
// "u" 0x0200, and each with "g" in front and 0x1000 added; anything else gives 0.
uint16_t DecodeFlagLetterCode(const std::string& text);
std::string EncodeFlagLetterCode(uint16_t flags);
// The label of a spot sounding: the depth rounded up to decimetres, one decimal, with the class
// letter (" v", " r", " x", " q", " s", " d"); a regular spot sounding has none.
std::string FormatSpotLabel(double height, uint16_t flags);
// "measurementmethods.csv" / "classificationmethods.csv": lines "code,text".
std::map<int, std::string> LoadMethodTable(const std::string& path);
std::string MethodTablePath(const std::string& fileName);

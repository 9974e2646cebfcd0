#pragma once
// CGrfChartFile: reads a binary chart file (".GRF"), a header record and data records of 32
// bytes each (polyline and polygon vertices, arcs, text heads and bodies, rectangles), into the
// element lists of a ChartPlots. Reads only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ChartPlots.h"

// One 32-byte record as the reader keeps it; which members count depends on the type.
struct sGrfRecord {
  uint8_t type = 0;
  uint8_t colour = 0;
  int16_t penFlag = 0;     // vertices
  int16_t textLength = 0;  // text heads
  int16_t symbol = 0;      // text heads
  float radius = 0, bearing1 = 0, bearing2 = 0;  // arcs
  float angle = 0;                               // text heads
  float width = 0, length = 0, bearing = 0;      // rectangles
  double x = 0, y = 0;
  std::array<uint8_t, 30> text{};  // text bodies

  static constexpr int kSize = 32;
  void Read(const uint8_t* bytes);
  void Write(uint8_t* bytes) const;
};

struct sGrfHeader {
  int32_t records = 0;  // N, the header included
  int16_t kept = 0;
  std::array<int32_t, 4> values{};
  static constexpr int kSize = 32;
  void Read(const uint8_t* bytes);
  void Write(uint8_t* bytes) const;
};

class GRAPHPLOT_API CGrfChartFile {
 public:
  static constexpr int kMaxFigure = 32768;
  static const COLORREF kColours[8];

  virtual ~CGrfChartFile() = default;
  // True when the header and every data record were read. On false, Error() names the file and
  // the byte offset; the elements made before stay in the container.
  virtual bool Read(const char* path, ChartPlots& plots);
  virtual bool Prepare() { return true; }
  const std::string& Error() const { return m_error; }

 private:
  void Convert(const sGrfRecord& record, const sGrfRecord* previous, ChartPlots& plots);
  void Flush(const sGrfRecord& record, const sGrfRecord* previous, ChartPlots& plots);
  static COLORREF Colour(int index) { return index >= 0 && index < 8 ? kColours[index] : kColours[0]; }

  std::string m_path;
  std::string m_error;
  sGrfHeader m_header;
  std::vector<sGrfRecord> m_records;
  std::vector<double> m_x, m_y;
  int m_count = 0;
};

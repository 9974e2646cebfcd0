#pragma once
// Reads a point text file line by line through a layout and turns each accepted line into a
// point: one value per layout field, keyed by the field's ID.
//
// Text: a line ends at a line feed; a carriage return before it is dropped. A UTF-8 byte-order
// mark at the start is skipped; a file with a UTF-16 byte-order mark is read in that encoding.
// A line that is valid UTF-8 is taken as it is, any other line as Windows-1252. Numbers are read
// in the C locale and range-checked before conversion.
//
// Hemisphere fields: an angle form that writes the layout's separator between its number and its
// hemisphere letter (NMEA "5230.0000000,S" in a comma layout, as NMEA sentences carry latitude
// and N/S; "52;30;00.00000 S" in a blank layout) takes the field after its number as its letter
// when that field is one of N, S, E, W (either case), so the layout's next field reads the field
// after the letter. A [Skip] field right after the angle keeps the letter as its own column (the
// letter still signs the angle). An empty field, a number or a word is not a letter: the angle
// then has no hemisphere and is one field.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ASCIILayout.h"

namespace Vyk::Format::ASCII {

class CDecoder {
 public:
  // What one line gave.
  enum class LineResult {
    Decoded,   // the point holds the line's values
    Skipped,   // before the layout's start row: the point is unchanged
    Empty,     // an empty line
    Failed,    // a value did not decode
    End,       // end of file, read error, or past the layout's end row
  };

  explicit CDecoder(const CLayout& layout);
  CDecoder(const std::string& fileName, const CLayout& layout);
  virtual ~CDecoder();
  CDecoder(const CDecoder&) = delete;
  CDecoder& operator=(const CDecoder&) = delete;

  bool IsOpen() const { return m_file != nullptr || m_memoryMode; }
  // Reads the next line. The point is cleared before a line is decoded into it.
  LineResult NextLine(CPoint& point);
  // True to go on (a line decoded or skipped before the window); false at the end of the file,
  // past the end row, at an empty line or at a line that failed.
  bool Next(CPoint& point) {
    const LineResult r = NextLine(point);
    return r == LineResult::Decoded || r == LineResult::Skipped;
  }
  // The row number of the last line read (0 = first line), -1 before the first.
  int Row() const { return m_row; }
  uint64_t FileSize();
  uint64_t Position() const;

  // Decodes one line of text (UTF-8) into point; used by the file reading and the layout preview.
  bool DecodeLine(std::string_view line, CPoint& point) const;
  // Decodes one token for a field; an empty token succeeds and stores nothing.
  bool DecodeToken(const CField& field, std::string_view token, CPoint& point) const;

 private:
  bool ReadLine(std::string& line);
  bool Fill();
  bool SplitDelimited(std::string_view line, CPoint& point) const;
  bool SplitColumns(std::string_view line, CPoint& point) const;

  const CLayout* m_layout;
  char m_separator;
  std::FILE* m_file = nullptr;
  bool m_memoryMode = false;  // a UTF-16 file converted to UTF-8 at open
  std::vector<char> m_buffer;
  std::size_t m_bufferStart = 0, m_bufferEnd = 0;
  uint64_t m_consumed = 0;  // bytes of the file handed out as lines
  uint64_t m_fileSize = 0;
  double m_sizeRatio = 1.0;  // file bytes per buffered byte (UTF-16 files)
  bool m_eof = false;
  int m_row = -1;
  std::string m_line;
  std::string m_converted;
};

}  // namespace Vyk::Format::ASCII

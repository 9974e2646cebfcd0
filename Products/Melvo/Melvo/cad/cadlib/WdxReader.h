#pragma once
// Exchange files ("*.wdx"): binary drawings of the Ulmet family, with layers, polylines,
// circles, arcs and texts in geographic coordinates (radians on disk). CWdxReader turns one into
// the layers of a CCadFile.
//
// Layout (little-endian; a text is an int32 length and its bytes):
//   32 header bytes (not used)
//   int32 (not used), int32 line style count, per style: text name, int32 dash count d, d x 4 bytes
//   int32 (not used), int32 layer count, per layer: text name, int32 colour (its layer number is
//   its position)
//   records: int32 type, then 2 polyline, 3 circle, 4 arc, 5 text (each after a record header:
//   int32 layer, int32 colour, int32 line style, and from format version 2 a bounding box of two
//   positions), or 6 format version (int32); any other type ends the records.

#include <cstdint>
#include <string>
#include <vector>

#include "CadFile.h"

namespace Vyk::CadLib {

class CWdxReader : public CFileProgress, public IReader {
 public:
  CWdxReader() = default;

  // Reads the drawing at path into file's layers; sets its name, source time, kind 1 and
  // count 0. False, with the file unchanged and Error() naming the file and what is wrong, when
  // the file is missing, cut short or malformed.
  bool Read(const std::string& path, CCadFile& file) override;
  const std::string& Error() const { return m_error; }

 private:
  struct sLineStyle {
    std::string name;
    int32_t dashes = 0;
  };
  struct sRecordHeader {
    int32_t layer = 0;
    int32_t colour = 0;
    int32_t lineStyle = 0;
  };

  int32_t LineStyleClass(int32_t style) const;

  CCadFile* m_file = nullptr;  // not owned; during Read
  std::vector<sLineStyle> m_lineStyles;
  int32_t m_formatVersion = 0;
  sRecordHeader m_header;
  int32_t m_objectCounter = 0;
  std::string m_error;
};

}  // namespace Vyk::CadLib

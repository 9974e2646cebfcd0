#pragma once
// Reads a colour map file into a colour map. Two forms, chosen by the file's extension
// (compared without regard to case):
//
// ".xml": the root element COLORMAP with the attribute VERSION (integer, default 0), which
//   becomes the map's version. Each child element named SEGMENT (any case) is one segment,
//   from the attributes of its child elements FROM and TO: VALUE (decimal number, default 0),
//   R, G, B (integers, default 0; only the low eight bits count). Other children are skipped.
//     <COLORMAP VERSION="20060531">
//       <SEGMENT><FROM VALUE="0" R="255" G="0" B="0"/><TO VALUE="10" R="0" G="0" B="255"/></SEGMENT>
//     </COLORMAP>
//
// ".clr": text, one segment a line: from value, red, green, blue, to value, red, green, blue,
//   separated by white space ("10 0 0 255 0 255 0 0"); leading white space is skipped, empty
//   lines and lines starting with one of ! " # ' : ; @ are comments, lines that do not hold all
//   eight numbers are skipped.
//
// Numbers are read in the "C" form whatever the process locale; values that are not finite
// are refused. Segments are sorted by from value (stable) and their slopes computed, also
// after a failure, which keeps the segments read before the fault.

#include <string>

#include "ColorMap.h"

namespace Vyk::colormap {

class colormapfile {
 public:
  // The map is not owned; it must outlive the reader.
  explicit colormapfile(colormap& map) : m_map(map) {}
  virtual ~colormapfile() = default;

  // True when the file was read whole and held at least one segment (an empty map would
  // replace a good one).
  // False for another extension (the map untouched), a file that cannot be opened, is
  // malformed, lacks the COLORMAP root or holds a number that cannot be read; Error() and the
  // log then name the file and the fault.
  bool Load(const std::string& path);

  const std::string& Error() const { return m_error; }

 private:
  bool LoadXml(const std::string& path, const std::string& bytes);
  bool LoadText(const std::string& path, const std::string& bytes);
  bool Fail(const std::string& path, const std::string& why);

  colormap& m_map;
  std::string m_error;
};

}  // namespace Vyk::colormap

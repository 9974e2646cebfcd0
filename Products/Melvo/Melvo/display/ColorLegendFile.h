#pragma once
// The colour legend file: an XML document whose root COLORLEGEND (attribute Version) holds, in
// this order, the elements below. Every attribute is optional; a field that the file does not
// set (absent or empty attribute) keeps its value. Numbers are leading decimal integers.
//
//   <COLORLEGEND Version="20060531">
//     <SEGMENT SIZE="AUTO|SPREAD"/>
//     <BACKGROUND SHOW="TRUE|FALSE" R="0" G="0" B="0"/>
//     <TEXT SHOW="TRUE|FALSE" R="255" G="255" B="255" OFFSET="20" ALIGN="LEFT|CENTER|RIGHT"
//           COLORMODE="SINGLE|SEGMENT|INVERSE_SEGMENT"/>
//     <FONT TYPE="Arial" HEIGHT="12" BOLD="TRUE|FALSE"/>
//     <DIMENSIONS WIDTH="40" HEIGHT="300"/>
//     <MARGINS LEFT="0" RIGHT="0" TOP="0" BOTTOM="0" SPACE="0"/>
//   </COLORLEGEND>
//
// Each element is looked for after the one found before it, so an element standing before an
// earlier one of the list is not seen. SIZE and BACKGROUND's SHOW are compared upper-cased, all
// other names and texts exactly. A SHOW that is absent switches background or text off. The
// colour is set only when R, G and B are all present, FONT only when all three attributes are.

#include <string>

#include "ColorLegend.h"

namespace Vyk::Color {

class CColorLegendFile {
 public:
  // The legend is not owned; it must outlive the file object.
  explicit CColorLegendFile(CColorLegend& legend) : m_legend(legend) {}
  virtual ~CColorLegendFile() = default;

  // False, the legend unchanged, when the document cannot be read or its root is not
  // COLORLEGEND; Error() and the log then name the file. True otherwise, whatever the children
  // hold.
  bool Load(const std::string& path);
  // Writes the legend with every element and attribute, through a temporary file renamed over
  // the target. False, with Error() naming the file, when it cannot be written.
  bool Save(const std::string& path);

  // The document Save writes: UTF-8, "\n" line ends, one element a line indented by two
  // spaces, attributes in the order of their names.
  static std::string Text(const CColorLegend& legend);

  const std::string& Error() const { return m_error; }

 private:
  CColorLegend& m_legend;
  std::string m_error;
};

}  // namespace Vyk::Color

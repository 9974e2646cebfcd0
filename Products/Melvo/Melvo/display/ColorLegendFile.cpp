/*
 * Moves a colour legend between its XML file and the CColorLegend bound to the file object. Load
 * checks the document and its root, then walks the child elements in a fixed order while small
 * helpers overwrite single fields. Save has Text build the whole document and then replaces the
 * target file with it. Text adds the elements in the order in which Load searches for them, and
 * both use the same lists of names, so the two must be changed together. Load and Save clear
 * m_error first and fill and log it on failure.
 */
#include "ColorLegendFile.h"

#include <cctype>
#include <optional>
#include <utility>

#include "Logging.h"
#include "QMarkup.h"
#include "ReplaceFile.h"
#include "StringHelpers.h"
#include "XmlDom.h"

namespace Vyk::Color {

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes of UTF-8 text can be where char is signed.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A leading decimal integer; text without one reads 0.
int32_t Number(const std::string& text) { return Vyk::TextToInt(text, 0); }

// Packs the components as 0x00BBGGRR, keeping only the low byte of each: 255, 128, 0 gives
// 0x0080FF, while a component of 256 becomes 0 and -1 becomes 255.
uint32_t ColorOf(const std::string& r, const std::string& g, const std::string& b) {
  return (static_cast<uint32_t>(Number(r)) & 0xFFu) | ((static_cast<uint32_t>(Number(g)) & 0xFFu) << 8) |
         ((static_cast<uint32_t>(Number(b)) & 0xFFu) << 16);
}

// Sets the colour when all three components are given.
void ReadColor(const CQMarkup& xml, uint32_t& color) {
  const std::string r = xml.GetAttribute("R"), g = xml.GetAttribute("G"), b = xml.GetAttribute("B");
  if (!r.empty() && !g.empty() && !b.empty()) color = ColorOf(r, g, b);
}

// Only empty text keeps the old value; text that is present but does not start with a number
// stores 0.
void ReadNumber(const CQMarkup& xml, const char* name, int32_t& field) {
  const std::string text = xml.GetAttribute(name);
  if (!text.empty()) field = Number(text);
}

// One of the named values by its text; other texts leave the field unchanged.
void ReadChoice(const std::string& text, std::initializer_list<const char*> names, int32_t& field) {
  // The position in the list becomes the field's value, so the names must stand in the order of
  // the enum constants: "RIGHT" is third in the ALIGN list and gives 2, kAlignRight.
  int32_t index = 0;
  for (const char* name : names) {
    if (text == name) {
      field = index;
      return;
    }
    ++index;
  }
}

// The reverse of ReadChoice. A value outside the list is written as its first name, so an
// alignment of 7 becomes "LEFT"; the list must therefore not be empty. The returned pointer
// outlives the list because the callers pass string literals.
const char* Choice(int32_t value, std::initializer_list<const char*> names) {
  if (value < 0 || static_cast<std::size_t>(value) >= names.size()) return *names.begin();
  return names.begin()[value];
}

}  // namespace

bool CColorLegendFile::Load(const std::string& path) {
  m_error.clear();
  CQMarkup xml;
  if (!xml.Load(path)) {
    m_error = "The colour legend " + path + " cannot be read or is not well-formed XML.";
    Vyk::LogMessage(2, "CColorLegendFile::Load() : %s", m_error.c_str());
    return false;
  }
  xml.ResetPos();
  if (!xml.FindElem("COLORLEGEND")) {
    m_error = "The colour legend " + path + " has no COLORLEGEND root element.";
    Vyk::LogMessage(2, "CColorLegendFile::Load() : %s", m_error.c_str());
    return false;
  }
  // Both failure returns lie above the first write to the legend, which keeps it untouched on
  // failure. A new check that can fail belongs before this point.
  CColorLegend& legend = m_legend;
  ReadNumber(xml, "Version", legend.version);
  // Version has to be read before this step, while the root is still the current element; from
  // here on the searches run among its children.
  xml.IntoElem();

  if (xml.FindElem("SEGMENT")) ReadChoice(Upper(xml.GetAttribute("SIZE")), {"AUTO", "SPREAD"}, legend.segmentSizeMode);
  if (xml.FindElem("BACKGROUND")) {
    // Assigned whenever the element exists, whatever SHOW holds; only a file without a BACKGROUND
    // element leaves the flag as it was.
    legend.backgroundShown = Upper(xml.GetAttribute("SHOW")) == "TRUE";
    ReadColor(xml, legend.backgroundColor);
  }
  if (xml.FindElem("TEXT")) {
    legend.textShown = xml.GetAttribute("SHOW") == "TRUE";
    ReadColor(xml, legend.textColor);
    ReadNumber(xml, "OFFSET", legend.textOffset);
    ReadChoice(xml.GetAttribute("ALIGN"), {"LEFT", "CENTER", "RIGHT"}, legend.textAlign);
    ReadChoice(xml.GetAttribute("COLORMODE"), {"SINGLE", "SEGMENT", "INVERSE_SEGMENT"}, legend.textColorMode);
  }
  if (xml.FindElem("FONT")) {
    const std::string face = xml.GetAttribute("TYPE"), height = xml.GetAttribute("HEIGHT"),
                      bold = xml.GetAttribute("BOLD");
    // SetFont starts from an empty font record, so a font read here also resets fields the file
    // does not carry, such as italic and width.
    if (!face.empty() && !height.empty() && !bold.empty()) legend.SetFont(face, Number(height), bold == "TRUE");
  }
  if (xml.FindElem("DIMENSIONS")) {
    ReadNumber(xml, "WIDTH", legend.width);
    ReadNumber(xml, "HEIGHT", legend.height);
  }
  if (xml.FindElem("MARGINS")) {
    ReadNumber(xml, "LEFT", legend.marginLeft);
    ReadNumber(xml, "RIGHT", legend.marginRight);
    ReadNumber(xml, "TOP", legend.marginTop);
    ReadNumber(xml, "BOTTOM", legend.marginBottom);
    ReadNumber(xml, "SPACE", legend.space);
  }
  return true;
}

std::string CColorLegendFile::Text(const CColorLegend& l) {
  Vyk::xml::dom doc;
  const auto root = doc.add_element(std::nullopt, "COLORLEGEND");
  doc.set_attribute(root, "Version", std::to_string(l.version));
  // Appends one child to the root per call, so the order of the calls below is the order of the
  // elements in the file.
  auto element = [&](const char* name, std::initializer_list<std::pair<const char*, std::string>> attributes) {
    const auto id = doc.add_element(root, name);
    for (const auto& [attribute, value] : attributes) doc.set_attribute(id, attribute, value);
  };
  // Undoes ColorOf: shifts 0, 8 and 16 take out red, green and blue, so 0x0080FF is written as
  // 255, 128 and 0.
  auto byte = [](uint32_t color, int shift) { return std::to_string((color >> shift) & 0xFFu); };
  auto flag = [](bool on) { return std::string(on ? "TRUE" : "FALSE"); };
  element("SEGMENT", {{"SIZE", Choice(l.segmentSizeMode, {"AUTO", "SPREAD"})}});
  element("BACKGROUND", {{"SHOW", flag(l.backgroundShown)},
                         {"R", byte(l.backgroundColor, 0)},
                         {"G", byte(l.backgroundColor, 8)},
                         {"B", byte(l.backgroundColor, 16)}});
  element("TEXT", {{"SHOW", flag(l.textShown)},
                   {"R", byte(l.textColor, 0)},
                   {"G", byte(l.textColor, 8)},
                   {"B", byte(l.textColor, 16)},
                   {"OFFSET", std::to_string(l.textOffset)},
                   {"ALIGN", Choice(l.textAlign, {"LEFT", "CENTER", "RIGHT"})},
                   {"COLORMODE", Choice(l.textColorMode, {"SINGLE", "SEGMENT", "INVERSE_SEGMENT"})}});
  // Boldness is reduced to a flag with its limit at 700: a weight of 600 is written as FALSE and
  // comes back from Load as 400.
  element("FONT", {{"TYPE", l.font.Face()}, {"HEIGHT", std::to_string(l.font.height)}, {"BOLD", flag(l.font.weight >= 700)}});
  element("DIMENSIONS", {{"WIDTH", std::to_string(l.width)}, {"HEIGHT", std::to_string(l.height)}});
  element("MARGINS", {{"LEFT", std::to_string(l.marginLeft)},
                      {"RIGHT", std::to_string(l.marginRight)},
                      {"TOP", std::to_string(l.marginTop)},
                      {"BOTTOM", std::to_string(l.marginBottom)},
                      {"SPACE", std::to_string(l.space)}});
  return doc.to_string();
}

bool CColorLegendFile::Save(const std::string& path) {
  m_error.clear();
  std::string error;
  // The text is complete before the target is touched. Any result other than Ok counts as failure,
  // and the detail is added to the message only when there is one.
  if (Vyk::ReplaceFileContent(path, Text(m_legend), error) == Vyk::FileIoResult::Ok) return true;
  m_error = "The colour legend " + path + " cannot be written" + (error.empty() ? "." : " (" + error + ").");
  Vyk::LogMessage(2, "CColorLegendFile::Save() : %s", m_error.c_str());
  return false;
}

}  // namespace Vyk::Color

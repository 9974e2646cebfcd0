/*
 * Turns drawing instructions into text by dispatching on the variant that CInstruction holds:
 * std::visit picks one overload of Writer, and a presentation is its instructions' texts in stored
 * order. Small helpers write the numbers, colours and table names. They ask the registry singleton
 * on each call, so the same instruction can give different text once the registry's library or
 * colour indices change.
 */
#include "InstructionText.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "PresentationLibrary.h"
#include "SymbolizationRegistry.h"

namespace Vyk {

namespace {

// snprintf takes the decimal separator from the process's C locale, so a comma is turned back into
// a point and 2.5 reads the same everywhere. %g keeps six significant digits: 1234567 becomes
// 1.23457e+06.
std::string Number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  std::string text(buffer);
  for (char& c : text)
    if (c == ',') c = '.';
  return text;
}

std::string Unresolved(int32_t index) { return "?" + std::to_string(index); }

// Searches the tokens in order, so when two tokens share a colour index the first one is written.
std::string Token(int32_t colour) {
  const SymbolizationRegistry& registry = SymbolizationRegistry::Instance();
  for (int token = 0; token < ColourTokenCount; ++token)
    if (registry.ColourIndex(token) == colour) return std::string(ColourTokens[static_cast<std::size_t>(token)]);
  return Unresolved(colour);
}

template <class Table>
std::string NameAt(const Table* table, int32_t index, const std::string& fallback) {
  // The table is null when the registry has no library. A non-empty fallback name is preferred to
  // the bare number.
  if (table && index >= 0 && index < table->size()) return table->NameAt(index);
  return fallback.empty() ? Unresolved(index) : fallback;
}

const CPresentationLibrary* Library() { return SymbolizationRegistry::Instance().PresentationLibrary(); }

std::string Segment(const CLineSegment& segment) {
  switch (segment.kind) {
    case LineSolid:
    case LineDashed:
    case LineDotted: {
      // Indexed by the segment kind, so LineSolid, LineDashed and LineDotted must have the values
      // 0, 1 and 2.
      static constexpr std::string_view styles[] = {"SOLD", "DASH", "DOTT"};
      return "LS(" + std::string(styles[segment.kind]) + "," + std::to_string(segment.width) + "," + Token(segment.value) + ")";
    }
    case LineComplex: {
      const CPresentationLibrary* library = Library();
      return "LC(" + NameAt(library ? &library->lineStyles : nullptr, segment.value, segment.name) + ")";
    }
    default:
      return "LI()";
  }
}

// The variant needs an overload here for each of its alternatives; std::visit does not compile
// when one cannot be called.
struct Writer {
  std::string operator()(const CSymbolInstruction& symbol) const {
    const CPresentationLibrary* library = Library();
    std::string name;
    // The instruction's own name wins. Without one, isVector decides which table the index belongs
    // to, as the same number means different entries in symbols and rasters.
    if (!symbol.name.empty())
      name = symbol.name;
    else if (symbol.isVector)
      name = NameAt(library ? &library->symbols : nullptr, symbol.index, "");
    else
      name = NameAt(library ? &library->rasters : nullptr, symbol.index, "");
    std::string text = "SY(" + name;
    // Radians to whole degrees: 1.5708 gives 90, while 0.005 gives 0.29, rounds to 0 and is left
    // out.
    const double degrees = std::round(static_cast<double>(symbol.rotation) * 57.29578);
    if (degrees != 0) text += "," + Number(degrees);
    return text + ")";
  }
  std::string operator()(const CLineInstruction& line) const {
    std::string text;
    // A line without segments yields empty text, whereas an invisible segment yields LI().
    for (const CLineSegment& segment : line.segments) {
      if (!text.empty()) text += "+";
      text += Segment(segment);
    }
    return text;
  }
  std::string operator()(const CFillInstruction& fill) const {
    std::string text = "AC(" + Token(fill.colour);
    if (fill.alpha != 255) text += "," + std::to_string(fill.alpha);
    return text + ")";
  }
  std::string operator()(const CPatternInstruction& pattern) const {
    const CPresentationLibrary* library = Library();
    const std::string name = pattern.isVector ? NameAt(library ? &library->patterns : nullptr, pattern.index, pattern.name)
                                              : NameAt(library ? &library->rasters : nullptr, pattern.index, pattern.name);
    return "AP(" + name + ")";
  }
  std::string operator()(const CTextInstruction& text) const {
    return "TX('" + text.text + "'," + std::to_string(text.Justification()) + "," + std::to_string(text.xOffset) + "," +
           std::to_string(text.yOffset) + "," + std::to_string(text.bodySize) + "," + Token(text.colour) + "," +
           std::to_string(text.textGroup) + ")";
  }
  std::string operator()(const CSoundingInstruction& sounding) const {
    return "SN(" + Number(sounding.depth) + "," + Token(sounding.colour) + "," + (sounding.visible ? "1" : "0") + ")";
  }
  std::string operator()(const CSectorInstruction& sector) const {
    // Fill colour 0 is written as a plain 0 without a token search; the outline colour has no such
    // case and goes through Token even when it is 0.
    return "SC(" + (sector.colour == 0 ? std::string("0") : Token(sector.colour)) + "," + Token(sector.outlineColour) + "," +
           Number(sector.startBearing) + "," + Number(sector.endBearing) + "," + Number(sector.arcRadius) + "," +
           Number(sector.limitLength) + "," + Number(sector.limitRange) + "," + (sector.dashed ? "1" : "0") + ")";
  }
};

}  // namespace

std::string InstructionText(const CInstruction& instruction) { return std::visit(Writer{}, instruction.Get()); }

std::string InstructionText(const CPresentation& presentation) {
  std::string text;
  for (const CInstruction& instruction : presentation.instructions) {
    if (!text.empty()) text += ";";
    text += InstructionText(instruction);
  }
  return text;
}

}  // namespace Vyk

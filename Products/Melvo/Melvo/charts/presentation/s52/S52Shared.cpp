// The sub-procedures the S-52 procedures share, and the context they read.

#include <cmath>
#include <cstdio>
#include <string>

#include "Cell.h"
#include "Features.h"
#include "Notifier.h"
#include "PresentationLibrary.h"
#include "S52Codes.h"
#include "S52Neighbours.h"
#include "S52Procedures.h"
#include "SymbolizationRegistry.h"

namespace Vyk {

namespace {

// Gives the procedures their context, their attribute reads and the steps they share.
// S52InitCallback caches the settings and library pointers; the helpers then read a feature's
// attributes, compare depths with the settings and append instructions to the caller's
// CPresentation. Symbol, style and pattern names become table positions in the cached library,
// while colour tokens go through the registry at each use. The pointers are borrowed, so the
// callback has to run again once the registry holds another settings record or library.
const PresentationSettings* g_settings = nullptr;
const CPresentationLibrary* g_library = nullptr;

// The static is built on the first call and lives until the program ends, so the returned
// reference stays valid.
const PresentationSettings& DefaultSettings() {
  static const PresentationSettings defaults;
  return defaults;
}

// %g in the C locale's form whatever the process locale (printf's %g takes the decimal point
// from LC_NUMERIC).
std::string FormatG(float value, const char* suffix) {
  char buffer[64];
  // %g keeps six significant digits and drops trailing zeros: 10 with the suffix "s " gives "10s
  // ", and 2.5 gives "2.5s ".
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  std::string text(buffer);
  for (char& c : text)
    if (c == ',') c = '.';
  return text + suffix;
}

void AppendLine(CPresentation& presentation, int32_t kind, int token, int16_t width) {
  CLineSegment segment;
  segment.kind = kind;
  segment.value = S52Colour(token);
  segment.width = width;
  segment.alpha = 255;
  presentation.instructions.emplace_back(CLineInstruction{{segment}});
}

void AppendFill(CPresentation& presentation, int token) {
  presentation.instructions.emplace_back(CFillInstruction{S52Colour(token), 255});
}

}  // namespace

// --- context ------------------------------------------------------------------------------------

void S52InitCallback() {
  // Copies the pointers, not the records. A change inside the current settings record is seen at
  // once, a replaced record only after the next call.
  const SymbolizationRegistry& registry = SymbolizationRegistry::Instance();
  g_settings = registry.Settings();
  g_library = registry.PresentationLibrary();
}

const PresentationSettings& S52Settings() { return g_settings ? *g_settings : DefaultSettings(); }

const CPresentationLibrary* S52Library() { return g_library; }

int32_t S52Colour(int token) { return SymbolizationRegistry::Instance().ColourIndex(token); }

// --- attribute reads ----------------------------------------------------------------------------

std::optional<float> ReadFloatAttribute(const CAttributes<int>& attributes, int code) {
  const auto it = attributes.find(code);
  if (it == attributes.end()) return std::nullopt;
  // get_if gives null for another value type, so an integer stored under a float code reads as
  // absent and is not converted. Refusing NaN and infinity here spares the callers that test in
  // their depth comparisons.
  const float* value = std::get_if<float>(&it->second);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return *value;
}

std::optional<int32_t> ReadIntAttribute(const CAttributes<int>& attributes, int code) {
  const auto it = attributes.find(code);
  if (it == attributes.end()) return std::nullopt;
  // A stored 0 comes back as a value, distinct from absent; callers that treat both alike use
  // value_or(0).
  const int32_t* value = std::get_if<int32_t>(&it->second);
  if (!value) return std::nullopt;
  return *value;
}

const AttributeList* ReadListAttribute(const CAttributes<int>& attributes, int code) {
  const auto it = attributes.find(code);
  // The pointer leads into the attribute map itself, so it must not outlive the feature's entry.
  // Null means absent or of another type.
  return it == attributes.end() ? nullptr : std::get_if<AttributeList>(&it->second);
}

const std::string* ReadTextAttribute(const CAttributes<int>& attributes, int code) {
  const auto it = attributes.find(code);
  return it == attributes.end() ? nullptr : std::get_if<std::string>(&it->second);
}

bool ListHoldsAny(const AttributeList& list, std::initializer_list<int> codes) {
  // An empty list holds none of the codes and gives false.
  for (const int16_t value : list)
    for (const int code : codes)
      if (value == code) return true;
  return false;
}

float Round3(float value) { return static_cast<float>(std::round(static_cast<double>(value) / 0.001) * 0.001); }

// --- library look-ups ---------------------------------------------------------------------------

void EmitSymbol(CPresentation& presentation, const std::string& name, float rotation) {
  CSymbolInstruction symbol;
  // A rotation that is NaN or infinite is replaced by 0 and so does not reach the instruction.
  symbol.rotation = std::isfinite(rotation) ? rotation : 0.0f;
  if (const CPresentationLibrary* library = g_library) {
    if (const auto it = library->symbols.FindNode(name); it != library->symbols.end()) {
      symbol.isVector = true;
      // The index is the position in the table, and isVector tells which of the two tables it
      // counts in. It fits only the library it was looked up in.
      symbol.index = static_cast<int32_t>(it - library->symbols.begin());
      presentation.instructions.emplace_back(symbol);
      return;
    }
    if (const auto it = library->rasters.FindNode(name); it != library->rasters.end()) {
      symbol.isVector = false;
      symbol.index = static_cast<int32_t>(it - library->rasters.begin());
      presentation.instructions.emplace_back(symbol);
      return;
    }
    // The replacement is searched among the vector symbols only. Control then falls through to the
    // warning, so a missing name is reported even when QUESMRK1 is drawn.
    if (const auto it = library->symbols.FindNode("QUESMRK1"); it != library->symbols.end()) {
      symbol.isVector = true;
      symbol.index = static_cast<int32_t>(it - library->symbols.begin());
      symbol.rotation = 0;
      presentation.instructions.emplace_back(symbol);
    }
  }
  NotifyWarning("TABRIN_ICON_NOT_AVAILABLE", name);
}

CLineSegment ComplexLineSegment(const std::string& name) {
  CLineSegment segment;
  segment.alpha = 255;
  const CPresentationLibrary* library = g_library;
  // Without a library a default-made iterator fills the variable; the test below checks library
  // first, so that iterator is not compared.
  const auto it = library ? library->lineStyles.FindNode(name) : CPresentationLibrary::VectorTable::const_iterator();
  if (library && it != library->lineStyles.end()) {
    segment.kind = LineComplex;
    segment.value = static_cast<int32_t>(it - library->lineStyles.begin());
    segment.width = 1;
    return segment;
  }
  NotifyWarning("TABRIN_ICON_NOT_AVAILABLE", name);
  // There is no table position to store, so value keeps its default. Callers still get a segment
  // to push for the edge.
  segment.kind = LineInvisible;
  return segment;
}

void EmitPattern(CPresentation& presentation, const std::string& name) {
  if (const CPresentationLibrary* library = g_library) {
    if (const auto it = library->patterns.FindNode(name); it != library->patterns.end()) {
      CPatternInstruction pattern;
      pattern.index = static_cast<int32_t>(it - library->patterns.begin());
      pattern.isVector = true;
      presentation.instructions.emplace_back(pattern);
      return;
    }
  }
  NotifyWarning("TABRIN_ICON_NOT_AVAILABLE", name);
}

// --- depth labels and fills ---------------------------------------------------------------------

void SafetyContourLabels(CPresentation& presentation, float v) {
  // Rejects NaN and depths outside 0 to 9999, which keeps every digit below, the thousands
  // included, in 0 to 9 and so each symbol name at one digit per position.
  if (!std::isfinite(v) || v < 0 || v > 9999) return;
  // Tenths are rounded from v, while the whole metres are cut from v + 0.01. For 12.5, tenths is
  // 125, f is 5 and whole is 12, which gives SAFCON21, SAFCON12 and SAFCON55.
  const long tenths = std::lround(static_cast<double>(v) * 10.0);
  const int f = static_cast<int>(tenths % 10);
  const bool fraction = f > 0;
  // The added centimetre lets a depth a few millimetres short of a whole metre count as that
  // metre: 9.995 gives whole 10, in step with its 100 tenths, where plain truncation would give 9.
  const float w = v + 0.01f;
  const long whole = static_cast<long>(w);
  const auto label = [&](int position, long digit) {
    EmitSymbol(presentation, "SAFCON" + std::to_string(position) + std::to_string(digit), 0);
  };
  const long units = whole % 10;
  const long tens = (whole / 10) % 10;
  const long hundreds = (whole / 100) % 10;
  const long thousands = whole / 1000;
  if (w < 10) {
    label(0, whole);
    if (fraction) label(6, f);
  } else if (w < 100) {
    label(2, tens);
    label(1, units);
    // The fraction is dropped from 31 on: 30.5 gets its 5, 31.5 is labelled 31.
    if (fraction && w < 31) label(5, f);
  } else if (w < 1000) {
    // The position number depends on how many digits the depth has, not on the digit's rank alone.
    // 345 gives SAFCON83, SAFCON04 and SAFCON95; 1234 gives SAFCON31, SAFCON22, SAFCON13 and
    // SAFCON74.
    label(8, hundreds);
    label(0, tens);
    label(9, units);
  } else if (w < 10000) {
    label(3, thousands);
    label(2, hundreds);
    label(1, tens);
    label(7, units);
  }
}

void SeabedFill(const S57::CFeature&, CPresentation& presentation, float d1, float d2) {
  const PresentationSettings& settings = S52Settings();
  // A range passes a limit when its shallow end reaches it and its deep end goes beyond it, both
  // to the millimetre so that float noise does not tip the result. With a limit of 10, the range
  // 10 to 20 passes; 5 to 20 and 10 to 10 do not.
  const auto above = [&](float limit) { return Round3(d1 - limit) >= 0 && Round3(d2 - limit) > 0; };
  int colour = DEPIT;
  bool shallow = true;
  if (above(settings.m_dIntertidalContour)) colour = DEPVS;
  // With two shades the shallow and deep contours play no part; the safety contour alone separates
  // DEPDW from the shallower colours.
  if (settings.m_bShowTwoShades) {
    if (above(settings.m_dSafetyContour)) {
      colour = DEPDW;
      shallow = false;
    }
  } else {
    // The tests run from shallow to deep and each one passed overwrites the colour, so their order
    // matters. With intertidal, shallow, safety and deep contours at 0, 5, 10 and 30, the range 10
    // to 20 goes through DEPVS and DEPMS and ends as DEPMD.
    if (above(settings.m_dShallowContour)) colour = DEPMS;
    if (above(settings.m_dSafetyContour)) {
      colour = DEPMD;
      shallow = false;
    }
    if (above(settings.m_dDeepContour)) {
      colour = DEPDW;
      shallow = false;
    }
  }
  AppendFill(presentation, colour);
  // shallow is still true unless the range passed the safety contour or, with four shades, the
  // deep one. The pattern is appended after the fill.
  if (settings.m_bShowShallowPattern && shallow) EmitPattern(presentation, "DIAMOND1");
}

// --- soundings ----------------------------------------------------------------------------------

namespace {

void SoundingFigureOf(const S57::CFeature& feature, CPresentation& presentation, float d, bool diver) {
  const PresentationSettings& settings = S52Settings();
  const float sd = settings.m_dSafetyDepth;
  // A depth equal to the safety depth counts as shallow and takes the SOUNDS symbols and CHBLK.
  const bool deep = d > sd;
  const std::string prefix = deep ? "SOUNDG" : "SOUNDS";
  const bool visible = deep ? settings.m_bShowDeepSoundings : settings.m_bShowShallowSoundings;
  if (visible) {
    if (const AttributeList* technique = ReadListAttribute(feature.attributes, S52::TECSOU)) {
      // TECSOU 6 adds the B1 mark in both forms, 4 only in the diver form. One mark is added even
      // when the list holds both.
      if (diver ? ListHoldsAny(*technique, {4, 6}) : ListHoldsAny(*technique, {6}))
        EmitSymbol(presentation, prefix + "B1", 0);
    }
    if (const AttributeList* quality = ReadListAttribute(feature.attributes, S52::QUASOU)) {
      if (ListHoldsAny(*quality, {3, 4, 5, 8, 9})) EmitSymbol(presentation, prefix + "C2", 0);
    }
  }
  // The figure is appended even when its class of soundings is switched off, with visible set to
  // false; the B1 and C2 marks are left out altogether in that case.
  presentation.instructions.emplace_back(CSoundingInstruction{d, S52Colour(deep ? CHGRD : CHBLK), visible});
}

SymbolResult IsolatedDanger(const S57::CFeature& feature, CPresentation& presentation, float d, bool orDry) {
  // The finite test is needed because NaN compares false with the contour and would pass as
  // shallow. A depth equal to the rounded contour can still be a danger. Deeper features leave
  // here, before the search of the surrounding areas.
  if (!std::isfinite(d) || d > Round3(S52Settings().m_dSafetyContour)) return {};
  if (!S52::TouchesDeepArea(feature, orDry)) return {};
  const std::optional<int32_t> watlev = ReadIntAttribute(feature.attributes, S52::WATLEV);
  // A feature with WATLEV 1 or 2 is no isolated danger, yet its viewing group still changes. The
  // caller gets found as false and goes on to draw its normal symbol under 14050.
  if (watlev && (*watlev == 1 || *watlev == 2)) {
    presentation.viewingGroup = 14050;
    return {};
  }
  // These fields belong to the presentation, not to one symbol, so they also cover whatever else
  // the caller appends, such as a quality mark or an outline. The symbol is only named here; the
  // caller emits it.
  presentation.noScaleMinimum = true;
  presentation.displayPriority = 8;
  presentation.displayCategory = DisplayBase;
  presentation.viewingGroup = 14010;
  return {true, "ISODGR01"};
}

}  // namespace

void SoundingFigure(const S57::CFeature& feature, CPresentation& presentation, float depth) {
  SoundingFigureOf(feature, presentation, depth, false);
}

void SoundingFigureDiver(const S57::CFeature& feature, CPresentation& presentation, float depth) {
  SoundingFigureOf(feature, presentation, depth, true);
}

SymbolResult IsolatedDangerTest(const S57::CFeature& feature, CPresentation& presentation, float depth) {
  return IsolatedDanger(feature, presentation, depth, false);
}

SymbolResult IsolatedDangerTestOrDry(const S57::CFeature& feature, CPresentation& presentation, float depth) {
  return IsolatedDanger(feature, presentation, depth, true);
}

// --- quality of position ------------------------------------------------------------------------

namespace {

bool LowAccuracy(const CAttributes<int>& attributes) {
  const std::optional<int32_t> quapos = ReadIntAttribute(attributes, S52::QUAPOS);
  // Codes 2 to 9 count as low accuracy; a missing QUAPOS, 1, and 10 or above do not.
  return quapos && *quapos >= 2 && *quapos <= 9;
}

}  // namespace

bool PointQualitySymbol(const S57::CFeature& feature, CPresentation& presentation) {
  const auto* point = dynamic_cast<const S57::CPoint*>(&feature);
  if (!point || !point->node) return false;
  // The quality is read from the point's node, not from the feature's own attributes.
  if (!LowAccuracy(point->node->attributes)) return false;
  EmitSymbol(presentation, "LOWACC01", 0);
  return true;
}

// Appends up to three lines in a fixed order: the low-accuracy segments, the CONRAD line of a
// coastline, and last the plain CSTLN line, which every feature gets whatever its geometry.
void LineQualityStyle(const S57::CFeature& feature, CPresentation& presentation) {
  if (const auto* line = dynamic_cast<const S57::CLine*>(&feature)) {
    CLineInstruction instruction;
    bool low = false;
    bool plain = false;
    for (const S57::CFeatureEdge& reference : line->edges) {
      if (reference.edge && LowAccuracy(reference.edge->attributes)) {
        instruction.segments.push_back(ComplexLineSegment("LOWACC21"));
        low = true;
      } else {
        // An invisible segment holds the place of an accurate edge, so the LOWACC21 segments stay
        // aligned with their own edges.
        CLineSegment segment;
        segment.kind = LineInvisible;
        segment.alpha = 255;
        instruction.segments.push_back(segment);
        plain = true;
      }
    }
    // A line without a low-accuracy edge would consist of invisible segments alone, so nothing is
    // appended for it.
    if (low) {
      // When every edge is low, one segment stands for the whole line: three low edges leave one
      // LOWACC21. low being true means there is at least one segment, so resize only shrinks.
      if (!plain) instruction.segments.resize(1);
      presentation.instructions.emplace_back(std::move(instruction));
    }
  }
  if (feature.objectClass == S52::COALNE) {
    const std::optional<int32_t> conrad = ReadIntAttribute(feature.attributes, S52::CONRAD);
    // The line of width 3 goes in before the line of width 1 that follows for every feature.
    if (conrad && *conrad == 1) AppendLine(presentation, LineSolid, CHMGF, 3);
  }
  AppendLine(presentation, LineSolid, CSTLN, 1);
}

// --- restrictions -------------------------------------------------------------------------------

void RestrictionSymbol(const S57::CFeature&, CPresentation& presentation, const AttributeList& list) {
  const auto meets = [&](std::initializer_list<int> table) { return ListHoldsAny(list, table); };
  const bool r = meets({9, 10, 11, 12, 13});
  // The first table met picks the symbol family, so the order of the tests is a ranking. Within a
  // family, 61 means that a lower-ranked table is met too, 71 that only r is, and 51 neither. {7,
  // 3} gives ENTRES61, {1, 9} gives ACHRES71, and an empty list gives RSRDEF51.
  const char* name = nullptr;
  if (meets({7, 8, 14}))
    name = meets({1, 2}) || meets({3, 4, 5, 6}) ? "ENTRES61" : r ? "ENTRES71" : "ENTRES51";
  else if (meets({1, 2}))
    name = meets({3, 4, 5, 6}) ? "ACHRES61" : r ? "ACHRES71" : "ACHRES51";
  else if (meets({3, 4, 5, 6}))
    name = r ? "FSHRES71" : "FSHRES51";
  else
    name = r ? "INFARE51" : "RSRDEF51";
  EmitSymbol(presentation, name, 0);
}

void RestrictionSymbolExtended(const S57::CFeature&, CPresentation& presentation, const AttributeList& list) {
  const auto meets = [&](std::initializer_list<int> table) { return ListHoldsAny(list, table); };
  const std::initializer_list<int> a = {1, 2};
  const std::initializer_list<int> f = {3, 4, 5, 6, 24};
  // A fourth table, ranked below f. Code 13 belongs here and not to r as in RestrictionSymbol: a
  // list of just 13 gives CTYARE51 here but INFARE51 there.
  const std::initializer_list<int> c = {13, 16, 17, 23, 25, 26, 27};
  const bool r = meets({9, 10, 11, 12, 15, 18, 19, 20, 21, 22});
  const char* name = nullptr;
  if (meets({7, 8, 14}))
    name = meets(a) || meets(c) || meets(f) ? "ENTRES61" : r ? "ENTRES71" : "ENTRES51";
  else if (meets(a))
    name = meets(f) || meets(c) ? "ACHRES61" : r ? "ACHRES71" : "ACHRES51";
  else if (meets(f))
    name = meets(c) ? "FSHRES61" : r ? "FSHRES71" : "FSHRES51";
  else if (meets(c))
    name = r ? "CTYARE71" : "CTYARE51";
  else
    name = r ? "INFARE51" : "RSRDEF51";
  EmitSymbol(presentation, name, 0);
}

// --- light description --------------------------------------------------------------------------

std::string LightDescription(const S57::CFeature& feature) {
  // The position is the LITCHR code. The empty entries at 21 to 24 hold their places so that 25
  // still finds Q+LFl.
  static const char* const characters[30] = {
      "(unknown)", "F",    "Fl",   "LFl",  "Q",    "VQ",     "UQ",      "Iso",  "Oc",     "IQ",
      "IVQ",       "IUQ",  "Mo",   "FFl",  "Fl+LFl", "AlOc Fl", "FLFl", "AlOc", "AlLFl", "AlFl",
      "Al",        "",     "",     "",     "",     "Q+LFl",  "VQ+LFl", "UQ+LFl", "Al",   "AlF Fl"};
  const CAttributes<int>& attributes = feature.attributes;
  std::string text;
  if (const AttributeList* category = ReadListAttribute(attributes, S52::CATLIT); category && !category->empty()) {
    // Only the first category in the list is looked at; a 1 or 6 further on adds no prefix.
    if (category->front() == 1) text += "Dir ";
    if (category->front() == 6) text += "Aero ";
  }
  // A missing LITCHR becomes -1 and adds nothing, while a stored 0 adds "(unknown)". The range
  // test keeps the index inside the 30 entries.
  const int32_t character = ReadIntAttribute(attributes, S52::LITCHR).value_or(-1);
  if (character >= 0 && character <= 29) text += characters[character];
  // The group follows the character without a space. LITCHR 2, SIGGRP "(2)", COLOUR 3 and SIGPER
  // 10 give "Fl(2)R 10s ". For character 7 the group "(1)" is replaced by a space, giving "Iso ".
  if (const std::string* group = ReadTextAttribute(attributes, S52::SIGGRP))
    text += character == 7 && *group == "(1)" ? std::string(" ") : *group;
  if (const AttributeList* colours = ReadListAttribute(attributes, S52::COLOUR)) {
    // Colours keep the order of the list, and codes outside the switch are skipped.
    for (const int16_t colour : *colours) {
      switch (colour) {
        case 1: text += "W "; break;
        case 3: text += "R "; break;
        case 4: text += "G "; break;
        case 5: text += "B "; break;
        case 6: text += "Y "; break;
        case 9: text += "A "; break;
        case 10: text += "V "; break;
        case 11: text += "O "; break;
        case 12: text += "M "; break;
        default: break;
      }
    }
  }
  if (const auto period = ReadFloatAttribute(attributes, S52::SIGPER)) text += FormatG(*period, "s ");
  if (const auto height = ReadFloatAttribute(attributes, S52::HEIGHT)) text += FormatG(*height, "m ");
  if (const auto range = ReadFloatAttribute(attributes, S52::VALNMR)) text += FormatG(*range, "M ");
  return text;
}

// --- depth tests --------------------------------------------------------------------------------

bool BordersShallowerArea(const S57::CCell*, const S57::CFeature& feature, float depth) {
  // DRVAL1 is a charted depth, so the tide is taken off the given depth before comparing. Depth 12
  // with a tide of 2 compares as 10: a neighbour with DRVAL1 5 is shallower, one with 10 is not.
  const float tide = S52Settings().m_dTide;
  for (const uint32_t objectClass : {S52::DEPARE, S52::DRGARE}) {
    for (const S57::CFeature* neighbour : S52::EdgeNeighboursOf(feature, objectClass)) {
      // A neighbour without DRVAL1 counts as shallower, whereas one whose DRVAL1 is present but
      // not a finite float is passed over.
      if (!neighbour->attributes.Has(S52::DRVAL1)) return true;
      const std::optional<float> drval1 = ReadFloatAttribute(neighbour->attributes, S52::DRVAL1);
      if (!drval1) continue;
      if (depth - tide > *drval1) return true;
    }
  }
  return false;
}

S52LeastDepth SubmergedLeastDepth(const S57::CFeature& feature) {
  S52LeastDepth result = S52::LeastDepthOf(feature);
  if (!result.found) return result;
  const std::optional<int32_t> watlev = ReadIntAttribute(feature.attributes, S52::WATLEV);
  const std::optional<int32_t> expsou = ReadIntAttribute(feature.attributes, S52::EXPSOU);
  // The depth areas' value stands only for WATLEV 3 with EXPSOU 1 or 3. Otherwise found turns
  // false while depth keeps its number, so callers must test found. With WATLEV 3 and EXPSOU 2,
  // Obstruction falls back to 0.01.
  result.found = watlev && *watlev == 3 && expsou && (*expsou == 1 || *expsou == 3);
  return result;
}

}  // namespace Vyk

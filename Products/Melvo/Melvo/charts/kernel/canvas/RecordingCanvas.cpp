/*
 * Turns canvas calls into a list of CCanvasCall values that can be printed as text, taken away or
 * played back onto another canvas. The drawing methods and setters go through Log, which appends
 * one entry, and then fill in just the fields their operation uses; settings and the palette are
 * also applied to the canvas base, so its own state keeps up. When m_expand is set, symbols and
 * line styles are handed to the painting helpers rather than logged as single calls. ToString and
 * Replay both switch on op and must read the fields the way the logging method wrote them, so a
 * new operation has to be added in step in all of these places.
 */
#include "RecordingCanvas.h"

#include <array>
#include <charconv>
#include <utility>

namespace Vyk {

namespace {

// Without a format or precision argument, to_chars writes the shortest text that reads back as the
// same value, and it ignores the locale. The longest double, such as -1.7976931348623157e+308,
// takes 24 characters, so the 32-byte buffer is always enough and result.ec needs no check.
void AppendNumber(std::string& out, double value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

void AppendNumber(std::string& out, float value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

// Callers convert to int64_t explicitly, since a plain int converts equally well to double, float
// and int64_t and the call would be ambiguous.
void AppendNumber(std::string& out, int64_t value) { out += std::to_string(value); }

// Each point brings its own leading space, so (1,2) and (3,4) give " (1,2) (3,4)" and an empty
// list adds nothing.
void AppendPoints(std::string& out, const std::vector<DevicePoint>& points) {
  for (const DevicePoint& p : points) {
    out += " (";
    AppendNumber(out, int64_t{p.x});
    out += ',';
    AppendNumber(out, int64_t{p.y});
    out += ')';
  }
}

// The settings logged with their value: how the canvas base keeps each (its own setter, not an
// override) and how a target canvas is given it on replay.
struct sValueSetting {
  CanvasOp op;
  // Takes the canvas as its base type, and the qualified call inside each lambda switches off
  // virtual dispatch. An unqualified call on a recording canvas could come back to the overriding
  // setter, which calls LogSetting again without end.
  void (*keep)(CCanvasBase& canvas, float value);
  // A call through a member pointer still dispatches virtually, so on replay an override such as
  // CGdiplusCanvas::SetSymbolScale is the one that runs.
  void (CCanvasBase::*give)(float value);
};

// One row for each setting that carries a float. LogSetting and Replay use the looked-up row
// without a null check, so an operation they pass to ValueSetting must have a row here.
constexpr sValueSetting kValueSettings[] = {
    {CanvasOp::SetPixelsPerMillimetre, [](CCanvasBase& c, float v) { c.CCanvasBase::SetPixelsPerMillimetre(v); },
     &CCanvasBase::SetPixelsPerMillimetre},
    {CanvasOp::SetSymbolScale, [](CCanvasBase& c, float v) { c.CCanvasBase::SetSymbolScale(v); },
     &CCanvasBase::SetSymbolScale},
    {CanvasOp::SetLineScale, [](CCanvasBase& c, float v) { c.CCanvasBase::SetLineScale(v); }, &CCanvasBase::SetLineScale},
    {CanvasOp::SetTextScale, [](CCanvasBase& c, float v) { c.CCanvasBase::SetTextScale(v); }, &CCanvasBase::SetTextScale},
    {CanvasOp::SetOpacity, [](CCanvasBase& c, float v) { c.CCanvasBase::SetOpacity(v); }, &CCanvasBase::SetOpacity},
};

const sValueSetting* ValueSetting(CanvasOp op) {
  for (const sValueSetting& setting : kValueSettings)
    if (setting.op == op) return &setting;
  // Reached for operations without a row, such as SelectPalette, whose argument is an index rather
  // than a float.
  return nullptr;
}

}  // namespace

// The names are those of the canvas methods, which is why SelectPalette prints as
// SelectPaletteByIndex. With no default label, a compiler that warns about unhandled enumerators
// can point out a missing case.
const char* CanvasOpName(CanvasOp op) {
  switch (op) {
    case CanvasOp::SetPixelsPerMillimetre: return "SetPixelsPerMillimetre";
    case CanvasOp::SelectPalette: return "SelectPaletteByIndex";
    case CanvasOp::SetSymbolScale: return "SetSymbolScale";
    case CanvasOp::SetLineScale: return "SetLineScale";
    case CanvasOp::SetTextScale: return "SetTextScale";
    case CanvasOp::SetOpacity: return "SetOpacity";
    case CanvasOp::Clear: return "Clear";
    case CanvasOp::DrawRotatedSymbol: return "DrawRotatedSymbol";
    case CanvasOp::DrawSymbol: return "DrawSymbol";
    case CanvasOp::DrawRaster: return "DrawRaster";
    case CanvasOp::DrawPolyline: return "DrawPolyline";
    case CanvasOp::DrawDashedPolyline: return "DrawDashedPolyline";
    case CanvasOp::DrawLineStyle: return "DrawLineStyle";
    case CanvasOp::DrawEllipse: return "DrawEllipse";
    case CanvasOp::FillEllipse: return "FillEllipse";
    case CanvasOp::DrawArc: return "DrawArc";
    case CanvasOp::DrawDashedArc: return "DrawDashedArc";
    case CanvasOp::FillAreaSet: return "FillAreaSet";
    case CanvasOp::FillPolygons: return "FillPolygons";
    case CanvasOp::FillPattern: return "FillPattern";
    case CanvasOp::DrawText: return "DrawText";
    case CanvasOp::DrawRotatedText: return "DrawRotatedText";
  }
  // Reached only when op holds a value that matches none of the cases.
  return "?";
}

// Writes one call on one line, without the line end. The shared fields change meaning with op:
// index is a palette, colour, symbol, raster, line style or pattern, and value is a setting, a
// rotation, an angle or a pen width. The labels written here tell them apart.
std::string CCanvasCall::ToString() const {
  std::string out = CanvasOpName(op);
  const auto field = [&](const char* name, auto value) {
    out += ' ';
    out += name;
    out += ' ';
    // The choice has to be made at compile time: with a plain if, the first branch would also be
    // compiled for integer types, where the overload is ambiguous. The cast in the other branch
    // makes the uint8_t alpha print as a number, so 65 appears as 65 and not as the letter A.
    if constexpr (std::is_floating_point_v<decltype(value)>) {
      AppendNumber(out, value);
    } else {
      AppendNumber(out, static_cast<int64_t>(value));
    }
  };
  const auto atPoint = [&] {
    out += " at (";
    AppendNumber(out, int64_t{at.x});
    out += ',';
    AppendNumber(out, int64_t{at.y});
    out += ')';
  };
  // A box at 10,20 that is 30 wide and 40 high gives " at (10,20) size 30x40"; the height is
  // appended directly because field would put a space and a name before it.
  const auto box = [&] {
    atPoint();
    field("size", width);
    out += 'x';
    AppendNumber(out, int64_t{height});
  };
  // Shared by both text operations. DrawRotatedText writes its angle first, so the rest of the
  // line has the same layout in both.
  const auto textPart = [&] {
    out += " \"" + text + "\"";
    field("family", family);
    field("style", style);
    field("size", size);
    field("colour", index);
    field("justify", justification);
    field("alpha", alpha);
  };
  switch (op) {
    case CanvasOp::SetPixelsPerMillimetre:
    case CanvasOp::SetSymbolScale:
    case CanvasOp::SetLineScale:
    case CanvasOp::SetTextScale:
    case CanvasOp::SetOpacity:
      out += ' ';
      AppendNumber(out, value);
      break;
    case CanvasOp::SelectPalette:
    case CanvasOp::Clear:
      out += ' ';
      AppendNumber(out, int64_t{index});
      break;
    case CanvasOp::DrawRotatedSymbol:
      atPoint();
      field("rotation", value);
      field("symbol", index);
      field("alpha", alpha);
      break;
    case CanvasOp::DrawSymbol:
      atPoint();
      field("symbol", index);
      field("alpha", alpha);
      break;
    case CanvasOp::DrawRaster:
      atPoint();
      field("raster", index);
      field("alpha", alpha);
      break;
    case CanvasOp::DrawPolyline:
      AppendPoints(out, points);
      field("colour", index);
      field("width", value);
      field("alpha", alpha);
      break;
    case CanvasOp::DrawDashedPolyline:
      AppendPoints(out, points);
      field("dash", dash);
      field("colour", index);
      field("width", value);
      field("alpha", alpha);
      break;
    case CanvasOp::DrawLineStyle:
      AppendPoints(out, points);
      field("style", index);
      field("alpha", alpha);
      break;
    case CanvasOp::DrawEllipse:
      box();
      field("colour", index);
      field("width", value);
      field("alpha", alpha);
      break;
    case CanvasOp::FillEllipse:
      box();
      field("colour", index);
      field("alpha", alpha);
      break;
    case CanvasOp::DrawArc:
    case CanvasOp::DrawDashedArc:
      box();
      field("from", start);
      field("to", end);
      // The dash is written only for the dashed form; the plain arc leaves that field unset.
      if (op == CanvasOp::DrawDashedArc) field("dash", dash);
      field("colour", index);
      field("width", value);
      field("alpha", alpha);
      break;
    case CanvasOp::FillAreaSet:
      for (const Cad::Ring& ring : area.rings) {
        // The hole flag shows in the text, so an outer ring and a hole with the same points still
        // give different lines.
        out += ring.hole ? " hole[" : " ring[";
        for (const Cad::Point& p : ring.points) {
          out += " (";
          AppendNumber(out, p.x);
          out += ',';
          AppendNumber(out, p.y);
          out += ')';
        }
        out += " ]";
      }
      field("colour", index);
      field("alpha", alpha);
      break;
    case CanvasOp::FillPolygons:
    case CanvasOp::FillPattern:
      // Each ring gets its own brackets, so ring boundaries stay visible: a ring of (0,0), (4,0)
      // and (4,4) gives " [ (0,0) (4,0) (4,4) ]", and an empty ring still shows as " [ ]".
      for (const Ring& ring : rings) {
        out += " [";
        AppendPoints(out, ring);
        out += " ]";
      }
      field(op == CanvasOp::FillPattern ? "pattern" : "colour", index);
      field("alpha", alpha);
      break;
    case CanvasOp::DrawText:
      atPoint();
      textPart();
      break;
    case CanvasOp::DrawRotatedText:
      atPoint();
      field("angle", value);
      textPart();
      break;
  }
  return out;
}

CRecordingCanvas::CRecordingCanvas(const CPresentationLibrary* library, float pixelsPerMillimetre)
    : CCanvasBase(library, pixelsPerMillimetre) {}

// Hands the log to the caller and starts a new one. Only the calls go: the palette, scales and
// opacity held by the base stay as they were, so the next batch does not repeat them.
std::vector<CCanvasCall> CRecordingCanvas::TakeCalls() {
  std::vector<CCanvasCall> calls = std::move(m_calls);
  // Makes the log empty explicitly instead of relying on the state a move leaves behind.
  m_calls.clear();
  return calls;
}

// One line per call, in call order, each ended by a newline; the log itself is left in place,
// unlike with TakeCalls.
std::string CRecordingCanvas::Describe() const {
  std::string out;
  for (const CCanvasCall& call : m_calls) {
    out += call.ToString();
    out += '\n';
  }
  return out;
}

// The returned reference is good only until the next Log, because growing the vector may move its
// elements. Callers therefore fill in the entry at once.
CCanvasCall& CRecordingCanvas::Log(CanvasOp op) {
  CCanvasCall& call = m_calls.emplace_back();
  call.op = op;
  return call;
}

// The base takes the value before the entry is added, so if the setter throws, nothing is logged.
void CRecordingCanvas::LogSetting(CanvasOp op, float value) {
  ValueSetting(op)->keep(*this, value);
  Log(op).value = value;
}

void CRecordingCanvas::SetPixelsPerMillimetre(float resolution) { LogSetting(CanvasOp::SetPixelsPerMillimetre, resolution); }
void CRecordingCanvas::SetSymbolScale(float scale) { LogSetting(CanvasOp::SetSymbolScale, scale); }
void CRecordingCanvas::SetLineScale(float scale) { LogSetting(CanvasOp::SetLineScale, scale); }
void CRecordingCanvas::SetTextScale(float scale) { LogSetting(CanvasOp::SetTextScale, scale); }
void CRecordingCanvas::SetOpacity(float opacity) { LogSetting(CanvasOp::SetOpacity, opacity); }

// As with the other settings, the base switches first, and a switch that throws leaves no entry
// behind.
void CRecordingCanvas::SelectPaletteByIndex(int index) {
  CCanvasBase::SelectPaletteByIndex(index);
  Log(CanvasOp::SelectPalette).index = index;
}

// Logged like a drawing call; earlier entries stay in the log.
void CRecordingCanvas::Clear(int colour) { Log(CanvasOp::Clear).index = colour; }

// When expanding, no entry of this kind is added: the log gets whatever PaintSymbol draws through
// this canvas, and a symbol SymbolAt does not find adds nothing. Otherwise the index is logged as
// given, without a lookup.
void CRecordingCanvas::DrawRotatedSymbol(DevicePoint at, float rotation, int symbol, uint8_t alpha) {
  if (m_expand) {
    if (const CVectorlet* vectorlet = SymbolAt(symbol)) PaintSymbol(*vectorlet, at, rotation, alpha);
    return;
  }
  CCanvasCall& call = Log(CanvasOp::DrawRotatedSymbol);
  call.at = at;
  call.value = rotation;
  call.index = symbol;
  call.alpha = alpha;
}

void CRecordingCanvas::DrawSymbol(DevicePoint at, int symbol, uint8_t alpha) {
  if (m_expand) {
    // An upright symbol takes the same painting path as a rotated one, with a rotation of zero.
    if (const CVectorlet* vectorlet = SymbolAt(symbol)) PaintSymbol(*vectorlet, at, 0.0f, alpha);
    return;
  }
  CCanvasCall& call = Log(CanvasOp::DrawSymbol);
  call.at = at;
  call.index = symbol;
  call.alpha = alpha;
}

// Rasters are logged as a single call even when m_expand is set.
void CRecordingCanvas::DrawRaster(DevicePoint at, int raster, uint8_t alpha) {
  CCanvasCall& call = Log(CanvasOp::DrawRaster);
  call.at = at;
  call.index = raster;
  call.alpha = alpha;
}

void CRecordingCanvas::DrawPolyline(PointList points, int colour, float width, uint8_t alpha) {
  CCanvasCall& call = Log(CanvasOp::DrawPolyline);
  // The points are copied, so the entry stays valid after the caller's list is gone.
  call.points.assign(points.begin(), points.end());
  call.index = colour;
  call.value = width;
  call.alpha = alpha;
}

void CRecordingCanvas::DrawDashedPolyline(PointList points, DashStyle dash, int colour, float width, uint8_t alpha) {
  CCanvasCall& call = Log(CanvasOp::DrawDashedPolyline);
  call.points.assign(points.begin(), points.end());
  call.dash = dash;
  call.index = colour;
  call.value = width;
  call.alpha = alpha;
}

void CRecordingCanvas::DrawLineStyle(PointList points, int lineStyle, uint8_t alpha) {
  if (m_expand) {
    if (const CVectorlet* style = LineStyleAt(lineStyle)) PaintLineStyle(*style, points);
    return;
  }
  CCanvasCall& call = Log(CanvasOp::DrawLineStyle);
  call.points.assign(points.begin(), points.end());
  call.index = lineStyle;
  call.alpha = alpha;
}

void CRecordingCanvas::DrawEllipse(int32_t cx, int32_t cy, int32_t width, int32_t height, int colour, float penWidth,
                                   uint8_t alpha) {
  CCanvasCall& call = Log(CanvasOp::DrawEllipse);
  // The centre goes into at as a pair, and Replay takes it apart again into cx and cy.
  call.at = {cx, cy};
  call.width = width;
  call.height = height;
  call.index = colour;
  call.value = penWidth;
  call.alpha = alpha;
}

void CRecordingCanvas::FillEllipse(int32_t cx, int32_t cy, int32_t width, int32_t height, int colour, uint8_t alpha) {
  CCanvasCall& call = Log(CanvasOp::FillEllipse);
  call.at = {cx, cy};
  call.width = width;
  call.height = height;
  call.index = colour;
  call.alpha = alpha;
}

// The bearings are kept as passed, neither ordered nor wrapped, so an arc from 350 to 10 stays "
// from 350 to 10" in the text and reaches the replay target unchanged.
void CRecordingCanvas::DrawArc(int32_t cx, int32_t cy, int32_t width, int32_t height, float startBearing,
                               float endBearing, int colour, float penWidth, uint8_t alpha) {
  CCanvasCall& call = Log(CanvasOp::DrawArc);
  call.at = {cx, cy};
  call.width = width;
  call.height = height;
  call.start = startBearing;
  call.end = endBearing;
  call.index = colour;
  call.value = penWidth;
  call.alpha = alpha;
}

void CRecordingCanvas::DrawDashedArc(int32_t cx, int32_t cy, int32_t width, int32_t height, float startBearing,
                                     float endBearing, DashStyle dash, int colour, float penWidth, uint8_t alpha) {
  CCanvasCall& call = Log(CanvasOp::DrawDashedArc);
  call.at = {cx, cy};
  call.width = width;
  call.height = height;
  call.start = startBearing;
  call.end = endBearing;
  call.dash = dash;
  call.index = colour;
  call.value = penWidth;
  call.alpha = alpha;
}

void CRecordingCanvas::FillAreaSet(const Cad::CAreaSet& area, int colour, uint8_t alpha) {
  CCanvasCall& call = Log(CanvasOp::FillAreaSet);
  // Only the rings of the area are taken into the entry.
  call.area.rings = area.rings;
  call.index = colour;
  call.alpha = alpha;
}

void CRecordingCanvas::FillPolygons(const RingList& rings, int colour, uint8_t alpha) {
  CCanvasCall& call = Log(CanvasOp::FillPolygons);
  call.rings = rings;
  call.index = colour;
  call.alpha = alpha;
}

void CRecordingCanvas::FillPattern(const RingList& rings, int pattern, uint8_t alpha) {
  CCanvasCall& call = Log(CanvasOp::FillPattern);
  call.rings = rings;
  call.index = pattern;
  call.alpha = alpha;
}

void CRecordingCanvas::DrawText(DevicePoint at, const std::string& text, FontFamilyIndex family, FontStyle style,
                                float size, int colour, TextJustification justification, uint8_t alpha) {
  CCanvasCall& call = Log(CanvasOp::DrawText);
  call.at = at;
  call.text = text;
  call.family = family;
  call.style = style;
  call.size = size;
  call.index = colour;
  call.justification = justification;
  call.alpha = alpha;
}

void CRecordingCanvas::DrawRotatedText(DevicePoint at, float angle, const std::string& text, FontFamilyIndex family,
                                       FontStyle style, float size, int colour, TextJustification justification,
                                       uint8_t alpha) {
  CCanvasCall& call = Log(CanvasOp::DrawRotatedText);
  call.at = at;
  call.value = angle;
  call.text = text;
  call.family = family;
  call.style = style;
  call.size = size;
  call.index = colour;
  call.justification = justification;
  call.alpha = alpha;
}

// Measuring is a query and adds no entry. The answer comes from m_measure, and without one it is a
// value-initialised TextSize, so layout that depends on text size needs m_measure set before
// drawing.
TextSize CRecordingCanvas::MeasureText(const std::string& text, FontFamilyIndex family, FontStyle style, float size) {
  return m_measure ? m_measure->MeasureText(text, family, style, size) : TextSize{};
}

// Plays the calls in their logged order, which matters because a setting affects the drawing after
// it. Indexes are passed on unchanged and so refer to the target's own library. If the target
// throws, for example on a palette it lacks, the remaining calls are not played. The list must not
// be the target's own log, which would grow while being walked.
void CRecordingCanvas::Replay(const std::vector<CCanvasCall>& calls, CCanvasBase& target) {
  for (const CCanvasCall& c : calls) {
    // The casts turn the stored fields back into the parameter types; they are made for every
    // entry but used only by the operations that logged them.
    const auto dash = static_cast<DashStyle>(c.dash);
    const auto family = static_cast<FontFamilyIndex>(c.family);
    const auto style = static_cast<FontStyle>(c.style);
    const TextJustification justify = c.justification;
    switch (c.op) {
      case CanvasOp::SetPixelsPerMillimetre:
      case CanvasOp::SetSymbolScale:
      case CanvasOp::SetLineScale:
      case CanvasOp::SetTextScale:
      // The lookup cannot come back null here, as the five case labels are exactly the rows of
      // kValueSettings.
      case CanvasOp::SetOpacity: (target.*ValueSetting(c.op)->give)(c.value); break;
      case CanvasOp::SelectPalette: target.SelectPaletteByIndex(c.index); break;
      case CanvasOp::Clear: target.Clear(c.index); break;
      case CanvasOp::DrawRotatedSymbol: target.DrawRotatedSymbol(c.at, c.value, c.index, c.alpha); break;
      case CanvasOp::DrawSymbol: target.DrawSymbol(c.at, c.index, c.alpha); break;
      case CanvasOp::DrawRaster: target.DrawRaster(c.at, c.index, c.alpha); break;
      case CanvasOp::DrawPolyline: target.DrawPolyline(c.points, c.index, c.value, c.alpha); break;
      case CanvasOp::DrawDashedPolyline: target.DrawDashedPolyline(c.points, dash, c.index, c.value, c.alpha); break;
      case CanvasOp::DrawLineStyle: target.DrawLineStyle(c.points, c.index, c.alpha); break;
      case CanvasOp::DrawEllipse:
        target.DrawEllipse(c.at.x, c.at.y, c.width, c.height, c.index, c.value, c.alpha);
        break;
      case CanvasOp::FillEllipse: target.FillEllipse(c.at.x, c.at.y, c.width, c.height, c.index, c.alpha); break;
      case CanvasOp::DrawArc:
        target.DrawArc(c.at.x, c.at.y, c.width, c.height, c.start, c.end, c.index, c.value, c.alpha);
        break;
      case CanvasOp::DrawDashedArc:
        target.DrawDashedArc(c.at.x, c.at.y, c.width, c.height, c.start, c.end, dash, c.index, c.value, c.alpha);
        break;
      case CanvasOp::FillAreaSet: target.FillAreaSet(c.area, c.index, c.alpha); break;
      case CanvasOp::FillPolygons: target.FillPolygons(c.rings, c.index, c.alpha); break;
      case CanvasOp::FillPattern: target.FillPattern(c.rings, c.index, c.alpha); break;
      case CanvasOp::DrawText:
        target.DrawText(c.at, c.text, family, style, c.size, c.index, justify, c.alpha);
        break;
      case CanvasOp::DrawRotatedText:
        target.DrawRotatedText(c.at, c.value, c.text, family, style, c.size, c.index, justify, c.alpha);
        break;
    }
  }
}

}  // namespace Vyk

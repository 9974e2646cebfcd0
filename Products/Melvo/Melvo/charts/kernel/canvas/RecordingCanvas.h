#pragma once
// A canvas that draws nothing and logs every call it is given: the primitives with all their
// arguments, and the settings that change what later primitives look like (palette, scales,
// opacity, resolution). Tests read the log as a call list; the benchmark and the renderer replay
// a log onto a real canvas.

#include <cstdint>
#include <string>
#include <vector>

#include "CanvasBase.h"
#include "Primitives.h"

namespace Vyk {

enum class CanvasOp : int32_t {
  SetPixelsPerMillimetre,
  SelectPalette,
  SetSymbolScale,
  SetLineScale,
  SetTextScale,
  SetOpacity,
  Clear,
  DrawRotatedSymbol,
  DrawSymbol,
  DrawRaster,
  DrawPolyline,
  DrawDashedPolyline,
  DrawLineStyle,
  DrawEllipse,
  FillEllipse,
  DrawArc,
  DrawDashedArc,
  FillAreaSet,
  FillPolygons,
  FillPattern,
  DrawText,
  DrawRotatedText,
};

// The name of the operation as it stands in the canvas interface ("DrawPolyline").
const char* CanvasOpName(CanvasOp op);

// One logged call. Only the fields the operation takes are meaningful; the others keep their
// initial values.
struct CCanvasCall {
  CanvasOp op = CanvasOp::Clear;
  DevicePoint at;              // symbols, rasters, texts; centre of ellipses and arcs
  int32_t width = 0;           // ellipses and arcs
  int32_t height = 0;
  int index = 0;               // colour, symbol, raster, line style, pattern or palette index
  int32_t dash = 0;            // DashStyle
  float value = 0;             // pen width, rotation, text angle, or the new setting
  float start = 0, end = 0;    // arc bearings
  float size = 0;              // text size
  int32_t family = 0, style = 0;
  TextJustification justification = 0;
  uint8_t alpha = 0;
  std::string text;
  std::vector<DevicePoint> points;  // polylines and line styles
  RingList rings;                   // polygons and patterns
  Cad::CAreaSet area;               // area sets

  // One line: the operation and its arguments ("DrawPolyline (0,0) (10,0) colour 3 width 1
  // alpha 255"); floats as C formats them with %g, whatever the locale.
  std::string ToString() const;
};

class CRecordingCanvas : public CCanvasBase {
 public:
  explicit CRecordingCanvas(const CPresentationLibrary* library = nullptr, float pixelsPerMillimetre = 3.78f);

  // With expansion on, symbols, line styles and patterns are not logged as such: the base's
  // painters turn symbols and line styles into the primitives they draw, and those are logged
  // (patterns stay logged as FillPattern). Off by default.
  void SetExpandSymbols(bool expand) { m_expand = expand; }

  // Text measurement is passed to this canvas when one is given (not owned); else (0, 0).
  void SetMeasuringCanvas(CCanvasBase* canvas) { m_measure = canvas; }

  const std::vector<CCanvasCall>& Calls() const { return m_calls; }
  std::vector<CCanvasCall> TakeCalls();
  void ClearLog() { m_calls.clear(); }
  // Every logged call as ToString gives it, one per line.
  std::string Describe() const;

  // Sends every call of the log, in order, to the target canvas.
  static void Replay(const std::vector<CCanvasCall>& calls, CCanvasBase& target);
  void Replay(CCanvasBase& target) const { Replay(m_calls, target); }

  void SetPixelsPerMillimetre(float resolution) override;
  void SelectPaletteByIndex(int index) override;
  void SetSymbolScale(float scale) override;
  void SetLineScale(float scale) override;
  void SetTextScale(float scale) override;
  void SetOpacity(float opacity) override;
  void Clear(int colour) override;
  void DrawRotatedSymbol(DevicePoint at, float rotation, int symbol, uint8_t alpha) override;
  void DrawSymbol(DevicePoint at, int symbol, uint8_t alpha) override;
  void DrawRaster(DevicePoint at, int raster, uint8_t alpha) override;
  void DrawPolyline(PointList points, int colour, float width, uint8_t alpha) override;
  void DrawDashedPolyline(PointList points, DashStyle dash, int colour, float width, uint8_t alpha) override;
  void DrawLineStyle(PointList points, int lineStyle, uint8_t alpha) override;
  void DrawEllipse(int32_t cx, int32_t cy, int32_t width, int32_t height, int colour, float penWidth,
                   uint8_t alpha) override;
  void FillEllipse(int32_t cx, int32_t cy, int32_t width, int32_t height, int colour, uint8_t alpha) override;
  void DrawArc(int32_t cx, int32_t cy, int32_t width, int32_t height, float startBearing, float endBearing,
               int colour, float penWidth, uint8_t alpha) override;
  void DrawDashedArc(int32_t cx, int32_t cy, int32_t width, int32_t height, float startBearing, float endBearing,
                     DashStyle dash, int colour, float penWidth, uint8_t alpha) override;
  void FillAreaSet(const Cad::CAreaSet& area, int colour, uint8_t alpha) override;
  void FillPolygons(const RingList& rings, int colour, uint8_t alpha) override;
  void FillPattern(const RingList& rings, int pattern, uint8_t alpha) override;
  void DrawText(DevicePoint at, const std::string& text, FontFamilyIndex family, FontStyle style, float size,
                int colour, TextJustification justification, uint8_t alpha) override;
  void DrawRotatedText(DevicePoint at, float angle, const std::string& text, FontFamilyIndex family, FontStyle style,
                       float size, int colour, TextJustification justification, uint8_t alpha) override;
  TextSize MeasureText(const std::string& text, FontFamilyIndex family, FontStyle style, float size) override;

 private:
  CCanvasCall& Log(CanvasOp op);
  // A setting logged with its value (resolution, scales, opacity), kept by the base as well.
  void LogSetting(CanvasOp op, float value);

  std::vector<CCanvasCall> m_calls;
  bool m_expand = false;
  CCanvasBase* m_measure = nullptr;
};

}  // namespace Vyk

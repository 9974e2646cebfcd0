#pragma once
// What the interactive tools of the 2-D views (range tool, zoom box) draw over the view's
// picture, and the small drawing interface they draw it through.
//
// The tools never touch a device context: they paint lines, hollow ellipses, hollow rectangles
// and one-line texts on an IToolPainter. The window driver binds it to its own device context,
// the view's canvas to a device context of the canvas library (CanvasToolHost.h); CToolDrawing
// records the calls as a list of primitives, which is how the tests read what a tool draws.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace Vyk::DisplayManagers {

// A device pixel (client coordinates of the view's window).
struct sDevicePoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const sDevicePoint&) const = default;
};

struct sDeviceRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const sDeviceRect&) const = default;
};

struct sTextSize {
  int32_t width = 0;
  int32_t height = 0;
};

// A pen of the tools: a chart colour token ("CHRED"), a width in pixels and a dash style
// (0 solid, as GDI's pen styles). antialiased: drawn smoothed (the range tool) or as a plain
// pen (the zoom box).
struct sToolPen {
  std::string colour;
  float width = 1.0f;
  int32_t dashStyle = 0;
  bool antialiased = false;
  bool operator==(const sToolPen&) const = default;
};

class IToolPainter {
 public:
  virtual ~IToolPainter() = default;
  // The size of the text on one line in the painter's font.
  virtual sTextSize MeasureText(const std::string& text) = 0;
  virtual void DrawLine(const sToolPen& pen, sDevicePoint from, sDevicePoint to) = 0;
  // The outline of the ellipse inscribed in box, not filled.
  virtual void DrawEllipse(const sToolPen& pen, const sDeviceRect& box) = 0;
  // The outline of the rectangle, not filled.
  virtual void DrawRectangle(const sToolPen& pen, const sDeviceRect& box) = 0;
  // The text on one line centred in box, on a transparent background, in the colour token.
  virtual void DrawText(const std::string& text, const sDeviceRect& box, const std::string& colour) = 0;
};

// One call on an IToolPainter. Lines use from/to; ellipses, rectangles and texts use box.
struct sToolPrimitive {
  enum class EKind { Line, Ellipse, Rectangle, Text };
  EKind kind = EKind::Line;
  sDevicePoint from;
  sDevicePoint to;
  sDeviceRect box;
  sToolPen pen;             // lines, ellipses, rectangles
  std::string text;         // texts
  std::string textColour;   // texts
  bool operator==(const sToolPrimitive&) const = default;

  static sToolPrimitive Line(const sToolPen& pen, sDevicePoint from, sDevicePoint to);
  static sToolPrimitive Ellipse(const sToolPen& pen, const sDeviceRect& box);
  static sToolPrimitive Rectangle(const sToolPen& pen, const sDeviceRect& box);
  static sToolPrimitive Text(const std::string& text, const sDeviceRect& box, const std::string& colour);
};

std::ostream& operator<<(std::ostream& out, const sToolPrimitive& primitive);

// Records what is painted on it. Texts are measured as a fixed number of pixels per byte and
// one fixed height, unless a measuring painter is given (then that one measures).
class CToolDrawing : public IToolPainter {
 public:
  explicit CToolDrawing(int32_t pixelsPerByte = 7, int32_t textHeight = 13, IToolPainter* measure = nullptr)
      : m_pixelsPerByte(pixelsPerByte), m_textHeight(textHeight), m_measure(measure) {}

  sTextSize MeasureText(const std::string& text) override;
  void DrawLine(const sToolPen& pen, sDevicePoint from, sDevicePoint to) override;
  void DrawEllipse(const sToolPen& pen, const sDeviceRect& box) override;
  void DrawRectangle(const sToolPen& pen, const sDeviceRect& box) override;
  void DrawText(const std::string& text, const sDeviceRect& box, const std::string& colour) override;

  const std::vector<sToolPrimitive>& Primitives() const { return m_primitives; }
  void Clear() { m_primitives.clear(); }
  // Paints the recorded primitives, in order, on another painter.
  void Replay(IToolPainter& painter) const;

 private:
  int32_t m_pixelsPerByte;
  int32_t m_textHeight;
  IToolPainter* m_measure;
  std::vector<sToolPrimitive> m_primitives;
};

}  // namespace Vyk::DisplayManagers

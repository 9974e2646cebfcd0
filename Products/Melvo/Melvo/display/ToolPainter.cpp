/*
 * Turns drawing calls into plain records that can be compared, printed and painted again later.
 * CToolDrawing builds a primitive for each call through the static makers and appends it to one
 * list, so call order is also stacking order on replay. Measuring records nothing and is answered
 * either from fixed figures or by a second painter.
 */
#include "ToolPainter.h"

namespace Vyk::DisplayManagers {

// Fields a line does not use keep their defaults. Equality compares every field, so two lines
// built here are equal exactly when pen and end points agree.
sToolPrimitive sToolPrimitive::Line(const sToolPen& pen, sDevicePoint from, sDevicePoint to) {
  sToolPrimitive p;
  p.kind = EKind::Line;
  p.pen = pen;
  p.from = from;
  p.to = to;
  return p;
}

sToolPrimitive sToolPrimitive::Ellipse(const sToolPen& pen, const sDeviceRect& box) {
  sToolPrimitive p;
  p.kind = EKind::Ellipse;
  p.pen = pen;
  p.box = box;
  return p;
}

sToolPrimitive sToolPrimitive::Rectangle(const sToolPen& pen, const sDeviceRect& box) {
  sToolPrimitive p;
  p.kind = EKind::Rectangle;
  p.pen = pen;
  p.box = box;
  return p;
}

// The pen stays at its default, since a text carries its colour in textColour.
sToolPrimitive sToolPrimitive::Text(const std::string& text, const sDeviceRect& box, const std::string& colour) {
  sToolPrimitive p;
  p.kind = EKind::Text;
  p.box = box;
  p.text = text;
  p.textColour = colour;
  return p;
}

// Gives one line of text without a line break, such as: line (0,0)-(5,5) CHRED w1 dash0 smooth.
// The last word appears only for an antialiased pen.
std::ostream& operator<<(std::ostream& out, const sToolPrimitive& p) {
  auto box = [&out](const sDeviceRect& r) {
    out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  };
  auto pen = [&out](const sToolPen& pen) {
    out << " " << pen.colour << " w" << pen.width << " dash" << pen.dashStyle << (pen.antialiased ? " smooth" : "");
  };
  switch (p.kind) {
    case sToolPrimitive::EKind::Line:
      out << "line (" << p.from.x << "," << p.from.y << ")-(" << p.to.x << "," << p.to.y << ")";
      pen(p.pen);
      break;
    case sToolPrimitive::EKind::Ellipse:
      out << "ellipse ";
      box(p.box);
      pen(p.pen);
      break;
    case sToolPrimitive::EKind::Rectangle:
      out << "rectangle ";
      box(p.box);
      pen(p.pen);
      break;
    case sToolPrimitive::EKind::Text:
      out << "text \"" << p.text << "\" ";
      box(p.box);
      out << " " << p.textColour;
      break;
  }
  return out;
}

// Size counts bytes, not characters: with the default figures "12 m" measures 28 by 13, and a
// character of two UTF-8 bytes counts twice. The measuring painter is not owned and must outlive
// its use here.
sTextSize CToolDrawing::MeasureText(const std::string& text) {
  if (m_measure) return m_measure->MeasureText(text);
  return {static_cast<int32_t>(text.size()) * m_pixelsPerByte, m_textHeight};
}

void CToolDrawing::DrawLine(const sToolPen& pen, sDevicePoint from, sDevicePoint to) {
  m_primitives.push_back(sToolPrimitive::Line(pen, from, to));
}

void CToolDrawing::DrawEllipse(const sToolPen& pen, const sDeviceRect& box) {
  m_primitives.push_back(sToolPrimitive::Ellipse(pen, box));
}

void CToolDrawing::DrawRectangle(const sToolPen& pen, const sDeviceRect& box) {
  m_primitives.push_back(sToolPrimitive::Rectangle(pen, box));
}

void CToolDrawing::DrawText(const std::string& text, const sDeviceRect& box, const std::string& colour) {
  m_primitives.push_back(sToolPrimitive::Text(text, box, colour));
}

// The list is left as it was, so it can be replayed repeatedly. The painter must not be this same
// drawing, because appending during the loop would invalidate its iterators.
void CToolDrawing::Replay(IToolPainter& painter) const {
  for (const sToolPrimitive& p : m_primitives) {
    switch (p.kind) {
      case sToolPrimitive::EKind::Line: painter.DrawLine(p.pen, p.from, p.to); break;
      case sToolPrimitive::EKind::Ellipse: painter.DrawEllipse(p.pen, p.box); break;
      case sToolPrimitive::EKind::Rectangle: painter.DrawRectangle(p.pen, p.box); break;
      case sToolPrimitive::EKind::Text: painter.DrawText(p.text, p.box, p.textColour); break;
    }
  }
}

}  // namespace Vyk::DisplayManagers

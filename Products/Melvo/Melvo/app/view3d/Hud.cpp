/*
 * Lays out a frame of the head-up display as a list of primitives and replays that list through
 * the engine's 2-D drawing. List order is drawing order, so backgrounds go in before what stands
 * on them. The tapes add their lines and boxes directly but queue their tick labels as texts,
 * beside those queued from outside; the texts are then sorted, measured and placed after both
 * tapes. Texts need LoadFonts to have run, and the tape labels use fonts 0 and 1. Laying out a
 * frame uses up the queue.
 */
#include "Hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "3DEngine.h"
#include "3DScene.h"
#include "ChartColours.h"

namespace Vyk3d::HUD {

void sHudText::SetText(const std::string& value) {
  // Longer texts are cut to 255 bytes, which leaves room for the closing zero.
  const size_t n = std::min(value.size(), sizeof(text) - 1);
  std::memcpy(text, value.data(), n);
  text[n] = '\0';
}

std::string FontFace(int kind) {
  switch (kind) {
    case 1: return "Courier";
    case 2: return "Tahoma";
    case 3: return "Times New Roman";
    default: return "Arial";
  }
}

CHud::CHud(Vyk::C3DEngine& engine, Vyk::C3DScene& scene) : m_engine(engine), m_scene(scene) {}

CHud::~CHud() { DeleteFonts(); }

void CHud::DeleteFonts() {
  for (const auto& [number, font] : m_fonts) m_engine.GetScreen2DText().Font_Delete(font);
  m_fonts.clear();
}

void CHud::LoadFonts(std::span<const sHudText> records) {
  DeleteFonts();
  // A record's place in the list becomes its font number, and records after the sixth are ignored.
  // Here the text field holds the font's name, read with a bound in case the array has no closing
  // zero.
  for (size_t i = 0; i < records.size() && i < 6; ++i) {
    const sHudText& r = records[i];
    m_fonts[static_cast<int>(i)] = m_engine.GetScreen2DText().TextureFont_Create(
        std::string(r.text, strnlen(r.text, sizeof(r.text))), FontFace(r.fontKind), r.fontSize, r.bold, false, r.italic);
  }
  m_fontsLoaded = true;
}

uint32_t CHud::PaletteColour(int index) const {
  const uint32_t bgr = Vyk::DisplayManagers::ChartPaletteColour(index, m_palette);
  // The palette gives 0x00BBGGRR and the engine wants 0xAARRGGBB, so red and blue change places:
  // 0x00112233 becomes 0xFF332211.
  return 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

namespace {

sHudPrimitive Shape(sHudPrimitive::Kind kind, float x1, float y1, float x2, float y2, uint32_t colour) {
  sHudPrimitive p;
  p.kind = kind;
  p.x1 = x1;
  p.y1 = y1;
  p.x2 = x2;
  p.y2 = y2;
  p.colour = colour;
  return p;
}

// An angle brought into [0, 360) or [-180, 180).
double Wrap360(double a) {
  // fmod keeps the sign of its argument, so -72 stays -72 here and needs the 360 added to become
  // 288.
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}
double Wrap180(double a) {
  a = Wrap360(a);
  return a >= 180.0 ? a - 360.0 : a;
}

std::string Format(const char* format, double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

void CHud::LayoutHeadingTape(std::vector<sHudPrimitive>& out) {
  const float c = m_centreX, h = m_heading;
  const float left = c - 100.0f, right = c + 100.0f;
  const uint32_t fore = PaletteColour(m_headingFore);
  if (m_headingBack != -1) out.push_back(Shape(sHudPrimitive::kFilledBox, left - 20, 5, right + 20, 38, PaletteColour(m_headingBack)));
  out.push_back(Shape(sHudPrimitive::kBox, left - 20, 5, right + 20, 38, fore));
  out.push_back(Shape(sHudPrimitive::kLine, c, 5, c, 38, fore));
  if (m_marker != -1.0f) {
    // Two pixels a degree, so the tape shows 50 degrees to either side. The difference is wrapped
    // to take the short way round: heading 350 with marker 10 gives 20 degrees, 40 pixels right of
    // centre. A marker further off is pinned to the tape's end.
    const float x = std::clamp(static_cast<float>(Wrap180(m_marker - h)) * 2.0f + c, left, right);
    sHudPrimitive marker = Shape(sHudPrimitive::kFilledTriangle, x, 10, x - 4, 6, fore);
    marker.x3 = x + 4;
    marker.y3 = 6;
    out.push_back(marker);
  }
  // Every 5 degrees from -72; every sixth tick (30 degrees apart, from -72) is labelled, and
  // long and short ticks alternate from a long one, so labels sit on long ticks.
  int counter = 0;
  // The run from -72 to 418 covers 50 degrees beyond either end of 0..360, so the tape is filled
  // at north without wrapping tick positions. At heading 0 the tick at -42 stands 84 pixels left
  // of centre and reads 318.
  for (int a = -72; a <= 418; a += 5, ++counter) {
    const bool labelled = counter % 6 == 0, longTick = counter % 2 == 0;
    const float x = (static_cast<float>(a) - h) * 2.0f + c;
    // The counter advances in the loop header, so ticks skipped here still count and the labels
    // stay on the same degrees as the tape slides.
    if (x < left || x > right) continue;
    out.push_back(Shape(sHudPrimitive::kLine, x, 10, x, longTick ? 20.0f : 15.0f, fore));
    if (labelled) {
      sHudText label;
      label.SetText(Format("%03.0lf", Wrap360(a)));
      label.x = x;
      label.y = 20;
      label.font = 0;
      label.horizontalAlignment = 0;
      label.verticalAlignment = 1;
      label.colour = fore;
      // Queued rather than put into the list, because its place depends on the measured text size.
      // Its range stays 0, so texts with a larger range are drawn before it.
      AddText(label);
    }
  }
}

void CHud::LayoutPitchTape(std::vector<sHudPrimitive>& out) {
  const float c = m_centreY, p = m_pitch;
  const float top = c - 100.0f, bottom = c + 100.0f;
  const uint32_t fore = PaletteColour(m_pitchFore);
  if (m_pitchBack != -1) out.push_back(Shape(sHudPrimitive::kFilledBox, 5, top - 10, 38, bottom + 10, PaletteColour(m_pitchBack)));
  out.push_back(Shape(sHudPrimitive::kBox, 5, top - 10, 38, bottom + 10, fore));
  out.push_back(Shape(sHudPrimitive::kLine, 5, c, 38, c, fore));
  // Every 5 degrees from -90 to 90; the counter starts at 2 and a tick is labelled when it
  // reaches 4 (then it starts again from 0): -80, -60, ... 80. Long and short alternate from a
  // long one at -90.
  int counter = 2;
  bool longTick = true;
  for (int a = -90; a <= 90; a += 5, longTick = !longTick) {
    const bool labelled = counter == 4;
    // The labelled tick stands for 0, so the next one holds 1 and the fourth after it, 20 degrees
    // on, is labelled again.
    counter = labelled ? 1 : counter + 1;
    const float y = (static_cast<float>(a) - p) * 2.0f + c;
    if (y < top || y > bottom) continue;
    out.push_back(Shape(sHudPrimitive::kLine, 10, y, longTick ? 20.0f : 15.0f, y, fore));
    if (labelled) {
      sHudText label;
      // The sign is dropped: -40 and 40 both read 40.
      label.SetText(std::to_string(std::abs(a)));
      label.x = 21;
      label.y = y;
      label.font = 1;
      label.horizontalAlignment = 1;
      label.verticalAlignment = 0;
      label.colour = fore;
      AddText(label);
    }
  }
}

void CHud::LayoutTexts(std::vector<sHudPrimitive>& out) {
  // Far texts come first so that nearer ones are drawn over them. The stable sort keeps texts of
  // equal range, such as the tape labels at 0, in the order they were queued.
  std::stable_sort(m_texts.begin(), m_texts.end(), [](const sHudText& a, const sHudText& b) { return a.range > b.range; });
  const float far = m_scene.GetFarPlane();
  for (const sHudText& item : m_texts) {
    if (item.range > far) continue;
    auto font = m_fonts.find(item.font);
    if (font == m_fonts.end()) continue;
    const std::string text(item.text, strnlen(item.text, sizeof(item.text)));
    float width = 0, height = 0;
    // The size is needed for alignment and for the box, so a text that cannot be measured is left
    // out.
    if (!m_engine.GetScreen2DText().TextureFont_GetTextSize(text, font->second, width, height)) continue;
    float x = item.x, y = item.y;
    // Alignment 1 needs no shift. A text 40 pixels wide at x = 100 starts at 80 when centred, at
    // 100 with alignment 1 and at 60 when it ends at x.
    if (item.horizontalAlignment == 0) x -= width / 2.0f;
    if (item.horizontalAlignment == 2) x -= width;
    if (item.verticalAlignment == 0) y -= height / 2.0f;
    if (item.verticalAlignment == 2) y -= height;
    if (item.backgroundColour != 0) {
      // The box reaches 2 pixels beyond the text on all sides and goes in before it, so the
      // letters stay on top.
      out.push_back(Shape(sHudPrimitive::kFilledBox, x - 2, y - 2, x + width + 2, y + height + 2, item.backgroundColour));
      out.push_back(Shape(sHudPrimitive::kBox, x - 2, y - 2, x + width + 2, y + height + 2, item.colour));
    }
    sHudPrimitive p = Shape(sHudPrimitive::kText, x, y, x + width, y + height, item.colour);
    p.text = text;
    p.font = font->second;
    out.push_back(p);
  }
}

std::vector<sHudPrimitive> CHud::Layout() {
  std::vector<sHudPrimitive> out;
  if (m_showHeading) LayoutHeadingTape(out);
  if (m_showPitch) LayoutPitchTape(out);
  // Without fonts the texts cannot be drawn; the queue is emptied all the same, so it never
  // grows from frame to frame.
  if (m_fontsLoaded) LayoutTexts(out);
  // This also removes the labels the tapes queued during this call.
  m_texts.clear();
  return out;
}

void CHud::Draw() {
  // Layout empties the queue, so a separate Layout call just before Draw would take the queued
  // texts out of the drawn frame.
  const std::vector<sHudPrimitive> frame = Layout();
  auto& screen = m_engine.GetScreen2DImmediate();
  auto& text = m_engine.GetScreen2DText();
  screen.Action_Begin2D();
  for (const sHudPrimitive& p : frame) {
    switch (p.kind) {
      case sHudPrimitive::kLine: screen.Draw_Line(p.x1, p.y1, p.x2, p.y2, p.colour); break;
      case sHudPrimitive::kBox: screen.Draw_Box(p.x1, p.y1, p.x2, p.y2, p.colour); break;
      case sHudPrimitive::kFilledBox: screen.Draw_FilledBox(p.x1, p.y1, p.x2, p.y2, p.colour); break;
      case sHudPrimitive::kFilledTriangle: screen.Draw_FilledTriangle(p.x1, p.y1, p.x2, p.y2, p.x3, p.y3, p.colour); break;
      case sHudPrimitive::kText: text.TextureFont_DrawText(p.text, p.x1, p.y1, p.colour, p.font); break;
    }
  }
  screen.Action_End2D();
}

}  // namespace Vyk3d::HUD

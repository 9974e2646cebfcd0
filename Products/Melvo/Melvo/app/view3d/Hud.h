#pragma once
// The 3-D view's head-up display: a heading tape across the top, a pitch tape down the left and
// texts queued for the frame, in pixels over the rendered scene. Each frame is first laid out
// as a plain list of lines, boxes, triangles and texts (what the tests read), then drawn.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace Vyk {
class C3DEngine;
class C3DScene;
}  // namespace Vyk

namespace Vyk3d::HUD {

// A queued text; the same record describes a font to LoadFonts.
struct sHudText {
  char text[256] = {};  // zero-terminated
  uint32_t colour = 0;  // engine colour (0xAARRGGBB)
  uint32_t backgroundColour = 0;  // 0: no box
  float x = 0, y = 0;
  int font = 0;
  int horizontalAlignment = 0;  // 0 centred on x, 1 starting at x, 2 ending at x
  int verticalAlignment = 0;    // 0 centred on y, 1 starting at y, 2 ending at y
  int fontKind = 0;             // 1 "Courier", 2 "Tahoma", 3 "Times New Roman", else "Arial"
  bool bold = false, italic = false;
  int fontSize = 0;             // points; 0 means 10
  float range = 0;              // drawn only when not beyond the far plane; far ones first
  void SetText(const std::string& value);
};

// One element of a laid-out frame, in pixels.
struct sHudPrimitive {
  enum Kind { kLine, kBox, kFilledBox, kFilledTriangle, kText };
  Kind kind = kLine;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
  uint32_t colour = 0;
  std::string text;  // kText: drawn with its top-left at (x1, y1), x2, y2 its far corner
  int font = 0;
};

// The face of a font kind.
std::string FontFace(int kind);

class CHud {
 public:
  // engine and scene must outlive the HUD.
  CHud(Vyk::C3DEngine& engine, Vyk::C3DScene& scene);
  virtual ~CHud();
  CHud(const CHud&) = delete;
  CHud& operator=(const CHud&) = delete;

  // Makes texture fonts 0..5 from six records (name, kind, size, bold, italic), replacing
  // fonts made before. Fewer records make fewer fonts.
  void LoadFonts(std::span<const sHudText> records);
  bool FontsLoaded() const { return m_fontsLoaded; }
  void AddText(const sHudText& item) { m_texts.push_back(item); }
  size_t QueuedTexts() const { return m_texts.size(); }

  // The frame as drawn: the heading tape, the pitch tape, then the queued texts (the queue is
  // emptied).
  std::vector<sHudPrimitive> Layout();
  // Lays the frame out and draws it through the engine's 2-D drawing.
  void Draw();

  void SetHeading(float degrees) { m_heading = degrees; }
  void SetPitch(float degrees) { m_pitch = degrees; }
  void SetTargetHeading(float degrees) { m_marker = degrees; }  // -1: no marker
  void SetCentre(float x, float y) { m_centreX = x; m_centreY = y; }
  void SetPalette(int palette) { m_palette = palette; }
  // Display palette indices; a background index of -1 draws no filled background.
  void SetHeadingColours(int foreground, int background) { m_headingFore = foreground; m_headingBack = background; }
  void SetPitchColours(int foreground, int background) { m_pitchFore = foreground; m_pitchBack = background; }
  void ShowHeadingTape(bool show) { m_showHeading = show; }
  void ShowPitchTape(bool show) { m_showPitch = show; }

  // The engine colour of a display palette index in the HUD's palette, opaque.
  uint32_t PaletteColour(int index) const;

 private:
  void LayoutHeadingTape(std::vector<sHudPrimitive>& out);
  void LayoutPitchTape(std::vector<sHudPrimitive>& out);
  void LayoutTexts(std::vector<sHudPrimitive>& out);
  void DeleteFonts();

  Vyk::C3DEngine& m_engine;
  Vyk::C3DScene& m_scene;
  bool m_fontsLoaded = false, m_showPitch = true, m_showHeading = true;
  float m_pitch = 0, m_heading = 0, m_marker = -1;
  float m_centreX = 200, m_centreY = 200;
  int m_palette = 1;
  int m_headingFore = 11, m_headingBack = 0, m_pitchFore = 11, m_pitchBack = 0;
  std::vector<sHudText> m_texts;
  std::map<int, int> m_fonts;  // font number to the engine's texture font
};

}  // namespace Vyk3d::HUD

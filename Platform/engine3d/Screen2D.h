#pragma once
// Immediate drawing over the rendered scene: lines, boxes, triangles and textures in pixels
// (x right, y down from the top-left corner), lines between world points through the current
// camera, and text in texture fonts (laid out by Pango through the canvas, kept as textures).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Math3D.h"

namespace Vyk::Engine3D {

class CEngine;

class CScreen2D {
 public:
  explicit CScreen2D(CEngine& engine) : m_engine(engine) {}
  // Between Begin2D and End2D the drawing is in pixels, with no depth test. Calls outside a
  // pair begin and end one of their own.
  void Action_Begin2D();
  void Action_End2D();
  void Draw_Line(float x1, float y1, float x2, float y2, uint32_t colour);
  // A line between world points, coloured from one end to the other, depth-tested.
  void Draw_Line3D(sVector3 from, sVector3 to, uint32_t fromColour, uint32_t toColour);
  void Draw_Box(float x1, float y1, float x2, float y2, uint32_t colour);
  void Draw_FilledBox(float x1, float y1, float x2, float y2, uint32_t colour);
  void Draw_FilledTriangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour);
  // A texture stretched over the box, modulated by the colour (white: as it is).
  void Draw_Texture(int texture, float x1, float y1, float x2, float y2, uint32_t colour = 0xFFFFFFFFu);
  // A world point on the screen; false when behind the camera.
  bool Math_3DPointTo2D(sVector3 world, float& x, float& y) const;

 private:
  friend class CScreenText;
  void Enter();
  void Leave();
  CEngine& m_engine;
  int m_depth = 0;
  bool m_own = false;
};

class CScreenText {
 public:
  explicit CScreenText(CEngine& engine) : m_engine(engine) {}
  ~CScreenText();
  // A texture font: a face ("Arial", "Courier" ... resolved by fontconfig on the program's
  // fonts), a size in points (0 or less means 10), bold, underline and italic. Returns its id.
  int TextureFont_Create(const std::string& name, const std::string& face, int size, bool bold, bool underline,
                         bool italic);
  bool Font_Delete(int font);
  // The texture a font draws from: fonts lay out each text into a texture of its own, so a
  // font has none (-1); kept for callers that free it first.
  int TextureFont_GetTexture(int font) const { (void)font; return -1; }
  // The pixel size of a text in a font; false for an unknown font.
  bool TextureFont_GetTextSize(const std::string& text, int font, float& width, float& height);
  // The text with its top-left at (x, y) pixels.
  void TextureFont_DrawText(const std::string& text, float x, float y, uint32_t colour, int font);
  // The text centred on a world point, facing the camera, `size` world units high.
  void TextureFont_DrawBillboardText(const std::string& text, sVector3 position, uint32_t colour, int font, float size);
  void Action_BeginText();
  void Action_EndText();
  size_t CachedTexts() const { return m_cache.size(); }

 private:
  struct sFont {
    std::string name, face;
    int size = 10;
    bool bold = false, underline = false, italic = false;
  };
  struct sText {
    int texture = -1;
    int width = 0, height = 0;
    unsigned lastUse = 0;
  };
  const sText* Layout(const std::string& text, int font);
  void Trim();

  CEngine& m_engine;
  std::map<int, sFont> m_fonts;
  std::map<std::pair<int, std::string>, sText> m_cache;
  int m_nextFont = 0;
  unsigned m_clock = 0;
  bool m_inText = false;
};

}  // namespace Vyk::Engine3D

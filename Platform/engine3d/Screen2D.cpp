// Draws lines, boxes, triangles, textures and text over the scene with fixed-function OpenGL.
// Pixel drawing runs inside a counted begin/end pair: the outermost begin saves matrices and
// attributes and the outermost end restores them, so a primitive works alone or within a caller's
// pair. World lines and billboard text load the camera's matrices for one call instead. A text is
// rasterised into a texture per font and string, cached, and drawn as a quad tinted by the colour.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include "Engine.h"
#include "Graphics.h"
#include "GraphicsBrush.h"
#include "GraphicsFont.h"
#include "Image.h"
#include "Screen2D.h"

namespace Vyk::Engine3D {

namespace {

// Alpha is the top byte, then red, green and blue: 0x80FF4000 becomes (255, 64, 0, 128).
void Colour(uint32_t colour) {
  glColor4ub(static_cast<GLubyte>(colour >> 16), static_cast<GLubyte>(colour >> 8), static_cast<GLubyte>(colour),
             static_cast<GLubyte>(colour >> 24));
}

// Texts laid out and kept as textures, at most this many; the least recently drawn go first.
constexpr size_t kMaxCachedTexts = 512;

// World drawing in the middle of 2-D drawing: the camera's matrices for the time of one call,
// the pixel matrices back after it.
void PushCamera(const CEngine& engine) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadMatrixf(engine.Projection().m.data());
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadMatrixf(engine.View().m.data());
}

void PopCamera() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace

// --- 2-D drawing ---------------------------------------------------------------------------

void CScreen2D::Action_Begin2D() {
  // The count rises before either test can return, so a begin on an uninitialised engine still
  // pairs with its end. Only the step from 0 to 1 goes on to the OpenGL state.
  if (m_depth++ > 0 || !m_engine.IsInitialised()) return;
  glUseProgram(0);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadMatrixf(Orthographic2D(m_engine.ViewportWidth(), m_engine.ViewportHeight()).m.data());
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Covers the enable flags, the polygon mode and the current colour changed inside the pair.
  // Blending is merely switched on below; the blend function stays as it was set outside.
  glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void CScreen2D::Action_End2D() {
  // A stray end at depth 0 stops before the decrement, so the count cannot go negative. Begin,
  // Draw_Line, End runs the depth through 1, 2, 1, 0, and the state is restored at the last step.
  if (m_depth == 0 || --m_depth > 0 || !m_engine.IsInitialised()) return;
  glPopAttrib();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void CScreen2D::Enter() { Action_Begin2D(); }
void CScreen2D::Leave() { Action_End2D(); }

void CScreen2D::Draw_Line(float x1, float y1, float x2, float y2, uint32_t colour) {
  if (!m_engine.IsInitialised()) return;
  Enter();
  Colour(colour);
  // Pixel centres, so a line along a row covers that row.
  glBegin(GL_LINES);
  glVertex2f(x1 + 0.5f, y1 + 0.5f);
  glVertex2f(x2 + 0.5f, y2 + 0.5f);
  glEnd();
  Leave();
}

void CScreen2D::Draw_Line3D(sVector3 from, sVector3 to, uint32_t fromColour, uint32_t toColour) {
  if (!m_engine.IsInitialised()) return;
  // Does not go through Enter, which would load the pixel matrices and switch the depth test off;
  // the depth test stays as the caller has it.
  glUseProgram(0);
  PushCamera(m_engine);
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_LINES);
  Colour(fromColour);
  glVertex3f(from.x, from.y, from.z);
  Colour(toColour);
  glVertex3f(to.x, to.y, to.z);
  glEnd();
  glPopAttrib();
  PopCamera();
}

void CScreen2D::Draw_Box(float x1, float y1, float x2, float y2, uint32_t colour) {
  if (!m_engine.IsInitialised()) return;
  Enter();
  Colour(colour);
  glBegin(GL_LINE_LOOP);
  glVertex2f(x1 + 0.5f, y1 + 0.5f);
  glVertex2f(x2 + 0.5f, y1 + 0.5f);
  glVertex2f(x2 + 0.5f, y2 + 0.5f);
  glVertex2f(x1 + 0.5f, y2 + 0.5f);
  glEnd();
  Leave();
}

void CScreen2D::Draw_FilledBox(float x1, float y1, float x2, float y2, uint32_t colour) {
  if (!m_engine.IsInitialised()) return;
  Enter();
  Colour(colour);
  // The corners may come in either order. There is no half-pixel shift, as edges lie on pixel
  // boundaries: (0, 0) to (9, 9) fills rows and columns 0 to 8, while Draw_Box outlines 0 to 9.
  glRectf(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  Leave();
}

void CScreen2D::Draw_FilledTriangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour) {
  if (!m_engine.IsInitialised()) return;
  Enter();
  Colour(colour);
  glBegin(GL_TRIANGLES);
  glVertex2f(x1, y1);
  glVertex2f(x2, y2);
  glVertex2f(x3, y3);
  glEnd();
  Leave();
}

void CScreen2D::Draw_Texture(int texture, float x1, float y1, float x2, float y2, uint32_t colour) {
  if (!m_engine.IsInitialised()) return;
  Enter();
  if (m_engine.Textures().Bind(texture)) {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    Colour(colour);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x1, y1);
    glTexCoord2f(1, 0);
    glVertex2f(x2, y1);
    glTexCoord2f(1, 1);
    glVertex2f(x2, y2);
    glTexCoord2f(0, 1);
    glVertex2f(x1, y2);
    glEnd();
    // Inside a caller's pair Leave restores nothing, so texturing left on would carry over into
    // the next line or box.
    glDisable(GL_TEXTURE_2D);
  }
  Leave();
}

bool CScreen2D::Math_3DPointTo2D(sVector3 world, float& x, float& y) const { return m_engine.Project(world, x, y); }

// --- texture fonts -------------------------------------------------------------------------

CScreenText::~CScreenText() {
  // The factory must still exist here. DeleteTexture makes no OpenGL call itself, so no context is
  // needed.
  for (auto& [key, text] : m_cache) m_engine.Textures().DeleteTexture(text.texture);
}

int CScreenText::TextureFont_Create(const std::string& name, const std::string& face, int size, bool bold,
                                    bool underline, bool italic) {
  sFont font;
  font.name = name;
  font.face = face.empty() ? "Arial" : face;
  font.size = size > 0 ? size : 10;
  font.bold = bold;
  font.underline = underline;
  font.italic = italic;
  m_fonts[m_nextFont] = font;
  return m_nextFont++;
}

bool CScreenText::Font_Delete(int font) {
  // Cache entries are keyed by font id and ids are not reused, so the font's texts could never be
  // drawn again and are dropped with it.
  if (m_fonts.erase(font) == 0) return false;
  for (auto it = m_cache.begin(); it != m_cache.end();) {
    if (it->first.first == font) {
      m_engine.Textures().DeleteTexture(it->second.texture);
      it = m_cache.erase(it);
    } else {
      ++it;
    }
  }
  return true;
}

// Returns the cached layout or makes it; null for an unknown font. The pointer leads into the map,
// whose entries do not move, so it holds until that entry is trimmed or its font deleted.
const CScreenText::sText* CScreenText::Layout(const std::string& text, int font) {
  auto found = m_fonts.find(font);
  if (found == m_fonts.end()) return nullptr;
  const auto key = std::make_pair(font, text);
  auto cached = m_cache.find(key);
  if (cached != m_cache.end()) {
    cached->second.lastUse = ++m_clock;
    return &cached->second;
  }
  const sFont& f = found->second;
  const int style = (f.bold ? Canvas::FontStyleBold : 0) | (f.italic ? Canvas::FontStyleItalic : 0) |
                    (f.underline ? Canvas::FontStyleUnderline : 0);
  const Canvas::CGraphicsFont canvasFont(f.face, static_cast<float>(f.size), style, Canvas::UnitPoint);
  // The text's size is unknown until measured, so a one-pixel image serves to measure it before
  // the real one is made.
  Canvas::CImage probe(1, 1);
  Canvas::RectF box;
  {
    Canvas::CGraphics g(probe);
    box = g.MeasureString(text, canvasFont, Canvas::PointF{0, 0});
  }
  sText laid;
  // Rounded up so that no partial pixel is cut off: 12.2 gives 13. The limits of 1 and 8192 are
  // those CreateTexture accepts; a longer text is cut at the edge.
  laid.width = std::max(1, static_cast<int>(std::ceil(box.Width)));
  laid.height = std::max(1, static_cast<int>(std::ceil(box.Height)));
  laid.width = std::min(laid.width, 8192);
  laid.height = std::min(laid.height, 8192);
  // White text on a clear image; its coverage becomes the texture's alpha, and the colour of a
  // draw tints it.
  Canvas::CImage image(laid.width, laid.height);
  {
    Canvas::CGraphics g(image);
    g.SetTextRenderingHint(Canvas::TextRenderingHintAntiAlias);
    g.DrawString(text, canvasFont, Canvas::PointF{0, 0}, nullptr, Canvas::CGraphicsBrush(0xFFFFFFFFu));
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(laid.width) * laid.height);
  for (int y = 0; y < laid.height; ++y)
    for (int x = 0; x < laid.width; ++x)
      pixels[static_cast<size_t>(y) * laid.width + x] = (image.GetPixel(x, y) & 0xFF000000u) | 0x00FFFFFFu;
  laid.texture = m_engine.Textures().CreateTextureFromPixels(laid.width, laid.height, pixels.data(), "text");
  laid.lastUse = ++m_clock;
  // Runs before the insertion, so the new entry cannot be the one evicted.
  Trim();
  return &(m_cache[key] = laid);
}

void CScreenText::Trim() {
  // Stops at 511 entries, leaving room for the one Layout is about to add.
  while (m_cache.size() >= kMaxCachedTexts) {
    auto oldest = std::min_element(m_cache.begin(), m_cache.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    m_engine.Textures().DeleteTexture(oldest->second.texture);
    m_cache.erase(oldest);
  }
}

// Lays out and caches the whole text, so drawing it afterwards reuses the texture. On false, width
// and height are untouched.
bool CScreenText::TextureFont_GetTextSize(const std::string& text, int font, float& width, float& height) {
  const sText* laid = Layout(text, font);
  if (!laid) return false;
  width = static_cast<float>(laid->width);
  height = static_cast<float>(laid->height);
  return true;
}

void CScreenText::TextureFont_DrawText(const std::string& text, float x, float y, uint32_t colour, int font) {
  if (!m_engine.IsInitialised() || text.empty()) return;
  const sText* laid = Layout(text, font);
  if (!laid) return;
  // Whole pixels keep texels and pixels one to one; at a fraction, linear filtering would blur the
  // letters.
  const float left = std::round(x), top = std::round(y);
  m_engine.Screen2D().Draw_Texture(laid->texture, left, top, left + static_cast<float>(laid->width),
                                   top + static_cast<float>(laid->height), colour);
}

void CScreenText::TextureFont_DrawBillboardText(const std::string& text, sVector3 position, uint32_t colour, int font,
                                                float size) {
  if (!m_engine.IsInitialised() || text.empty()) return;
  const sText* laid = Layout(text, font);
  if (!laid || !m_engine.Textures().Bind(laid->texture)) return;
  const sMatrix4& view = m_engine.View();
  // The first two rows of the view rotation are the camera's right and up directions in world
  // space.
  const sVector3 right{view.At(0, 0), view.At(0, 1), view.At(0, 2)}, up{view.At(1, 0), view.At(1, 1), view.At(1, 2)};
  // The width follows the texture's proportions: a 200 x 50 text at size 10 is 40 wide, so r and u
  // are 20 and 5 units long.
  const float h = size, w = size * static_cast<float>(laid->width) / static_cast<float>(laid->height);
  const sVector3 r = right * (w * 0.5f), u = up * (h * 0.5f);
  glUseProgram(0);
  PushCamera(m_engine);
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  Colour(colour);
  const sVector3 corners[4] = {position - r + u, position + r + u, position + r - u, position - r - u};
  const float tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(tex[i][0], tex[i][1]);
    glVertex3f(corners[i].x, corners[i].y, corners[i].z);
  }
  glEnd();
  glPopAttrib();
  PopCamera();
}

void CScreenText::Action_BeginText() {
  m_inText = true;
  m_engine.Screen2D().Action_Begin2D();
}

void CScreenText::Action_EndText() {
  // Without this test a stray end would close a 2-D pair opened by someone else.
  if (!m_inText) return;
  m_inText = false;
  m_engine.Screen2D().Action_End2D();
}

}  // namespace Vyk::Engine3D

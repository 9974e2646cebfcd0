#pragma once
// Fonts kept with a one-line description from which they are made again, and lists of them.
//
// The description: "%d %d %d %d %d %d %d %d %d %d %d %d %d %s" of the logical font's lfHeight,
// lfWidth, lfEscapement, lfOrientation, lfWeight, lfItalic, lfUnderline, lfStrikeOut, lfCharSet,
// lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily and lfFaceName; the face comes
// last so that it may hold blanks. At most 49 characters and the terminating zero.

#include <vector>

#include "DrawContext.h"
#include "FrameImageApi.h"
#include "Font.h"
#include "GdiTypes.h"

class FRAMEIMAGE_API CScreenFont {
 public:
  static constexpr int kDescriptionSize = 50;

  CScreenFont() = default;
  CScreenFont(const CScreenFont& other);
  CScreenFont& operator=(const CScreenFont& other);
  virtual ~CScreenFont();

  // Copies the character size, logical font, aspect and description, and makes this font's own
  // font from the copied logical font.
  void CopyScreenFont(const CScreenFont& other);
  // Makes the font of a description, its height times heightFactor and, when aspect is not 1,
  // its width |aspect * height|. Nothing for a null description.
  void CreateFontA(const char* description, double heightFactor, double aspect);
  void CreateFontA(const Vyk::Canvas::LOGFONTA* logFont);
  // A logical font of height -height, width -width, the weight and the face (at most 31
  // characters, so the name stays terminated).
  void CreateFontA(int height, int width, int weight, const char* face);
  void ReCreateFont(double heightFactor, double aspect) { CreateFontA(m_description, heightFactor, aspect); }
  void DestroyFont();
  // Copies at most 50 characters of a description (null is ignored); the font is not made again.
  void SetBBUFont(const char* description);
  char* GetBBUFont() { return m_description; }
  // The font made last; null before the first and after DestroyFont.
  const Vyk::Canvas::CFont* GetFont() const { return m_font; }
  const Vyk::Canvas::CFont* GetFontFromHandle() const { return m_font; }
  const Vyk::Canvas::LOGFONTA& GetLogFont() const { return m_logFont; }

  // Asks the user for a font through the program's font request, starting from this font's
  // description; on OK the description changes (the font is not made). 1 on OK, 0 on cancel.
  int ModifyFontDlg(void* owner);
  static int ModifyFontDlg(void* owner, char* description, int size);

  // Extent of text in the font selected into the context.
  static Vyk::Canvas::SIZE GetTextExtent(Vyk::Canvas::CDrawContext* dc, const char* text, int count);
  static int GetStrWidth(Vyk::Canvas::CDrawContext* dc, const char* text);
  static int GetStrWidth(Vyk::Canvas::CDrawContext* dc, const char* text, int count);

  int GetCharWidthA() const { return m_charWidth; }
  int GetCharHeight() const { return m_charHeight; }
  double GetAspect() const { return m_aspect; }

  // The description of a logical font, cut to size - 1 characters and terminated.
  static void MakeBbuFont(const Vyk::Canvas::LOGFONTA* logFont, char* buffer, int size);
  // Parses a description into a logical font (see the header comment). Integer fields that are
  // missing keep their values; byte fields that are missing become 0. The length is not used.
  static void MakeLogFont(Vyk::Canvas::LOGFONTA* logFont, const char* description, int length);

 private:
  int m_charWidth = 1, m_charHeight = 1;
  Vyk::Canvas::CFont* m_font = nullptr;
  Vyk::Canvas::LOGFONTA m_logFont{};
  char m_description[kDescriptionSize] = {};
  double m_aspect = 1.0;
};

class FRAMEIMAGE_API CScreenFontList {
 public:
  CScreenFontList() = default;
  virtual ~CScreenFontList();
  CScreenFontList(const CScreenFontList&) = delete;
  CScreenFontList& operator=(const CScreenFontList&) = delete;

  // Empties the list, then makes count default fonts.
  void AllocateRoom(int count);
  void Clean();
  int GetNrScreenFonts() const { return m_count; }
  CScreenFont* GetArrayPointer() { return m_fonts.empty() ? nullptr : m_fonts.data(); }
  // The font at index, or the list's default font outside 0 ... number - 1.
  CScreenFont* GetFontNr(int index);

 private:
  CScreenFont m_default;
  std::vector<CScreenFont> m_fonts;
  int m_count = 0;
};

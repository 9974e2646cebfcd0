/*
 * Builds screen fonts from one-line text descriptions and keeps both, so that a font can be scaled
 * or made again later. The main path parses the text into a logical font, scales it, creates the
 * canvas font and measures it; the overloads taking a logical font or single values first write a
 * description and then join that path. As a result, what does not fit into the description is lost
 * before the font exists. Each font object owns its canvas font alone, so copying makes a new one.
 * The list hands out pointers to its own elements, or to one shared default for an index outside
 * it.
 */
#include "ScreenFont.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <new>

#include "UserInterface.h"

using Vyk::Canvas::LOGFONTA;

CScreenFont::CScreenFont(const CScreenFont& other) { CopyScreenFont(other); }

CScreenFont& CScreenFont::operator=(const CScreenFont& other) {
  // Copying destroys this object's font before looking at other's, so a self-assignment without
  // this test would end with no font.
  if (this != &other) CopyScreenFont(other);
  return *this;
}

CScreenFont::~CScreenFont() { DestroyFont(); }

void CScreenFont::CopyScreenFont(const CScreenFont& other) {
  m_charWidth = other.m_charWidth;
  m_charHeight = other.m_charHeight;
  m_logFont = other.m_logFont;
  m_aspect = other.m_aspect;
  std::memcpy(m_description, other.m_description, sizeof m_description);
  DestroyFont();
  // A new font is made instead of sharing the pointer, because each destructor deletes its own. A
  // source without a font leaves this one without a font too.
  if (other.m_font) m_font = new Vyk::Canvas::CFont(Vyk::Canvas::FontFromLogFont(m_logFont));
}

void CScreenFont::DestroyFont() {
  delete m_font;
  m_font = nullptr;
}

void CScreenFont::SetBBUFont(const char* description) {
  if (!description) return;
  const std::size_t n = strnlen(description, sizeof m_description - 1);
  std::memcpy(m_description, description, n);
  m_description[n] = 0;
}

void CScreenFont::CreateFontA(const char* description, double heightFactor, double aspect) {
  if (!description) return;
  LOGFONTA lf{};
  MakeLogFont(&lf, description, 0);
  // The cast truncates towards zero: -13 times 1.5 is -19.5 and becomes -19.
  if (heightFactor != 1) lf.lfHeight = static_cast<int32_t>(lf.lfHeight * heightFactor);
  // Uses the height already scaled above. A parsed height of -12 with factor 2 and aspect 0.5
  // gives height -24 and width 12.
  if (aspect != 1) lf.lfWidth = static_cast<int32_t>(std::fabs(aspect * lf.lfHeight));
  m_aspect = aspect;
  auto* font = new (std::nothrow) Vyk::Canvas::CFont(Vyk::Canvas::FontFromLogFont(lf));
  if (!font) return;
  // ReCreateFont passes m_description itself as the description. Going through a local copy keeps
  // the memcpy into m_description from overlapping its source.
  char copy[kDescriptionSize];
  const std::size_t length = strnlen(description, sizeof copy - 1);
  std::memcpy(copy, description, length);
  copy[length] = 0;
  DestroyFont();
  m_font = font;
  std::memcpy(m_description, copy, sizeof copy);
  m_logFont = lf;
  // A one-pixel image is enough, since the context only measures and draws nothing. The extent of
  // "0" stands for the character size; if either side is zero, the former size stays.
  Vyk::Canvas::CImage image(1, 1);
  Vyk::Canvas::CDrawContext dc(&image);
  dc.SelectFont(*m_font);
  const Vyk::Canvas::SIZE zero = dc.GetTextExtent("0");
  if (zero.cx != 0 && zero.cy != 0) m_charWidth = zero.cx, m_charHeight = zero.cy;
}

void CScreenFont::CreateFontA(const LOGFONTA* logFont) {
  if (!logFont) return;
  char description[kDescriptionSize];
  // The face may be shortened here to fit 49 characters in all, and the font is then made from the
  // shortened text.
  MakeBbuFont(logFont, description, kDescriptionSize);
  CreateFontA(description, 1.0, 1.0);
}

void CScreenFont::CreateFontA(int height, int width, int weight, const char* face) {
  LOGFONTA lf{};
  lf.lfHeight = -height;
  lf.lfWidth = -width;
  lf.lfWeight = weight;
  if (face) {  // at most 31 characters: the name stays terminated
    std::memcpy(lf.lfFaceName, face, strnlen(face, sizeof lf.lfFaceName - 1));
  }
  CreateFontA(&lf);
}

void CScreenFont::MakeBbuFont(const LOGFONTA* lf, char* buffer, int size) {
  if (!lf || !buffer || size <= 0) return;
  // One byte longer than the field, so %s meets a zero even when the face fills its field without
  // a terminator.
  char face[sizeof lf->lfFaceName + 1] = {};
  std::memcpy(face, lf->lfFaceName, sizeof lf->lfFaceName);
  std::snprintf(buffer, static_cast<std::size_t>(size), "%d %d %d %d %d %d %d %d %d %d %d %d %d %s", lf->lfHeight,
                lf->lfWidth, lf->lfEscapement, lf->lfOrientation, lf->lfWeight, lf->lfItalic, lf->lfUnderline,
                lf->lfStrikeOut, lf->lfCharSet, lf->lfOutPrecision, lf->lfClipPrecision, lf->lfQuality,
                lf->lfPitchAndFamily, face);
}

void CScreenFont::MakeLogFont(LOGFONTA* lf, const char* description, int) {
  if (!lf || !description) return;
  const char* p = description;
  // One integer as %d reads it: white space, a sign and digits. False when none is there.
  auto readInt = [&p](long& value) {
    // Works on q and moves p only on success, so a failed read leaves p at the text it could not
    // use.
    const char* q = p;
    while (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r' || *q == '\f' || *q == '\v') ++q;
    const char* start = q;
    if (*q == '+' || *q == '-') ++q;
    if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
    long v = 0;
    bool negative = *start == '-';
    while (std::isdigit(static_cast<unsigned char>(*q))) {
      // Further digits are consumed but no longer added, which keeps v below 10^12 and a 64-bit
      // long from overflowing on a long run of digits.
      if (v < 100000000000L) v = v * 10 + (*q - '0');
      ++q;
    }
    value = negative ? -v : v;
    p = q;
    return true;
  };
  int32_t* ints[5] = {&lf->lfHeight, &lf->lfWidth, &lf->lfEscapement, &lf->lfOrientation, &lf->lfWeight};
  uint8_t* bytes[8] = {&lf->lfItalic,       &lf->lfUnderline,     &lf->lfStrikeOut, &lf->lfCharSet,
                       &lf->lfOutPrecision, &lf->lfClipPrecision, &lf->lfQuality,   &lf->lfPitchAndFamily};
  for (uint8_t* b : bytes) *b = 0;
  std::memset(lf->lfFaceName, 0, sizeof lf->lfFaceName);
  long v = 0;
  for (int32_t* i : ints) {
    if (!readInt(v)) return;
    *i = static_cast<int32_t>(v);
  }
  for (uint8_t* b : bytes) {
    if (!readInt(v)) return;
    *b = static_cast<uint8_t>(v);
  }
  // With nothing after the last number, stepping over the blank would move p past the terminating
  // zero.
  if (*p == 0) return;
  ++p;  // the one blank before the face
  // Stops at 31 characters, a zero or a newline; the memset above supplies the terminator. Only
  // one blank was skipped, so further ones become part of the face.
  for (std::size_t n = 0; n < sizeof lf->lfFaceName - 1 && p[n] && p[n] != '\n'; ++n) lf->lfFaceName[n] = p[n];
}

int CScreenFont::ModifyFontDlg(void* owner) { return ModifyFontDlg(owner, m_description, kDescriptionSize); }

int CScreenFont::ModifyFontDlg(void*, char* description, int size) {
  if (!description || size <= 0) return 0;
  // Width, escapement, character set and the other fields the request does not carry pass through
  // lf unchanged into the new description.
  LOGFONTA lf{};
  MakeLogFont(&lf, description, 0);
  Vyk::Ui::sFontRequest request;
  request.face = std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
  request.height = lf.lfHeight;
  request.weight = lf.lfWeight;
  request.italic = lf.lfItalic != 0;
  request.underline = lf.lfUnderline != 0;
  request.strikeOut = lf.lfStrikeOut != 0;
  if (!Vyk::Ui::ChooseFont(request)) return 0;
  lf.lfHeight = request.height;
  lf.lfWeight = request.weight;
  lf.lfItalic = request.italic;
  lf.lfUnderline = request.underline;
  lf.lfStrikeOut = request.strikeOut;
  // Without clearing, a shorter name would keep the old tail: "Arial" over "Times New Roman" would
  // read "Arial New Roman".
  std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
  std::memcpy(lf.lfFaceName, request.face.data(), std::min(request.face.size(), sizeof lf.lfFaceName - 1));
  MakeBbuFont(&lf, description, size);
  return 1;
}

Vyk::Canvas::SIZE CScreenFont::GetTextExtent(Vyk::Canvas::CDrawContext* dc, const char* text, int count) {
  if (!dc || !text || count <= 0) return {};
  // The count is an upper limit: 10 for "abc" measures three characters.
  return dc->GetTextExtent(std::string_view(text, strnlen(text, static_cast<std::size_t>(count))));
}

int CScreenFont::GetStrWidth(Vyk::Canvas::CDrawContext* dc, const char* text) {
  return text ? GetTextExtent(dc, text, static_cast<int>(std::strlen(text))).cx : 0;
}

int CScreenFont::GetStrWidth(Vyk::Canvas::CDrawContext* dc, const char* text, int count) {
  return GetTextExtent(dc, text, count).cx;
}

// ---- the list -----------------------------------------------------------------------------

CScreenFontList::~CScreenFontList() { Clean(); }

void CScreenFontList::AllocateRoom(int count) {
  // Emptying first makes resize build fresh default fonts instead of keeping old ones. Pointers
  // obtained earlier to list elements become invalid.
  Clean();
  if (count > 0) m_fonts.resize(static_cast<std::size_t>(count));
  m_count = static_cast<int>(m_fonts.size());
}

void CScreenFontList::Clean() {
  m_fonts.clear();
  m_count = 0;
}

CScreenFont* CScreenFontList::GetFontNr(int index) {
  // The default is one object shared by all outside indices, so a change made through the returned
  // pointer shows at the next such call.
  return index >= 0 && index < m_count ? &m_fonts[static_cast<std::size_t>(index)] : &m_default;
}

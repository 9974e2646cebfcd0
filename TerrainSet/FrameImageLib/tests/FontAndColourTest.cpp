// Screen fonts and their description strings, font lists and colour tables.

#include "ColorManager.h"
#include "ScreenFont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "UserInterface.h"

using Vyk::Canvas::LOGFONTA;

namespace {

LOGFONTA Font(int height, int width, int weight, const char* face) {
  // Zeroing matters beyond the terminator, because SameFields compares the whole face array and
  // not just the text.
  LOGFONTA lf{};
  lf.lfHeight = height, lf.lfWidth = width, lf.lfWeight = weight;
  // Cuts a face that is too long to the field's size less one and terminates it.
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
  return lf;
}

// Compares field by field. The face is compared over its full array, so stray bytes behind the
// terminator count as a difference.
bool SameFields(const LOGFONTA& a, const LOGFONTA& b) {
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
         a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
         a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
         a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
         a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
         std::memcmp(a.lfFaceName, b.lfFaceName, sizeof a.lfFaceName) == 0;
}

}  // namespace

// Apart from the two that stay 0, the fields get nonzero values, so a field dropped in writing or
// parsing would show. The 47 characters fit into the 49 available, so the face comes back whole,
// blanks included.
TEST(FontDescription, RoundTripsEveryFieldWithABlankInTheFace) {
  LOGFONTA lf = Font(-13, 0, 700, "Times New Roman");
  lf.lfEscapement = 900, lf.lfItalic = 1, lf.lfUnderline = 1, lf.lfStrikeOut = 1;
  lf.lfCharSet = 2, lf.lfOutPrecision = 3, lf.lfClipPrecision = 2, lf.lfQuality = 5, lf.lfPitchAndFamily = 4;
  char text[CScreenFont::kDescriptionSize];
  CScreenFont::MakeBbuFont(&lf, text, sizeof text);
  EXPECT_STREQ(text, "-13 0 900 0 700 1 1 1 2 3 2 5 4 Times New Roman");  // 47 characters
  LOGFONTA back{};
  CScreenFont::MakeLogFont(&back, text, 0);
  EXPECT_TRUE(SameFields(lf, back));
}

TEST(FontDescription, CutAndShortForms) {
  // 49 characters and the terminating zero: the face loses its end.
  const LOGFONTA lf = Font(-12, 0, 400, "A face name far too long to fit");
  char text[CScreenFont::kDescriptionSize];
  CScreenFont::MakeBbuFont(&lf, text, sizeof text);
  EXPECT_EQ(std::strlen(text), 49u);
  LOGFONTA back{};
  CScreenFont::MakeLogFont(&back, text, 0);
  // The numbers and their blanks take 30 characters, which leaves 49 - 30 = 19 for the face: "A
  // face name far too".
  EXPECT_EQ(std::string(back.lfFaceName), std::string(text).substr(std::strlen("-12 0 0 0 400 0 0 0 0 0 0 0 0 ")));
  // A description that ends early: integers keep their values, bytes become 0, no face.
  LOGFONTA partial = Font(-30, 7, 100, "Old");
  partial.lfItalic = 1;
  // The third integer is missing, so parsing returns there. Height and width are already replaced,
  // the weight of 100 is untouched, and the italic flag and face were cleared before the first
  // number was read.
  CScreenFont::MakeLogFont(&partial, "-10 3", 0);
  EXPECT_EQ(partial.lfHeight, -10);
  EXPECT_EQ(partial.lfWidth, 3);
  EXPECT_EQ(partial.lfWeight, 100);
  EXPECT_EQ(partial.lfItalic, 0);
  EXPECT_EQ(partial.lfFaceName[0], 0);
}

TEST(ScreenFont, HeightFactorAndAspect) {
  CScreenFont font;
  font.CreateFontA("-12 0 0 0 400 0 0 0 0 0 0 0 0 Arial", 2.0, 0.5);
  ASSERT_NE(font.GetFont(), nullptr);
  // The height is scaled first, -12 * 2 = -24, and the width follows from the result: |0.5 * -24|
  // = 12.
  EXPECT_EQ(font.GetLogFont().lfHeight, -24);
  EXPECT_EQ(font.GetLogFont().lfWidth, 12);
  EXPECT_EQ(font.GetAspect(), 0.5);
  EXPECT_EQ(font.GetFont()->Height(), 24);
  EXPECT_GT(font.GetCharWidthA(), 1);
  EXPECT_GT(font.GetCharHeight(), font.GetCharWidthA());
  // The description is kept as given; making it again applies the factors afresh.
  EXPECT_STREQ(font.GetBBUFont(), "-12 0 0 0 400 0 0 0 0 0 0 0 0 Arial");
  font.ReCreateFont(1.0, 1.0);
  // The factor starts again from the -12 in the description; applied to the scaled font it would
  // have left -24.
  EXPECT_EQ(font.GetLogFont().lfHeight, -12);
  CScreenFont copy(font);
  // Both objects delete their font when destroyed, so the copy must hold a different one of the
  // same height.
  EXPECT_NE(copy.GetFont(), font.GetFont());
  EXPECT_EQ(copy.GetFont()->Height(), 12);
  font.DestroyFont();
  EXPECT_EQ(font.GetFont(), nullptr);
  // A null description returns before anything is made, so the font destroyed above stays null.
  font.CreateFontA(static_cast<const char*>(nullptr), 1, 1);
  EXPECT_EQ(font.GetFont(), nullptr);
}

// A face of 32 characters or more is cut to 31 and stays terminated in the logical font it
// goes through; the description then cuts it further, to 49 characters in all.
TEST(ScreenFont, LongFaceStaysTerminated) {
  CScreenFont font;
  const std::string face(40, 'F');
  font.CreateFontA(10, 0, 400, face.c_str());
  // The 30 characters of numbers and blanks leave 49 - 30 = 19 of the 31 letters that survived the
  // first cut.
  EXPECT_STREQ(font.GetBBUFont(), ("-10 0 0 0 400 0 0 0 0 0 0 0 0 " + std::string(19, 'F')).c_str());
  // The logical font kept is the one parsed back from the description, hence 19 letters and not
  // 31.
  EXPECT_EQ(std::strlen(font.GetLogFont().lfFaceName), 19u);
  EXPECT_EQ(font.GetLogFont().lfHeight, -10);
  // A full 31-character face: nothing beyond the field is read.
  const LOGFONTA full = Font(0, 0, 0, std::string(31, 'G').c_str());
  // Large enough for the 26 characters of numbers and blanks plus the 31 of the face, so the
  // buffer cuts nothing here.
  char text[80];
  CScreenFont::MakeBbuFont(&full, text, sizeof text);
  EXPECT_STREQ(text, ("0 0 0 0 0 0 0 0 0 0 0 0 0 " + std::string(31, 'G')).c_str());
}

TEST(ScreenFont, ModifyThroughTheFontRequest) {
  Vyk::Ui::CRecordingUserInterface sink;
  Vyk::Ui::CScopedUserInterface scope(sink);
  CScreenFont font;
  font.SetBBUFont("-12 0 0 0 400 0 0 0 0 0 0 0 0 Liberation Serif");
  // No answer has been scripted yet, which the recording interface treats as a cancel; the request
  // itself is still recorded.
  EXPECT_EQ(font.ModifyFontDlg(nullptr), 0);  // cancelled: nothing changes
  EXPECT_STREQ(font.GetBBUFont(), "-12 0 0 0 400 0 0 0 0 0 0 0 0 Liberation Serif");
  ASSERT_EQ(sink.FontRequests().size(), 1u);
  EXPECT_EQ(sink.FontRequests()[0].face, "Liberation Serif");
  EXPECT_EQ(sink.FontRequests()[0].height, -12);
  Vyk::Ui::sFontRequest answer{"DejaVu Sans", -20, 700, true, false, false};
  sink.ScriptFont(answer);
  EXPECT_EQ(font.ModifyFontDlg(nullptr), 1);
  // The fields that the request lacks keep their zeros. The new face is shorter than "Liberation
  // Serif", so an uncleared tail would show here.
  EXPECT_STREQ(font.GetBBUFont(), "-20 0 0 0 700 1 0 0 0 0 0 0 0 DejaVu Sans");
  EXPECT_EQ(font.GetFont(), nullptr);  // no font is made
}

TEST(ScreenFontList, DefaultFontOutsideTheList) {
  CScreenFontList list;
  list.AllocateRoom(2);
  EXPECT_EQ(list.GetNrScreenFonts(), 2);
  // With two fonts the valid indices are 0 and 1, so 2 is the first outside.
  CScreenFont* fallback = list.GetFontNr(2);
  EXPECT_NE(fallback, list.GetFontNr(1));
  EXPECT_EQ(list.GetFontNr(-1), fallback);
  EXPECT_EQ(list.GetArrayPointer(), list.GetFontNr(0));
  list.Clean();
  EXPECT_EQ(list.GetNrScreenFonts(), 0);
  // The default font lives in the list object and not among its elements, so its address survives
  // Clean, and index 0 now leads to it.
  EXPECT_EQ(list.GetFontNr(0), fallback);
  EXPECT_EQ(list.GetArrayPointer(), nullptr);
}

TEST(ColorManager, TableModesAndNightColours) {
  CColorManager colours;
  // Before any room is made, and later for an index outside the table, the answer is the fallback
  // 0x000000FF.
  EXPECT_EQ(colours.GetColor(0), 0x000000FFu);
  ASSERT_EQ(colours.AllocateRoom(3, 2), 1);
  // Asking again for the size already held returns 0, in contrast to the 1 of the first call.
  EXPECT_EQ(colours.AllocateRoom(3, 2), 0);
  colours.SetColor(1, 0, 0x123456);
  colours.SetColor(1, 1, 0x654321);
  colours.SetColor(3, 0, 0xFFFFFF);  // outside: ignored
  EXPECT_EQ(colours.GetColor(1), 0x123456u);
  EXPECT_EQ(colours.GetColor(3), 0x000000FFu);
  // An arbitrary mark that shows whether the failing lookup writes to its output.
  Vyk::Canvas::COLORREF c = 7;
  EXPECT_EQ(colours.GetColor(0, 2, c), 0);
  EXPECT_EQ(c, 7u);
  // Two modes means 0 and 1; the refused 2 is followed by a valid change, after which the same
  // index 1 yields its second colour.
  EXPECT_EQ(colours.SelectColorMode(2), 0);
  ASSERT_EQ(colours.SelectColorMode(1), 1);
  EXPECT_EQ(colours.GetColor(1), 0x654321u);
  const struct {
    const char* name;
    int mode;
    Vyk::Canvas::COLORREF in, out;
  } cases[] = {
      {"day keeps the colour", 1, Vyk::Canvas::RGB(0x40, 0x80, 0xFF), Vyk::Canvas::RGB(0x40, 0x80, 0xFF)},
      {"night halves each channel", 0, Vyk::Canvas::RGB(0x40, 0x80, 0xFF), Vyk::Canvas::RGB(0x20, 0x40, 0x7F)},
      {"night black is grey", 0, 0, 0x7F7F7F},
      {"day black stays black", 1, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Mode 0 gives the night colours and mode 1 the day ones. Halving drops the remainder, 0xFF to
    // 0x7F, and black needs its own rule because half of 0 would still be black.
    colours.SelectColorMode(k.mode);
    EXPECT_EQ(colours.ReturnDayOrNightColor(k.in), k.out);
  }
}

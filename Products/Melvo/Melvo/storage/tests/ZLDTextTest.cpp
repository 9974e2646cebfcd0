// The wide text fields of the terrain model: UTF-8 in memory, UTF-16 on disk, and narrow text
// from the Windows family (not UTF-8) read as Windows-1252.
#include "ZLDText.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace VYK::ZLD2::Text;

TEST(ZLDText, NarrowTextToWideAndBack) {
  struct Case {
    const char* name;
    std::string narrow;
    std::u16string wide;
    std::string back;
  } cases[] = {
      {"ascii", "Line 12", u"Line 12", "Line 12"},
      {"utf8 accent", "Zeebr\xC3\xBC" "gge", u"Zeebr\u00FCgge", "Zeebr\xC3\xBC" "gge"},
      {"utf8 beyond the BMP", "\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      // 0xFC alone is not UTF-8: Windows-1252 u-umlaut; 0x80 is the euro sign there.
      {"windows-1252", "Zeebr\xFCgge \x80", u"Zeebr\u00FCgge \u20AC", "Zeebr\xC3\xBC" "gge \xE2\x82\xAC"},
      // An overlong slash is not UTF-8 either: each byte decodes on its own.
      {"overlong", "\xC0\xAF", u"\u00C0\u00AF", "\xC3\x80\xC2\xAF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToWide(c.narrow), c.wide);
    EXPECT_EQ(ToNarrow(ToWide(c.narrow)), c.back);
  }
  EXPECT_EQ(ToNarrow(std::u16string{u'a', 0xD800, u'b'}), "a\xEF\xBF\xBD" "b");  // lone surrogate
}

TEST(ZLDText, FieldsAreCutTerminatedAndZeroFilled) {
  uint8_t field[10];
  std::memset(field, 0xEE, sizeof field);
  // Five units: at most four characters and a terminator; a pair is never split.
  WriteField(field, 5, std::u16string{u'a', u'b', u'c', 0xD83D, 0xDE00});
  const uint8_t expected[10] = {'a', 0, 'b', 0, 'c', 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(field, expected, sizeof field));
  EXPECT_EQ(ReadField(field, 5), u"abc");

  const uint8_t full[6] = {'x', 0, 'y', 0, 'z', 0};  // no terminator: the field ends the text
  EXPECT_EQ(ReadField(full, 3), u"xyz");
}

/*
 * Checks the conversions against bytes and code units written out by hand, plus round trips over
 * boundary values. Most tests walk a table of cases, and SCOPED_TRACE names the row in a failure,
 * so one bad row does not hide the others. Both the replacing and the checking forms are run on
 * faulty input, because they share the decoders but treat a fault differently. The tests share no
 * state and can run in any order.
 */
#include "TextConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Vyk::Text;

// Turns a status into a word, so that a failed comparison reads "Malformed" against "Valid". The
// switch has no default, which lets a compiler warn when a new status is not handled; the "?" is
// for a value outside the enum.
const char* StatusName(Utf8Status status) {
  switch (status) {
    case Utf8Status::Valid: return "Valid";
    case Utf8Status::Malformed: return "Malformed";
    case Utf8Status::Surrogate: return "Surrogate";
    case Utf8Status::BeyondUnicode: return "BeyondUnicode";
  }
  return "?";
}

TEST(Utf8Decoding, StatusValueAndLengthOfEachKindOfSequence) {
  struct Case {
    const char* what;
    // A std::string, so that the U+0000 row can hold a real zero byte; a plain literal would end
    // there and leave no byte to decode.
    std::string bytes;
    Utf8Status status;
    char32_t value;  // checked unless Malformed
    std::size_t length;
  };
  // Apart from the slash, each overlong row carries the value just below the minimum for its
  // length: E0 9F BF is 0x7FF where three bytes need 0x800, and F8 87 BF BF BF is 0x1FFFFF where
  // five need 0x200000. An off-by-one in the minimum table therefore shows up here.
  const std::vector<Case> cases = {
      // the first and last value of each length
      {"U+0000", std::string(1, '\0'), Utf8Status::Valid, 0x0, 1},
      {"U+007F", "\x7F", Utf8Status::Valid, 0x7F, 1},
      {"U+0080", "\xC2\x80", Utf8Status::Valid, 0x80, 2},
      {"U+07FF", "\xDF\xBF", Utf8Status::Valid, 0x7FF, 2},
      {"U+0800", "\xE0\xA0\x80", Utf8Status::Valid, 0x800, 3},
      {"U+FFFF", "\xEF\xBF\xBF", Utf8Status::Valid, 0xFFFF, 3},
      {"U+10000", "\xF0\x90\x80\x80", Utf8Status::Valid, 0x10000, 4},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", Utf8Status::Valid, 0x10FFFF, 4},
      // overlong forms of '/' and of the first value of the next length
      {"overlong 2 bytes", "\xC0\xAF", Utf8Status::Malformed, 0, 1},
      {"overlong C1", "\xC1\xBF", Utf8Status::Malformed, 0, 1},
      {"overlong 3 bytes", "\xE0\x9F\xBF", Utf8Status::Malformed, 0, 1},
      {"overlong 4 bytes", "\xF0\x8F\xBF\xBF", Utf8Status::Malformed, 0, 1},
      {"overlong 5 bytes", "\xF8\x87\xBF\xBF\xBF", Utf8Status::Malformed, 0, 1},
      {"overlong 6 bytes", "\xFC\x83\xBF\xBF\xBF\xBF", Utf8Status::Malformed, 0, 1},
      // broken sequences
      {"lone continuation byte", "\x80", Utf8Status::Malformed, 0, 1},
      {"lead FE", "\xFE\x80", Utf8Status::Malformed, 0, 1},
      {"lead FF", "\xFF", Utf8Status::Malformed, 0, 1},
      {"cut short", "\xE2\x82", Utf8Status::Malformed, 0, 1},
      {"ASCII where a continuation belongs", "\xE2\x41\xAC", Utf8Status::Malformed, 0, 1},
      // well formed, but not a Unicode scalar value
      {"encoded U+D800", "\xED\xA0\x80", Utf8Status::Surrogate, 0xD800, 3},
      {"encoded U+DFFF", "\xED\xBF\xBF", Utf8Status::Surrogate, 0xDFFF, 3},
      {"U+110000", "\xF4\x90\x80\x80", Utf8Status::BeyondUnicode, 0x110000, 4},
      {"lead F7", "\xF7\xBF\xBF\xBF", Utf8Status::BeyondUnicode, 0x1FFFFF, 4},
      {"five bytes", "\xF8\x88\x80\x80\x80", Utf8Status::BeyondUnicode, 0x200000, 5},
      {"six bytes", "\xFD\xBF\xBF\xBF\xBF\xBF", Utf8Status::BeyondUnicode, 0x7FFFFFFF, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const sUtf8Sequence s = DecodeUtf8(c.bytes, 0);
    EXPECT_STREQ(StatusName(s.status), StatusName(c.status));
    EXPECT_EQ(s.length, c.length);
    if (c.status != Utf8Status::Malformed) {
      EXPECT_EQ(static_cast<uint32_t>(s.value), static_cast<uint32_t>(c.value));
    }
    // Each row is a single sequence, so the whole text is valid exactly when that sequence is. For
    // a valid row the reported length must also land on the end of the text.
    EXPECT_EQ(IsValidUtf8(c.bytes), c.status == Utf8Status::Valid);
  }
  // Decoding starts where asked and never reads past the end.
  EXPECT_EQ(DecodeUtf8("ab\xC3\xA9", 2).value, U'\u00E9');
  // The view covers one byte although the literal goes on with the right continuation byte. A
  // decoder that looked past the view would find a complete U+00E9 and answer Valid.
  EXPECT_EQ(DecodeUtf8(std::string_view("\xC3\xA9", 1), 0).status, Utf8Status::Malformed);
}

TEST(Utf8Encoding, BoundaryValuesRoundTripThroughBothEncodings) {
  // Mostly the values on either side of a change in encoded length, such as 0x7FF and 0x800, where
  // a wrong comparison in an encoder would pick the wrong branch.
  const char32_t values[] = {0x0, 0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xE9, 0x20AC, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
  for (char32_t v : values) {
    SCOPED_TRACE(static_cast<uint32_t>(v));
    std::string utf8;
    AppendUtf8(utf8, v);
    const sUtf8Sequence s = DecodeUtf8(utf8, 0);
    EXPECT_EQ(s.status, Utf8Status::Valid);
    EXPECT_EQ(s.value, v);
    // The decoder must use up all that the encoder wrote, so a stray extra byte fails even when
    // the value is right.
    EXPECT_EQ(s.length, utf8.size());
    std::u16string utf16;
    AppendUtf16(utf16, v);
    EXPECT_EQ(utf16.size(), v >= 0x10000 ? 2u : 1u);
    EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
    EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
  }
  // Hand-made forms: U+1F600 is F0 9F 98 80 and the pair D83D DE00.
  std::string grinning;
  // Fixed bytes are needed besides the round trip, which would still pass if encoder and decoder
  // made the same mistake.
  AppendUtf8(grinning, 0x1F600);
  EXPECT_EQ(grinning, "\xF0\x9F\x98\x80");
  std::u16string pair;
  AppendUtf16(pair, 0x1F600);
  EXPECT_EQ(pair, (std::u16string{0xD83D, 0xDE00}));
  // Values beyond Unicode have no form: they are written as U+FFFD.
  std::string beyond;
  AppendUtf8(beyond, 0x110000);
  EXPECT_EQ(beyond, "\xEF\xBF\xBD");
}

TEST(Utf8ToUtf16, ReplacingFormGivesOneReplacementPerBadByte) {
  constexpr char16_t R = 0xFFFD;
  struct Case {
    const char* what;
    std::string in;
    std::u16string out;
  };
  // "a\xFF" and "b" are separate literals because b is a hex digit and would be read as part of
  // the escape. In the cut-short row E2 fails for want of a third byte, then 82 fails as a lone
  // continuation byte, hence two replacements. The row with a zero gives its length, since the
  // text would otherwise stop at the zero.
  const std::vector<Case> cases = {
      {"bad byte between letters", "a\xFF" "b", {u'a', R, u'b'}},
      {"overlong slash", "\xC0\xAF", {R, R}},
      {"encoded surrogate", "\xED\xA0\x80", {R, R, R}},
      {"cut short at the end", "x\xE2\x82", {u'x', R, R}},
      {"zero is kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
  }
}

TEST(Utf8ToUtf16, CheckingFormStopsAtTheFirstFaultAndNamesIt) {
  struct Case {
    const char* what;
    std::string in;
    Utf8Status status;
    std::u16string before;
  };
  // The faulty rows carry a second fault of another kind after the first, so a converter that
  // reported the last fault, or went on past the first, would fail.
  const std::vector<Case> cases = {
      {"valid", "caf\xC3\xA9 \xF0\x9F\x98\x80", Utf8Status::Valid, {u'c', u'a', u'f', 0xE9, u' ', 0xD83D, 0xDE00}},
      {"overlong", "ab\xC0\x80\xF4\x90\x80\x80", Utf8Status::Malformed, u"ab"},
      {"surrogate first", "a\xED\xA0\x80\xFF", Utf8Status::Surrogate, u"a"},
      {"beyond Unicode first", "\xF4\x90\x80\x80\xFF", Utf8Status::BeyondUnicode, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Old content shows that out is cleared even when the first sequence is already bad, as in the
    // last row, which expects an empty result.
    std::u16string out = u"old";
    EXPECT_STREQ(StatusName(TryUtf8ToUtf16(c.in, out)), StatusName(c.status));
    EXPECT_EQ(out, c.before);
  }
}

TEST(Utf16ToUtf8, UnpairedSurrogatesAreReplacedOrReported) {
  struct Case {
    const char* what;
    std::u16string in;
    std::string replaced;
    bool valid;
  };
  // In the row with a high surrogate before a letter, the A must survive: the surrogate takes one
  // unit only. Its expected bytes are split in two literals because A is a hex digit too.
  const std::vector<Case> cases = {
      {"pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80", true},
      {"lone low", {0x41, 0xDFFF}, "A\xEF\xBF\xBD", false},
      {"high at the end", {0x41, 0xD800}, "A\xEF\xBF\xBD", false},
      {"high before a letter", {0xD800, 0x41}, "\xEF\xBF\xBD" "A", false},
      {"low before high", {0xDC00, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf16ToUtf8(c.in), c.replaced);
    std::string out;
    EXPECT_EQ(TryUtf16ToUtf8(c.in, out), c.valid);
    // After a fault out holds only the part before it, "A" for the lone low surrogate, which
    // differs from the replaced text.
    if (c.valid) {
      EXPECT_EQ(out, c.replaced);
    }
  }
}

TEST(Windows1252, HighBytesAndTheUnassignedFive) {
  EXPECT_EQ(Cp1252ToCodePoint(0x41, Cp1252Unassigned::Replace), U'A');
  EXPECT_EQ(Cp1252ToCodePoint(0x80, Cp1252Unassigned::Replace), U'\u20AC');
  EXPECT_EQ(Cp1252ToCodePoint(0x9F, Cp1252Unassigned::Replace), U'\u0178');
  EXPECT_EQ(Cp1252ToCodePoint(0xA0, Cp1252Unassigned::Replace), U'\u00A0');
  EXPECT_EQ(Cp1252ToCodePoint(0xFF, Cp1252Unassigned::Replace), U'\u00FF');
  for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    SCOPED_TRACE(static_cast<int>(b));
    EXPECT_EQ(Cp1252ToCodePoint(b, Cp1252Unassigned::Replace), kReplacementCharacter);
    EXPECT_EQ(Cp1252ToCodePoint(b, Cp1252Unassigned::Control), static_cast<char32_t>(b));
  }
  // E9 becomes C3 A9, 80 becomes the three bytes of U+20AC, and 81 shows the choice: EF BF BD
  // here, C2 81 with Control below.
  EXPECT_EQ(Cp1252ToUtf8("caf\xE9 \x80\x81", Cp1252Unassigned::Replace), "caf\xC3\xA9 \xE2\x82\xAC\xEF\xBF\xBD");
  EXPECT_EQ(Cp1252ToUtf8("caf\xE9 \x80\x81", Cp1252Unassigned::Control), "caf\xC3\xA9 \xE2\x82\xAC\xC2\x81");

  // Encoding is the inverse of the Control reading for every byte.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    // Only the Control reading can be undone: Replace turns five different bytes into U+FFFD, for
    // which CodePointToCp1252 returns -1.
    EXPECT_EQ(CodePointToCp1252(Cp1252ToCodePoint(static_cast<unsigned char>(b), Cp1252Unassigned::Control)), b);
  }
  EXPECT_EQ(CodePointToCp1252(0x80), -1);    // a C1 control the code page puts the euro sign on
  EXPECT_EQ(CodePointToCp1252(0x2603), -1);  // a snowman
  EXPECT_EQ(CodePointToCp1252(0x1F600), -1);
}

}  // namespace

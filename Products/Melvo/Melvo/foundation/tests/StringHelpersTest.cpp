// String helpers and Unicode conversion: numbers and texts, comparisons, replace-all, path
// normalisation, UTF-8 / UTF-16 / UTF-32 / Latin-1 / Windows-1252 conversion and its errors.

#include <gtest/gtest.h>

#include <functional>

#include "StringHelpers.h"
#include "Unicode.h"

using namespace Vyk;

namespace {

TEST(StringHelpers, NumbersToText) {
  EXPECT_EQ(ToString(-42), "-42");
  // The second argument is a fixed number of decimals, padded with zeros where needed, as 1.50
  // shows.
  EXPECT_EQ(ToString(2.0 / 3.0, 3), "0.667");
  EXPECT_EQ(ToString(2.5, 0), "2");  // the stream rounds half to even
  EXPECT_EQ(ToString(static_cast<double>(1.5f), 2), "1.50");
  EXPECT_EQ(ToU16String(12), u"12");
  EXPECT_EQ(ToU16String(-0.25, 2), u"-0.25");
}

TEST(StringHelpers, TextToNumberWithDefault) {
  // Leading blanks are skipped and parsing stops at the first character that does not fit. The
  // default is returned when there is no number or when it overflows the type: 99999999999 is too
  // large for int but fine as a double, while 1e400 reads as int 1, stopping at the e, and
  // overflows double.
  struct Case {
    const char* text;
    int i;
    double d;
  } cases[] = {
      {"  12abc", 12, 12}, {"-7", -7, -7}, {"x12", -1, -1}, {"", -1, -1},
      {"99999999999", -1, 99999999999.0}, {"1e400", 1, -1}, {"3.75", 3, 3.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToInt(std::string(c.text), -1), c.i);
    EXPECT_EQ(TextToDouble(std::string(c.text), -1), c.d);
  }
  EXPECT_EQ(TextToInt(std::u16string(u" 42\u00E9"), 0), 42);
  EXPECT_EQ(TextToDouble(std::u16string(u"\u00E9"), 1.5), 1.5);
}

TEST(StringHelpers, LastNumberInText) {
  // The last run of digits counts, wherever it stands: "a1b22c" gives 22 and "12abc" gives 12. A
  // minus sign is not part of the number, so "x-17" gives 17, and a run too large for int gives
  // the default.
  struct Case {
    const char* text;
    int number;
  } cases[] = {
      {"Layout_12", 12}, {"a1b22c", 22}, {"12abc", 12}, {"no digits", -5}, {"", -5},
      {"x-17", 17}, {"v99999999999", -5}, {"007", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LastNumberInText(std::string(c.text), -5), c.number);
    const std::string narrow(c.text);
    // Widening byte by byte is correct only because these texts are ASCII.
    EXPECT_EQ(LastNumberInText(std::u16string(narrow.begin(), narrow.end()), -5), c.number);
  }
}

TEST(StringHelpers, ContainsAndEquals) {
  // An empty search text is found in every one of these texts, even an empty one. The last
  // argument turns on ignoring case.
  EXPECT_TRUE(TextContains("anything", "", false));
  EXPECT_TRUE(TextContains("", "", true));
  EXPECT_TRUE(TextContains("Survey Line", "LINE", true));
  EXPECT_FALSE(TextContains("Survey Line", "LINE", false));
  EXPECT_FALSE(TextContains("abc", "abcd", true));

  // The three flags work independently, and each is shown to matter by a pair that differs only in
  // that respect. Blanks include tabs, and with all flags set " D.E p\tTH " reduces to "depth".
  struct Case {
    const char* a;
    const char* b;
    bool ignoringCase, withoutBlanks, withoutPunctuation, equal;
  } cases[] = {
      {"Depth", "depth", true, false, false, true},   {"Depth", "depth", false, false, false, false},
      {"De pth", "Depth", false, true, false, true},  {"De pth", "Depth", false, false, false, false},
      {"D.e-p,th", "Depth", false, false, true, true}, {" D.E p\tTH ", "depth", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
    EXPECT_EQ(TextsEqual(c.a, c.b, c.ignoringCase, c.withoutBlanks, c.withoutPunctuation), c.equal);
  }
}

TEST(StringHelpers, ReplaceAllNeverRescansInsertedText) {
  // Replacing "a" with "aa" would never end if the search resumed inside the inserted text; it has
  // to continue after it, so "aaa" becomes six letters. An empty search text would match at every
  // position and is treated as nothing to do.
  struct Case {
    std::string text, from, to, result;
  } cases[] = {
      {"aaa", "a", "aa", "aaaaaa"}, {"abcabc", "bc", "", "aa"}, {"x", "", "y", "x"},
      {"a.b.c", ".", "\\", "a\\b\\c"}, {"none", "z", "q", "none"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string t = c.text;
    ReplaceAll(t, c.from, c.to);
    EXPECT_EQ(t, c.result);
  }
  std::u16string w = u"\u00E9-\u00E9";
  ReplaceAll(w, u"\u00E9", u"e\u00E9");
  EXPECT_EQ(w, u"e\u00E9-e\u00E9");
}

TEST(StringHelpers, NormalizePath) {
  EXPECT_EQ(NormalizePath("C:\\data\\", false), "C:/data");
  EXPECT_EQ(NormalizePath("C:\\data\\", true), "C:/data/");
  EXPECT_EQ(NormalizePath("C:\\data", true), "C:/data/");
  // An empty path stays empty even when a final separator is asked for, since adding one would
  // turn it into the root "/".
  EXPECT_EQ(NormalizePath("", true), "");
  EXPECT_EQ(NormalizePath("a/b//", false), "a/b/");  // only one final separator goes
}

// --- Unicode ---------------------------------------------------------------------------------

TEST(Unicode, Latin1RoundTrip) {
  // A Latin-1 byte is its own code point: 0xE9 splits into the bits 00011 and 101001, giving C3
  // A9. In the next check the lead byte changes from C2 to C3 between 0xBF and 0xC0.
  EXPECT_EQ(latin1_to_utf8("\xE9"), "\xC3\xA9");
  EXPECT_EQ(latin1_to_utf8("A\x80\xBF\xC0\xFF"), "A\xC2\x80\xC2\xBF\xC3\x80\xC3\xBF");
  EXPECT_EQ(utf8_to_latin1("\xC3\xA9"), "\xE9");
  EXPECT_THROW(utf8_to_latin1("\xE2\x82\xAC"), utf_encoding_error);  // the euro sign
}

TEST(Unicode, CharacterAboveBmpBecomesASurrogatePairAndBack) {
  const std::string grinning = "\xF0\x9F\x98\x80";  // U+1F600
  // U+1F600 minus 0x10000 is 0xF600. Its upper ten bits, 0x3D, are added to 0xD800 and its lower
  // ten, 0x200, to 0xDC00.
  EXPECT_EQ(utf8_to_utf16(grinning), (std::u16string{0xD83D, 0xDE00}));
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xD83D, 0xDE00}), grinning);
  // The wide forms keep the pair too: no narrowing to the low 16 bits.
  EXPECT_EQ(utf8_to_wstring(grinning), (std::u16string{0xD83D, 0xDE00}));
  EXPECT_EQ(wstring_to_utf8(std::u16string{0xD83D, 0xDE00}), grinning);
  EXPECT_EQ(utf8_to_utf32(grinning), std::u32string(1, U'\U0001F600'));
  EXPECT_EQ(utf32_to_utf8(std::u32string(1, U'\U0001F600')), grinning);
}

TEST(Unicode, EncodersWriteTheShortestForm) {
  // The values sit on both sides of each change in length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF
  // and 0x10000. The last is also where UTF-16 starts to need two units.
  struct Case {
    char32_t value;
    std::string bytes;
  } cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<uint32_t>(c.value));
    EXPECT_EQ(utf32_to_utf8(std::u32string(1, c.value)), c.bytes);
    EXPECT_EQ(utf8_to_utf32(c.bytes), std::u32string(1, c.value));
    const std::u16string units = utf8_to_utf16(c.bytes);
    EXPECT_EQ(utf16_to_utf8(units), c.bytes);
    EXPECT_EQ(units.size(), c.value >= 0x10000 ? 2u : 1u);
  }
  EXPECT_THROW(utf32_to_utf8(std::u32string(1, 0x110000)), unicode_plane_error);
}

using Utf8Decoder = std::function<void(const std::string&)>;

TEST(Unicode, MalformedUtf8IsRejectedByEveryDecoder) {
  // The lambdas drop the results, so decoders with different return types fit into one table.
  const std::pair<const char*, Utf8Decoder> decoders[] = {
      {"utf8_to_utf16", [](const std::string& s) { utf8_to_utf16(s); }},
      {"utf8_to_wstring", [](const std::string& s) { utf8_to_wstring(s); }},
      {"utf8_to_utf32", [](const std::string& s) { utf8_to_utf32(s); }},
      {"utf8_to_latin1", [](const std::string& s) { utf8_to_latin1(s); }},
  };
  // An overlong form spends more bytes than its value needs: C1 BF carries 0x7F, which fits in one
  // byte. Accepting such forms would give one character several spellings, so even the lenient
  // utf8_to_wstring refuses them. The five- and six-byte rows fail for that reason, not for their
  // length, as utf8_to_utf32 takes longer forms whose value needs them.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"overlong zero C0 80", "\xC0\x80"},
      {"overlong C1 BF", "\xC1\xBF"},
      {"lone FF", "\xFF"},
      {"lone FE", "\xFE"},
      {"lone continuation", "\x80"},
      {"lead without continuation", "\xC3"},
      {"truncated three bytes", "\xE2\x82"},
      {"wrong continuation", "\xE2\x41\xAC"},
      {"overlong three-byte slash", "\xE0\x80\xAF"},
      {"overlong three-byte U+07FF", "\xE0\x9F\xBF"},
      {"overlong four-byte euro", "\xF0\x82\x82\xAC"},
      {"overlong four-byte U+FFFF", "\xF0\x8F\xBF\xBF"},
      {"overlong five-byte", "\xF8\x80\x80\x80\xAF"},
      {"overlong six-byte", "\xFC\x80\x80\x80\x80\xAF"},
  };
  for (const auto& [decoderName, decode] : decoders) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << decoderName << ": " << c.name);
      EXPECT_THROW(decode(c.bytes), utf_encoding_error);
    }
  }
}

TEST(Unicode, PlaneAndSurrogateErrors) {
  EXPECT_THROW(utf8_to_utf16("\xF4\x90\x80\x80"), unicode_plane_error);          // U+110000
  // The second byte carries 8 in its low six bits, and 8 << 18 is 0x200000, the smallest value
  // that needs five bytes. UTF-16 cannot express it, but a 32-bit unit can.
  EXPECT_THROW(utf8_to_utf16("\xF8\x88\x80\x80\x80"), unicode_plane_error);      // five bytes
  // ED A0 80 decodes to 0xD000 + 0x800 = 0xD800, a surrogate that has no place in UTF-8. It counts
  // as an encoding error, not a plane error.
  EXPECT_THROW(utf8_to_utf16("\xED\xA0\x80"), utf_encoding_error);               // encoded U+D800
  EXPECT_EQ(utf8_to_utf32("\xF8\x88\x80\x80\x80"), std::u32string(1, 0x200000));  // 31-bit values pass
  EXPECT_EQ(utf8_to_utf32("\xFD\xBF\xBF\xBF\xBF\xBF"), std::u32string(1, 0x7FFFFFFF));

  EXPECT_THROW(utf16_to_utf8(std::u16string{0xDFFF}), utf_encoding_error);          // lone low
  EXPECT_THROW(utf16_to_utf8(std::u16string{0xD800}), utf_encoding_error);          // high at end
  EXPECT_THROW(utf16_to_utf8(std::u16string{0xD800, 0x41}), utf_encoding_error);    // high before other
  // The wide form never fails: an unpaired surrogate becomes U+FFFD.
  EXPECT_EQ(wstring_to_utf8(std::u16string{0x41, 0xDFFF, 0xD800}), "A\xEF\xBF\xBD\xEF\xBF\xBD");
}

// utf8_to_wstring accepts what utf8_to_utf16 refuses as out of plane or as an encoded
// surrogate; it never throws unicode_plane_error.
TEST(Unicode, WideFormAcceptsPlaneAndSurrogateForms) {
  // A value above U+10FFFF becomes a single U+FFFD for the whole sequence, and decoding goes on
  // with the next character, as the b shows. Encoded surrogates pass through as single units. The
  // literal is split before "b" because a hex escape would otherwise take that letter as another
  // digit.
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string units;
  } cases[] = {
      {"U+10FFFF as a pair", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
      {"four bytes above U+10FFFF", "a\xF4\x90\x80\x80" "b", {u'a', 0xFFFD, u'b'}},
      {"five bytes", "\xF8\x88\x80\x80\x80", {0xFFFD}},
      {"six bytes", "\xFC\x84\x80\x80\x80\x80", {0xFFFD}},
      {"lone encoded high surrogate", "\xED\xA0\x80", {0xD800}},
      {"encoded pair D83D DE00", "\xED\xA0\xBD\xED\xB8\x80", {0xD83D, 0xDE00}},
      {"encoded zero dropped", std::string("x\0y", 3), u"xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8_to_wstring(c.bytes), c.units);
  }
  // The strict form refuses the same inputs.
  EXPECT_THROW(utf8_to_utf16("\xFC\x84\x80\x80\x80\x80"), unicode_plane_error);
  EXPECT_THROW(utf8_to_utf16("\xED\xA0\xBD\xED\xB8\x80"), utf_encoding_error);
  // An encoded pair read leniently comes back as the one four-byte character.
  EXPECT_EQ(wstring_to_utf8(utf8_to_wstring("\xED\xA0\xBD\xED\xB8\x80")), "\xF0\x9F\x98\x80");
}

TEST(Unicode, EncodedZeroDisappears) {
  // The explicit length keeps the zero byte in the input. As it is dropped and not treated as the
  // end, the output can be shorter than the input, and positions in the two need not match.
  EXPECT_EQ(utf8_to_utf16(std::string("a\0b", 3)), u"ab");
  EXPECT_EQ(utf8_to_utf32(std::string("\0", 1)), U"");
}

TEST(Unicode, ErrorTexts) {
  EXPECT_STREQ(utf_encoding_error().what(), "invalid UTF encoding");
  EXPECT_STREQ(unicode_plane_error().what(), "character value is outside the Unicode plane");
}

TEST(Unicode, NarrowFileTextFallsBackToWindows1252) {
  // The decision is made for the text as a whole: valid UTF-8 is kept, anything else is read as
  // Windows-1252. In "caf\xE9" the last byte is a lead byte without continuation, so it becomes é.
  // Byte 0x80 is the euro sign here, unlike in Latin-1, and the unassigned 0x81 maps to U+0081
  // instead of failing.
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"ASCII", "depth 12.5", "depth 12.5"},
      {"valid UTF-8 kept", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"1252 e acute", "caf\xE9", "caf\xC3\xA9"},
      {"1252 euro and quotes", "\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
      {"1252 broken bar", "a\xA6" "b", "a\xC2\xA6" "b"},
      {"1252 unassigned 0x81", "\x81", "\xC2\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NarrowTextToUtf8(c.in), c.out);
    EXPECT_TRUE(IsValidUtf8(c.out));
  }
  // Validity follows the strict decoder: encoded surrogates and values above U+10FFFF are refused,
  // though utf8_to_wstring accepts both.
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));
  // A character without a Windows-1252 code, here U+2603, becomes a question mark, whereas
  // utf8_to_latin1 throws for what it cannot represent.
  EXPECT_EQ(utf8_to_cp1252("\xE2\x82\xAC caf\xC3\xA9 \xE2\x98\x83"), "\x80 caf\xE9 ?");
}

}  // namespace

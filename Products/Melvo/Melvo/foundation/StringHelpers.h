#pragma once
// Small helpers on byte strings (UTF-8) and 16-bit strings (std::u16string): numbers to and from
// text with a default on failure, the last number in a text, comparisons and substring tests
// with options, replace-all and path normalisation. FormatString lives in FormatString.h.

#include <string>

namespace Vyk {

// Numbers to text: an int in decimal; a double (a float is widened) in fixed notation with the
// given number of decimals.
std::string ToString(int value);
std::string ToString(double value, int decimals);
// A double without a number of decimals is refused rather than cut to an int.
std::string ToString(double value) = delete;
std::u16string ToU16String(int value);
std::u16string ToU16String(double value, int decimals);

// Text to number as std::stoi / std::stod read it (leading blanks skipped, a numeric prefix
// used); the default when there is no number or it is out of range. Never throws.
int TextToInt(const std::string& text, int defaultValue);
double TextToDouble(const std::string& text, double defaultValue);
int TextToInt(const std::u16string& text, int defaultValue);
double TextToDouble(const std::u16string& text, double defaultValue);

// The last run of digits in the text as an int ("Layout_12" gives 12, "a1b22c" gives 22; a
// sign is not part of it); the default without digits or when the run is too long for an int.
int LastNumberInText(const std::string& text, int defaultValue);
int LastNumberInText(const std::u16string& text, int defaultValue);

// Whether part occurs in text (an empty part always does); ignoringCase compares ASCII letters
// without regard to case, other bytes as they are.
bool TextContains(const std::string& text, const std::string& part, bool ignoringCase);
// Compares copies of both texts, optionally without white space and without punctuation.
bool TextsEqual(const std::string& first, const std::string& second, bool ignoringCase, bool withoutBlanks,
                bool withoutPunctuation);

// Replaces every occurrence of from by to, left to right; an inserted text is never scanned
// again. An empty from changes nothing.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);
void ReplaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to);

// Backslashes become '/'; with trailingSeparator one final '/' is ensured, else one removed.
// The empty path stays empty.
std::string NormalizePath(const std::string& path, bool trailingSeparator);

// ASCII case helpers used by the helpers above and by file-name comparisons.
std::string ToLowerAscii(std::string text);
bool EqualsIgnoringCase(const std::string& a, const std::string& b);
bool EndsWithIgnoringCase(const std::string& text, const std::string& tail);

}  // namespace Vyk

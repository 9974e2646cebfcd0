#pragma once
// A small, locale-free scanner for the fixed patterns of the point-file decoder: the subset of
// scanf's conversions those patterns use, with every number range-checked. It never reads past
// the text it is given.
//
// Pattern elements: a blank (skips any white space, also none), "%d" or "%Nd" (an int of at most
// N characters, white space skipped first), "%lf" (a double in the C locale, white space skipped
// first), "%c" (one character, no skipping), any other character (must match).

#include <string_view>

namespace Vyk::Format::ASCII {

struct sScanValue {
  long long integer = 0;
  double real = 0.0;
  char character = 0;
};

// Returns the number of conversions stored in out (at most maxOut), as sscanf does; -1 when the
// text ended before the first conversion. A number out of range ends the scan at that
// conversion.
int ScanText(std::string_view text, std::string_view pattern, sScanValue* out, int maxOut);

// The leading number of text as a double in the C locale (leading blanks allowed, trailing text
// ignored); false when there is no number.
bool ParseLeadingDouble(std::string_view text, double& value, std::size_t* used = nullptr);
// The whole text as an int: an optional sign and digits only, within the range of int.
bool ParseWholeInt(std::string_view text, int& value);
// The whole text as a double: no blanks, no trailing characters; "INFINITY"/"infinity" accepted.
bool ParseWholeDouble(std::string_view text, double& value);

}  // namespace Vyk::Format::ASCII

#pragma once
// Text helpers shared by the two geodetic catalogues (SHIFTS.DAT, SPHEROID.DAT): the file as
// lines, fields split on a separator, and numbers read the way the C library's atoi and atof
// read them (leading blanks skipped, the longest number prefix taken, 0 when there is none), but
// never under the process locale.

#include <string>
#include <string_view>
#include <vector>

namespace Vyk::Geo::Catalogue {

// The file's lines without their line ends ("\n" or "\r\n"), text that is not valid UTF-8 read
// as Windows-1252. False when the file cannot be opened (quietly: a missing catalogue only makes
// lookups fail); a read error, or a file too large to be a catalogue, is shown as a warning
// naming the file, and gives false too.
bool ReadLines(const std::string& path, std::vector<std::string>& lines);

std::vector<std::string_view> SplitFields(std::string_view line, char separator);
std::string_view Trim(std::string_view text);
int ParseInt(std::string_view text);
double ParseDouble(std::string_view text);
// A version line: "V" and an integer gives that integer; anything else 0.
int ParseVersionLine(std::string_view line);
// Compares after trimming both, ignoring ASCII case.
bool EqualsTrimmedNoCase(std::string_view a, std::string_view b);

}  // namespace Vyk::Geo::Catalogue

#pragma once
// Our own writer of one value into an INI file ("[section]" lines, "key=value" lines, CR LF).
// The section and the key are matched ignoring letter case (the key with the blanks around it
// dropped); the key's line is replaced, or appended to the section, or the section is appended
// to the file. The file is written through a temporary file renamed over it.

#include <string>

namespace Vyk::Translate {

// False with `error` naming the file when it cannot be read or written.
bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value, std::string& error);

}  // namespace Vyk::Translate

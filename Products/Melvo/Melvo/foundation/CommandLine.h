#pragma once
// The keyed arguments that the programs of the family pass to each other.
//
// One argument is written as two hyphens, the key name, an equals sign and the value in
// double quotation marks, followed by one blank:  --database="/data/x.db" --mode="batch"
// Arguments are written in the alphabetical order of their names. A name or value that holds
// a double quotation mark cannot be written in this form and is refused.

#include <map>
#include <string>

namespace Vyk {

// The argument keys. Their names live in one table (KeyName); the numbers are stable.
enum eCmdLineParamKey : int {
  eCmdLineMode = 0,             // "mode"
  eCmdLineDatabase = 1,         // "database"
  eCmdLineProjectSettings = 2,  // "project-settings"
  eCmdLineExportFormat = 3,     // "export-format"
};

inline constexpr int kCmdLineParamKeyCount = 4;

using CmdLineArguments = std::map<eCmdLineParamKey, std::string>;

// The name of a key; throws std::invalid_argument for a number outside the table.
const std::string& KeyName(eCmdLineParamKey key);

// The key of a name (exact, case-sensitive match). Any other name throws
// std::invalid_argument("Supplied argument is not part of eCmdLineParamKey").
eCmdLineParamKey KeyIndex(const std::string& name);

// Writes every argument in its text form into `out` (cleared first), ordered by name.
// Throws std::invalid_argument for a key outside the table, or, when a name or value contains
// a double quotation mark, with "One of the arguments names and/or values contains a quote (\")".
// All arguments are checked before anything is written: on a throw `out` is left as it was.
void BuildCommandLine(std::string& out, const CmdLineArguments& arguments);

// Fills `out` (cleared first) from the text form. A quoted value runs to the next quotation
// mark; an unquoted one runs to the next "--" or the end of the text, blanks included.
// A repeated name overwrites the earlier value. An unknown name throws through KeyIndex and
// leaves `out` as it was.
void ParseCommandLine(CmdLineArguments& out, const std::string& text);

}  // namespace Vyk

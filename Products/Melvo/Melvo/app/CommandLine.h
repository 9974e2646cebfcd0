#pragma once
// Melvo's command line: options first, then the one survey to open.
//
//   Melvo [options] [--] <survey.zld>
//     --help, -h   the usage and what the program does
//     --version    the program's version, from its module version record
//     --summary    print what the survey holds instead of opening the window
//     --import-charts <folder or file>   import S-57 cells into the chart folder
//     --check-charts <folder or file>    report what an import would do, writing nothing
//     --           ends the options: what follows is a file name, even when it starts with '-'
//
// The arguments are read from left to right; the first --help or --version decides (the rest
// is not looked at). An unknown option is an error, so a mistyped option is never opened as a
// survey; a file whose name starts with '-' is named after "--".

#include <string>

#include "ModuleVersion.h"

namespace Vyk {

struct sCommandLine {
  enum class Action { Describe, Help, Version, Error, ImportCharts, CheckCharts };
  Action action = Action::Error;
  std::string path;   // Describe: the survey; ImportCharts, CheckCharts: the cells
  std::string error;  // Error: what is wrong, without the usage (empty: the survey is missing)
  bool summary = false;  // --summary: the survey's summary, no window
};

sCommandLine ParseCommandLine(int argc, const char* const* argv);

// "Melvo 2.0.0.0 (Melvo survey cleaning)": the product name, the file version and the
// description of a module's version record.
std::string VersionText(const DynLib::sModuleVersion& version);

}  // namespace Vyk

/*
 * Turns the program's arguments into one action with its path or error text, and formats a
 * module's version record as a line of text. Parsing keeps no state outside the returned record.
 */
#include "CommandLine.h"

#include <cstring>

namespace Vyk {

sCommandLine ParseCommandLine(int argc, const char* const* argv) {
  sCommandLine line;
  int files = 0;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" is taken as a file name. Options are still recognised after the file, until "--"
    // ends them.
    if (options && arg[0] == '-' && arg[1] != 0) {
      if (std::strcmp(arg, "--") == 0) {
        options = false;
      } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
        // Returns a fresh record, so a --summary or file read earlier is dropped.
        return {sCommandLine::Action::Help, {}, {}};
      } else if (std::strcmp(arg, "--summary") == 0) {
        line.summary = true;
      } else if (std::strcmp(arg, "--version") == 0) {
        return {sCommandLine::Action::Version, {}, {}};
      } else if (std::strcmp(arg, "--import-charts") == 0 || std::strcmp(arg, "--check-charts") == 0) {
        // The third character tells the two options apart: 'c' in "--check-charts", 'i' in
        // "--import-charts".
        const bool check = arg[2] == 'c';
        // The next argument is taken as the cells' path even when it starts with '-', and whatever
        // follows it is not read.
        if (i + 1 >= argc) return {sCommandLine::Action::Error, {}, std::string(arg) + " needs the cells' folder or file"};
        return {check ? sCommandLine::Action::CheckCharts : sCommandLine::Action::ImportCharts, argv[i + 1], {}};
      } else {
        return {sCommandLine::Action::Error, {}, std::string("unknown option ") + arg};
      }
      continue;
    }
    // Later files are counted for the error message, not stored.
    if (++files == 1) line.path = arg;
  }
  if (files > 1) {
    line.path.clear();
    line.summary = false;
    line.error = "one survey at a time (" + std::to_string(files) + " given)";
  } else if (files == 1) {
    line.action = sCommandLine::Action::Describe;
  }
  // Without a file the default action Error stands with an empty error text, which tells the
  // caller that the survey is missing.
  return line;
}

namespace {
// A text field of the record (NUL-terminated within the field, or filling it).
template <std::size_t N>
std::string Field(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}
}  // namespace

std::string VersionText(const DynLib::sModuleVersion& version) {
  std::string text = Field(version.productName);
  for (int i = 0; i < 4; ++i) text += (i == 0 ? " " : ".") + std::to_string(version.fileVersion[i]);
  const std::string description = Field(version.fileDescription);
  if (!description.empty()) text += " (" + description + ")";
  return text;
}

}  // namespace Vyk

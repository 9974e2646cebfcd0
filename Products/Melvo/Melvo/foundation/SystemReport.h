#pragma once
// The system report: one text file, "SystemReport.txt", that collects what support needs to
// know about the machine. It has two sections, each a banner followed by a report or by a
// line saying the report was not found or could not be read:
//   the graphics report: the output of an OpenGL information program (glxinfo -B) when one is
//     installed and can reach a display;
//   the system information: kernel (uname), distribution (/etc/os-release), processors
//     (/proc/cpuinfo) and memory (/proc/meminfo).
// The file is written to a temporary file and renamed, so an old report stays whole on failure.

#include <string>

namespace Vyk {

// Where the report's parts come from; tests point them at files of their own.
struct sSystemReportSources {
  std::string osRelease = "/etc/os-release";
  std::string cpuInfo = "/proc/cpuinfo";
  std::string memInfo = "/proc/meminfo";
  // Started with the one argument "-B" (no shell); its standard output is the graphics report.
  // Empty: no graphics report.
  std::string glInfoProgram = "/usr/bin/glxinfo";
  // How long the program may run before it is stopped.
  int glInfoTimeoutMs = 10000;
};

// Writes "SystemReport.txt" into `folder` (which must exist). Returns true and sets `reportPath`
// on success; false when the file cannot be written.
bool WriteSystemReport(const std::string& folder, std::string* reportPath = nullptr,
                       const sSystemReportSources& sources = {});

}  // namespace Vyk

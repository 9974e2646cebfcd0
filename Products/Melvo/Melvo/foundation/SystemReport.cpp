/*
 * Builds a text report about the machine in memory, the graphics section before the system
 * section, and puts it on disk in one replacing write. The graphics part runs a child program
 * whose output goes to a scratch file in the report folder, which is read back and deleted. The
 * system part combines three text files with the answer of uname. Each read gives a three-way
 * result that selects either the text or a notice, so an absent source does not make the report
 * fail; the return value depends on the final write alone.
 */
#include "SystemReport.h"

#include "ReplaceFile.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

// Handed to the child unchanged, so that it sees the same display settings as this process.
extern char** environ;

namespace Vyk {

namespace {

enum class eSource { Read, Missing, Unreadable };

// Reads a whole file. Missing: no such file; Unreadable: it exists but cannot be opened or read
// (a folder, no permission, a read error). Files of /proc report no size, so it reads to the end.
eSource ReadSource(const std::string& path, std::string& out) {
  out.clear();
  struct stat st;
  // Any failure of stat counts as Missing, including a parent folder that may not be searched; an
  // empty path does too, which lets a caller switch a source off.
  if (path.empty() || stat(path.c_str(), &st) != 0) return eSource::Missing;
  std::string error;
  return ReadWholeFile(path, out, error) == FileIoResult::Ok ? eSource::Read : eSource::Unreadable;
}

// Runs the graphics information program with its output in `outputPath`. False when it is not
// installed or cannot be started.
bool RunGlInfo(const sSystemReportSources& sources, const std::string& outputPath) {
  if (sources.glInfoProgram.empty() || access(sources.glInfoProgram.c_str(), X_OK) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The redirections take effect in the child, so this process keeps its own streams. O_TRUNC
  // discards output left by an earlier run, and 0600 limits a new file to its owner.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // argv takes pointers to writable characters, so the arguments are local copies that outlive the
  // spawn call.
  std::string program = sources.glInfoProgram;
  std::string option = "-B";
  char* argv[] = {program.data(), option.data(), nullptr};
  pid_t child = -1;
  const int rc = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;

  // The steady clock keeps the time limit independent of changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(sources.glInfoTimeoutMs);
  int status = 0;
  for (;;) {
    // With WNOHANG the call returns 0 while the child still runs, so the loop goes on to the
    // deadline test and a short sleep; an interrupted call is simply tried again.
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      // The killed child still has to be waited for, or it would stay behind as a zombie; the loop
      // repeats the wait when a signal interrupts it.
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Death by a signal or a nonzero exit code counts as not run, so partial output stays out of the
  // report. This also covers systems where a failed exec shows up only as exit code 127.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void AppendGraphicsReport(std::string& report, const std::string& folder, const sSystemReportSources& sources) {
  const std::string outputPath = folder + "/glinfoReport.txt";
  const bool ran = RunGlInfo(sources, outputPath);
  std::string text;
  const eSource got = ran ? ReadSource(outputPath, text) : eSource::Missing;
  // Deleted whether or not the run succeeded, since a child that failed or was stopped may already
  // have created the file.
  unlink(outputPath.c_str());
  if (got == eSource::Unreadable) report += " **** DirectX report COULD NOT BE READ.";
  else if (got == eSource::Missing || text.empty()) report += " **** DirectX report NOT FOUND.";
  else report += text;
}

// Strips the tabs that /proc/cpuinfo puts between key and colon, and a carriage return at the end
// of a line.
std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The processor summary of /proc/cpuinfo: count, and the first processor's description.
std::string SummariseProcessors(const std::string& cpuinfo) {
  int count = 0;
  std::string vendor, model, mhz, cache;
  std::istringstream in(cpuinfo);
  std::string line;
  while (std::getline(in, line)) {
    // Splitting at the first colon leaves later colons in the value; the blank lines between
    // processor blocks have no colon and are skipped.
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, colon));
    const std::string value = Trim(line.substr(colon + 1));
    // Each logical processor has its own "processor" line, so two blocks numbered 0 and 1 give a
    // count of 2. The empty() tests below keep the first non-empty value of each field.
    if (key == "processor") ++count;
    else if (key == "vendor_id" && vendor.empty()) vendor = value;
    else if (key == "model name" && model.empty()) model = value;
    else if (key == "cpu MHz" && mhz.empty()) mhz = value;
    else if (key == "cache size" && cache.empty()) cache = value;
  }
  std::string out = "Processors: " + std::to_string(count) + "\n";
  // Fields are optional because the keys in /proc/cpuinfo differ between architectures; one that
  // was not found gets no line.
  if (!vendor.empty()) out += "Vendor: " + vendor + "\n";
  if (!model.empty()) out += "Model: " + model + "\n";
  if (!mhz.empty()) out += "Clock (MHz): " + mhz + "\n";
  if (!cache.empty()) out += "Cache: " + cache + "\n";
  return out;
}

// The title heads the section and `what` begins the notice, so they may differ: "[Processors]" but
// "Processor report NOT FOUND."
void AppendSource(std::string& report, const char* title, const char* what, eSource got, const std::string& text) {
  report += "[";
  report += title;
  report += "]\n";
  if (got == eSource::Read) {
    report += text;
    // Ends an unfinished last line, so that the newline after the branch yields a blank line
    // before the next section.
    if (!text.empty() && text.back() != '\n') report += "\n";
  } else {
    report += " **** ";
    report += what;
    report += got == eSource::Missing ? " report NOT FOUND.\n" : " report COULD NOT BE READ.\n";
  }
  report += "\n";
}

void AppendSystemInformation(std::string& report, const sSystemReportSources& sources) {
  std::string osRelease, cpuinfo, meminfo;
  const eSource os = ReadSource(sources.osRelease, osRelease);
  const eSource cpu = ReadSource(sources.cpuInfo, cpuinfo);
  const eSource mem = ReadSource(sources.memInfo, meminfo);
  // A single notice replaces all the sections when no file could be read: NOT FOUND if all three
  // are missing, COULD NOT BE READ if at least one exists. Two missing and one unreadable give the
  // second. One readable file is enough to go on, with a notice for each of the others.
  if (os == eSource::Missing && cpu == eSource::Missing && mem == eSource::Missing) {
    report += " **** MS System Information report NOT FOUND.";
    return;
  }
  if (os != eSource::Read && cpu != eSource::Read && mem != eSource::Read) {
    report += " **** MS System Information report COULD NOT BE READ.";
    return;
  }
  struct utsname u;
  std::string kernel;
  if (uname(&u) == 0) {
    kernel = std::string("Kernel: ") + u.sysname + " " + u.release + "\nBuild: " + u.version +
             "\nMachine: " + u.machine + "\nHost: " + u.nodename + "\n";
  }
  // A failed uname leaves the text empty, which is reported as a missing source.
  AppendSource(report, "Kernel", "Kernel", kernel.empty() ? eSource::Missing : eSource::Read, kernel);
  AppendSource(report, "Distribution", "Distribution", os, osRelease);
  AppendSource(report, "Processors", "Processor", cpu, cpu == eSource::Read ? SummariseProcessors(cpuinfo) : "");
  AppendSource(report, "Memory", "Memory", mem, meminfo);
}

}  // namespace

bool WriteSystemReport(const std::string& folder, std::string* reportPath, const sSystemReportSources& sources) {
  std::string report =
      " ==================== DirectX report (dxdiag) ====================================\n\n";
  // The scratch file is created in the target folder, so that folder has to exist before this
  // step.
  AppendGraphicsReport(report, folder, sources);
  report += "\n\n\n\n\n\n ==================== MS System Information report (msinfo32) ====================\n\n";
  AppendSystemInformation(report, sources);
  report += "\n\n\n\n\n\n ==================== END OF SYSTEM REPORT =======================================\n";

  // Written through a temporary file beside the target, renamed over it once complete.
  const std::string path = folder + "/SystemReport.txt";
  std::string error;
  // On failure `reportPath` keeps the value the caller gave it.
  if (ReplaceFileContent(path, report, error) != FileIoResult::Ok) return false;
  if (reportPath) *reportPath = path;
  return true;
}

}  // namespace Vyk

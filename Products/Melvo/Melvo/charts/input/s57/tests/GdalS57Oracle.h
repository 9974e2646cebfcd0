#pragma once
// For tests: GDAL's S-57 driver as an outside reader. Runs `ogrinfo -ro -al` on a cell (no
// shell: the program is started directly, with OGR_S57_OPTIONS in its environment) and parses
// its text output into features by layer: field values as text and the geometry as WKT.
//
// Options: RETURN_PRIMITIVES (layers IsolatedNode, ConnectedNode, Edge), RETURN_LINKAGES (the
// FSPT pointers of each feature: NAME_RCNM, NAME_RCID, ORNT, USAG, MASK), LNAM_REFS (the FFPT
// pointers), RECODE_BY_DSSI (texts as UTF-8), and UPDATES=IGNORE or APPLY.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace Vyk::S57::Test {

struct OgrFeature {
  std::string layer;
  std::map<std::string, std::string> fields;  // name -> value as printed
  std::string geometry;                       // WKT; empty when none
};

// Runs ogrinfo; empty text when it cannot be started.
inline std::string RunOgrInfo(const std::string& path, bool applyUpdates, const std::vector<std::string>& extra = {}) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("OGR_S57_OPTIONS=", 0) != 0 && std::string(*e).rfind("S57_", 0) != 0) env.push_back(*e);
  env.push_back(std::string("OGR_S57_OPTIONS=RETURN_PRIMITIVES=ON,RETURN_LINKAGES=ON,LNAM_REFS=ON,RECODE_BY_DSSI=ON,UPDATES=") +
                (applyUpdates ? "APPLY" : "IGNORE"));
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {"ogrinfo", "-ro", "-al"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(path);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, "ogrinfo", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  std::string out;
  if (started == 0) {
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  ::close(pipeFds[0]);
  return out;
}

inline bool OgrInfoAvailable() {
  static const bool available = !RunOgrInfo("--version", false).empty() || ::access("/usr/bin/ogrinfo", X_OK) == 0;
  return available;
}

// The features of ogrinfo's output, in output order.
inline std::vector<OgrFeature> ParseOgrInfo(const std::string& text) {
  std::vector<OgrFeature> features;
  std::size_t pos = 0;
  OgrFeature* current = nullptr;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.rfind("OGRFeature(", 0) == 0) {
      features.push_back({line.substr(11, line.find(')') - 11), {}, {}});
      current = &features.back();
      continue;
    }
    if (!current) continue;
    if (line.empty()) {
      current = nullptr;
      continue;
    }
    if (line.rfind("  ", 0) != 0) continue;
    const std::size_t open = line.find(" (");
    const std::size_t equals = line.find(") = ");
    if (open != std::string::npos && equals != std::string::npos && equals > open && line.find(' ', 2) == open) {
      current->fields[line.substr(2, open - 2)] = line.substr(equals + 4);
    } else {
      current->geometry = line.substr(2);
    }
  }
  return features;
}

// "(3:a,b,c)" -> "a,b,c"; other values unchanged.
inline std::string OgrListItems(const std::string& value) {
  if (value.size() > 2 && value.front() == '(' && value.back() == ')') {
    const std::size_t colon = value.find(':');
    if (colon != std::string::npos) return value.substr(colon + 1, value.size() - colon - 2);
  }
  return value;
}

inline std::vector<std::string> SplitComma(const std::string& text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

// The numbers of a WKT text in order ("POINT (1 2)" -> 1, 2).
inline std::vector<double> WktNumbers(const std::string& wkt) {
  std::vector<double> numbers;
  const char* p = wkt.c_str();
  while (*p) {
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
      char* end = nullptr;
      numbers.push_back(std::strtod(p, &end));
      p = end;
    } else {
      ++p;
    }
  }
  return numbers;
}

}  // namespace Vyk::S57::Test

/*
 * Keeps one process-wide set of geodetic settings, read from an XML file on first demand, and
 * answers queries for named values, search folders and data folders. init chooses the file and
 * clears what the previous one gave; the getters for file content call load themselves, and a file
 * is read once. Folder values keep their placeholders in the state and variables are put in on
 * each read, so a variable may be set before or after loading. InitializeGeodeticSettings runs the
 * start-up order: init, variables, load, then default folders if the file was missing.
 */
#include "GeodeticSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "DataFolders.h"
#include "Logging.h"
#include "PathHelpers.h"
#include "Registry.h"
#include "StringHelpers.h"
#include "XmlDom.h"
#include "XmlReader.h"

namespace Vyk {

namespace {

namespace fs = std::filesystem;

struct sState {
  std::string path;  // empty until first asked: the default is made then
  bool pathSet = false;
  // Set after one read of an existing file, even if its content was rejected, so a bad file is not
  // parsed and logged again on each query.
  bool loaded = false;
  std::string version;
  std::string date;
  std::map<std::string, std::string> named;
  // Path and directory values as written; read back with the variables replaced.
  std::vector<std::pair<std::string, std::string>> paths;
  std::map<std::string, std::string> directories;
  std::map<std::string, std::string> variables;
};

sState& State() {
  static sState state;
  return state;
}

// Two threads may ask first at once (two chart datums converting on two threads): every entry
// point holds this lock, and the entry points call one another, so it is recursive.
std::recursive_mutex& Lock() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::string DefaultPath() { return JoinPath(DataDirectory(), "settings.xml"); }

// The flag, not an empty path, decides whether the default applies, so a path given to init is
// kept even when it is empty.
std::string& CurrentPath() {
  sState& s = State();
  if (!s.pathSet) {
    s.path = DefaultPath();
    s.pathSet = true;
  }
  return s.path;
}

// The error_code overload turns a file system failure into false where the other one would throw.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(fs::path(path), ec);
}

// Leaves path, pathSet and variables alone, but also drops the folders added by set_path_variable
// and set_directory.
void ClearLoaded(sState& s) {
  s.loaded = false;
  s.version.clear();
  s.date.clear();
  s.named.clear();
  s.paths.clear();
  s.directories.clear();
}

// isspace needs a value in the unsigned char range, hence the casts: a UTF-8 byte can be negative
// as a plain char.
std::string Trim(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// The child elements of a node with their names and texts, in document order.
std::vector<std::pair<std::string, std::string>> ChildTexts(const xml::dom& doc, xml::dom::node_id parent) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto child : doc.at(parent).children) {
    if (const auto* element = doc.as_element(child)) out.emplace_back(element->name, doc.get_text(child));
  }
  return out;
}

// Parses the whole document before touching s, so a malformed file leaves the state as it was
// rather than half filled.
void ReadFile(sState& s, const std::string& path) {
  xml::dom doc;
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    xml::reader reader(in);
    doc.load(reader);
  } catch (const std::exception& e) {
    LogMessage(0, "Geodetic settings file %s not read: %s", path.c_str(), e.what());
    return;
  }
  const auto root = doc.root();
  const auto* element = doc.as_element(root);
  if (!element || element->name != "geo_settings") return;
  const auto version = element->attributes.find("version");
  const auto date = element->attributes.find("date");
  if (version == element->attributes.end() || date == element->attributes.end()) return;
  s.version = version->second;
  s.date = date->second;
  for (const auto child : doc.at(root).children) {
    const auto* item = doc.as_element(child);
    if (!item) continue;
    if (item->name == "paths") {
      for (const auto& [name, value] : ChildTexts(doc, child)) {
        const std::string folder = settings::folder_value(Trim(value));
        // A repeated name replaces the value but keeps its first position, because the order of
        // paths is the search order.
        auto it = std::find_if(s.paths.begin(), s.paths.end(), [&](const auto& p) { return p.first == name; });
        if (it != s.paths.end()) {
          it->second = folder;
        } else {
          s.paths.emplace_back(name, folder);
        }
      }
    } else if (item->name == "directories") {
      for (const auto& [name, value] : ChildTexts(doc, child)) {
        s.directories[ToLowerAscii(name)] = settings::folder_value(Trim(value));
      }
    } else {
      const std::string text = doc.get_text(child);
      // A later element of the same name wins, but an empty one does not erase an earlier text.
      if (!text.empty()) s.named[item->name] = text;
    }
  }
}

}  // namespace

// Only the first and last characters count: "$X$" passes, "$X" fails, and a lone "$" passes
// because it is both.
bool settings::is_placeholder(const std::string& name) {
  return !name.empty() && !std::isalpha(static_cast<unsigned char>(name.front())) && name.front() == name.back();
}

std::string settings::folder_value(const std::string& value) {
  // A placeholder must not gain a separator here: set_variable stores its value as a folder, so
  // the separator would be doubled on replacement.
  if (value.empty() || is_placeholder(value)) return value;
  return NormalizePath(value, true);
}

void settings::init(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  sState& s = State();
  s.path = path;
  s.pathSet = true;
  // The previous file's settings do not describe the new one, found or not.
  ClearLoaded(s);
  // Checked after storing, so when this throws, path() still names the missing file and load
  // returns false until a file appears there.
  if (!IsFile(path)) {
    throw std::runtime_error("settings::init - Cannot find geodetic settings file: '" + path + "'");
  }
}

bool settings::load() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  sState& s = State();
  if (s.loaded) return true;
  const std::string& path = CurrentPath();
  if (!IsFile(path)) return false;
  ReadFile(s, path);
  s.loaded = true;
  return true;
}

std::string settings::get_string(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  load();
  const auto& named = State().named;
  const auto it = named.find(name);
  return it == named.end() ? std::string() : it->second;
}

std::string settings::get_string(const std::string& name, const std::string& defaultValue) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  std::string text = get_string(name);
  return text.empty() ? defaultValue : text;
}

double settings::get_double(const std::string& name, double defaultValue) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  const std::string text = Trim(get_string(name));
  if (text.empty()) return defaultValue;
  const char* first = text.c_str();
  // from_chars rejects a leading plus sign, so it is stepped over: "+2.5" gives 2.5.
  if (*first == '+') ++first;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(first, text.c_str() + text.size(), value);
  // The number must reach the end of the text: "12abc" stops at the a and gives the default.
  if (ec != std::errc() || end != text.c_str() + text.size()) return defaultValue;
  return value;
}

bool settings::set_variable(const std::string& name, const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (!is_placeholder(name)) return false;
  State().variables[name] = NormalizePath(value, true);
  return true;
}

void settings::set_path_variable(const std::string& name, const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // Does not load first: a load that comes later merges the file into these entries and replaces
  // those of the same name.
  auto& paths = State().paths;
  auto it = std::find_if(paths.begin(), paths.end(), [&](const auto& p) { return p.first == name; });
  if (it != paths.end()) {
    it->second = value;
  } else {
    paths.emplace_back(name, value);
  }
}

void settings::set_directory(const std::string& kind, const std::string& folder) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  State().directories[ToLowerAscii(kind)] = folder;
}

std::string settings::substitute(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  std::string out = text;
  // The map runs in name order, so a value that contains a later name has it replaced in its turn,
  // while an earlier name stays.
  for (const auto& [name, value] : State().variables) ReplaceAll(out, name, value);
  return out;
}

std::string settings::get_directory(const std::string& kind) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  load();
  const auto& directories = State().directories;
  const auto it = directories.find(ToLowerAscii(kind));
  return it == directories.end() ? std::string() : substitute(it->second);
}

std::string settings::find_file(const std::string& fileName, const std::string& kind) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  const std::string k = get_directory(kind);
  std::vector<std::string> folders;
  // With search folders /one/ and /two/ and the kind folder Geoid, the order is /one/Geoid,
  // /two/Geoid, Geoid, then the kind's own text.
  for (const auto& [name, value] : path_variables()) folders.push_back(JoinPath(value, k));
  folders.push_back(k);
  folders.push_back(kind);
  for (const std::string& folder : folders) {
    const std::string candidate = JoinPath(NormalizePath(folder, true), fileName);
    if (Exists(candidate)) return candidate;
  }
  // Without a hit the result is the folder alone, so a returned text does not prove that the file
  // exists.
  return k;
}

std::string settings::path() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  return CurrentPath();
}
std::string settings::version() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  load();
  return State().version;
}
std::string settings::date() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  load();
  return State().date;
}

std::vector<std::pair<std::string, std::string>> settings::path_variables() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  load();
  std::vector<std::pair<std::string, std::string>> out = State().paths;
  // Works on the copy: the stored entries keep their placeholders, so a later set_variable still
  // takes effect.
  for (auto& entry : out) entry.second = substitute(entry.second);
  return out;
}

void settings::reset() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // The mutex lives outside sState, so it stays valid and held while the state is replaced.
  State() = sState();
}

sGeodeticFolders DefaultGeodeticFolders() {
  sGeodeticFolders folders;
  folders.settingsFolder = NormalizePath(JoinPath(DataDirectory(), "Geo"), true);
  folders.programFolder = NormalizePath(ProgramFolder(), true);
  Registry::CKey key;
  if (Registry::CKey::Open(Registry::Root::CurrentUser, "Software\\VYK", Registry::kRead, key) ==
      Registry::Status::Success) {
    Registry::sValue value;
    if (key.QueryValue("ProjectSettingsFile", value) == Registry::Status::Success &&
        (value.type == Registry::REG_SZ || value.type == Registry::REG_EXPAND_SZ)) {
      std::string text(value.data.begin(), value.data.end());
      // Registry string data can carry its terminating zero, which would otherwise count as a
      // character of the path.
      if (const auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
      // The value was read into a buffer of 1024 characters with its terminating zero.
      if (!text.empty() && text.size() <= 1023) folders.projectFolder = GetFolder(text, false);
    }
  }
  return folders;
}

bool InitializeGeodeticSettings(const sGeodeticFolders& folders) {
  bool found = true;
  try {
    settings::init(JoinPath(folders.settingsFolder, "settings.xml"));
  } catch (const std::runtime_error& e) {
    LogMessage(0, "%s", e.what());
    found = false;
  }
  settings::set_variable("$SETTINGS_PATH$", folders.settingsFolder);
  settings::set_variable("$PROGRAM_PATH$", folders.programFolder);
  settings::set_variable("$PROJECT_PATH$", folders.projectFolder);
  settings::load();
  if (!found) {
    settings::set_path_variable("$PROGRAM_PATH$", folders.programFolder);
    settings::set_path_variable("$PROJECT_PATH$", folders.projectFolder);
    // set_directory stores the text as given, so this comes back as "Setup", while the same entry
    // from a file would come back as "Setup/".
    settings::set_directory("setup", "Setup");
    settings::set_directory("geoid", "Geoid");
    settings::set_directory("shift", "Shift");
    settings::set_directory("nadcon", "NadCon");
  }
  return found;
}

}  // namespace Vyk

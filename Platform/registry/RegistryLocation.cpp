// Where the registry's databases live.

#include "Registry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace Vyk::Registry {

namespace {

// Works out the path of a registry root's database file, reading the environment afresh on each
// call and creating nothing on disk. An override folder serves both roots; without it the current
// user's root goes to a settings folder and the other to a shared data folder. An empty path from
// a helper means "not set" and makes its caller fall back.
std::filesystem::path EnvironmentFolder(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  std::filesystem::path folder(value);
  // A relative folder would depend on the working folder: make it absolute once, here.
  std::error_code ec;
  // If this fails, `absolute` returns an empty path, so the variable counts as unset.
  if (folder.is_relative()) folder = std::filesystem::absolute(folder, ec);
  return folder;
}

std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

std::filesystem::path UserSettingsFolder() {
  std::filesystem::path config = EnvironmentFolder("XDG_CONFIG_HOME");
  if (config.empty()) config = HomeFolder() / ".config";
  return config / "VYK";
}

std::filesystem::path SharedDataFolder() {
  std::filesystem::path data = EnvironmentFolder("VYK_DATA_DIR");
  if (!data.empty()) return data;
  // share/VYK beside the program's folder: <prefix>/share/VYK for <prefix>/bin/Melvo.
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return UserSettingsFolder();
  return exe.parent_path().parent_path() / "share" / "VYK";
}

}  // namespace

std::filesystem::path DatabasePath(Root root) {
  std::filesystem::path folder = EnvironmentFolder("VYK_REGISTRY_DIR");
  if (folder.empty()) folder = root == Root::CurrentUser ? UserSettingsFolder() : SharedDataFolder();
  // The names must differ because both roots can land in one folder: through the override, or when
  // the program's own path can't be read.
  return folder / (root == Root::CurrentUser ? "registry-user.db" : "registry-machine.db");
}

}  // namespace Vyk::Registry

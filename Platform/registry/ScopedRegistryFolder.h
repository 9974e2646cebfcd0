#pragma once
// For tests: points the registry (both roots) at a fresh temporary folder while the object
// lives, so a test never touches the user's own settings. Restores the previous setting and
// removes the folder afterwards.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <unistd.h>

namespace Vyk::Registry {

class CScopedRegistryFolder {
 public:
  CScopedRegistryFolder() {
    if (const char* old = std::getenv("VYK_REGISTRY_DIR")) m_previous = old;
    std::string pattern = (std::filesystem::temp_directory_path() / "vykregistry-XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_folder = pattern;
    ::setenv("VYK_REGISTRY_DIR", m_folder.c_str(), 1);
  }
  ~CScopedRegistryFolder() {
    if (m_previous) ::setenv("VYK_REGISTRY_DIR", m_previous->c_str(), 1);
    else ::unsetenv("VYK_REGISTRY_DIR");
    std::error_code ec;
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ec);
  }
  CScopedRegistryFolder(const CScopedRegistryFolder&) = delete;
  CScopedRegistryFolder& operator=(const CScopedRegistryFolder&) = delete;

  const std::filesystem::path& Folder() const { return m_folder; }

 private:
  std::filesystem::path m_folder;
  std::optional<std::string> m_previous;
};

}  // namespace Vyk::Registry

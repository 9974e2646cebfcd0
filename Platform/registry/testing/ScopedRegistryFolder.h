#pragma once
// For tests: points the registry (both roots) at a fresh temporary folder while the object
// lives, so a test never touches the user's own settings. Restores the previous setting and
// removes the folder afterwards. Target vykregistrytesting.

#include <filesystem>

#include "ScopedEnvironment.h"
#include "TempFolder.h"

namespace Vyk::Registry {

class CScopedRegistryFolder {
 public:
  CScopedRegistryFolder() { m_environment.Set("VYK_REGISTRY_DIR", m_folder.Path().string()); }

  const std::filesystem::path& Folder() const { return m_folder.Path(); }

 private:
  // The folder outlives the setting that names it.
  Test::CTempFolder m_folder{"vykregistry"};
  Test::CScopedEnvironment m_environment;
};

}  // namespace Vyk::Registry

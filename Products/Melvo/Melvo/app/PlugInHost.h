#pragma once
// The import plug-in host: loads "*.pgx" libraries, keeps those that answer as terrain-model
// import plug-ins, and calls their exports. Every export is bound by name at the moment it is
// needed; a missing export gives its neutral answer. Plug-ins are loaded only from the
// program's folder or a folder the caller names, never from the working folder.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DynamicLibrary.h"
#include "IProgress.h"

namespace VYK::ZLD2 {
class CZLD;
}

namespace Vyk {

class CPlugInLibrary {
 public:
  CPlugInLibrary() = default;
  ~CPlugInLibrary() { Unload(); }
  CPlugInLibrary(const CPlugInLibrary&) = delete;
  CPlugInLibrary& operator=(const CPlugInLibrary&) = delete;

  // Loads the library at an absolute path. False when it is not a loadable library.
  bool Load(const std::string& path);
  // Q_InitPlugIn's answer; a library without it is unloaded and gives false.
  bool Init();
  // Q_DestroyPlugIn (when exported), then the library is freed and the record cleared. True
  // when Q_DestroyPlugIn was called.
  bool Unload();
  bool IsLoaded() const { return m_library.IsLoaded(); }
  const std::string& GetPath() const { return m_path; }
  const std::string& ErrorText() const { return m_library.ErrorText(); }

  // --- the exports (neutral answers when absent) ---
  uint32_t GetType();                  // 0
  const char* GetName();               // null
  const char* GetDescription();        // null
  uint32_t GetActions();               // 0
  int32_t GetLastError();              // 0
  bool ImportZLDEx(VYK::ZLD2::CZLD* model, bool* imported, double* x1, double* y1, double* x2, double* y2,
                   IProgress* progress);  // false
  bool ImportZLD(VYK::ZLD2::CZLD* model);  // false
  bool OpenZLD(VYK::ZLD2::CZLD* model, int32_t mode);  // false
  void DestroyPlugIn();                // skipped

  // The command given to an action bit; -1 when none.
  int GetCommand(int action) const;
  void SetCommand(int action, int command) { m_commands[action] = command; }

 private:
  DynLib::CLibrary m_library;
  std::string m_path;
  std::map<int, int> m_commands;
};

class CPlugInList {
 public:
  static constexpr uint32_t kImportPlugIn = 8;

  // Loads every "*.pgx" of the folder (the program's folder when empty; a relative folder is
  // refused) in name order and keeps those that initialise and report the type bit 8. Returns
  // the number kept.
  std::size_t LoadFolder(const std::string& folder = {});
  // Loads one library; true when it was kept.
  bool LoadOne(const std::string& path);
  // Unloads every plug-in in load order.
  void UnloadAll();

  const std::vector<std::unique_ptr<CPlugInLibrary>>& PlugIns() const { return m_plugIns; }
  uint32_t GetTypeMask() const { return m_typeMask; }

  ~CPlugInList() { UnloadAll(); }

 private:
  std::vector<std::unique_ptr<CPlugInLibrary>> m_plugIns;
  uint32_t m_typeMask = kImportPlugIn;
};

}  // namespace Vyk

/*
 * Loads plug-in libraries, keeps the suitable ones and forwards calls to their exported functions.
 * CPlugInList finds the files and puts each through Load, Init and a type check; whatever fails is
 * unloaded again. CPlugInLibrary looks an export up afresh at each call, so no function pointer
 * outlives the library it points into.
 */
#include "PlugInHost.h"

#include <algorithm>
#include <filesystem>

namespace Vyk {

bool CPlugInLibrary::Load(const std::string& path) {
  // An instance can be used again: the earlier library gets its destroy call and is freed before
  // the new one is loaded.
  Unload();
  if (!m_library.Load(path)) return false;
  m_path = m_library.Path();
  return true;
}

bool CPlugInLibrary::Init() {
  auto init = m_library.Function<bool (*)()>("Q_InitPlugIn");
  if (!init) {
    Unload();
    return false;
  }
  return init();
}

bool CPlugInLibrary::Unload() {
  bool destroyed = false;
  if (m_library.IsLoaded()) {
    if (auto destroy = m_library.Function<void (*)()>("Q_DestroyPlugIn")) {
      // This has to come before Free(), because the function's code lies in the library being
      // freed.
      destroy();
      destroyed = true;
    }
    m_library.Free();
  }
  m_path.clear();
  m_commands.clear();
  return destroyed;
}

uint32_t CPlugInLibrary::GetType() {
  auto f = m_library.Function<uint32_t (*)()>("Q_GetType");
  return f ? f() : 0;
}

const char* CPlugInLibrary::GetName() {
  auto f = m_library.Function<const char* (*)()>("Q_GetName");
  return f ? f() : nullptr;
}

const char* CPlugInLibrary::GetDescription() {
  auto f = m_library.Function<const char* (*)()>("Q_GetDescription");
  return f ? f() : nullptr;
}

uint32_t CPlugInLibrary::GetActions() {
  auto f = m_library.Function<uint32_t (*)()>("Q_GetActions");
  return f ? f() : 0;
}

int32_t CPlugInLibrary::GetLastError() {
  auto f = m_library.Function<int32_t (*)()>("Q_GetLastError");
  return f ? f() : 0;
}

bool CPlugInLibrary::ImportZLDEx(VYK::ZLD2::CZLD* model, bool* imported, double* x1, double* y1, double* x2,
                                 double* y2, IProgress* progress) {
  using Fn = bool (*)(VYK::ZLD2::CZLD*, bool*, double*, double*, double*, double*, IProgress*);
  auto f = m_library.Function<Fn>("Q_ImportZLDEx");
  return f ? f(model, imported, x1, y1, x2, y2, progress) : false;
}

bool CPlugInLibrary::ImportZLD(VYK::ZLD2::CZLD* model) {
  auto f = m_library.Function<bool (*)(VYK::ZLD2::CZLD*)>("Q_ImportZLD");
  return f ? f(model) : false;
}

bool CPlugInLibrary::OpenZLD(VYK::ZLD2::CZLD* model, int32_t mode) {
  auto f = m_library.Function<bool (*)(VYK::ZLD2::CZLD*, int32_t)>("Q_OpenZLD");
  return f ? f(model, mode) : false;
}

void CPlugInLibrary::DestroyPlugIn() {
  if (auto f = m_library.Function<void (*)()>("Q_DestroyPlugIn")) f();
}

int CPlugInLibrary::GetCommand(int action) const {
  auto it = m_commands.find(action);
  return it == m_commands.end() ? -1 : it->second;
}

bool CPlugInList::LoadOne(const std::string& path) {
  auto plugIn = std::make_unique<CPlugInLibrary>();
  if (!plugIn->Load(path)) return false;
  // The type is asked only after a successful Init. If Init already unloaded the library for lack
  // of the export, the Unload below finds nothing loaded and does nothing more.
  if (!plugIn->Init() || (plugIn->GetType() & m_typeMask) == 0) {
    plugIn->Unload();
    return false;
  }
  m_plugIns.push_back(std::move(plugIn));
  return true;
}

std::size_t CPlugInList::LoadFolder(const std::string& folder) {
  m_typeMask = kImportPlugIn;
  const std::filesystem::path base(folder.empty() ? DynLib::ProgramFolder() : folder);
  if (base.empty() || !base.is_absolute()) return 0;
  std::vector<std::string> files;
  std::error_code ec;
  // The error_code forms keep a missing or unreadable folder from throwing; the walk just ends,
  // and files found up to then are still loaded.
  for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".pgx" && it->is_regular_file(ec)) files.push_back(p.string());
  }
  // Directory order is unspecified. Sorting makes the load order repeatable, and with it the
  // command ids handed out in that order.
  std::sort(files.begin(), files.end());
  std::size_t kept = 0;
  for (const std::string& file : files)
    if (LoadOne(file)) ++kept;
  return kept;
}

void CPlugInList::UnloadAll() {
  // Unloading by hand fixes the order of the destroy calls; the destructors run by clear() then
  // find nothing loaded.
  for (auto& plugIn : m_plugIns) plugIn->Unload();
  m_plugIns.clear();
}

}  // namespace Vyk

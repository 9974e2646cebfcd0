// dlopen/dlsym/dlclose behind the program's library-loading rules, and the module list.

#include "DynamicLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

namespace Vyk::DynLib {

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  // Keeps the start of the comparison below from falling before the beginning of the text.
  if (text.size() < suffix.size()) return false;
  // The characters go through unsigned char because tolower is undefined for negative values other
  // than EOF.
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// Turns backslashes into slashes, so the caller has just one separator to look for.
std::string WithSlashes(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace

// Maps a Windows library name to the file to load: "Foo.DLL" gives "Foo.so", "foo" gives "foo.so",
// while "foo.so", "foo.pgx" and "foo.1" stay as they are.
std::string MapLibraryFileName(std::string_view name) {
  if (EndsWithNoCase(name, ".dll")) return std::string(name.substr(0, name.size() - 4)) + ".so";
  if (EndsWithNoCase(name, ".so") || EndsWithNoCase(name, ".pgx")) return std::string(name);
  const std::size_t slash = name.find_last_of('/');
  // A dot counts as an extension only after the last slash: "a.b/foo" still becomes "a.b/foo.so".
  const std::size_t dot = name.find_last_of('.');
  // Without an extension the library's own extension is meant, as a DLL's is.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return std::string(name) + ".so";
  return std::string(name);
}

const std::string& ProgramPath() {
  // Worked out once and kept, including the empty string that stands for a link that couldn't be
  // read.
  static const std::string path = [] {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
  }();
  return path;
}

const std::string& ProgramFolder() {
  // An empty program path gives an empty folder, which ResolveLibraryPath then refuses as a base.
  static const std::string folder = std::filesystem::path(ProgramPath()).parent_path().string();
  return folder;
}

// Returns an absolute path, or an empty string with the reason in `error`; on success `error` is
// left untouched. Whether the file exists is not looked at here.
std::string ResolveLibraryPath(std::string_view name, std::string_view folder, std::string& error) {
  const std::string file = WithSlashes(name);
  if (file.empty()) {
    error = "no library name given";
    return {};
  }
  if (file.find('/') != std::string::npos) {
    // A path: accepted only as an absolute path with no folder given beside it, so nothing
    // depends on the working folder.
    const std::filesystem::path path(file);
    if (!path.is_absolute() || !folder.empty()) {
      error = "library '" + std::string(name) + "' refused: only a bare name or an absolute path may be loaded";
      return {};
    }
    // Only the last part of the path is mapped. The normalising works on the text alone, so
    // "/a/b/../c" becomes "/a/c" without following links.
    return (path.parent_path() / MapLibraryFileName(path.filename().string())).lexically_normal().string();
  }
  // A bare "." or ".." has no slash and so gets past the test for paths, but it names a folder.
  if (file == "." || file == "..") {
    error = "library '" + file + "' refused: not a file name";
    return {};
  }
  std::filesystem::path base = folder.empty() ? std::filesystem::path(ProgramFolder())
                                              : std::filesystem::path(WithSlashes(folder));
  if (base.empty() || !base.is_absolute()) {
    error = "library '" + file + "' refused: the folder '" + std::string(folder) + "' is not absolute";
    return {};
  }
  return (base / MapLibraryFileName(file)).lexically_normal().string();
}

CLibrary::CLibrary(CLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)),
      m_path(std::move(other.m_path)),
      m_error(std::move(other.m_error)) {}

CLibrary& CLibrary::operator=(CLibrary&& other) noexcept {
  // Without this test, moving an object onto itself would close its own library.
  if (this != &other) {
    Free();
    // Takes the handle and leaves null behind, so just one object owns it and closes it.
    m_handle = std::exchange(other.m_handle, nullptr);
    m_path = std::move(other.m_path);
    m_error = std::move(other.m_error);
  }
  return *this;
}

// Lets go of the current library before the new name is even looked at, so after a failure nothing
// is loaded and symbols fetched earlier must not be used.
bool CLibrary::Load(std::string_view name, std::string_view folder) {
  Free();
  m_error.clear();
  m_path = ResolveLibraryPath(name, folder, m_error);
  if (m_path.empty()) return false;
  // The path always holds a "/", so dlopen takes it as it stands and searches nothing.
  m_handle = ::dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_handle) {
    // dlerror hands out its message once and then clears it, so it is read a single time and kept.
    const char* why = ::dlerror();
    m_error = "Unable to load library '" + m_path + "': " + (why ? why : "unknown error");
    return false;
  }
  return true;
}

void* CLibrary::Symbol(const char* name) {
  if (!m_handle) {
    m_error = std::string("Unable to find '") + (name ? name : "") + "': no library is loaded";
    return nullptr;
  }
  ::dlerror();
  // The message pending from earlier calls has just been thrown away, so what dlerror gives after
  // this belongs to this lookup. If it gives nothing, the symbol was found but its address is
  // null.
  void* address = ::dlsym(m_handle, name);
  if (!address) {
    const char* why = ::dlerror();
    m_error = std::string("Unable to find '") + name + "' in '" + m_path + "': " +
              (why ? why : "the symbol is null");
  }
  return address;
}

// Succeeds when nothing is loaded, so it may be called repeatedly.
bool CLibrary::Free() {
  if (!m_handle) return true;
  // Cleared before the close, so a handle whose dlclose failed is not closed a second time.
  void* handle = std::exchange(m_handle, nullptr);
  if (::dlclose(handle) != 0) {
    const char* why = ::dlerror();
    m_error = "Unable to free library '" + m_path + "': " + (why ? why : "unknown error");
    return false;
  }
  return true;
}

std::vector<sLoadedModule> LoadedModules() {
  std::vector<sLoadedModule> modules;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        // The callback is a plain function pointer and can't capture, so the list comes in through
        // the data pointer.
        auto& list = *static_cast<std::vector<sLoadedModule>*>(data);
        sLoadedModule module;
        // Starts inside out so that the first loadable segment sets both ends. Segments at offsets
        // 0 (size 0x1000) and 0x2000 (size 0x500) give a size of 0x2500, the gap included.
        uintptr_t low = UINTPTR_MAX, high = 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD) continue;
          low = std::min<uintptr_t>(low, info->dlpi_addr + ph.p_vaddr);
          high = std::max<uintptr_t>(high, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
        }
        module.base = low == UINTPTR_MAX ? info->dlpi_addr : low;
        module.size = high > low ? high - low : 0;
        // The program itself has no name in the list.
        module.path = (info->dlpi_name && *info->dlpi_name) ? std::string(info->dlpi_name)
                      : list.empty()                       ? ProgramPath()
                                                           : std::string();
        // Entries left without a path are dropped.
        if (!module.path.empty()) list.push_back(std::move(module));
        // Zero goes on to the next module; any other value would end the walk.
        return 0;
      },
      &modules);
  return modules;
}

std::string ModulePathOf(const void* address) {
  const auto target = reinterpret_cast<uintptr_t>(address);
  if (!target) return {};
  for (const sLoadedModule& module : LoadedModules())
    if (target >= module.base && target - module.base < module.size) return module.path;
  return {};
}

}  // namespace Vyk::DynLib

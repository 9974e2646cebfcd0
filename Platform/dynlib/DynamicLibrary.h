#pragma once
// Loading shared libraries by name, as the program loads its DLLs and plug-ins.
//
// A name "X.dll" means the file "X.so"; a name that already ends in ".so" or ".pgx" keeps
// its extension, and a name without an extension gets ".so". Libraries are loaded only from
// the program's own folder (the folder of /proc/self/exe), from a folder the caller names, or
// from an absolute path the caller gives: never from the working folder and never through the
// dynamic linker's search path.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vyk::DynLib {

// The file name a library name stands for ("Unit.dll" -> "Unit.so", "ZLD_IO.pgx" unchanged).
std::string MapLibraryFileName(std::string_view name);

// The running program's file (the target of /proc/self/exe), read once; "" when it cannot be read.
const std::string& ProgramPath();
// The folder of the running program, without a trailing "/".
const std::string& ProgramFolder();

// The full path a load would use, or "" with `error` set when the name or folder is refused.
// `folder` empty: the program's folder. Relative folders are refused.
std::string ResolveLibraryPath(std::string_view name, std::string_view folder, std::string& error);

class CLibrary {
 public:
  CLibrary() = default;
  ~CLibrary() { Free(); }
  CLibrary(CLibrary&& other) noexcept;
  CLibrary& operator=(CLibrary&& other) noexcept;
  CLibrary(const CLibrary&) = delete;
  CLibrary& operator=(const CLibrary&) = delete;

  // Loads `name` from `folder` (the program's folder when empty), or from the absolute path
  // `name` gives. False with ErrorText() set on failure.
  bool Load(std::string_view name, std::string_view folder = {});
  bool IsLoaded() const { return m_handle != nullptr; }
  // The address of an exported symbol; null with ErrorText() set when there is none.
  void* Symbol(const char* name);
  template <class F>
  F Function(const char* name) {
    return reinterpret_cast<F>(Symbol(name));
  }
  // Unloads the library (its symbols become invalid). False with ErrorText() set on failure.
  bool Free();

  const std::string& Path() const { return m_path; }
  const std::string& ErrorText() const { return m_error; }
  void* Handle() const { return m_handle; }

 private:
  void* m_handle = nullptr;
  std::string m_path;
  std::string m_error;
};

struct sLoadedModule {
  std::string path;       // full path of the file (the program's own path for the program)
  uintptr_t base = 0;     // load address
  std::size_t size = 0;   // extent of its loaded segments
};

// Every module mapped into the process, the program first, in load order.
std::vector<sLoadedModule> LoadedModules();
// The path of the module that holds `address`; "" when none does.
std::string ModulePathOf(const void* address);

}  // namespace Vyk::DynLib

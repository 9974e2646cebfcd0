/*
 * Tests name mapping, path resolution, loading, symbol lookup and the module list of
 * DynamicLibrary.h. The first two tests are plain tables that load nothing. The loading tests use
 * DynlibProbe.so from the test program's folder, directly or as copies in a temporary folder, and
 * compare what CLibrary reports with what LoadedModules and ModulePathOf see. One test changes the
 * process-wide working folder and has to put it back.
 */
#include "DynamicLibrary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "TempFolder.h"

using namespace Vyk::DynLib;
using Vyk::Test::CTempFolder;
namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Takes a fresh module list on each call and compares full paths, so a copy of the file in another
// folder does not count.
bool IsLoaded(const std::string& path) {
  const auto modules = LoadedModules();
  return std::any_of(modules.begin(), modules.end(), [&](const sLoadedModule& m) { return m.path == path; });
}

const fs::path kProbe = fs::path(ProgramFolder()) / "DynlibProbe.so";

}  // namespace

// The table covers extensions in either case, a dot inside the base name (only the last extension
// is replaced) and a dot in a folder name, which must not be taken for an extension.
TEST(DynamicLibrary, NamesMapToFiles) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"Unit.dll", "Unit.so"},          {"GeoidDutch.DLL", "GeoidDutch.so"}, {"ZLD_IO.pgx", "ZLD_IO.pgx"},
      {"VykUi.so", "VykUi.so"},         {"IMoxsLib", "IMoxsLib.so"},         {"lib.v2.dll", "lib.v2.so"},
      {"/opt/x/Y.dll", "/opt/x/Y.so"},  {"/opt/x.d/Y", "/opt/x.d/Y.so"},     {"Plug.PGX", "Plug.PGX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MapLibraryFileName(c.name), c.file);
  }
}

// Expects backslashes to act as separators: "\\opt\\vyk" becomes an absolute folder, while
// "sub\\Unit.dll" is refused as a relative path.
TEST(DynamicLibrary, OnlyTheProgramFolderANamedFolderOrAnAbsolutePath) {
  const std::string program = ProgramFolder();
  EXPECT_EQ(program, fs::read_symlink("/proc/self/exe").parent_path().string());
  struct Case {
    const char* name;
    const char* folder;
    std::string path;  // "" = refused
  } cases[] = {
      {"Unit.dll", "", program + "/Unit.so"},
      {"Unit.dll", "/opt/vyk/lib", "/opt/vyk/lib/Unit.so"},
      {"Unit.dll", "/opt/vyk/lib/", "/opt/vyk/lib/Unit.so"},
      {"Unit.dll", "\\opt\\vyk", "/opt/vyk/Unit.so"},
      {"/opt/plugins/ZLD_IO.pgx", "", "/opt/plugins/ZLD_IO.pgx"},
      {"Unit.dll", "lib", ""},              // relative folder: the working folder
      {"./Unit.dll", "", ""},               // relative path
      {"sub\\Unit.dll", "", ""},
      {"../bin/Unit.dll", "", ""},
      {"/opt/Unit.dll", "/other", ""},      // a path and a folder at once
      {"..", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in '" + c.folder + "'");
    std::string error;
    EXPECT_EQ(ResolveLibraryPath(c.name, c.folder, error), c.path);
    // The error text must be set exactly when the path is refused, and stay empty otherwise.
    EXPECT_EQ(error.empty(), !c.path.empty()) << error;
  }
}

TEST(DynamicLibrary, LoadsFromTheProgramFolderResolvesAndFrees) {
  ASSERT_TRUE(fs::exists(kProbe)) << kProbe;
  CLibrary library;
  ASSERT_TRUE(library.Load("DynlibProbe.dll")) << library.ErrorText();
  EXPECT_EQ(library.Path(), kProbe.string());
  auto answer = library.Function<int (*)()>("DynlibProbeAnswer");
  ASSERT_NE(answer, nullptr) << library.ErrorText();
  EXPECT_EQ(answer(), 42);
  EXPECT_TRUE(IsLoaded(kProbe.string()));
  EXPECT_EQ(ModulePathOf(reinterpret_cast<const void*>(answer)), kProbe.string());

  // A second load of the same file shares its state, as a second LoadLibrary does.
  CLibrary again;
  ASSERT_TRUE(again.Load("DynlibProbe.so")) << again.ErrorText();
  // The expected 1 matches the single answer() call made through `library` above.
  EXPECT_EQ(again.Function<int (*)()>("DynlibProbeCalls")(), 1);

  struct Missing {
    const char* symbol;
  } missing[] = {{"NoSuchFunction"}, {"DynlibProbeHidden"}};
  for (const Missing& m : missing) {
    SCOPED_TRACE(m.symbol);
    EXPECT_EQ(library.Symbol(m.symbol), nullptr);
    // The message has to name both the symbol and the library's full path.
    EXPECT_TRUE(Contains(library.ErrorText(), m.symbol)) << library.ErrorText();
    EXPECT_TRUE(Contains(library.ErrorText(), kProbe.string())) << library.ErrorText();
  }

  // The loader counts references, so the module can leave the list only after both objects have
  // let go. From then on `answer` points to unmapped code and must not be called.
  EXPECT_TRUE(again.Free());
  EXPECT_TRUE(library.Free());
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_FALSE(IsLoaded(kProbe.string()));
  EXPECT_EQ(library.Symbol("DynlibProbeAnswer"), nullptr);
}

// The libraries are declared after `folder`, so they are destroyed, and thereby unloaded, before
// it.
TEST(DynamicLibrary, LoadsFromAGivenFolderButNeverFromTheWorkingFolder) {
  CTempFolder folder("vykdynlib");
  fs::copy_file(kProbe, folder.Path() / "Copied.pgx");
  fs::copy_file(kProbe, folder.Path() / "OnlyHere.so");

  CLibrary fromFolder;
  ASSERT_TRUE(fromFolder.Load("Copied.pgx", folder.Path().string())) << fromFolder.ErrorText();
  EXPECT_EQ(fromFolder.Function<int (*)()>("DynlibProbeAnswer")(), 42);
  CLibrary byPath;
  // The extension is mapped for an absolute path too: the file on disk is OnlyHere.so.
  ASSERT_TRUE(byPath.Load((folder.Path() / "OnlyHere.dll").string())) << byPath.ErrorText();

  const fs::path saved = fs::current_path();
  // From here to the restore only EXPECT checks are used; a failing ASSERT would return early and
  // leave later tests in the wrong folder. `byPath` still holds OnlyHere.so loaded, yet the bare
  // name has to fail.
  fs::current_path(folder.Path());
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {
      {"OnlyHere.dll", "No such file"},  // looked for in the program's folder only
      {"OnlyHere", "No such file"},
      {"./OnlyHere.so", "only a bare name or an absolute path"},
      {"OnlyHere.so", "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLibrary library;
    EXPECT_FALSE(library.Load(c.name));
    EXPECT_TRUE(Contains(library.ErrorText(), c.reason)) << library.ErrorText();
    EXPECT_FALSE(library.IsLoaded());
  }
  fs::current_path(saved);
}

TEST(DynamicLibrary, AFileThatIsNoLibraryGivesTheLoaderReason) {
  CTempFolder folder("vykdynlib");
  std::string notElf;
  // 256 times 16 characters makes 4096 bytes, well beyond an ELF header, so the loader complains
  // about the content and not about a file that is too short.
  for (int i = 0; i < 256; ++i) notElf += "not an ELF file ";
  Vyk::Test::WriteText(folder.File("Broken.so"), notElf);
  CLibrary library;
  EXPECT_FALSE(library.Load("Broken.dll", folder.Path().string()));
  EXPECT_TRUE(Contains(library.ErrorText(), "Unable to load library '" + (folder.Path() / "Broken.so").string()))
      << library.ErrorText();
  // This wording comes from the C library's loader, so the check depends on it.
  EXPECT_TRUE(Contains(library.ErrorText(), "invalid ELF header")) << library.ErrorText();
}

TEST(DynamicLibrary, ModuleListStartsWithTheProgram) {
  const auto modules = LoadedModules();
  ASSERT_FALSE(modules.empty());
  EXPECT_EQ(modules.front().path, fs::read_symlink("/proc/self/exe").string());
  EXPECT_GT(modules.front().size, 0u);
  // The address of LoadedModules is expected to lie in the test program itself, hence in the first
  // entry.
  EXPECT_EQ(ModulePathOf(reinterpret_cast<const void*>(&LoadedModules)), modules.front().path);
  EXPECT_TRUE(std::any_of(modules.begin(), modules.end(),
                          [](const sLoadedModule& m) { return Contains(m.path, "libc.so"); }));
  EXPECT_EQ(ModulePathOf(nullptr), "");
}

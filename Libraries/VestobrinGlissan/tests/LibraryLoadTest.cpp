// The library as a file in the program's folder: it loads by path, exports exactly its interface
// and nothing else, and its exported functions work when bound by name.
#include "DynamicSymbols.h"
#include "TestBatches.h"
#include "VestobrinGlissan.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

using namespace Vyk::Vestobrin::Test;

namespace {

// The fallback gives "./VestobrinGlissan.so", which still holds a slash, so dlopen takes it as a
// path and does not search the system's library directories.
std::string LibraryPath() {
  const char* dir = std::getenv("MELVO_TEST_BIN_DIR");
  return std::string(dir ? dir : ".") + "/VestobrinGlissan.so";
}

// A name that is not a mangled C++ name makes __cxa_demangle report a failure and comes back
// unchanged; that is how plain entries such as bGlobalHeadNo match.
std::string Demangle(const std::string& name) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so the deleter must be std::free, not delete.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : name;
}

using Vyk::Test::DefinedDynamicSymbols;

}  // namespace

TEST(LibraryLoad, ExportsExactlyTheInterface) {
  const std::set<std::string> expected = {
      "VESTOBRIN_ASD_Initialise()",
      "VESTOBRIN_ASD_Initialise(unsigned int)",
      "VESTOBRIN_ASD_SetParameters(void*, unsigned int, double, double, double)",
      "VESTOBRIN_ASD_SetParameters(double, double, double)",
      "VESTOBRIN_ASD_ExecuteFilter(void*, unsigned int, VESTOBRIN_POINT_ASD*)",
      "VESTOBRIN_ASD_ExecuteFilter(unsigned int, VESTOBRIN_POINT_ASD*)",
      "VESTOBRIN_ASD_DeInitialise(void*)",
      "VESTOBRIN_ASD_DeInitialise()",
      "VESTOBRIN_VASD_Initialise()",
      "VESTOBRIN_VASD_SetParameters(void*, unsigned int, double, double, double)",
      "VESTOBRIN_VASD_ExecuteFilter(void*, unsigned int, VESTOBRIN_POINT_ASD*)",
      "VESTOBRIN_VASD_DeInitialise(void*)",
      "VESTOBRIN_LL_FILTER_Initialise(int (*)(int, void (**)()))",
      "VESTOBRIN_LL_FILTER_SetParameters(void*, double)",
      "VESTOBRIN_LL_FILTER_ExecuteFilter(void*, unsigned int, unsigned int)",
      "VESTOBRIN_LL_FILTER_DeInitialise(void*)",
      "VESTOBRIN_LL_AS_FILTER_SetParameters(double, double, double)",
      "VESTOBRIN_LL_AS_FILTER_ExecuteFilter(void*, unsigned int, unsigned int)",
      "bGlobalHeadNo",
      "VykModuleVersion",  // the module's version record
  };
  // Checked apart from the comparison, so that an empty symbol list gives its own message and not
  // a long set difference.
  const auto mangled = DefinedDynamicSymbols(LibraryPath());
  ASSERT_FALSE(mangled.empty()) << "nm found no symbols in " << LibraryPath();
  std::set<std::string> demangled;
  for (const auto& m : mangled) demangled.insert(Demangle(m));
  // Set equality works both ways: a missing export fails, and so does an additional one. A new
  // exported function needs its full signature in the list above.
  EXPECT_EQ(demangled, expected);
}

TEST(LibraryLoad, LoadsByPathAndRunsThroughNamedExports) {
  // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails the
  // load and not a later call. RTLD_LOCAL keeps its symbols out of the global scope; they are
  // reached through lib.
  void* lib = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using Init = VESTOBRIN_HANDLE (*)();
  using SetP = int (*)(VESTOBRIN_HANDLE, uint32_t, double, double, double);
  using Exec = int (*)(VESTOBRIN_HANDLE, uint32_t, VESTOBRIN_POINT_ASD*);
  using Done = int (*)(VESTOBRIN_HANDLE);
  // Names as the header's declarations mangle them.
  auto init = reinterpret_cast<Init>(dlsym(lib, "_Z24VESTOBRIN_ASD_Initialisev"));
  // The suffix Pvjddd selects the overload that takes a handle, an unsigned int and three doubles.
  auto setp = reinterpret_cast<SetP>(dlsym(lib, "_Z27VESTOBRIN_ASD_SetParametersPvjddd"));
  auto exec = reinterpret_cast<Exec>(dlsym(lib, "_Z27VESTOBRIN_ASD_ExecuteFilterPvjP19VESTOBRIN_POINT_ASD"));
  auto done = reinterpret_cast<Done>(dlsym(lib, "_Z26VESTOBRIN_ASD_DeInitialisePv"));
  ASSERT_TRUE(init && setp && exec && done);
  EXPECT_EQ(dlsym(lib, "_ZN9Vestobrin8LogTableEv"), nullptr);  // internals stay hidden

  auto batch = NoisyPlane(6, 25.0, 0.02, 0.0, 0.01, 5);
  // With p3 at 0.5 percent of a depth near 25, lambda is about 0.125, so a shift of 2.0 stands far
  // outside the rejection thresholds.
  batch[14].z -= 2.0;
  VESTOBRIN_HANDLE h = init();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(setp(h, 1, 3.0, 2.0, 0.5), 1);
  EXPECT_EQ(exec(h, static_cast<uint32_t>(batch.size()), batch.data()), 1);
  EXPECT_EQ(batch[14].flags, 1u);
  // The handle must be released before dlclose, since the function behind done is unmapped with
  // the library.
  EXPECT_EQ(done(h), 1);
  EXPECT_EQ(dlclose(lib), 0);
}

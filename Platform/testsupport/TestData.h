#pragma once
// For tests: the shared fixtures folder `testdata/` at the top of the source tree.
//
// CTest passes its path in MELVO_TESTDATA_DIR; a test program started by hand falls back to the
// path compiled in, so both ways find the same files.

#include <stdlib.h>

#include <string>

namespace Vyk::Test {

// The fixtures folder, without a trailing '/'.
inline std::string TestDataFolder() {
  if (const char* folder = ::getenv("MELVO_TESTDATA_DIR"); folder && *folder) return folder;
  return MELVO_TESTDATA_SOURCE_DIR;
}

// The path of a fixture: name is relative to the fixtures folder ("zld/tiny.zld").
inline std::string TestDataFile(const std::string& name) { return TestDataFolder() + "/" + name; }

}  // namespace Vyk::Test

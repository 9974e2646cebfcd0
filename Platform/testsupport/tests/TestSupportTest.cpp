// The helpers every test program relies on: a temporary folder that leaves nothing behind,
// environment variables put back as they were, the shared fixtures folder found both under
// CTest and by hand, and the names of parameterised cases.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "ByteLists.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestData.h"
#include "TestNames.h"

namespace fs = std::filesystem;
using namespace Vyk::Test;

namespace {

std::optional<std::string> Get(const char* name) {
  const char* value = ::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

TEST(TempFolder, FreshFolderRemovedWithEverythingInIt) {
  fs::path kept;
  {
    CTempFolder first("testsupport");
    CTempFolder second("testsupport");
    kept = first.Path();
    EXPECT_TRUE(fs::is_directory(kept));
    EXPECT_NE(first.Path(), second.Path());
    EXPECT_EQ(kept.filename().string().rfind("testsupport-", 0), 0u) << kept;
    fs::create_directories(first.File("a/b"));
    WriteBytes(first.File("a/b/data.bin"), B({0x00, 0xFF, 0x0A}));
    EXPECT_EQ(ReadBytes(first.File("a/b/data.bin")), B({0x00, 0xFF, 0x0A}));
    WriteText(first.File("text.txt"), "line\r\n");
    EXPECT_EQ(ReadText(first.File("text.txt")), "line\r\n");
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(ScopedEnvironment, PutsEveryVariableBackAsItWas) {
  const char* const kSet = "MELVO_TESTSUPPORT_SET";
  const char* const kUnset = "MELVO_TESTSUPPORT_UNSET";
  ::setenv(kSet, "before", 1);
  ::unsetenv(kUnset);
  {
    CScopedEnvironment env;
    env.Set(kSet, "first");
    env.Set(kSet, nullptr);  // set twice: the first value saved is the one restored
    env.Set(kUnset, std::string("now set"));
    EXPECT_EQ(Get(kSet), std::nullopt);
    EXPECT_EQ(Get(kUnset), "now set");
  }
  EXPECT_EQ(Get(kSet), "before");
  EXPECT_EQ(Get(kUnset), std::nullopt);
  ::unsetenv(kSet);
}

TEST(TestData, FixturesFolderFoundUnderCTestAndByHand) {
  EXPECT_TRUE(fs::is_regular_file(TestDataFile("README.md"))) << TestDataFile("README.md");
  CScopedEnvironment env;
  env.Set("MELVO_TESTDATA_DIR", nullptr);  // a test program started by hand
  EXPECT_TRUE(fs::is_regular_file(TestDataFile("README.md"))) << TestDataFile("README.md");
}

TEST(TestNames, DescriptionsBecomeNamesGTestAccepts) {
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"far, density", "far_density"},
      {"327.675 m exceeds before rounding", "327_675_m_exceeds_before_rounding"},
      {"-0.5 m", "0_5_m"},
      {"both missing, No: default", "both_missing_No_default"},
      {"Nmea", "Nmea"},
      {"", "unnamed"},
      {" ,;", "unnamed"},
  };
  for (const auto& c : cases) EXPECT_EQ(TestName(c.text), c.name) << c.text;
  struct Case {
    const char* name;
  };
  EXPECT_EQ(NameOfCase()(::testing::TestParamInfo<Case>(Case{"near, density"}, 3)), "near_density");
}

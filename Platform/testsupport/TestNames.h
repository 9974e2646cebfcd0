#pragma once
// For tests: names of parameterised cases. gtest names a case by its index and prints its
// parameter byte by byte (pointer bytes included), so a case's name would change from build
// to build. Each INSTANTIATE_TEST_SUITE_P gives its cases a name instead (its 4th argument):
//
//   INSTANTIATE_TEST_SUITE_P(Table, MeanTest, ::testing::ValuesIn(kCases), Vyk::Test::NameOfCase());
//
// and the case struct, when its description is printed in failures, a PrintTo beside it.

#include <cctype>
#include <string>
#include <string_view>

namespace Vyk::Test {

// A case's description as a test name: letters and digits kept, every other run of
// characters one '_' ("far, density" -> "far_density"; "-0.5 m" -> "0_5_m").
inline std::string TestName(std::string_view text) {
  std::string name;
  bool gap = false;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap && !name.empty()) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return name.empty() ? std::string("unnamed") : name;
}

// The 4th argument of INSTANTIATE_TEST_SUITE_P for cases whose struct has a `name` field.
struct NameOfCase {
  template <class Info>
  std::string operator()(const Info& info) const {
    return TestName(info.param.name);
  }
};

}  // namespace Vyk::Test

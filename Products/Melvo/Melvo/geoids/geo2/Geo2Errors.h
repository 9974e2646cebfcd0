#pragma once
// Points and exceptions shared by the geo2 transforms and operations.

#include <stdexcept>
#include <string>

namespace Vyk::geo2 {

struct vertex3d {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// A horizontal offset (position grids) and a height offset (height grids).
struct vertex {
  double x = 0.0;
  double y = 0.0;
};
struct offset_height {
  double value = 0.0;
};

// No result for this point: outside every grid, or the interpolation is undefined there.
class undefined_result : public std::domain_error {
 public:
  explicit undefined_result(const vertex3d& p)
      : std::domain_error("geo2::transform: operation not defined for the given input position"), point(p) {}
  vertex3d point;
};

class operation_error : public undefined_result {
 public:
  operation_error(const vertex3d& p, std::string what) : undefined_result(p), text(std::move(what)) {}
  std::string text;
};

// The input matches no definition of the operation: the input and what the operation expects.
class invalid_input : public operation_error {
 public:
  invalid_input(const vertex3d& p, std::string what, std::string expectedSystem, int expectedCode,
                unsigned expectedFlags)
      : operation_error(p, std::move(what)),
        expected_system(std::move(expectedSystem)),
        expected_code(expectedCode),
        expected_flags(expectedFlags) {}
  std::string expected_system;
  int expected_code;
  unsigned expected_flags;
};

}  // namespace Vyk::geo2

#pragma once

#include "Unit.h"

#include <gtest/gtest.h>

namespace Vyk::Unit::Test {

// Starts each test with both copies at their initial values, in private mode.
class UnitTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetBoth(); }
  void TearDown() override { ResetBoth(); }

  static void ResetBoth() {
    ControlUnitDLL();
    SetUnit(1);
    SetAngUnit(1);
    ControlUnitDLL();
    UseLocalUnitDLL();
    SetUnit(1);
    SetAngUnit(1);
  }
};

}  // namespace Vyk::Unit::Test

#include <gtest/gtest.h>

#include "Cell.h"

TEST(CellPlaceholder, Builds) { Vyk::S57::CCell cell; EXPECT_EQ(cell.LoadWeight(), 0u); }

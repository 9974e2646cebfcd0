#include <gtest/gtest.h>

#include "DncCodes.h"

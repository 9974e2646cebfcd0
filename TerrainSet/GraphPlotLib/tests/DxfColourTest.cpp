// The DXF colour table: COLORREFs by hand and ezdxf's paper-space table where the two agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DxfRecords.h"

namespace {

// Checks the colour table in two ways: fixed indexes through DxfColourRef, which yields 0 outside
// 0 to 255, and the raw entries against a list printed by a Python process.
TEST(DxfColourTable, ColourRefsByHand) {
  EXPECT_EQ(DxfColourRef(0), 0x000000u);
  EXPECT_EQ(DxfColourRef(1), 0x0000FFu) << "red in the low byte";
  EXPECT_EQ(DxfColourRef(5), 0xFF0000u) << "blue in the high byte";
  for (int i : {7, 8, 9, 255}) EXPECT_EQ(DxfColourRef(i), 0xFFFFFFu) << i;
  EXPECT_EQ(DxfColourRef(250), 0x545454u);
  EXPECT_EQ(DxfColourRef(21), 0x7F9FFFu) << "FF9F7F as RGB";
  EXPECT_EQ(DxfColourRef(-1), 0u);
  EXPECT_EQ(DxfColourRef(256), 0u);
}

TEST(DxfColourTable, MatchesEzdxfOutsideTheWhitesAndGreys) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-ezdxf is missing";
  std::FILE* pipe = ::popen(
      "/usr/bin/python3 -c 'from ezdxf.colors import DXF_DEFAULT_PAPERSPACE_COLORS as c\n"
      "for v in c: print(v)'",
      "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<unsigned long> rgb;
  char line[64];
  while (std::fgets(line, sizeof line, pipe)) rgb.push_back(std::strtoul(line, nullptr, 10));
  ::pclose(pipe);
  ASSERT_EQ(rgb.size(), 256u);
  // Stops before 250 because the greys and the final white from there on are not compared.
  for (int i = 0; i < 250; ++i) {
    if (i >= 7 && i <= 9) continue;  // white here
    const sDxfRgb& c = DXFColorTable[static_cast<std::size_t>(i)];
    // The ezdxf numbers have red in the high byte, the reverse of a COLORREF, so the value is
    // packed from the table entry and not taken from DxfColourRef.
    const unsigned long ours = static_cast<unsigned long>(c.red) << 16 | static_cast<unsigned long>(c.green) << 8 | c.blue;
    EXPECT_EQ(ours, rgb[static_cast<std::size_t>(i)]) << "index " << i;
  }
}

}  // namespace

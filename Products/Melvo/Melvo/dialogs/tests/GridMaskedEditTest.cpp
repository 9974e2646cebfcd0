/*
 * Checks two parts of the masked grid editor: decoding a raw font record into its fields, and the
 * replaceable factory behind MakeGridEditMask. Records are packed byte by byte and must decode to
 * the expected values. The factory is one setting shared by later calls, so the test that installs
 * one also clears it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "GridMaskedEdit.h"

using namespace Vyk::GridCells;

namespace {

// Packs integers lowest byte first, whatever the host's byte order: -13 is stored as F3 FF FF FF.
// Bytes not set stay zero. The face is cut at 32 bytes, and one of exactly 32 has no closing zero.
GridFontRecord Record(int32_t height, int32_t weight, uint8_t italic, uint8_t underline, const std::string& face) {
  GridFontRecord record{};
  const auto put = [&record](std::size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) record[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  };
  put(0, height);
  put(16, weight);
  record[20] = italic;
  record[21] = underline;
  std::memcpy(record.data() + 28, face.data(), std::min<std::size_t>(face.size(), 32));
  return record;
}

TEST(GridMaskedEditTest, FontRecords) {
  struct sCase {
    const char* name;
    GridFontRecord record;
    int height, weight;
    bool italic, underline;
    std::string face;
  };
  // INT32_MIN has no positive counterpart in 32 bits, so its height is expected to stop at
  // INT32_MAX.
  const sCase cases[] = {
      {"negative height is the character height", Record(-13, 700, 1, 0, "Arial"), 13, 700, true, false, "Arial"},
      {"positive height", Record(16, 400, 0, 1, "Courier New"), 16, 400, false, true, "Courier New"},
      {"the lowest height", Record(INT32_MIN, 400, 0, 0, ""), INT32_MAX, 400, false, false, ""},
      {"face filling the record", Record(10, 400, 0, 0, std::string(32, 'x')), 10, 400, false, false,
       std::string(32, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto font = DecodeGridFontRecord(c.record);
    EXPECT_EQ(font.height, c.height);
    EXPECT_EQ(font.weight, c.weight);
    EXPECT_EQ(font.italic, c.italic);
    EXPECT_EQ(font.underline, c.underline);
    EXPECT_EQ(font.face, c.face);
  }
}

TEST(GridMaskedEditTest, FactoryPlugsInAndPassThroughOtherwise) {
  const auto plain = MakeGridEditMask("###", 2, 0);
  EXPECT_TRUE(plain->AcceptChar("", 0, 'x'));
  EXPECT_EQ(plain->Complete("abc"), "abc");

  struct CUpper : IGridEditMask {
    bool AcceptChar(const std::string&, std::size_t, char ch) const override { return ch != 's'; }
    std::string Complete(const std::string& text) const override { return text + "!"; }
  };
  std::string seenMask;
  SetGridEditMaskFactory([&seenMask](const std::string& mask, int, uint32_t) {
    seenMask = mask;
    return std::make_unique<CUpper>();
  });
  const auto plugged = MakeGridEditMask("##.#", 5, 1);
  EXPECT_EQ(seenMask, "##.#");
  EXPECT_FALSE(plugged->AcceptChar("", 0, 's'));
  EXPECT_EQ(plugged->Complete("1"), "1!");
  // The installed factory holds a reference to the local seenMask, so it must be gone before this
  // test returns.
  SetGridEditMaskFactory({});
  EXPECT_TRUE(MakeGridEditMask("", 0, 0)->AcceptChar("", 0, 's'));
}

}  // namespace

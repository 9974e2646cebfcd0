// Damaged files: every count, offset and link read from the file is checked. Opening and
// reading a damaged file either works or fails cleanly (false, or Vyk::File::FormatError naming
// the file), never crashes or hangs, and never writes to the file.

#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "FileException.h"
#include "ZLD.h"
#include "ZLDIterator.h"
#include "ZLDSection.h"
#include "ZLDTestSupport.h"

using namespace VYK::ZLD2;
using namespace ZLDTest;

namespace ZLDTest {
std::vector<uint8_t> HandMadeModel(int32_t magic, bool withInfo, uint8_t spotFlag = 1);
}

namespace {

enum class Outcome { Opened, Refused, FormatError };

// Opens read-write (so an unwanted write would be possible), reads every sounding and record,
// closes. FormatError during reading counts as a clean failure too.
Outcome OpenAndReadAll(const std::string& path, std::string* message = nullptr) {
  CZLD model;
  try {
    if (!model.Open(path, false)) return Outcome::Refused;
  } catch (const Vyk::File::FormatError& e) {
    if (message) *message = e.what();
    EXPECT_EQ(e.fileName(), path);
    EXPECT_FALSE(model.IsOpen());
    return Outcome::FormatError;
  }
  try {
    CZLDIterator it(model);
    SZLDSounding s;
    for (bool more = it.First(s); more; more = it.Next(s)) {
    }
    it.SetRectangle(CRealRectPosUp(0, 20000, 20000, -20000), false);
    it.GetTotal();
    for (int i = 0; i < model.GetPingCount(); ++i) {
      int32_t a, b, c, d, e, f;
      double t, u;
      model.GetPing(i, a, b, c, d, t, u, e, f);
    }
    for (int i = 0; i < model.GetStringCount(); ++i) {
      int32_t tag;
      std::string text;
      model.GetString(i, tag, text);
    }
  } catch (const Vyk::File::FormatError& e) {
    if (message) *message = e.what();
    EXPECT_EQ(e.fileName(), path);
    return Outcome::FormatError;
  }
  return Outcome::Opened;
}

struct Damage {
  const char* name;
  std::size_t offset;  // into the hand-made file
  int size;            // 4 or 8
  int64_t value;
  Outcome outcome;
  const char* message;  // part of the error text
};

// Offsets in the hand-made file (see HandMadeModel): entries 0..5 are types 100, 101, 102, 107,
// 109, 111; blocks follow the header in that order.
constexpr std::size_t kEntry = 8;
constexpr std::size_t kModelBlock = 1408;
constexpr std::size_t kModelPayload = kModelBlock + 28;
constexpr std::size_t kDirBlock = kModelPayload + 82;
constexpr std::size_t kDirPayload = kDirBlock + 28;
constexpr std::size_t kRootBlock = kDirPayload + 34004;
constexpr std::size_t kRootPayload = kRootBlock + 28;
constexpr std::size_t kChildBlock = kRootPayload + 150004;
constexpr std::size_t kPingBlock = kChildBlock + 28 + 150004;
constexpr std::size_t kPingPayload = kPingBlock + 28;

}  // namespace

TEST(ZLDCorruption, EachDamageIsFoundAndNamed) {
  const Damage cases[] = {
      {"intact", 0, 4, 20090618, Outcome::Opened, ""},
      {"wrong magic", 0, 4, 20090617, Outcome::Refused, ""},
      {"51 block types", 4, 4, 51, Outcome::FormatError, "block-type count"},
      {"negative block count", kEntry + 28 * 3, 4, -1, Outcome::FormatError, "negative block count"},
      {"more blocks than fit", kEntry + 28 * 3, 4, 1000000, Outcome::FormatError, "cannot fit"},
      {"block link past the end", kEntry + 28 * 3 + 12, 8, int64_t{1} << 40, Outcome::FormatError, "outside the file"},
      {"model header missing (type renamed)", kEntry + 4, 4, 99, Outcome::Refused, ""},
      {"section size 0", kModelPayload + 8, 4, 0, Outcome::FormatError, "section size"},
      {"section size beyond the cache", kModelPayload + 8, 4, 3000001, Outcome::FormatError, "section size"},
      {"directory count 1001", kDirPayload, 4, 1001, Outcome::FormatError, "capacity is 1000"},
      {"descriptor id out of order", kDirPayload + 4 + 1, 4, 7, Outcome::FormatError, "carries the id"},
      {"sounding block outside", kDirPayload + 4 + 25, 8, 1 << 30, Outcome::FormatError, "outside the file"},
      {"two sections share a block", kDirPayload + 38 + 25, 8, static_cast<int64_t>(kRootPayload),
       Outcome::FormatError, "shares its sounding block"},
      {"child of an unknown parent", kDirPayload + 38 + 5, 4, 5, Outcome::FormatError, "unknown"},
      {"child two levels down", kDirPayload + 38 + 33, 1, 2, Outcome::FormatError, "level"},
      {"child corner outside its parent", kDirPayload + 38 + 9, 8, std::bit_cast<int64_t>(20000.0),
       Outcome::FormatError, "outside its parent's square"},
      {"section count 5001", kRootPayload, 4, 5001, Outcome::FormatError, "capacity is 5000"},
      {"negative section count", kRootPayload, 4, -1, Outcome::FormatError, "capacity is 5000"},
      {"sounding block of the wrong type", kRootBlock + 16, 4, 107, Outcome::FormatError, "type"},
      {"ping count 1001", kPingPayload, 4, 1001, Outcome::FormatError, "capacity is 1000"},
      {"ping block pointing at itself", kPingBlock + 8, 8, static_cast<int64_t>(kPingBlock), Outcome::FormatError,
       "back link"},
      {"ping payload size", kPingBlock + 24, 4, 32000, Outcome::FormatError, "payload size"},
  };
  CTempFolder dir;
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = HandMadeModel(20090618, true);
    if (c.size == 8) Put<int64_t>(bytes, c.offset, c.value);
    else if (c.size == 4) Put<int32_t>(bytes, c.offset, static_cast<int32_t>(c.value));
    else bytes[c.offset] = static_cast<uint8_t>(c.value);
    const std::string path = dir.File("damaged.zld");
    WriteBytes(path, bytes);
    std::string message;
    EXPECT_EQ(OpenAndReadAll(path, &message), c.outcome) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(path), bytes);
  }
}

// A chain whose block count exceeds its links: walking stops at the count, the damage is
// reported, nothing loops.
TEST(ZLDCorruption, ChainWalksAreBoundedByTheBlockCount) {
  CTempFolder dir;
  const std::string path = dir.File("chain.zld");
  {
    CZLD model;
    ASSERT_TRUE(model.Create(path));
    for (int i = 0; i < 3500; ++i) model.AddPing(0, 0, i, 0, 0, 0, 0, 0);
  }
  std::vector<uint8_t> bytes = ReadBytes(path);
  CZLDFile file;
  ASSERT_TRUE(file.Open(path, true));
  const SBlockTypeEntry entry = *file.GetEntry(107);
  file.Close();
  ASSERT_EQ(entry.blockCount, 4);
  // Make the third block's next link point back to the second block: a loop.
  const std::size_t second = static_cast<std::size_t>(Get<int64_t>(bytes, static_cast<std::size_t>(entry.first)));
  const std::size_t third = static_cast<std::size_t>(Get<int64_t>(bytes, second));
  Put<int64_t>(bytes, third, static_cast<int64_t>(second));
  WriteBytes(path, bytes);
  EXPECT_EQ(OpenAndReadAll(path), Outcome::FormatError);
  CZLDFile lenient;
  ASSERT_TRUE(lenient.Open(path, true));
  CZLDBlockCursor cursor(lenient, 107);
  int steps = 0;
  for (int64_t at = cursor.First(); at != 0; at = cursor.Next()) ASSERT_LT(++steps, 10);
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(ReadBytes(path), bytes);
}

// Truncations and overwritten bytes at many offsets of a valid file written by the program:
// every attempt works or fails cleanly, and the file keeps its bytes.
TEST(ZLDCorruption, FuzzTruncatedAndOverwrittenFiles) {
  CTempFolder dir;
  const std::string source = dir.File("source.zld");
  {
    CZLD model;
    ASSERT_TRUE(model.Create(source, 5000.0, 40));  // small sections: several levels, small file
    std::mt19937 rng(11);
    std::normal_distribution<double> n(2500.0, 400.0);
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(model.AddSounding(n(rng), n(rng), -i * 0.01, i % 4));
    for (int i = 0; i < 1003; ++i) model.AddPing(0, 0, i, 0, i, 0, 0, 0);
    model.AddLineFile("line", "orig", "project", "user", "vessel");
    model.AddString(1, "text");
    model.SetFlags(0, 3, 1);
  }
  const std::vector<uint8_t> valid = ReadBytes(source);
  ASSERT_GT(valid.size(), 100000u);
  const std::string path = dir.File("fuzz.zld");
  int opened = 0, failed = 0;
  auto attempt = [&](const std::vector<uint8_t>& bytes, const std::string& what) {
    WriteBytes(path, bytes);
    const Outcome o = OpenAndReadAll(path);
    (o == Outcome::Opened ? opened : failed)++;
    // A file that opened and read cleanly is saved on close (an earlier file may gain its model
    // information block); a refused or damaged file is never written.
    if (o != Outcome::Opened && ReadBytes(path) != bytes) ADD_FAILURE() << what << ": the file was changed";
  };

  // Truncations: every byte of the header region, then a stride through the file.
  for (std::size_t len = 0; len < valid.size(); len += (len < 1700 ? 7 : 331))
    attempt(std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(len)),
            "truncated at " + std::to_string(len));

  // Overwrites with values that break counts, offsets and links.
  const int64_t values[] = {0, 1, -1, 0x7FFFFFFF, int64_t{1} << 33, static_cast<int64_t>(valid.size()), 1408, 999};
  std::mt19937 rng(3);
  std::vector<std::size_t> offsets;
  for (std::size_t o = 0; o < 1408; o += 4) offsets.push_back(o);
  for (int i = 0; i < 700; ++i) offsets.push_back(rng() % (valid.size() - 8));
  for (std::size_t o : offsets) {
    const int64_t v = values[rng() % std::size(values)];
    std::vector<uint8_t> bytes = valid;
    if (rng() % 2) Put<int64_t>(bytes, o, v);
    else Put<int32_t>(bytes, o, static_cast<int32_t>(v));
    attempt(bytes, "overwritten at " + std::to_string(o));
  }
  EXPECT_GT(opened, 0);
  EXPECT_GT(failed, 0);
}

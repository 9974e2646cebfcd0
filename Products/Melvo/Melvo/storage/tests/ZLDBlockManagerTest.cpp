// The record lists: blocks of N items, reload after reopening, and the appended-item position.

#include <gtest/gtest.h>

#include "ZLD.h"
#include "ZLDTestSupport.h"

using namespace VYK::ZLD2;
using namespace ZLDTest;

namespace {

// Fills the record lists of a CZLD with known values and reads them back through the same model,
// through a reopened file or as raw bytes. AddPings derives each field from the ping's index and
// ExpectPing repeats the formulas, so a ping can be checked by its number alone. This works only
// while the from argument equals the number of pings already stored. Where the saved state
// matters, the writing model is closed or leaves its scope before the file is opened again.
int AddPings(CZLD& model, int from, int count) {
  int last = -1;
  // Ping 999 gets system 5, transducer 0, values 999 and -999, time 499.5, first 99 and last 49.
  for (int i = from; i < from + count; ++i) last = model.AddPing(i % 7, i % 3, i, -i, i * 0.5, i * 0.01, i % 100, i % 50);
  return last;
}

void ExpectPing(CZLD& model, int i) {
  int32_t system, transducer, v1, v2, first, last;
  double time, tide;
  // A failed ASSERT leaves only this helper, which keeps the unset locals from being compared; the
  // calling test runs on.
  ASSERT_TRUE(model.GetPing(i, system, transducer, v1, v2, time, tide, first, last)) << i;
  EXPECT_EQ(system, i % 7);
  EXPECT_EQ(transducer, i % 3);
  EXPECT_EQ(v1, i);
  EXPECT_EQ(v2, -i);
  // Exact comparison of doubles holds because both sides come from the same expression and the
  // value is stored unrounded.
  EXPECT_EQ(time, i * 0.5);
  EXPECT_EQ(tide, i * 0.01);
  EXPECT_EQ(first, i % 100);
  EXPECT_EQ(last, i % 50);
}

}  // namespace

TEST(ZLDBlockManager, ThousandAndFirstPingStartsTheSecondBlock) {
  CTempFolder dir;
  CZLD model;
  ASSERT_TRUE(model.Create(dir.File("pings.zld")));
  EXPECT_EQ(AddPings(model, 0, 1000), 999);
  // A full block does not bring its successor with it; the second one appears with ping 1000.
  EXPECT_EQ(model.GetFile().GetBlockCount(107), 1);
  EXPECT_EQ(AddPings(model, 1000, 1), 1000);
  EXPECT_EQ(model.GetFile().GetBlockCount(107), 2);
  // 999 from the first block, 1000 from the append block (before anything was saved).
  ExpectPing(model, 999);
  ExpectPing(model, 1000);
  ExpectPing(model, 0);
  int32_t a, b, c, d, e, f;
  double t, u;
  // With 1001 pings the last valid index is 1000, so this is the first one past the end.
  EXPECT_FALSE(model.GetPing(1001, a, b, c, d, t, u, e, f));
  EXPECT_FALSE(model.GetPing(-1, a, b, c, d, t, u, e, f));
}

// Reopening must continue after the last stored item: the total is (blocks - 1) x N + the
// count of the last block, and the next append goes to the slot after it.
TEST(ZLDBlockManager, ReopenedListsCountAndAppendAfterTheLastItem) {
  struct Case {
    int first, second;
  };
  // The first counts leave the last block partly filled (3, 1003), one short of full (999) or
  // exactly full (1000, 2000). For 1003 the total is (2 - 1) x 1000 + 3; 999 + 3 fills one slot
  // and puts two pings in a new block.
  const Case cases[] = {{3, 2}, {1000, 1}, {1003, 5}, {999, 3}, {2000, 10}};
  CTempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " + " + std::to_string(c.second));
    // The name is reused, so Create must start afresh: pings left from the previous case would
    // show in the count.
    const std::string path = dir.File("reopen.zld");
    {
      CZLD model;
      ASSERT_TRUE(model.Create(path));
      AddPings(model, 0, c.first);
    }
    {
      CZLD model;
      ASSERT_TRUE(model.Open(path, false));
      EXPECT_EQ(model.GetPingCount(), c.first);
      EXPECT_EQ(AddPings(model, c.first, c.second), c.first + c.second - 1);
    }
    CZLD model;
    ASSERT_TRUE(model.Open(path, true));
    ASSERT_EQ(model.GetPingCount(), c.first + c.second);
    for (int i = 0; i < c.first + c.second; ++i) ExpectPing(model, i);
  }
}

TEST(ZLDBlockManager, EveryListKeepsItsRecords) {
  CTempFolder dir;
  const std::string path = dir.File("lists.zld");
  // Longer than the name field, which gives back 255 characters.
  const std::string longName(300, 'n');
  const std::string longText(3000, 't');
  {
    CZLD model;
    ASSERT_TRUE(model.Create(path));
    EXPECT_EQ(model.AddLineFile("line 1", "C:\\data\\line1.kvd", "Haven", "Åsa", longName), 0);
    EXPECT_EQ(model.AddSystem(0, 12, 0x41, 0.25, "Multibeam ☃"), 0);
    EXPECT_EQ(model.AddTransducer(0, 3, 256, 0.1, -0.2, 0.3), 0);
    EXPECT_EQ(model.AddValidationNode(1, 2, 3, 4, -1), 0);
    EXPECT_EQ(model.AddString(77, longText), 0);
    EXPECT_EQ(model.AddString(78, "annotation 𝄞"), 1);
    EXPECT_EQ(model.AddTransducerPosition(1e5, -2e5, 3.5f), 0);
    // Overwrites the node before the model is closed, so 5 to 8 and state 2 must come back, not
    // the values added first.
    EXPECT_TRUE(model.SetValidationNode(0, 5, 6, 7, 8, 2));
    // The shorter text must fully replace the 3000 characters; a stale length or tail would show
    // on reading.
    EXPECT_TRUE(model.SetString(0, 79, "replaced"));
  }
  CZLD model;
  ASSERT_TRUE(model.Open(path, true));
  std::string a, b, c, d, e;
  ASSERT_TRUE(model.GetLineFile(0, a, b, c, d, e));
  EXPECT_EQ(a, "line 1");
  EXPECT_EQ(b, "C:\\data\\line1.kvd");
  EXPECT_EQ(d, "Åsa");
  EXPECT_EQ(e, std::string(255, 'n'));
  int32_t lf, id, type;
  double pipe;
  std::string name;
  ASSERT_TRUE(model.GetSystem(0, lf, id, type, pipe, name));
  EXPECT_EQ(id, 12);
  EXPECT_EQ(type, 0x41);
  EXPECT_EQ(name, "Multibeam ☃");
  int32_t sys, tid, beams;
  double roll, pitch, heading;
  ASSERT_TRUE(model.GetTransducer(0, sys, tid, beams, roll, pitch, heading));
  EXPECT_EQ(beams, 256);
  EXPECT_EQ(pitch, -0.2);
  double va, vb, vc, vd;
  int32_t state;
  ASSERT_TRUE(model.GetValidationNode(0, va, vb, vc, vd, state));
  EXPECT_EQ(std::vector<double>({va, vb, vc, vd}), std::vector<double>({5, 6, 7, 8}));
  EXPECT_EQ(state, 2);
  int32_t tag;
  std::string text;
  ASSERT_TRUE(model.GetString(0, tag, text));
  EXPECT_EQ(tag, 79);
  EXPECT_EQ(text, "replaced");
  ASSERT_TRUE(model.GetString(1, tag, text));
  EXPECT_EQ(text, "annotation 𝄞");
  double x, y;
  float z;
  ASSERT_TRUE(model.GetTransducerPosition(0, x, y, z));
  EXPECT_EQ(x, 1e5);
  EXPECT_EQ(z, 3.5f);
  EXPECT_EQ(model.GetTransducerPositionCount(), 1);
}

// The validation node keeps A, C, B, D on disk; the string its length in bytes, cut to 2047.
TEST(ZLDBlockManager, RecordFieldOrderOnDisk) {
  CTempFolder dir;
  const std::string path = dir.File("fields.zld");
  {
    CZLD model;
    ASSERT_TRUE(model.Create(path));
    model.AddValidationNode(1.0, 2.0, 3.0, 4.0, -1);
    model.AddString(5, std::string(3000, 'x'));
  }
  const std::vector<uint8_t> b = ReadBytes(path);
  const SBlockTypeEntry* nodes = nullptr;
  CZLDFile file;
  ASSERT_TRUE(file.Open(path, true));
  nodes = file.GetEntry(108);
  ASSERT_NE(nodes, nullptr);
  // The entry holds the offset of the block header; 28 bytes later comes the payload, which opens
  // with the item count, so the first record is at n + 4.
  const std::size_t n = static_cast<std::size_t>(nodes->first) + 28;
  EXPECT_EQ(Get<int32_t>(b, n), 1);
  EXPECT_EQ(Get<double>(b, n + 4 + 0), 1.0);
  // The third argument lies second on disk; four different values make a swap visible.
  EXPECT_EQ(Get<double>(b, n + 4 + 8), 3.0);
  EXPECT_EQ(Get<double>(b, n + 4 + 16), 2.0);
  EXPECT_EQ(Get<double>(b, n + 4 + 24), 4.0);
  EXPECT_EQ(Get<int32_t>(b, n + 4 + 32), -1);
  EXPECT_EQ(nodes->version, 20050908);
  const SBlockTypeEntry* strings = file.GetEntry(109);
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(strings->version, 20060111);
  const std::size_t s = static_cast<std::size_t>(strings->first) + 28 + 4;
  // The text field has 2048 two-byte units: index 2046 is the last character kept and 2047 the
  // terminating zero.
  EXPECT_EQ(Get<char16_t>(b, s + 2 * 2046), u'x');
  EXPECT_EQ(Get<char16_t>(b, s + 2 * 2047), 0);
  // 2047 characters x 2 bytes, without the terminator.
  EXPECT_EQ(Get<int32_t>(b, s + 4096), 4094);
  EXPECT_EQ(Get<int32_t>(b, s + 4100), 5);
}

TEST(ZLDBlockManager, ModelWithoutTransducerPositionsHasNoBlockOfThatType) {
  CTempFolder dir;
  CZLD model;
  ASSERT_TRUE(model.Create(dir.File("none.zld")));
  model.AddPing(0, 0, 0, 0, 0, 0, 0, 0);
  model.Close();
  ASSERT_TRUE(model.Open(dir.File("none.zld"), true));
  EXPECT_EQ(model.GetTransducerPositionCount(), 0);
  // No block at all, rather than one with a count of 0.
  EXPECT_EQ(model.GetFile().GetBlockCount(110), 0);
  EXPECT_EQ(model.GetPingCount(), 1);
}

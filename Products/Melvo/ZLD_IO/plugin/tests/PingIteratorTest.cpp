// The KVD file collection and its ping iterator over files written here, and the rebuild of a
// file's spatial index from its pings.

#include <gtest/gtest.h>

#include "History.h"
#include "KVD.h"
#include "KVDFile.h"
#include "KVDFileCollection.h"
#include "KvdStore.h"
#include "MetaData.h"
#include "Ping.h"
#include "SpatialIndex.h"
#include "TempFolder.h"

using namespace Vyk::KVD2;

namespace {

// Time and x are derived from the ID: ping 2 has time 102, x 502 and its one footprint at x 503,
// while y stays 800. The ID thus tells the tests which ping came back and in what order.
CPing NumberedPing(uint32_t id) {
  CPing p;
  p.SetPingID(id);
  p.SetStatus(0x40000);
  p.SetTimeSeconds(100.0 + id);
  p.SetPosition(CPing::kRaw | CPing::kValidated, 500.0 + id, 800.0, 0.0);
  Footprint f;
  f.beamID = 1;
  f.status = 0x40000;
  p.AddFootprint(f);
  p.SetFootprintPosition(0, 501.0 + id, 800.0, -5.0, false);
  return p;
}

// The validated packet is written for every ping; the two flags only add the TPU and raw packets
// beside it.
struct sPingPlan {
  uint32_t id;
  bool tpu;
  bool raw;
};

// Writes the pings of system 4, transducer 2 with the packets the plan names, and a history
// whose first item starts at `hour` (none when negative).
void WriteFile(const std::string& path, const std::vector<sPingPlan>& plan, int hour = -1, int32_t system = 4) {
  KVDFile file;
  ASSERT_TRUE(file.Open(path, KVDFile::kCreate));
  // The metadata is empty, so the system and transducer numbers come only from the keys of the
  // ping records below.
  ASSERT_TRUE(file.WriteMetaData(MetaData()));
  if (hour >= 0) {
    CHistory history;
    // The item ends half an hour after it starts, on the same day, so only the hour sets the order
    // of files within a collection.
    history.Append(CHistoryItem(1, CVYKTime(2026, 5, 1, hour, 0, 0.0), CVYKTime(2026, 5, 1, hour, 30, 0.0)));
    ASSERT_TRUE(file.WriteHistory(history));
  }
  for (const sPingPlan& p : plan) {
    CPing ping = NumberedPing(p.id);
    if (p.tpu) {
      ping.Tpu().MutableHorizontal() = {0.5f};
      ping.Tpu().MutableVertical() = {0.25f};
    }
    // Each ping gets one raw footprint, whatever the plan says, but a reader sees it only if the
    // raw packet is written too. A raw list of size 1 after reading therefore shows that this
    // packet was joined to its ping.
    ping.RawFootprints().List().push_back(RawFootprint());
    // A ping's packets follow one another in the order validated, TPU, raw, under the same system
    // and transducer. A reader that hands out a ping at its validated packet would not yet have
    // met the other two.
    ASSERT_TRUE(file.AppendPingRecord(system, 2, ping, KVDFile::kPingValidated));
    if (p.tpu) {
      ASSERT_TRUE(file.AppendPingRecord(system, 2, ping, KVDFile::kPingTpu));
    }
    if (p.raw) {
      ASSERT_TRUE(file.AppendPingRecord(system, 2, ping, KVDFile::kPingRaw));
    }
  }
  file.Close();
}

// Runs the iterator to its end and returns the ping IDs in the order received; a second walk needs
// a Reset first. The size lists are optional and get one entry per ping, parallel to the IDs. One
// ping object serves all calls of Next, so an expected size of 0 after a 1 also shows that nothing
// is left over from the ping before.
std::vector<uint32_t> Walk(PingIterator& it, std::vector<std::size_t>* rawSizes = nullptr,
                           std::vector<std::size_t>* tpuSizes = nullptr) {
  std::vector<uint32_t> ids;
  int32_t system = 0, transducer = 0;
  CPing ping;
  while (it.Next(system, transducer, ping)) {
    EXPECT_EQ(system, 4);
    EXPECT_EQ(transducer, 2);
    ids.push_back(ping.GetPingID());
    if (rawSizes) rawSizes->push_back(ping.RawFootprints().List().size());
    if (tpuSizes) tpuSizes->push_back(ping.Tpu().Horizontal().size());
  }
  return ids;
}

}  // namespace

TEST(KVDFileCollection, MissingFileGivesAnEmptyCollection) {
  Vyk::Test::CTempFolder dir;
  KVDFileCollection collection(dir.File("missing.kvd"), true, 450);
  EXPECT_EQ(collection.Size(), 0u);
  IProgress progress;
  PingIterator it(collection, progress);
  EXPECT_FALSE(it.FirstFileHasRaw());
  EXPECT_FALSE(it.FirstFileHasTpu());
  EXPECT_TRUE(Walk(it).empty());
  // With no files the two loaders differ: the spatial indexes report failure, the extents success.
  EXPECT_FALSE(collection.LoadAllSpatialIndexes());
  EXPECT_TRUE(collection.LoadAllExtents());
}

TEST(KVDFileCollection, SortsByStartTimeFilesWithoutHistoryFirst) {
  Vyk::Test::CTempFolder dir;
  WriteFile(dir.File("ten.kvd"), {{1, false, true}}, 10);
  WriteFile(dir.File("nine.kvd"), {{2, false, true}}, 9);
  WriteFile(dir.File("none.kvd"), {{3, false, true}});
  // The paths are passed in neither the expected order nor its reverse, so the order checked below
  // has to come from sorting.
  KVDFileCollection collection({dir.File("ten.kvd"), dir.File("nine.kvd"), dir.File("none.kvd")}, true, false, 450);
  ASSERT_EQ(collection.Size(), 3u);
  EXPECT_EQ(collection.Entry(0).path, dir.File("none.kvd"));
  EXPECT_EQ(collection.Entry(1).path, dir.File("nine.kvd"));
  EXPECT_EQ(collection.Entry(2).path, dir.File("ten.kvd"));
  IProgress progress;
  PingIterator it(collection, progress);
  // The IDs were given as ten = 1, nine = 2 and none = 3, so the sorted files yield 3, 2, 1.
  EXPECT_EQ(Walk(it), (std::vector<uint32_t>{3, 2, 1}));  // in file order
}

// Each case: the packets written per ping, the iterator's options, and the pings handed out
// with their raw and TPU list sizes. Completeness is judged per file and per keys, and a ping
// whose companion packet never comes is still handed out.
TEST(PingIterator, HandsOutEveryPingWithItsPackets) {
  // The last three lists run in parallel: entry i of raw and tpu holds the list sizes expected for
  // the ping in entry i of ids.
  struct sCase {
    const char* name;
    std::vector<sPingPlan> plan;
    bool readRaw, readTpu;
    std::vector<uint32_t> ids;
    std::vector<std::size_t> raw, tpu;
  } cases[] = {
      {"raw data, default options", {{1, false, true}, {2, false, true}}, true, false, {1, 2}, {1, 1}, {0, 0}},
      {"no raw stream: at the validated packet", {{1, false, false}, {2, false, false}}, true, false, {1, 2},
       {0, 0}, {0, 0}},
      {"TPU without raw: at the TPU packet", {{1, true, false}, {2, true, false}}, false, true, {1, 2}, {0, 0}, {1, 1}},
      {"a ping without its TPU packet is not lost", {{1, false, false}, {2, true, false}, {3, false, false}}, false,
       true, {1, 2, 3}, {0, 0, 0}, {0, 1, 0}},
      {"a ping without its raw packet is not lost", {{1, false, true}, {2, false, false}, {3, false, true}}, true,
       false, {1, 2, 3}, {1, 0, 1}, {0, 0, 0}},
      {"TPU and raw", {{1, true, true}, {2, false, true}}, true, true, {1, 2}, {1, 1}, {1, 0}},
  };
  Vyk::Test::CTempFolder dir;
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("case.kvd");
    // Every case writes to the same path, so creating the file has to replace the previous one, or
    // pings of an earlier case would turn up in this walk. The collection and iterator live inside
    // the loop body and are gone before the next write.
    WriteFile(path, c.plan);
    KVDFileCollection collection(path, true, 450);
    ASSERT_EQ(collection.Size(), 1u);
    IProgress progress;
    PingIterator it(collection, progress);
    it.SetOptions(c.readRaw, c.readTpu, true);
    std::vector<std::size_t> raw, tpu;
    // In the case of the missing TPU packets, ping 2 alone gives the file a TPU stream. Pings 1
    // and 3 have none of their own, yet the walk must return 1, 2, 3 with TPU sizes 0, 1, 0.
    EXPECT_EQ(Walk(it, &raw, &tpu), c.ids);
    EXPECT_EQ(raw, c.raw);
    EXPECT_EQ(tpu, c.tpu);
  }
}

// Completeness by the file's own streams: the first file has no raw data, the second has.
TEST(PingIterator, JudgesEachFileByItsOwnStreams) {
  Vyk::Test::CTempFolder dir;
  // The hours 8 and 9 put the file without raw data first, which fixes the order of the expected
  // IDs and sizes.
  WriteFile(dir.File("a.kvd"), {{1, false, false}}, 8);
  WriteFile(dir.File("b.kvd"), {{2, false, true}, {3, false, true}}, 9);
  KVDFileCollection collection({dir.File("a.kvd"), dir.File("b.kvd")}, true, false, 450);
  IProgress progress;
  PingIterator it(collection, progress);
  std::vector<std::size_t> raw;
  EXPECT_EQ(Walk(it, &raw), (std::vector<uint32_t>{1, 2, 3}));
  // No options are set here, so this also relies on raw data being read by default. Ping 1 comes
  // with an empty raw list, and the pings of the second file still get theirs.
  EXPECT_EQ(raw, (std::vector<std::size_t>{0, 1, 1}));
}

TEST(PingIterator, SystemFilterAndProgress) {
  Vyk::Test::CTempFolder dir;
  WriteFile(dir.File("a.kvd"), {{1, false, true}, {2, false, true}});
  KVDFileCollection collection(dir.File("a.kvd"), true, 450);
  struct sProgress : IProgress {
    bool Update(ProgressInfo info) override {
      fractions.push_back(info.fraction);
      return true;
    }
    std::vector<double> fractions;
  } progress;
  PingIterator it(collection, progress);
  // All pings belong to system 4, so this filter lets none through, yet the progress must still
  // end at 1.0.
  it.SetSystemFilter(7);
  EXPECT_TRUE(Walk(it).empty());
  ASSERT_FALSE(progress.fractions.empty());
  EXPECT_DOUBLE_EQ(progress.fractions.back(), 1.0);
  it.SetSystemFilter(std::vector<int32_t>{4, 7});
  // The first walk has used up the iterator, so it must go back to the start before the new filter
  // can find anything.
  it.Reset();
  EXPECT_EQ(Walk(it), (std::vector<uint32_t>{1, 2}));
}

TEST(RebuildSpatialIndex, WritesExtentsAndIndexFromThePings) {
  Vyk::Test::CTempFolder dir;
  const std::string path = dir.File("line.kvd");
  WriteFile(path, {{1, false, true}, {2, false, true}, {3, false, true}});
  {
    // The block ends the read access before the rebuild opens the same file.
    KVDFile file;
    ASSERT_TRUE(file.Open(path, KVDFile::kRead));
    EXPECT_FALSE(file.HasSpatialIndex());
  }
  ASSERT_TRUE(RebuildSpatialIndex(path));
  EXPECT_FALSE(RebuildSpatialIndex(dir.File("missing.kvd")));
  KVDFileCollection collection(path, true, 450);
  ASSERT_TRUE(collection.LoadAllSpatialIndexes());
  ASSERT_TRUE(collection.LoadAllExtents());
  // Three pings with one footprint each.
  EXPECT_EQ(collection.GetTotalFootprintCount(), 3);
  const auto rect = collection.GetExtentRect(KVDFileCollection::BoxKind::Raw);
  // The comparison needs pings that differ in x: their positions run from 501 to 503 and the
  // footprints from 502 to 504, while y is 800 throughout.
  EXPECT_GT(rect[2], rect[0]);
}

// The current validated ping can be written back in place.
TEST(PingIterator, RewritesTheCurrentPing) {
  Vyk::Test::CTempFolder dir;
  const std::string path = dir.File("a.kvd");
  WriteFile(path, {{1, false, true}, {2, false, true}});
  {
    // The second argument is false here, unlike in the tests that only read, since this collection
    // writes to its file. The block closes it before the file is opened again for checking.
    KVDFileCollection collection(path, false, 450);
    IProgress progress;
    PingIterator it(collection, progress);
    int32_t system, transducer;
    CPing ping;
    ASSERT_TRUE(it.Next(system, transducer, ping));
    // The second call makes ping 2 the current one, and the rewrite applies to the ping handed out
    // last.
    ASSERT_TRUE(it.Next(system, transducer, ping));
    ping.SetStatus(0x10000);
    EXPECT_TRUE(it.RewriteCurrentPing(ping));
  }
  KVDFileCollection collection(path, true, 450);
  IProgress progress;
  PingIterator it(collection, progress);
  int32_t system, transducer;
  CPing ping;
  ASSERT_TRUE(it.Next(system, transducer, ping));
  // Ping 1 must keep its old status: a rewrite at the wrong record would show here or in the ID of
  // the next ping.
  EXPECT_EQ(ping.GetStatus(), 0x40000u);
  ASSERT_TRUE(it.Next(system, transducer, ping));
  EXPECT_EQ(ping.GetPingID(), 2u);
  EXPECT_EQ(ping.GetStatus(), 0x10000u);
}

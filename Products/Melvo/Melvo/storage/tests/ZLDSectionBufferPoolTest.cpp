// The process-wide pool of section-buffer slabs: its bound and reuse, models that take their
// buffers from slabs a closed model left (dirty ones included), and many threads opening and
// closing models of one file at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "ZLD.h"
#include "ZLDIterator.h"
#include "ZLDSectionBufferPool.h"

using namespace VYK::ZLD2;

namespace {

constexpr std::size_t kStride = 4096;

// A pool of its own: the bound, the choice by stride, trimming.
TEST(ZLDSectionBufferPool, KeepsReleasedSlabsWithinItsLimit) {
  CZLDSectionBufferPool pool(3 * 4 * kStride);  // three slabs of four buffers
  std::vector<CZLDSectionBufferPool::SSlab> slabs;
  for (int i = 0; i < 5; ++i) slabs.push_back(pool.Acquire(kStride, 4));
  EXPECT_EQ(pool.GetStatistics().mapped, 5u);
  for (const auto& slab : slabs) {
    EXPECT_EQ(slab.count, 4u);
    EXPECT_EQ(slab.bytes, 4 * kStride);
    std::memset(slab.base, 0x5a, slab.bytes);  // the memory is there to use
  }
  for (const auto& slab : slabs) pool.Release(slab);
  auto stats = pool.GetStatistics();
  EXPECT_EQ(stats.heldSlabs, 3u);
  EXPECT_EQ(stats.heldBytes, 3 * 4 * kStride);
  EXPECT_EQ(stats.unmapped, 2u);  // beyond the limit: unmapped at once

  // A slab of the stride comes back from the pool, the most recently released first, with what
  // its last user left; another stride is mapped afresh and zeroed.
  const auto again = pool.Acquire(kStride, 16);
  EXPECT_EQ(again.base, slabs[2].base);
  EXPECT_EQ(again.count, 4u) << "a pooled slab keeps its own number of buffers";
  EXPECT_EQ(again.base[0], 0x5a);
  const auto other = pool.Acquire(2 * kStride, 2);
  EXPECT_EQ(other.base[2 * kStride * 2 - 1], 0);
  stats = pool.GetStatistics();
  EXPECT_EQ(stats.reused, 1u);
  EXPECT_EQ(stats.mapped, 6u);
  EXPECT_EQ(stats.heldSlabs, 2u);
  pool.Release(again);
  pool.Release(other);  // would pass the limit: unmapped
  EXPECT_EQ(pool.GetStatistics().heldBytes, 3 * 4 * kStride);

  // Lowering the limit unmaps what no longer fits; Trim empties the pool.
  pool.SetLimit(4 * kStride);
  EXPECT_EQ(pool.GetStatistics().heldSlabs, 1u);
  pool.Trim();
  EXPECT_EQ(pool.GetStatistics().heldBytes, 0u);
  pool.SetLimit(0);
  pool.Release(pool.Acquire(kStride, 1));
  EXPECT_EQ(pool.GetStatistics().heldSlabs, 0u) << "a pool with limit 0 keeps nothing";
}

TEST(ZLDSectionBufferPool, DefaultLimitFollowsTheMachinesMemory) {
  const std::size_t limit = CZLDSectionBufferPool::DefaultLimitBytes();
  EXPECT_GE(limit, CZLDSectionBufferPool::kSmallestDefaultLimit);
  EXPECT_LE(limit, CZLDSectionBufferPool::kLargestDefaultLimit);
  EXPECT_EQ(CZLDSectionBufferPool::Instance().GetLimit(), limit);
}

// Soundings of a small model spread over many sections, with a cache of a few sections, so
// buffers are released and reused during the build and the reads.
constexpr int kSectionSize = 40;
constexpr int kSoundings = 3000;

void BuildModel(const std::string& path) {
  CZLD model;
  ASSERT_TRUE(model.Create(path, 5000.0, kSectionSize));
  model.SetCacheLimit(3);
  for (int i = 0; i < kSoundings; ++i) {
    const uint32_t tpe = static_cast<uint32_t>(i % 97) << 16 | static_cast<uint32_t>(i % 89);
    ASSERT_TRUE(model.AddSounding((i * 7919) % 9973 * 0.5, (i * 104729) % 7717 * 0.25, -10.0 - i * 0.001, &tpe, i,
                                  i % 250, i * 3, i % 5 == 0 ? 0x0200 : 0));
  }
  // Flags and heights changed on soundings already written back.
  CZLDIterator it(model);
  SZLDSounding s;
  std::vector<std::pair<int32_t, int>> every7;
  int n = 0;
  for (bool more = it.First(s); more; more = it.Next(s), ++n)
    if (n % 7 == 0) every7.emplace_back(s.sectionId, s.index);
  for (auto [section, index] : every7) {
    ASSERT_TRUE(model.SetFlags(section, index, 0x0001));
    ASSERT_TRUE(model.SetHeight(section, index, true, 0.25));
  }
  ASSERT_TRUE(model.Close());
}

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Every sounding, as text, in pass order.
std::string Dump(const std::string& path) {
  CZLD model;
  EXPECT_TRUE(model.Open(path, true));
  model.SetCacheLimit(2);
  CZLDIterator it(model);
  SZLDSounding s;
  std::string out;
  char line[200];
  for (bool more = it.First(s); more; more = it.Next(s)) {
    std::snprintf(line, sizeof line, "%d %d %a %a %a %a %a %a %d %d %d %d\n", s.sectionId, s.index, s.x, s.y,
                  s.storedHeight, s.height, s.tpeH, s.tpeV, s.ping, s.beam, s.attribute, s.flags);
    out += line;
  }
  return out;
}

// The pool filled with slabs of the model's buffer size whose every byte is 0xA5: a model built
// and read from them writes the same bytes and reads the same soundings as one whose buffers
// are fresh, zeroed memory. (Nothing of the model reads a buffer byte it did not fill first.)
TEST(ZLDSectionBufferPool, DirtySlabsBehaveAsFreshOnes) {
  Vyk::Test::CTempFolder folder("pooltest");
  CZLDSectionBufferPool& pool = CZLDSectionBufferPool::Instance();
  const std::size_t limit = pool.GetLimit();

  pool.SetLimit(0);  // nothing kept: every slab is a fresh mapping
  const std::string fresh = folder.File("fresh.zld");
  BuildModel(fresh);
  const std::string freshDump = Dump(fresh);
  EXPECT_EQ(std::count(freshDump.begin(), freshDump.end(), '\n'), kSoundings);

  pool.SetLimit(limit);
  const std::size_t stride = (kBlockHeaderSize + 4 + std::size_t{30} * kSectionSize + 63) / 64 * 64;
  std::vector<CZLDSectionBufferPool::SSlab> dirty;
  for (int i = 0; i < 4; ++i) {
    dirty.push_back(pool.Acquire(stride, 4));
    std::memset(dirty.back().base, 0xA5, dirty.back().bytes);
  }
  for (const auto& slab : dirty) pool.Release(slab);
  const auto before = pool.GetStatistics();
  const std::string reused = folder.File("reused.zld");
  BuildModel(reused);
  EXPECT_GT(pool.GetStatistics().reused, before.reused) << "the model took the dirty slabs";
  EXPECT_TRUE(FileBytes(reused) == FileBytes(fresh));
  EXPECT_EQ(Dump(reused), freshDump);
}

// Closing a model hands its slabs to the pool and the next model takes them: nothing is mapped
// for a second pass.
TEST(ZLDSectionBufferPool, ModelsReuseTheSlabsOfClosedModels) {
  Vyk::Test::CTempFolder folder("pooltest");
  const std::string path = folder.File("survey.zld");
  BuildModel(path);
  CZLDSectionBufferPool& pool = CZLDSectionBufferPool::Instance();
  const std::string first = Dump(path);
  const auto before = pool.GetStatistics();
  EXPECT_GT(before.heldSlabs, 0u);
  EXPECT_EQ(Dump(path), first);
  const auto after = pool.GetStatistics();
  EXPECT_EQ(after.mapped, before.mapped);
  EXPECT_GT(after.reused, before.reused);
}

// Many threads opening, passing over and closing models of one file at once, all through the
// one pool, each time with a small limit that keeps the pool at its bound: every pass reads the
// same soundings.
TEST(ZLDSectionBufferPool, ConcurrentModelsReadCorrectData) {
  Vyk::Test::CTempFolder folder("pooltest");
  const std::string path = folder.File("survey.zld");
  BuildModel(path);
  const std::string expected = Dump(path);
  CZLDSectionBufferPool& pool = CZLDSectionBufferPool::Instance();
  const std::size_t limit = pool.GetLimit();
  pool.SetLimit(std::size_t{1} << 20);  // about 40 slabs of this model: the bound is reached
  constexpr int kThreads = 12, kPasses = 6;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int pass = 0; pass < kPasses; ++pass)
        if (Dump(path) != expected) ++mismatches[t];
    });
  for (auto& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  EXPECT_LE(pool.GetStatistics().heldBytes, std::size_t{1} << 20);
  pool.SetLimit(limit);
}

}  // namespace

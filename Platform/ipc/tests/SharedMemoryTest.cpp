/*
 * Exercises CSharedMemory and SanitiseName across real processes. Tests fork children with
 * RunChild, which report through the exit status that WaitChild returns, so checks inside a child
 * are return codes rather than gtest assertions. Segments get their names from UniqueName and
 * mostly hold a Counter reached through At. Where the order of events matters, Gate objects hold
 * one side back until the other has attached or finished. NameExists then shows whether a segment
 * outlived its users.
 */
#include "SharedMemory.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

using namespace Vyk::Ipc;
using namespace Vyk::Ipc::Test;

namespace {

// Contents of the test segments, read and written by several processes at the same address
// offsets, so it holds plain integers and no pointers.
struct Counter {
  int64_t value;
  int32_t creators;
};

// Sets value alone; creators keeps whatever the new segment holds.
CSharedMemory::Initialiser SetValue(int64_t v) {
  return [v](void* p) { static_cast<Counter*>(p)->value = v; };
}

Counter& At(CSharedMemory& m) { return *static_cast<Counter*>(m.Data()); }

}  // namespace

TEST(SanitiseName, MakesOneLeadingSlashAndNoOther) {
  struct Case {
    const char* in;
    const char* out;
  };
  // One leading slash is dropped before the rest is converted, so "//a" keeps its second slash as
  // an underscore. Backslashes pass through unchanged.
  const std::vector<Case> cases = {
      {"VYK_Unit_Shared", "/VYK_Unit_Shared"},
      {"/VYK_Unit_Shared", "/VYK_Unit_Shared"},
      {"Global/Console/Settings", "/Global_Console_Settings"},
      {"//a", "/_a"},
      {"Global\\Console_Global_Settings", "/Global\\Console_Global_Settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(SanitiseName(c.in), c.out);
  }
  // Names that are empty or just dots once the slash is gone are refused, as is one of 256
  // characters.
  for (const std::string& bad : std::vector<std::string>{"", "/", ".", "/..", std::string(256, 'a')}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(SanitiseName(bad), Error);
  }
  // The limit of 255 applies without the slash, so the longest result has 256 characters.
  EXPECT_EQ(SanitiseName(std::string(255, 'a')).size(), 256u);
}

TEST(SharedMemory, ContentsAreSharedWithAnotherProcessAndRemovedAfterTheLast) {
  std::string name = UniqueName("share");
  {
    CSharedMemory mine(name, sizeof(Counter), SetValue(42));
    EXPECT_TRUE(mine.Created());
    EXPECT_EQ(mine.Name(), name);
    pid_t child = RunChild([&] {
      CSharedMemory theirs(name, sizeof(Counter), SetValue(-1));  // not run: it exists
      // Each failing check has its own exit code, so the parent's failure message tells which one
      // it was.
      if (theirs.Created()) return 1;
      if (At(theirs).value != 42) return 2;
      // The parent, the segment this child inherited by fork(), and its own attachment.
      if (theirs.AttachCount() != 3) return 3;
      // The guard is declared after theirs and so unlocks before theirs detaches.
      std::lock_guard<CSharedMemory> guard(theirs);
      At(theirs).value = 7;
      return 0;
    });
    EXPECT_EQ(WaitChild(child), 0);
    EXPECT_EQ(At(mine).value, 7);
    EXPECT_EQ(mine.AttachCount(), 1u);
    EXPECT_TRUE(NameExists(name));
  }
  // The block above ended the last attachment, which must remove the name.
  EXPECT_FALSE(NameExists(name));
  // A new opener starts from fresh contents.
  CSharedMemory again(name, sizeof(Counter), SetValue(5));
  EXPECT_TRUE(again.Created());
  EXPECT_EQ(At(again).value, 5);
}

TEST(SharedMemory, CreatorLeavingFirstKeepsItForTheOthers) {
  std::string name = UniqueName("creator");
  Gate created, release;
  pid_t child = RunChild([&] {
    CSharedMemory m(name, sizeof(Counter), SetValue(11));
    created.Signal();
    release.Wait();
    return m.Created() ? 0 : 1;
  });
  // Waits until the child has created the segment; otherwise the parent could become the creator
  // itself.
  ASSERT_EQ(created.Collect(1), 1);
  auto opener = std::make_unique<CSharedMemory>(name, sizeof(Counter));
  EXPECT_FALSE(opener->Created());
  // The child now returns and detaches while the parent is still attached.
  release.Open();
  EXPECT_EQ(WaitChild(child), 0);
  EXPECT_TRUE(NameExists(name));
  EXPECT_EQ(At(*opener).value, 11);
  EXPECT_EQ(opener->AttachCount(), 1u);
  opener.reset();
  EXPECT_FALSE(NameExists(name));
}

TEST(SharedMemory, ProcessThatDiedAttachedIsNotCounted) {
  std::string name = UniqueName("dead");
  CSharedMemory mine(name, sizeof(Counter));
  pid_t child = RunChild([&] {
    new CSharedMemory(name, sizeof(Counter));  // never detached
    // SIGKILL cannot be caught, so no destructor or exit handler can lower the count. WaitChild
    // reports death by a signal as its negative number.
    raise(SIGKILL);
    return 0;
  });
  EXPECT_EQ(WaitChild(child), -SIGKILL);
  EXPECT_EQ(mine.AttachCount(), 1u);
}

TEST(SharedMemory, LockLeftByADeadProcessIsRecovered) {
  std::string name = UniqueName("robust");
  CSharedMemory mine(name, sizeof(Counter), SetValue(1));
  pid_t child = RunChild([&] {
    CSharedMemory theirs(name, sizeof(Counter));
    theirs.Lock();
    At(theirs).value = 2;
    // _exit runs no destructors, so theirs neither unlocks nor detaches.
    _exit(0);  // still holding the lock
    return 0;
  });
  EXPECT_EQ(WaitChild(child), 0);
  mine.Lock();
  EXPECT_TRUE(mine.LastLockRecovered());
  // Recovery hands over the lock with the dead process's half-done changes kept, not rolled back.
  EXPECT_EQ(At(mine).value, 2);
  mine.Unlock();
  // The recovered flag describes the latest Lock(), so a second, ordinary one must clear it.
  mine.Lock();
  EXPECT_FALSE(mine.LastLockRecovered());
  mine.Unlock();
}

TEST(SharedMemory, ManyProcessesRacingToCreateShareOneSegment) {
  std::string name = UniqueName("race");
  constexpr int kChildren = 12;
  constexpr int kIncrements = 2000;
  Gate start, done, release;
  std::vector<pid_t> children;
  for (int i = 0; i < kChildren; ++i) {
    children.push_back(RunChild([&] {
      // Children wait here until every one has been forked, so that their constructors compete to
      // create the segment.
      start.Wait();
      CSharedMemory m(name, sizeof(Counter));
      for (int k = 0; k < kIncrements; ++k) {
        std::lock_guard<CSharedMemory> guard(m);
        At(m).value += 1;
      }
      // Each child that believes it created the segment adds one, so two winners would show up as
      // creators == 2.
      if (m.Created()) {
        std::lock_guard<CSharedMemory> guard(m);
        At(m).creators += 1;
      }
      // Signals while still attached, then waits, so that the parent can count all the children at
      // once.
      done.Signal();
      release.Wait();
      return 0;
    }));
  }
  start.Open();
  ASSERT_EQ(done.Collect(kChildren), kChildren);
  {
    CSharedMemory m(name, sizeof(Counter));
    EXPECT_FALSE(m.Created());
    // 12 children times 2000 increments give 24000; a lost update or a second segment would give
    // less. The sum also relies on a new segment starting at zero.
    EXPECT_EQ(At(m).value, int64_t{kChildren} * kIncrements);
    EXPECT_EQ(At(m).creators, 1);
    // The 12 waiting children and the parent make 13.
    EXPECT_EQ(m.AttachCount(), size_t{kChildren} + 1);
    release.Open();
    for (pid_t c : children) EXPECT_EQ(WaitChild(c), 0);
    EXPECT_EQ(m.AttachCount(), 1u);
  }
  EXPECT_FALSE(NameExists(name));
}

TEST(SharedMemory, OpeningWithAnotherSizeIsRefused) {
  std::string name = UniqueName("size");
  CSharedMemory m(name, 64);
  try {
    CSharedMemory other(name, 128);
    FAIL() << "opened with another size";
  } catch (const Error& e) {
    // The error text must name the segment.
    EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
  }
  // The refused opener must not stay behind in the count.
  EXPECT_EQ(m.AttachCount(), 1u);
}

TEST(SharedMemory, ForkedChildCountsAsAttached) {
  std::string name = UniqueName("fork");
  CSharedMemory m(name, sizeof(Counter));
  // The child opens nothing itself; the mapping inherited through fork() makes the count 2,
  // returned as the exit status.
  pid_t child = RunChild([&] { return static_cast<int>(m.AttachCount()); });
  EXPECT_EQ(WaitChild(child), 2);
  EXPECT_EQ(m.AttachCount(), 1u);
}

TEST(SharedMemory, InitialiserThatThrowsLeavesNoSegment) {
  std::string name = UniqueName("initfail");
  EXPECT_THROW(CSharedMemory(name, 8, [](void*) { throw Error("no"); }), Error);
  // The name must be gone after the failure, or a later opener would find a segment that was never
  // initialised.
  EXPECT_FALSE(NameExists(name));
}

/*
 * Tests events and reader/writer locks across real process boundaries. Forked children open the
 * same name as the parent and report through their exit codes, where 0 means success. Where the
 * parent must know how far a child has got, a pipe gate carries a byte back to it.
 */
#include "NamedEvent.h"
#include "SharedRwLock.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace Vyk::Ipc;
using namespace Vyk::Ipc::Test;
using namespace std::chrono_literals;

TEST(NamedEvent, ManualResetReleasesEveryWaitingProcessAndStaysSet) {
  std::string name = UniqueName("manual");
  CNamedEvent event(name, true, false);
  std::vector<pid_t> children;
  for (int i = 0; i < 3; ++i)
    children.push_back(RunChild([&] {
      CNamedEvent theirs(name, false, false);  // kind and state come from the creator
      return theirs.Wait(10s) ? 0 : 1;
    }));
  // Gives the children time to block first; a late one still passes, because the flag stays up.
  std::this_thread::sleep_for(50ms);
  event.Set();
  for (pid_t c : children) EXPECT_EQ(WaitChild(c), 0);
  EXPECT_TRUE(event.IsSet());
  EXPECT_TRUE(event.Wait(0ms));
  event.Reset();
  EXPECT_FALSE(event.IsSet());
}

TEST(NamedEvent, AutoResetLetsOneWaiterThroughPerSet) {
  std::string name = UniqueName("auto");
  CNamedEvent event(name, false, false);
  EXPECT_FALSE(event.ManualReset());
  Gate ready;
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i)
    children.push_back(RunChild([&] {
      // Asks for manual reset, but the existing event stays auto-reset; otherwise one Set() would
      // release both children.
      CNamedEvent theirs(name, true, false);
      ready.Signal();
      return theirs.Wait(1500ms) ? 0 : 1;
    }));
  ASSERT_EQ(ready.Collect(2), 2);
  std::this_thread::sleep_for(50ms);
  event.Set();
  int released = 0;
  // The child that consumes the flag exits with 0, the other runs out its 1500 ms and exits with
  // 1, so the sum is 1.
  for (pid_t c : children) released += WaitChild(c) == 0 ? 1 : 0;
  EXPECT_EQ(released, 1);
  EXPECT_FALSE(event.IsSet());
}

TEST(NamedEvent, WaitTimesOutAndInitialStateHolds) {
  CNamedEvent unset(UniqueName("timeout"), true, false);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(unset.Wait(60ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);

  CNamedEvent set(UniqueName("initial"), false, true);
  // The flag is already up, so this returns without sleeping even though the deadline is now.
  EXPECT_TRUE(set.Wait(0ms));
  EXPECT_FALSE(set.Wait(0ms));  // auto-reset: consumed by the first wait
}

TEST(SharedRwLock, WriterInAnotherProcessExcludesReaders) {
  std::string name = UniqueName("rw");
  CSharedRwLock lock(name);
  Gate held, release;
  pid_t child = RunChild([&] {
    CSharedRwLock theirs(name);
    theirs.lock();
    held.Signal();
    // Keeps the write lock held until the parent has made its failing attempts.
    release.Wait();
    theirs.unlock();
    return 0;
  });
  ASSERT_EQ(held.Collect(1), 1);
  EXPECT_FALSE(lock.try_lock_shared());
  EXPECT_FALSE(lock.try_lock());
  release.Open();
  EXPECT_EQ(WaitChild(child), 0);
  EXPECT_TRUE(lock.try_lock_shared());
  EXPECT_TRUE(lock.try_lock_shared());  // readers share
  EXPECT_FALSE(lock.try_lock());
  // One unlock for each read lock taken above; with one left over, the try_lock() below would
  // fail.
  lock.unlock_shared();
  lock.unlock_shared();
  EXPECT_TRUE(lock.try_lock());
  lock.unlock();
}

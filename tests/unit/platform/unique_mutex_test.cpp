/*
 * Tests CreateUniqueMutex, a lock on a file that one holder has at a time. While the first
 * UniqueMutex lives, a second attempt is not Created, and replacing the first frees the lock. The
 * lock ends with the process that holds it, so a killed holder does not block the next one. A lock
 * file that cannot be made gives an error, unlike a lock that is merely taken.
 */
#include "platform/unique_mutex.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace tunevale {
namespace {

using namespace std::chrono_literals;

TEST(UniqueMutex, OnlyOneHolderAtATime) {
  test::TempDir dir;
  const std::string lock = dir.Path("Global-x.lock");
  UniqueMutex first = CreateUniqueMutex(lock);
  EXPECT_TRUE(first.Created());
  EXPECT_FALSE(CreateUniqueMutex(lock).Created());
  // Assigning an empty UniqueMutex releases the lock the first one held.
  first = UniqueMutex();
  EXPECT_TRUE(CreateUniqueMutex(lock).Created());
}

TEST(UniqueMutex, AKilledHolderLeavesNoStaleLock) {
  test::TempDir dir;
  const std::string lock = dir.Path("Global-y.lock");
  // Another process takes the lock the same way and is then killed.
  test::ChildProcess holder({"python3", "-c",
                             "import fcntl, sys, time\n"
                             "f = open(sys.argv[1], 'w')\n"
                             "fcntl.flock(f, fcntl.LOCK_EX)\n"
                             "print('held', flush=True)\n"
                             "time.sleep(60)\n",
                             lock});
  // The child prints held only after flock returns, so the check below finds the lock taken.
  ASSERT_TRUE(holder.WaitForOutput("held", 10s));
  EXPECT_FALSE(CreateUniqueMutex(lock).Created());
  holder.Signal(SIGKILL);
  // Once the killed process has been reaped, its lock is gone, even though the lock file is still
  // there.
  holder.Wait(10s);
  EXPECT_TRUE(CreateUniqueMutex(lock).Created());
}

// Neither the role nor "someone else has it": either would let two processes run one queue.
TEST(UniqueMutex, ALockFileThatCannotBeMadeIsAnError) {
  const UniqueMutex mutex = CreateUniqueMutex("/nonexistent-folder/x.lock");
  EXPECT_FALSE(mutex.Created());
  EXPECT_NE(mutex.Error().find("cannot make the lock file /nonexistent-folder/x.lock"),
            std::string::npos)
      << mutex.Error();
  test::TempDir dir;
  // A lock that could be made has an empty error, which tells it apart from the failure above.
  EXPECT_TRUE(CreateUniqueMutex(dir.Path("x.lock")).Error().empty());
}

}  // namespace
}  // namespace tunevale

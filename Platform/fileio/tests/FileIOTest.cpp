#include "FileIO.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "TempFolder.h"

using namespace Vyk::FileIO;

TEST(FileIO, WholeTransfersEndOfFileAndTheSystemsReason) {
  Vyk::Test::CTempFolder dir("fileio");
  const std::string path = dir.File("data.bin");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  std::vector<uint8_t> out(1 << 20);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(WriteAt(fd, out.data(), out.size(), 100), 0);

  std::vector<uint8_t> in(out.size());
  EXPECT_EQ(ReadAt(fd, in.data(), in.size(), 100), 0);
  EXPECT_EQ(in, out);
  // One byte past the end: the read says the file ends early, not an error number.
  EXPECT_EQ(ReadAt(fd, in.data(), in.size(), 101), kEndOfFile);
  EXPECT_EQ(Reason(kEndOfFile), "the file ends early");
  ::close(fd);

  // A write on a descriptor opened for reading keeps the system's reason.
  const int ro = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(ro, 0);
  EXPECT_EQ(WriteAt(ro, out.data(), 10, 0), EBADF);
  EXPECT_EQ(Reason(EBADF), "Bad file descriptor");
  ::close(ro);
}

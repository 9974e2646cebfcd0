// What keeps a surveyor's data safe: the 16-bit sounding index, write failures that reach the
// caller, a create over an existing survey that keeps the old file until the new one is saved,
// damaged headers and odd files refused with a clear reason.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>

#include "FileException.h"
#include "UserInterface.h"
#include "ZLD.h"
#include "ZLDIterator.h"
#include "ZLDPointSplitter.h"
#include "ZLDTestSupport.h"

using namespace VYK::ZLD2;
using namespace ZLDTest;

namespace {

constexpr std::size_t kModelPayload = 1436;  // the model header's payload in a created file

// Runs body in a forked child and returns its exit status (body's result, or 100 + signal).
// A child keeps the test free to change process limits and to stop without cleaning up.
int InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A survey of n soundings on a 10 x 10 grid of points around (1000, 2000).
void Fill(CZLD& model, int n) {
  for (int i = 0; i < n; ++i) model.AddSounding(1000.0 + (i % 10), 2000.0 + (i / 10 % 10), -5.0 - i * 0.001, 0);
}

std::string MakeSurvey(const CTempFolder& dir, const std::string& name, int soundings) {
  const std::string path = dir.File(name);
  CZLD model;
  EXPECT_TRUE(model.Create(path));
  Fill(model, soundings);
  EXPECT_TRUE(model.Close());
  return path;
}

int64_t PassCount(CZLD& model) {
  CZLDIterator it(model);
  SZLDSounding s;
  int64_t n = 0;
  for (bool more = it.First(s); more; more = it.Next(s)) ++n;
  return n;
}

bool OnlyFile(const CTempFolder& dir, const std::string& name) {
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
    ++files;
    if (e.path().filename() != name) return false;
  }
  return files == 1;
}

}  // namespace

// A section addresses 65536 soundings (index 0..65535): the largest section size works to its
// last index, one more is refused on Create and is a damaged header in a file.
TEST(ZLDSafety, SectionOf65536SoundingsIsAddressedToItsLastIndex) {
  CTempFolder dir;
  const std::string path = dir.File("wide.zld");
  {
    CZLD model;
    ASSERT_TRUE(model.Create(path, 5000.0, 65536));
    for (int i = 0; i < 65537; ++i) ASSERT_TRUE(model.AddSounding(100.0 + i * 1e-3, 200.0, -1.0 - i, 0));
    EXPECT_EQ(model.GetSectionCount(), 2);  // the 65537th went to a child
    ASSERT_TRUE(model.Close());
  }
  CZLD model;
  ASSERT_TRUE(model.Open(path, false));
  CZLDIterator it(model);
  SZLDSounding s, last;
  int64_t inRoot = 0;
  for (bool more = it.First(s); more; more = it.Next(s))
    if (s.sectionId == 0) {
      ++inRoot;
      last = s;
    }
  EXPECT_EQ(inRoot, 65536);
  EXPECT_EQ(last.index, 65535);
  EXPECT_EQ(last.height, -65536.0);
  // Written back through (section id, index), the flags land on that sounding and no other.
  ASSERT_TRUE(model.SetFlags(0, last.index, 0x0001));
  uint16_t flags = 0;
  ASSERT_TRUE(model.GetFlags(0, 0, flags));
  EXPECT_EQ(flags, 0);
  ASSERT_TRUE(model.GetSounding(0, 65535, s));
  EXPECT_EQ(s.flags, 1);
  EXPECT_EQ(s.height, -65536.0);
  EXPECT_FALSE(model.GetSounding(0, 65536, s));
  // The point splitter hands out the same address.
  ZLDPointSplitter splitter(model);
  splitter.Gather(CRealRectPosUp(0.0, 300.0, 200.0, 100.0), 1000, false);
  uint16_t largest = 0;
  splitter.Split();
  for (std::size_t l = 0; l < splitter.GetLeafCount(); ++l)
    for (const ZLDPoint& p : splitter.GetLeaf(l))
      if (p.sectionId == 0 && p.index > largest) largest = p.index;
  EXPECT_EQ(largest, 65535);
  ASSERT_TRUE(model.Close());

  CZLD refused;
  EXPECT_FALSE(refused.Create(dir.File("wider.zld"), 5000.0, 65537));
  EXPECT_NE(refused.GetLastError().find("section size 65537"), std::string::npos) << refused.GetLastError();
  EXPECT_FALSE(std::filesystem::exists(dir.File("wider.zld")));

  std::vector<uint8_t> bytes = ReadBytes(path);
  Put<int32_t>(bytes, kModelPayload + 8, 65537);
  WriteBytes(path, bytes);
  CZLD damaged;
  try {
    damaged.Open(path, true);
    FAIL() << "a section size of 65537 opened";
  } catch (const Vyk::File::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("section size 65537"), std::string::npos) << e.what();
  }
}

namespace {

// In a child: creates a model at path with soundings and a ping, lowers the file size limit
// below their blocks and closes. 0 when Close failed and both its error and the one message
// shown through the user-interface callback name the file and the system's reason.
int SaveFailsInChild(const std::string& path, int soundings) {
  return InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    Vyk::Ui::CRecordingUserInterface ui;
    Vyk::Ui::CScopedUserInterface scope(ui);
    CZLD model;
    if (!model.Create(path)) return 1;
    Fill(model, soundings);
    model.AddPing(0, 0, 1, 2, 3.0, 0.5, 0, 10);
    const rlimit limit{4096, 4096};  // the header fits, the section and ping blocks do not
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    if (model.Close()) return 3;
    const std::string error = model.GetLastError();
    if (error.find(path) == std::string::npos || error.find("File too large") == std::string::npos) return 4;
    const auto shown = ui.Messages();
    if (shown.size() != 1 || shown[0].kind != Vyk::Ui::MessageKind::Error) return 5;
    if (shown[0].text.find(path) == std::string::npos || shown[0].text.find("File too large") == std::string::npos)
      return 6;
    return 0;
  });
}

}  // namespace

// A write that fails at the save (offsets past RLIMIT_FSIZE give EFBIG, as a full disk gives
// ENOSPC) is returned by Close, reported through the user-interface callback and names the
// file and the system's reason.
TEST(ZLDSafety, FailedWriteAtCloseReachesTheCaller) {
  CTempFolder dir;
  EXPECT_EQ(SaveFailsInChild(dir.File("full.zld"), 3000), 0);
}

// Creating over an existing survey builds the new one beside it: the old file stays byte for
// byte until the new one is saved, whether the create is interrupted (the process ends) or its
// save fails; a successful save replaces it, keeping its permissions.
TEST(ZLDSafety, CreateOverAnExistingSurveyKeepsItUntilTheNewOneIsSaved) {
  CTempFolder dir;
  const std::string path = MakeSurvey(dir, "survey.zld", 2000);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const std::vector<uint8_t> old = ReadBytes(path);

  // Interrupted halfway: the process ends between the soundings and the save.
  EXPECT_EQ(InChild([&] {
              CZLD model;
              if (!model.Create(path)) return 1;
              Fill(model, 500);
              if (!model.FlushBlocks()) return 2;
              ::_exit(0);
              return 0;
            }),
            0);
  EXPECT_EQ(ReadBytes(path), old);
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    if (e.path().filename() != "survey.zld") std::filesystem::remove(e.path());  // what the crash left

  // The save fails: Close says so, the new file is removed, the old one is untouched.
  EXPECT_EQ(SaveFailsInChild(path, 500), 0);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_TRUE(OnlyFile(dir, "survey.zld"));

  // Meanwhile the old file is still the survey for a reader, and the new one a second writer
  // cannot take.
  CZLD model;
  ASSERT_TRUE(model.Create(path));
  Fill(model, 700);
  {
    CZLD reader;
    ASSERT_TRUE(reader.Open(path, true));
    EXPECT_EQ(reader.GetSoundingCount(), 2000);
    CZLD second;
    EXPECT_FALSE(second.Open(path, false));
    EXPECT_EQ(second.GetOpenFailure(), EZLDOpenFailure::Locked);
  }
  ASSERT_TRUE(model.Close());
  EXPECT_TRUE(OnlyFile(dir, "survey.zld"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  CZLD reopened;
  ASSERT_TRUE(reopened.Open(path, true));
  EXPECT_EQ(reopened.GetSoundingCount(), 700);
  EXPECT_EQ(PassCount(reopened), 700);

  // Through a symbolic link the file it names is replaced; the link stays a link.
  const std::string link = dir.File("link.zld");
  std::filesystem::create_symlink(path, link);
  CZLD viaLink;
  ASSERT_TRUE(viaLink.Create(link));
  Fill(viaLink, 30);
  ASSERT_TRUE(viaLink.Close());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  ASSERT_TRUE(reopened.Open(path, true));
  EXPECT_EQ(reopened.GetSoundingCount(), 30);
}

// Header counts and extents are checked against the directory: damage is reported, never
// turned into a pass that silently returns fewer soundings.
TEST(ZLDSafety, DamagedHeaderExtentsAndCountsAreFoundAndNeverHideSoundings) {
  CTempFolder dir;
  const std::string path = MakeSurvey(dir, "survey.zld", 3000);
  const std::vector<uint8_t> sound = ReadBytes(path);
  struct Case {
    const char* name;
    std::size_t at;
    int64_t bits;  // 8 bytes, or 4 for a block count
    int size;
    const char* fault;  // empty: opens
  };
  const double wideX = 1e300;
  const Case cases[] = {
      {"smallest x NaN", kModelPayload + 12, std::bit_cast<int64_t>(std::nan("")), 8, "not finite"},
      {"smallest x 1e300", kModelPayload + 12, std::bit_cast<int64_t>(wideX), 8, "not ordered"},
      {"largest y infinite", kModelPayload + 36, std::bit_cast<int64_t>(HUGE_VAL), 8, "not finite"},
      {"123456789012 soundings", kModelPayload + 69, 123456789012, 8, "123456789012 soundings"},
      {"sections 7", kModelPayload + 77, 7, 4, "counts 7 sections"},
      {"sounding blocks 2^31-1", 8 + 28 * 3, INT32_MAX, 4, "block"},
      // Finite, ordered and wrong: the file opens and the pass still finds every sounding.
      {"extents narrowed to one far point", kModelPayload + 12, std::bit_cast<int64_t>(40000.0), 8, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = sound;
    if (c.size == 8) Put<int64_t>(bytes, c.at, c.bits);
    else Put<int32_t>(bytes, c.at, static_cast<int32_t>(c.bits));
    if (std::string(c.name).starts_with("extents")) {
      Put<double>(bytes, kModelPayload + 20, 40000.0);  // largest x
      Put<double>(bytes, kModelPayload + 28, 40000.0);  // smallest y
      Put<double>(bytes, kModelPayload + 36, 40000.0);  // largest y
    }
    WriteBytes(path, bytes);
    CZLD model;
    if (*c.fault == '\0') {
      ASSERT_TRUE(model.Open(path, true));
      EXPECT_EQ(PassCount(model), 3000);
      continue;
    }
    try {
      model.Open(path, true);
      ADD_FAILURE() << "opened";
    } catch (const Vyk::File::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
      EXPECT_EQ(e.fileName(), path);
    }
    EXPECT_FALSE(model.IsOpen());
  }
}

// Files that are not terrain models are refused at once with the reason: a named pipe (which
// would block an ordinary open for ever), a folder, a missing file, a foreign file, a file held
// by another writer, an unreadable file.
TEST(ZLDSafety, OddFilesAreRefusedWithTheirReason) {
  CTempFolder dir;
  const std::string fifo = dir.File("pipe.zld");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string foreign = dir.File("foreign.zld");
  WriteBytes(foreign, std::vector<uint8_t>(2000, 0x41));
  const std::string held = MakeSurvey(dir, "held.zld", 10);
  CZLD writer;
  ASSERT_TRUE(writer.Open(held, false));

  struct Case {
    std::string path;
    bool readOnly;
    EZLDOpenFailure failure;
    const char* text;
  };
  const Case cases[] = {
      {fifo, true, EZLDOpenFailure::NotARegularFile, "not a regular file"},
      {fifo, false, EZLDOpenFailure::NotARegularFile, "not a regular file"},
      {dir.Path().string(), true, EZLDOpenFailure::NotARegularFile, "not a regular file"},
      {dir.File("none.zld"), true, EZLDOpenFailure::Missing, "does not exist"},
      {foreign, true, EZLDOpenFailure::NotAModel, "magic number is 1094795585"},
      {held, false, EZLDOpenFailure::Locked, "locked by another writer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CZLD model;
    EXPECT_FALSE(model.Open(c.path, c.readOnly));
    EXPECT_EQ(model.GetOpenFailure(), c.failure);
    EXPECT_NE(model.GetLastError().find(c.path), std::string::npos) << model.GetLastError();
    EXPECT_NE(model.GetLastError().find(c.text), std::string::npos) << model.GetLastError();
  }
  // Not over a pipe either.
  CZLD creator;
  EXPECT_FALSE(creator.Create(fifo));
  EXPECT_EQ(creator.GetOpenFailure(), EZLDOpenFailure::NotARegularFile);

  // A reader can tell that another program is writing the survey.
  CZLD reader;
  ASSERT_TRUE(reader.Open(held, true));
  EXPECT_TRUE(reader.GetFile().IsLockedByAnotherWriter());
  writer.Close();
  EXPECT_FALSE(reader.GetFile().IsLockedByAnotherWriter());

}

TEST(ZLDSafety, UnreadableFileIsPermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  CTempFolder dir;
  const std::string closed = MakeSurvey(dir, "closed.zld", 10);
  ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
  CZLD model;
  EXPECT_FALSE(model.Open(closed, true));
  EXPECT_EQ(model.GetOpenFailure(), EZLDOpenFailure::PermissionDenied);
  EXPECT_NE(model.GetLastError().find("permission denied"), std::string::npos) << model.GetLastError();
}

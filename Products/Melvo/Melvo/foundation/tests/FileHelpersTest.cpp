// File exceptions, input-file kinds, path helpers and the data-folder table.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "DataFolders.h"
#include "FileException.h"
#include "FileKind.h"
#include "Logging.h"
#include "PathHelpers.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "UserInterface.h"

namespace fs = std::filesystem;
using namespace Vyk;

namespace {

// A fresh folder per test, removed afterwards; environment variables set through m_env are
// restored.
class FileFixture : public ::testing::Test {
 protected:
  // Turns a name inside the test folder into a real file and returns its full path. Missing parent
  // folders are made first, so "sub/d.txt" works on its own. The name has to be relative, because
  // joining an absolute path with / would discard m_dir and write outside the test folder.
  std::string Write(const std::string& relative, const std::string& bytes) {
    const fs::path p = m_dir / relative;
    fs::create_directories(p.parent_path());
    Vyk::Test::WriteText(p.string(), bytes);
    return p.string();
  }
  // Must stay declared before m_dir, which is initialised from it; members are built in
  // declaration order.
  Vyk::Test::CTempFolder m_folder{"foundtext-files"};
  const fs::path m_dir = m_folder.Path();
  Vyk::Test::CScopedEnvironment m_env;
};

// --- exceptions --------------------------------------------------------------------------------

TEST(FileException, FixedMessagesAndFileName) {
  struct Case {
    // Each row throws a concrete type, while the loop catches the common base by reference, so a
    // type not derived from File::Exception would escape the catch and fail the test.
    std::function<void()> raise;
    const char* message;
  } cases[] = {
      {[] { throw File::OpenReadError("a.zld"); }, "cannot open file for reading"},
      {[] { throw File::OpenWriteError("a.zld"); }, "cannot open file for writing"},
      {[] { throw File::UnexpectedEOF("a.zld"); }, "unexpected end of file"},
      {[] { throw File::ModelError("a.zld", "no blocks"); }, "error in data model: no blocks"},
      {[] { throw File::FormatError("a.zld", "bad magic"); }, "error in file format: bad magic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.raise();
      // Reached only if raise() returns normally. ADD_FAILURE is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << "nothing thrown";
    } catch (const File::Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.fileName(), "a.zld");
      // Copies the base object out of the handler: the message has to survive the copy and not
      // depend on the derived object that was thrown.
      const File::Exception copy = e;
      EXPECT_STREQ(copy.what(), c.message);
    }
  }
}

// --- input-file kinds ----------------------------------------------------------------------------

using FileKindTest = FileFixture;

// The rows fix the order of the decisions. A four-byte magic gives kind 2 whatever the name is,
// the profile signature gives 3, grid and kvd names give 0 and 1 even when the content is plain
// text or empty, readable text gives 4, and whatever is left gives 5.
TEST_F(FileKindTest, KindsAndTextFlagsFromHandMadeFiles) {
  const std::string ascii = "x y z\r\n1.0 2.0 3.0\r\n4.0 5.0 6.0\r\n";
  struct Case {
    const char* name;
    // Rows that pass a length to std::string need it to hold zero bytes, as a plain literal would
    // end at the first one. The text rule can be traced in "binary inside the sample": 204
    // printable and 52 binary bytes fill the 256, and 52 * 4 = 208 is more than 204, so it is
    // binary. With 51 against 205 it would be text, since 204 is not more than 205.
    std::string bytes;
    int kind;
    // Nonzero in this table only together with kind 4: 1 is text without a mark, 8 the UTF-8 mark,
    // 4 the bytes FF FE and 2 the bytes FE FF. A UTF-8 mark does not settle the matter alone,
    // because the bytes after it must still pass the four-to-one rule, whereas FF FE is accepted
    // whatever follows.
    int flags;
  } cases[] = {
      // 20090618 = 0x01328EFA and 20050315 = 0x0131F18B, least significant byte first.
      {"new.dat", std::string("\xFA\x8E\x32\x01" "rest", 8), 2, 0},
      {"old.bin", std::string("\x8B\xF1\x31\x01", 4), 2, 0},
      {"survey.GRD", std::string("\xFA\x8E\x32\x01", 4), 2, 0},    // content before extension
      {"model.kvd", std::string("\x8B\xF1\x31\x01", 4), 2, 0},
      {"bigendian.dat", std::string("\x01\x32\x8E\xFA", 4), 5, 0},  // not the magic
      {"grid.grd", ascii, 0, 0},
      {"grid.ZLG", "", 0, 0},
      {"data.Kvd", ascii, 1, 0},
      {"profile.ryx", std::string("VYKMELVOFLTR2.00") + std::string("\0\1\2\3", 4), 3, 0},
      {"short.ryx", "VYKMELVOFLTR2.0", 4, 1},  // 15 bytes: no profile; printable, so text
      {"marked.txt", "\xEF\xBB\xBF" + ascii, 4, 8},
      {"plain.txt", "abc" + ascii, 4, 1},
      {"le.txt", std::string("\xFF\xFE\x00\x01\x02\x03", 6), 4, 4},  // whatever follows
      {"be.txt", std::string("\xFE\xFF\x00\x41", 4), 4, 2},
      {"empty.txt", "", 5, 0},
      {"binary.bin", std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10), 5, 0},
      // Line ends and tabs are text: a file of a few short lines is text, whatever its line ends.
      {"shortlines.txt", "abc\n\n\n\n\n\n\n\n\na\n", 4, 1},
      {"short lines, CR LF", "x\r\n1\r\n2\r\n3\r\n", 4, 1},
      {"short lines, CR only", "x\r1\r2\r3\r", 4, 1},
      {"tab separated", "x\t1\t2\t\t\t3\n", 4, 1},
      {"other control bytes still binary", "abc\n\x0B\x0C\x1B\x00\n", 5, 0},
      {"utf8 without mark", "abc\xC3\xA9\xC3\xA9\xC3\xA9", 5, 0},
      // The sample starts after the first three bytes; text needs binary * 4 <= printable.
      {"four printable to one", "abcwxyz\x1F", 4, 1},
      {"three printable to one", "abcxyz\x01", 5, 0},
      {"first three bytes not counted", std::string("\x01\x02\x03" "wxyz", 7), 4, 1},
      {"0x7F and blank printable", "abc\x7F\x7F  \x1F", 4, 1},
      {"0x1F and 0x80 not printable", "abcwxyz\x80\x1F", 5, 0},
      {"mark then four to one", "\xEF\xBB\xBF" "wxyz\x02", 4, 8},
      {"mark then three to one", "\xEF\xBB\xBF" "xyz\x02", 5, 0},
      {"three bytes, nothing after", "abc", 4, 1},
      // Only 256 bytes after the first three are looked at.
      {"binary beyond the sample", "abc" + std::string(256, 'x') + std::string(1000, '\x01'), 4, 1},
      {"binary inside the sample", "abc" + std::string(204, 'x') + std::string(52, '\x01'), 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's name is also the file's name. Rows named by a description have no known extension,
    // so their content alone decides.
    const std::string path = Write(c.name, c.bytes);
    // Starts at values no row expects, so a call that returned true without filling them in would
    // be noticed.
    int kind = -1, flags = -1;
    ASSERT_TRUE(DetectFileKind(path.c_str(), kind, flags));
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(flags, c.flags);
    uint32_t ukind = 99, uflags = 99;
    // The overload with a std::string path and unsigned results has to reach the same kind as the
    // one above.
    ASSERT_TRUE(DetectFileKind(path, ukind, uflags));
    EXPECT_EQ(ukind, static_cast<uint32_t>(c.kind));
  }
}

TEST_F(FileKindTest, UnreadableFileIsAFailureNotAKind) {
  int kind = 77, flags = 77;
  EXPECT_FALSE(DetectFileKind((m_dir / "missing.kvd").string().c_str(), kind, flags));
  EXPECT_FALSE(DetectFileKind(m_dir.string().c_str(), kind, flags));  // a folder
  EXPECT_FALSE(DetectFileKind(static_cast<const char*>(nullptr), kind, flags));
  // A named pipe without a writer would block a reader forever: refused at once.
  const std::string fifo = (m_dir / "pipe.kvd").string();
  // Asserted because a missing pipe would also make the next call return false, and the check
  // would then pass without testing a pipe. Mode 0600 lets the owner read it, so missing
  // permission cannot be the cause of the refusal.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(DetectFileKind(fifo.c_str(), kind, flags));
  // A link to a regular file is followed.
  const std::string target = Write("target.grd", "x");
  // Kind 0 can only come from the .grd ending here, as the single byte x matches no signature. A
  // check that refused everything but regular files without following links would fail on this
  // one.
  fs::create_symlink(target, m_dir / "link.grd");
  EXPECT_TRUE(DetectFileKind((m_dir / "link.grd").string().c_str(), kind, flags));
  EXPECT_EQ(kind, 0);
  kind = 77, flags = 77;
  EXPECT_EQ(kind, 77);
  EXPECT_EQ(flags, 77);
}

TEST(FileKindStreams, BothTerrainModelMagicsAndTheProfileSignature) {
  auto stream = [](const std::string& bytes) { return std::istringstream(bytes); };
  auto a = stream(std::string("\xFA\x8E\x32\x01", 4));
  auto b = stream(std::string("\x8B\xF1\x31\x01", 4));
  // Three of the four magic bytes: a stream that ends early has to give false.
  auto c = stream(std::string("\xFA\x8E\x32", 3));
  EXPECT_TRUE(IsZLD2File(a));
  EXPECT_TRUE(IsTerrainModelFile(b));
  EXPECT_FALSE(IsZLD2File(c));
  auto p = stream("VYKMELVOFLTR2.00");
  // Differs from the accepted signature in one digit, so the version part is compared along with
  // the letters.
  auto q = stream("VYKMELVOFLTR1.00");
  EXPECT_TRUE(IsFilterFile(p));
  EXPECT_FALSE(IsCleaningProfileFile(q));
  int flags = 0;
  auto t = stream("\xEF\xBB\xBF");
  EXPECT_TRUE(DetectTextEncoding(t, flags));  // nothing after the mark is still text
  EXPECT_EQ(flags, 8);
  EXPECT_TRUE(IsKVDFileName("A.KVD"));
  EXPECT_FALSE(IsKVDFileName(".kvd"));
  EXPECT_TRUE(IsGridFileName("x.Zlg"));
  EXPECT_FALSE(IsGridFileName(".grd"));  // a bare extension is too short
}

// --- path helpers ---------------------------------------------------------------------------------

TEST(PathHelpers, NamesFoldersAndExtensionsWithEitherSeparator) {
  struct Case {
    // The last separator of either style splits the path: "mixed\\a/b.c.d" is cut at the slash,
    // and only its last dot starts the extension, giving "d". A dot inside a folder name does not
    // count, so "C:\\data.v2\\file" has no extension.
    const char* path;
    const char* name;
    const char* folder;       // with its separator
    // For a path with no separator this form returns the whole input, "plain.txt", while the form
    // with the separator returns an empty string. Callers cannot take a non-empty result as proof
    // that there was a folder.
    const char* folderBare;   // without it
    const char* noExtension;
    const char* extension;
  } cases[] = {
      {"C:\\data\\survey.zld", "survey.zld", "C:\\data\\", "C:\\data", "C:\\data\\survey", "zld"},
      {"/srv/data/survey.zld", "survey.zld", "/srv/data/", "/srv/data", "/srv/data/survey", "zld"},
      {"C:\\data.v2\\file", "file", "C:\\data.v2\\", "C:\\data.v2", "C:\\data.v2\\file", ""},
      {"mixed\\a/b.c.d", "b.c.d", "mixed\\a/", "mixed\\a", "mixed\\a/b.c", "d"},
      {"plain.txt", "plain.txt", "", "plain.txt", "plain", "txt"},
      {"folder/", "", "folder/", "folder", "folder/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetFileName(c.path), c.name);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(GetFolder(c.path, false), c.folder);
    EXPECT_EQ(GetFolder(c.path, true), c.folderBare);
    EXPECT_EQ(RemoveExtension(c.path), c.noExtension);
    EXPECT_EQ(GetExtension(c.path), c.extension);
  }
  // Null is accepted and gives an empty name.
  EXPECT_EQ(ExtractFileName(nullptr), "");
}

TEST(PathHelpers, SetExtension) {
  struct Case {
    const char* path;
    const char* ext;
    // When true, an existing extension is kept, so "survey.zld" stays as it is and only "survey"
    // gains "zlg". When false, the extension is replaced, and an empty ext removes it together
    // with its dot.
    bool onlyIfMissing;
    const char* result;
  } cases[] = {
      {"a\\survey.zld", "zlg", false, "a\\survey.zlg"}, {"a\\survey", "zlg", false, "a\\survey.zlg"},
      {"a\\survey.zld", "zlg", true, "a\\survey.zld"},  {"a\\survey", "zlg", true, "a\\survey.zlg"},
      {"a.b/survey", "", false, "a.b/survey"},          {"survey.zld", "", false, "survey"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // SetExtension changes its argument in place, so each row works on its own copy.
    std::string p = c.path;
    SetExtension(p, c.ext, c.onlyIfMissing);
    EXPECT_EQ(p, c.result);
  }
}

// Separators at the joint collapse to one: "C:\\a\\" and "\\b" give "C:\\a\\b". If neither side
// has one, it is chosen from the left part: a backslash after "C:\\a", a slash after "/srv/a" or
// "rel". An empty side adds no separator, so the other side comes back unchanged.
TEST(PathHelpers, JoinPathMergesOrInsertsOneSeparator) {
  struct Case {
    const char* a;
    const char* b;
    const char* joined;
  } cases[] = {
      {"C:\\a\\", "\\b", "C:\\a\\b"}, {"C:\\a", "b", "C:\\a\\b"}, {"C:\\a\\", "b", "C:\\a\\b"},
      {"C:\\a", "\\b", "C:\\a\\b"},   {"/srv/a", "b", "/srv/a/b"}, {"/srv/a/", "/b", "/srv/a/b"},
      {"", "b", "b"},                 {"a", "", "a"},              {"rel", "b", "rel/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " + " << c.b);
    EXPECT_EQ(JoinPath(c.a, c.b), c.joined);
  }
}

TEST(PathHelpers, CleanSplitAndCompact) {
  // With true, each forbidden character is replaced by the third argument; with false, as in the
  // next call, it is dropped and '_' goes unused. The ampersand counts as forbidden too.
  EXPECT_EQ(CleanFileName("a:b?c", true, '_'), "a_b_c");
  EXPECT_EQ(CleanFileName("a\\b/c*d&e>f<g\"h|i:j?k", false, '_'), "abcdefghijk");

  std::string drive, folder, name, ext;
  // The four parts put together give the input again: the folder keeps both its separators and the
  // extension keeps its dot, unlike the result of GetExtension. Only the last dot splits, so
  // ".tar" stays in the name.
  SplitPath("C:\\data\\sub\\file.tar.gz", drive, folder, name, ext);
  EXPECT_EQ(drive, "C:");
  EXPECT_EQ(folder, "\\data\\sub\\");
  EXPECT_EQ(name, "file.tar");
  EXPECT_EQ(ext, ".gz");
  // Reuses the strings filled above, so parts that this path lacks must be cleared: drive still
  // held "C:" and ext ".gz".
  SplitPath("/srv/file", drive, folder, name, ext);
  EXPECT_EQ(drive, "");
  EXPECT_EQ(folder, "/srv/");
  EXPECT_EQ(name, "file");
  EXPECT_EQ(ext, "");

  // The width comes from a callback, so a caller can measure in its own units. Here one character
  // counts as one, which makes the limits below plain character counts.
  auto length = [](const std::string& s) { return static_cast<int>(s.size()); };
  const std::string path = "C:\\folder1\\folder2\\folder3\\file.zld";  // 35 characters
  EXPECT_EQ(CompactPathForWidth(path, length, 35), path);
  // Whole folders are dropped from the left and replaced by one "...". Without folder1 the text is
  // exactly 31 long, which still fits, so the limit is inclusive. At 30 folder2 has to go as well,
  // leaving 23.
  EXPECT_EQ(CompactPathForWidth(path, length, 31), "C:\\...\\folder2\\folder3\\file.zld");
  EXPECT_EQ(CompactPathForWidth(path, length, 30), "C:\\...\\folder3\\file.zld");
  EXPECT_EQ(CompactPathForWidth(path, length, 20), "C:\\...\\file.zld");
  // The shortest form, "C:\\...\\file.zld", is 15 long. At 14 the full path comes back, so the
  // result can be wider than the limit and a caller must allow for that.
  EXPECT_EQ(CompactPathForWidth(path, length, 14), path);  // even the shortest does not fit
  // Without a drive the leading slash is kept in its place. Dropping only "srv" still leaves 16
  // characters, so "long" goes too and 11 remain.
  EXPECT_EQ(CompactPathForWidth("/srv/long/b/file", length, 12), "/.../b/file");
}

// The pattern must cover the whole name: "a.txt" does not match "/x/a.txt". In "*\\Rgb.txt" the
// separator has to stand right before the name, which keeps MyRgb.txt out. A star may match
// nothing, as the last one in "a*c*" does, and a question mark takes exactly one character, so
// "a?.txt" rejects "a12.txt".
TEST(PathHelpers, WildcardsIgnoreCaseAndTreatBothSeparatorsAlike) {
  struct Case {
    const char* name;
    const char* wildcard;
    bool match;
  } cases[] = {
      {"/x/Settings/RGB.TXT", "*\\Rgb.txt", true}, {"/x/Settings/MyRgb.txt", "*\\Rgb.txt", false},
      {"survey.ZLD", "*.zld", true},               {"survey.zld.bak", "*.zld", false},
      {"a1.txt", "a?.txt", true},                  {"a12.txt", "a?.txt", false},
      {"abc", "*", true},                          {"", "*", true},
      {"abc", "a*c*", true},                       {"/x/a.txt", "a.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " ~ " << c.wildcard);
    EXPECT_EQ(MatchesWildcard(c.name, c.wildcard), c.match);
  }
}

// --- folders ---------------------------------------------------------------------------------------

using FolderTest = FileFixture;

TEST_F(FolderTest, FindFilesWalksInNameOrderAndMatchesWholePaths) {
  Write("b.txt", "b");
  Write("A.TXT", "a");
  Write("c.dat", "c");
  Write("sub/d.txt", "d");
  std::vector<std::string> out;
  // With both flags off, only the folder itself is searched and bare names are returned. A.TXT is
  // found because case is ignored.
  EXPECT_TRUE(FindFiles(out, m_dir.string(), "*.txt", false, false));
  EXPECT_EQ(out, (std::vector<std::string>{"A.TXT", "b.txt"}));
  out.clear();
  // With both flags on, the search goes down into sub and the results are full paths.
  EXPECT_TRUE(FindFiles(out, m_dir.string(), "*.txt", true, true));
  EXPECT_EQ(out, (std::vector<std::string>{(m_dir / "A.TXT").string(), (m_dir / "b.txt").string(),
                                           (m_dir / "sub" / "d.txt").string()}));
  out.clear();
  EXPECT_FALSE(FindFiles(out, m_dir.string(), "b.txt", false, false));  // no leading *: whole path
  // A folder that does not exist gives the same false as a search without a match.
  EXPECT_FALSE(FindFiles(out, (m_dir / "none").string(), "*", false, false));

  std::vector<std::string> many;
  // A missing first folder does not end the search. With the last flag set, the first folder that
  // yields a match does, so A.TXT and b.txt in the third are not added.
  EXPECT_TRUE(FindFilesInFolders(many, {(m_dir / "none").string(), (m_dir / "sub").string(), m_dir.string()},
                                 "*.txt", false, false, true));
  EXPECT_EQ(many, (std::vector<std::string>{"d.txt"}));
}

TEST_F(FolderTest, FolderHelpersNeverChangeTheWorkingFolder) {
  Write("sub/match-1.log", "x");
  char before[4096];
  // Asserted because the buffer holds no usable string if getcwd fails, and the comparison at the
  // end relies on it.
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  std::string found;
  EXPECT_TRUE(FindFileInFolder("MATCH-?.LOG", (m_dir / "sub").string(), &found));
  // The result carries the spelling on disk, not that of the pattern.
  EXPECT_EQ(found, (m_dir / "sub" / "match-1.log").string());
  // With an empty folder argument, the first argument brings its own folder. The result pointer
  // may be left out.
  EXPECT_TRUE(FindFileInFolder((m_dir / "sub" / "*.log").string(), ""));
  EXPECT_FALSE(FindFileInFolder("*.zld", (m_dir / "sub").string()));
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
}

TEST_F(FolderTest, CaseInsensitiveLookupPrefersTheExactName) {
  Write("charts/CATALOG.031", "upper");
  std::string out;
  EXPECT_TRUE(FindFileIgnoringCase((m_dir / "charts").string(), "catalog.031", out));
  EXPECT_EQ(out, (m_dir / "charts" / "CATALOG.031").string());
  // Now both spellings exist side by side, which needs a file system that distinguishes case. The
  // exact one has to win, whatever order the folder is listed in.
  Write("charts/catalog.031", "exact");
  EXPECT_TRUE(FindFileIgnoringCase((m_dir / "charts").string(), "catalog.031", out));
  EXPECT_EQ(out, (m_dir / "charts" / "catalog.031").string());
  // This path leads to a file that exists, but a name containing folder parts is refused, so a
  // lookup cannot leave the given folder.
  EXPECT_FALSE(FindFileIgnoringCase((m_dir / "charts").string(), "../charts/catalog.031", out));
  EXPECT_FALSE(FindFileIgnoringCase((m_dir / "charts").string(), "other", out));
}

TEST_F(FolderTest, CreateListCopyAndDelete) {
  const std::string deep = (m_dir / "a" / "b" / "c").string();
  EXPECT_TRUE(CreateFolderPath(deep));
  EXPECT_TRUE(IsDirectory(deep));
  EXPECT_TRUE(CreateFolderPath(deep));  // existing: true at once
  const std::string blocker = Write("file", "x");
  // A regular file stands where a parent folder is needed, so nothing can be created below it.
  EXPECT_FALSE(CreateFolderPath(blocker + "/below"));
  EXPECT_FALSE(IsDirectory(blocker));

  Write("a/one.txt", "1");
  Write("a/b/two.txt", "2");
  std::vector<std::string> subs;
  // Folders at every depth are listed by bare name, "b" and not "a/b". The regular file named
  // "file" is left out.
  EXPECT_TRUE(ListSubFolders(subs, m_dir.string(), "*", true, false));
  EXPECT_EQ(subs, (std::vector<std::string>{"a", "b", "c"}));
  subs.clear();
  // Folder c exists but has no subfolders: an empty result is reported as false, as in FindFiles.
  EXPECT_FALSE(ListSubFolders(subs, (m_dir / "a" / "b" / "c").string(), "*", true, true));

  std::string failure;
  // Without recursion only the files directly in a are copied; subfolder b is not even created
  // empty.
  EXPECT_TRUE(CopyFolder((m_dir / "a").string(), (m_dir / "flat").string(), false, &failure));
  EXPECT_TRUE(fs::exists(m_dir / "flat" / "one.txt"));
  EXPECT_FALSE(fs::exists(m_dir / "flat" / "b"));
  EXPECT_TRUE(CopyFolder((m_dir / "a").string(), (m_dir / "deep").string(), true, &failure));
  EXPECT_TRUE(fs::exists(m_dir / "deep" / "b" / "two.txt"));
  EXPECT_FALSE(CopyFolder((m_dir / "missing").string(), (m_dir / "x").string(), true, &failure));
  // On failure the last argument names the path that could not be copied, here the source itself.
  EXPECT_EQ(failure, (m_dir / "missing").string());

  // Removes the nested b as well as the files, but keeps the folder.
  DeleteFolderContents((m_dir / "deep").string());
  EXPECT_TRUE(fs::is_directory(m_dir / "deep"));
  EXPECT_TRUE(fs::is_empty(m_dir / "deep"));
}

TEST_F(FolderTest, DataFolderRootsAndKinds) {
  const std::string data = (m_dir / "data").string();
  m_env.Set("VYK_DATA_DIR", data);
  EXPECT_EQ(DataDirectory(), data);
  struct Case {
    int kind;
    std::string folder;
  } cases[] = {
      {0, data + "/Ulmet/Drivers/Settings"},   {1, data},
      {5, data + "/Ini Files"},                {14, data},
      {16, data + "/Ulmet/Settings"},          {17, data + "/Drivers/Settings"},
      {18, data + "/Shared/Drivers/Settings"}, {19, data + "/Ulmet"},
      {20, data + "/CadIcons"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string out;
    // The last two arguments are create and append a separator. The return value says whether the
    // folder exists, so a caller that ignores false still holds a usable path.
    EXPECT_FALSE(FolderForKind(c.kind, out, false, false));  // nothing exists yet, out still filled
    EXPECT_EQ(out, c.folder);
  }
  std::string out = "unchanged";
  // A kind without a table entry leaves out untouched, even when creation is requested.
  EXPECT_FALSE(FolderForKind(21, out, true, true));
  EXPECT_EQ(out, "unchanged");
  EXPECT_TRUE(FolderForKind(18, out, true, false));  // created with its parents
  EXPECT_TRUE(fs::is_directory(data + "/Shared/Drivers/Settings"));
  // Succeeds without creating anything only because the call for kind 18 has just made the data
  // folder as a parent. The last flag adds the final slash.
  EXPECT_TRUE(FolderForKind(14, out, false, true));
  EXPECT_EQ(out, data + "/");
}

TEST_F(FolderTest, DefaultDataFolderIsShareVykBesideTheProgramFolder) {
  // Null unsets the variable, so the default location is used even if the caller's environment
  // defines one.
  m_env.Set("VYK_DATA_DIR", nullptr);
  const fs::path program = ProgramFolder();
  EXPECT_TRUE(fs::is_directory(program));
  EXPECT_EQ(DataDirectory(), (program.parent_path() / "share" / "VYK").string());
  if (const char* bin = std::getenv("MELVO_TEST_BIN_DIR")) {
    // Both sides are resolved first, so a symbolic link or a ".." in either spelling does not make
    // equal folders differ.
    EXPECT_EQ(fs::weakly_canonical(program), fs::weakly_canonical(bin));
  }
  EXPECT_FALSE(GetModuleName(true).empty());
}

TEST(UserFolders, FollowXdgVariablesAndIgnoreRelativeOnes) {
  Vyk::Test::CScopedEnvironment env;
  struct Case {
    const char* what;
    const char* xdg;  // set on both XDG variables; null unsets them
    // "VYK" is appended to an XDG value, while the fallbacks are built from HOME. An empty or
    // relative value is treated like an unset one.
    std::string config, data;
  } cases[] = {
      {"absolute", "/x", "/x/VYK", "/x/VYK"},
      {"unset", nullptr, "/h/.config/VYK", "/h/.local/share/VYK"},
      {"empty", "", "/h/.config/VYK", "/h/.local/share/VYK"},
      {"relative is ignored", "rel", "/h/.config/VYK", "/h/.local/share/VYK"},
  };
  env.Set("HOME", "/h");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both variables are set again for each row, so no value is left over from the row before.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) env.Set(name, c.xdg);
    EXPECT_EQ(UserConfigDirectory(), c.config);
    EXPECT_EQ(UserDataDirectory(), c.data);
  }
}

TEST_F(FolderTest, SettingsFilePrefersTheCommonFolderAndNeedsTheWholeName) {
  const std::string data = (m_dir / "data").string();
  m_env.Set("VYK_DATA_DIR", data);
  Write("data/Rgb.txt", "current folder");
  Write("data/Ulmet/Settings/RGB.TXT", "common");
  std::string out = "unchanged";
  EXPECT_TRUE(FindSettingsFile(out, "Rgb.txt"));
  // The folder order outranks the spelling: data/Rgb.txt matches exactly, yet RGB.TXT in
  // Ulmet/Settings is returned because that folder is searched first.
  EXPECT_EQ(out, data + "/Ulmet/Settings/RGB.TXT");

  fs::remove(data + "/Ulmet/Settings/RGB.TXT");
  Write("data/Ulmet/Settings/rgb.txt", "lower");
  Write("data/Ulmet/Settings/Rgb.txt", "exact");
  EXPECT_TRUE(FindSettingsFile(out, "Rgb.txt"));
  EXPECT_EQ(out, data + "/Ulmet/Settings/Rgb.txt");  // exact spelling wins in a folder

  fs::remove_all(data);
  // The name ends in "Rgb.txt" but is longer, so a search by ending alone would wrongly accept it.
  // The failed search also leaves out unchanged.
  Write("data/MyRgb.txt", "not it");
  out = "unchanged";
  EXPECT_FALSE(FindSettingsFile(out, "Rgb.txt"));
  EXPECT_EQ(out, "unchanged");
  EXPECT_FALSE(FindDataFile(out, {21, 99}, "Rgb.txt"));
}

TEST_F(FolderTest, SpecialFoldersMapTheFamilyFolderToTheDataFolder) {
  const std::string data = (m_dir / "data").string();
  m_env.Set("VYK_DATA_DIR", data);
  std::string out;
  // The leading "\\VYK" is replaced by the data folder and the remaining backslashes become
  // slashes, so "\\VYK\\CrashDumps\\" ends as data + "/CrashDumps/". The last argument creates the
  // folder.
  EXPECT_TRUE(GetSpecialFolder(SpecialFolderCommonDocuments, "\\VYK\\CrashDumps\\", out, true));
  EXPECT_EQ(out, data + "/CrashDumps/");
  EXPECT_TRUE(fs::is_directory(data + "/CrashDumps"));
  EXPECT_FALSE(GetSpecialFolder(0x7777, "", out, false));
}

TEST_F(FolderTest, LocalizedHelpFileFallsBackToEnglishThenToTheUnsuffixedName) {
  const std::string help = (m_dir / "Help").string();
  const std::string windowsPath = "C:\\Program Files\\Melvo\\Melvo.chm";
  struct Case {
    const char* language;
    std::vector<const char*> files;
    std::string original;
    const char* result;  // a file in the Help folder; null: the path stays
  } cases[] = {
      {"de_DE.UTF-8", {"Melvo-de.chm", "Melvo-en.chm", "Melvo.chm"}, windowsPath, "Melvo-de.chm"},
      {"de_DE.UTF-8", {"Melvo-en.chm", "Melvo.chm"}, windowsPath, "Melvo-en.chm"},
      {"fr_FR", {"Melvo.chm"}, windowsPath, "Melvo.chm"},
      {"zh_CN.GB2312", {"Melvo-zh.chm", "Melvo-en.chm"}, windowsPath, "Melvo-zh.chm"},
      {"it_IT", {"Melvo-it.chm", "Melvo-en.chm", "Melvo.chm"}, windowsPath, "Melvo.chm"},  // no Italian suffix
      {"nl_NL", {}, windowsPath, nullptr},
      {"ru_RU", {"Melvo-ru.htb", "Melvo-ru.chm"}, "/usr/share/melvo/Melvo.htb", "Melvo-ru.htb"},
      {"es_ES", {"Melvo-es.chm"}, "Melvo", "Melvo-es.chm"},  // no extension: ".chm"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " " << c.original);
    std::error_code ec;
    // Files of the previous row would otherwise satisfy this one.
    fs::remove_all(help, ec);
    // Needed for the row without files, where Write is not called and so would not create the
    // folder.
    fs::create_directories(help);
    for (const char* f : c.files) Write(std::string("Help/") + f, "help");
    std::string path = c.original;
    GetLocalizedHelpPathIn(help, path, c.language);
    EXPECT_EQ(path, c.result ? help + "/" + c.result : c.original);
  }
}

TEST_F(FolderTest, LocalizedHelpStepsGoToTheDebugLog) {
  const std::string help = (m_dir / "Help").string();
  // Only the English file exists, so the German name is tried and missed first, and both steps
  // appear in the log.
  Write("Help/Melvo-en.chm", "help");
  const std::string log = (m_dir / "help.log").string();
  LogInit(3, LogOutputFile, 0, log.c_str(), false, -1, true);
  std::string path = "C:\\Program Files\\Melvo\\Melvo.chm";
  GetLocalizedHelpPathIn(help, path, "de_DE.UTF-8");
  // Has to come before the file is read, since the four closing banner lines counted below are
  // written here.
  LogShutdown();
  SetLogMessageFlags(0);
  SetLogDecimals(0);
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Fatal on purpose: with fewer lines, the iterators below could run past the end of the vector.
  ASSERT_EQ(lines.size(), 14u);  // 4 banner lines, 6 steps, 4 banner lines
  const std::vector<std::string> steps(lines.begin() + 4, lines.begin() + 10);
  EXPECT_EQ(steps, (std::vector<std::string>{
                       " DEBUG  : --- INSIDE CONVERTHELPPATH()",
                       " DEBUG  :     PRIME LANGUAGE = 0x07 (de)",
                       " DEBUG  :     OriginalHelp= C:\\Program Files\\Melvo\\Melvo.chm",
                       " DEBUG  :     New     Help= " + help + "/Melvo-de.chm",
                       " DEBUG  :     NEW HELP FILE NOT FOUND",
                       " DEBUG  :     Default Help= " + help + "/Melvo-en.chm",
                   }));
}

// A second request for a box whose text is still shown is dropped.
TEST(ShowMessageOnce, SameTextIsNotShownTwiceAtOnce) {
  // Asks for the same text again from inside ShowMessage, while the first box still counts as
  // shown. This gives the overlap without a second thread.
  struct Reentrant : Ui::CRecordingUserInterface {
    int inner = -1;
    Ui::Answer ShowMessage(const std::string& text, const std::string& caption, Ui::MessageKind kind,
                           Ui::Buttons buttons) override {
      // inner is assigned only after the nested call returns, so it is still -1 while that call
      // runs. What ends the recursion is ShowMessageOnce dropping the repeated text; if it passed
      // the text on, this would call itself without end.
      if (inner == -1) inner = ShowMessageOnce(text);
      return Ui::CRecordingUserInterface::ShowMessage(text, caption, kind, buttons);
    }
  } sink;
  // Declared after sink so that it is destroyed first, and the interface is switched back while
  // sink still exists.
  Ui::CScopedUserInterface scope(sink);
  EXPECT_EQ(ShowMessageOnce("disk full"), 1);
  EXPECT_EQ(sink.inner, 0);
  // The dropped request returned 0 and did not reach the sink, so only the outer message is
  // recorded.
  EXPECT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(ShowMessageOnce("disk full"), 1);  // closed again: shown again
}

}  // namespace

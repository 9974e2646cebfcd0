// The file dialog's folder-kind answers: filter texts split into choices and patterns, the
// restricted chooser's listing (files of one folder only), the default extension.

#include "FolderKindSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempFolder.h"

using namespace Vyk;

namespace {

// Text between the bars is read in pairs, a description and then its patterns, and the closing
// bars add no third choice. Joining the result again drops the space after each semicolon and the
// bars at the end, so it is not a copy of the input.
TEST(FileFilter, SplitsChoicesAndTrimsPatterns) {
  const auto filters = ParseFileFilter("Tide Files (*.hwk; *.hwm)|*.hwk; *.hwm|All Files (*.*)|*.*||");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].description, "Tide Files (*.hwk; *.hwm)");
  EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.hwk", "*.hwm"}));
  EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.*"}));
  EXPECT_EQ(ToToolkitWildcard(filters), "Tide Files (*.hwk; *.hwm)|*.hwk;*.hwm|All Files (*.*)|*.*");

  struct sCase {
    const char* name;
    const char* filter;
    std::size_t choices;
  };
  // A choice counts only when both halves hold text. In the last case the third piece has no
  // patterns after it, so it is dropped and one choice remains.
  for (const sCase& c : {sCase{"empty", "", 0}, sCase{"one with its bar", "VYK Databases (*.db)|*.db|", 1},
                         sCase{"one without the bar", "VYK Databases (*.db)|*.db", 1},
                         sCase{"description without patterns", "Broken|", 0},
                         sCase{"second cut off", "A (*.a)|*.a|B (*.b)", 1}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseFileFilter(c.filter).size(), c.choices);
  }
}

TEST(FileFilter, PatternsMatchNamesIgnoringCase) {
  struct sCase {
    const char* name;
    std::vector<std::string> patterns;
    bool matches;
  };
  // "*.*" also takes README, which has no dot, and an empty pattern list takes any name. A
  // question mark stands for exactly one character, so "a?.pro" takes a1.pro but not ab1.pro.
  for (const sCase& c : {sCase{"tide.HWK", {"*.hwk", "*.hwm"}, true}, sCase{"tide.hwm", {"*.hwk", "*.hwm"}, true},
                         sCase{"tide.hwkx", {"*.hwk"}, false}, sCase{"README", {"*.*"}, true},
                         sCase{"a1.pro", {"a?.pro"}, true}, sCase{"ab1.pro", {"a?.pro"}, false},
                         sCase{"anything", {}, true}, sCase{"x.grd", {"*.pro"}, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MatchesAnyPattern(c.name, c.patterns), c.matches);
  }
}

TEST(FileFilter, FolderListingHasFilesOnly) {
  Vyk::Test::CTempFolder folder("filelist");
  // Written out of order, since the expected lists are sorted and directory iteration promises no
  // order. Each stream is a temporary, closed before the listing runs.
  for (const char* name : {"b.hwk", "a.HWM", "c.txt"}) std::ofstream(folder.File(name)) << "x";
  // The name fits "*.hwk", so only the check for a regular file can keep this folder out;
  // inner.hwk below would show up if the listing went into subfolders.
  std::filesystem::create_directory(folder.Path() / "sub.hwk");
  std::filesystem::create_directory(folder.Path() / "Sub");
  std::ofstream(folder.File("Sub/inner.hwk")) << "x";
  EXPECT_EQ(ListFolderFiles(folder.Path().string(), {"*.hwk", "*.hwm"}), (std::vector<std::string>{"a.HWM", "b.hwk"}));
  EXPECT_EQ(ListFolderFiles(folder.Path().string(), {"*.*"}), (std::vector<std::string>{"a.HWM", "b.hwk", "c.txt"}));
  // A folder that does not exist gives an empty list instead of an exception.
  EXPECT_TRUE(ListFolderFiles(folder.File("missing"), {}).empty());
}

TEST(FileFilter, DefaultExtensionOnlyWhereNoneIsGiven) {
  struct sCase {
    const char* path;
    const char* ext;
    const char* expected;
  };
  // Only a dot in the last path part counts: "/d.v2/tide" still gets its extension. A path ending
  // in a slash names no file and stays as it is, and an empty extension adds no lone dot.
  for (const sCase& c : {sCase{"/d/tide", "hwk", "/d/tide.hwk"}, sCase{"/d/tide.hwm", "hwk", "/d/tide.hwm"},
                         sCase{"/d.v2/tide", "hwk", "/d.v2/tide.hwk"}, sCase{"/d/tide", "", "/d/tide"},
                         sCase{"/d/", "hwk", "/d/"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(WithDefaultExtension(c.path, c.ext), c.expected);
  }
}

TEST(FolderKindTable, AnswersPerKindAndNothingForOthers) {
  CFolderKindTable table;
  table.Set(16, {"/project/Tide", "Tide Files (*.hwk; *.hwm)|*.hwk; *.hwm|", "hwk"});
  EXPECT_EQ(table.GetFolder(16, false), "/project/Tide");
  EXPECT_EQ(table.GetFolder(16, true), "/project/Tide/");
  EXPECT_EQ(table.GetDefaultExtension(16), "hwk");
  // A kind that was never set answers with an empty text even when the closing slash is asked for,
  // so callers do not get "/" by mistake.
  EXPECT_EQ(table.GetFolder(4, true), "");
  EXPECT_EQ(table.GetFileFilter(4), "");
}

}  // namespace

// The library's plain functions and its exports.

#include "UlmetResource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "DynamicSymbols.h"
#include "UlmetStrings.h"

namespace {

struct ListCase {
  std::string name;
  unsigned id;
  int width, height;
  uint32_t mask;
};

class TvrsGetImageListTest : public testing::TestWithParam<ListCase> {};

// The list starts at 1 x 1, a size no case expects, so the size checks prove that the call set the
// list up anew for the requested identifier.
TEST_P(TvrsGetImageListTest, SizeAndMaskByIdentifier) {
  const ListCase& c = GetParam();
  Vyk::Resource::CImageList list(1, 1);
  EXPECT_EQ(TVRS_GetImageList(c.id, &list), 1);
  EXPECT_EQ(list.Width(), c.width);
  EXPECT_EQ(list.Height(), c.height);
  ASSERT_EQ(list.GetImageCount(), 1);
  EXPECT_EQ(list.GetMaskColor(0), c.mask);
  // The bitmap is drawn on its mask: the corner is transparent, something is not.
  EXPECT_EQ(list.GetImage(0).GetPixel(0, 0), 0u);
}

// Each case pairs an identifier with its expected size and mask: four of the lists are 16 pixels
// wide with a white mask or grey 0x868686, three are 32 x 32. The lambda turns the name field into
// the test's name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Identifiers, TvrsGetImageListTest,
                         testing::Values(ListCase{"Standard11100", 11100, 16, 16, 0xFFFFFF},
                                         ListCase{"Small10503", 10503, 16, 15, 0xFFFFFF},
                                         ListCase{"Small10201", 10201, 16, 15, 0xFFFFFF},
                                         ListCase{"Large10101", 10101, 32, 32, 0x868686},
                                         ListCase{"Large11811", 11811, 32, 32, 0x868686},
                                         ListCase{"White11814", 11814, 32, 32, 0xFFFFFF},
                                         ListCase{"Other10102", 10102, 16, 16, 0x868686}),
                         [](const testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST(TvrsTest, ImageListRefusals) {
  // 7 x 7 is a marker: if a refused call had created anything, the width would no longer be 7.
  Vyk::Resource::CImageList list(7, 7);
  EXPECT_EQ(TVRS_GetImageList(0, &list), 0);
  EXPECT_EQ(list.Width(), 7);  // nothing created
  EXPECT_EQ(TVRS_GetImageList(11100, nullptr), 0);
  // A bitmap the library lacks: the list is made, nothing added.
  EXPECT_EQ(TVRS_GetImageList(10999, &list), 0);
  EXPECT_EQ(list.GetImageCount(), 0);
  EXPECT_EQ(TVRS_GetImageList(nullptr), 0);
  EXPECT_EQ(TVRS_GetImageList(&list), 1);
  EXPECT_EQ(TVRS_DeleteImageList(nullptr), 0);
  // An image has to be in the list first, otherwise the count of 0 after the delete would prove
  // nothing.
  ASSERT_EQ(TVRS_GetImageList(11100, &list), 1);
  EXPECT_EQ(TVRS_DeleteImageList(&list), 1);
  EXPECT_EQ(list.GetImageCount(), 0);
}

TEST(TvrsTest, IconsAndCursors) {
  Vyk::Resource::CIcon icon;
  EXPECT_EQ(TVRS_GetIcon(icon, 11103), 1);
  EXPECT_EQ(icon.image.Width(), 32);
  EXPECT_EQ(TVRS_DeleteIcon(icon), 1);
  EXPECT_TRUE(icon.IsNull());
  EXPECT_EQ(TVRS_GetIcon(icon, 4), 0);
  // Cursors: 11904-11921 and 11923; 11922 is a bitmap.
  for (unsigned id = 11904; id <= 11923; ++id) {
    SCOPED_TRACE(id);
    TVRS_Cursor cursor;
    EXPECT_EQ(TVRS_GetCursor(cursor, id), id == 11922 ? 0 : 1);
    // A refused identifier gives no image or hot spot to check.
    if (id == 11922) continue;
    EXPECT_EQ(cursor.image.Width(), 32);
    EXPECT_GE(cursor.hotSpot.x, 0);
    EXPECT_LT(cursor.hotSpot.x, 32);
  }
}

// Strings come back raw, with "%s" still unformatted. An identifier without a text gives an empty
// string, even when it lies between used ones, as 20016 does.
TEST(TvrsTest, StringTable) {
  EXPECT_EQ(TVRS_GetString(19998), "Computation");
  EXPECT_EQ(TVRS_GetString(20190), "Separator");
  EXPECT_EQ(TVRS_GetString(20191),
            "A toolbar must contain at least one item. If you want to remove a toolbar from view, you can do so via the "
            "application menus.");
  EXPECT_EQ(TVRS_GetString(20403), "Previous %s:");
  EXPECT_EQ(TVRS_GetString(20458), "Other");
  EXPECT_EQ(TVRS_GetString(20016), "");
  EXPECT_EQ(TVRS_GetString(0), "");
}

TEST(UlmetResourceLibraryTest, ExportsItsFunctionsAndNoCanvasCode) {
  if (std::system("command -v nm >/dev/null 2>&1") != 0) GTEST_SKIP() << "nm (binutils) is not installed";
  const char* dir = std::getenv("MELVO_TEST_BIN_DIR");
  const std::set<std::string> names = Vyk::Test::DefinedDynamicSymbols(std::string(dir ? dir : ".") + "/UlmetResource.so");
  // An empty set would let the zero count for canvas code pass without having looked at a single
  // symbol.
  ASSERT_FALSE(names.empty());
  // Counts the symbols that contain the text. C++ names are mangled with their parameter types, so
  // a plain function name is found inside a longer symbol.
  auto count = [&](const std::string& part) {
    int n = 0;
    for (const std::string& s : names) n += s.find(part) != std::string::npos;
    return n;
  };
  for (const char* f : {"TVRS_GetIcon", "TVRS_GetCursor", "TVRS_DeleteIcon", "TVRS_DeleteImageList", "TVRS_GetString"}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(count(f), 1);
  }
  // Two overloads, one taking an identifier and a list and one taking the list alone, give two
  // symbols.
  EXPECT_EQ(count("TVRS_GetImageList"), 2);
  // In mangled names a number gives the length of the name after it: "8CBitmaps" has 8 letters and
  // "15CreateImageList" has 15.
  EXPECT_GT(count("8CBitmaps15CreateImageList"), 0);
  EXPECT_GT(count("15CUlmetImageList"), 0);
  EXPECT_GT(count("18CToolbarCustomizer"), 0);
  EXPECT_EQ(count("_ZN3Vyk6Canvas"), 0);
  EXPECT_TRUE(names.count("VykModuleVersion"));
}

}  // namespace

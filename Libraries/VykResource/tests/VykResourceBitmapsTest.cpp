// The icon library as the program uses it: sizes from the menu bar, the icon map, icons and image
// lists with the mask colour kept exactly, and the library's exports.

#include "VykResourceBitmaps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "DynamicSymbols.h"
#include "ImageProcessors.h"

namespace {

using Vyk::ImageProcessing::RGBA;

// Restores the menu-bar height the automatic size follows.
class CMenuBarHeight {
 public:
  // The initialiser list saves the current height before the body replaces it. The height is
  // static state shared by every test in the program, so each change goes through this guard.
  explicit CMenuBarHeight(int pixels) : m_old(CVykResourceBitmaps::GetMenuBarHeight()) {
    CVykResourceBitmaps::SetMenuBarHeight(pixels);
  }
  // Also runs when a failed ASSERT returns early from a test, so a changed height does not reach
  // the tests that follow.
  ~CMenuBarHeight() { CVykResourceBitmaps::SetMenuBarHeight(m_old); }

 private:
  int m_old;
};

TEST(ButtonSizeTest, FixedSizesAndTheAutomaticSizeFromTheMenuBar) {
  using B = CVykResourceBitmaps;
  EXPECT_EQ(B::GetSize(B::Size16), 16);
  EXPECT_EQ(B::GetSize(B::Size24), 24);
  EXPECT_EQ(B::GetSize(B::Size32), 32);
  EXPECT_EQ(B::GetSize(B::Size48), 48);
  EXPECT_EQ(B::GetSize(B::Size64), 64);
  // menu-bar height -> automatic size, at each boundary.
  const std::pair<int, int> cases[] = {{19, 16}, {20, 24}, {27, 24}, {28, 32}, {39, 32}, {40, 48}, {51, 48}, {52, 64}};
  for (auto [menuBar, pixels] : cases) {
    SCOPED_TRACE(menuBar);
    // One guard per row: it is destroyed at the end of the pass, so the next row again saves the
    // original height and not the previous row's.
    CMenuBarHeight height(menuBar);
    // The raw value 7, cast to the enum, must give the same pixels as SizeAutomatic.
    EXPECT_EQ(B::GetSize(static_cast<B::ButtonSize>(7)), pixels);
    EXPECT_EQ(B::GetSize(B::SizeAutomatic), pixels);
    EXPECT_EQ(B::GetSize(B::GetDefaultButtonSize()), pixels);
  }
  // The reverse direction, from pixels to a size, is tried on numbers that are not sizes
  // themselves: 40 gives Size48 and 19 gives Size16, the same steps as in the table above.
  EXPECT_EQ(B::GetButtonSize(24), B::Size24);
  EXPECT_EQ(B::GetButtonSize(40), B::Size48);
  EXPECT_EQ(B::GetButtonSize(19), B::Size16);
  EXPECT_EQ(B::GetButtonSize(52), B::Size64);
}

TEST(IconMapTest, TellingRowsAndOneIdentifierPerIcon) {
  const auto& map = CVykResourceBitmaps::Icons();
  const std::pair<unsigned, unsigned> rows[] = {{0, 1240},    {1, 1165},     {1000, 1040},  {1001, 1247}, {1002, 1041},
                                                {1003, 1042}, {13011, 1741}, {13014, 1745}, {13600, 1757}};
  for (auto [key, id] : rows) {
    SCOPED_TRACE(key);
    // ASSERT, because at() below throws for a key that is not in the map.
    ASSERT_TRUE(map.count(static_cast<RegisteredIcons>(key)));
    EXPECT_EQ(map.at(static_cast<RegisteredIcons>(key)), id);
  }
  std::set<unsigned> ids;
  for (auto [key, id] : map) {
    EXPECT_GE(id, 1000u);
    EXPECT_LE(id, 1772u);
    // insert() reports false in second when the identifier is already in the set, which is how two
    // keys sharing one icon show up.
    EXPECT_TRUE(ids.insert(id).second) << "identifier " << id << " used twice";
  }
}

// Every toolbar image the program names has an icon at every size.
TEST(GetIconTest, EveryNamedIconIsDrawnAtTheAskedSize) {
  const unsigned toolbarImages[] = {12041, 1005, 3013, 7050, 7038, 12008, 12009, 12002, 7085, 12001, 7084, 12010, 12035, 12025,
                                    12027, 12012, 12011, 12019, 12018, 12015, 12016, 12017, 12014, 12013, 12007, 2001, 2000, 2009,
                                    2008, 12038, 7079, 7076, 7077, 7078, 7032, 12020, 12021, 12034, 12042, 12039, 12026, 12022,
                                    12028, 12023, 3006, 12040, 12004, 12005, 12003, 3006, 3011, 3014, 3020, 8006, 8004, 8003,
                                    8000, 8008, 8002, 8001, 3023, 3024, 3025, 3002, 3027, 12036, 12037, 7087, 7086, 12029, 12031,
                                    12030, 12033, 12032, 12000, 7009, 12024, 7053, 7080, 7081, 7082, 7012, 7083, 12006, 7048,
                                    8701, 7053, 7020, 7019, 7049, 2007, 2006};
  // Counts entries, not distinct keys: 3006 and 7053 are each listed twice. Adding or removing a
  // key means changing this number too.
  static_assert(std::size(toolbarImages) == 92);
  for (auto size : {CVykResourceBitmaps::Size16, CVykResourceBitmaps::Size24, CVykResourceBitmaps::Size32,
                    CVykResourceBitmaps::Size48, CVykResourceBitmaps::Size64}) {
    const int pixels = CVykResourceBitmaps::GetSize(size);
    for (unsigned key : toolbarImages) {
      SCOPED_TRACE(testing::Message() << key << " at " << pixels);
      Vyk::Resource::CIcon icon;
      ASSERT_TRUE(CVykResourceBitmaps::GetIcon(icon, static_cast<RegisteredIcons>(key), size));
      EXPECT_EQ(icon.image.Width(), pixels);
      EXPECT_EQ(icon.image.Height(), pixels);
      // Something is drawn, and not everything.
      int opaque = 0;
      // Each comparison adds 0 or 1, and only pixels with alpha exactly 255 count; partly
      // transparent edge pixels do not. At 16 pixels the count must lie between 1 and 255 of 256.
      for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x) opaque += Vyk::Canvas::AlphaOf(icon.image.GetStraight(x, y)) == 255;
      EXPECT_GT(opaque, 0);
      EXPECT_LT(opaque, pixels * pixels);
      CVykResourceBitmaps::DeleteIcon(icon);
      EXPECT_TRUE(icon.IsNull());
    }
  }
  Vyk::Resource::CIcon icon;
  // A key without an icon is reported by the return value, and the icon passed in stays null.
  EXPECT_FALSE(CVykResourceBitmaps::GetIcon(icon, static_cast<RegisteredIcons>(99999), CVykResourceBitmaps::Size16));
  EXPECT_TRUE(icon.IsNull());
  // 27 is the last height that still gives 24 pixels, so the call without a size shows that the
  // default follows the menu bar.
  CMenuBarHeight height(27);
  ASSERT_TRUE(CVykResourceBitmaps::GetIcon(icon, VRI_12041));
  EXPECT_EQ(icon.image.Width(), 24);
}

// Lists made by the library go back through its own FreeImageList instead of a plain delete, also
// when an ASSERT leaves the test early.
struct ListDeleter {
  void operator()(Vyk::Resource::CImageList* list) const { CVykResourceBitmaps::FreeImageList(list); }
};
using ListPtr = std::unique_ptr<Vyk::Resource::CImageList, ListDeleter>;

TEST(CreateImageListTest, EmptyKeyListGivesAnEmptyListOfTheSize) {
  ListPtr list(CVykResourceBitmaps::CreateImageList({}, CVykResourceBitmaps::Size48));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetImageCount(), 0);
  EXPECT_EQ(list->Width(), 48);
  EXPECT_EQ(list->Height(), 48);
  // Null must be accepted. ListPtr never exercises this, since unique_ptr does not call its
  // deleter for a null pointer.
  CVykResourceBitmaps::FreeImageList(nullptr);
}

// An icon drawn on the mask colour; a key without an icon is a square of the mask colour; in
// every mode and palette the background stays exactly the mask colour.
TEST(CreateImageListTest, BackgroundStaysTheMaskColourInEveryModeAndPalette) {
  using B = CVykResourceBitmaps;
  for (int mode : {B::Normal, B::Hot, B::Disabled}) {
    for (int palette : {B::Day, B::Dusk, B::Dawn, B::Night}) {
      // The empty optional asks for the default mask, expected to be 0xFF00FF; the trace prints it
      // as 0.
      for (auto mask : {std::optional<Vyk::Canvas::COLORREF>{}, std::optional<Vyk::Canvas::COLORREF>{0xC0C0C0}}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " palette " << palette << " mask " << mask.value_or(0));
        const Vyk::Canvas::COLORREF maskColour = mask.value_or(0xFF00FF);
        ListPtr list(B::CreateImageList({VRI_12011, static_cast<RegisteredIcons>(99999)}, B::Size24,
                                        static_cast<B::ImageListMode>(mode), static_cast<B::PaletteMode>(palette), mask));
        // The key without an icon still takes a place, so image indexes stay in step with the keys
        // passed in.
        ASSERT_EQ(list->GetImageCount(), 2);
        EXPECT_EQ(list->GetMaskColor(0), maskColour);
        const auto& drawn = list->GetBitmap(0);
        const auto& blank = list->GetBitmap(1);
        ASSERT_EQ(drawn.Width(), 24);
        int mine = 0, maskPixels = 0;
        for (int y = 0; y < 24; ++y) {
          for (int x = 0; x < 24; ++x) {
            EXPECT_EQ(blank.ColorAt(x, y), maskColour);
            // The comparison is exact: a pixel one step away from the mask colour counts as part
            // of the icon and, in Disabled mode, must be grey.
            if (drawn.ColorAt(x, y) == maskColour) {
              ++maskPixels;
            } else {
              ++mine;
              const RGBA& p = drawn.At(x, y);
              if (mode == B::Disabled) {
                EXPECT_TRUE(p.red == p.green && p.green == p.blue);
              }
            }
          }
        }
        EXPECT_GT(mine, 0);
        EXPECT_GT(maskPixels, 0);
        // The image shown: mask pixels transparent.
        const Vyk::Canvas::CImage shown = list->GetImage(1);
        // Image 1 is mask colour throughout, so any position would do.
        EXPECT_EQ(shown.GetPixel(5, 5), 0u);
      }
    }
  }
}

// The corner of the zoom-in magnifier: the icon's colour, dimmed at night by 0.33 per channel.
TEST(CreateImageListTest, NightDimsTheIconsColours) {
  using B = CVykResourceBitmaps;
  ListPtr day(B::CreateImageList({VRI_12011}, B::Size16));
  ListPtr night(B::CreateImageList({VRI_12011}, B::Size16, B::Normal, B::Night));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const RGBA d = day->GetBitmap(0).At(x, y), n = night->GetBitmap(0).At(x, y);
      // Mask pixels are not dimmed: their red stays 255 at night, where the formula below would
      // give 84.
      if (day->GetBitmap(0).ColorAt(x, y) == 0xFF00FF) continue;
      // The cast cuts the fraction off instead of rounding: 150 * 0.33 is about 49.5 and gives 49.
      EXPECT_EQ(n.red, static_cast<uint8_t>(d.red * 0.33f));
      EXPECT_EQ(n.blue, static_cast<uint8_t>(d.blue * 0.33f));
    }
  }
}

TEST(VykResourceLibraryTest, ExportsTheImportedFunctionsAndNoCanvasCode) {
  if (std::system("command -v nm >/dev/null 2>&1") != 0) GTEST_SKIP() << "nm (binutils) is not installed";
  const char* dir = std::getenv("MELVO_TEST_BIN_DIR");
  const std::set<std::string> names = Vyk::Test::DefinedDynamicSymbols(std::string(dir ? dir : ".") + "/VykResource.so");
  // With an empty set the checks below that expect 0 would pass without proving anything.
  ASSERT_FALSE(names.empty());
  // Starting at position 0, rfind can match only at the beginning, so this counts the names that
  // start with the prefix.
  auto count = [&](const std::string& prefix) {
    int n = 0;
    for (const std::string& s : names) n += s.rfind(prefix, 0) == 0;
    return n;
  };
  // Mangled C++ names carry the length of each part: 19 for CVykResourceBitmaps, 15 for
  // CreateImageList. The parameter types come after the prefix, so overloads are counted together,
  // as with the two of GetIcon.
  EXPECT_EQ(count("_ZN19CVykResourceBitmaps15CreateImageList"), 1);
  EXPECT_EQ(count("_ZN19CVykResourceBitmaps13FreeImageList"), 1);
  EXPECT_EQ(count("_ZN19CVykResourceBitmaps7GetIcon"), 2);
  EXPECT_EQ(count("_ZN19CVykResourceBitmaps10DeleteIcon"), 1);
  EXPECT_EQ(count("_ZN3Vyk6Canvas"), 0);
  EXPECT_EQ(count("cairo_"), 0);
  // Looked up as a whole, unmangled name, so the symbol has to keep C linkage.
  EXPECT_TRUE(names.count("VykModuleVersion"));
}

}  // namespace

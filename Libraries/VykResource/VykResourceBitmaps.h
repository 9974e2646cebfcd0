#pragma once
// The icon library: symbolic icon identifiers mapped to the library's icons, icons at a chosen
// button size, and image lists built from them for normal, hot and disabled buttons in day,
// dusk/dawn and night display. The icons are drawn in code (IconPainters.cpp); an identifier
// without an icon gives a square of the mask colour in an image list.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "ImageTypes.h"

// The registered icons that callers name (the toolbar images of the main program and a few fixed
// entries of the icon map). The numbers are the library's keys; a key not listed here may still
// be passed and gives no icon.
enum RegisteredIcons : uint32_t {
  VRI_0 = 0,
  VRI_1 = 1,
  VRI_1000 = 1000,
  VRI_1001 = 1001,
  VRI_1002 = 1002,
  VRI_1003 = 1003,
  VRI_1005 = 1005,
  VRI_2000 = 2000,
  VRI_2001 = 2001,
  VRI_2006 = 2006,
  VRI_2007 = 2007,
  VRI_2008 = 2008,
  VRI_2009 = 2009,
  VRI_3002 = 3002,
  VRI_3006 = 3006,
  VRI_3011 = 3011,
  VRI_3013 = 3013,
  VRI_3014 = 3014,
  VRI_3020 = 3020,
  VRI_3023 = 3023,
  VRI_3024 = 3024,
  VRI_3025 = 3025,
  VRI_3027 = 3027,
  VRI_7009 = 7009,
  VRI_7012 = 7012,
  VRI_7019 = 7019,
  VRI_7020 = 7020,
  VRI_7032 = 7032,
  VRI_7038 = 7038,
  VRI_7048 = 7048,
  VRI_7049 = 7049,
  VRI_7050 = 7050,
  VRI_7053 = 7053,
  VRI_7076 = 7076,
  VRI_7077 = 7077,
  VRI_7078 = 7078,
  VRI_7079 = 7079,
  VRI_7080 = 7080,
  VRI_7081 = 7081,
  VRI_7082 = 7082,
  VRI_7083 = 7083,
  VRI_7084 = 7084,
  VRI_7085 = 7085,
  VRI_7086 = 7086,
  VRI_7087 = 7087,
  VRI_8000 = 8000,
  VRI_8001 = 8001,
  VRI_8002 = 8002,
  VRI_8003 = 8003,
  VRI_8004 = 8004,
  VRI_8006 = 8006,
  VRI_8008 = 8008,
  VRI_8701 = 8701,
  VRI_12000 = 12000,
  VRI_12001 = 12001,
  VRI_12002 = 12002,
  VRI_12003 = 12003,
  VRI_12004 = 12004,
  VRI_12005 = 12005,
  VRI_12006 = 12006,
  VRI_12007 = 12007,
  VRI_12008 = 12008,
  VRI_12009 = 12009,
  VRI_12010 = 12010,
  VRI_12011 = 12011,
  VRI_12012 = 12012,
  VRI_12013 = 12013,
  VRI_12014 = 12014,
  VRI_12015 = 12015,
  VRI_12016 = 12016,
  VRI_12017 = 12017,
  VRI_12018 = 12018,
  VRI_12019 = 12019,
  VRI_12020 = 12020,
  VRI_12021 = 12021,
  VRI_12022 = 12022,
  VRI_12023 = 12023,
  VRI_12024 = 12024,
  VRI_12025 = 12025,
  VRI_12026 = 12026,
  VRI_12027 = 12027,
  VRI_12028 = 12028,
  VRI_12029 = 12029,
  VRI_12030 = 12030,
  VRI_12031 = 12031,
  VRI_12032 = 12032,
  VRI_12033 = 12033,
  VRI_12034 = 12034,
  VRI_12035 = 12035,
  VRI_12036 = 12036,
  VRI_12037 = 12037,
  VRI_12038 = 12038,
  VRI_12039 = 12039,
  VRI_12040 = 12040,
  VRI_12041 = 12041,
  VRI_12042 = 12042,
  VRI_13011 = 13011,
  VRI_13014 = 13014,
  VRI_13600 = 13600,
};

class VYKRESOURCE_API CVykResourceBitmaps {
 public:
  enum ButtonSize : int { Size16 = 0, Size24 = 1, Size32 = 2, Size48 = 3, Size64 = 4, SizeAutomatic = 5 };
  enum ImageListMode : int { Normal = 0, Hot = 1, Disabled = 2 };
  enum PaletteMode : int { Day = 0, Dusk = 1, Dawn = 2, Night = 3 };

  CVykResourceBitmaps() = default;
  ~CVykResourceBitmaps() = default;
  CVykResourceBitmaps(const CVykResourceBitmaps&) = default;
  CVykResourceBitmaps& operator=(const CVykResourceBitmaps&) = default;

  // 16, 24, 32, 48, 64 pixels for sizes 0-4; the automatic size for any other value.
  static int GetSize(ButtonSize size);
  // From the height of the system menu bar m: m < 20 -> 16, m <= 27 -> 24, m < 40 -> 32,
  // m < 52 -> 48, otherwise 64.
  static int GetAutomaticSize();
  // < 20 -> 0, <= 27 -> 1, < 40 -> 2, < 52 -> 3, otherwise 4.
  static ButtonSize GetButtonSize(int pixels);
  static ButtonSize GetDefaultButtonSize() { return GetButtonSize(GetAutomaticSize()); }

  // The system menu-bar height the automatic size follows. There is no system metric for it
  // without a toolkit: the program sets it from its menu bar at start-up (19 until then).
  static void SetMenuBarHeight(int pixels);
  static int GetMenuBarHeight();

  // The icon of the key at GetSize(size) pixels square; false (icon emptied) for a key without
  // an icon. The icon is the caller's; DeleteIcon empties it.
  static bool GetIcon(Vyk::Resource::CIcon& icon, RegisteredIcons key, ButtonSize size);
  static bool GetIcon(Vyk::Resource::CIcon& icon, RegisteredIcons key);
  static void DeleteIcon(Vyk::Resource::CIcon& icon);

  // A new image list of GetSize(size) pixels square holding one image per key in order: the icon
  // drawn on a square of the mask colour (0xFF00FF when none is given), dimmed for the palette
  // mode and made hot or disabled, the mask colour kept exactly. Owned by the caller: free it with
  // FreeImageList.
  static Vyk::Resource::CImageList* CreateImageList(const std::vector<RegisteredIcons>& keys, ButtonSize size,
                                                     ImageListMode mode = Normal, PaletteMode palette = Day,
                                                     std::optional<Vyk::Canvas::COLORREF> mask = std::nullopt);
  // Deletes its images and the list; nothing for null.
  static void FreeImageList(Vyk::Resource::CImageList* list);

  // The icon map: key -> the library's icon identifier.
  static const std::map<RegisteredIcons, unsigned>& Icons() { return m_mIcons; }

 private:
  static const std::map<RegisteredIcons, unsigned> m_mIcons;
};

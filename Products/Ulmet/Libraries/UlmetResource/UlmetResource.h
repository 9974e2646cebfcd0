#pragma once
// The family resource library: toolbar bitmaps in a small and a large size, a few icons and
// cursors, the family-wide string table and the toolbar-customising window, and the code that
// turns these into image lists. The artwork is drawn in code on the canvas (UlmetArt.cpp); an
// identifier without a drawing is reported as not loaded.

#include <string>

#include "ImageTypes.h"

#define ULMETRESOURCE_API __attribute__((visibility("default")))

// A cursor: its image (with transparency) and the point of it that is the cursor's position.
struct ULMETRESOURCE_API TVRS_Cursor {
  Vyk::Canvas::CImage image;
  Vyk::Canvas::POINT hotSpot;
  bool IsNull() const { return image.Width() == 0; }
};

// 1 when the icon group (cursor group) was loaded into `icon` (`cursor`), else 0 (emptied).
ULMETRESOURCE_API int TVRS_GetIcon(Vyk::Resource::CIcon& icon, unsigned identifier);
ULMETRESOURCE_API int TVRS_GetCursor(TVRS_Cursor& cursor, unsigned identifier);
// Empties the icon; 1 when it held one.
ULMETRESOURCE_API int TVRS_DeleteIcon(Vyk::Resource::CIcon& icon);
// Makes `*list` a new list of the identifier's size and mask colour and adds the bitmap: 1 when
// the bitmap loaded and was added, else 0; 0 without touching anything for identifier 0 or no
// list. Sizes: 10101, 10110, 10151, 10153, 10155, 11101, 11103, 11105, 11811 -> 32 x 32 (mask
// 0x868686); 10201, 10503, 11813 -> 16 x 15 (white); 11100 -> 16 x 16 (white); 11814 -> 32 x 32
// (white); any other 16 x 16 (mask 0x868686).
ULMETRESOURCE_API int TVRS_GetImageList(unsigned identifier, Vyk::Resource::CImageList* list);
// Builds the library's standard image list (CUlmetImageList) and releases it within the call;
// the caller's list is left as it is. 0 for no list, otherwise 1.
ULMETRESOURCE_API int TVRS_GetImageList(Vyk::Resource::CImageList* list);
// Deletes the images of the list: 1, or 0 for no list.
ULMETRESOURCE_API int TVRS_DeleteImageList(Vyk::Resource::CImageList* list);
// The text of the string table, empty when the identifier has none.
ULMETRESOURCE_API std::string TVRS_GetString(unsigned identifier);

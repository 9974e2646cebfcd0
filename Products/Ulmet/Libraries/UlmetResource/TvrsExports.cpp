// The library's plain functions (TVRS_): icons, cursors, single-bitmap image lists and texts.
#include <algorithm>

#include "Bitmaps.h"
#include "UlmetArt.h"
#include "UlmetStrings.h"

// The icon is assigned even when the identifier is unknown: LoadIcon then gives an empty image, so
// whatever the caller held is lost and the result is 0.
int TVRS_GetIcon(Vyk::Resource::CIcon& icon, unsigned identifier) {
  icon.image = Ulmet::Art::LoadIcon(identifier);
  return icon.IsNull() ? 0 : 1;
}

int TVRS_GetCursor(TVRS_Cursor& cursor, unsigned identifier) {
  cursor = Ulmet::Art::LoadCursor(identifier);
  return cursor.IsNull() ? 0 : 1;
}

int TVRS_DeleteIcon(Vyk::Resource::CIcon& icon) {
  // Read before the image is replaced, since IsNull would afterwards describe the emptied icon; a
  // second call on the same icon returns 0.
  const bool held = !icon.IsNull();
  icon.image = Vyk::Canvas::CImage();
  return held ? 1 : 0;
}

int TVRS_GetImageList(unsigned identifier, Vyk::Resource::CImageList* list) {
  if (identifier == 0 || !list) return 0;
  int width = 16, height = 16;
  Vyk::Canvas::COLORREF mask = 0x868686;
  const auto in = [identifier](std::initializer_list<unsigned> ids) { return std::find(ids.begin(), ids.end(), identifier) != ids.end(); };
  if (in({10101, 10110, 10151, 10153, 10155, 11101, 11103, 11105, 11811})) {
    width = height = 32;
  } else if (in({10201, 10503, 11813})) {
    height = 15;
    mask = 0xFFFFFF;
  } else if (identifier == 11100) {
    mask = 0xFFFFFF;
  } else if (identifier == 11814) {
    width = height = 32;
    mask = 0xFFFFFF;
  }
  *list = Vyk::Resource::CImageList(width, height, 0, 1);
  const Vyk::ImageProcessing::CBitmap32 bitmap = Ulmet::Art::LoadBitmap(identifier);
  // The caller's old images are already gone here, so a 0 from this line, unlike the early return,
  // does not mean the list was left alone. The first image's index is 0, hence >= 0.
  return list->Add(bitmap, mask) >= 0 ? 1 : 0;
}

int TVRS_GetImageList(Vyk::Resource::CImageList* list) {
  if (!list) return 0;
  CUlmetImageList standard;
  return 1;
}

int TVRS_DeleteImageList(Vyk::Resource::CImageList* list) {
  if (!list) return 0;
  list->RemoveAll();
  return 1;
}

std::string TVRS_GetString(unsigned identifier) {
  // A std::string must not be built from a null pointer, so an unknown identifier is turned into
  // "" first.
  const char* text = Ulmet::StringOf(identifier);
  return text ? text : "";
}

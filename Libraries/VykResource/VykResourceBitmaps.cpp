#include "VykResourceBitmaps.h"

const std::map<RegisteredIcons, unsigned> CVykResourceBitmaps::m_mIcons;

int CVykResourceBitmaps::GetSize(ButtonSize) { return 16; }
int CVykResourceBitmaps::GetAutomaticSize() { return 16; }
CVykResourceBitmaps::ButtonSize CVykResourceBitmaps::GetButtonSize(int) { return Size16; }
void CVykResourceBitmaps::SetMenuBarHeight(int) {}
int CVykResourceBitmaps::GetMenuBarHeight() { return 19; }
bool CVykResourceBitmaps::GetIcon(Vyk::Resource::CIcon&, RegisteredIcons, ButtonSize) { return false; }
bool CVykResourceBitmaps::GetIcon(Vyk::Resource::CIcon&, RegisteredIcons) { return false; }
void CVykResourceBitmaps::DeleteIcon(Vyk::Resource::CIcon& icon) { icon.image = Vyk::Canvas::CImage(); }
Vyk::Resource::CImageList* CVykResourceBitmaps::CreateImageList(const std::vector<RegisteredIcons>&, ButtonSize size,
                                                                 ImageListMode, PaletteMode,
                                                                 std::optional<Vyk::Canvas::COLORREF>) {
  return new Vyk::Resource::CImageList(GetSize(size), GetSize(size), 10, 10);
}
void CVykResourceBitmaps::FreeImageList(Vyk::Resource::CImageList* list) { delete list; }

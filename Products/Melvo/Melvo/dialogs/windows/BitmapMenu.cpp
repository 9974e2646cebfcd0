#include "BitmapMenu.h"

namespace Vyk {

CBitmapMenu::CBitmapMenu() = default;
CBitmapMenu::~CBitmapMenu() = default;

void CBitmapMenu::LoadToolbar(const std::vector<int>&, const Resource::CImageList&) {}
void CBitmapMenu::LoadMenu(wxMenu*) {}
void CBitmapMenu::LoadMenu(wxMenuBar*) {}
bool CBitmapMenu::UpdatePopup(wxMenu*) { return false; }
int CBitmapMenu::ImageOf(int) const { return -1; }
wxBitmap CBitmapMenu::BitmapOf(int) const { return wxBitmap(); }
void CBitmapMenu::Convert(wxMenu*) {}

}  // namespace Vyk

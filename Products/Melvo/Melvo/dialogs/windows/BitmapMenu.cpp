#include "BitmapMenu.h"

#include "ControlBitmap.h"

namespace Vyk {

CBitmapMenu::CBitmapMenu() = default;
CBitmapMenu::~CBitmapMenu() = default;

void CBitmapMenu::LoadToolbar(const std::vector<int>& commands, const Resource::CImageList& images) {
  if (!m_images) m_images = std::make_unique<Resource::CImageList>(images.Width(), images.Height());
  int image = 0;
  for (int command : commands) {
    if (command == 0) continue;  // a separator has no image
    if (image >= images.GetImageCount()) break;
    if (!m_imageOfCommand.count(command)) {
      const int index = m_images->Add(images.GetBitmap(image), images.GetMaskColor(image));
      if (index >= 0) {
        m_imageOfCommand[command] = index;
        m_commands.push_back(command);
      }
    }
    ++image;
  }
}

void CBitmapMenu::LoadMenu(wxMenu* menu) {
  if (!menu) return;
  Convert(menu);
}

void CBitmapMenu::LoadMenu(wxMenuBar* bar) {
  if (!bar) return;
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) LoadMenu(bar->GetMenu(i));
}

bool CBitmapMenu::UpdatePopup(wxMenu* menu) {
  if (!menu || !IsOwnMenu(menu)) return false;
  Convert(menu);
  return true;
}

int CBitmapMenu::ImageOf(int command) const {
  const auto it = m_imageOfCommand.find(command);
  return it == m_imageOfCommand.end() ? -1 : it->second;
}

wxBitmap CBitmapMenu::BitmapOf(int command) const {
  const int index = ImageOf(command);
  return index < 0 ? wxBitmap() : Controls::ImageToBitmap(m_images->GetImage(index));
}

std::vector<CBitmapMenuData> CBitmapMenu::Items(const wxMenu* menu) const {
  const auto it = m_items.find(menu);
  return it == m_items.end() ? std::vector<CBitmapMenuData>() : it->second;
}

void CBitmapMenu::Convert(wxMenu* menu) {
  m_menus.insert(menu);
  // Every item is looked at each time: items added at run time since the last look are met here.
  // The toolkit builds an item's native widget when it is inserted, so an item gets its image by
  // being taken out and put back with it; an item that shows its image already is left alone.
  std::vector<CBitmapMenuData>& records = m_items[menu];
  records.clear();
  const wxMenuItemList items = menu->GetMenuItems();
  size_t position = 0;
  for (wxMenuItem* item : items) {
    if (item->IsSubMenu()) Convert(item->GetSubMenu());
    CBitmapMenuData data;
    data.text = item->GetItemLabel().ToStdWstring();
    data.command = m_commandOf ? m_commandOf(item->GetId()) : item->GetId();
    data.flags = static_cast<unsigned>(item->GetKind());
    if (!item->IsSeparator() && !item->IsSubMenu()) {
      data.image = ImageOf(data.command);
      if (data.image >= 0) data.imageList = m_images.get();
      // Only plain items carry images in this toolkit; check and radio items show their mark.
      if (data.image >= 0 && item->GetKind() == wxITEM_NORMAL && !item->GetBitmap().IsOk()) {
        menu->Remove(item);
        item->SetBitmap(BitmapOf(data.command));
        menu->Insert(position, item);
      }
    }
    records.push_back(std::move(data));
    ++position;
  }
}

}  // namespace Vyk

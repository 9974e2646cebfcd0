#pragma once
// CBitmapMenu: menus whose items show, beside each command, the image the same command has on a
// toolbar. The toolkit's menus on GTK are drawn by the toolkit, not by their owners, so every item
// whose command has an image gets that image as its bitmap; the look of an owner-drawn item
// (measuring, XP and classic drawing) is kept on the canvas by CBitmapMenuPainter
// (BitmapMenuPainter.h) for the places that draw menu items themselves.

#include <wx/bitmap.h>
#include <wx/menu.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ImageTypes.h"

namespace Vyk {

// What the bitmap menu knows of one of its items.
struct CBitmapMenuData {
  std::wstring text;
  int command = 0;
  int image = -1;  // index into the command images, -1 none
  unsigned flags = 0;  // wxITEM_NORMAL, wxITEM_CHECK, wxITEM_RADIO or wxITEM_SEPARATOR
  const Resource::CImageList* imageList = nullptr;  // the images the index refers to
};

class CBitmapMenu {
 public:
  CBitmapMenu();
  ~CBitmapMenu();
  CBitmapMenu(const CBitmapMenu&) = delete;
  CBitmapMenu& operator=(const CBitmapMenu&) = delete;

  // Adds a toolbar's images under its command identifiers: `commands` in image order, one per
  // image of `images` (0 for a separator, which has no image). A command already known keeps its
  // first image. The images are copied.
  void LoadToolbar(const std::vector<int>& commands, const Resource::CImageList& images);
  // Converts every item of the menu, sub-menus included: each item whose command has an image
  // shows it. The menu stays the caller's; it is remembered as one of this bitmap menu's own.
  void LoadMenu(wxMenu* menu);
  // Every menu of the bar.
  void LoadMenu(wxMenuBar* bar);
  // The toolkit takes menu ids below 0x7FFF only, so a frame may give its items ids of their own:
  // this turns an item's id into its command (the same number unless set).
  void SetCommandOfItem(std::function<int(int itemId)> commandOf) { m_commandOf = std::move(commandOf); }
  // Called for a popup before it opens: converts the items added since (run-time items) and
  // returns whether the popup is one of this bitmap menu's own (only those are converted).
  bool UpdatePopup(wxMenu* menu);

  bool IsOwnMenu(const wxMenu* menu) const { return m_menus.count(menu) != 0; }
  // The image index of a command (-1 none) and the image as the menu shows it.
  int ImageOf(int command) const;
  wxBitmap BitmapOf(int command) const;
  // The items of one of its menus as last converted, in menu order (empty for another menu).
  std::vector<CBitmapMenuData> Items(const wxMenu* menu) const;
  const Resource::CImageList* Images() const { return m_images.get(); }

 private:
  void Convert(wxMenu* menu);
  std::unique_ptr<Resource::CImageList> m_images;
  std::function<int(int)> m_commandOf;
  std::vector<int> m_commands;  // command of each image, in image order
  std::map<int, int> m_imageOfCommand;
  std::set<const wxMenu*> m_menus;
  std::map<const wxMenu*, std::vector<CBitmapMenuData>> m_items;
};

}  // namespace Vyk

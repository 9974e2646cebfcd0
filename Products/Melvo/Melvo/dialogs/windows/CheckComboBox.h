#pragma once
// CCheckComboBox: a drop-down list whose items may carry a check box and a colour swatch; its
// shown text (and GetValue) lists the ticked items. The list is a CCheckComboItems; items are
// drawn on the canvas (DrawCheckComboItem) and shown as bitmaps.
//
// In the dropped list, the space bar or a click on an item with a check box toggles its tick
// (the selection is cleared); a click on an item without one selects it and closes the list.
// Either way the parent gets wxEVT_COMBOBOX with the item's index.

#include <wx/combo.h>

#include <string>
#include <vector>

#include "CheckComboItems.h"

namespace Vyk {

class CCheckComboPopup;

class CCheckComboBox : public wxComboCtrl {
 public:
  CCheckComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

  int AddString(const std::string& text);
  int InsertString(int index, const std::string& text);
  void DeleteString(int index);
  void ResetContent();
  int GetCount() const { return m_items.Count(); }
  int GetCurSel() const { return m_items.GetCurSel(); }
  void SetCurSel(int index);

  void SetCheckable(int index, bool checkable);
  bool IsCheckable(int index) const { return m_items.IsCheckable(index); }
  void SetCheck(int index, bool ticked);
  bool GetCheck(int index) const { return m_items.GetCheck(index); }
  void SetItemColor(int index, int colourNumber);
  void SetColors(const std::vector<Canvas::COLORREF>& colours);

  const CCheckComboItems& Items() const { return m_items; }
  // The toggle or selection of the dropped list (space bar or click), then the parent is told.
  void ActivateItem(int index);
  // One item drawn as the list draws it.
  Canvas::CImage DrawItem(int index, int width, bool selected, bool focused) const;
  int ItemHeight() const;

 private:
  friend class CCheckComboPopup;
  void Changed();

  CCheckComboItems m_items;
  CCheckComboPopup* m_popup = nullptr;  // owned by the control
};

}  // namespace Vyk

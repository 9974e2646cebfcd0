/*
 * Implements a combo box whose dropped list can hold items with check boxes, all drawn on a canvas
 * and copied to the screen. The item list is the single source of text, check state and colours;
 * the popup and the closed control only read it. Every change made through the control ends in
 * Changed, which brings the closed text and the list up to date. A click or the space bar goes
 * from the popup to ActivateItem, which changes the list and then tells the program by an event;
 * the other setters send none.
 */
#include "CheckComboBox.h"

#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/vlbox.h>

#include <algorithm>

#include "ControlBitmap.h"

namespace Vyk {

using namespace Canvas;

namespace {

// Read anew for each drawing, so a changed system theme shows at the next paint.
sCheckComboColours SystemColours() {
  sCheckComboColours colours;
  colours.window = Controls::ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  colours.windowText = Controls::ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  colours.highlight = Controls::ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  colours.highlightText = Controls::ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
  return colours;
}

}  // namespace

// The dropped list: a list box whose items the combo box draws.
class CCheckComboPopup : public wxVListBox, public wxComboPopup {
 public:
  explicit CCheckComboPopup(CCheckComboBox& owner) : m_owner(owner) {}

  bool Create(wxWindow* parent) override {
    if (!wxVListBox::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE)) return false;
    Bind(wxEVT_LEFT_DOWN, &CCheckComboPopup::OnLeftDown, this);
    // Each click of a quick pair counts: the second arrives as a double click.
    Bind(wxEVT_LEFT_DCLICK, &CCheckComboPopup::OnLeftDown, this);
    Bind(wxEVT_KEY_DOWN, &CCheckComboPopup::OnKeyDown, this);
    return true;
  }
  wxWindow* GetControl() override { return this; }
  // Ignored because the text follows from the items, never the other way round.
  void SetStringValue(const wxString&) override {}
  wxString GetStringValue() const override { return wxString::FromUTF8(m_owner.m_items.JoinedText()); }
  // The rows are counted again at each opening, as the items may have changed while the list was
  // closed.
  void OnPopup() override {
    SetItemCount(static_cast<size_t>(m_owner.GetCount()));
    SetSelection(m_owner.GetCurSel());
    RefreshAll();
  }
  wxSize GetAdjustedSize(int minWidth, int, int maxHeight) override {
    // Three items of 18 pixels give 3 * 18 + 4 = 58. An empty list still gets the height of one
    // row, and the toolkit's maximum caps the result.
    const int height = std::min(maxHeight, std::max(1, m_owner.GetCount()) * m_owner.ItemHeight() + 4);
    return {minWidth, height};
  }
  void PaintComboControl(wxDC& dc, const wxRect& rect) override {
    // The closed control shows the joined text as an item without a check box.
    if (rect.width <= 0 || rect.height <= 0) return;
    CImage image(rect.width, rect.height);
    CDrawContext canvas(&image);
    canvas.SelectFont(Controls::CanvasFontOf(m_owner));
    sCheckComboItemLook look;
    look.text = m_owner.m_items.JoinedText();
    DrawCheckComboItem(canvas, RECT{0, 0, rect.width, rect.height}, look, SystemColours());
    dc.DrawBitmap(Controls::ImageToBitmap(image), rect.x, rect.y, true);
  }

  void Reload() {
    // The combo control may create the popup window only when it is first needed, while items can
    // be added before that; OnPopup then sets the count.
    if (!IsCreated()) return;
    SetItemCount(static_cast<size_t>(m_owner.GetCount()));
    RefreshAll();
  }

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
    const CImage image = m_owner.DrawItem(static_cast<int>(n), rect.width, IsSelected(n), HasFocus());
    dc.DrawBitmap(Controls::ImageToBitmap(image), rect.x, rect.y, true);
  }
  wxCoord OnMeasureItem(size_t) const override { return m_owner.ItemHeight(); }
  // Left empty because the image from DrawItem brings its own background, including that of a
  // selected row.
  void OnDrawBackground(wxDC&, const wxRect&, size_t) const override {}

 private:
  void OnLeftDown(wxMouseEvent& event) {
    const int item = VirtualHitTest(event.GetY());
    // A click below the last row hits no item and leaves the list open.
    if (item == wxNOT_FOUND) return;
    Activate(item);
  }
  void OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_SPACE) {
      // Ticking an item clears the selection, so the last activated row stands in for it and the
      // space bar can toggle the same item again.
      const int current = GetSelection() != wxNOT_FOUND ? GetSelection() : m_lastActivated;
      if (current != wxNOT_FOUND) Activate(current);
      // The key is not skipped, which keeps the list box from handling the space bar as well.
      return;
    }
    event.Skip();
  }
  void Activate(int item) {
    m_lastActivated = item;
    // Asked before the activation, because that runs the program's event handler, which could
    // change the item.
    const bool checkable = m_owner.IsCheckable(item);
    m_owner.ActivateItem(item);
    // A checkable row drops its selection and the list stays open for further ticks; a plain row
    // stays selected and closes the list.
    SetSelection(checkable ? wxNOT_FOUND : item);
    RefreshRow(static_cast<size_t>(item));
    if (!checkable) Dismiss();
  }

  CCheckComboBox& m_owner;
  int m_lastActivated = wxNOT_FOUND;
};

CCheckComboBox::CCheckComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxComboCtrl(parent, id, wxEmptyString, pos, size, wxCB_READONLY) {
  // Linux locales have no list separator: the items are joined with "; ".
  m_items.SetListSeparator("");
  // The combo control takes over the popup and deletes it, so m_popup is only a borrowed pointer.
  m_popup = new CCheckComboPopup(*this);
  SetPopupControl(m_popup);
}

// Measured with the control's present font on a throwaway image, so rows follow a font change
// without a stored height to update.
int CCheckComboBox::ItemHeight() const {
  CImage probe(1, 1);
  CDrawContext dc(&probe);
  dc.SelectFont(Controls::CanvasFontOf(*this));
  return CheckComboItemHeight(dc, 0);
}

CImage CCheckComboBox::DrawItem(int index, int width, bool selected, bool focused) const {
  const int height = ItemHeight();
  CImage image(width, height);
  CDrawContext dc(&image);
  dc.SelectFont(Controls::CanvasFontOf(*this));
  sCheckComboItemLook look;
  look.text = m_items.Text(index);
  look.state = m_items.State(index);
  look.swatch = m_items.ItemSwatch(index, look.swatchColour);
  look.selected = selected;
  look.focused = focused;
  DrawCheckComboItem(dc, RECT{0, 0, width, height}, look, SystemColours());
  return image;
}

// Each method that alters the items has to end here, otherwise the closed text and the open list
// keep showing the old state.
void CCheckComboBox::Changed() {
  SetText(wxString::FromUTF8(m_items.JoinedText()));
  m_popup->Reload();
  Refresh();
}

int CCheckComboBox::AddString(const std::string& text) {
  const int index = m_items.Add(text);
  Changed();
  return index;
}

// Returns the position reported by the item list, which callers should use instead of the index
// they passed.
int CCheckComboBox::InsertString(int index, const std::string& text) {
  const int at = m_items.Insert(index, text);
  Changed();
  return at;
}

void CCheckComboBox::DeleteString(int index) {
  m_items.Delete(index);
  Changed();
}

void CCheckComboBox::ResetContent() {
  m_items.Reset();
  Changed();
}

void CCheckComboBox::SetCurSel(int index) {
  m_items.SetCurSel(index);
  Changed();
}

void CCheckComboBox::SetCheckable(int index, bool checkable) {
  m_items.SetCheckable(index, checkable);
  Changed();
}

void CCheckComboBox::SetCheck(int index, bool ticked) {
  m_items.SetCheck(index, ticked);
  Changed();
}

void CCheckComboBox::SetItemColor(int index, int colourNumber) {
  m_items.SetItemColor(index, colourNumber);
  Changed();
}

void CCheckComboBox::SetColors(const std::vector<COLORREF>& colours) {
  m_items.SetColors(colours);
  Changed();
}

void CCheckComboBox::ActivateItem(int index) {
  // When the list reports that nothing was activated, there is no redraw and no event.
  if (!m_items.Activate(index)) return;
  // Comes before the event so that a handler reading the control already finds the new text.
  Changed();
  wxCommandEvent event(wxEVT_COMBOBOX, GetId());
  event.SetEventObject(this);
  event.SetInt(index);
  event.SetString(wxString::FromUTF8(m_items.Text(index)));
  ProcessWindowEvent(event);
}

}  // namespace Vyk

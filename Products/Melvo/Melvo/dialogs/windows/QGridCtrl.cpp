/*
 * Gives cells of a wxGrid a type (check box, combo, date, masked text, buttons, link, colour list)
 * and draws, edits and clicks them accordingly. A setter has PlanCell turn type bits into a plan,
 * and ApplyPlan then installs an attribute with a renderer and, where the type needs one, an
 * editor. The cell's state is one shared sGridCellInfo held by its renderer; GridCellInfo finds it
 * again through that renderer, so there is no separate table of cells, and replacing the renderer
 * drops the state. Clicks go through OnTypedCellClick, which changes the shared state or sends an
 * event to the owner.
 */
#include "QGridCtrl.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "ControlBitmap.h"
#include "DrawContext.h"
#include "Image.h"

// Both are sent by OnTypedCellClick: the button event carries the button's index in GetInt, the
// link event the cell's text in GetString.
wxDEFINE_EVENT(wxEVT_QGRID_BUTTON, wxGridEvent);
wxDEFINE_EVENT(wxEVT_QGRID_LINK, wxGridEvent);

namespace Vyk {

using namespace GridCells;

namespace {

// Unset gives the null colour, which a cell attribute takes as having no colour of its own, so the
// grid's default shows.
wxColour SysColour(ESysColour colour) {
  switch (colour) {
    case ESysColour::ButtonText: return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    case ESysColour::GrayText: return wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    case ESysColour::ButtonHighlight: return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    case ESysColour::ButtonFace: return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    case ESysColour::InactiveCaption: return wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION);
    case ESysColour::InfoBackground: return wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK);
    case ESysColour::InactiveBorder: return wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER);
    case ESysColour::Unset: break;
  }
  return wxNullColour;
}

// wxWidgets answers -1 for a metric the platform does not have; that and 0 both give way to the
// fallback, so callers can subtract the result from a width without checking it.
int Metric(wxSystemMetric metric, const wxWindow* window, int fallback) {
  const int value = wxSystemSettings::GetMetric(metric, window);
  return value > 0 ? value : fallback;
}

int ArrowWidth(const wxWindow* window) { return Metric(wxSYS_HSCROLL_ARROW_X, window, 16); }

using Controls::ImageToBitmap;
using Controls::ToColorRef;

// A colour value drawn through the canvas into rect of dc.
void DrawColourValue(wxDC& dc, const wxRect& rect, const wxColour& background, const wxFont& font,
                     const CGridCellComboColor& cell, int32_t value, const sColourItemState& state) {
  // A narrow column gets here with nothing left to draw: a cell 10 wide less a drop button of 16
  // gives a width of -6, which cannot size an image.
  if (rect.width <= 0 || rect.height <= 0) return;
  Canvas::CImage image(rect.width, rect.height);
  // The finished image covers the whole of rect, so it starts out filled with the cell's
  // background.
  image.Clear(Canvas::ArgbOf(ToColorRef(background)));
  Canvas::CDrawContext canvas(&image);
  // The font follows the cell font's pixel height but is never smaller than 8 pixels.
  canvas.SelectFont(Canvas::CFont("DejaVu Sans", std::max(8, font.GetPixelSize().GetHeight())));
  sColourItemColours colours;
  colours.windowText = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  colours.highlight = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  colours.inactiveCaptionText = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTIONTEXT));
  DrawColourItem(canvas, Canvas::RECT{0, 0, rect.width, rect.height}, cell, value, state, colours);
  dc.DrawBitmap(ImageToBitmap(image), rect.GetTopLeft());
}

// The editor of a colour cell: the in-place colour list over the cell.
class CColourCellEditor : public wxGridCellEditor {
 public:
  // The editor shares the cell object with the renderer's info, so a value applied here is what
  // the next repaint draws.
  explicit CColourCellEditor(std::shared_ptr<CGridCellComboColor> cell) : m_cell(std::move(cell)) {}
  void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* handler) override {
    auto* combo = new CComboBoxColor(parent, id, m_cell);
    m_control = combo;
    // A choice ends the edit, as the list closing up does.
    const auto endEdit = [combo](wxCommandEvent& event) {
      event.Skip();
      // The combo is a child of the grid's cell window, hence the two steps up to the grid. Ending
      // the edit is put off with CallAfter because it hides the control, which is still handling
      // this event.
      if (auto* grid = wxDynamicCast(combo->GetParent()->GetParent(), wxGrid))
        grid->CallAfter([grid] {
          // One choice can raise both bound events and so queue two calls; the second finds the
          // edit already over.
          if (grid->IsCellEditControlEnabled()) grid->DisableCellEditControl();
        });
    };
    combo->Bind(wxEVT_COMBOBOX, endEdit);
    combo->Bind(wxEVT_COMBOBOX_CLOSEUP, endEdit);
    // The focus going to the dropped-down list does not end the edit; closing it up does.
    if (handler != nullptr)
      handler->Bind(wxEVT_KILL_FOCUS, [combo](wxFocusEvent& event) {
        // Without Skip the handler's own focus-loss processing, which would end the edit, does not
        // run.
        if (!combo->IsPopupShown()) event.Skip();
      });
    // The base class pushes the handler onto m_control, so the control has to exist before this
    // call.
    wxGridCellEditor::Create(parent, id, handler);
  }
  void SetSize(const wxRect& rect) override { Combo()->SetSize(rect.x, rect.y, rect.width, rect.height); }
  void BeginEdit(int, int, wxGrid*) override {
    // Kept for EndEdit, which reports a change only when the chosen value differs from this one.
    m_start = m_cell->GetValue();
    Combo()->SetCell(m_cell);
    Combo()->FillFromCell();
    Combo()->SetFocus();
    // The list drops down once the control stands over the cell.
    CComboBoxColor* combo = Combo();
    // By the time the call runs the edit may have ended or the list may already be open, so both
    // are checked again.
    combo->CallAfter([combo] {
      if (combo->IsShownOnScreen() && !combo->IsPopupShown()) combo->Popup();
    });
  }
  // Only reports the change and keeps it in m_chosen. The grid can still let a handler veto it;
  // the cell is written in ApplyEdit, which the grid calls once the change is accepted.
  bool EndEdit(int, int, const wxGrid*, const wxString&, wxString* newValue) override {
    m_chosen = Combo()->SelectedValue();
    if (m_chosen == m_start) return false;
    if (newValue != nullptr) *newValue = wxString::FromUTF8(m_cell->TextOf(m_chosen));
    return true;
  }
  // Writes two places that must agree: the renderer draws from the cell object's value, while
  // GetCellValue reads the text in the table.
  void ApplyEdit(int row, int col, wxGrid* grid) override {
    m_cell->SetValue(m_chosen);
    grid->GetTable()->SetValue(row, col, wxString::FromUTF8(m_cell->TextOf(m_chosen)));
  }
  void Reset() override { Combo()->FillFromCell(); }
  wxString GetValue() const override { return wxString::FromUTF8(m_cell->TextOf(m_cell->GetValue())); }
  wxGridCellEditor* Clone() const override { return new CColourCellEditor(m_cell); }

 private:
  CComboBoxColor* Combo() const { return static_cast<CComboBoxColor*>(m_control); }
  std::shared_ptr<CGridCellComboColor> m_cell;
  int32_t m_start = 0;
  int32_t m_chosen = 0;
};

// The editor of a masked-edit cell: a text field that asks the cell's mask about each character.
class CMaskedCellEditor : public wxGridCellTextEditor {
 public:
  // The mask is built once, from the settings as they are now; later changes to the shared cell do
  // not reach it, so new settings need a new editor. m_masked is declared before m_mask because
  // the mask's initialiser reads it.
  explicit CMaskedCellEditor(std::shared_ptr<CGridCellMaskedEdit> masked)
      : m_masked(std::move(masked)), m_mask(MakeGridEditMask(m_masked->mask, m_masked->kind, m_masked->options)) {}
  void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* handler) override {
    wxGridCellTextEditor::Create(parent, id, handler);
    Text()->Bind(wxEVT_CHAR, [this](wxKeyEvent& event) {
      const int key = event.GetUnicodeKey();
      // Printable ASCII typed without Ctrl or Alt is put to the mask; keys such as Backspace, Tab
      // and shortcuts go straight on to the text field. Shift does not count as a modifier here,
      // so capitals are checked too.
      if (key >= 32 && key < 127 && !event.HasModifiers()) {
        const std::string text = Text()->GetValue().ToStdString();
        if (!m_mask->AcceptChar(text, static_cast<std::size_t>(Text()->GetInsertionPoint()), static_cast<char>(key)))
          return;  // refused: swallowed
      }
      event.Skip();
    });
  }
  // The mask completes the text before the base class compares it with the old value, so the
  // completed text is what gets stored. ChangeValue is used because, unlike SetValue, it sends no
  // text event.
  bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldValue, wxString* newValue) override {
    Text()->ChangeValue(wxString::FromUTF8(m_mask->Complete(Text()->GetValue().ToStdString())));
    return wxGridCellTextEditor::EndEdit(row, col, grid, oldValue, newValue);
  }
  wxGridCellEditor* Clone() const override { return new CMaskedCellEditor(m_masked); }

 private:
  wxTextCtrl* Text() const { return static_cast<wxTextCtrl*>(m_control); }
  std::shared_ptr<CGridCellMaskedEdit> m_masked;
  std::unique_ptr<IGridEditMask> m_mask;
};

// Bound as a plain function, so it serves a QGridCtrl as well as any wxGrid set up by
// SetGridCellType. Cells without typed info and fixed cells are left to the grid's normal click
// handling.
void OnTypedCellClick(wxGridEvent& event) {
  auto* grid = wxDynamicCast(event.GetEventObject(), wxGrid);
  const int row = event.GetRow();
  const int col = event.GetCol();
  auto info = grid != nullptr ? GridCellInfo(*grid, row, col) : nullptr;
  if (!info || info->plan.fixed) {
    event.Skip();
    return;
  }
  switch (info->plan.cellClass) {
    case ECellClass::Check:
      if (info->plan.checkEnabled) {
        // The info is the same object the renderer draws from, so flipping it and repainting the
        // cell is enough.
        info->checked = !info->checked;
        grid->RefreshBlock(row, col, row, col);
        // No editor takes part in the toggle, so the grid would not announce it; the change event
        // is sent by hand.
        wxGridEvent changed(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, row, col);
        grid->GetEventHandler()->ProcessEvent(changed);
      }
      break;
    case ECellClass::Button: {
      // The event's position is relative to the visible window, CellToRect's to the whole grid.
      // With the grid scrolled down by 100, a click at y 10 has to be tested as y 110.
      const wxPoint at = grid->CalcUnscrolledPosition(event.GetPosition());
      const wxRect cell = grid->CellToRect(row, col);
      for (const auto& button : info->plan.buttons) {
        if (!GridButtonRect(cell, button, info->plan.buttons).Contains(at)) continue;
        // An inactive button still takes the click: the search stops and no event is sent.
        if ((button.state & kStateInactive) != 0) break;
        wxGridEvent click(grid->GetId(), wxEVT_QGRID_BUTTON, grid, row, col);
        click.SetInt(button.index);
        grid->GetEventHandler()->ProcessEvent(click);
        break;
      }
      break;
    }
    case ECellClass::Hyperlink: {
      wxGridEvent link(grid->GetId(), wxEVT_QGRID_LINK, grid, row, col);
      // A handler that calls Skip counts as not having taken the link, since ProcessEvent then
      // returns false.
      link.SetString(grid->GetCellValue(row, col));
      // Unless the owner takes the link itself, it opens in the browser.
      if (!grid->GetEventHandler()->ProcessEvent(link) && !link.GetString().empty())
        wxLaunchDefaultBrowser(link.GetString());
      break;
    }
    default:
      break;
  }
  // Lets the grid go on to move its cursor and selection as for any other click.
  event.Skip();
}

// Turns a finished plan into the cell's attribute, then writes its text. SetAttr takes over the
// attribute, which in turn owns its renderer and editor, so nothing is released here. The info is
// filled in further after the renderer got it, which works because both hold the same object.
void ApplyPlan(wxGrid& grid, int row, int col, const std::shared_ptr<sGridCellInfo>& info, const std::string& text,
               const std::vector<std::string>& options, const std::vector<int32_t>& optionData,
               const wxDateTime* dateTime) {
  const sCellPlan& plan = info->plan;
  auto* attr = new wxGridCellAttr;
  attr->SetRenderer(new CQGridCellRenderer(info));
  // Fixed cells stop here: they get no editor or alignment, and their text is written whatever
  // plan.setText says.
  if (plan.fixed) {
    attr->SetBackgroundColour(SysColour(plan.background));
    attr->SetReadOnly(true);
    grid.SetAttr(row, col, attr);
    grid.SetCellValue(row, col, wxString::FromUTF8(text));
    return;
  }
  // Right wins when both the right and the centre bits are set; neither gives left.
  const int horizontal =
      (plan.format & kFormatRight) != 0 ? wxALIGN_RIGHT : (plan.format & kFormatCentre) != 0 ? wxALIGN_CENTRE : wxALIGN_LEFT;
  attr->SetAlignment(horizontal, wxALIGN_CENTRE);
  if (plan.textColour != ESysColour::Unset) attr->SetTextColour(SysColour(plan.textColour));
  if (plan.background != ESysColour::Unset) attr->SetBackgroundColour(SysColour(plan.background));
  bool readOnly = plan.readOnly;

  wxString shown = wxString::FromUTF8(text);
  switch (plan.cellClass) {
    case ECellClass::Combo: {
      info->combo = std::make_shared<CGridCellCombo>();
      if (!options.empty()) info->combo->SetOptions(options, optionData);
      wxArrayString choices;
      std::vector<std::string> listed = info->combo->GetOptions();
      // Sorts only the copy shown in the editor; info->combo keeps its own order.
      if (plan.comboStyle == 0x103) std::sort(listed.begin(), listed.end());
      for (const auto& option : listed) choices.Add(wxString::FromUTF8(option));
      // With false the editor takes nothing but the listed choices.
      attr->SetEditor(new wxGridCellChoiceEditor(choices, false));
      break;
    }
    case ECellClass::DateTime: {
      const bool date = plan.dateStyle == EDateStyle::ShortDate;
      // A date passed in wins over the text, but an invalid one or one before 1900 shows as empty:
      // 31 December 1899 leaves the cell blank. Without a date, an empty text that is to be set
      // becomes the current date or time, and any other text is shown as given.
      if (dateTime != nullptr) {
        if (dateTime->IsValid() && dateTime->GetYear() >= 1900)
          shown = dateTime->Format(date ? "%x" : "%X");
        else
          shown.clear();
      } else if (plan.setText && text.empty()) {
        shown = wxDateTime::Now().Format(date ? "%x" : "%X");
      }
      // A time cell gets no editor of its own here and stays with the one the grid provides.
      if (date) attr->SetEditor(new wxGridCellDateEditor("%x"));
      break;
    }
    case ECellClass::MaskedEdit:
      // Editor and renderer share this object: the one takes the mask from it, the other the font.
      if (!info->masked) info->masked = std::make_shared<CGridCellMaskedEdit>();
      attr->SetEditor(new CMaskedCellEditor(info->masked));
      break;
    case ECellClass::Button:
      // A button over the whole cell leaves no text to edit.
      if (!plan.buttons.empty() && plan.buttons[0].placement == EButtonPlace::WholeCell) readOnly = true;
      break;
    case ECellClass::Hyperlink:
      readOnly = true;
      break;
    default:
      break;
  }
  attr->SetReadOnly(readOnly);
  grid.SetAttr(row, col, attr);
  // When the plan does not set the text, the cell keeps what it already held.
  if (plan.setText) grid.SetCellValue(row, col, shown);
  // Comes before the callers apply their image argument, so an explicit image overrides the one
  // taken from the text.
  if (plan.imageFromText) info->image = *plan.imageFromText;
}

}  // namespace

// Asks the cell for its renderer and takes the info from it. Null means a position outside the
// grid or a cell drawn by some other renderer, so callers have to test the result.
std::shared_ptr<sGridCellInfo> GridCellInfo(wxGrid& grid, int row, int col) {
  if (row < 0 || col < 0 || row >= grid.GetNumberRows() || col >= grid.GetNumberCols()) return nullptr;
  wxGridCellRenderer* renderer = grid.GetCellRenderer(row, col);
  std::shared_ptr<sGridCellInfo> info;
  if (auto* typed = dynamic_cast<CQGridCellRenderer*>(renderer)) info = typed->Info();
  // GetCellRenderer hands out a counted reference. The info is copied out first, so it stays valid
  // even if this releases the renderer.
  if (renderer != nullptr) renderer->DecRef();
  return info;
}

// Used for both drawing and hit testing, so a click lands on the button that was painted; the
// result is in the coordinates of the cell passed in. A button without a width fills the cell.
wxRect GridButtonRect(const wxRect& cell, const sButtonSetup& button, const std::vector<sButtonSetup>& all) {
  if (button.placement == EButtonPlace::WholeCell || button.width <= 0) return cell;
  // Buttons at an edge stand side by side in index order.
  int before = 0;
  int group = 0;
  for (const auto& other : all) {
    if (other.placement != button.placement) continue;
    group += other.width;
    if (other.index < button.index) before += other.width;
  }
  // GetRight is the last pixel inside, hence the + 1. In a cell from x 100, 100 wide, two
  // right-hand buttons of 16 make a group of 32: index 0 starts at 200 - 32 = 168, index 1 at 184.
  const int x = button.placement == EButtonPlace::Left ? cell.x + before : cell.GetRight() + 1 - group + before;
  return wxRect(x, cell.y, button.width, cell.height);
}

// Renderer

void CQGridCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rectCell, int row, int col,
                              bool isSelected) {
  // Calls the root renderer class rather than the string renderer, whose Draw would paint the text
  // as well.
  wxGridCellRenderer::Draw(grid, attr, dc, rectCell, row, col, isSelected);  // the background
  const sGridCellInfo& info = *m_info;
  wxRect rect = rectCell;
  // While the editor stands over this very cell, its control shows its own drop button, so none is
  // painted below it.
  const bool editing = grid.IsCellEditControlShown() && grid.GetGridCursorRow() == row && grid.GetGridCursorCol() == col;
  auto& renderer = wxRendererNative::Get();
  const int arrow = ArrowWidth(&grid);

  // Colour cells are tested first and return early; they show neither an image nor the table's
  // text.
  if (info.colour) {
    wxRect swatchArea = rect;
    if (!editing) swatchArea.width -= arrow;
    DrawColourValue(dc, swatchArea, attr.GetBackgroundColour(), attr.GetFont(), *info.colour, info.colour->GetValue(), {});
    if (!editing) renderer.DrawComboBoxDropButton(&grid, dc, wxRect(rect.GetRight() + 1 - arrow, rect.y, arrow, rect.height));
    return;
  }

  // An index outside the list draws no image and leaves the text where it was. Otherwise the text
  // gives way by the image's width and a pixel on each side: 18 for an image 16 wide.
  if (info.images != nullptr && info.image >= 0 && info.image < info.images->GetImageCount()) {
    int w = 0;
    int h = 0;
    info.images->GetSize(info.image, w, h);
    info.images->Draw(info.image, dc, rect.x + 1, rect.y + (rect.height - h) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
    rect.x += w + 2;
    rect.width -= w + 2;
  }

  SetTextColoursAndFont(grid, attr, dc, isSelected);
  int hAlign = wxALIGN_LEFT;
  int vAlign = wxALIGN_CENTRE;
  attr.GetAlignment(&hAlign, &vAlign);
  const wxString text = grid.GetCellValue(row, col);
  rect.Deflate(2, 1);

  if (info.plan.fixed) {
    grid.DrawTextRectangle(dc, text, rect, hAlign, vAlign);
    return;
  }
  // A font record in the cell replaces the attribute's font; a height of zero or less keeps the
  // current pixel height, and an empty face name leaves the face to the default.
  if (info.masked && info.masked->font) {
    const sGridFontDescription described = DecodeGridFontRecord(*info.masked->font);
    wxFontInfo font(wxSize(0, described.height > 0 ? described.height : dc.GetFont().GetPixelSize().GetHeight()));
    if (!described.face.empty()) font.FaceName(wxString::FromUTF8(described.face));
    font.Bold(described.weight >= 700).Italic(described.italic).Underlined(described.underline)
        .Strikethrough(described.strikeOut);
    dc.SetFont(wxFont(font));
  }

  switch (info.plan.cellClass) {
    case ECellClass::Check: {
      const wxSize box = renderer.GetCheckBoxSize(&grid);
      const int margin = info.plan.margin.value_or(2);
      int flags = info.checked ? static_cast<int>(wxCONTROL_CHECKED) : 0;
      if (!info.plan.checkEnabled) flags |= wxCONTROL_DISABLED;
      renderer.DrawCheckBox(&grid, dc, wxRect(wxPoint(rect.x + margin, rect.y + (rect.height - box.y) / 2), box), flags);
      wxRect rest = rect;
      // With the default margin of 2 and a box 16 wide, the text starts 2 + 16 + 2 = 20 pixels
      // further right.
      rest.x += margin + box.x + 2;
      rest.width -= margin + box.x + 2;
      grid.DrawTextRectangle(dc, text, rest, hAlign, vAlign);
      return;
    }
    case ECellClass::Combo: {
      wxRect rest = rect;
      rest.width -= arrow;
      grid.DrawTextRectangle(dc, text, rest, hAlign, vAlign);
      if (!editing)
        renderer.DrawComboBoxDropButton(&grid, dc, wxRect(rectCell.GetRight() + 1 - arrow, rectCell.y, arrow, rectCell.height));
      return;
    }
    case ECellClass::Button: {
      // Starts as the whole text area and shrinks with each edge button, so the text ends up
      // between the left and right groups.
      wxRect rest = rect;
      bool wholeCell = false;
      for (const auto& button : info.plan.buttons) {
        const wxRect area = GridButtonRect(rectCell, button, info.plan.buttons);
        wholeCell = wholeCell || button.placement == EButtonPlace::WholeCell;
        if (button.placement == EButtonPlace::Right) rest.width = std::min(rest.width, area.x - rest.x);
        if (button.placement == EButtonPlace::Left) {
          // The width goes first because it needs the old x. With rest at x 102 and 96 wide, a
          // left button covering 100 to 115 takes off 116 - 102 = 14, leaving 82 from x 116.
          rest.width -= area.GetRight() + 1 - rest.x;
          rest.x = area.GetRight() + 1;
        }
        renderer.DrawPushButton(&grid, dc, area, (button.state & kStateInactive) != 0 ? static_cast<int>(wxCONTROL_DISABLED) : 0);
        if (button.frameType == kFrameScroll) {
          const wxPoint c(area.x + area.width / 2, area.y + area.height / 2);
          // Points up for exactly kStateScrollUp and down for every other state: with d = 1 the
          // base lies 2 pixels above the centre and the tip 2 below.
          const int d = button.state == kStateScrollUp ? -1 : 1;
          const wxPoint tri[3] = {{c.x - 3, c.y - 2 * d}, {c.x + 3, c.y - 2 * d}, {c.x, c.y + 2 * d}};
          dc.SetBrush(wxBrush(dc.GetTextForeground()));
          dc.DrawPolygon(3, tri);
        } else {
          grid.DrawTextRectangle(dc, wxString::FromUTF8(button.text), area, wxALIGN_CENTRE, wxALIGN_CENTRE);
        }
      }
      // A button over the whole cell would be painted over by the text, so the text is left out.
      if (!wholeCell && rest.width > 0) grid.DrawTextRectangle(dc, text, rest, hAlign, vAlign);
      return;
    }
    case ECellClass::Hyperlink: {
      wxFont font = dc.GetFont();
      font.SetUnderlined(true);
      dc.SetFont(font);
      dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT));
      grid.DrawTextRectangle(dc, text, rect, hAlign, vAlign);
      return;
    }
    default:
      grid.DrawTextRectangle(dc, text, rect, hAlign, vAlign);
      return;
  }
}

wxSize CQGridCellRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) {
  wxSize size = wxGridCellStringRenderer::GetBestSize(grid, attr, dc, row, col);
  // Adds the list's common image width. The drop button of a combo is not counted here;
  // NaturalColumnWidth adds it.
  if (m_info->images != nullptr && m_info->image >= 0) size.x += m_info->images->GetSize().x + 2;
  return size;
}

// The in-place colour list

CComboBoxColor::CComboBoxColor(wxWindow* parent, wxWindowID id, std::shared_ptr<CGridCellComboColor> cell)
    : wxOwnerDrawnComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                           wxCB_READONLY | wxTE_PROCESS_ENTER),
      m_cell(std::move(cell)) {}

// Keeps m_entries and the control's items in the same order, because SelectedValue and OnDrawItem
// use an item's index to look up its entry. If BuildList gives no valid selection, nothing is
// selected.
void CComboBoxColor::FillFromCell() {
  int selected = -1;
  m_entries = m_cell->BuildList(selected);
  Clear();
  for (const auto& entry : m_entries) Append(wxString::FromUTF8(entry.text));
  if (selected >= 0 && selected < static_cast<int>(m_entries.size())) SetSelection(selected);
}

int32_t CComboBoxColor::SelectedValue() const {
  const int selected = GetSelection();
  // With nothing selected the cell's present value is returned, so ending the edit does not invent
  // a change.
  if (selected < 0 || selected >= static_cast<int>(m_entries.size())) return m_cell->GetValue();
  return m_entries[static_cast<std::size_t>(selected)].value;
}

void CComboBoxColor::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
  // The index can be -1 when the closed control is painted with nothing selected.
  if (item < 0 || item >= static_cast<int>(m_entries.size())) return;
  sColourItemState state;
  // The same method paints the closed control and the rows of the list; only list rows can show
  // the highlight.
  state.inList = (flags & wxODCB_PAINTING_CONTROL) == 0;
  state.selected = state.inList && (flags & wxODCB_PAINTING_SELECTED) != 0;
  state.focused = state.selected;
  state.disabled = !IsEnabled();
  DrawColourValue(dc, rect, GetBackgroundColour(), GetFont(), *m_cell, m_entries[static_cast<std::size_t>(item)].value,
                  state);
}

// Rows are as high as the control less one pixel, but leave at least 4 pixels beyond the text
// height.
wxCoord CComboBoxColor::OnMeasureItem(size_t) const { return std::max(GetCharHeight() + 4, GetSize().y - 1); }

// The grid control

QGridCtrl::QGridCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxGrid(parent, id, pos, size) {
  // Creates the empty table that Setup later appends to; rows and columns cannot be added without
  // it.
  CreateGrid(0, 0);
  HideRowLabels();
  HideColLabels();
  Bind(wxEVT_GRID_CELL_LEFT_CLICK, &OnTypedCellClick);
}

QGridCtrl::~QGridCtrl() { m_buttonData.clear(); }

void QGridCtrl::Clear() {
  // An open editor belongs to a cell that is about to go, so the edit ends before the rows do.
  if (IsCellEditControlEnabled()) DisableCellEditControl();
  if (GetNumberRows() > 0) DeleteRows(0, GetNumberRows());
  if (GetNumberCols() > 0) DeleteCols(0, GetNumberCols());
  // Cell infos hold bare pointers to these records, so they are dropped after the rows and
  // columns.
  m_buttonData.clear();
  m_fixedRows = 0;
  m_fixedColumns = 0;
}

// Starts from an empty grid each time, so cell types have to be set again afterwards. Negative
// counts are taken as 0, and a null image list keeps the one from an earlier call.
void QGridCtrl::Setup(int rows, int columns, int fixedRows, int fixedColumns, wxImageList* images, bool fullRowSelection) {
  Clear();
  EnableEditing(true);
  SetSelectionMode(wxGridSelectCells);
  EnableDragCell(false);
  EnableGridLines(true);
  // Rows as high as a scroll-bar arrow + 1, but never lower than the font needs.
  const int arrow = Metric(wxSYS_VSCROLL_ARROW_Y, this, 16);
  // An arrow of 16 asks for 17, but a font 15 pixels high needs 21, so the rows become 21 high.
  const int height = std::max(arrow + 1, GetCharHeight() + 6);
  SetDefaultRowSize(height, true);
  GetGridWindow()->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  if (fullRowSelection) SetSelectionMode(wxGridSelectRows);
  if (images != nullptr) m_images = images;

  m_fixedColumns = std::max(0, fixedColumns);
  AppendCols(std::max(0, columns));
  m_fixedRows = std::max(0, fixedRows);
  AppendRows(std::max(0, rows));
  // Fixed cells: read-only on the inactive-border colour.
  const auto fixedAttr = [] {
    // Each row and column takes over the attribute it is given, so a new one is made for each.
    auto* attr = new wxGridCellAttr;
    attr->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER));
    attr->SetReadOnly(true);
    return attr;
  };
  // The bounds keep a fixed count larger than the grid from reaching past its last row or column.
  for (int r = 0; r < std::min(m_fixedRows, GetNumberRows()); ++r) SetRowAttr(r, fixedAttr());
  for (int c = 0; c < std::min(m_fixedColumns, GetNumberCols()); ++c) SetColAttr(c, fixedAttr());
}

// The image is settled in three steps, the later winning: the one the cell had before, the one the
// plan took from the text, and the image argument unless it is -1. The earlier info must therefore
// be read before ApplyPlan replaces the renderer.
void QGridCtrl::SetCellType(int row, int col, uint32_t bits, const std::string& text, uint32_t format, int margin,
                            int image, const std::vector<std::string>& options, const std::vector<int32_t>& optionData,
                            const wxDateTime* dateTime, bool sorted) {
  if (row < 0 || col < 0 || row >= GetNumberRows() || col >= GetNumberCols()) return;
  auto info = std::make_shared<sGridCellInfo>();
  info->bits = bits;
  info->images = m_images;
  if (auto previous = GetCellInfo(row, col)) info->image = previous->image;  // a new type keeps the image
  info->plan = PlanCell(ESetter::GridControl, bits, IsFixedCell(row, col), text, format, margin, sorted,
                        Metric(wxSYS_VSCROLL_X, this, 16));
  if (!info->plan.buttons.empty()) {
    // Held by pointer so that a record keeps its address when the vector grows; the info stores
    // that address. The records stay until Clear or the destructor.
    m_buttonData.push_back(std::make_unique<CBtnDataBase>());
    m_buttonData.back()->buttons = info->plan.buttons;
    info->buttonData = m_buttonData.back().get();
  }
  ApplyPlan(*this, row, col, info, text, options, optionData, dateTime);
  if (image != -1) info->image = image;
  RefreshBlock(row, col, row, col);
}

void QGridCtrl::SetColourCell(int row, int col, std::shared_ptr<CGridCellComboColor> cell) {
  if (row < 0 || col < 0 || row >= GetNumberRows() || col >= GetNumberCols() || !cell) return;
  auto info = std::make_shared<sGridCellInfo>();
  // Marked as a combo but without info->combo, so code that handles both has to test info->colour
  // first, as Draw and NaturalColumnWidth do.
  info->plan.cellClass = ECellClass::Combo;
  info->colour = std::move(cell);
  wxClientDC dc(GetGridWindow());
  dc.SetFont(GetDefaultCellFont());
  // Measured with the grid's default cell font, so that NaturalColumnWidth can ask the cell for
  // its width instead of measuring the text.
  info->colour->MeasureItems([&dc](std::string_view text) { return dc.GetTextExtent(wxString::FromUTF8(text.data(), text.size())).x; });
  auto* attr = new wxGridCellAttr;
  attr->SetRenderer(new CQGridCellRenderer(info));
  attr->SetEditor(new CColourCellEditor(info->colour));
  SetAttr(row, col, attr);
  SetCellValue(row, col, wxString::FromUTF8(info->colour->TextOf(info->colour->GetValue())));
}

void QGridCtrl::SetMaskedCell(int row, int col, const CGridCellMaskedEdit& masked) {
  // Passes the present text back in, so changing the type does not lose it.
  SetCellType(row, col, kMaskedEdit, GetCellValue(row, col).ToStdString());
  if (auto info = GetCellInfo(row, col)) {
    *info->masked = masked;
    wxGridCellAttr* attr = GetOrCreateCellAttr(row, col);
    // The editor installed by SetCellType built its mask before the settings were copied in, so a
    // new one replaces it.
    attr->SetEditor(new CMaskedCellEditor(info->masked));
    // GetOrCreateCellAttr returns a counted reference, unlike the attributes handed over to
    // SetAttr.
    attr->DecRef();
  }
}

std::shared_ptr<sGridCellInfo> QGridCtrl::GetCellInfo(int row, int col) const {
  return GridCellInfo(const_cast<QGridCtrl&>(*this), row, col);
}

bool QGridCtrl::GetCheck(int row, int col) const {
  auto info = GetCellInfo(row, col);
  return info && info->plan.cellClass == ECellClass::Check && info->checked;
}

// Sends no change event, unlike a click on the box; cells of other types are left alone.
void QGridCtrl::SetCheck(int row, int col, bool checked) {
  auto info = GetCellInfo(row, col);
  if (!info || info->plan.cellClass != ECellClass::Check) return;
  info->checked = checked;
  RefreshBlock(row, col, row, col);
}

// On failure the cell is rewritten with whatever the parser left in value, so cell and caller hold
// the same number, and false tells that the typed text was not accepted.
bool QGridCtrl::GetIntValue(int row, int col, int32_t& value, bool allowNegative) {
  const EParse parsed = ParseIntText(GetCellValue(row, col).ToStdString(), allowNegative, value);
  if (parsed == EParse::Good) return true;
  SetCellValue(row, col, FormatIntValue(value));
  ClearSelection();
  return false;
}

bool QGridCtrl::GetFloatValue(int row, int col, float& value) {
  if (ParseFloatText(GetCellValue(row, col).ToStdString(), value) == EParse::Good) return true;
  SetCellValue(row, col, FormatFloatValue(value));
  ClearSelection();
  return false;
}

// The widest cell decides, and a column without rows gives 0. Colour cells answer from their
// measured list, the others through their renderer's best size.
int QGridCtrl::NaturalColumnWidth(int col) {
  int widest = 0;
  wxClientDC dc(GetGridWindow());
  for (int row = 0; row < GetNumberRows(); ++row) {
    auto info = GetCellInfo(row, col);
    int width = 0;
    if (info && info->colour) {
      width = info->colour->GetMeasuredWidth();
    } else {
      wxGridCellAttr* attr = GetCellAttr(row, col);
      wxGridCellRenderer* renderer = attr->GetRenderer(this, row, col);
      width = renderer->GetBestSize(*this, *attr, dc, row, col).x;
      // Both GetRenderer and GetCellAttr return counted references, which have to be released on
      // every pass.
      renderer->DecRef();
      attr->DecRef();
      if (info && info->combo) width += ArrowWidth(this);
    }
    widest = std::max(widest, width);
  }
  return widest;
}

void QGridCtrl::AutoSizeColumnWidth(int col) {
  if (col < 0 || col >= GetNumberCols()) return;
  SetColSize(col, NaturalColumnWidth(col));
  ForceRefresh();
}

void QGridCtrl::FitColumnsToWidth(bool expandFixedColumns, bool proportional) {
  std::vector<int> widths;
  std::vector<int> natural;
  for (int c = 0; c < GetNumberCols(); ++c) {
    widths.push_back(GetColSize(c));
    // Measuring visits every row of the column, so it is done only when the proportional fit needs
    // it.
    natural.push_back(proportional ? NaturalColumnWidth(c) : 0);
  }
  const int client = GetGridWindow()->GetClientSize().x;
  const auto fitted = FitColumnWidths(widths, natural, client, m_fixedColumns, expandFixedColumns, proportional);
  for (int c = 0; c < static_cast<int>(fitted.size()); ++c)
    if (fitted[c] != widths[c]) SetColSize(c, fitted[c]);
  ForceRefresh();
  AdjustScrollbars();
}

// The variant for a plain wxGrid: no cell counts as fixed, and a new type does not carry over the
// earlier image. The caller owns buttonData, to which the info keeps a bare pointer; one record
// shared by several cells holds the buttons of the last one set.
void SetGridCellType(wxGrid* grid, CBtnDataBase* buttonData, int row, int col, uint32_t bits, const std::string& text,
                     uint32_t format, int margin, int image, const std::vector<std::string>& options,
                     const std::vector<int32_t>& optionData, bool sorted) {
  if (grid == nullptr || row < 0 || col < 0 || row >= grid->GetNumberRows() || col >= grid->GetNumberCols()) return;
  auto info = std::make_shared<sGridCellInfo>();
  info->bits = bits;
  info->plan = PlanCell(ESetter::FreeFunction, bits, false, text, format, margin, sorted,
                        Metric(wxSYS_VSCROLL_X, grid, 16));
  if (buttonData != nullptr && !info->plan.buttons.empty()) buttonData->buttons = info->plan.buttons;
  info->buttonData = buttonData;
  ApplyPlan(*grid, row, col, info, text, options, optionData, nullptr);
  if (image != -1) info->image = image;
  // One click handler per grid, however many cells are set.
  grid->Unbind(wxEVT_GRID_CELL_LEFT_CLICK, &OnTypedCellClick);
  // The handler calls Skip, so a second binding would run as well and a click would toggle a check
  // box twice, back to where it was.
  grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &OnTypedCellClick);
  grid->RefreshBlock(row, col, row, col);
}

}  // namespace Vyk

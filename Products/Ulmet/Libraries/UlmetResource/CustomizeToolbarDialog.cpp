/*
 * Shows the toolbar model in two lists and turns clicks into calls on it. Selection events store
 * the chosen row in the model, a button runs one model operation, and the current list is rebuilt
 * from the model when that operation reports a change. The model therefore holds the true order
 * and selection, and the lists only mirror them. A shared flag silences the selection events that
 * a rebuild itself causes. OK closes the dialog only after the model has accepted the toolbar.
 */
#include "CustomizeToolbarDialog.h"

#include <wx/button.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "UlmetStrings.h"
#include "UserInterface.h"

namespace Vyk::UI::Customizable {

namespace {

// A canvas image (premultiplied ARGB) as a toolkit bitmap with its transparency.
wxBitmap ToBitmap(const Canvas::CImage& image) {
  wxImage out(image.Width(), image.Height());
  // A new wxImage has no alpha channel; SetAlpha below needs this one.
  out.InitAlpha();
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      // wxImage expects colours that are not multiplied by alpha, so the straight value is read.
      // Half-transparent white is stored premultiplied as about 128 per channel but must go out as
      // 255.
      const Canvas::ARGB c = image.GetStraight(x, y);
      out.SetRGB(x, y, Canvas::RedOf(c), Canvas::GreenOf(c), Canvas::BlueOf(c));
      out.SetAlpha(x, y, Canvas::AlphaOf(c));
    }
  }
  return wxBitmap(out);
}

// Sets the state of every row, so the old selection is cleared as the new one is made. An index of
// -1 matches no row: it clears them all and skips the scrolling.
void Select(wxListCtrl* list, int index) {
  for (long i = 0; i < list->GetItemCount(); ++i)
    list->SetItemState(i, i == index ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  if (index >= 0) list->EnsureVisible(index);
}

}  // namespace

// The model is held by reference and must outlive the dialog.
CCustomizeToolbarDialog::CCustomizeToolbarDialog(wxWindow* parent, CCustomizeToolbarModel& model, const Resource::CImageList* images)
    : wxDialog(parent, kDialogId, "Customize toolbar", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_model(model) {
  if (images && images->Width() > 0) {
    m_images = std::make_unique<wxImageList>(images->Width(), images->Height(), true, images->GetImageCount());
    // Images are added in source order, so an entry's image index means the same picture in both
    // image lists.
    for (int i = 0; i < images->GetImageCount(); ++i) m_images->Add(ToBitmap(images->GetImage(i)));
  }
  const long style = wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN;
  // 436 x 197 dialog units, as the dialog was laid out.
  const wxSize listSize = ConvertDialogToPixels(wxSize(160, 150));
  m_availableList = new wxListCtrl(this, kAvailableList, wxDefaultPosition, listSize, style);
  m_currentList = new wxListCtrl(this, kCurrentList, wxDefaultPosition, listSize, style);
  for (wxListCtrl* list : {m_availableList, m_currentList}) {
    // The column stays 30 pixels narrower than the list but never under 10: a list 300 wide gets
    // 270, one 35 wide gets 10.
    list->InsertColumn(0, "Function", wxLIST_FORMAT_LEFT, std::max(listSize.x - 30, 10));
    // SetImageList leaves ownership with the dialog, which lets both controls share one image
    // list.
    if (m_images) list->SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
  }

  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(new wxStaticText(this, wxID_ANY, "Available toolbar buttons"), 0, wxBOTTOM, 4);
  left->Add(m_availableList, 1, wxEXPAND);
  auto* middle = new wxBoxSizer(wxVERTICAL);
  middle->AddStretchSpacer();
  middle->Add(new wxButton(this, kAdd, "Add ->"), 0, wxEXPAND | wxBOTTOM, 4);
  middle->Add(new wxButton(this, kRemove, "<- Remove"), 0, wxEXPAND | wxBOTTOM, 12);
  middle->Add(new wxButton(this, kReset, "Reset"), 0, wxEXPAND);
  middle->AddStretchSpacer();
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(new wxStaticText(this, wxID_ANY, "Current toolbar buttons"), 0, wxBOTTOM, 4);
  right->Add(m_currentList, 1, wxEXPAND);
  auto* side = new wxBoxSizer(wxVERTICAL);
  side->Add(new wxButton(this, wxID_OK, "OK"), 0, wxEXPAND | wxBOTTOM, 4);
  side->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxEXPAND | wxBOTTOM, 12);
  side->Add(new wxButton(this, kMoveUp, "Move up"), 0, wxEXPAND | wxBOTTOM, 4);
  side->Add(new wxButton(this, kMoveDown, "Move down"), 0, wxEXPAND);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  // The two lists have proportion 1 and the button columns 0, so extra width is split between the
  // lists.
  row->Add(left, 1, wxEXPAND | wxALL, 7);
  row->Add(middle, 0, wxEXPAND | wxTOP | wxBOTTOM, 7);
  row->Add(right, 1, wxEXPAND | wxALL, 7);
  row->Add(side, 0, wxTOP | wxRIGHT, 7);
  SetSizerAndFit(row);

  FillAvailable();
  ShowCurrent();

  // Rows are inserted in model order and not sorted, so the row index of an event is also the
  // model's index.
  m_availableList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
    if (!m_showing) m_model.SelectAvailable(static_cast<int>(e.GetIndex()));
  });
  m_availableList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) {
    if (!m_showing) m_model.SelectAvailable(-1);
  });
  m_currentList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
    if (!m_showing) m_model.SelectCurrent(static_cast<int>(e.GetIndex()));
  });
  // With -1 the model has no current entry, and the next Add appends at the end instead of
  // inserting.
  m_currentList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) {
    if (!m_showing) m_model.SelectCurrent(-1);
  });
  // The id is captured by value because the handler runs long after the loop variable is gone.
  for (int id : {kAdd, kRemove, kReset, kMoveUp, kMoveDown})
    Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { Press(id); }, id);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
  Bind(wxEVT_SIZE, &CCustomizeToolbarDialog::OnSize, this);
}

// Members are destroyed before the base class deletes the child windows, so the controls would
// otherwise still point at a destroyed m_images.
CCustomizeToolbarDialog::~CCustomizeToolbarDialog() {
  // The lists refer to the image list: let them go first.
  for (wxListCtrl* list : {m_availableList, m_currentList})
    if (list) list->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

void CCustomizeToolbarDialog::FillAvailable() {
  m_showing = true;
  m_availableList->DeleteAllItems();
  const auto& entries = m_model.Available();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const long item = m_availableList->InsertItem(static_cast<long>(i), wxString::FromUTF8(entries[i].name), entries[i].image);
    m_availableList->SetItemData(item, entries[i].id);
  }
  m_showing = false;
}

// Rebuilds the whole list, then restores the selection from the model. Without m_showing, the
// events raised by deleting and selecting rows would overwrite that selection, for example with
// -1, before or after it is shown.
void CCustomizeToolbarDialog::ShowCurrent() {
  m_showing = true;
  m_currentList->DeleteAllItems();
  const auto& entries = m_model.Current();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const long item = m_currentList->InsertItem(static_cast<long>(i), wxString::FromUTF8(entries[i].name), entries[i].image);
    m_currentList->SetItemData(item, entries[i].id);
  }
  Select(m_currentList, m_model.SelectedCurrent());
  m_showing = false;
}

void CCustomizeToolbarDialog::Press(int id) {
  bool changed = false;
  switch (id) {
    case kAdd: changed = m_model.Add(); break;
    case kRemove: changed = m_model.Remove(); break;
    case kMoveUp: changed = m_model.MoveUp(); break;
    case kMoveDown: changed = m_model.MoveDown(); break;
    // Reset reports nothing, so the list is always redrawn after it.
    case kReset: m_model.Reset(), changed = true; break;
    case wxID_OK: OnOk(); return;
    default: return;
  }
  if (changed) ShowCurrent();
}

// Accept stores the result before EndModal, so it is ready when ShowModal returns. An empty
// toolbar is refused with a warning and the dialog stays open.
void CCustomizeToolbarDialog::OnOk() {
  if (!m_model.Accept()) {
    Vyk::Ui::Message(Ulmet::StringOf(Ulmet::kStringEmptyToolbar), "Customize toolbar", Vyk::Ui::MessageKind::Warning);
    return;
  }
  EndModal(wxID_OK);
}

void CCustomizeToolbarDialog::OnSize(wxSizeEvent& event) {
  // Skip lets the default size handling, which lays out the sizers, run as well.
  event.Skip();
  for (wxListCtrl* list : {m_availableList, m_currentList})
    if (list) list->SetColumnWidth(0, std::max(list->GetClientSize().x - 30, 10));
}

}  // namespace Vyk::UI::Customizable

#include "GuideStepWindows.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <fstream>
#include <sstream>

#include "UserInterface.h"

namespace {

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

void ReplaceAll(std::string& text, const std::string& token, const std::string& value) {
  if (token.empty()) return;
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
}

}  // namespace

// ---- palette preview ----------------------------------------------------------------------

CPalettePreviewWnd::CPalettePreviewWnd() = default;
CPalettePreviewWnd::~CPalettePreviewWnd() = default;

bool CPalettePreviewWnd::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (!wxWindow::Create(parent, id, position, size, wxFULL_REPAINT_ON_RESIZE)) return false;
  Bind(wxEVT_PAINT, &CPalettePreviewWnd::OnPaint, this);
  return true;
}

void CPalettePreviewWnd::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC out(this);
  const wxSize size = GetClientSize();
  if (size.x <= 0 || size.y <= 0) return;
  m_image = Vyk::Canvas::CImage(size.x, size.y);
  Vyk::Canvas::CDrawContext dc(&m_image);
  dc.FillSolidRect(0, 0, size.x, size.y, 0xFFFFFF);
  Vyk::Canvas::RECT bar{m_nMargin, m_nMargin, size.x - m_nMargin, size.y - m_nMargin};
  PaletteDraw(dc, bar, m_pPalette, &m_font, nullptr, 0, 0);
  wxImage shown(size.x, size.y);
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x) {
      const Vyk::Canvas::ARGB p = m_image.GetStraight(x, y);
      shown.SetRGB(x, y, Vyk::Canvas::RedOf(p), Vyk::Canvas::GreenOf(p), Vyk::Canvas::BlueOf(p));
    }
  out.DrawBitmap(wxBitmap(shown), 0, 0);
}

// ---- volume report ------------------------------------------------------------------------

CVolumeDlg::CVolumeDlg(wxWindow* parent) : m_parent(parent) {}
CVolumeDlg::~CVolumeDlg() = default;

int CVolumeDlg::DoModal() {
  std::ifstream in(m_strPageAddress, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) {
    Vyk::Ui::Message("The report page \"" + m_strPageAddress + "\" cannot be read.", "Melvo",
                     Vyk::Ui::MessageKind::Error);
    return -1;
  }
  m_page = text.str();
  for (const auto& [token, value] : m_tokens) ReplaceAll(m_page, token, Escaped(value));
  wxDialog dialog(m_parent, wxID_ANY, wxString::FromUTF8(m_strTitle), wxDefaultPosition, wxSize(560, 420),
                  wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_html = new wxHtmlWindow(&dialog, wxID_ANY, wxDefaultPosition, wxSize(540, 360));
  m_html->SetPage(wxString::FromUTF8(m_page));
  sizer->Add(m_html, 1, wxEXPAND | wxALL, 6);
  sizer->Add(dialog.CreateButtonSizer(wxOK), 0, wxALIGN_RIGHT | wxALL, 6);
  dialog.SetSizer(sizer);
  m_window = &dialog;
  const int result = dialog.ShowModal();
  m_window = nullptr;
  m_html = nullptr;
  return result;
}

bool DDX_TextFloatFormatPrecision(wxTextCtrl* field, bool save, double& value, int decimals) {
  if (!field) return false;
  if (!save) {
    field->ChangeValue(CDlgHelper::FormatFloatPrecision(value, decimals));
    return true;
  }
  double v = 0;
  if (!CDlgHelper::ParseFloat(field->GetValue().ToStdString(wxConvUTF8), v)) {
    Vyk::Ui::Message("Please enter a number.", "Melvo", Vyk::Ui::MessageKind::Warning);
    field->SetFocus();
    return false;
  }
  value = v;
  return true;
}

/*
 * Puts a palette's colour bar, a filled HTML report and a number field on the screen, as wxWidgets
 * windows over the library's own drawing, page lookup and parsing. The bar is drawn into a canvas
 * image and then copied to the window, so the last picture can be read back. A report's text is
 * fetched by address, its anchors are filled, and a modal dialog shows it; the pointers to that
 * dialog hold only while it runs. Links between library pages go through a file system handler
 * that is installed once.
 */
#include "GuideStepWindows.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>
#include <wx/filesys.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <fstream>
#include <sstream>

#include "UserInterface.h"

namespace {

// "res:" addresses for the toolkit's HTML windows: the pages libraries registered.
class CResourceAddressHandler : public wxFileSystemHandler {
 public:
  bool CanOpen(const wxString& location) override { return GetProtocol(location).Lower() == "res"; }
  wxFSFile* OpenFile(wxFileSystem&, const wxString& location) override {
    std::string bytes, why;
    // A null result is how a wxWidgets handler says that the address cannot be opened; the reason
    // in why is dropped here.
    if (!CModuleResources::Find(location.ToStdString(wxConvUTF8), bytes, why)) return nullptr;
    // An input stream made from an output stream owns a copy of its bytes.
    wxMemoryOutputStream out;
    out.Write(bytes.data(), bytes.size());
    return new wxFSFile(new wxMemoryInputStream(out), location, GetMimeTypeFromExt(location), GetAnchor(location),
                        wxDateTime::Now());
  }
};

}  // namespace

// ---- palette preview ----------------------------------------------------------------------

CPalettePreviewWnd::CPalettePreviewWnd() = default;
CPalettePreviewWnd::~CPalettePreviewWnd() = default;

bool CPalettePreviewWnd::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size) {
  // wxAutoBufferedPaintDC in OnPaint requires this background style, and it is set before the
  // native window is made.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (!wxWindow::Create(parent, id, position, size, wxFULL_REPAINT_ON_RESIZE)) return false;
  Bind(wxEVT_PAINT, &CPalettePreviewWnd::OnPaint, this);
  return true;
}

void CPalettePreviewWnd::OnPaint(wxPaintEvent&) {
  // The paint context is made before the size check because a paint handler has to create one even
  // when it draws nothing; otherwise the area stays invalid and may be painted again and again.
  wxAutoBufferedPaintDC out(this);
  const wxSize size = GetClientSize();
  if (size.x <= 0 || size.y <= 0) return;
  m_image = Vyk::Canvas::CImage(size.x, size.y);
  Vyk::Canvas::CDrawContext dc(&m_image);
  dc.FillSolidRect(0, 0, size.x, size.y, 0xFFFFFF);
  // With a margin of 2 a window of 40 by 104 gives a bar from 2 to 38 across and from 2 to 102
  // down.
  Vyk::Canvas::RECT bar{m_nMargin, m_nMargin, size.x - m_nMargin, size.y - m_nMargin};
  PaletteDraw(dc, bar, m_pPalette, &m_font, nullptr, 0, 0);
  DrawCanvasImage(out, m_image);
}

void DrawCanvasImage(wxDC& out, const Vyk::Canvas::CImage& image) {
  if (image.Width() <= 0 || image.Height() <= 0) return;
  wxImage shown(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const Vyk::Canvas::ARGB p = image.GetStraight(x, y);
      shown.SetRGB(x, y, Vyk::Canvas::RedOf(p), Vyk::Canvas::GreenOf(p), Vyk::Canvas::BlueOf(p));
    }
  out.DrawBitmap(wxBitmap(shown), 0, 0);
}

// ---- volume report ------------------------------------------------------------------------

CVolumeDlg::CVolumeDlg(wxWindow* parent) : m_parent(parent) {}
CVolumeDlg::~CVolumeDlg() = default;

int CVolumeDlg::DoModal() {
  std::string text, why;
  if (CModuleResources::IsResourceAddress(m_strPageAddress)) {
    CModuleResources::Find(m_strPageAddress, text, why);
  } else {
    std::ifstream in(m_strPageAddress, std::ios::binary);
    std::ostringstream read;
    // Inserting an empty buffer sets the stream's fail bit, so an empty file ends up in the
    // message as well.
    if (in && (read << in.rdbuf()))
      text = read.str();
    else
      why = "The page \"" + m_strPageAddress + "\" cannot be read.";
  }
  // Both ways of reading report failure through why, so an empty why is what lets the page be
  // shown.
  if (!why.empty()) {
    const std::string caption = m_strTitle.empty() ? std::string("Report") : m_strTitle;
    Vyk::Ui::Message(why, caption, Vyk::Ui::MessageKind::Error);
    return -1;
  }
  InstallResourceAddresses();
  m_page = FillReportAnchors(text, m_tokens, m_markupTokens);
  wxDialog dialog(m_parent, wxID_ANY, wxString::FromUTF8(m_strTitle), wxDefaultPosition, wxSize(560, 420),
                  wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_html = new wxHtmlWindow(&dialog, wxID_ANY, wxDefaultPosition, wxSize(540, 360));
  // FromUTF8 gives an empty string for bytes that are not UTF-8, so the page depends on
  // FillReportAnchors returning valid UTF-8.
  m_html->SetPage(wxString::FromUTF8(m_page));
  // Links of the page resolve against its own address.
  if (CModuleResources::IsResourceAddress(m_strPageAddress))
    m_html->GetParser()->GetFS()->ChangePathTo(wxString::FromUTF8(m_strPageAddress));
  sizer->Add(m_html, 1, wxEXPAND | wxALL, 6);
  sizer->Add(dialog.CreateButtonSizer(wxOK), 0, wxALIGN_RIGHT | wxALL, 6);
  dialog.SetSizer(sizer);
  m_window = &dialog;
  const int result = dialog.ShowModal();
  // The dialog lives on the stack and deletes its HTML window with it, so both pointers are
  // cleared before they would dangle. m_page stays readable.
  m_window = nullptr;
  m_html = nullptr;
  return result;
}

void InstallResourceAddresses() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  wxFileSystem::AddHandler(new CResourceAddressHandler);
}

bool DDX_TextFloatFormatPrecision(wxTextCtrl* field, bool save, double& value, int decimals) {
  if (!field) return false;
  if (!save) {
    // ChangeValue, unlike SetValue, sends no text event, so filling the field does not look like
    // typing.
    field->ChangeValue(CDlgHelper::FormatFloatPrecision(value, decimals));
    return true;
  }
  // Parsed into a local first, so value keeps its old number when the text is refused.
  double v = 0;
  if (!CDlgHelper::ParseFloat(field->GetValue().ToStdString(wxConvUTF8), v)) {
    Vyk::Ui::Message("Please enter a number.", "Melvo", Vyk::Ui::MessageKind::Warning);
    field->SetFocus();
    return false;
  }
  value = v;
  return true;
}

#pragma once
// GuideStepWindows.so: the palette preview, the volume report dialog and number fields, thin
// windows over GuideStepLib.so.

#include <wx/dialog.h>
#include <wx/window.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GuideStepLib.h"
#include "Image.h"

class wxDC;
class wxHtmlWindow;
class wxTextCtrl;

#define GUIDESTEP_WINDOWS_API __attribute__((visibility("default")))

// A child window that draws its palette's colour bar whenever it is painted.
class GUIDESTEP_WINDOWS_API CPalettePreviewWnd : public wxWindow {
 public:
  CPalettePreviewWnd();  // the window is made by Create
  ~CPalettePreviewWnd() override;
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);
  // What the last paint drew (for tests and printing).
  const Vyk::Canvas::CImage& LastImage() const { return m_image; }

  int m_nMargin = 2;  // pixels between the window's edge and the bar
  int m_nReserved = 0;
  Vyk::Canvas::CFont m_font;
  CDepthPaletteBase* m_pPalette = nullptr;  // not owned

 private:
  void OnPaint(wxPaintEvent& event);
  Vyk::Canvas::CImage m_image;
};

// A dialog showing an HTML report page whose values stand in named anchors. The page address is
// "res://<library>/<page>" (a page a library registered with CModuleResources) or a file path.
class GUIDESTEP_WINDOWS_API CVolumeDlg {
 public:
  explicit CVolumeDlg(wxWindow* parent);
  virtual ~CVolumeDlg();
  // The resource switches of the report's caller; nothing to switch here.
  void SetWizResource() { m_wizResource = true; }
  void SetOrgResource() { m_wizResource = false; }
  // Shows the page: wxID_OK when closed. -1 when the page cannot be had (after a message naming
  // the address and what is missing); the page is then not shown.
  int DoModal();
  // The page's text after the anchors were filled (also while the dialog is shown).
  const std::string& PageText() const { return m_page; }
  wxDialog* Window() const { return m_window; }
  wxHtmlWindow* Html() const { return m_html; }

  // Each anchor named by a token shows the token's text (HTML-escaped, except for the tokens in
  // m_markupTokens, whose texts are the caller's own markup).
  std::vector<std::pair<std::string, std::string>> m_tokens;
  std::set<std::string> m_markupTokens;
  std::string m_strPageAddress;
  std::string m_strExtra;
  std::string m_strTitle;

 private:
  wxWindow* m_parent;
  bool m_wizResource = false;
  std::string m_page;
  wxDialog* m_window = nullptr;
  wxHtmlWindow* m_html = nullptr;
};

// Draws a canvas image on a toolkit device context at its top left, pixel for pixel (the
// image's straight colours, without alpha).
GUIDESTEP_WINDOWS_API void DrawCanvasImage(wxDC& out, const Vyk::Canvas::CImage& image);

// Lets the toolkit's HTML windows open "res:" addresses (links between pages a library carries);
// installed once, by the first report shown or by a caller.
GUIDESTEP_WINDOWS_API void InstallResourceAddresses();

// Exchanges a number with an edit field at a fixed number of decimals ("C" locale). Saving
// refuses text that is not one number: a message, and false.
GUIDESTEP_WINDOWS_API bool DDX_TextFloatFormatPrecision(wxTextCtrl* field, bool save, double& value, int decimals);

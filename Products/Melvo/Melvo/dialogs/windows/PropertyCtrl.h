#pragma once
// CPropertyCtrl: a plain host window that shows one child window (an option page) filling its
// client area. COptionPropertyCtrl shows the option page of a kind on the options it edits; the
// pages register themselves by kind (RegisterPage) as they are built.

#include <wx/panel.h>

#include <functional>

namespace Vyk {

class CMelvoOptions;

class CPropertyCtrl : public wxPanel {
 public:
  CPropertyCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
  ~CPropertyCtrl() override;

  // Hosts the window (a child of this control), destroying the one hosted before, and sizes it
  // to the client area. Null only removes the hosted window.
  void SetHostedWindow(wxWindow* window);
  wxWindow* GetHostedWindow() const { return m_hosted; }
  // Destroys the hosted window; the background returns to the button-face colour.
  void RemoveHostedWindow();

 private:
  void OnSize(wxSizeEvent& event);

  wxWindow* m_hosted = nullptr;
};

class COptionPropertyCtrl : public CPropertyCtrl {
 public:
  // Makes the page of a kind on the options, as a child of the control.
  using PageFactory = std::function<wxWindow*(wxWindow* parent, CMelvoOptions& options)>;

  COptionPropertyCtrl(wxWindow* parent, wxWindowID id, CMelvoOptions& options,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~COptionPropertyCtrl() override;

  // Destroys the current page, notes that a page was created, makes the page of the kind, shows
  // it and sizes it to the client area. False when no page is registered for the kind.
  bool ShowPage(int kind);
  bool PageCreated() const { return m_pageCreated; }

  // The page of a kind (12, 15 to 23); a later registration replaces an earlier one.
  static void RegisterPage(int kind, PageFactory factory);
  static void UnregisterPage(int kind);

 private:
  CMelvoOptions& m_options;
  bool m_pageCreated = false;
};

}  // namespace Vyk

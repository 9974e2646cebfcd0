#pragma once
// A panel that hosts a set of child panels as pages and shows one at a time, and the answer of
// the program's font requests with the toolkit's font dialog. FrameImageWindows.so, over
// FrameImageLib.so.

#include <wx/panel.h>

#include <memory>
#include <string>
#include <vector>

#include "DrawContext.h"
#include "UserInterface.h"

#define FRAMEIMAGE_WINDOWS_API __attribute__((visibility("default")))

// What a page's owner implements.
class FRAMEIMAGE_WINDOWS_API CTabbedDialog {
 public:
  virtual ~CTabbedDialog();
  // The page has just been shown.
  virtual void OnMySetActive() = 0;
  // The page is about to be hidden.
  virtual void OnMySetInactive();
  // The host's background is to be painted while this page is shown.
  virtual void OnMyEraseBkgnd(Vyk::Canvas::CDrawContext* dc) = 0;
};

class FRAMEIMAGE_WINDOWS_API CTabbedStatic : public wxPanel {
 public:
  CTabbedStatic(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
  ~CTabbedStatic() override;

  // Appends a page whose panel is made but not yet created (two-step construction); the host
  // owns the panel from here on. 1, or 0 for a null panel.
  int AddDialog(const std::string& name, CTabbedDialog* page, wxPanel* dialog, unsigned templateId);
  // Creates every page's window not created yet, as a hidden child of the host.
  void CreateDialogs();
  // 0 for an index outside the pages, an empty slot, a page without window or the active one.
  // Else: the active page's OnMySetInactive, it is hidden; page index is shown over the whole
  // host, gets the focus, and its OnMySetActive is called; 1.
  int MakeActiveByNumber(int index);
  // The first page of that name, ignoring letter case.
  int MakeActiveByName(const std::string& name);
  int IsActiveByName(const std::string& name) const;
  wxPanel* ReturnDlgByName(const std::string& name) const;
  void SizeActive();
  void RedrawActive();
  // Deletes the pages from index 0 (or 1 when keepFirst); no page is active afterwards.
  void DeleteAll(int keepFirst);
  void* GetVoid() const { return m_user; }
  void SetVoid(void* user) { m_user = user; }
  int GetActive() const { return m_active; }
  int GetCount() const { return static_cast<int>(m_items.size()); }

 private:
  struct sItem {
    CTabbedDialog* page;
    wxPanel* dialog;
    unsigned templateId;
    std::string name;
    bool created;
  };
  int FindByName(const std::string& name) const;
  void OnSize(wxSizeEvent& event);
  void OnEraseBkgnd(wxEraseEvent& event);

  std::vector<std::unique_ptr<sItem>> m_items;
  int m_active = -1;
  void* m_user = nullptr;
};

// Shows the toolkit's font dialog for a font request (starting from it): true with the chosen
// font in the request, false when cancelled. The program's user-interface sink answers its
// font requests through this.
FRAMEIMAGE_WINDOWS_API bool ChooseFontWithDialog(wxWindow* parent, Vyk::Ui::sFontRequest& font);

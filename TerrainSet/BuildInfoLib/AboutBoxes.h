#pragma once
// The about box of a program (dialog 1520) and the version list of a folder's programs and
// libraries (dialog 1519), thin windows over ModuleVersionInfo.h.

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include <string>
#include <vector>

#include "ModuleVersionInfo.h"

class wxButton;
class wxListCtrl;
class wxListEvent;
class wxStaticBitmap;
class wxStaticBox;
class wxStaticText;

// Control and text identifiers, as the dialogs number them.
enum : int {
  IDD_APP_ABOUT = 1520,
  IDD_VERSION_ABOUT = 1519,
  IDC_VERSION_LIST = 1026,
  IDC_APP_ICON = 1027,
  IDC_OTHER_APPS = 1171,
  IDC_VERSION_TEXT = 1173,
  IDC_VIEWER_GROUP = 1174,
  IDC_COPYRIGHT = 1175,
  IDS_VERSION = 40177,
  IDS_APPLICATION = 40178,
  IDS_PRODUCT_LIB = 40179,
  IDS_COMPANY_LIB = 40180,
  IDS_GROUP = 40181,
};
BUILDINFO_API const char* BuildInfoString(int id);

// The images the library draws for itself: 107 a program, 108 a library (16 x 16), 7000 the
// library's icon (32 x 32).
BUILDINFO_API wxBitmap BuildInfoImage(int id);

class BUILDINFO_API CVersionAboutBox : public wxDialog {
 public:
  // The folder listed (the running program's folder when empty).
  CVersionAboutBox(const char* folder, wxWindow* parent);
  ~CVersionAboutBox() override;
  // Lists exactly these names (of the folder) instead of searching it.
  void ForceApps(const std::vector<std::string>& files) { m_files = files; }
  int ShowModal() override;
  void OnColumnclick(wxListEvent& event);

  const CVersionListModel& Model() const { return m_model; }
  wxListCtrl* List() const { return m_list; }
  const std::string& Folder() const { return m_folder; }

 private:
  void Fill();
  void ShowRows();

  wxListCtrl* m_list = nullptr;
  std::string m_folder;
  std::vector<std::string> m_files;
  CVersionListModel m_model;
  bool m_filled = false;
};

class BUILDINFO_API CAppAboutBox {
 public:
  explicit CAppAboutBox(wxWindow* parent = nullptr, const char* custom = nullptr);
  virtual ~CAppAboutBox();
  void SetCustomString(const char* custom) { m_custom = custom ? custom : ""; }
  // Without an owner: a modal box whose "&Other Apps ..." button opens the version list. With
  // an owner: centred on the screen, the button hidden, closed only by OK (not by Escape).
  int DoModal(wxWindow* owner = nullptr);
  // The dialog while DoModal runs (null otherwise), for its users and tests.
  wxDialog* Window() const { return m_window; }
  int InitDialog();
  void OnKrvnversion();
  // The program whose version the box shows: the running program unless set.
  void SetProgram(const std::string& path) { m_program = path; }

 private:
  wxWindow* m_parent;
  std::string m_custom;
  std::string m_program;
  wxDialog* m_window = nullptr;
};

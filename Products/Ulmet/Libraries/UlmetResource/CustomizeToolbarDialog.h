#pragma once
// The "Customize toolbar" dialog: the available commands on the left, the toolbar's on the
// right, the buttons between and beside them. A thin window over CCustomizeToolbarModel.

#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <memory>

#include "ToolbarCustomizer.h"

namespace Vyk::UI::Customizable {

class ULMETRESOURCE_API CCustomizeToolbarDialog : public wxDialog {
 public:
  enum : int {
    kDialogId = 11272,
    kCurrentList = 1000,
    kAvailableList = 1001,
    kMoveUp = 1003,
    kMoveDown = 1004,
    kAdd = 1005,
    kRemove = 1006,
    kReset = 1007,
  };

  // The model and the image list stay the caller's.
  CCustomizeToolbarDialog(wxWindow* parent, CCustomizeToolbarModel& model, const Resource::CImageList* images);
  ~CCustomizeToolbarDialog() override;

  CCustomizeToolbarModel& Model() { return m_model; }
  wxListCtrl* AvailableList() const { return m_availableList; }
  wxListCtrl* CurrentList() const { return m_currentList; }
  // The button's command, as a click on it runs it.
  void Press(int id);

 private:
  void FillAvailable();
  void ShowCurrent();
  void OnOk();
  void OnSize(wxSizeEvent& event);

  CCustomizeToolbarModel& m_model;
  std::unique_ptr<wxImageList> m_images;
  wxListCtrl* m_availableList = nullptr;
  wxListCtrl* m_currentList = nullptr;
  bool m_showing = false;  // the lists are being refilled: their selection events are ours
};

}  // namespace Vyk::UI::Customizable

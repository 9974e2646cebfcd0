#pragma once
// The toolbar customiser: the user builds a toolbar from the available commands ("Add ->",
// "<- Remove", "Move up", "Move down", "Reset"), and OK gives the toolbar's command identifiers
// in order. CCustomizeToolbarModel is the logic, without windows; CToolbarCustomizer runs it in
// the "Customize toolbar" dialog.

#include <string>
#include <vector>

#include "CommandSetBase.h"
#include "ImageTypes.h"
#include "UlmetResource.h"

class wxWindow;

namespace Vyk::UI::Customizable {

class ULMETRESOURCE_API CCustomizeToolbarModel {
 public:
  struct sEntry {
    int id = 0;  // -1 for the separator
    std::string name;
    CCommandSetBase::CommandType type = CCommandSetBase::Command;
    int image = -1;  // index into the image list
  };

  // One available entry per command (identifier, name, type, image), then the "Separator"
  // (identifier -1, type 4, the list's last image, `separatorImage`); the current list filled
  // from `current`.
  CCustomizeToolbarModel(const std::vector<int>& current, const std::vector<int>& defaults, const std::vector<int>& available,
                         const std::vector<std::string>& names, const std::vector<int>& images,
                         const std::vector<CCommandSetBase::CommandType>& types, int separatorImage);

  const std::vector<sEntry>& Available() const { return m_available; }
  const std::vector<sEntry>& Current() const { return m_current; }
  std::vector<int> CurrentIds() const;

  // Selections: -1 for none; an index out of range selects nothing.
  void SelectAvailable(int index) { m_selAvailable = Valid(index, m_available) ? index : -1; }
  void SelectCurrent(int index) { m_selCurrent = Valid(index, m_current) ? index : -1; }
  int SelectedAvailable() const { return m_selAvailable; }
  int SelectedCurrent() const { return m_selCurrent; }

  // The selected available entry inserted before the selected current one (which stays selected),
  // or at the end; false without an available selection.
  bool Add();
  // The selected current entry removed (no selection after); false without one.
  bool Remove();
  // The selected entry one place up or down, still selected; false at the first or last place.
  bool MoveUp();
  bool MoveDown();
  // The current list rebuilt from the default identifiers.
  void Reset();
  // OK: false (nothing taken) for an empty toolbar, which the window refuses with string 20191;
  // else the result becomes the current identifiers.
  bool Accept();
  const std::vector<int>& Result() const { return m_result; }

 private:
  template <class V>
  static bool Valid(int index, const V& v) {
    return index >= 0 && index < static_cast<int>(v.size());
  }
  void Fill(const std::vector<int>& ids);

  std::vector<int> m_defaults;
  std::vector<sEntry> m_available;
  std::vector<sEntry> m_current;
  std::vector<int> m_result;
  int m_selAvailable = -1, m_selCurrent = -1;
};

class ULMETRESOURCE_API CToolbarCustomizer {
 public:
  // Keeps references to the six vectors and the image list, which must outlive the customiser.
  CToolbarCustomizer(const std::vector<int>& current, const std::vector<int>& defaults, const std::vector<int>& available,
                     const std::vector<std::string>& names, const std::vector<int>& images,
                     const std::vector<CCommandSetBase::CommandType>& types, const Resource::CImageList* imageList);
  CToolbarCustomizer(const CToolbarCustomizer&) = default;

  // Runs the dialog: wxID_OK or wxID_CANCEL.
  int DoModal(wxWindow* parent = nullptr);
  // The identifiers of the current list as they were when OK was pressed; empty when the
  // dialog was cancelled.
  const std::vector<int>& GetCustomizedToolbar() const { return m_result; }

 private:
  const std::vector<int>& m_current;
  const std::vector<int>& m_defaults;
  const std::vector<int>& m_available;
  const std::vector<std::string>& m_names;
  const std::vector<int>& m_images;
  const std::vector<CCommandSetBase::CommandType>& m_types;
  std::vector<int> m_result;
  const Resource::CImageList* m_imageList;
};

}  // namespace Vyk::UI::Customizable

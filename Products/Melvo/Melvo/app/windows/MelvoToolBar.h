#pragma once
// The toolbars of the main frame and the pane frames on wxAuiManager.
//
// CMelvoToolBar: one toolbar, its buttons sized by the button-size table (the art answers the
// table's button size for every tool) with the normal, disabled and highlighted images of the
// icon library.
//
// CMelvoToolbarFrameWndImpl: the toolbars of one frame: creation from the definitions (a button
// hidden in the "BarState" settings is left out; the frame's callback makes the embedded
// controls), showing and hiding, rebuilding at another size, the saved layout under
// "BarState\<name>-Summary", the context menu 241 ("Customize...", message 33163 to the main
// window) and drop-down buttons (message 2672 to every child window).

#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DockState.h"
#include "ToolbarDefinitions.h"

class wxImageList;

namespace Vyk {

class IMainWindowMessages;

// The images of the image table at a button size (0..3) for normal (0), highlighted (1) or
// disabled (2) buttons, in image-index order; made once per size and kind.
const std::vector<wxBitmap>& ToolbarImages(int32_t buttonSize, int kind);
// The small images as an image list for the customise dialog (the caller owns it).
wxImageList* CreateSmallToolbarImageList();

class CMelvoToolBar : public wxAuiToolBar {
 public:
  static constexpr int kContextMenuId = 241;

  CMelvoToolBar(wxWindow* parent, int toolbarId, int32_t buttonSize);
  int ToolbarId() const { return m_toolbarId; }
  int32_t ButtonSizeIndex() const { return m_buttonSize; }
  sToolbarSize Size() const { return GetToolbarSize(m_buttonSize); }

 private:
  int m_toolbarId;
  int32_t m_buttonSize;
};

class CMelvoToolbarFrameWndImpl : public IDockFrame {
 public:
  // Makes the embedded control of a command on a toolbar being built (null: none).
  using ControlFactory = std::function<wxControl*(int toolbarId, int commandId, CMelvoToolBar& bar)>;

  // `owner`: the window the toolbars are children of, managed by `aui`; `name`: the frame's
  // name for the saved layout.
  CMelvoToolbarFrameWndImpl(wxWindow& owner, wxAuiManager& aui, std::string name, IMainWindowMessages& messages);
  ~CMelvoToolbarFrameWndImpl() override;
  void SetControlFactory(ControlFactory factory) { m_controls = std::move(factory); }
  // Called for every toolbar made (created or made again), before it is docked.
  void SetBarCreated(std::function<void(CMelvoToolBar&)> created) { m_created = std::move(created); }

  // Creates the toolbars (at most 20), docked one after another in the order given.
  bool CreateToolbars(const std::vector<int>& ids, int32_t buttonSize);
  void ShowToolbar(int id, bool show);
  bool IsToolbarVisible(int id) const;
  void RebuildToolbar(int32_t buttonSize, int id);
  void RebuildAll(int32_t buttonSize);
  // "BarState\<name>-Summary"; RestoreLayout with nothing saved, or with `defaultOrder`, docks
  // the toolbars one after another in id order.
  bool SaveLayout() const;
  void RestoreLayout(bool defaultOrder);
  // After a survey was opened (message 2671): the saved layout the first time in the frame's
  // life only. The layout is saved when the frame goes, so restoring it at a later opening would
  // throw away what the user has made of the bars since; they stay as they are. `defaultOrder`
  // (after the bars were made again at another size) docks them in id order in any case.
  void OnSurveyOpened(bool defaultOrder);
  std::string LayoutName() const { return "BarState\\" + m_name + "-Summary"; }

  CMelvoToolBar* Toolbar(int id) const;
  const std::vector<int>& Ids() const { return m_ids; }

  // IDockFrame: the layout as the settings keep it.
  sDockState GetDockState() const override;
  bool HasControlBar(uint32_t id) const override;
  void SetDockState(const sDockState& state) override;

  // The drop-down of a button: message 2672 (command, its lower-left screen point) to every
  // child window of the owner frame.
  void DropDown(CMelvoToolBar& bar, int commandId);

 private:
  CMelvoToolBar* Build(int id, int32_t buttonSize);
  void Dock(CMelvoToolBar* bar, int position, bool visible);
  void DefaultOrder();
  void OnRightClick(wxAuiToolBarEvent& event, int id);

  wxWindow& m_owner;
  wxAuiManager& m_aui;
  std::string m_name;
  IMainWindowMessages& m_messages;
  ControlFactory m_controls;
  std::function<void(CMelvoToolBar&)> m_created;
  std::vector<int> m_ids;
  std::map<int, CMelvoToolBar*> m_bars;
  bool m_laidOut = false;
};

}  // namespace Vyk

#pragma once
// The 3-D view in the main frame's 3-D pane: the toolkit view attached to the survey document
// (its hints arrive there), an OpenGL canvas filling the pane's view area, and the view's logic
// (C3DViewController) that the canvas's mouse, keys, timer and paint drive, and its scene on the
// 3-D engine (C3DViewScene) drawing into the canvas.

#include <memory>

class wxUpdateUIEvent;
class wxWindow;

namespace Vyk {

class CMelvoDocument;
class C3DViewController;
class CMelvo3DView;

class CView3DPane {
 public:
  CView3DPane(wxWindow* parent, CMelvoDocument& document);
  ~CView3DPane();
  CView3DPane(const CView3DPane&) = delete;
  CView3DPane& operator=(const CView3DPane&) = delete;

  // The state of one of the 3-D view's commands; false when it is not the view's.
  bool UpdateCommand(wxUpdateUIEvent& event);
  C3DViewController* Controller();
  wxWindow* Canvas();

 private:
  void ProfilesChanged();
  // Its dialog, then the repair under the progress dialog with Cancel.
  void RepairArea();
  // The profile manager, then message 2670 to the main frame.
  void ManageProfiles();
  // The profile editor on the selected profile (not a built-in one), then message 2670.
  void EditProfile();

  CMelvo3DView* m_view = nullptr;  // deleted here; the document only lists it
};

}  // namespace Vyk

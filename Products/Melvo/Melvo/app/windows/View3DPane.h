#pragma once
// The 3-D view in the main frame's 3-D pane: the pane's frame (CMelvo3DFrame) with the view's
// toolbars, the toolkit view attached to the survey document (its hints arrive there), an OpenGL
// canvas filling the frame's view area, and the view's logic (C3DViewController) that the
// canvas's mouse, keys, timer and paint drive, and its scene on the 3-D engine (C3DViewScene)
// drawing into the canvas.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ViewPaneFrame.h"

class wxUpdateUIEvent;
class wxView;
class wxWindow;

namespace Vyk {

class CMelvoDocument;
class C3DViewController;
class CMelvo3DView;
class IMainWindowMessages;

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
  // The view as the document lists it; null once the document has deleted it.
  const wxView* DocumentView() const;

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

// The upper right pane: toolbars 0x401, 0x404, 0x406 and 0x405 (the colours of 0x405 and the
// point colour coding of 0x406 with drop-down arrows) over the 3-D view, which comes with the
// document. Once the view has had its first update, a size change keeps the frame's height in
// the options' "YSplitB".
class CMelvo3DFrame : public CViewPaneFrame {
 public:
  static constexpr int kPane = 2;
  static const std::vector<int>& ToolbarIds();

  CMelvo3DFrame(wxWindow* parent, const std::string& caption, IMainWindowMessages& messages, int32_t buttonSize);
  ~CMelvo3DFrame() override;
  // Null until the document stands.
  CView3DPane* View3D() const { return m_view.get(); }
  void AttachDocument(CMelvoDocument& document) override;
  void DetachDocument() override { m_view.reset(); }

 private:
  bool IsOwnView(const wxView& view) const override;

  std::unique_ptr<CView3DPane> m_view;
};

}  // namespace Vyk

#pragma once
// CMelvoGraphView: the owner-drawn control of the height profile dialog that plots the profile
// (CProfileGraphPainter of dialogs/). It only draws: the dialog gives it the profile and the
// four switches and asks for a redraw.

#include <wx/control.h>

#include "Image.h"
#include "ProfileGraph.h"

namespace Vyk::Controls {

class CMelvoGraphView : public wxControl {
 public:
  CMelvoGraphView(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);

  // The profile (not owned; it must outlive the painting), null for none.
  void SetProfile(const sProfileGraph* profile);
  // The depth colours from the options (false: the map could not be read).
  bool LoadColours(const CMelvoOptions& options);
  CProfileGraphPainter& Painter() { return m_painter; }
  // The picture of the last paint.
  const Canvas::CImage& Picture() const { return m_picture; }

 private:
  void OnPaint(wxPaintEvent& event);
  wxSize DoGetBestSize() const override { return wxSize(300, 200); }

  CProfileGraphPainter m_painter;
  Canvas::CImage m_picture;
};

}  // namespace Vyk::Controls

#pragma once
// The main frame's lines dialog: made once, modeless, over the document's lines list; the
// messages of the scroll line, the lines dialog's own buttons and the views' finished lines.

#include <cstdint>

#include <wx/event.h>

namespace Vyk {

class CMainFrame;
class CLinesDialog;

// Command 33343: the dialog made on first use and shown; null without a survey document.
CLinesDialog* ShowFrameLinesDialog(CMainFrame& frame);
// The open lines dialog, if any.
CLinesDialog* FrameLinesDialog();
// Messages 2685 to 2689; false for other messages. 2685 to 2687 refresh the document's lines
// list (through the open dialog, which then shows it again); 2688 and 2689 open the dialog and
// add the parked line their long parameter names.
bool HandleFrameLinesMessage(CMainFrame& frame, uint32_t message, int64_t lParam);
// 33343's state: enabled while the terrain model is open, checked while the dialog is shown.
void UpdateFrameLinesCommand(CMainFrame& frame, wxUpdateUIEvent& event);

}  // namespace Vyk

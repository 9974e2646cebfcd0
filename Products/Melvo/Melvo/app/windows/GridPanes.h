#pragma once
// The grid overview and the zoom grid view in the main window's upper and lower left panes:
// their windows placed in the pane frames, a view of the survey document for each that hands
// it the document's hints and the commands, and the commands' menu states.

#include <wx/event.h>

namespace Vyk {

class CMainFrame;
class CMelvoDocument;

// Replaces the placeholders of panes 0 and 1 by the overview and the zoom grid view.
void InstallGridPanes(CMainFrame& frame);
// Makes the document's views of the two windows (once per document).
void AttachGridPanes(CMelvoDocument& document);
// The state of a command of either view; false when neither has the command.
bool UpdateGridPaneCommand(int command, wxUpdateUIEvent& event);

}  // namespace Vyk

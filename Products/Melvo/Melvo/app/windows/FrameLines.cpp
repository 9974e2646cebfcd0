/*
 * Keeps a single lines dialog for the main frame and routes the line messages to it or, while
 * there is none, straight to the document's list. The weak reference empties itself when the
 * dialog is destroyed, so the next request builds a new one.
 */
#include "FrameLines.h"

#include <wx/weakref.h>

#include "LinesDialog.h"
#include "LinesList.h"
#include "MainFrame.h"
#include "MelvoDoc.h"
#include "MelvoDocument.h"
#include "MelvoOptions.h"

namespace Vyk {

namespace {
// The one lines dialog of the run; cleared when it is destroyed.
wxWeakRef<CLinesDialog> g_dialog;
}  // namespace

CLinesDialog* FrameLinesDialog() { return g_dialog.get(); }

CLinesDialog* ShowFrameLinesDialog(CMainFrame& frame) {
  CMelvoDocument* document = frame.Document();
  if (!document) return nullptr;
  if (!g_dialog) {
    Melvo::CLinesList& lines = document->Doc().Lines();
    // Brought up to date before the dialog is built over it.
    lines.RefreshAll();
    auto* dialog = new CLinesDialog(&frame, lines);
    dialog->SetLineDataFolder(CMelvoOptions::GetInstance().LineDataPath);
    g_dialog = dialog;
  }
  g_dialog->Show();
  g_dialog->Raise();
  return g_dialog.get();
}

bool HandleFrameLinesMessage(CMainFrame& frame, uint32_t message, int64_t lParam) {
  switch (message) {
    case Melvo::CLinesList::kMsgScrollLineChanged:
    case Melvo::CLinesList::kMsgSelectionChanged:
    case Melvo::CLinesList::kMsgProfileChanged:
      // The list mirrors the document whether or not the dialog shows it.
      if (g_dialog)
        g_dialog->OnMainWindowMessage(static_cast<int>(message));
      else if (CMelvoDocument* document = frame.Document())
        document->Doc().Lines().Refresh(static_cast<int>(message));
      // Also true when there is neither dialog nor document: the message is known, there is just
      // nothing to refresh.
      return true;
    case Melvo::CLinesList::kMsgNew3dLine:
    case Melvo::CLinesList::kMsgNew2dLine: {
      CMelvoDocument* document = frame.Document();
      if (!document) return true;
      // Added before the dialog opens, so that RefreshList shows the new line and its index can be
      // selected.
      const int index = document->Doc().Lines().AddParked(static_cast<int>(message), lParam);
      // A negative index means that no line was added; the dialog then stays as it is.
      if (index < 0) return true;
      if (CLinesDialog* dialog = ShowFrameLinesDialog(frame)) {
        dialog->RefreshList();
        dialog->Select(index);
      }
      return true;
    }
    default: return false;
  }
}

void UpdateFrameLinesCommand(CMainFrame& frame, wxUpdateUIEvent& event) {
  CMelvoDocument* document = frame.Document();
  event.Enable(document && document->Doc().IsModelOpen());
  // A dialog that exists but is hidden leaves the command unchecked.
  event.Check(g_dialog && g_dialog->IsShown());
}

}  // namespace Vyk

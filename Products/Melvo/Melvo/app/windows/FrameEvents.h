#pragma once
// Private window messages as toolkit events: a wxThreadEvent of type EVT_MELVO_MESSAGE whose
// payload is the message with its two parameters. Queued from any thread (wxQueueEvent), so a
// worker never blocks on the user-interface thread; sent directly to child windows.

#include <wx/event.h>
#include <wx/window.h>

#include "MainWindowMessages.h"

namespace Vyk {

wxDECLARE_EVENT(EVT_MELVO_MESSAGE, wxThreadEvent);

wxThreadEvent* NewMessageEvent(uint32_t message, int64_t wParam, int64_t lParam);
sWindowMessage MessageOf(const wxThreadEvent& event);
// Sends the message to every window below `root` (not to root itself), at once.
void SendToChildren(wxWindow& root, uint32_t message, int64_t wParam, int64_t lParam);

}  // namespace Vyk

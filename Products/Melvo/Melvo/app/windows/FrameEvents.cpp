/*
 * Wraps a private message in an event, unwraps it again, and walks the window tree to deliver it.
 */
#include "FrameEvents.h"

namespace Vyk {

wxDEFINE_EVENT(EVT_MELVO_MESSAGE, wxThreadEvent);

wxThreadEvent* NewMessageEvent(uint32_t message, int64_t wParam, int64_t lParam) {
  // The caller owns the event until it is queued; wxQueueEvent then takes it over.
  auto* event = new wxThreadEvent(EVT_MELVO_MESSAGE);
  event->SetPayload(sWindowMessage{message, wParam, lParam});
  return event;
}

sWindowMessage MessageOf(const wxThreadEvent& event) { return event.GetPayload<sWindowMessage>(); }

void SendToChildren(wxWindow& root, uint32_t message, int64_t wParam, int64_t lParam) {
  for (wxWindow* child : root.GetChildren()) {
    wxThreadEvent event(EVT_MELVO_MESSAGE);
    event.SetPayload(sWindowMessage{message, wParam, lParam});
    // The result is ignored, so a window that handles the message does not keep it from the
    // windows below it.
    child->GetEventHandler()->ProcessEvent(event);
    SendToChildren(*child, message, wParam, lParam);
  }
}

}  // namespace Vyk

// Steps that find a report dialog the code under test opens, read the text of its HTML page and
// close it with OK; shared by the window tests that end in a report.
#pragma once

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/html/htmlwin.h>

#include "GuiActions.h"

namespace Vyk::Test {

// The shown dialog with this caption, null when none.
inline wxDialog* ShownDialog(const wxString& caption) {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsShown() && dialog->GetTitle() == caption)
      return dialog;
  return nullptr;
}

inline wxHtmlWindow* HtmlOf(wxWindow* window) {
  for (wxWindow* child : window->GetChildren())
    if (auto* html = dynamic_cast<wxHtmlWindow*>(child)) return html;
  return nullptr;
}

// Adds to `script`: wait for the report titled `caption`, read its text into `text`, close it.
inline CGuiScript& ReadReportSteps(CGuiScript& script, const wxString& caption, wxString& text) {
  return script.Step("report shown", [] {}, [caption] { return ShownDialog(caption) != nullptr; })
      .Step("read", [caption, &text] { text = HtmlOf(ShownDialog(caption))->ToText(); })
      .Step("close", [caption] { ShownDialog(caption)->EndModal(wxID_OK); });
}

}  // namespace Vyk::Test

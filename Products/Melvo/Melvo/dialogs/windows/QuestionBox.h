#pragma once
// The yes/no question with the question icon and a "Don't ask me again" box, on the toolkit's
// rich message dialog. The result is the pressed button's number (Yes 6, No 7), with
// Ui::kDontAskAgainBit added when the box was ticked.

#include <wx/window.h>

#include <string>

namespace Vyk {

inline constexpr const char* kDontAskAgainText = "Don't ask me again";

int AskQuestionDontAskAgain(wxWindow* parent, const std::string& text, const std::string& caption);

}  // namespace Vyk

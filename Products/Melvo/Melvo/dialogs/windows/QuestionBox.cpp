/*
 * Asks a modal yes/no question and packs the answer and the tick box into one int.
 */
#include "QuestionBox.h"

#include <wx/richmsgdlg.h>

#include "UserInterface.h"

namespace Vyk {

int AskQuestionDontAskAgain(wxWindow* parent, const std::string& text, const std::string& caption) {
  wxRichMessageDialog dialog(parent, wxString::FromUTF8(text), wxString::FromUTF8(caption),
                             wxYES_NO | wxICON_QUESTION);
  dialog.ShowCheckBox(kDontAskAgainText, false);
  const int pressed = dialog.ShowModal();
  // Whatever is not Yes counts as No, so a ticked No returns 7 with Ui::kDontAskAgainBit set.
  const int answer = static_cast<int>(pressed == wxID_YES ? Ui::Answer::Yes : Ui::Answer::No);
  return answer | (dialog.IsCheckBoxChecked() ? Ui::kDontAskAgainBit : 0);
}

}  // namespace Vyk

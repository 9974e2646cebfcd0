#pragma once
// The program's user-interface sink on real dialogs: message boxes, questions with a "Don't ask
// me again" box, file and font requests shown over the main window. Called from another thread, a
// message is queued for the user-interface thread and the default answer (the button that changes
// nothing) is given at once, so a worker never waits for the user.

#include "UserInterface.h"

namespace Vyk {

class CWxUserInterface : public Ui::IUserInterface {
 public:
  Ui::Answer ShowMessage(const std::string& text, const std::string& caption, Ui::MessageKind kind,
                         Ui::Buttons buttons) override;
  bool ReportProgress(const Ui::ProgressState& state) override;
  bool ChooseFilesToOpen(const Ui::sOpenFilesRequest& request, std::vector<std::string>& paths) override;
  bool ChooseFileToSave(const Ui::sSaveFileRequest& request, std::string& path) override;
  bool ChooseFolder(const Ui::sFolderRequest& request, std::string& path) override;
  int AskYesNoDontAskAgain(const std::string& text, const std::string& caption) override;
  // The toolkit's font dialog, starting from the request; from another thread: cancelled.
  bool ChooseFont(Ui::sFontRequest& font) override;
};

}  // namespace Vyk

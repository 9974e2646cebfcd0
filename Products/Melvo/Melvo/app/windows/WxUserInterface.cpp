/*
 * Shows the program's messages, questions and file, folder and font requests as modal wx dialogs
 * over the top window, and turns their results back into the program's own answers. Style and
 * AnswerOf are a pair: one maps a button set to wx flags, the other needs the same set to read the
 * pressed button. The methods that open a dialog first check for the main thread, since wx dialogs
 * may run only there; elsewhere they return a default or a refusal. Text crosses the wx boundary
 * as UTF-8 in both directions.
 */
#include "WxUserInterface.h"

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>
#include <wx/thread.h>

#include "TabbedStatic.h"

namespace Vyk {

namespace {

// Asked anew for each dialog because the top window can change; null gives a dialog without a
// parent.
wxWindow* Owner() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

long Style(Ui::MessageKind kind, Ui::Buttons buttons) {
  long style = 0;
  switch (kind) {
    case Ui::MessageKind::Information:
      style |= wxICON_INFORMATION;
      break;
    case Ui::MessageKind::Warning:
      style |= wxICON_WARNING;
      break;
    case Ui::MessageKind::Error:
      style |= wxICON_ERROR;
      break;
    case Ui::MessageKind::Question:
      style |= wxICON_QUESTION;
      break;
  }
  switch (buttons) {
    case Ui::Buttons::Ok:
      style |= wxOK;
      break;
    case Ui::Buttons::OkCancel:
      style |= wxOK | wxCANCEL;
      break;
    case Ui::Buttons::YesNo:
      style |= wxYES_NO;
      break;
    case Ui::Buttons::YesNoCancel:
      style |= wxYES_NO | wxCANCEL;
      break;
    // The toolkit has no retry or abort buttons: OK stands for Retry (or Abort), Cancel for the rest.
    case Ui::Buttons::RetryCancel:
      style |= wxOK | wxCANCEL;
      break;
    case Ui::Buttons::AbortRetryIgnore:
      style |= wxOK | wxCANCEL;
      break;
  }
  return style;
}

// Has to be given the set that Style was given, because one wx id has several meanings: wxID_OK is
// Retry for RetryCancel, Abort for AbortRetryIgnore and Ok otherwise.
Ui::Answer AnswerOf(int result, Ui::Buttons buttons) {
  switch (result) {
    case wxID_YES:
      return Ui::Answer::Yes;
    case wxID_NO:
      return Ui::Answer::No;
    case wxID_OK:
      return buttons == Ui::Buttons::RetryCancel        ? Ui::Answer::Retry
             : buttons == Ui::Buttons::AbortRetryIgnore ? Ui::Answer::Abort
                                                        : Ui::Answer::Ok;
    case wxID_CANCEL:
      return buttons == Ui::Buttons::AbortRetryIgnore ? Ui::Answer::Ignore : Ui::Answer::Cancel;
    default:
      return Ui::DefaultAnswer(buttons);
  }
}

}  // namespace

Ui::Answer CWxUserInterface::ShowMessage(const std::string& text, const std::string& caption, Ui::MessageKind kind,
                                         Ui::Buttons buttons) {
  if (!wxThread::IsMain()) {
    if (wxTheApp) {
      // The strings are captured by value because the caller's references may be gone when the
      // queued call runs. Only an OK button is shown, as the answer has already been returned.
      // Without an application object the message is dropped.
      wxTheApp->CallAfter([text, caption, kind] {
        wxMessageDialog(Owner(), wxString::FromUTF8(text), wxString::FromUTF8(caption), Style(kind, Ui::Buttons::Ok))
            .ShowModal();
      });
    }
    return Ui::DefaultAnswer(buttons);
  }
  wxMessageDialog dialog(Owner(), wxString::FromUTF8(text), wxString::FromUTF8(caption), Style(kind, buttons));
  return AnswerOf(dialog.ShowModal(), buttons);
}

bool CWxUserInterface::ReportProgress(const Ui::ProgressState&) {
  // Work that reports here has no window of its own; the status bar and the progress dialogs
  // show the program's own jobs.
  return true;
}

bool CWxUserInterface::ChooseFilesToOpen(const Ui::sOpenFilesRequest& request, std::vector<std::string>& paths) {
  paths.clear();
  if (!wxThread::IsMain()) return false;
  // Closing bars are stripped since a wx wildcard is made of description and pattern pairs with no
  // terminator: "Text|*.txt||" becomes "Text|*.txt".
  std::string filter = request.filter;
  while (!filter.empty() && filter.back() == '|') filter.pop_back();
  long style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  if (request.multiple) style |= wxFD_MULTIPLE;
  wxFileDialog dialog(Owner(), wxString::FromUTF8(request.title.empty() ? "Open" : request.title),
                      wxString::FromUTF8(request.startFolder), wxString(), wxString::FromUTF8(filter), style);
  if (dialog.ShowModal() != wxID_OK) return false;
  wxArrayString chosen;
  // GetPaths serves single and multiple selection alike, whereas GetPath is not meant for a dialog
  // with wxFD_MULTIPLE.
  dialog.GetPaths(chosen);
  for (const wxString& path : chosen) paths.push_back(path.utf8_string());
  return !paths.empty();
}

// The path is cleared first, so a refusal or cancel leaves it empty. The default extension is
// expected without its dot: with "txt", a typed "report" becomes "report.txt", while "report.dat"
// stays as it is.
bool CWxUserInterface::ChooseFileToSave(const Ui::sSaveFileRequest& request, std::string& path) {
  path.clear();
  if (!wxThread::IsMain()) return false;
  std::string filter = request.filter;
  while (!filter.empty() && filter.back() == '|') filter.pop_back();
  long style = wxFD_SAVE;
  if (request.confirmOverwrite) style |= wxFD_OVERWRITE_PROMPT;
  wxFileDialog dialog(Owner(), wxString::FromUTF8(request.title.empty() ? "Save As" : request.title),
                      wxString::FromUTF8(request.startFolder), wxString::FromUTF8(request.fileName),
                      wxString::FromUTF8(filter), style);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath().utf8_string();
  // The default extension goes to a name typed without one.
  if (!request.defaultExtension.empty() && wxFileName(dialog.GetPath()).GetExt().empty())
    path += "." + request.defaultExtension;
  return !path.empty();
}

bool CWxUserInterface::ChooseFolder(const Ui::sFolderRequest& request, std::string& path) {
  path.clear();
  if (!wxThread::IsMain()) return false;
  wxDirDialog dialog(Owner(), wxString::FromUTF8(request.title), wxString::FromUTF8(request.startFolder),
                     wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath().utf8_string();
  return !path.empty();
}

int CWxUserInterface::AskYesNoDontAskAgain(const std::string& text, const std::string& caption) {
  // This No carries no don't-ask bit, so a question raised on a worker thread does not silence
  // later ones.
  if (!wxThread::IsMain()) return static_cast<int>(Ui::Answer::No);
  wxRichMessageDialog dialog(Owner(), wxString::FromUTF8(text), wxString::FromUTF8(caption),
                             wxYES_NO | wxICON_QUESTION);
  dialog.ShowCheckBox("Don't ask me again");
  const Ui::Answer answer = dialog.ShowModal() == wxID_YES ? Ui::Answer::Yes : Ui::Answer::No;
  // The bit is added to a Yes and to a No alike, so a caller must mask it off before comparing the
  // answer. Closing the dialog counts as No.
  return static_cast<int>(answer) | (dialog.IsCheckBoxChecked() ? Ui::kDontAskAgainBit : 0);
}

bool CWxUserInterface::ChooseFont(Ui::sFontRequest& font) {
  if (!wxThread::IsMain()) return false;
  return ChooseFontWithDialog(Owner(), font);
}

}  // namespace Vyk

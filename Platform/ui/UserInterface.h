#pragma once
// The one way core code talks to the user: message boxes, questions and progress.
// The application connects it to wxWidgets dialogs; tests connect a recording sink.
// It lives in a small shared library of its own so that every module of the process
// (the program and its shared libraries alike) reaches the same sink, as every module
// of a Windows process reaches the same system message box.

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "IProgress.h"

#define VYK_UI_API __attribute__((visibility("default")))

namespace Vyk::Ui {

enum class MessageKind { Information, Warning, Error, Question };

// The button sets of a message box.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// The answers keep the numbers of the Windows message-box results (IDOK = 1 ... IDNO = 7),
// because stored settings such as "Don't ask me again" answers keep those numbers.
enum class Answer : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Added to the answer of a question with a "Don't ask me again" box when the user ticked it;
// callers compare the answer without it against Answer::Yes and keep it to stop asking.
inline constexpr int kDontAskAgainBit = 0x01000000;

// Progress reports travel as the one progress record of the program (IProgress.h).
using ProgressState = ::ProgressInfo;

// A request to choose existing files to open, as an open-file dialog shows it. The filter is
// the dialog's filter text ("KVD Files (*.kvd)|*.kvd|All Files (*.*)|*.*||"); the default
// extension has no dot; the starting folder may be empty.
struct sOpenFilesRequest {
  std::string title;
  std::string filter;
  std::string defaultExtension;
  std::string startFolder;
  bool multiple = false;
};

// A request to choose a file to write, as a save-file dialog shows it (filter and extension as
// above); an existing file is confirmed by the dialog when confirmOverwrite is set.
struct sSaveFileRequest {
  std::string title;
  std::string filter;
  std::string defaultExtension;
  std::string startFolder;
  std::string fileName;
  bool confirmOverwrite = false;
};

// A request to choose a font, as a font dialog shows it: the face, the height in pixels
// (negative: the em height, as a logical font gives it), the weight (400 normal, 700 bold) and
// the effects. The answer comes back in the same record.
struct sFontRequest {
  std::string face;
  int height = 0;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

// A request to choose a folder.
struct sFolderRequest {
  std::string title;
  std::string startFolder;
};

class VYK_UI_API IUserInterface {
 public:
  virtual ~IUserInterface();
  virtual Answer ShowMessage(const std::string& text, const std::string& caption, MessageKind kind,
                             Buttons buttons) = 0;
  // Returns false when the user asked to stop the work.
  virtual bool ReportProgress(const ProgressState& state) = 0;
  // Asks for files to open. True with the chosen paths (at least one; one at most unless the
  // request allows several), false when the user cancelled. A sink without a user cancels.
  virtual bool ChooseFilesToOpen(const sOpenFilesRequest& request, std::vector<std::string>& paths);
  // Asks for a file to write or a folder: true with the chosen path, false when the user
  // cancelled. A sink without a user cancels.
  virtual bool ChooseFileToSave(const sSaveFileRequest& request, std::string& path);
  virtual bool ChooseFolder(const sFolderRequest& request, std::string& path);
  // A yes/no question with the question icon and a "Don't ask me again" box: the pressed
  // button's answer as its number, with kDontAskAgainBit added when the box was ticked. By
  // default a plain yes/no question, never ticked.
  virtual int AskYesNoDontAskAgain(const std::string& text, const std::string& caption);
  // Asks for a font starting from the request: true with the chosen font in it, false when the
  // user cancelled. A sink without a user cancels.
  virtual bool ChooseFont(sFontRequest& font);
};

// The answer a sink without a user gives: the button that changes nothing
// (OK for a plain message, Cancel or No for a question).
VYK_UI_API Answer DefaultAnswer(Buttons buttons);

// The process-wide sink. Without one set, messages go to standard error and
// questions get the default answer.
VYK_UI_API IUserInterface& Current();
// Sets the sink (not owned; it must outlive its use). nullptr restores the console sink.
VYK_UI_API void SetCurrent(IUserInterface* sink);

// Convenience forms over Current().
VYK_UI_API Answer Message(const std::string& text, const std::string& caption = "Melvo",
                          MessageKind kind = MessageKind::Information, Buttons buttons = Buttons::Ok);
VYK_UI_API bool AskYesNo(const std::string& text, const std::string& caption = "Melvo");
VYK_UI_API bool Progress(double fraction, const std::string& status = {}, const std::string& title = {});
VYK_UI_API bool ChooseFilesToOpen(const sOpenFilesRequest& request, std::vector<std::string>& paths);
VYK_UI_API bool ChooseFileToSave(const sSaveFileRequest& request, std::string& path);
VYK_UI_API bool ChooseFolder(const sFolderRequest& request, std::string& path);
VYK_UI_API int AskYesNoDontAskAgain(const std::string& text, const std::string& caption = "Melvo");
VYK_UI_API bool ChooseFont(sFontRequest& font);

// The folder file requests start in when they name none (empty: the dialog's own choice). The
// program never changes its working folder; a caller that wants the requests of a piece of work
// to start somewhere sets this for the length of the work.
VYK_UI_API std::string DefaultStartFolder();
class VYK_UI_API CScopedStartFolder {
 public:
  explicit CScopedStartFolder(std::string folder);
  ~CScopedStartFolder();
  CScopedStartFolder(const CScopedStartFolder&) = delete;
  CScopedStartFolder& operator=(const CScopedStartFolder&) = delete;

 private:
  std::string m_previous;
};

// A sink for tests: records every message, progress report and file request, answers questions
// and file requests from a script (then with the default answer, and Cancel for file requests),
// and can ask to stop after a number of progress reports.
class VYK_UI_API CRecordingUserInterface : public IUserInterface {
 public:
  struct sShown {
    std::string text;
    std::string caption;
    MessageKind kind;
    Buttons buttons;
    Answer answer;
    bool dontAskAgain = false;  // the box of AskYesNoDontAskAgain was ticked
  };

  Answer ShowMessage(const std::string& text, const std::string& caption, MessageKind kind,
                     Buttons buttons) override;
  bool ReportProgress(const ProgressState& state) override;
  bool ChooseFilesToOpen(const sOpenFilesRequest& request, std::vector<std::string>& paths) override;
  // Save and folder requests are answered from the same script as open requests (its first
  // path; an empty list answers Cancel) and recorded apart.
  bool ChooseFileToSave(const sSaveFileRequest& request, std::string& path) override;
  bool ChooseFolder(const sFolderRequest& request, std::string& path) override;
  std::vector<sSaveFileRequest> SaveRequests() const;
  std::vector<sFolderRequest> FolderRequests() const;
  // Recorded as a question (YesNo); answered from the script, ticked as scripted.
  int AskYesNoDontAskAgain(const std::string& text, const std::string& caption) override;
  // Recorded; answered with the next scripted font, or cancelled when none is scripted.
  bool ChooseFont(sFontRequest& font) override;
  void ScriptFont(const sFontRequest& font);
  std::vector<sFontRequest> FontRequests() const;

  void ScriptAnswer(Answer answer);
  // The next question is answered so, with the "Don't ask me again" box ticked or not (a
  // plain question ignores the tick).
  void ScriptAnswer(Answer answer, bool dontAskAgain);
  // The next file request is answered with these paths; an empty list answers Cancel.
  void ScriptFiles(std::vector<std::string> paths);
  std::vector<sOpenFilesRequest> FileRequests() const;
  // The progress report numbered n (from 1) and every later one answer "stop".
  void CancelAfter(std::size_t n);

  std::vector<sShown> Messages() const;
  std::vector<ProgressState> ProgressReports() const;
  void Clear();

 private:
  mutable std::mutex m_lock;
  std::vector<sShown> m_messages;
  std::vector<ProgressState> m_progress;
  struct sScripted {
    Answer answer;
    bool dontAskAgain;
  };
  std::deque<sScripted> m_script;
  std::vector<sOpenFilesRequest> m_fileRequests;
  std::vector<sSaveFileRequest> m_saveRequests;
  std::vector<sFolderRequest> m_folderRequests;
  std::deque<std::vector<std::string>> m_fileScript;
  std::vector<sFontRequest> m_fontRequests;
  std::deque<sFontRequest> m_fontScript;
  std::size_t m_cancelAfter = 0;
};

// An IProgress that reports to the process-wide sink, for work whose caller has no progress
// object of its own.
class VYK_UI_API CUiProgress : public IProgress {
 public:
  bool Update(ProgressInfo info) override;
};

// Installs a sink for the lifetime of a scope and restores the previous one.
class VYK_UI_API CScopedUserInterface {
 public:
  explicit CScopedUserInterface(IUserInterface& sink);
  ~CScopedUserInterface();
  CScopedUserInterface(const CScopedUserInterface&) = delete;
  CScopedUserInterface& operator=(const CScopedUserInterface&) = delete;

 private:
  IUserInterface* m_previous;
};

}  // namespace Vyk::Ui

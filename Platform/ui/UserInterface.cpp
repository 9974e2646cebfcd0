/*
 * Passes messages, questions, progress and file, folder and font requests to one process-wide
 * sink, held as an atomic pointer that stands for the console sink while it is null. The free
 * functions look the sink up again on each call. Those for files and folders also fill in a
 * missing start folder beforehand and afterwards leave either true with a path or false with
 * nothing. The recording sink answers from queues filled in advance and keeps what it was asked,
 * all under one mutex. The scope classes put the earlier global value back on destruction, so
 * nested scopes must end in reverse order.
 */
#include "UserInterface.h"

#include <atomic>
#include <cstdio>

namespace Vyk::Ui {

IUserInterface::~IUserInterface() = default;

bool IUserInterface::ChooseFilesToOpen(const sOpenFilesRequest&, std::vector<std::string>& paths) {
  // Emptied so that a caller reusing its vector cannot take paths from an earlier request for an
  // answer.
  paths.clear();
  return false;
}

bool IUserInterface::ChooseFileToSave(const sSaveFileRequest&, std::string& path) {
  path.clear();
  return false;
}

bool IUserInterface::ChooseFolder(const sFolderRequest&, std::string& path) {
  path.clear();
  return false;
}

bool IUserInterface::ChooseFont(sFontRequest&) { return false; }

bool CRecordingUserInterface::ChooseFont(sFontRequest& font) {
  std::lock_guard<std::mutex> lock(m_lock);
  // Recorded before the scripted font overwrites the argument, so FontRequests returns what was
  // asked for, not what was answered.
  m_fontRequests.push_back(font);
  if (m_fontScript.empty()) return false;
  font = m_fontScript.front();
  m_fontScript.pop_front();
  return true;
}

void CRecordingUserInterface::ScriptFont(const sFontRequest& font) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_fontScript.push_back(font);
}

std::vector<sFontRequest> CRecordingUserInterface::FontRequests() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_fontRequests;
}

int IUserInterface::AskYesNoDontAskAgain(const std::string& text, const std::string& caption) {
  // Goes through the virtual ShowMessage, so a sink that implements only that still asks its own
  // question. The result is then the bare number, 6 for Yes or 7 for No.
  return static_cast<int>(ShowMessage(text, caption, MessageKind::Question, Buttons::YesNo));
}

Answer DefaultAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::OkCancel: return Answer::Cancel;
    case Buttons::YesNo: return Answer::No;
    case Buttons::YesNoCancel: return Answer::Cancel;
    case Buttons::RetryCancel: return Answer::Cancel;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
  }
  // Reached only by a value outside the enumerators. With no default label in the switch, a
  // compiler can warn when a new button set has no case.
  return Answer::Cancel;
}

namespace {

const char* KindText(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information: return "information";
    case MessageKind::Warning: return "warning";
    case MessageKind::Error: return "error";
    case MessageKind::Question: return "question";
  }
  return "message";
}

class CConsoleUserInterface final : public IUserInterface {
 public:
  Answer ShowMessage(const std::string& text, const std::string& caption, MessageKind kind,
                     Buttons buttons) override {
    // The text is an argument and not the format string, so a percent sign in a message prints as
    // it is.
    std::fprintf(stderr, "%s (%s): %s\n", caption.c_str(), KindText(kind), text.c_str());
    return DefaultAnswer(buttons);
  }
  bool ReportProgress(const ProgressState&) override { return true; }
};

CConsoleUserInterface g_console;
std::atomic<IUserInterface*> g_current{nullptr};

}  // namespace

IUserInterface& Current() {
  // Pairs with the release store in SetCurrent: a thread that sees a new sink also sees the writes
  // that set it up. No lock is held during the call that follows, so a replaced sink must stay
  // alive until calls on other threads have left it.
  IUserInterface* sink = g_current.load(std::memory_order_acquire);
  return sink ? *sink : g_console;
}

void SetCurrent(IUserInterface* sink) { g_current.store(sink, std::memory_order_release); }

Answer Message(const std::string& text, const std::string& caption, MessageKind kind, Buttons buttons) {
  return Current().ShowMessage(text, caption, kind, buttons);
}

bool AskYesNo(const std::string& text, const std::string& caption) {
  // Anything but Yes counts as no, including a Cancel that a sink may return.
  return Current().ShowMessage(text, caption, MessageKind::Question, Buttons::YesNo) == Answer::Yes;
}

bool ChooseFont(sFontRequest& font) { return Current().ChooseFont(font); }

int AskYesNoDontAskAgain(const std::string& text, const std::string& caption) {
  return Current().AskYesNoDontAskAgain(text, caption);
}

namespace {
std::mutex g_startFolderLock;
std::string g_startFolder;

// Stores the new folder and returns the old one as a single step under the lock. The by-value
// parameter holds the old folder after the swap.
std::string ExchangeStartFolder(std::string folder) {
  std::lock_guard<std::mutex> guard(g_startFolderLock);
  std::swap(folder, g_startFolder);
  return folder;
}
}  // namespace

std::string DefaultStartFolder() {
  std::lock_guard<std::mutex> guard(g_startFolderLock);
  return g_startFolder;
}

// The exchange happens in the member initialiser. With "/a" set, a scope for "/b" keeps "/a" in
// m_previous and its destructor puts it back. The folder is shared by all threads, so their
// requests see it too.
CScopedStartFolder::CScopedStartFolder(std::string folder) : m_previous(ExchangeStartFolder(std::move(folder))) {}
CScopedStartFolder::~CScopedStartFolder() { ExchangeStartFolder(std::move(m_previous)); }

bool ChooseFilesToOpen(const sOpenFilesRequest& request, std::vector<std::string>& paths) {
  paths.clear();
  if (request.startFolder.empty()) {
    // The request is const, so a copy takes the default folder and goes through this function once
    // more. The recursion ends there, because the copy's folder is not empty. With no default set,
    // the original request goes on unchanged.
    sOpenFilesRequest started = request;
    started.startFolder = DefaultStartFolder();
    if (!started.startFolder.empty()) return ChooseFilesToOpen(started, paths);
  }
  // A sink that returns true without a path is treated as a cancel, so callers may use the first
  // path whenever the result is true.
  if (!Current().ChooseFilesToOpen(request, paths) || paths.empty()) {
    paths.clear();
    return false;
  }
  // The list is not empty here, so this can only shorten it: two paths returned for a
  // single-choice request become the first one.
  if (!request.multiple) paths.resize(1);
  return true;
}

bool ChooseFileToSave(const sSaveFileRequest& request, std::string& path) {
  path.clear();
  if (request.startFolder.empty()) {
    sSaveFileRequest started = request;
    started.startFolder = DefaultStartFolder();
    if (!started.startFolder.empty()) return ChooseFileToSave(started, path);
  }
  if (!Current().ChooseFileToSave(request, path) || path.empty()) {
    path.clear();
    return false;
  }
  return true;
}

bool ChooseFolder(const sFolderRequest& request, std::string& path) {
  path.clear();
  if (request.startFolder.empty()) {
    sFolderRequest started = request;
    started.startFolder = DefaultStartFolder();
    if (!started.startFolder.empty()) return ChooseFolder(started, path);
  }
  if (!Current().ChooseFolder(request, path) || path.empty()) {
    path.clear();
    return false;
  }
  return true;
}

bool Progress(double fraction, const std::string& status, const std::string& title) {
  return Current().ReportProgress(ProgressState{fraction, status, title});
}

Answer CRecordingUserInterface::ShowMessage(const std::string& text, const std::string& caption,
                                            MessageKind kind, Buttons buttons) {
  std::lock_guard<std::mutex> guard(m_lock);
  Answer answer = DefaultAnswer(buttons);
  // Message boxes of all kinds and AskYesNoDontAskAgain take from this one queue. Even a plain OK
  // message uses up an entry, so the script must follow the order of the calls. The answer is not
  // checked against the buttons.
  if (!m_script.empty()) {
    answer = m_script.front().answer;
    m_script.pop_front();
  }
  m_messages.push_back(sShown{text, caption, kind, buttons, answer});
  return answer;
}

int CRecordingUserInterface::AskYesNoDontAskAgain(const std::string& text, const std::string& caption) {
  std::lock_guard<std::mutex> guard(m_lock);
  sScripted scripted{DefaultAnswer(Buttons::YesNo), false};
  if (!m_script.empty()) {
    scripted = m_script.front();
    m_script.pop_front();
  }
  m_messages.push_back(sShown{text, caption, MessageKind::Question, Buttons::YesNo, scripted.answer, scripted.dontAskAgain});
  // The answers 1 to 7 fit in the low three bits, so the tick bit cannot collide with them: Yes
  // with a tick gives 0x01000006.
  return static_cast<int>(scripted.answer) | (scripted.dontAskAgain ? kDontAskAgainBit : 0);
}

bool CRecordingUserInterface::ReportProgress(const ProgressState& state) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_progress.push_back(state);
  // The report is already stored, so the size includes it. After CancelAfter(3), sizes 1 and 2
  // return true and size 3 returns false. Zero never stops, and reports made before CancelAfter
  // was called count as well.
  return m_cancelAfter == 0 || m_progress.size() < m_cancelAfter;
}

bool CRecordingUserInterface::ChooseFilesToOpen(const sOpenFilesRequest& request, std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_fileRequests.push_back(request);
  paths.clear();
  if (m_fileScript.empty()) return false;
  // The whole list is handed over even for a single-choice request; the free ChooseFilesToOpen
  // cuts it to one path.
  paths = std::move(m_fileScript.front());
  m_fileScript.pop_front();
  return !paths.empty();
}

bool CRecordingUserInterface::ChooseFileToSave(const sSaveFileRequest& request, std::string& path) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_saveRequests.push_back(request);
  path.clear();
  if (m_fileScript.empty()) return false;
  if (!m_fileScript.front().empty()) path = m_fileScript.front().front();
  // The entry goes as a whole, so further paths in it are dropped and not kept for the next
  // request.
  m_fileScript.pop_front();
  return !path.empty();
}

bool CRecordingUserInterface::ChooseFolder(const sFolderRequest& request, std::string& path) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_folderRequests.push_back(request);
  path.clear();
  if (m_fileScript.empty()) return false;
  if (!m_fileScript.front().empty()) path = m_fileScript.front().front();
  m_fileScript.pop_front();
  return !path.empty();
}

std::vector<sSaveFileRequest> CRecordingUserInterface::SaveRequests() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_saveRequests;
}

std::vector<sFolderRequest> CRecordingUserInterface::FolderRequests() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_folderRequests;
}

void CRecordingUserInterface::ScriptFiles(std::vector<std::string> paths) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_fileScript.push_back(std::move(paths));
}

std::vector<sOpenFilesRequest> CRecordingUserInterface::FileRequests() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_fileRequests;
}

// Must not take m_lock itself: the overload it calls locks it, and std::mutex is not recursive.
void CRecordingUserInterface::ScriptAnswer(Answer answer) { ScriptAnswer(answer, false); }

void CRecordingUserInterface::ScriptAnswer(Answer answer, bool dontAskAgain) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_script.push_back(sScripted{answer, dontAskAgain});
}

void CRecordingUserInterface::CancelAfter(std::size_t n) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_cancelAfter = n;
}

std::vector<CRecordingUserInterface::sShown> CRecordingUserInterface::Messages() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_messages;
}

std::vector<ProgressState> CRecordingUserInterface::ProgressReports() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_progress;
}

// Drops unused script entries and the stop count along with the records, so scripting has to come
// after this call.
void CRecordingUserInterface::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_messages.clear();
  m_progress.clear();
  m_script.clear();
  m_fileRequests.clear();
  m_saveRequests.clear();
  m_folderRequests.clear();
  m_fileScript.clear();
  m_fontRequests.clear();
  m_fontScript.clear();
  m_cancelAfter = 0;
}

// Reads the raw pointer and not Current(), so that null stays null and the destructor brings back
// the console fallback.
CScopedUserInterface::CScopedUserInterface(IUserInterface& sink) : m_previous(g_current.load()) {
  SetCurrent(&sink);
}

CScopedUserInterface::~CScopedUserInterface() { SetCurrent(m_previous); }

// The sink is looked up at each update, so an object created before a sink is installed still
// reports to the new one.
bool CUiProgress::Update(ProgressInfo info) { return Current().ReportProgress(info); }

}  // namespace Vyk::Ui

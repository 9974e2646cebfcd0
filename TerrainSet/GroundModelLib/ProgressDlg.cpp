/*
 * Tracks the progress of nested long operations and shows it either in a view made by the
 * installed factory or, without one, through the user-interface sink. Every dialog takes its
 * nesting level from a shared counter; level 0 holds the display, the second bar's state and the
 * cancel flag, and level 1 writes its progress into that object through m_this. Position changes
 * become a percentage text, and PumpMessages decides from it whether anything is shown. The outer
 * dialog must have been created before a nested Create can succeed.
 */
#include "ProgressDlg.h"

#include <cstdio>
#include <cstdlib>

#include "Strings.h"
#include "UserInterface.h"

namespace {
void (*g_closeApplication)() = nullptr;
ProgressViewFactory g_viewFactory = nullptr;
}  // namespace

IProgressView::~IProgressView() = default;

void CProgressDlg::SetViewFactory(ProgressViewFactory factory) { g_viewFactory = factory; }

int CProgressDlg::m_Level = 0;
CProgressDlg* CProgressDlg::m_this = nullptr;

namespace {
// Truncates to whole percent and wraps past 100: position 50 in 0 to 200 gives "25%", position 105
// in 0 to 100 gives "5%", while exactly 100 stays "100%". An empty range returns early to avoid
// dividing by zero.
std::string PercentText(int pos, int lower, int upper) {
  if (upper == lower) return " 0 %";
  int p = int((long long)(pos - lower) * 100 / (upper - lower));
  if (p != 100) p %= 100;
  char text[32];
  std::snprintf(text, sizeof text, "%d%c", p, 37);
  return text;
}
}  // namespace

// The level is read before the counter rises, so the first dialog alive gets 0 and the next one 1.
CProgressDlg::CProgressDlg(unsigned captionId) : m_level(m_Level), m_captionId(captionId ? captionId : 8) {
  ++m_Level;
}

CProgressDlg::~CProgressDlg() {
  if (m_level == 1 && m_this) {
    CProgressDlg* outer = m_this;
    outer->m_secondShown = false;
    outer->m_secondCaption.clear();
    outer->PumpMessages(true);
  } else if (m_level == 0 && m_Level == 1 && m_window) {
    DestroyWindow();
  }
  --m_Level;
}

std::string CProgressDlg::GetCaption() const { return GetDTMString(int(m_captionId)); }

int CProgressDlg::Create(void* parent) {
  if (m_level == 0) {
    if (m_window) return 1;
    if (g_viewFactory) {
      m_view = g_viewFactory(*this, parent);
      // On failure neither m_window nor m_this is set yet, so Create can be tried again.
      if (!m_view) return 0;
    }
    m_window = true;
    m_ownerDisabled = true;
    m_this = this;
    // The position starts at the lower bound, so a range set before Create is respected.
    m_pos = m_lower;
    m_percentText = " 0 %";
    PumpMessages(true);
    return 1;
  }
  if (m_level == 1 && m_this) {
    CProgressDlg* outer = m_this;
    outer->m_secondCaption = GetCaption();
    outer->m_secondShown = true;
    outer->m_secondPos = 0;
    outer->m_secondLower = m_lower;
    outer->m_secondUpper = m_upper;
    outer->m_secondPercentText = " 0 %";
    outer->PumpMessages(true);
    return 1;
  }
  return 0;
}

int CProgressDlg::DestroyWindow() {
  // While a nested dialog is alive the display stays open, since that dialog still draws into it;
  // the call reports 1 all the same.
  if (m_Level != 1) return 1;
  ReEnableParent();
  delete m_view;  // the view enables its owner again
  m_view = nullptr;
  m_window = false;
  if (m_this == this) m_this = nullptr;
  return 1;
}

void CProgressDlg::ReEnableParent() { m_ownerDisabled = false; }

void CProgressDlg::SetRange(int lower, int upper) {
  m_lower = lower;
  m_upper = upper;
  if (m_level == 1 && m_this) {
    m_this->m_secondLower = lower;
    m_this->m_secondUpper = upper;
  }
}

// At level 1 the position goes to the outer dialog's second bar and this object's own m_pos stays
// as it was, which is why GetPos reads it back from there too.
int CProgressDlg::SetPos(int pos) {
  if (m_level == 1 && m_this) {
    CProgressDlg* outer = m_this;
    const int previous = outer->m_secondPos;
    outer->m_secondPos = pos;
    const std::string text = PercentText(pos, outer->m_secondLower, outer->m_secondUpper);
    const bool changed = text != outer->m_secondPercentText;
    outer->m_secondPercentText = text;
    outer->PumpMessages(changed);
    return previous;
  }
  const int previous = m_pos;
  m_pos = pos;
  UpdatePercent(pos);
  return previous;
}

int CProgressDlg::GetPos() const { return m_level == 1 && m_this ? m_this->m_secondPos : m_pos; }

int CProgressDlg::SetStep(int step) {
  // Create sets m_window at level 0 only, so SetStep, OffsetPos and StepIt return 0 on a nested
  // dialog, which has to use SetPos.
  if (!m_window) return 0;
  const int previous = m_step;
  m_step = step;
  return previous;
}

int CProgressDlg::OffsetPos(int delta) {
  if (!m_window) return 0;
  const int previous = m_pos;
  m_pos = previous + delta;
  UpdatePercent(m_pos);
  return previous;
}

int CProgressDlg::StepIt() {
  if (!m_window) return 0;
  const int previous = m_pos;
  m_pos = previous + m_step;
  if (m_upper > m_lower ? m_pos > m_upper : m_pos < m_upper) m_pos = m_lower + (m_pos - m_upper);  // the bar wraps
  // The label is given the unwrapped position: with range 0 to 100, position 95 and step 10, the
  // bar goes to 5 and 105 also reads "5%".
  UpdatePercent(previous + m_step);
  return previous;
}

void CProgressDlg::UpdatePercent(int pos) {
  const std::string text = PercentText(pos, m_lower, m_upper);
  const bool changed = text != m_percentText;
  m_percentText = text;
  PumpMessages(changed);
}

// Pumps first so that a fresh request is seen at once. Reading clears the flag on the outer
// dialog, so whichever level asks first consumes the request and must pass it on itself.
int CProgressDlg::CheckCancelButton() {
  PumpMessages();
  CProgressDlg* outer = Outer();
  if (!outer) return 0;
  const int cancelled = outer->m_cancelled;
  outer->m_cancelled = 0;
  return cancelled;
}

void CProgressDlg::PumpMessages(bool changed) {
  CProgressDlg* outer = Outer();
  if (!outer || !outer->m_window) return;
  const auto now = std::chrono::steady_clock::now();
  if (outer->m_view) {
    // A changed label is shown at once; input and painting get through at most once a second.
    const bool due = now - outer->m_lastPump >= std::chrono::seconds(1);
    if (changed || due) outer->m_view->Update(*outer);
    if (due) {
      // The time is stored before Pump, so a call that comes back in here from handled input does
      // not pump again.
      outer->m_lastPump = now;
      outer->m_view->Pump();
    }
    return;
  }
  if (!changed && now - outer->m_lastPump < std::chrono::seconds(1)) return;
  outer->m_lastPump = now;
  Vyk::Ui::ProgressState state;
  const int span = outer->m_upper - outer->m_lower;
  // An empty range reports 0 instead of dividing by zero.
  state.fraction = span ? double(outer->m_pos - outer->m_lower) / span : 0.0;
  state.title = outer->GetCaption();
  state.status = outer->m_percentText;
  if (outer->m_secondShown) state.status += "\n" + outer->m_secondCaption + " " + outer->m_secondPercentText;
  if (!Vyk::Ui::Current().ReportProgress(state)) outer->m_cancelled = 1;
}


void CProgressDlg::SetCloseApplication(void (*handler)()) { g_closeApplication = handler; }

void CProgressDlg::OnCancel() {
  const auto answer = Vyk::Ui::Message("Exit the current program?", GetCaption(), Vyk::Ui::MessageKind::Question,
                                       Vyk::Ui::Buttons::YesNoCancel);
  // Yes never ends the process here: a grid being written would be lost. The work stops at its
  // next check and the application closes the normal way, flushing what it holds.
  if (answer == Vyk::Ui::Answer::Yes || answer == Vyk::Ui::Answer::No) {
    // The flag is set before the close handler runs, so the work loop already has its stop request
    // by then.
    if (CProgressDlg* outer = Outer()) outer->m_cancelled = 1;
  }
  if (answer == Vyk::Ui::Answer::Yes && g_closeApplication) g_closeApplication();
}

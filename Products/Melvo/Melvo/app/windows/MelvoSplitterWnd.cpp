/*
 * Arranges two panes through Split, which does nothing until SetPanes has supplied both. While one
 * pane is shown alone there is no sash to ask, so m_savedSize stands in for the first pane's size.
 */
#include "MelvoSplitterWnd.h"

namespace Vyk {

namespace {
constexpr int kMinimumPaneSize = 100;
}

CMelvoSplitterWnd::CMelvoSplitterWnd(wxWindow* parent, wxWindowID id, bool columns)
    : wxSplitterWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_NOBORDER | wxSP_THIN_SASH),
      m_columns(columns) {
  SetMinimumPaneSize(kMinimumPaneSize);
  // With gravity 0 the second pane takes up all of a resize.
  SetSashGravity(0.0);
}

void CMelvoSplitterWnd::SetPanes(wxWindow* first, wxWindow* second, int firstSize) {
  m_first = first;
  m_second = second;
  m_savedSize = firstSize;
  Split(firstSize);
}

void CMelvoSplitterWnd::Split(int firstSize) {
  if (!m_first || !m_second) return;
  // The toolkit refuses to split a window that is already split.
  if (IsSplit()) Unsplit();
  m_first->Show();
  m_second->Show();
  if (Columns())
    SplitVertically(m_first, m_second, firstSize);
  else
    SplitHorizontally(m_first, m_second, firstSize);
}

int CMelvoSplitterWnd::FirstPaneSize() const { return m_onePane || !IsSplit() ? m_savedSize : GetSashPosition(); }

void CMelvoSplitterWnd::ShowOnePane(int row, int column) {
  // One of the two is 0 in a valid place, so the sum is the pane's index: (1, 0) and (0, 1) give
  // 1, while (1, 1) gives 2 and is refused.
  const int index = row + column;
  if (row < 0 || column < 0 || index > 1 || !m_first || !m_second) return;
  ShowAllPanes();
  m_savedSize = GetSashPosition();
  Unsplit(index == 0 ? m_second : m_first);
  m_onePane = true;
  m_shownIndex = index;
}

bool CMelvoSplitterWnd::ShowAllPanes() {
  if (!m_onePane) return false;
  m_onePane = false;
  m_shownIndex = -1;
  Split(m_savedSize);
  return true;
}

void CMelvoSplitterWnd::Transpose() {
  const int size = FirstPaneSize();
  m_transposed = !m_transposed;
  if (m_onePane) return;  // laid out as transposed when both panes show again
  Split(size);
}

}  // namespace Vyk

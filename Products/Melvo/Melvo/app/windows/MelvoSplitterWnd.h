#pragma once
// CMelvoSplitterWnd: a splitter of two panes that can show one pane alone and, for a splitter
// of two rows, lay its rows out side by side (transposed). The first pane's size is kept while
// a pane is shown alone, so showing both again restores the arrangement.

#include <wx/splitter.h>

namespace Vyk {

class CMelvoSplitterWnd : public wxSplitterWindow {
 public:
  // `columns`: the panes lie side by side (one row, two columns); else stacked (two rows).
  CMelvoSplitterWnd(wxWindow* parent, wxWindowID id, bool columns);

  // The two panes and the first pane's size.
  void SetPanes(wxWindow* first, wxWindow* second, int firstSize);
  // Shows the pane at (row, column) alone: restores any pane shown alone first, then hides the
  // other. Out-of-range places do nothing.
  void ShowOnePane(int row, int column);
  // Shows both panes again; true when one pane was shown alone.
  bool ShowAllPanes();
  bool IsOnePaneShown() const { return m_onePane; }
  // Stacked rows become columns and back (for a splitter made with two rows).
  void Transpose();
  bool IsTransposed() const { return m_transposed; }
  // The size of the first pane (kept while one pane is shown alone).
  int FirstPaneSize() const;

 private:
  void Split(int firstSize);
  bool Columns() const { return m_columns != m_transposed; }

  wxWindow* m_first = nullptr;
  wxWindow* m_second = nullptr;
  bool m_columns;
  bool m_transposed = false;
  bool m_onePane = false;
  int m_shownIndex = -1;
  int m_savedSize = 0;
};

}  // namespace Vyk

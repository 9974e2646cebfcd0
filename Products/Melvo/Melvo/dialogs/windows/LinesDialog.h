#pragma once
// The lines dialog (modeless): the three active lines of the document and the surveyor's own,
// with Copy, Delete, Rename (also in place in the list) and the buttons that make a line the
// scroll line, the selection polygon or the profile line. The main frame forwards its messages
// 2685 to 2687 to the open dialog, which then shows the document's lines again. Load appends a
// line chosen in a Terramodel project; Save writes one selected line through the PRO export
// dialog, or several into one project asked for (all on the layer "LINES").

#include <wx/button.h>
#include <wx/listctrl.h>

#include <functional>
#include <optional>
#include <string>

#include "LinesList.h"
#include "QDialog.h"

namespace Vyk {

class CLinesDialog : public QDialog {
 public:
  enum : int {
    IDD = 286,
    kList = 1133,
    kLoad = 1134,
    kSave = 1135,
    kCopy = 1137,
    kDelete = 1138,
    kScrollLine = 1139,
    kPolygon = 1140,
    kProfile = 1141,
    kRename = 1142,
  };
  // Asks for a new name (current name given); nothing when cancelled.
  using NameAsker = std::function<std::optional<std::string>(wxWindow* parent, const std::string& current)>;

  // The list must outlive the dialog.
  CLinesDialog(wxWindow* parent, Melvo::CLinesList& lines);

  // A message of the main frame (2685, 2686, 2687): the entry it names is read again.
  void OnMainWindowMessage(int message);
  // Rename's question; by default a text entry captioned "Enter a name".
  void SetNameAsker(NameAsker asker) { m_askName = std::move(asker); }
  // Where the PRO file requests start (the options' LineDataPath; empty: the default folder).
  void SetLineDataFolder(std::string folder) { m_lineDataFolder = std::move(folder); }
  // Called when Close destroys the dialog, so its owner forgets it.
  void SetOnClosed(std::function<void()> closed) { m_onClosed = std::move(closed); }

  wxListCtrl* List() const { return m_list; }
  // The first selected row; -1 none.
  int GetSelected() const;
  void Select(int row);
  // Rebuilds the rows from the list, keeping the selection where possible.
  void RefreshList();

 private:
  void UpdateButtons();
  void OnButton(wxCommandEvent& event);
  void OnBeginEdit(wxListEvent& event);
  void OnEndEdit(wxListEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnClose();
  void SizeColumns();
  void LoadPro();
  void SavePro();

  Melvo::CLinesList& m_lines;
  wxListCtrl* m_list = nullptr;
  NameAsker m_askName;
  std::function<void()> m_onClosed;
  std::string m_lineDataFolder;
};

}  // namespace Vyk

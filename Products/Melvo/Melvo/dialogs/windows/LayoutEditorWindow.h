#pragma once
// The user-defined layout editor (LayoutEditorModel.h holds its rules): the layout combo with
// New, Copy and Delete, the layout's settings, its field grid with Add, Delete, Insert, Up and
// Dn, and the file preview. It reopens where the surveyor left it ("DiaLayout").

#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include <string>

#include "LayoutEditorModel.h"
#include "QDialog.h"

namespace Vyk {

class CDiaASCIIPreview;

class CDiaLayoutAscii : public QDialog {
 public:
  static constexpr int kTemplateId = 312;
  enum : int {
    kLayoutId = 1001,
    kNewId,
    kCopyId,
    kDeleteId,
    kNameId,
    kDelimitedId,
    kHeaderId,
    kAlignmentId,
    kStartRowId,
    kStartSpinId,
    kEndRowId,
    kEndSpinId,
    kFieldsId,
    kAddId,
    kFieldDeleteId,
    kInsertId,
    kUpId,
    kDownId,
    kPreviewId,
  };
  // The model is loaded by the dialog; `sampleFile` is what Preview shows (may be empty).
  CDiaLayoutAscii(wxWindow* parent, Melvo::Imports::CLayoutEditorModel& model, std::string sampleFile);
  ~CDiaLayoutAscii() override;
  Melvo::Imports::CLayoutEditorModel& Model() { return m_model; }
  wxGrid* Fields() const { return m_fields; }
  CDiaASCIIPreview* Preview() const { return m_preview; }
  // The row spins (start: true), as their arrows send them.
  void SpinRow(bool start, int steps);

 private:
  void ShowLayout();
  void ReadSettings();
  void ReadFields();
  int SelectedField() const;
  void OnButton(wxCommandEvent& event);

  Melvo::Imports::CLayoutEditorModel& m_model;
  std::string m_sample;
  wxChoice* m_layouts = nullptr;
  wxGrid* m_fields = nullptr;
  CDiaASCIIPreview* m_preview = nullptr;
};

// The launcher's window: runs the editor in a mode from an ASCII dialog and keeps the layout
// options (see RunLayoutEditor).
int RunLayoutEditorWindow(wxWindow* parent, Melvo::Imports::CLayoutEditorModel::EMode mode,
                          const Format::ASCII::CCategoryContainer& categories, const std::string& layoutFile,
                          CMelvoOptions& options, const std::string& sampleFile);

}  // namespace Vyk

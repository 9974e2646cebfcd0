#pragma once
// The terrain model wizard: a start page that chooses how the grid is made, then the pages of
// that road (destination, prescan, size; or the difference page). The pages move values between
// their controls and the plain classes of DTMWizardModel.h, which do the work.

#include <wx/wizard.h>

#include <memory>
#include <string>

#include "DTMWizardModel.h"
#include "ProgressWnd.h"

class wxButton;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;
class CDTMWizard;

// A page of the wizard: its successor and predecessor follow the start page's choice.
class GROUNDMODEL_WINDOWS_API CDTMWizardPage : public wxWizardPage {
 public:
  CDTMWizardPage(CDTMWizard* wizard, const wxString& caption);
  wxWizardPage* GetPrev() const override;
  wxWizardPage* GetNext() const override;
  // The buttons the page asks for when it becomes active (back 1, next 2, finish 4).
  virtual int ButtonFlags() const = 0;
  // Called when the page becomes active.
  virtual void OnSetActive() {}
  // Leaving forwards (Next or Finish): false keeps the page.
  virtual bool OnWizardNext() { return true; }
  virtual void OnKillActive() {}
  const wxString& Caption() const { return m_caption; }

 protected:
  CDTMWizard* m_wizard;
  wxString m_caption;
};

class GROUNDMODEL_WINDOWS_API CDTMstartPage : public CDTMWizardPage {
 public:
  enum { IDD = 3109, IDC_XYZPATH = 4026, IDC_XYZBROWSE = 4025, IDC_TRIPATH = 4028, IDC_TRIBROWSE = 4027 };
  explicit CDTMstartPage(CDTMWizard* wizard);
  int ButtonFlags() const override { return 2; }
  void OnSetActive() override;
  bool OnWizardNext() override;
  // First showing: the selection takes the wizard's hint; a hint other than -2 presses Next.
  void InitPage();
  void Select(int selection);  // as a click on the radio of `selection`
  void BrowseXyz();
  void BrowseTriangles();
  wxRadioButton* Radio(int selection) const { return m_radio[selection]; }
  wxTextCtrl* XyzPath() const { return m_xyzEdit; }
  wxTextCtrl* TrianglePath() const { return m_triEdit; }
  int m_nSelection = -2;
  std::string m_strXyzPath, m_strTrianglePath;

 private:
  void Read();
  void Write();
  void EnableControls();
  wxRadioButton* m_radio[5] = {};
  wxRadioButton* m_none = nullptr;
  wxTextCtrl* m_xyzEdit = nullptr;
  wxTextCtrl* m_triEdit = nullptr;
  wxButton* m_xyzBrowse = nullptr;
  wxButton* m_triBrowse = nullptr;
  bool m_initDone = false;
};

class GROUNDMODEL_WINDOWS_API CxyzPrescanPage : public CDTMWizardPage {
 public:
  enum { IDD = 3107, IDC_MODE = 4039 };
  explicit CxyzPrescanPage(CDTMWizard* wizard);
  int ButtonFlags() const override { return 3; }
  void OnSetActive() override;
  void OnKillActive() override;
  // A changed offset or factor of axis (0 E, 1 N, 2 depth).
  void OnChange(int axis);
  wxTextCtrl* Field(int id) const;
  wxChoice* List() const { return m_list; }
  double m_correctedMax[3] = {1000, 1000, 100};
  double m_correctedMin[3] = {0, 0, -100};
  double m_factor[3] = {1, 1, 1}, m_fileMax[3] = {1000, 1000, 100}, m_fileMin[3] = {0, 0, -100};
  double m_offset[3] = {0, 0, 0};
  double m_lastFactor[3] = {0, 0, 0}, m_lastOffset[3] = {0.1, 0.1, 0.1};
  CGPM::UPDATEMODE m_mode = CGPM::UPD_OVERWRITE;

 private:
  bool Read();
  void Write();
  wxTextCtrl* m_fields[18] = {};
  wxChoice* m_list = nullptr;
};

class GROUNDMODEL_WINDOWS_API CDTMsizePage : public CDTMWizardPage {
 public:
  enum { IDD = 3108 };
  CDTMsizePage(CDTMWizard* wizard, CxyzPrescanPage* prescan);
  int ButtonFlags() const override { return 5; }
  void OnSetActive() override;
  bool OnWizardNext() override;  // the finish
  // Leaves the field `id` (its value read, what follows recomputed and written).
  void Leave(int id);
  void CopyFromExisting();
  wxTextCtrl* Field(int id) const;
  CDTMsizeCalc m_calc;

 private:
  bool Read();
  void Write();
  CxyzPrescanPage* m_prescan;
};

class GROUNDMODEL_WINDOWS_API CDTMdestinationPage : public CDTMWizardPage {
 public:
  enum { IDD = 4025, IDC_LIST = 5008, IDC_METER = 1015, IDC_FEET = 1016 };
  explicit CDTMdestinationPage(CDTMWizard* wizard);
  int ButtonFlags() const override;
  void OnSetActive() override;
  void OnKillActive() override { Apply(); }
  // The list's selection or a unit radio changed.
  void Apply();
  wxChoice* List() const { return m_list; }
  wxRadioButton* Meter() const { return m_meter; }
  wxRadioButton* Feet() const { return m_feet; }
  int m_nUnit = 0;

 private:
  wxChoice* m_list = nullptr;
  wxRadioButton* m_meter = nullptr;
  wxRadioButton* m_feet = nullptr;
  wxTextCtrl* m_geodesy = nullptr;
  wxTextCtrl* m_datum = nullptr;
  wxTextCtrl* m_projection = nullptr;
};

class GROUNDMODEL_WINDOWS_API CDTMdiffPage : public CDTMWizardPage {
 public:
  enum {
    IDD = 4023,
    IDC_REFERENCE = 4027,
    IDC_REFERENCE_BROWSE = 4028,
    IDC_DEPTH = 4029,
    IDC_SECONDARY = 4040,
    IDC_SECONDARY_BROWSE = 4041,
    IDC_MIN = 4043,
    IDC_MAX = 4044,
    IDC_KIND_GRID = 5001,
    IDC_KIND_DEPTH = 5002
  };
  explicit CDTMdiffPage(CDTMWizard* wizard);
  int ButtonFlags() const override { return m_buttons; }
  void OnSetActive() override;
  // The finish: the difference grid, its volumes and the report; false keeps the page.
  bool OnWizardNext() override;
  // Reads the controls and shows the range of the differences; Finish is offered after success.
  void Evaluate();
  // The reference kind's radios: the reference path or the depth enabled, then an evaluation.
  void OnKindChanged();
  // Leaving a path edit: an evaluation when a path changed.
  void OnLeavePath();
  void BrowseSecondary();
  void BrowseReference();
  wxTextCtrl* Field(int id) const;
  wxRadioButton* Radio(int id) const;
  CDTMdiffCalc m_calc;

  // The reference depth's field: three decimals, at most 31 characters; text that holds no
  // number reads as 0.
  static std::string DepthText(double depth);
  static double DepthOfText(const std::string& text);

 private:
  bool Read();
  void Write();
  void SetButtons(int flags);
  // A grid file chosen for the path field, titled by the string `titleId`; then an evaluation.
  void Browse(int field, int titleId);
  int m_buttons = 1;
};

class GROUNDMODEL_WINDOWS_API CDTMWizard : public wxWizard {
 public:
  enum HINTTYPE { HINT_EMPTY = 0, HINT_DIFFERENTIAL, HINT_XYZ, HINT_TRIANGLES, HINT_BINLATLON };
  explicit CDTMWizard(wxWindow* parent, const wxString& caption = "DTM Wizard");
  ~CDTMWizard() override;

  // Runs the wizard modally from the start page; true when it finished.
  bool Run();
  HINTTYPE GetFinalSelection() const { return static_cast<HINTTYPE>(m_start->m_nSelection); }
  // Builds the grid of the empty, XYZ and triangle roads from the size page's values.
  bool Finish(const CDTMsizeCalc::sGrid& grid, const CDTMsizeCalc& size);
  // Presses Next (or Finish) as the user would.
  void PressNext();
  // Enables the back and next buttons by flags (back 1, next 2, finish 4).
  void SetWizardButtons(int flags);
  int WizardButtons() const { return m_buttons; }

  CDTMstartPage* StartPage() const { return m_start; }
  CxyzPrescanPage* PrescanPage() const { return m_prescan; }
  CDTMsizePage* SizePage() const { return m_size; }
  CDTMdiffPage* DiffPage() const { return m_diff; }
  CDTMdestinationPage* DestinationPage() const { return m_destination; }
  // The page that follows `page` on the current road (null at the end).
  wxWizardPage* NextOf(const wxWizardPage* page) const;
  wxWizardPage* PrevOf(const wxWizardPage* page) const;

  int m_nPlacementMode = 0;
  std::string m_strGeodesy;
  double m_dUnitFactor = 1.0;
  int m_bDestinationPage = 0;
  int m_bGeoidModel = 0;
  int m_nHint = -2;
  const Gridpt* m_pPolygon = nullptr;
  int m_nPolygonPoints = 0;
  // The model holds the corrections, the prescanned file, triangles and, after Finish, the grid
  // and palette; the caller takes them with TakeResult.
  CDTMWizardModel m_model;
  std::unique_ptr<CDTM> TakeResult() { return std::move(m_result); }
  std::unique_ptr<CDBDepthPalette> TakePalette() { return std::move(m_palette); }
  CDTM* Result() const { return m_result.get(); }
  CDBDepthPalette* Palette() const { return m_palette.get(); }
  void SetResult(std::unique_ptr<CDTM> grid, std::unique_ptr<CDBDepthPalette> palette) {
    m_result = std::move(grid);
    m_palette = std::move(palette);
  }

 private:
  void OnPageChanging(wxWizardEvent& event);
  void OnPageChanged(wxWizardEvent& event);
  CDTMstartPage* m_start;
  CxyzPrescanPage* m_prescan;
  CDTMsizePage* m_size;
  CDTMdiffPage* m_diff;
  CDTMdestinationPage* m_destination;
  std::unique_ptr<CDTM> m_result;
  std::unique_ptr<CDBDepthPalette> m_palette;
  int m_buttons = 0;
};

#pragma once
// The terrain grid library's small modal dialogs: the XYZ import corrections (2002), the update
// mode (4003), the colour bar of a palette (4000) and the choice of a palette from a palette
// database (3155), with GetDepthPalette over the last.

#include <wx/dialog.h>

#include <memory>
#include <string>

#include "DTM.h"
#include "GuideStepLib.h"
#include "Image.h"
#include "ProgressWnd.h"

class wxChoice;
class wxListBox;
class wxTextCtrl;
class CPalettePreviewWnd;

// The update modes a list offers, in list order; the average is never offered.
GROUNDMODEL_WINDOWS_API CGPM::UPDATEMODE UpdateModeOfListIndex(int index);

class GROUNDMODEL_WINDOWS_API CUpdModeDlg : public wxDialog {
 public:
  enum { IDD = 4003, IDC_MODE = 4039 };
  explicit CUpdModeDlg(wxWindow* parent);
  // Reads the list (OK does this before closing).
  void Read();
  wxChoice* List() const { return m_list; }
  CGPM::UPDATEMODE m_mode = CGPM::UPD_OVERWRITE;

 private:
  void OnOK(wxCommandEvent& event);
  wxChoice* m_list = nullptr;
};

class GROUNDMODEL_WINDOWS_API CImportDlg : public wxDialog {
 public:
  enum { IDD = 2002, IDC_MODE = 4039 };
  explicit CImportDlg(wxWindow* parent);
  void EnableUpdateMode() { m_updateModeEnabled = 1; }
  // Builds the controls from the members (corners and depth limits from the grid when set).
  void InitDialog();
  // A changed offset or factor of an axis (0 E, 1 N, 2 depth): read, then recompute when it
  // differs from what was last applied.
  void OnChange(int axis);
  // Controls to members (false when a field holds no number; its field is named).
  bool Read();
  void Write();
  wxChoice* List() const { return m_list; }
  wxTextCtrl* Field(int id) const;

  double m_correctedMax[3] = {1000, 1000, 100};
  double m_correctedMin[3] = {0, 0, -100};
  double m_factor[3] = {1, 1, 1}, m_fileMax[3] = {1000, 1000, 100}, m_fileMin[3] = {0, 0, -100};
  double m_offset[3] = {0, 0, 0};
  double m_cornerE[4] = {}, m_cornerN[4] = {};
  double m_gridMaxDepth = 0, m_gridMinDepth = 0;
  double m_lastFactor[3] = {0, 0, 0}, m_lastOffset[3] = {0.1, 0.1, 0.1};
  CGPM::UPDATEMODE m_mode = CGPM::UPD_OVERWRITE;
  CDTM* m_pDTM = nullptr;  // not owned
  int m_updateModeEnabled = 0;

 private:
  void Recompute(int axis);
  void OnOK(wxCommandEvent& event);
  wxChoice* m_list = nullptr;
};

// Shows a depth palette: its frame (4000) painted white with the palette's colour bar in it on
// every paint, and a default button "Close".
class GROUNDMODEL_WINDOWS_API CPaletteShowDlg : public wxDialog {
 public:
  enum { IDD = 4000, IDC_FRAME = 4000 };
  explicit CPaletteShowDlg(wxWindow* parent = nullptr);
  // The frame the bar is drawn in, and what its last paint drew (client pixels of the frame).
  wxWindow* Frame() const { return m_frame; }
  const Vyk::Canvas::CImage& LastImage() const;
  CDepthPaletteBase* m_pPalette = nullptr;  // set by the caller, not owned

 private:
  wxWindow* m_frame = nullptr;
};

class GROUNDMODEL_WINDOWS_API CSelectPaletteDlg : public wxDialog {
 public:
  enum { IDD = 3155, IDC_LIST = 3125, IDC_FRAME = 3127, IDC_PREVIEW = 4096 };
  CSelectPaletteDlg(const std::string& database, wxWindow* parent);
  ~CSelectPaletteDlg() override;
  // Fills the list and makes the palette of the selected name; false (after "No palettes found
  // in this database.") when the database cannot be read.
  bool InitiateDatabase();
  void OnSelchangePalette();
  void OnDblclkPalette();
  void Cancel();
  // The palette, which the caller takes after OK (null after Cancel).
  std::unique_ptr<CDBDepthPalette> TakePalette() { return std::move(m_palette); }
  CDBDepthPalette* Palette() const { return m_palette.get(); }
  wxListBox* List() const { return m_list; }
  CPalettePreviewWnd* Preview() const { return m_preview; }
  std::string m_selectedName;
  std::string m_database;

 private:
  std::unique_ptr<CDBDepthPalette> m_palette;
  wxListBox* m_list = nullptr;
  CPalettePreviewWnd* m_preview = nullptr;
  bool m_failed = false;
};

// Runs the palette choice on database: the chosen palette after OK (the caller owns it), else
// null.
GROUNDMODEL_WINDOWS_API CDBDepthPalette* GetDepthPalette(const std::string& database);

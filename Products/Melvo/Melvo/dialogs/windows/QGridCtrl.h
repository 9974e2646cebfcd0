#pragma once
// QGridCtrl: the program's table of typed cells on wxGrid. One call turns a cell into a typed
// cell from a set of type bits (GridCellTypes.h decides what they mean); the typed getters repair
// bad text; colour drop-down cells draw through the canvas; columns fit the window.
//
// Fixed rows and columns are ordinary cells at the top and left (the toolkit's own labels are
// hidden), so cell coordinates count them as the callers expect.
//
// Button cells report clicks as wxEVT_QGRID_BUTTON (a wxGridEvent: row, column, and the button
// index in GetInt()); hyperlink cells report a click as wxEVT_QGRID_LINK with the cell's text.

#include <wx/datetime.h>
#include <wx/grid.h>
#include <wx/imaglist.h>
#include <wx/odcombo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GridCellTypes.h"
#include "GridColourCells.h"
#include "GridMaskedEdit.h"

wxDECLARE_EVENT(wxEVT_QGRID_BUTTON, wxGridEvent);
wxDECLARE_EVENT(wxEVT_QGRID_LINK, wxGridEvent);

namespace Vyk {

// The buttons of one button cell.
class CBtnDataBase {
 public:
  std::vector<GridCells::sButtonSetup> buttons;
};

// What a typed cell is, kept with its renderer.
struct sGridCellInfo {
  uint32_t bits = 0;
  GridCells::sCellPlan plan;
  int image = -1;
  bool checked = false;
  std::shared_ptr<GridCells::CGridCellCombo> combo;
  std::shared_ptr<GridCells::CGridCellComboColor> colour;
  std::shared_ptr<GridCells::CGridCellMaskedEdit> masked;
  CBtnDataBase* buttonData = nullptr;
  wxImageList* images = nullptr;
};

// The renderer of every typed cell.
class CQGridCellRenderer : public wxGridCellStringRenderer {
 public:
  explicit CQGridCellRenderer(std::shared_ptr<sGridCellInfo> info) : m_info(std::move(info)) {}
  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
            bool isSelected) override;
  wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
  wxGridCellRenderer* Clone() const override { return new CQGridCellRenderer(m_info); }
  const std::shared_ptr<sGridCellInfo>& Info() const { return m_info; }

 private:
  std::shared_ptr<sGridCellInfo> m_info;
};

// The in-place list of a colour cell: owner-drawn, one entry per colour, drawn through the canvas.
class CComboBoxColor : public wxOwnerDrawnComboBox {
 public:
  CComboBoxColor(wxWindow* parent, wxWindowID id, std::shared_ptr<GridCells::CGridCellComboColor> cell);
  // Fills the list from the cell and selects its current value.
  void FillFromCell();
  // The value of the selected entry (the cell's value when none is selected).
  int32_t SelectedValue() const;
  const std::vector<GridCells::sColourEntry>& Entries() const { return m_entries; }
  void SetCell(std::shared_ptr<GridCells::CGridCellComboColor> cell) { m_cell = std::move(cell); }

  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t item) const override;

 private:
  std::shared_ptr<GridCells::CGridCellComboColor> m_cell;
  std::vector<GridCells::sColourEntry> m_entries;
};

class QGridCtrl : public wxGrid {
 public:
  QGridCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize);
  ~QGridCtrl() override;

  void Setup(int rows, int columns, int fixedRows, int fixedColumns, wxImageList* images, bool fullRowSelection);
  // Deletes all rows, columns and the button data of the button cells.
  void Clear();

  void SetCellType(int row, int col, uint32_t bits, const std::string& text, uint32_t format = 0, int margin = 0,
                   int image = -1, const std::vector<std::string>& options = {},
                   const std::vector<int32_t>& optionData = {}, const wxDateTime* dateTime = nullptr,
                   bool sorted = false);
  // Makes the cell a colour drop-down cell of the given kind.
  void SetColourCell(int row, int col, std::shared_ptr<GridCells::CGridCellComboColor> cell);
  // Makes the cell a masked-edit cell with its mask (also what SetCellType's 0x0200 makes, with an empty mask).
  void SetMaskedCell(int row, int col, const GridCells::CGridCellMaskedEdit& masked);

  // The check state of a check-box cell (false for any other cell).
  bool GetCheck(int row, int col) const;
  void SetCheck(int row, int col, bool checked);

  // Typed getters: false, and the cell showing the last good value, when the text is bad.
  bool GetIntValue(int row, int col, int32_t& value, bool allowNegative);
  bool GetFloatValue(int row, int col, float& value);

  void AutoSizeColumnWidth(int col);
  void FitColumnsToWidth(bool expandFixedColumns, bool proportional);

  int GetFixedRowCount() const { return m_fixedRows; }
  int GetFixedColumnCount() const { return m_fixedColumns; }
  bool IsFixedCell(int row, int col) const { return row < m_fixedRows || col < m_fixedColumns; }
  std::shared_ptr<sGridCellInfo> GetCellInfo(int row, int col) const;
  std::size_t ButtonDataCount() const { return m_buttonData.size(); }
  wxImageList* GetGridImageList() const { return m_images; }
  // The natural width of a column: its widest cell (colour cells: their measured width).
  int NaturalColumnWidth(int col);

 private:
  void OnCellLeftClick(wxGridEvent& event);

  std::vector<std::unique_ptr<CBtnDataBase>> m_buttonData;
  wxImageList* m_images = nullptr;
  int m_fixedRows = 0;
  int m_fixedColumns = 0;
};

// The same for any grid whose button cells share the caller's button data (see GridCellTypes.h
// for the differences).
void SetGridCellType(wxGrid* grid, CBtnDataBase* buttonData, int row, int col, uint32_t bits, const std::string& text,
                     uint32_t format = 0, int margin = 0, int image = -1, const std::vector<std::string>& options = {},
                     const std::vector<int32_t>& optionData = {}, bool sorted = false);

// The info of a typed cell of any grid; null for another cell.
std::shared_ptr<sGridCellInfo> GridCellInfo(wxGrid& grid, int row, int col);
// The screen rectangle of a button of a button cell inside the cell's rectangle.
wxRect GridButtonRect(const wxRect& cell, const GridCells::sButtonSetup& button, const std::vector<GridCells::sButtonSetup>& all);

}  // namespace Vyk

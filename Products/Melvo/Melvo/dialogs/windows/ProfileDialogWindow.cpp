/*
 * Joins the graph view, four check boxes and an export button in one dialog. The check boxes write
 * straight into the painter's public flags and ask for a redraw, so the painter holds the switch
 * state. Export asks for a file, then for the settings, copies the profile's points into the
 * export's own segment type and writes them; it changes the shared options only by storing the
 * chosen folder.
 */
#include "ProfileDialogWindow.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include <filesystem>

#include "ExportDialogWindows.h"
#include "HeightProfileExport.h"
#include "MelvoOptions.h"
#include "MelvoStrings.h"
#include "UserInterface.h"

namespace Vyk {

CMelvoProfileDialog::CMelvoProfileDialog(wxWindow* parent, const sProfileGraph& profile, CMelvoOptions& options,
                                         Format::IPositionConversion* conversion)
    : QDialog(parent, kTemplateId, "Profile"), m_profile(profile), m_options(options), m_conversion(conversion) {
  m_graph = new Controls::CMelvoGraphView(this, kGraphId, wxDefaultPosition, wxSize(600, 300));
  m_graph->SetProfile(&m_profile);
  m_graph->LoadColours(m_options);
  CProfileGraphPainter& painter = m_graph->Painter();
  struct sSwitch {
    int id;
    const char* text;
    // Pointer to the painter's flag that the box controls; inverted marks a box that shows the
    // opposite of its flag.
    bool CProfileGraphPainter::*flag;
    bool inverted;
  };
  const sSwitch switches[] = {{kNoiseId, "Noise margin", &CProfileGraphPainter::noiseMargin, false},
                              {kColourScaleId, "Color scale", &CProfileGraphPainter::colourScale, false},
                              {kVerticalId, "Vertical", &CProfileGraphPainter::verticalFill, true},
                              {kSeparatorsId, "Segment separators", &CProfileGraphPainter::separators, false}};
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  for (const sSwitch& s : switches) {
    auto* box = new wxCheckBox(this, s.id, s.text);
    // With verticalFill true and inverted true the comparison gives false, so "Vertical" starts
    // clear; the handler applies the same test backwards, and ticking the box gives true != true,
    // so false.
    box->SetValue(painter.*(s.flag) != s.inverted);
    // Copied for the handler, which outlives s and the table.
    const auto flag = s.flag;
    const bool inverted = s.inverted;
    box->Bind(wxEVT_CHECKBOX, [this, box, flag, inverted](wxCommandEvent&) {
      m_graph->Painter().*flag = box->GetValue() != inverted;
      m_graph->Refresh();
    });
    buttons->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
  }
  buttons->AddStretchSpacer();
  for (const auto& [id, text] : {std::pair{kZoomInId, "Zoom in"}, {kZoomOutId, "Zoom out"}, {kResetId, "Reset"}}) {
    auto* hidden = new wxButton(this, id, text);
    // Hidden before the fit, so these buttons take no room in the row.
    hidden->Hide();
    buttons->Add(hidden);
  }
  buttons->Add(new wxButton(this, kExportId, "Export"), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Close"));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_graph, 1, wxEXPAND | wxALL, 6);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
  SetSizerAndFit(top);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Export(); }, kExportId);
}

bool CMelvoProfileDialog::Export() {
  std::string path;
  if (!Ui::ChooseFileToSave({"", kExportFilter, "pts", m_options.AsciiPath, "", true}, path)) return false;
  // Stored before the settings dialog, so the folder is remembered even if that one is cancelled.
  m_options.AsciiPath = std::filesystem::path(path).parent_path().string();
  CExportProfileAsciiDialog dialog(this, m_conversion != nullptr);
  if (dialog.ShowModal() != wxID_OK) return false;
  std::vector<Melvo::Imports::sHeightProfileSegment> segments;
  for (const sProfileGraphSegment& segment : m_profile.segments) {
    Melvo::Imports::sHeightProfileSegment out;
    for (const sProfileGraphPoint& p : segment.points) out.points.push_back({p.x, p.y, p.height, p.distance});
    segments.push_back(std::move(out));
  }
  std::string error;
  if (Melvo::Imports::ExportHeightProfile(path, segments, dialog.Settings(), m_conversion, error)) return true;
  Ui::Message(GetMelvoString(kStringExportFailed) + "\n" + GetMelvoString(kStringFileIoError) + "\n\n" + error, "Melvo",
              Ui::MessageKind::Error);
  return false;
}

}  // namespace Vyk

/*
 * Rejects soundings that lie too far from a gridded CUBE surface, and does the whole job inside
 * the first Next. Run wires one sounding filter and one point writer to the cube driver: Accept
 * decides which soundings build the surface, and the writer collects the nodes of each part.
 * EndPart then reads the part's soundings again and sets flag 0x0001 on those outside their node's
 * band. The writer needs the origin and grid size before the first node of a part. The stop state
 * of the sounding filter is shared by the writer and Run, so a stopped run judges no further part
 * and counts as failed.
 */
#include <cmath>

#include "FilterDecimation.h"
#include "FilterFactory.h"
#include "FilterSUCT.h"
#include "MelvoStrings.h"
#include "SmartReader.h"
#include "UserInterface.h"
#include "VykCube.h"
#include "ZLD.h"

namespace Vyk::Melvo::Filters {

// --- the sounding filter ------------------------------------------------------------------------


int CCubeExportPointFilter::Accept(double* x, double* y, double*, double*, double* tpeH, double* tpeV, int32_t* ping,
                                   int32_t*, int32_t*, uint16_t*, int32_t, int) {
  // The result 0 takes the sounding, 1 skips it and 2 stops. The stop is tested first, so nothing
  // gets through after the user has answered Yes.
  if (m_stopped) return 2;
  if (m_acceptor && !m_acceptor->Accept(*ping, *x, *y)) return 1;
  constexpr double kZero = 1e-06;
  // Both uncertainties must be practically zero to count as missing: 0 and 0.1 is still taken. A
  // NaN fails the comparisons and so is taken as well.
  if (!(*tpeH > -kZero && *tpeH < kZero && *tpeV > -kZero && *tpeV < kZero)) return 0;
  if (m_continue) return 1;
  if (Ui::Message(GetMelvoString(kStringInvalidTpu), "Melvo", Ui::MessageKind::Question, Ui::Buttons::YesNo) == Ui::Answer::Yes) {
    m_stopped = true;
    return 2;
  }
  m_continue = true;
  return 1;
}

// --- the point writer ---------------------------------------------------------------------------

CSUCTPointWriter::CSUCTPointWriter(VYK::ZLD2::CZLD& model, double cell, double above, double below,
                                   SmartReaderPointAcceptor* acceptor, const CCubeExportPointFilter* stop)
    : m_model(model), m_acceptor(acceptor), m_stop(stop), m_cell(cell), m_above(above), m_below(below) {}

bool CSUCTPointWriter::Begin(const CRealRectPosUp&, bool) {
  m_fresh = true;
  m_rejected = 0;
  return true;
}

bool CSUCTPointWriter::SetOrigin(double x, double y) {
  // Moves from the centre of the first node to the outer corner of its cell, so that EndPart can
  // find a cell by truncation. With cell 2 and a first node at (100, 200) the origin is (99, 201);
  // x = 100.9 gives column 0 and x = 101.1 gives column 1. Rows count downwards from the top.
  m_originX = x - m_cell / 2.0;
  m_originY = y + m_cell / 2.0;
  return true;
}

bool CSUCTPointWriter::SetGridSize(int columns, int rows) {
  m_columns = columns;
  m_rows = rows;
  return true;
}

bool CSUCTPointWriter::WriteNode(double x, double y, double depth, double ratio, double uncertainty, int) {
  // The first node of a part resizes the array and clears every valid flag, so no band of the
  // previous part survives beside the new ones.
  if (m_fresh) {
    m_nodes.assign(static_cast<std::size_t>(std::max(m_columns, 0)) * static_cast<std::size_t>(std::max(m_rows, 0)),
                   sNode{});
    m_fresh = false;
  }
  // The node's own position lies on its index; rounded to the nearest node, since the
  // quotient is a whole number only in exact arithmetic.
  const double c = std::round((x - m_cell / 2.0 - m_originX) / m_cell);
  const double r = std::round((m_originY - y - m_cell / 2.0) / m_cell);
  // Written as a negation so that a NaN index is turned away too, before it is cast and used on
  // the array.
  if (!(c >= 0 && r >= 0 && c < m_columns && r < m_rows)) return true;  // ignored, as the node is outside
  sNode& n = m_nodes[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(c)];
  n.depth = static_cast<float>(depth);
  n.ratio = static_cast<float>(ratio);
  n.uncertainty = static_cast<float>(uncertainty);
  // The tolerances are multiples of the node's uncertainty, not distances. Depth -50 with
  // uncertainty 0.5 and tolerances 4 and 2 gives a band from -51 to -48.
  n.upper = n.depth + static_cast<float>(m_above) * n.uncertainty;  // single precision
  n.lower = n.depth - static_cast<float>(m_below) * n.uncertainty;
  n.valid = true;
  return true;
}

bool CSUCTPointWriter::EndPart(const CRealRectPosUp& rectangle) {
  // Set ahead of the early returns, so the next part starts with a new array however this one
  // ends.
  m_fresh = true;
  // A stopped run: the part's surface may rest on part of its soundings; judge nothing.
  if (m_stop && m_stop->Stopped()) return false;
  if (m_nodes.empty() || m_columns <= 0 || m_rows <= 0) return true;
  VYK::ZLD2::CZLDIterator it(m_model);
  it.SetRectangle(rectangle, false);
  VYK::ZLD2::SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    if (s.flags & 0x0001) continue;
    if (m_acceptor && !m_acceptor->Accept(s.ping, s.x, s.y)) continue;
    // The clamp gives a sounding on or just past the grid's edge to the nearest edge node. It
    // relies on the test above for at least one column and row.
    const double c = std::clamp(std::trunc((s.x - m_originX) / m_cell), 0.0, m_columns - 1.0);
    const double r = std::clamp(std::trunc((m_originY - s.y) / m_cell), 0.0, m_rows - 1.0);
    const sNode& n = m_nodes[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(c)];
    // A node that was never written has no band, so its soundings stay. A height exactly on a
    // limit stays too.
    if (!n.valid || !(s.height > n.upper || s.height < n.lower)) continue;
    if (m_model.SetFlags(s.sectionId, s.index, static_cast<uint16_t>(s.flags | 0x0001))) ++m_rejected;
  }
  return true;
}

// --- the filter ---------------------------------------------------------------------------------

FilterSUCT::FilterSUCT() {
  m_name = GetMelvoString(kStringTarvo);
  m_modeFlags = kModeFlags;
  AddDouble(1, "Grid cell size", 2.0);
  AddChoice(2, "Surface extraction method",
            {{0x1001, "Priority (conf int. 95%)"},
             {0x1002, "Likelihood (conf int. 95%)"},
             {0x1003, "Posterior (conf int. 95%)"}});
  AddDouble(3, "Tolerance above cube result", 4.0);
  AddDouble(4, "Tolerance below cube result", 2.0);
}

void FilterSUCT::GetClassId(GUID& id) const { id = FilterClasses()[kFilterSUCT].id; }

bool FilterSUCT::SetParameter(int id, const void* data, int size, bool) {
  if (id == 2) {
    int32_t value;
    if (!ReadInt(data, size, value) || value < 0x1001 || value > 0x1003) return false;
    m_method = value - 0x1001;
    return true;
  }
  double value;
  if ((id != 1 && id != 3 && id != 4) || !ReadDouble(data, size, value)) return false;
  (id == 1 ? m_cell : id == 3 ? m_above : m_below) = value;
  return true;
}

bool FilterSUCT::Next(FilterPoint&) {
  if (m_ran) return false;
  // Set before the run, so a failed run is not repeated by the next call. The failure shows in
  // Finish, since Next returns false either way.
  m_ran = true;
  SmartReader* area = AreaReaderUnder(m_reader);
  m_failed = !area || !Run(*area);
  return false;
}

bool FilterSUCT::Run(SmartReader& area) {
  VYK::ZLD2::CZLD& model = area.GetModel();
  if (!model.IsOpen()) return false;
  Ui::CUiProgress uiProgress;
  IProgress* progress = m_progress ? m_progress : &uiProgress;
  CCubeExportPointFilter pointFilter(&area.GetAcceptor());
  // The same acceptor and sounding filter serve the driver and the writer, so building and judging
  // agree on which soundings count.
  CSUCTPointWriter writer(model, m_cell, m_above, m_below, &area.GetAcceptor(), &pointFilter);
  VykCube cube;
  cube.SetCellSize(m_cell);
  CubeSettings settings;
  settings.method = m_method;
  cube.SetCubeSettings(settings);
  cube.SetFilter(&pointFilter);
  cube.SetWorkerThreads(1);  // the writer changes flags the next, overlapping part must see
  // The polygon lets the driver pass over parts outside the area; the acceptor decides per
  // sounding. The entire survey needs none.
  const CRealPolygon polygon = area.GetArea();
  const bool usePolygon = area.GetAreaKind() != kAreaEntireSurvey && polygon.GetCount() >= 3;
  const bool ran = cube.Run(model, usePolygon ? &polygon : nullptr, writer, progress);
  m_rejectedCount = writer.GetRejected();
  // Parts judged before a stop keep their rejections; the run still reports failure.
  return ran && !pointFilter.Stopped();
}

}  // namespace Vyk::Melvo::Filters

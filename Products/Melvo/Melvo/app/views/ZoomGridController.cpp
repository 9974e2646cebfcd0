/*
 * Turns the commands, wheel turns, sizes and hints that reach a grid view into changed options,
 * calls on the view's site and new hints. Execute accepts a command only after IsCommand and
 * StateOf, so these three must agree about the command groups. A selection takes two steps:
 * SelectArea requests a point load, and OnUpdate announces the selected corners when the hint of
 * its end arrives. Mode, validation display and selection are held here, while the user's choices
 * live in the shared options. Without m_data, selecting and quick editing do nothing.
 */
#include "ZoomGridController.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace Vyk::Views {

namespace C = ZoomGridCommand;

namespace {

// The mode commands in mode order.
constexpr std::array<int, kModeCount> kModeCommands = {
    C::kSelect,         C::kPan,           C::kEnableInPolygon, C::kDisableInPolygon, C::kDrawPolygon,
    C::kDrawScrollLine, C::kSelectValidation, C::kRange,       C::kAddAnnotation,    C::kEditAnnotation,
    C::kDeleteAnnotation, C::kGenericPolygon, C::kEditSpot,     C::kRemoveSpot};

// Opacity commands and their values.
constexpr std::array<std::pair<int, int>, 5> kOpacities = {
    {{C::kOpacity0, 0}, {C::kOpacity25, 25}, {C::kOpacity50, 50}, {C::kOpacity75, 75}, {C::kOpacity100, 100}}};

// Commands handed to the view as they are.
constexpr std::array<int, 20> kViewCommands = {
    C::kExportAnnotations, C::kUndoSpot,           C::kRedoSpot,          C::kProperties,
    C::kOpacityMenu,       C::kPropertyMenu,       C::kRenderMenu,        C::kSourceMenu,
    C::kBackColour,        C::kSelectionBoxColour, C::kPhase1Colour,      C::kPhase2Colour,
    C::kScrollLineColour,  C::kValidationBoxColour, C::kValidationViewedColour, C::kValidationEditedColour,
    C::kScrollLineToPro,   C::kScrollLineFromPro,  C::kPolygonToPro,      C::kPolygonFromPro};

// Relies on the annotation modes standing next to each other in the mode order, as their commands
// do in kModeCommands.
bool IsOneClickMode(int mode) { return mode >= kModeAddAnnotation && mode <= kModeDeleteAnnotation; }

// The answer for a foreign command is -1 because 0 is a real opacity; callers therefore test for
// >= 0.
int OpacityOf(int command) {
  for (const auto& [id, value] : kOpacities)
    if (id == command) return value;
  return -1;
}

bool IsViewCommand(int command) {
  for (int id : kViewCommands)
    if (id == command) return true;
  return false;
}

}  // namespace

CZoomGridController::CZoomGridController(CMelvoOptions& options, IUpdateHints& hints, IZoomGridViewSite& site,
                                         std::function<unsigned()> random)
    : m_options(options), m_hints(hints), m_site(site), m_random(std::move(random)) {
  if (!m_random) m_random = [] { return static_cast<unsigned>(std::rand()); };
  // SelectArea works with this copy of the option. It is refreshed by the source commands and by
  // hint 12, so a change made to the option elsewhere does not reach it before then.
  m_pointSource = m_options.ZoomGridPointSource;
}

// The position in kModeCommands is the mode number, so reordering that array changes what the mode
// commands select.
int CZoomGridController::ModeOf(int command) {
  for (int mode = 0; mode < kModeCount; ++mode)
    if (kModeCommands[mode] == command) return mode;
  return -1;
}

// Execute refuses what is not listed here, so a branch added there or in StateOf has no effect
// through Execute until its command is listed too.
bool CZoomGridController::IsCommand(int command) {
  return ModeOf(command) >= 0 || OpacityOf(command) >= 0 || IsViewCommand(command) ||
         (command >= C::kPropertyFirst && command <= C::kPropertyLast) ||
         (command >= C::kRenderFirst && command <= C::kRenderLast) ||
         (command >= C::kSourceGridFirst && command <= C::kSourceGridLast) || command == C::kSourceAllSoundings ||
         command == C::kZoomIn || command == C::kZoomOut || command == C::kShowCellBorders ||
         command == C::kShowScrollLine || command == C::kClearPolygonSelection ||
         command == C::kShowAnnotationMarkers || command == C::kManageAnnotations ||
         command == C::kPrepareValidation || command == C::kValidate || command == C::kRandomValidationSquare;
}

sCommandState CZoomGridController::StateOf(int command) const {
  sCommandState state;
  if (const int mode = ModeOf(command); mode >= 0) {
    state.checked = m_mode == mode;
  } else if (const int opacity = OpacityOf(command); opacity >= 0) {
    // The exact comparison works because 0, 25, 50, 75 and 100 have exact float values. An option
    // with another value, such as 30, leaves all five items unchecked.
    state.checked = m_options.ZoomGridTransparency == static_cast<float>(opacity);
  } else if (command >= C::kPropertyFirst && command <= C::kPropertyLast) {
    state.checked = m_options.ZoomGridProperty == command - C::kPropertyFirst;
  } else if (command >= C::kRenderFirst && command <= C::kRenderLast) {
    // The render option counts from 1, unlike the property option, which counts from 0:
    // kRenderFirst is stored as 1 and kRenderFirst + 2 as 3.
    state.checked = m_options.ZoomGridRenderOptions == 1 + command - C::kRenderFirst;
  } else if (command == C::kSourceAllSoundings) {
    state.checked = m_options.ZoomGridPointSource == 0;
  } else if (command >= C::kSourceGridFirst && command <= C::kSourceGridLast) {
    // Source 0 means all soundings, so the grid sources are shifted by one: kSourceGridFirst is
    // source 1.
    state.checked = m_options.ZoomGridPointSource == 1 + command - C::kSourceGridFirst;
  } else if (command == C::kShowCellBorders) {
    state.checked = m_options.ZoomGridShowCellBorders;
  } else if (command == C::kShowScrollLine) {
    state.checked = m_options.ZoomGridShowScrollLine;
  } else if (command == C::kShowAnnotationMarkers) {
    state.checked = m_options.ZoomGridShowAnnotationMarkers;
  } else if (command == C::kManageAnnotations || command == C::kPrepareValidation) {
    state.enabled = m_site.IsZoomGridOpen();
  } else if (command == C::kValidate) {
    state.checked = m_validationDisplay;
  } else if (command == C::kRandomValidationSquare) {
    // r mod n has no entry to take from an empty list.
    state.enabled = m_site.ValidationEntryCount() > 0;
  } else if (command == C::kUndoSpot) {
    state.enabled = m_undoCount > 0;
  } else if (command == C::kRedoSpot) {
    state.enabled = m_redoCount > 0;
  }
  return state;
}

// m_previousMode holds a lasting mode, not a one-click one. After pan, add annotation and edit
// annotation it is still pan, so OneClickDone returns to pan and not to adding.
void CZoomGridController::SetMode(int mode) {
  if (IsOneClickMode(mode)) {
    // A one-click mode chosen while another is active keeps the mode to return to.
    if (!IsOneClickMode(m_mode)) m_previousMode = m_mode;
  } else {
    m_previousMode = mode;
  }
  m_mode = mode;
}

// Has no effect in a lasting mode, so a call after an ordinary click does not change the mode.
void CZoomGridController::OneClickDone() {
  if (IsOneClickMode(m_mode)) m_mode = m_previousMode;
}

bool CZoomGridController::Execute(int command) {
  // A foreign or disabled command is turned away before any state changes. Later branches rely on
  // this, above all the random square, which divides by the number of entries.
  if (!IsCommand(command) || !StateOf(command).enabled) return false;
  if (const int mode = ModeOf(command); mode >= 0) {
    SetMode(mode);
  } else if (const int opacity = OpacityOf(command); opacity >= 0) {
    m_options.ZoomGridTransparency = static_cast<float>(opacity);
    // The option is stored first, then applied to the grid, then drawn; the property and render
    // groups below keep the same order.
    m_site.ApplyGridOptions();
    m_site.Redraw();
  } else if (command >= C::kPropertyFirst && command <= C::kPropertyLast) {
    m_options.ZoomGridProperty = command - C::kPropertyFirst;
    m_site.ApplyGridOptions();
    m_site.Redraw();
  } else if (command >= C::kRenderFirst && command <= C::kRenderLast) {
    m_options.ZoomGridRenderOptions = 1 + command - C::kRenderFirst;
    m_site.ApplyGridOptions();
    m_site.Redraw();
  } else if (command == C::kSourceAllSoundings || (command >= C::kSourceGridFirst && command <= C::kSourceGridLast)) {
    m_options.ZoomGridPointSource = command == C::kSourceAllSoundings ? 0 : 1 + command - C::kSourceGridFirst;
    // The copy follows at once, so the next SelectArea uses the new source. The hint goes last,
    // when option and copy already agree.
    m_pointSource = m_options.ZoomGridPointSource;
    m_hints.SendHint(6);
  } else if (command == C::kZoomIn || command == C::kZoomOut) {
    m_hints.SendHint(command == C::kZoomIn ? 34 : 35);
  } else if (command == C::kShowCellBorders) {
    m_options.ZoomGridShowCellBorders = !m_options.ZoomGridShowCellBorders;
    m_site.ApplyGridOptions();
    m_hints.SendHint(2);
  } else if (command == C::kShowScrollLine) {
    m_options.ZoomGridShowScrollLine = !m_options.ZoomGridShowScrollLine;
    m_site.Redraw();
  } else if (command == C::kShowAnnotationMarkers) {
    m_options.ZoomGridShowAnnotationMarkers = !m_options.ZoomGridShowAnnotationMarkers;
    m_site.Redraw();
  } else if (command == C::kClearPolygonSelection) {
    m_site.ClearSelectionPolygon();
    m_site.Redraw();
  } else if (command == C::kManageAnnotations) {
    // The item only shows that annotations can be managed; the dialog opens from the menu.
  } else if (command == C::kPrepareValidation) {
    // When the preparation fails, the mode and the display stay as they were, yet Execute still
    // answers true.
    if (m_site.PrepareForValidation()) {
      m_hints.SendHint(3);
      m_validationDisplay = true;
      SetMode(kModeSelectValidation);
    }
  } else if (command == C::kValidate) {
    ToggleValidation();
  } else if (command == C::kRandomValidationSquare) {
    const size_t count = m_site.ValidationEntryCount();
    // StateOf has just found the list not empty, so count is not 0 here. With 10 entries a random
    // 37 picks index 7.
    const size_t index = m_random() % count;
    m_validationSelection = static_cast<int>(index);
    m_site.SelectValidationSquare(index);
    m_site.Redraw();
  } else {
    // Only commands from kViewCommands get this far, since IsCommand let no others through and the
    // branches above took the rest.
    m_site.RunViewCommand(command);
  }
  // True means that the command was accepted, not that it changed something.
  return true;
}

// The offsets must match the arithmetic in StateOf and Execute: the item at kPropertyFirst + 4 is
// stored as property 4. A button without a menu gives an empty list.
std::vector<std::pair<int, std::string>> CZoomGridController::DropDownMenu(int button) {
  switch (button) {
    case C::kOpacityMenu:
      return {{C::kOpacity0, "&0%"}, {C::kOpacity25, "&25%"}, {C::kOpacity50, "&50%"}, {C::kOpacity75, "&75%"},
              {C::kOpacity100, "&100%"}};
    case C::kPropertyMenu:
      return {{C::kPropertyFirst, "&Mean"},
              {C::kPropertyFirst + 1, "&Shallowest"},
              {C::kPropertyFirst + 2, "&Deepest"},
              {C::kPropertyFirst + 3, "&Count"},
              {C::kPropertyFirst + 4, "S&tandard deviation"}};
    case C::kRenderMenu:
      // In these labels & marks the access key, and && shows a single ampersand.
      return {{C::kRenderFirst, "&Gradient"}, {C::kRenderFirst + 1, "&Sun shaded"}, {C::kRenderFirst + 2, "G&radient && Sun"}};
    case C::kSourceMenu:
      return {{C::kSourceAllSoundings, "&All soundings"},
              {C::kSourceGridFirst, "Grid &mean"},
              {C::kSourceGridFirst + 1, "Grid &shallowest"},
              {C::kSourceGridFirst + 2, "Grid &deepest"},
              {C::kSourceGridFirst + 3, "Grid s&hallowest and deepest"}};
    default: return {};
  }
}

namespace {
// Reading and setting a colour both go through this one table, so they cannot disagree about the
// member. The pointer leads into the options themselves, and null means that the button has no
// colour.
int32_t* OptionColourMember(CMelvoOptions& o, int button) {
  switch (button) {
    case C::kSelectionBoxColour: return &o.ZoomGridSelectionBoxColor;
    case C::kPhase1Colour: return &o.ZoomGridPhase1SelectionColor;
    case C::kPhase2Colour: return &o.ZoomGridPhase2SelectionColor;
    case C::kScrollLineColour: return &o.ZoomGridScrollLineColor;
    case C::kBackColour: return &o.ZoomGridBackColor;
    case C::kValidationBoxColour: return &o.ZoomGridValidationBoxColor;
    case C::kValidationViewedColour: return &o.ZoomGridValidationViewedColor;
    case C::kValidationEditedColour: return &o.ZoomGridValidationEditedColor;
    default: return nullptr;
  }
}
}  // namespace

std::optional<uint32_t> CZoomGridController::OptionColour(int button) const {
  const int32_t* member = OptionColourMember(m_options, button);
  if (!member) return std::nullopt;
  // The casts here and in SetOptionColour keep the bits: 0xFF000000 is stored as -16777216 and
  // comes back as 0xFF000000.
  return static_cast<uint32_t>(*member);
}

bool CZoomGridController::SetOptionColour(int button, uint32_t colour) {
  int32_t* member = OptionColourMember(m_options, button);
  if (!member) return false;
  *member = static_cast<int32_t>(colour);
  m_hints.SendHint(3);
  return true;
}

// Switching off returns to the select mode, whichever mode was active before. After a Yes, Execute
// still refuses while no zoom grid is open, and the display then stays off.
void CZoomGridController::ToggleValidation() {
  if (m_validationDisplay) {
    m_validationDisplay = false;
    SetMode(kModeSelect);
    return;
  }
  if (!m_site.IsPreparedForValidation()) {
    // Yes prepares, which starts the display; No leaves it off: there is nothing to validate.
    if (m_site.AskPrepareNow()) Execute(C::kPrepareValidation);
    return;
  }
  m_validationDisplay = true;
  SetMode(kModeSelectValidation);
}

void CZoomGridController::OnSize(int width, int height) {
  // A view with a side of 30 pixels or less, for instance while it is being collapsed, keeps its
  // former managers and sends no hint.
  if (width < 31 || height < 31) return;
  m_site.ResizeManagers(width, height);
  // The hint object lives on the stack, so a receiver must copy what it wants to keep after
  // SendHint.
  const CHintPoint size(width, height);
  m_hints.SendHint(kHintZoomViewSize, &size, nullptr);
}

// Sends the same hints as the zoom commands. Just the sign of the rotation counts, so one event is
// one zoom step however far the wheel turned. The wheel is switched on by an overview selection
// and off by hint 12.
void CZoomGridController::OnMouseWheel(int rotation) {
  if (!m_wheelZoom || rotation == 0) return;
  m_hints.SendHint(rotation > 0 ? 34 : 35);
}

bool CZoomGridController::SelectArea(double x1, double y1, double x2, double y2) {
  if (!m_data) return false;
  // The corners may come in any order, as from a drag up or to the left; the smaller values go
  // first.
  m_selectionRect = CRealRectPosUp(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  m_selectionPolygon.SetRect(m_selectionRect.x1, m_selectionRect.y1, m_selectionRect.x2, m_selectionRect.y2);
  m_hasSelection = true;
  if (!m_options.ZoomGridKeepScrollLine) m_data->DeactivateScrollLine();
  // The unit of the count depends on the source: estimated soundings for source 0, grid cells for
  // the others.
  const int64_t count = m_pointSource == 0 ? m_data->EstimateSoundings(m_selectionPolygon)
                                           : m_data->CountGridCells(m_selectionPolygon);
  const sSelectionPlan plan = PlanSelectionLoad(m_pointSource, count, m_options.ViewMaxPointCount, *m_data);
  // A refused plan takes the new selection back, so no later step works with an area whose points
  // were not requested, and hint 21 reports it.
  if (plan.outcome != sSelectionPlan::kLoad) {
    m_hasSelection = false;
    m_selectionPolygon.RemoveAll();
    m_hints.SendHint(21);
    return false;
  }
  // An area without points keeps its selection but requests no load, so false does not always mean
  // that the selection was dropped.
  if (plan.count == 0) return false;
  // Set before the request, so that OnUpdate recognises the finish hint even if it arrives while
  // RequestPointLoad is still running.
  m_loading = true;
  return m_data->RequestPointLoad(m_selectionPolygon, static_cast<int32_t>(plan.count), m_pointSource, plan.level);
}

void CZoomGridController::QuickEdit(const std::vector<std::pair<int, int>>& screen, bool enable) {
  // Fewer than three points enclose no area, so nothing is flagged or logged.
  if (!m_data || screen.size() < 3) return;
  CRealPolygon polygon;
  for (const auto& [x, y] : screen) {
    double e = 0, n = 0;
    m_data->ClientToWorld(x, y, e, n);
    polygon.AddPoint(e, n);
  }
  // The flags change before the grid is updated, so the update works from the new state, and hint
  // 2 follows when both are done. The log gets the screen points, not the world coordinates.
  m_data->ChangeRejectFlag(polygon, enable);
  m_data->AppendCleaningLog(QuickEditLogText(enable, screen));
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  polygon.GetExtents(minX, minY, maxX, maxY);
  // The update is limited to the polygon's bounding rectangle, which holds every place the polygon
  // covers.
  m_data->UpdateZoomGrid(CRealRectPosUp(minX, minY, maxX, maxY));
  m_hints.SendHint(2);
  if (m_hasSelection) {
    const bool overlaps = m_selectionPolygon.ContainsAnyPoint(polygon) || polygon.ContainsAnyPoint(m_selectionPolygon) ||
                          [&] {
                            // Corners alone are not enough: two long bars laid as a cross overlap
                            // though neither holds a corner of the other, so the edges are
                            // compared as well.
                            const auto& p = polygon.GetPoints();
                            for (size_t i = 0; i < p.size(); ++i) {
                              const auto& a = p[i];
                              // The remainder joins the last point to the first: with 4 points, i
                              // = 3 is paired with point 0.
                              const auto& b = p[(i + 1) % p.size()];
                              // The first point is repeated at the end of a copy, so that the
                              // closing edge is tested too and the selection itself stays
                              // unchanged.
                              CRealPolygon closed = m_selectionPolygon;
                              closed.AddPoint(m_selectionPolygon[0]);
                              if (closed.IntersectsSegment(a.x, a.y, b.x, b.y)) return true;
                            }
                            return false;
                          }();
    if (overlaps) m_hints.SendHint(6);
  }
}

void CZoomGridController::OnUpdate(int hint, const CHintObject* object) {
  // Without a load of its own under way, the controller ignores the finish hint. The flag is
  // cleared before the hints go out, so a finish hint sent in reply does not announce the
  // selection twice.
  if (hint == kHintPointLoadFinished && m_loading) {
    m_loading = false;
    // The corners are passed with y before x.
    const CHintSelectionCoordinates corners(m_selectionRect.y1, m_selectionRect.x1, m_selectionRect.y2,
                                            m_selectionRect.x2);
    m_hints.SendHint(kHintZoomSelectionLoaded, &corners, nullptr);
    m_hints.SendHint(kHintZoomSelection, &corners, nullptr);
  }
  if (hint == 12) {
    m_hasSelection = false;
    // A load still running is forgotten, so its finish hint does not announce a selection that is
    // gone.
    m_loading = false;
    m_selectionPolygon.RemoveAll();
    // Both modes are reset, so a later OneClickDone cannot bring back a mode from before.
    m_mode = m_previousMode = kModeSelect;
    m_validationDisplay = false;
    m_validationSelection = -1;
    m_wheelZoom = false;
    m_pointSource = m_options.ZoomGridPointSource;
  } else if (hint == kHintOverviewSelection) {
    m_wheelZoom = true;
  } else if (hint == kHintCollectExportAreas) {
    // The collector passes its object for the views to fill in. "Inside the polygon selection"
    // is the document's polygon, as for cleaning; a polygon needs three vertices to have one.
    if (auto* areas = const_cast<CHintExportAreas*>(dynamic_cast<const CHintExportAreas*>(object));
        areas && m_data) {
      CRealPolygon loaded;
      // The flags are only set here, never cleared, so an area that is missing or too small leaves
      // the collector's object as it came.
      if (m_data->LoadedArea(loaded) && loaded.GetCount() >= 3) {
        areas->hasPointBufferArea = true;
        areas->pointBufferArea = std::move(loaded);
      }
      CRealPolygon selection = m_data->DocumentSelectionPolygon();
      if (selection.GetCount() >= 3) {
        areas->hasSelectionPolygon = true;
        areas->selectionPolygon = std::move(selection);
      }
    }
  } else if (hint == kHintNewLineSet) {
    // An object of another type, or none, gives null and the hint is ignored.
    if (const auto* line = dynamic_cast<const CHintNewLineSet*>(object)) {
      if (line->kind == CHintNewLineSet::kScrollLine) {
        m_hints.SendHint(27);
        m_hints.SendHint(28);
      } else if (line->kind == CHintNewLineSet::kSelectionPolygon || line->kind == CHintNewLineSet::kProfileLine) {
        // The view draws both of the document's polygons.
        m_site.Redraw();
      }
    }
  }
}

}  // namespace Vyk::Views

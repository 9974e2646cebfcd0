/*
 * Selects the chart cells that fall in one view, turns their features into presentations and draws
 * them in display-priority passes. Prepare does the groundwork: it maps the view rectangle to the
 * world, collects and loads cells, builds a drawing context per cell and refreshes stale
 * presentation lists. RunPass then reads those contexts and cached lists. ReleaseCells drops the
 * contexts but not the lists, so there is nothing to draw until the next Prepare, which can reuse
 * them. Cache, snapshots and contexts are keyed by cell address, so OnCellUnloading has to remove
 * a cell's entries.
 */
#include "TabrinView.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "AreaSetBoolean.h"
#include "DncSymbolization.h"
#include "FeatureHelpers.h"
#include "FeatureRepair.h"
#include "LabelRenderer.h"
#include "LookupTables.h"
#include "Renderer.h"
#include "RingGeometry.h"
#include "SymbolizationRegistry.h"

namespace Vyk {

namespace {

constexpr double kDegreesPerRadian = 57.29578;
// Viewing groups tested against m_HiddenGroups. Prepare itself adds or removes the information
// group to follow m_bShowInformationPoints; the other two are just read, in RunPass.
constexpr uint32_t kInformationGroup = 31030;
constexpr uint32_t kOverscaleGroup = 21030;
constexpr uint32_t kSectorLegGroup = 27070;
constexpr int kCoverageClass = 302;  // M_COVR
constexpr int kCatcov = 18;
constexpr int kLightsClass = 75;
constexpr int kValnmr = 178, kSectr1 = 136, kSectr2 = 137, kScamin = 133;
constexpr int kUsageCode = 64004, kCompilationScaleCode = 64105;

const int kInformationCodes[] = {102, 300, 158, 304, 120};  // INFORM, NINFOM, TXTDSC, NTXTDS, PICREP

// Accepts an integer, a float or a string that is a number to its last character: "12.5" gives
// 12.5, while "12.5m" gives nothing because four of its five characters were used.
std::optional<double> NumberOf(const CAttributes<int>& attributes, int code) {
  if (!attributes.Has(code)) return std::nullopt;
  const AttributeValue& value = attributes.Get(code);
  if (const auto* i = std::get_if<int32_t>(&value)) return *i;
  if (const auto* f = std::get_if<float>(&value)) return *f;
  if (const auto* s = std::get_if<std::string>(&value)) {
    // std::stod throws when the text holds no number or one out of range; both cases end as "no
    // value".
    try {
      std::size_t used = 0;
      const double number = std::stod(*s, &used);
      if (used == s->size()) return number;
    } catch (...) {
    }
  }
  return std::nullopt;
}

// Stricter than NumberOf: a value held as text or float counts as absent, so codes are compared as
// integers and not parsed.
std::optional<int64_t> IntegerOf(const CAttributes<int>& attributes, int code) {
  if (!attributes.Has(code)) return std::nullopt;
  if (const auto* i = std::get_if<int32_t>(&attributes.Get(code))) return *i;
  return std::nullopt;
}

// 0 area, 1 line, 2 point, 3 other: the order of the geometries within one priority.
int GeometryRank(const S57::CFeature* feature) {
  // The primitive codes run the other way from the ranks: 2 is an area, 1 a line and 0 a point.
  switch (FeaturePrimitiveOf(*feature)) {
    case 2: return 0;
    case 1: return 1;
    case 0: return 2;
    default: return 3;
  }
}

// Works on a copy, so the caller's area stays in its own coordinates and the other ring members
// are carried over unchanged.
Cad::CAreaSet MapArea(const Cad::CAreaSet& area, const C2DTransform& transform) {
  Cad::CAreaSet result = area;
  for (auto& ring : result.rings)
    for (auto& point : ring.points) point = transform.Apply(point);
  return result;
}

// Default clock of a view. It asks a new LocalDateClock on each call and keeps no date of its own
// between passes.
class SingleDateClock : public IDateClock {
 public:
  uint32_t Today() const override { return LocalDateClock().Today(); }
};

}  // namespace

CTabrin::CView::CView(CTabrin& kernel, CCanvasBase* canvas)
    : m_settings(kernel.KernelSettings()),
      m_canvas(canvas),
      m_leftOutStyles(std::make_shared<std::set<std::string>>(std::set<std::string>{"SIMPLIFIED", "SYMBOLIZED_BOUNDARIES"})),
      m_kernel(&kernel),
      m_clock(std::make_shared<SingleDateClock>()) {
  // SetScale dereferences the default predicate without a test, so it must exist from construction
  // on.
  m_state.defaultPredicate = std::make_shared<CDrawCellByCompilationScale>();
  // From here the kernel holds pointers to this view and to its settings; the destructor takes
  // both back, so the kernel has to outlive the view.
  kernel.CellManager().AddClient(this);
  kernel.DepthAreaMerge().AddSettingsSource(&m_settings);
  // This view's settings now take part in the depth area merge. If that changes the outcome, cells
  // loaded under the earlier settings are unloaded and get loaded again when a draw needs them.
  if (kernel.IsDepthAreaMerge() && kernel.DepthAreaMerge().SettingsChanged()) kernel.CellManager().UnloadAll();
}

CTabrin::CView::~CView() {
  m_kernel->CellManager().RemoveClient(this);
  m_kernel->DepthAreaMerge().RemoveSettingsSource(&m_settings);
}

void CTabrin::CView::SetCentre(double y, double x) {
  m_transform.SetWorldOrigin(x, y);
  m_transform.SetReferenceLatitude(y / 180.0 * 3.1415926536);
}

// Sets pixels per degree. The half height cancels out, so the result depends on scale and canvas
// resolution: at 1:50000 and 4 pixels per millimetre, 500 pixels are 125 mm or 6250 m, about
// 0.05625 degrees, which gives k of about 8890. Replacing the canvas does not recompute it.
void CTabrin::CView::SetScale(uint32_t scale) {
  scale = std::max<uint32_t>(scale, 5);
  // Before SetSize there is no height to measure, and a zero height would make the division below
  // 0 / 0; 1000 stands in for it.
  const bool noSize = m_transform.DeviceOriginX() == 0.0 || m_transform.DeviceOriginY() == 0.0;
  const double height = noSize ? 1000.0 : 2.0 * m_transform.DeviceOriginY();
  const double resolution = m_canvas ? m_canvas->GetPixelsPerMillimetre() : 4.0;
  // Half the height in nautical miles on the ground; one minute of arc is one nautical mile, so
  // the same stretch is d / 60 degrees of latitude at any latitude (near a pole as well).
  const double d = scale * (0.5 * height / resolution) * 0.001 / 1852.0;
  const double degrees = d / 60.0;
  const float k = static_cast<float>(0.5 * height / degrees);
  // The y factor is negative because latitude grows upwards and device y grows downwards.
  m_transform.SetScale(k, -k);
  m_scale = scale;
  // Both predicates are kept at the current scale, so clearing the custom one later falls back to
  // a default that is already up to date.
  m_state.defaultPredicate->SetScale(scale);
  if (m_predicate) m_predicate->SetScale(scale);
}

void CTabrin::CView::SetRotation(float degrees) { m_transform.SetRotation(degrees / kDegreesPerRadian); }

void CTabrin::CView::SetSize(uint32_t width, uint32_t height) {
  m_transform.SetDeviceOrigin(width * 0.5, height * 0.5);
  // An empty view area tells Prepare to rebuild the rectangle from the new size.
  m_viewArea.Clear();
}

void CTabrin::CView::SetPredicate(std::shared_ptr<CCellPredicate> predicate) {
  m_predicate = std::move(predicate);
  if (m_predicate) m_predicate->SetScale(m_scale);
}

// Empties the lists but leaves the map entries. Prepare treats an empty list as stale, so the next
// draw symbolises the cells again.
void CTabrin::CView::Invalidate() {
  for (auto& [cell, presentations] : m_cache) presentations.clear();
}

void CTabrin::CView::ClearBackground(const std::string& colour) {
  if (m_canvas) m_canvas->Clear(m_canvas->GetColorIndex(colour));
}

// The cached presentations point at features owned by the cell, so they must go before the cell's
// contents do.
void CTabrin::CView::OnCellUnloading(S57::CCell& cell) {
  m_cache.erase(&cell);
  m_snapshots.erase(&cell);
  if (m_contexts.count(&cell)) {
    // A cell unloaded during a draw leaves the draw.
    m_contexts.erase(&cell);
    // The context was destroyed by the erase above and its raw pointer here is dangling; the test
    // compares just the cell address and does not touch it.
    std::erase_if(m_state.contexts, [&](const auto& entry) { return entry.first == &cell; });
  }
}

const std::vector<CPresentation>* CTabrin::CView::Presentations(const S57::CCell& cell) const {
  const auto it = m_cache.find(&cell);
  return it == m_cache.end() ? nullptr : &it->second;
}

const CKernelSettings* CTabrin::CView::Snapshot(const S57::CCell& cell) const {
  const auto it = m_snapshots.find(&cell);
  return it == m_snapshots.end() ? nullptr : &it->second;
}

std::vector<const S57::CCell*> CTabrin::CView::PreparedCells() const {
  std::vector<const S57::CCell*> cells;
  for (const auto& [cell, context] : m_state.contexts) cells.push_back(cell);
  return cells;
}

// Orders by priority, then bare edges by record, then features by geometry, class and record. At
// one priority this puts an edge first, then areas, lines and points. RunPass stops at the first
// higher priority and so depends on this order. The sort is stable: a feature's own priority 8
// presentation stays ahead of its information marker, which was added later.
void CTabrin::CView::SortPresentations(std::vector<CPresentation>& presentations) {
  std::stable_sort(presentations.begin(), presentations.end(), [](const CPresentation& a, const CPresentation& b) {
    if (a.displayPriority != b.displayPriority) return a.displayPriority < b.displayPriority;
    const bool edgeA = a.edge != nullptr, edgeB = b.edge != nullptr;
    if (edgeA != edgeB) return edgeA;
    if (edgeA) return a.edge->recordId < b.edge->recordId;
    // Reached when neither side has an edge. A presentation without a feature goes after those
    // with one, and two without compare as equal, which keeps the ordering consistent for the
    // sort.
    if (!a.feature || !b.feature) return a.feature != nullptr && b.feature == nullptr;
    const int ra = GeometryRank(a.feature), rb = GeometryRank(b.feature);
    if (ra != rb) return ra < rb;
    if (a.feature->objectClass != b.feature->objectClass) return a.feature->objectClass < b.feature->objectClass;
    return a.feature->recordId < b.feature->recordId;
  });
}

// Rebuilds the cached list of one cell. The symbolisation procedures take their cell, settings and
// library from a shared registry, so these are set before the first feature and the cell pointers
// are cleared at the end.
void CTabrin::CView::SymboliseCell(S57::CCell& cell) {
  auto& registry = SymbolizationRegistry::Instance();
  std::vector<const S57::CCell*> others;
  if (m_settings.m_bShowCoverageOutline)
    for (const S57::CCell& known : m_kernel->CellManager().Cells())
      if (known.IsProductSpec200()) others.push_back(&known);
  // The registry is shared between kernels, so another one may have left its own library there.
  if (registry.PresentationLibrary() != &m_kernel->PresentationLibrary())
    registry.SetPresentationLibrary(&m_kernel->PresentationLibrary());
  registry.cells = others;
  registry.SetCurrentCell(&cell);
  registry.SetSettings(&m_settings);

  // A std::map reference stays valid when other cells are added, so it can be held through the
  // whole build.
  std::vector<CPresentation>& presentations = m_cache[&cell];
  presentations.clear();
  // Both procedure sets start the cell afresh: nothing an earlier cell left reaches this one.
  S52StartCell(cell);
  InlandStartCell(&m_edgePresentations);
  // The Inland set keeps no pointer into this view once the cell is done, thrown out or not.
  struct EdgeListRelease {
    // Being a destructor, this also runs when a symbolisation procedure throws, so the list
    // pointer is withdrawn on that path too.
    ~EdgeListRelease() { SetInlandEdgePresentationList(nullptr); }
  } release;
  const bool dnc = cell.dataKind == 3;
  // The style set is copied just for a DNC cell; for other cells this object is built but not
  // called.
  const DncSymbolizer dncSymbolizer(&m_kernel->DncLookupTables(), dnc ? *m_leftOutStyles : std::set<std::string>{});
  for (const auto& feature : cell.children) {
    CPresentation presentation =
        dnc ? dncSymbolizer(*feature) : SymbolizeFeature(m_kernel->LookupTables(), *m_leftOutStyles, *feature);
    // Sorting, label sweeps and information markers rely on this pointer, so it is set here
    // whatever the symboliser returned.
    presentation.feature = feature.get();
    if (!presentation.instructions.empty()) presentations.push_back(std::move(presentation));
  }
  // The bare edges gathered for the cell are drawn with its features.
  for (CPresentation& edge : m_edgePresentations) presentations.push_back(std::move(edge));
  // The moved-from entries are still in the list; without this they would be added again with the
  // next cell.
  m_edgePresentations.clear();
  // Information points: a marker on every feature that carries further information.
  const CPresentationLibrary& library = m_kernel->PresentationLibrary();
  for (const auto& feature : cell.children) {
    const bool informs = std::any_of(std::begin(kInformationCodes), std::end(kInformationCodes),
                                     [&](int code) { return feature->attributes.Has(code); });
    if (!informs) continue;
    CPresentation presentation(feature.get());
    // Priority 8 puts the marker in pass 8, where it is rendered before that pass's labels are
    // handled.
    presentation.displayPriority = 8;
    presentation.displayCategory = 2;
    presentation.viewingGroup = kInformationGroup;
    presentation.overRadar = 1;
    // The marker takes over its feature's own limit: SCAMIN 45000 gives scaleMinimum 45000.
    // Without an integer SCAMIN the flag records that the large number is a filler and not a
    // charted limit.
    if (const auto scamin = IntegerOf(feature->attributes, kScamin)) {
      presentation.scaleMinimum = static_cast<int32_t>(*scamin);
    } else {
      presentation.scaleMinimum = 99999999;
      presentation.noScaleMinimum = true;
    }
    CSymbolInstruction symbol;
    symbol.isVector = true;
    symbol.name = "INFORM01";
    symbol.index = library.symbols.IndexOf("INFORM01");
    presentation.instructions.emplace_back(symbol);
    presentations.push_back(std::move(presentation));
  }
  SortPresentations(presentations);
  // A copy by value, so that Prepare can compare it with the live settings and see that a caller
  // changed them through Settings().
  m_snapshots[&cell] = m_settings;
  registry.SetCurrentCell(nullptr);
  registry.cells.clear();
}

// Joined coverage of a set of cells, remembered under that exact set. The returned reference stays
// valid while further sets are added, because std::map does not move its entries.
const Cad::CAreaSet& CTabrin::CView::CoverageUnion(const std::set<const S57::CCell*>& cells) {
  const auto found = m_state.coverages.find(cells);
  if (found != m_state.coverages.end()) return found->second;
  Cad::CAreaSet result;
  auto& manager = m_kernel->CellManager();
  // Walks the manager and not the set, since loading and unloading take the manager's iterators
  // and the set holds bare pointers.
  for (auto it = manager.begin(); it != manager.end(); ++it) {
    if (!cells.count(&*it)) continue;
    // A cell that is neither loaded nor has its coverage prepared is loaded just long enough to
    // copy the coverage, then unloaded, so this step does not fill the budget.
    const bool load = !it->coveragePrepared && !S57::CCellManager::IsLoaded(*it);
    if (load) manager.LoadCell(it);
    Cad::CAreaSet coverage = it->coverage;
    if (load) manager.UnloadCell(it);
    for (auto& ring : coverage.rings) Cad::RemoveRedundantVertices(ring.points, 0.0001);
    if (result.rings.empty())
      result = coverage;
    else
      Cad::CombineAreaSets(Cad::AreaSetUnion, result, coverage, result, false);
  }
  for (auto& ring : result.rings) Cad::RemoveRedundantVertices(ring.points, 0.0001);
  return m_state.coverages.emplace(cells, std::move(result)).first->second;
}

// Loads the selected cells and makes room by unloading others. With budget 100, unselected X 40
// and Y 50, and selected A, B, C of 30 each: A brings the weight to 120, dropping X gives 80, B
// brings 110, dropping Y gives 60 and C ends at 90.
void CTabrin::CView::LoadWithinBudget() {
  auto& manager = m_kernel->CellManager();
  std::set<const S57::CCell*> selected;
  for (auto it : m_state.selected) selected.insert(&*it);
  std::size_t next = 0;
  auto loadWhileBelow = [&] {
    // The weight is tested before the load, so the last cell may carry it past the budget.
    while (next < m_state.selected.size() && manager.GetLoadWeight() < manager.GetBudget())
      manager.LoadCell(m_state.selected[next++]);
  };
  auto unloadOthers = [&](bool refill) {
    for (auto it = manager.begin(); it != manager.end() && manager.GetLoadWeight() > manager.GetBudget(); ++it) {
      // Selected cells are skipped here, so a selection that is heavier than the budget stays
      // loaded for the draw.
      if (selected.count(&*it) || !S57::CCellManager::IsLoaded(*it)) continue;
      manager.UnloadCell(it);
      if (refill) loadWhileBelow();
    }
  };
  loadWhileBelow();
  unloadOthers(true);
  while (next < m_state.selected.size()) manager.LoadCell(m_state.selected[next++]);
  // The loop above loads what is left regardless of budget, so unselected cells are trimmed once
  // more, now with nothing left to refill.
  unloadOthers(false);
}

// Builds the state that the passes read. The order matters: the selection needs the world area,
// symbolising needs loaded cells, and edge marking needs both the contexts and the sorted
// presentations.
void CTabrin::CView::Prepare() {
  m_contexts.clear();
  m_state.contexts.clear();
  m_state.selected.clear();
  m_state.bandAreas.clear();
  auto& manager = m_kernel->CellManager();
  // Runs after the last draw's contexts and selection were dropped, so cells that go now belong to
  // no draw.
  manager.EnforceBudget();

  if (m_settings.m_bShowInformationPoints)
    m_settings.m_HiddenGroups.erase(kInformationGroup);
  else
    m_settings.m_HiddenGroups.insert(kInformationGroup);

  if (m_viewArea.rings.empty()) {
    const double w = 2.0 * m_transform.DeviceOriginX(), h = 2.0 * m_transform.DeviceOriginY();
    Cad::Ring ring;
    ring.points = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    m_viewArea.rings.push_back(ring);
  }
  const auto inverse = m_transform.Inverse();
  Cad::CAreaSet& selection = m_state.selectionArea;
  // Four device corners taken to the world; with a rotated view they form a tilted quadrilateral,
  // not a box aligned with the meridians.
  selection = m_viewArea;
  for (auto& point : selection.rings.front().points) point = inverse->Apply(point);
  m_wrapped = m_transform;
  {
    double least = 1e300, greatest = -1e300;
    for (const auto& point : selection.rings.front().points) {
      least = std::min(least, point.x);
      greatest = std::max(greatest, point.x);
    }
    // A view over the 180th meridian gets a second copy one turn away. Corners at 177 and 181
    // degrees give shift -360 and a copy from -183 to -179, which meets cells stored with western
    // longitudes. The transform origin moves along, from 179 to -181, so those cells land at the
    // same pixels.
    const double shift = greatest > 180.0 ? -360.0 : least < -180.0 ? 360.0 : 0.0;
    if (shift != 0.0) {
      Cad::Ring copy = selection.rings.front();
      for (auto& point : copy.points) point.x += shift;
      selection.rings.push_back(copy);
      m_wrapped.SetWorldOrigin(m_wrapped.WorldOriginX() + shift, m_wrapped.WorldOriginY());
    }
  }

  StandardPresentationCondition standard(&m_settings, m_scale);
  const CCellPredicate& predicate = m_predicate ? *m_predicate : *m_state.defaultPredicate;
  CTabrin::CollectVisibleCells(manager, selection, predicate, m_state.selected, m_state.bandAreas);

  m_clipArea = m_viewArea;
  // With the outline on, the ground covered by the overlay cells is cut from the clip area, so the
  // other cells do not draw there. The cut is made in world coordinates and mapped to the device
  // afterwards.
  if (m_settings.m_bShowCoverageOutline) {
    std::set<const S57::CCell*> overlays;
    for (auto it : m_state.selected)
      if (it->IsProductSpec200()) overlays.insert(&*it);
    Cad::CAreaSet clip = selection;
    if (!overlays.empty()) Cad::CombineAreaSets(Cad::AreaSetDifference, selection, CoverageUnion(overlays), clip, false);
    m_clipArea = MapArea(clip, m_transform);
  }

  LoadWithinBudget();
  // A cell loaded just now may have brought in the DNC symbology, which moves the positions
  // that the cached presentations hold.
  if (m_symbologyGeneration != m_kernel->SymbologyGeneration()) {
    m_cache.clear();
    m_symbologyGeneration = m_kernel->SymbologyGeneration();
  }

  for (auto it : m_state.selected) {
    auto& context = m_contexts[&*it];
    context = std::make_unique<CCellDrawingContext>();
    // m_contexts owns the contexts but is sorted by address; this list keeps the selection order,
    // which is the drawing order.
    m_state.contexts.emplace_back(&*it, context.get());
  }
  // The band areas turn from world to device coordinates here, before they serve as clip areas
  // below and in DrawSectorLegs.
  ConvertBandAreasToDevice([this](const Cad::Point& p) { return m_transform.Apply(p); }, m_viewArea, m_state.bandAreas);

  for (auto& [cell, context] : m_state.contexts) {
    if (!cell->geometryRepaired) FixCellGeometry(*cell);
    const uint32_t usage = cell->Header().Has(kUsageCode) && std::holds_alternative<int32_t>(cell->Header().Get(kUsageCode))
                               ? static_cast<uint32_t>(std::get<int32_t>(cell->Header().Get(kUsageCode)))
                               : 0u;
    static const Cad::CAreaSet kEmpty;
    // These usage codes draw over the full view. Others are held to the area left to their band,
    // and a band without an entry gets an empty clip instead of the full view.
    const bool whole = usage == 0 || (usage >= 101 && usage <= 109) || usage >= 128;
    const auto band = m_state.bandAreas.find(usage);
    const Cad::CAreaSet& clip = whole ? m_viewArea : band == m_state.bandAreas.end() ? kEmpty : band->second;
    BuildDrawingContext(*context, *cell, m_transform, clip);
    // The shifted transform is tried when the view has a second copy and the first attempt found
    // no nodes or edges, so the cell is placed on one side of the view.
    if (selection.rings.size() > 1 && context->isolatedNodes.empty() && context->edges.empty())
      BuildDrawingContext(*context, *cell, m_wrapped, clip);

    const auto cached = m_cache.find(cell);
    const auto snapshot = m_snapshots.find(cell);
    // A list is rebuilt when it is missing or empty, or when the settings differ from those it was
    // built under.
    if (cached == m_cache.end() || cached->second.empty() || snapshot == m_snapshots.end() ||
        snapshot->second != m_settings) {
      // Exactly one boundary style is left out at a time, and the set must be right before
      // SymboliseCell passes it on.
      if (m_settings.m_bSymbolizedAreaBoundaries) {
        m_leftOutStyles->erase("SYMBOLIZED_BOUNDARIES");
        m_leftOutStyles->insert("PLAIN_BOUNDARIES");
      } else {
        m_leftOutStyles->insert("SYMBOLIZED_BOUNDARIES");
        m_leftOutStyles->erase("PLAIN_BOUNDARIES");
      }
      SymboliseCell(*cell);
    }
    CEdgeOwnershipMarker marker(*context);
    for (const CPresentation& presentation : m_cache[cell])
      if (standard.Evaluate(presentation)) marker.Mark(presentation);
  }
}

void CTabrin::CView::DrawLevel(int pass) {
  CRenderer renderer(m_canvas);
  RunPass(renderer, pass);
}

// Draws one priority over the prepared cells, plus the extras tied to a pass: overlay cells in
// pass 1, overscale pattern in 4, sector legs in 6 and labels in 8.
void CTabrin::CView::RunPass(CRenderer& renderer, int pass) {
  const CPresentationLibrary& library = m_kernel->PresentationLibrary();
  CCanvasBase* canvas = renderer.Canvas();
  try {
    // Built on first use and kept across passes and draws, so canvas and safety depth are renewed
    // on each pass.
    if (!m_state.soundings) m_state.soundings = std::make_unique<CSoundingVectorRenderer>(library.symbols, m_settings.m_dSafetyDepth);
    m_state.soundings->SetCanvas(canvas);
    m_state.soundings->SetSafetyDepth(m_settings.m_dSafetyDepth);
    renderer.SetSoundingRenderer(m_state.soundings->IsComplete() ? m_state.soundings.get() : nullptr);
  } catch (const std::exception&) {
    // A library without the sounding symbols draws no soundings.
    renderer.SetSoundingRenderer(nullptr);
  }
  DatePresentationCondition condition(&m_settings, m_scale, *m_clock);
  renderer.m_HiddenTextGroups = m_settings.m_HiddenTextGroups;
  renderer.SetMerge(m_state.merge);
  renderer.SetClipArea(m_clipArea);
  renderer.SetClip(m_settings.m_bShowCoverageOutline);

  const int overscalePattern = library.patterns.IndexOf("OVERSC01");
  const int black = canvas ? canvas->GetColorIndex("CHBLK") : 0;

  for (auto& [cell, context] : m_state.contexts) {
    // Overlay cells are left to the block after this loop, which draws them whole in pass 1 when
    // the coverage outline is on.
    if (cell->IsProductSpec200()) continue;
    renderer.SetDrawingContext(context);
    const auto& presentations = m_cache[cell];
    for (const CPresentation& presentation : presentations) {
      // The list is sorted by priority, so nothing after this point belongs to the pass.
      if (presentation.displayPriority > pass) break;
      if (presentation.displayPriority == pass && condition.Evaluate(presentation)) renderer.Render(presentation);
    }
    if (pass == 4 && !m_settings.m_HiddenGroups.count(kOverscaleGroup)) {
      const auto compilation = NumberOf(cell->Header(), kCompilationScaleCode);
      // With factor 0.5 and a cell compiled at 1:50000 the limit is 25000: a view at 1:20000 gets
      // the pattern, one at 1:25000 does not.
      if (compilation && m_scale < m_overscaleFactor * *compilation) {
        for (const auto& feature : cell->children) {
          if (feature->objectClass != kCoverageClass) continue;
          const auto catcov = IntegerOf(feature->attributes, kCatcov);
          if (!catcov || *catcov != 1) continue;
          CPresentation overscale(feature.get());
          // This presentation is made for the call and does not enter the cache; it skips the
          // condition because its viewing group was tested above.
          overscale.displayPriority = 99;
          overscale.viewingGroup = 0;
          overscale.scaleMinimum = 99999999;
          overscale.overRadar = 1;
          CPatternInstruction pattern;
          pattern.index = overscalePattern;
          pattern.isVector = true;
          pattern.name = "OVERSC01";
          overscale.instructions.emplace_back(pattern);
          renderer.Render(overscale);
        }
      }
    }
    if (pass == 6 && m_settings.m_bFullLengthSectorLightLines && !m_settings.m_HiddenGroups.count(kSectorLegGroup) &&
        m_settings.m_nViewClass > 0)
      DrawSectorLegs(renderer, *cell);
    if (pass == 8) {
      CLabelRenderer labels(renderer, static_cast<float>(m_transform.Rotation() * kDegreesPerRadian));
      // The sweeps go by primitive code: point features hand over their labels first, then lines,
      // then areas. Priority is not tested, so labels of the cell's whole list are gathered in
      // this pass; bare edges have no feature and drop out.
      for (int sweep : {0, 1, 2}) {
        for (const CPresentation& presentation : presentations) {
          if (!presentation.feature || FeaturePrimitiveOf(*presentation.feature) != sweep) continue;
          if (condition.Evaluate(presentation)) labels.Render(presentation);
        }
      }
      labels.Flush();
    }
  }

  if (pass == 1 && m_settings.m_bShowCoverageOutline && canvas) {
    const int blue = canvas->GetColorIndex("UINFB");
    for (auto& [cell, context] : m_state.contexts) {
      if (!cell->IsProductSpec200()) continue;
      for (const auto& ring : cell->coverage.rings) {
        std::vector<DevicePoint> points;
        for (const auto& point : ring.points) {
          const Cad::Point p = m_transform.Apply(point);
          const DevicePoint d{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)};
          if (!points.empty()) {
            const int64_t dx = d.x - points.back().x, dy = d.y - points.back().y;
            // Drops points within a squared distance of 8 of the last kept one: an offset of (2,
            // 2) goes, (3, 0) with 9 stays.
            if (dx * dx + dy * dy <= 8) continue;
          }
          points.push_back(d);
        }
        // The blue line is half as wide and drawn second, which leaves a black rim on both sides.
        canvas->DrawPolyline(points, black, 24, 96);
        canvas->DrawPolyline(points, blue, 12, 96);
      }
      renderer.SetDrawingContext(context);
      // The clip area excludes the coverage of these cells, so clipping is lifted while they draw
      // and restored for the next one.
      renderer.SetClip(false);
      for (const CPresentation& presentation : m_cache[cell])
        if (condition.Evaluate(presentation)) renderer.Render(presentation);
      renderer.SetClip(true);
    }
  }
  renderer.Flush();
}

// Draws the two limiting legs of each sector light at their full range. A light without a node, a
// range or both sector limits is skipped.
void CTabrin::CView::DrawSectorLegs(CRenderer& renderer, const S57::CCell& cell) {
  CCanvasBase* canvas = renderer.Canvas();
  if (!canvas) return;
  const int black = canvas->GetColorIndex("CHBLK");
  const double resolution = canvas->GetPixelsPerMillimetre();
  const uint32_t usage = static_cast<uint32_t>(IntegerOf(cell.Header(), kUsageCode).value_or(0));
  const auto band = m_state.bandAreas.find(usage);
  const Cad::CAreaSet& clip = band != m_state.bandAreas.end() ? band->second : m_viewArea;
  for (const auto& feature : cell.children) {
    if (feature->objectClass != kLightsClass) continue;
    const auto* light = dynamic_cast<const S57::CPoint*>(feature.get());
    if (!light || !light->node) continue;
    try {
      const Cad::Point world{light->node->x, light->node->y};
      const Cad::Point p = m_transform.Apply(world);
      // The device direction of north: the bearings turn with the view.
      const Cad::Point north = m_transform.Apply({world.x, world.y + 1e-4});
      // Angle of north clockwise from the top of the device: 0 when north is up, 90 degrees when
      // it points right.
      const double turn = std::atan2(north.x - p.x, -(north.y - p.y));
      const auto valnmr = NumberOf(feature->attributes, kValnmr);
      const auto sectr1 = NumberOf(feature->attributes, kSectr1);
      const auto sectr2 = NumberOf(feature->attributes, kSectr2);
      if (!valnmr || !sectr1 || !sectr2) continue;
      // Nautical miles to pixels: a range of 10 at 1:50000 with 4 pixels per millimetre is 18520
      // m, 370.4 mm on the chart and about 1482 pixels.
      const double length = *valnmr * 1852.0 / m_scale * 1000.0 * resolution;
      auto legEnd = [&](double bearing) {
        // Sector bearings are given from seaward towards the light, so the leg runs the opposite
        // way: bearing 090 is drawn to the west of the light.
        const double a = (bearing + 180.0) / kDegreesPerRadian + turn;
        return Cad::Point{p.x + length * std::sin(a), p.y - length * std::cos(a)};
      };
      // One polyline through the light, so both legs are clipped in a single cut.
      const std::vector<Cad::Point> legs = {legEnd(*sectr1), p, legEnd(*sectr2)};
      for (const auto& piece : CRenderer::CutPolyline(legs, clip)) {
        std::vector<DevicePoint> points;
        for (const auto& q : piece) points.push_back({static_cast<int32_t>(q.x), static_cast<int32_t>(q.y)});
        canvas->DrawDashedPolyline(points, DashStyleDashed, black, static_cast<float>(0.3 * resolution), 255);
      }
    } catch (const std::exception&) {
      // One light that cannot be drawn leaves the others.
    }
  }
}

// One Prepare serves both canvases. Transform and clip areas belong to the view, so both receive
// the same pixel coordinates.
void CTabrin::CView::DrawIntoTwoCanvases(CCanvasBase* a, CCanvasBase* b) {
  Prepare();
  {
    CRenderer renderer(a);
    if (a) a->Clear(a->GetColorIndex("NODTA"));
    for (int pass = 0; pass <= 5; ++pass) RunPass(renderer, pass);
  }
  {
    CRenderer renderer(b);
    for (int pass = 6; pass <= 9; ++pass) RunPass(renderer, pass);
  }
  ReleaseCells();
}

// Presentations and snapshots stay for the next draw; a cell that the budget unloads here loses
// its own through OnCellUnloading.
void CTabrin::CView::ReleaseCells() {
  m_contexts.clear();
  m_state.contexts.clear();
  m_state.selected.clear();
  m_state.bandAreas.clear();
  m_kernel->CellManager().EnforceBudget();
}

}  // namespace Vyk

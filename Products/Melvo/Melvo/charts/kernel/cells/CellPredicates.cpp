/*
 * Decides from a cell's compilation scale or usage value whether it is drawn, and holds the
 * process-wide settings that pick the rule. MakeCellPredicate maps the mode to a predicate; the
 * custom-scale one turns the display scale into a band and compares cells with it.
 */
#include "CellPredicates.h"

#include "CellHeader.h"

namespace Vyk {

bool CDrawCellByCompilationScale::Accept(const S57::CCell& cell) const {
  const float doubled = static_cast<float>(S57::CellCompilationScale(cell)) * 2.0f;
  return !(static_cast<float>(m_threshold) > doubled);
}

namespace DisplayManagers {

namespace {
std::unique_ptr<CQUsageSettings>& Slot() {
  static std::unique_ptr<CQUsageSettings> settings;
  return settings;
}
}  // namespace

CQUsageSettings::CQUsageSettings()
    : m_defaultBands{0, 30000, 120000, 350000, 1500000, 3000000}, m_customBands(m_defaultBands) {}

CQUsageSettings& CQUsageSettings::Instance() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<CQUsageSettings>();
  return *slot;
}

void CQUsageSettings::Release() { Slot().reset(); }

void CQUsageSettings::NotifyClients() {
  // Walks a copy, so a client may add or remove clients inside its callback without breaking the
  // loop.
  for (IUsageSettingsClient* client : std::vector<IUsageSettingsClient*>(m_clients)) client->UsageSettingsChanged();
}

uint32_t BandFromScale(const std::vector<int32_t>& bounds, uint32_t scale) {
  uint32_t band = 7;
  // Bounds must ascend, as the first one above scale ends the count. With the defaults, scale
  // 50000 passes 0 and 30000 and gives band 5.
  for (int32_t bound : bounds) {
    if (static_cast<int64_t>(bound) > static_cast<int64_t>(scale)) break;
    --band;
  }
  return band;
}

namespace Impl {

bool CDrawCellsOfUsage::Accept(const S57::CCell& cell) const {
  return static_cast<uint32_t>(S57::CellUsageValue(cell)) == m_usage;
}

void CDrawCellByCustomScale::SetScale(uint32_t scale) {
  // The band is fixed here, so changed settings take effect only at the next SetScale.
  m_band = BandFromScale(CQUsageSettings::Instance().ActiveBands(), scale);
}

bool CDrawCellByCustomScale::Accept(const S57::CCell& cell) const {
  const int32_t u = S57::CellUsageValue(cell);
  const int32_t v = (u >= 101 && u <= 109) ? std::min(u - 100, 6) : u;
  // A negative value turns huge as unsigned and is refused, while 0 passes at every band.
  if (v < 128) return static_cast<uint32_t>(v) <= m_band;
  // A stored 152 gives (152 - 128) / 10 = 2, its lowest band.
  return static_cast<uint32_t>((v - 128) / 10) <= m_band;
}

}  // namespace Impl

std::shared_ptr<CCellPredicate> MakeCellPredicate(const CQUsageSettings& settings, uint32_t scale) {
  switch (settings.Mode()) {
    case CQUsageSettings::ByCompilationScaleAndCoverage:
      return std::make_shared<CDrawCellByCompilationScaleAndCoverage>(scale);
    case CQUsageSettings::OneUsage:
      return std::make_shared<Impl::CDrawCellsOfUsage>(static_cast<uint32_t>(settings.Usage()));
    case CQUsageSettings::AllCells:
      return std::make_shared<CDrawAllCells>();
    default:
      return std::make_shared<Impl::CDrawCellByCustomScale>(scale);
  }
}

}  // namespace DisplayManagers
}  // namespace Vyk

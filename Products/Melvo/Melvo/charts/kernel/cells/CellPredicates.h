#pragma once
// Cell predicates: whether a view draws a cell at its display scale, decided from the cell's
// header values alone (no cell file is opened). The usage settings say, once for the process, how
// the chart views choose their predicate.
//
// The usage value of a cell (INTU, header 64004) comes in three stored forms: 1 to 6 the S-57
// usage bands; 101 to 109 band (value - 100); 128 and above a range of bands,
// 128 + 10 x lowest + highest. A usage or compilation scale that is absent or not an integer
// reads as 0.

#include <cstdint>
#include <memory>
#include <vector>

#include "Cell.h"

namespace Vyk {

class CCellPredicate {
 public:
  virtual ~CCellPredicate() = default;
  virtual bool Accept(const S57::CCell& cell) const = 0;
  // Whether the coverage of accepted cells hides the cells beneath them.
  virtual bool UsesCoverage() const { return false; }
  virtual void SetScale(uint32_t) {}
};

class CDrawAllCells : public CCellPredicate {
 public:
  bool Accept(const S57::CCell&) const override { return true; }
};

// Draws a cell when its compilation scale is at least half the display scale denominator.
class CDrawCellByCompilationScale : public CCellPredicate {
 public:
  explicit CDrawCellByCompilationScale(uint32_t threshold = 30000) : m_threshold(threshold) {}
  bool Accept(const S57::CCell& cell) const override;
  void SetScale(uint32_t scale) override { m_threshold = scale; }
  uint32_t Threshold() const { return m_threshold; }

 private:
  uint32_t m_threshold;
};

class CDrawCellByCompilationScaleAndCoverage : public CDrawCellByCompilationScale {
 public:
  using CDrawCellByCompilationScale::CDrawCellByCompilationScale;
  bool UsesCoverage() const override { return true; }
};

namespace DisplayManagers {

class IUsageSettingsClient {
 public:
  virtual ~IUsageSettingsClient() = default;
  virtual void UsageSettingsChanged() = 0;
};

// How the chart views choose their cells; one object for the process, made on first use.
class CQUsageSettings {
 public:
  enum Mode : int {
    ByScale = 0,
    ByCustomScale = 1,
    ByCompilationScaleAndCoverage = 2,
    OneUsage = 3,
    AllCells = 4,
  };

  CQUsageSettings();
  virtual ~CQUsageSettings() = default;

  static CQUsageSettings& Instance();
  static void Release();

  // Appends the client (a client added twice hears twice).
  void AddClient(IUsageSettingsClient* client) { m_clients.push_back(client); }
  void RemoveClient(IUsageSettingsClient* client) { std::erase(m_clients, client); }
  void NotifyClients();

  int Mode() const { return m_mode; }
  int Usage() const { return m_usage; }
  const std::vector<int32_t>& DefaultBands() const { return m_defaultBands; }
  const std::vector<int32_t>& CustomBands() const { return m_customBands; }
  // The bounds the custom-scale predicate reads: the custom ones in mode 1.
  const std::vector<int32_t>& ActiveBands() const { return m_mode == ByCustomScale ? m_customBands : m_defaultBands; }

  // For tests and a future settings page.
  void SetMode(int mode) { m_mode = mode; }
  void SetUsage(int usage) { m_usage = usage; }
  void SetCustomBands(std::vector<int32_t> bands) { m_customBands = std::move(bands); }

 private:
  int m_mode = ByScale;
  int m_usage = 0;
  std::vector<int32_t> m_defaultBands;
  std::vector<int32_t> m_customBands;
  std::vector<IUsageSettingsClient*> m_clients;
};

// The finest usage band drawn at 1:scale: 7 less the number of leading bounds not above scale.
uint32_t BandFromScale(const std::vector<int32_t>& bounds, uint32_t scale);

namespace Impl {

class CDrawCellsOfUsage : public CCellPredicate {
 public:
  explicit CDrawCellsOfUsage(uint32_t usage) : m_usage(usage) {}
  bool Accept(const S57::CCell& cell) const override;

 private:
  uint32_t m_usage;
};

// Draws a cell when its (lowest) band is not finer than the band the display scale allows.
class CDrawCellByCustomScale : public CCellPredicate {
 public:
  explicit CDrawCellByCustomScale(uint32_t scale) { SetScale(scale); }
  bool Accept(const S57::CCell& cell) const override;
  void SetScale(uint32_t scale) override;
  uint32_t Band() const { return m_band; }

 private:
  uint32_t m_band = 7;
};

}  // namespace Impl

// The predicate a view gets from the settings' mode, at the view's scale denominator.
std::shared_ptr<CCellPredicate> MakeCellPredicate(const CQUsageSettings& settings, uint32_t scale);

}  // namespace DisplayManagers
}  // namespace Vyk

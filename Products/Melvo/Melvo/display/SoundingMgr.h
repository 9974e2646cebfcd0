#pragma once
// The spot-sounding layer of the 2-D views: the depths of the survey's spot soundings written as
// small haloed labels over the views at large scales. The soundings, their positions and their
// label texts belong to the survey document, which hands them over through a source.

#include <cstddef>
#include <cstdint>
#include <string>

#include "DisplayManagers.h"

namespace Vyk {

// One spot sounding as the layer reads it: grid position, depth and flags (0x1000 golden;
// 0x400, 0x800 and 0x2000 its class).
struct sSpotLabelSounding {
  double x = 0.0;
  double y = 0.0;
  float z = 0.0f;
  uint16_t flags = 0;
};

// What the document gives the layer: its spot soundings in order, the conversion of a grid
// position to latitude and longitude, and the label text of a sounding.
class ISpotSoundingSource {
 public:
  virtual ~ISpotSoundingSource() = default;
  virtual std::size_t SpotCount() const = 0;
  virtual sSpotLabelSounding Spot(std::size_t index) const = 0;
  // False, outputs untouched, when the position cannot be converted.
  virtual bool GridToGeographic(double x, double y, double& latitude, double& longitude) const = 0;
  virtual std::string SpotLabel(float z, uint16_t flags) const = 0;
};

// Keeps no level and draws at level 18 whatever it is given, into the composed frame, so the
// labels are redrawn on every paint.
class CSoundingMgr : public DisplayManagers::CBaseManager {
 public:
  static constexpr int32_t kLevel = 18;
  static constexpr uint16_t kGolden = 0x1000;
  static constexpr uint32_t kGoldenColour = 0xFFFFFF00;
  static constexpr uint32_t kPlainColour = 0xFFFFFFFF;
  static constexpr uint32_t kHaloColour = 0xFF000000;

  // Labels of the source's soundings: classified ones up to the plain scale limit, golden ones
  // up to the golden limit; those whose device point lies outside the view's device rectangle
  // are left out.
  void Draw(DisplayManagers::CViewport& viewport, int level) override;
  const char* KindName() const override { return "sounding"; }

  // The source (not owned; null draws nothing); the document sets itself.
  void SetSource(const ISpotSoundingSource* source) { m_source = source; }
  const ISpotSoundingSource* Source() const { return m_source; }

  bool shown = true;
  double plainScaleLimit = 40000.0;
  double goldenScaleLimit = 80000.0;

 private:
  const ISpotSoundingSource* m_source = nullptr;
};

}  // namespace Vyk

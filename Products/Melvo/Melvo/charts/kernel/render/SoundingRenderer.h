#pragma once
// Sounding renderers: one depth figure at a device point. The vector renderer composes the
// figure from the S-52 sounding symbols of the presentation library, one symbol per digit chosen
// by its value and place, from the shallow set (SOUNDS, not deeper than the safety depth) or the
// deep set (SOUNDG), with SOUNDSA1 in front of a drying height.

#include <array>
#include <cstdint>

#include "CanvasBase.h"
#include "PresentationLibrary.h"

namespace Vyk {

class CSoundingRendererBase {
 public:
  virtual ~CSoundingRendererBase() = default;
  virtual void DrawSounding(DevicePoint at, float depth) = 0;
  // Not owned; nothing is drawn while it is null.
  void SetCanvas(CCanvasBase* canvas) { m_canvas = canvas; }
  CCanvasBase* Canvas() const { return m_canvas; }

 protected:
  CCanvasBase* m_canvas = nullptr;
};

class CSoundingVectorRenderer : public CSoundingRendererBase {
 public:
  // Entries 0-59: SOUNDS00-SOUNDS59, 60-119: SOUNDG00-SOUNDG59, 120: SOUNDSA1; a symbol the
  // table lacks is replaced by QUESMRK1. The table's bad_index ("QUESMRK1") when even that is
  // missing.
  CSoundingVectorRenderer(const CPresentationLibrary::VectorTable& symbols, float safetyDepth);

  // True when every sounding symbol is in the table.
  bool IsComplete() const;
  void SetSafetyDepth(float depth) { m_safetyDepth = depth; }
  float SafetyDepth() const { return m_safetyDepth; }
  int32_t Entry(std::size_t index) const { return m_symbols.at(index); }

  // Every symbol with DrawSymbol at the point, alpha 255. A depth that is not a number or whose
  // whole metres do not fit 32 bits draws nothing.
  void DrawSounding(DevicePoint at, float depth) override;

 private:
  std::array<int32_t, 121> m_symbols{};
  float m_safetyDepth;
  int32_t m_missing;
};

}  // namespace Vyk

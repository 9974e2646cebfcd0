#pragma once
// For tests and benchmarks: a cell drawn without the look-up rules. Each feature gets one
// presentation of one instruction kind fitting its geometry (a fill and boundary line for an
// area, a line for a line, a symbol for a point, one sounding instruction per sounding), and a
// transform that fits the cell's nodes into a view of the given size.

#include <algorithm>
#include <functional>
#include <vector>

#include "Cell.h"
#include "KernelTransforms.h"
#include "Presentation.h"

namespace Vyk::Test {

inline void ForEachFeature(const S57::CCollection& collection, const std::function<void(const S57::CFeature&)>& visit) {
  for (const auto& child : collection.children) {
    if (const auto* inner = dynamic_cast<const S57::CCollection*>(child.get()))
      ForEachFeature(*inner, visit);
    else
      visit(*child);
  }
}

inline std::vector<CPresentation> SimplePresentations(const S57::CCell& cell) {
  std::vector<CPresentation> presentations;
  ForEachFeature(cell, [&](const S57::CFeature& feature) {
    CPresentation presentation(&feature);
    presentation.displayPriority = 5;
    if (const auto* point = dynamic_cast<const S57::CPoint*>(&feature)) {
      if (point->objectClass == 129 && point->node) {
        for (const auto& sounding : point->node->soundings)
          presentation.instructions.push_back(CSoundingInstruction{sounding.depth, 3, true});
      } else {
        presentation.instructions.push_back(CSymbolInstruction{true, 1, 0, 0.0f, "SYMBOL"});
        CTextInstruction text;
        text.text = "P" + std::to_string(feature.recordId);
        text.bodySize = 10;
        text.alpha = 255;
        presentation.instructions.push_back(text);
      }
      presentation.displayPriority = 6;
    } else if (dynamic_cast<const S57::CLine*>(&feature)) {
      presentation.instructions.emplace_back(std::in_place_index<InstructionLine>);
      std::get<CLineInstruction>(presentation.instructions.back()).segments.emplace_back(LineSolid, 2, 1, 255);
      CTextInstruction text;
      text.text = "L" + std::to_string(feature.recordId);
      text.bodySize = 10;
      text.alpha = 255;
      text.spacing = 0x80;
      presentation.instructions.push_back(text);
      presentation.displayPriority = 4;
    } else if (dynamic_cast<const S57::CArea*>(&feature)) {
      presentation.instructions.push_back(CFillInstruction{static_cast<int32_t>(feature.objectClass % 20), 255});
      presentation.instructions.emplace_back(std::in_place_index<InstructionLine>);
      std::get<CLineInstruction>(presentation.instructions.back()).segments.emplace_back(LineSolid, 1, 1, 255);
      presentation.displayPriority = static_cast<int16_t>(feature.objectClass == 42 ? 1 : 3);
    }
    if (!presentation.instructions.empty()) presentations.push_back(std::move(presentation));
  });
  return presentations;
}

// Fits the nodes' extent into width x height pixels, north up.
inline C2DTransform FitTransform(const S57::CCell& cell, double width, double height) {
  double xMin = 1e300, yMin = 1e300, xMax = -1e300, yMax = -1e300;
  auto extend = [&](double x, double y) {
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
  };
  for (const auto& [id, node] : cell.connectedNodes) extend(node.x, node.y);
  for (const auto& [id, node] : cell.isolatedNodes) extend(node.x, node.y);
  C2DTransform transform;
  if (xMin > xMax) return transform;
  const double scale = std::min(width / std::max(xMax - xMin, 1e-9), height / std::max(yMax - yMin, 1e-9));
  transform.SetScale(scale, -scale);
  transform.SetWorldOrigin((xMin + xMax) / 2, (yMin + yMax) / 2);
  transform.SetDeviceOrigin(width / 2, height / 2);
  transform.UpdateMatrix();
  return transform;
}

}  // namespace Vyk::Test

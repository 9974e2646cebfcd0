#include "PresentationLibrary.h"

#include <algorithm>

namespace Vyk {

void CPresentationLibrary::LinkReferences() {
  // Every missing callee first: creating one moves the symbol table's entries, so no link is
  // taken before the table is complete.
  for (VectorTable* table : {&patterns, &lineStyles, &symbols}) {
    std::vector<std::string> missing;
    for (const auto& entry : *table)
      for (const CVectorElement& element : entry.second.elements)
        if (!element.symbolName.empty() && symbols.FindNode(element.symbolName) == symbols.end())
          missing.push_back(element.symbolName);
    for (const std::string& name : missing) symbols.GetOrInsert(name);
  }
  LinkTable(patterns);
  LinkTable(lineStyles);
  LinkTable(symbols);
}

void CPresentationLibrary::LinkTable(VectorTable& table) {
  for (auto& entry : table)
    for (CVectorElement& element : entry.second.elements)
      element.symbol = element.symbolName.empty() ? nullptr : &symbols.Get(element.symbolName);
  for (auto& entry : table) ExtendExtent(entry.second);
}

void CPresentationLibrary::ExtendExtent(CVectorlet& definition) {
  std::vector<const CVectorlet*> active;
  ExtendExtent(definition, active);
}

void CPresentationLibrary::ExtendExtent(CVectorlet& definition, std::vector<const CVectorlet*>& active) {
  active.push_back(&definition);
  float w = definition.width;
  float h = definition.height;
  for (const CVectorElement& element : definition.elements) {
    if (!element.symbol) continue;
    auto* callee = const_cast<CVectorlet*>(element.symbol);
    if (std::find(active.begin(), active.end(), callee) == active.end()) ExtendExtent(*callee, active);
    if (callee == &definition) continue;
    const float x = element.points.empty() ? 0.0f : element.points.front().first;
    const float y = element.points.empty() ? 0.0f : element.points.front().second;
    if (callee->width + x > w) w = callee->width + x;
    if (callee->height + y > h) h = callee->height + y;
  }
  definition.width = w;
  definition.height = h;
  active.pop_back();
}

}  // namespace Vyk

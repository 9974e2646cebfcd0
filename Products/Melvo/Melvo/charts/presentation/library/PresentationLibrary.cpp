#include "PresentationLibrary.h"

#include <algorithm>

#include "Notifier.h"

namespace Vyk {

namespace {

// Adds an empty symbol for every name the table calls that the symbol table lacks. Names are
// gathered before any is added: an insertion moves the symbol table's entries, which may be the
// very table being walked.
void AddMissingCallees(const CPresentationLibrary::VectorTable& table, CPresentationLibrary::VectorTable& symbols) {
  std::vector<std::string> missing;
  for (const auto& entry : table)
    for (const CVectorElement& element : entry.second.elements)
      if (!element.symbolName.empty() && symbols.FindNode(element.symbolName) == symbols.end())
        missing.push_back(element.symbolName);
  for (const std::string& name : missing) symbols.GetOrInsert(name);
}

}  // namespace

void CPresentationLibrary::LinkReferences() {
  // Every missing callee first: creating one moves the symbol table's entries, so no link is
  // taken before the table is complete. Then every table is bound before any is measured, so a
  // line style or pattern that calls a symbol which itself calls symbols is measured over the
  // whole chain in one run.
  for (VectorTable* table : {&patterns, &lineStyles, &symbols}) AddMissingCallees(*table, symbols);
  for (VectorTable* table : {&patterns, &lineStyles, &symbols}) BindCalls(*table);
  for (VectorTable* table : {&patterns, &lineStyles, &symbols})
    for (auto& entry : *table) ExtendExtent(entry.second);
}

void CPresentationLibrary::LinkTable(VectorTable& table) {
  AddMissingCallees(table, symbols);
  BindCalls(table);
  for (auto& entry : table) ExtendExtent(entry.second);
}

void CPresentationLibrary::BindCalls(VectorTable& table) {
  for (auto& entry : table)
    for (CVectorElement& element : entry.second.elements)
      element.symbol = element.symbolName.empty() ? nullptr : &symbols.Get(element.symbolName);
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
    if (std::find(active.begin(), active.end(), callee) != active.end()) {
      // The call leads back into a definition still being measured: no finite measure, so the
      // call adds nothing.
      NotifyWarning("TABRIN_SYMBOL_CALL_CYCLE", element.symbolName);
      continue;
    }
    ExtendExtent(*callee, active);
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

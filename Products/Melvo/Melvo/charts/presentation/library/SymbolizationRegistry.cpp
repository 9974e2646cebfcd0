/*
 * Keeps the conditional symbology procedures by name together with the drawing context they read.
 * Setting the library, the cell or the settings stores the pointer first and runs the init
 * callbacks last, so a callback sees the new state. Rules hold procedures by position in a sorted
 * map, so registering a new name after rules are resolved can shift the positions they hold.
 */
#include "SymbolizationRegistry.h"

#include <algorithm>

#include "PresentationLibrary.h"

namespace Vyk {

SymbolizationRegistry& SymbolizationRegistry::Instance() {
  static SymbolizationRegistry* registry = new SymbolizationRegistry();  // lives until exit
  return *registry;
}

void SymbolizationRegistry::Reset() {
  procedures.clear();
  colourIndices.fill(0);
  initCallbacks.clear();
  currentCell = nullptr;
  presentationLibrary = nullptr;
  settings = nullptr;
  cells.clear();
}

void SymbolizationRegistry::Register(const std::string& name, SymbolizationProcedure procedure) {
  procedures.GetOrInsert(name) = procedure;
}

void SymbolizationRegistry::Call(int index, const S57::CFeature& feature, CPresentation& presentation) const {
  // A slot may hold no procedure, since ProcedureSlot inserts an empty one for a missing name;
  // such a call leaves the presentation as it is.
  const SymbolizationProcedure procedure = procedures[index];
  if (procedure) procedure(feature, presentation);
}

void SymbolizationRegistry::AddInitCallback(SymbolizationInitCallback callback) {
  if (std::find(initCallbacks.begin(), initCallbacks.end(), callback) == initCallbacks.end())
    initCallbacks.push_back(callback);
}

void SymbolizationRegistry::SetPresentationLibrary(const CPresentationLibrary* library) {
  presentationLibrary = library;
  const CPalette* first = library && !library->palettes.empty() ? &library->palettes[0] : nullptr;
  for (int token = 0; token < ColourTokenCount; ++token) {
    int32_t index = 0;
    if (first) {
      const auto it = first->FindNode(std::string(ColourTokens[static_cast<std::size_t>(token)]));
      // Index 0 is also what a missing token gets, so a reader cannot tell the two apart.
      if (it != first->end()) index = static_cast<int32_t>(it - first->begin());
    }
    colourIndices[static_cast<std::size_t>(token)] = index;
  }
  RunInitCallbacks();
}

void SymbolizationRegistry::SetCurrentCell(const S57::CCell* cell) {
  currentCell = cell;
  RunInitCallbacks();
}

void SymbolizationRegistry::SetSettings(const PresentationSettings* value) {
  settings = value;
  RunInitCallbacks();
}

void SymbolizationRegistry::RunInitCallbacks() const {
  // A callback may add callbacks; walk by position.
  for (std::size_t i = 0; i < initCallbacks.size(); ++i) initCallbacks[i]();
}

}  // namespace Vyk

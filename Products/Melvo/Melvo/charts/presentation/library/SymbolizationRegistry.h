#pragma once
// The one process-wide registry of the conditional symbology: the procedures by name, and the
// context of the drawing in progress that they read (the presentation library, the palette
// index of every S-52 colour token, the view's settings, the cell being drawn, the other cells
// on display). The procedure sets register themselves at kernel start-up; the library readers
// resolve the rules' procedure names against it; the look-up calls the procedures by position.
// Used on the user-interface thread only; no lock.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Colour.h"
#include "IndexableMap.h"
#include "Presentation.h"

namespace Vyk::S57 {
class CCell;
}  // namespace Vyk::S57

namespace Vyk {

class CPresentationLibrary;
class CKernelSettings;
using PresentationSettings = CKernelSettings;

using SymbolizationProcedure = void (*)(const S57::CFeature& feature, CPresentation& presentation);
using SymbolizationInitCallback = void (*)();

class SymbolizationRegistry {
 public:
  // One entry per colour token, in token order, plus one never written.
  static constexpr int ColourIndexCount = ColourTokenCount + 1;
  using ColourIndices = std::array<int32_t, ColourIndexCount>;

  // The registry, created empty on first use and kept until exit. Both accessors return it.
  static SymbolizationRegistry& Instance();
  static SymbolizationRegistry& InstanceForRegistration() { return Instance(); }

  // For tests: empties the registry in place. The colour indices keep their address (the
  // procedure sets hold it) and return to 0.
  void Reset();

  // Registers (or replaces) the procedure of that name. Names compare byte by byte.
  void Register(const std::string& name, SymbolizationProcedure procedure);
  // The procedure stored under the name; an entry with no procedure is inserted at its ordered
  // place when the name is missing. The registrations assign through it.
  SymbolizationProcedure& ProcedureSlot(const std::string& name) { return procedures.GetOrInsert(name); }
  // The position of a registered name; CIndexableMap<SymbolizationProcedure>::bad_index else.
  int IndexOf(const std::string& name) const { return procedures.IndexOf(name); }
  // Calls the procedure at that position (std::out_of_range for a position beyond the map).
  void Call(int index, const S57::CFeature& feature, CPresentation& presentation) const;

  // Appends the callback unless it is already there.
  void AddInitCallback(SymbolizationInitCallback callback);

  // Stores the library, resolves every colour token against its first palette (0 for a token
  // that palette lacks; every index 0 when it has no palette), then runs the init callbacks.
  void SetPresentationLibrary(const CPresentationLibrary* library);
  // Store, then run the init callbacks.
  void SetCurrentCell(const S57::CCell* cell);
  void SetSettings(const PresentationSettings* settings);

  const CPresentationLibrary* PresentationLibrary() const { return presentationLibrary; }
  const S57::CCell* CurrentCell() const { return currentCell; }
  const PresentationSettings* Settings() const { return settings; }
  const ColourIndices& ColourIndexTable() const { return colourIndices; }
  // The palette index of the token at position token (0..62).
  int32_t ColourIndex(int token) const { return colourIndices.at(static_cast<std::size_t>(token)); }

  CIndexableMap<SymbolizationProcedure> procedures;
  ColourIndices colourIndices{};
  std::vector<SymbolizationInitCallback> initCallbacks;
  const S57::CCell* currentCell = nullptr;
  const CPresentationLibrary* presentationLibrary = nullptr;
  const PresentationSettings* settings = nullptr;
  std::vector<const S57::CCell*> cells;  // assigned whole by the kernel; runs no callbacks

 private:
  SymbolizationRegistry() = default;
  void RunInitCallbacks() const;
};

}  // namespace Vyk

/*
 * Loads the DNC symbology and turns DNC features into drawing instructions. LoadDncSymbology
 * registers the light procedure, then reads value texts, symbols and rules; DncSymbolizer later
 * picks the rules for a feature's geometry and class and joins what they build. LIGHTDNC draws
 * through EmitDncSymbol, which needs the library pointer that DncInitCallback caches and adds
 * nothing before that. Rules refer to procedures by position, so a registration must be followed
 * by a remap against the names taken before it.
 */
#include "DncSymbolization.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "DncCodes.h"
#include "DncErrors.h"
#include "GeoSymTable.h"
#include "FileException.h"
#include "Features.h"
#include "GeoSymSymbol.h"
#include "IHOReader.h"
#include "Notifier.h"
#include "SymbolizationRegistry.h"

namespace Vyk {

namespace {

// Both pointers are borrowed from the registry and null until DncInitCallback has run.
struct DncProcedureSet {
  const CPresentationLibrary* library = nullptr;
  const PresentationSettings* settings = nullptr;
};

// A function-local static is built on first use, so the set does not depend on the initialisation
// order of other files.
DncProcedureSet& ProcedureSet() {
  static DncProcedureSet set;
  return set;
}

// Turns a name into its position, or -1. The position holds only until the next insertion into the
// table, which may shift it.
template <class Table>
int32_t IndexIn(const Table& table, const std::string& name) {
  const auto it = table.FindNode(name);
  return it == table.end() ? -1 : static_cast<int32_t>(it - table.begin());
}

}  // namespace

// Filling the slot can insert a name and move the procedures behind it. Take
// RegisteredProcedureNames before the call and remap the rules after it, as LoadDncSymbology does.
void RegisterDncSymbolization() {
  NotifyKernelEvent("REGISTER_DNC_SYMBOLIZATION");
  SymbolizationRegistry& registry = SymbolizationRegistry::InstanceForRegistration();
  registry.ProcedureSlot("LIGHTDNC") = LIGHTDNC;
  registry.AddInitCallback(DncInitCallback);
}

// Copies the pointers as they are now; a library set in the registry later is seen only when this
// runs again.
void DncInitCallback() {
  const SymbolizationRegistry& registry = SymbolizationRegistry::Instance();
  ProcedureSet().library = registry.PresentationLibrary();
  ProcedureSet().settings = registry.Settings();
}

// The index alone is ambiguous: isVector tells whether it counts in the vector or the raster
// table. Position 0 is a valid hit, hence the tests for >= 0.
bool EmitDncSymbol(CPresentation& presentation, const std::string& name, float rotation) {
  const CPresentationLibrary* library = ProcedureSet().library;
  if (!library) return false;
  CSymbolInstruction symbol;
  if (const int32_t v = IndexIn(library->symbols, name); v >= 0) {
    symbol.isVector = true;
    symbol.index = v;
    symbol.rotation = rotation;
    symbol.name = name;
  } else if (const int32_t r = IndexIn(library->rasters, name); r >= 0) {
    symbol.isVector = false;
    symbol.index = r;
    symbol.rotation = rotation;
    symbol.name = name;
  } else if (const int32_t q = IndexIn(library->symbols, "QUESMRK1"); q >= 0) {
    symbol.isVector = true;
    symbol.index = q;
    symbol.name = "QUESMRK1";
  } else {
    return false;
  }
  presentation.instructions.emplace_back(symbol);
  return true;
}

// The colour only has to be present as a non-empty text; the category alone picks the symbol.
// Category 19 gives "0503", 7 falls to the default "0500", and 99 draws nothing. A value held in
// another type makes get_if return null and also ends without a symbol.
void LIGHTDNC(const S57::CFeature& feature, CPresentation& presentation) {
  try {
    const auto& attributes = feature.attributes;
    const auto colour = attributes.find(DncAttributeCol);
    if (colour == attributes.end()) return;
    const auto* text = std::get_if<std::string>(&colour->second);
    if (!text || text->empty()) return;
    const auto category = attributes.find(DncAttributeCcc);
    if (category == attributes.end()) return;
    const auto* ccc = std::get_if<int32_t>(&category->second);
    if (!ccc || *ccc < 0 || *ccc > 98) return;
    const char* name = "0500";
    switch (*ccc) {
      case 5: name = "0502"; break;
      case 12: name = "0501"; break;
      case 15: case 19: name = "0503"; break;
      default: break;
    }
    EmitDncSymbol(presentation, name, 0);
  } catch (...) {
    // A procedure never fails the symbolisation.
  }
}

// Compares exact types, so a class derived from one of the three would count as GeometryOther.
int32_t DncGeometryKind(const S57::CFeature& feature) {
  const std::type_info& type = feature.Type();
  if (type == typeid(S57::CPoint)) return GeometryPoint;
  if (type == typeid(S57::CLine)) return GeometryLine;
  if (type == typeid(S57::CArea)) return GeometryArea;
  return GeometryOther;
}

CPresentation DncSymbolizer::operator()(const S57::CFeature& feature) const {
  CPresentation presentation(&feature);
  if (!rules) return presentation;
  const auto list = rules->find({DncGeometryKind(feature), static_cast<int32_t>(feature.objectClass)});
  if (list == rules->end()) return presentation;
  for (const GeoSymRule& rule : list->second) {
    // A rule without a style cannot be excluded. The style is tested first, which spares
    // evaluating the condition of an excluded rule.
    if (rule.style && excludedStyles.count(rule.style->name)) continue;
    if (!match::evaluate(rule.condition, feature)) continue;
    // The GeoSym rule is wrapped as a lookup rule so that the shared builder can run its
    // instructions and procedures.
    CLookupRule lookup;
    lookup.presentation = rule.presentation;
    lookup.procedures = rule.procedures;
    CPresentation built = BuildPresentationFromRule(lookup, feature);
    // Until an instruction exists, each built presentation replaces the whole result, display
    // parameters included. If three matching rules yield 0, 2 and 1 instructions, the second
    // supplies the parameters and the third only appends, giving 3.
    if (presentation.instructions.empty()) {
      presentation = std::move(built);
      presentation.feature = &feature;
    } else {
      for (CInstruction& instruction : built.instructions) presentation.instructions.push_back(std::move(instruction));
    }
  }
  return presentation;
}

// Returns copies, since the list must outlive the insertion it is compared with.
std::vector<std::string> RegisteredProcedureNames() {
  std::vector<std::string> names;
  for (const auto& entry : SymbolizationRegistry::Instance().procedures) names.push_back(entry.first);
  return names;
}

namespace {

// Goes from old position to name to new position. If LIGHTDNC lands at position 4, a stored 4
// becomes 5 and a stored 3 stays. Run it once per insertion: a second pass with the same old names
// would read new positions as old ones. A name no longer registered gives -1, which later passes
// skip.
void Remap(std::vector<int>& procedures, const std::vector<std::string>& namesBefore) {
  const auto& registered = SymbolizationRegistry::Instance().procedures;
  for (int& index : procedures) {
    if (index < 0 || static_cast<std::size_t>(index) >= namesBefore.size()) continue;
    index = IndexIn(registered, namesBefore[static_cast<std::size_t>(index)]);
  }
}

}  // namespace

void RemapProcedurePositions(CLookupTables& tables, const std::vector<std::string>& namesBefore) {
  for (auto& [key, rules] : tables.Tables())
    for (CLookupRule& rule : rules) Remap(rule.procedures, namesBefore);
}

void RemapProcedurePositions(GeoSymRuleMap& rules, const std::vector<std::string>& namesBefore) {
  for (auto& [key, list] : rules)
    for (GeoSymRule& rule : list) Remap(rule.procedures, namesBefore);
}

bool LoadDncSymbology(const std::string& folder, CPresentationLibrary& library, CLookupTables& s52Tables,
                      GeoSymRuleMap& rules) {
  namespace fs = std::filesystem;
  std::error_code error;
  // A missing folder returns here, before anything is registered or changed.
  if (!fs::is_directory(folder, error)) return false;
  // Follows the file being read, so that a handler whose exception carries no file name can still
  // report one.
  std::string current = folder;
  bool ok = true;
  try {
    // The names must be taken before the registration; afterwards the old positions could no
    // longer be translated.
    const std::vector<std::string> namesBefore = RegisteredProcedureNames();
    RegisterDncSymbolization();
    RemapProcedurePositions(s52Tables, namesBefore);
    RemapProcedurePositions(rules, namesBefore);

    current = (fs::path(folder) / "TEXTABBR.TXT").string();
    ReadTextAbbreviations(current);

    const fs::path symbolFolder = fs::path(folder) / "CTEXT";
    // A folder without "CTEXT" is accepted, and loading goes on with the rules.
    if (fs::is_directory(symbolFolder, error)) {
      const CPalette empty;
      const CPalette& palette = library.palettes.empty() ? empty : library.palettes[0];
      std::vector<fs::path> files;
      for (const auto& entry : fs::directory_iterator(symbolFolder)) files.push_back(entry.path());
      // Directory order is unspecified. Sorting fixes which file wins when two share a stem: the
      // later one replaces the earlier.
      std::sort(files.begin(), files.end());
      for (const fs::path& file : files) {
        current = file.string();
        // The file name without its extension is the symbol's name, and an existing symbol of that
        // name is replaced. The right side is evaluated first, so a file that fails to read adds
        // no empty entry.
        library.symbols.GetOrInsert(file.stem().string()) = ReadGeoSymSymbol(current, palette);
      }
    }
    current = folder;
    library.LinkReferences();

    // A symbol that refers to another takes a copy of its drawing, first point at the origin.
    for (auto& [name, symbol] : library.symbols) {
      if (symbol.elements.empty() || symbol.elements.front().kind != ElementSymbolCall) continue;
      const auto target = library.symbols.FindNode(symbol.elements.front().symbolName);
      // An unknown target or a reference to itself leaves the symbol as it is.
      if (target == library.symbols.end() || &target->second == &symbol) continue;
      std::vector<CVectorElement> drawing = target->second.elements;
      if (!drawing.empty() && drawing.front().kind == ElementPolyline && !drawing.front().points.empty()) {
        // Taken by value because the loop changes this very point. With a first point of (30, 40),
        // the point (35, 42) becomes (5, 2).
        const auto origin = drawing.front().points.front();
        for (CVectorElement& element : drawing)
          for (auto& point : element.points) {
            point.first -= origin.first;
            point.second -= origin.second;
          }
      }
      symbol.elements = std::move(drawing);
    }

    current = folder;
    ReadGeoSymRules(folder, library, rules, "dnc");
  } catch (const File::Exception& e) {
    NotifyError(TABRIN_DNC_ERROR, e.fileName(), e.what());
    ok = false;
  } catch (const DncConversionError& e) {
    NotifyError(TABRIN_DNC_ERROR, e.fileName(), e.what());
    ok = false;
  } catch (const DncTableError& e) {
    NotifyError(TABRIN_DNC_ERROR, e.fileName(), e.what());
    ok = false;
  } catch (const Db::RowDef::index_out_of_range& e) {
    // The missing column is known either by number or by name; the message shows whichever is set.
    const std::string which = e.position ? "column " + std::to_string(*e.position) : "column \"" + e.name + "\"";
    NotifyError(TABRIN_DNC_ERROR, e.fileName.empty() ? current : e.fileName, std::string(e.what()) + ": " + which);
    ok = false;
  } catch (const std::exception& e) {
    // Must stay the last handler: the types above derive from std::exception and would lose their
    // own file names here.
    NotifyError(TABRIN_DNC_ERROR, current, e.what());
    ok = false;
  }
  // The symbols added above moved the library's tables: bind the symbol calls again and place
  // every rule on its names, the S-52 rules as well as the GeoSym ones.
  library.LinkReferences();
  // Runs after a failure too, since symbols read before it stay in the library and have already
  // shifted positions.
  CIHOReader(library, s52Tables).ResolveRules();
  ResolveGeoSymRules(rules, library);
  return ok;
}

}  // namespace Vyk

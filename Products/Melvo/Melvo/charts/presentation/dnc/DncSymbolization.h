#pragma once
// The DNC symbolisation: the DNC procedure set (LIGHTDNC, the light flares), the symboliser
// that builds a DNC feature's presentation from the GeoSym rules, and the loading of the DNC
// symbology that the kernel runs on its first DNC cell.

#include <set>
#include <string>
#include <vector>

#include "GeoSymRules.h"
#include "LookupTables.h"
#include "PresentationLibrary.h"

namespace Vyk {

// Kind 3: the file that failed and the error text. Posted when loading the DNC symbology fails.
inline constexpr char TABRIN_DNC_ERROR[] = "TABRIN_DNC_ERROR";

// Posts "REGISTER_DNC_SYMBOLIZATION" (kind 1), registers LIGHTDNC and adds DncInitCallback to
// the registry's init callbacks (once).
void RegisterDncSymbolization();
// Caches the registry's presentation library and settings for the procedure set.
void DncInitCallback();
// The light flare of a DNC light: col (70012) a non-empty text and ccc (70009) from 0 to 98.
void LIGHTDNC(const S57::CFeature& feature, CPresentation& presentation);
// Appends the symbol of that name (vector first, then raster; else "QUESMRK1" unrotated; when
// that is missing too, nothing) from the cached library. True when an instruction was added.
bool EmitDncSymbol(CPresentation& presentation, const std::string& name, float rotation);

// The presentation of a DNC feature from the GeoSym rules of its geometry and class: every
// matching rule adds its instructions; the display parameters come from the first matching
// rule that yields an instruction.
class DncSymbolizer {
 public:
  DncSymbolizer(const GeoSymRuleMap* rules_, std::set<std::string> excludedStyles_)
      : rules(rules_), excludedStyles(std::move(excludedStyles_)) {}
  CPresentation operator()(const S57::CFeature& feature) const;

  const GeoSymRuleMap* rules = nullptr;  // not owned
  std::set<std::string> excludedStyles;
};

// The geometry kind of a feature's class: point, line, area, or GeometryOther.
int32_t DncGeometryKind(const S57::CFeature& feature);

// After a procedure was inserted into the registry, the registry positions that rules hold
// shift; this puts every rule's procedure positions back on the names they had, given the
// procedure names by position before the insertion.
void RemapProcedurePositions(CLookupTables& tables, const std::vector<std::string>& namesBefore);
void RemapProcedurePositions(GeoSymRuleMap& rules, const std::vector<std::string>& namesBefore);
// The registry's procedure names by position.
std::vector<std::string> RegisteredProcedureNames();

// Loads the DNC symbology of folder once: registers the procedure set, reads "TEXTABBR.TXT",
// the symbols of "CTEXT" into the library's vector symbols (a symbol that refers to another
// takes a copy of its drawing, moved so that its first point is the origin), the GeoSym rules
// under the display style "dnc", and links the library. Because new symbols and procedures
// shift the positions the rules hold, every S-52 rule of s52Tables and every GeoSym rule is
// placed again by name afterwards; presentations built before (the views' caches) must be
// built again. Returns false after a failure, which is posted as TABRIN_DNC_ERROR (kind 3)
// with the file and the error text; what was read before the failure stays.
bool LoadDncSymbology(const std::string& folder, CPresentationLibrary& library, CLookupTables& s52Tables,
                      GeoSymRuleMap& rules);

}  // namespace Vyk

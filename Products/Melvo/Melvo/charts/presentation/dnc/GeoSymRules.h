#pragma once
// The GeoSym symbol rules: every row of the symbol table "dncsym.txt" of the DNC folder becomes
// a rule (a presentation template, an attribute condition and a display style), filed by
// geometry kind and DNC feature code, where the DNC symboliser finds them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LookupTables.h"
#include "MatchExpression.h"
#include "PresentationLibrary.h"

namespace Vyk {

enum GeometryKind : int32_t {
  GeometryPoint = 1,
  GeometryLine = 2,
  GeometryArea = 3,
  GeometryOther = 255,  // collections and any other class: no rules
};

class GeoSymRule {
 public:
  GeoSymRule() = default;
  GeoSymRule(const DisplayStyle* style_, std::unique_ptr<match::base> condition_, CPresentation presentation_,
             std::vector<int> procedures_)
      : style(style_), condition(std::move(condition_)), presentation(std::move(presentation_)),
        procedures(std::move(procedures_)) {}
  // Copies clone the condition.
  GeoSymRule(const GeoSymRule& other)
      : style(other.style), condition(other.condition ? other.condition->clone() : nullptr),
        presentation(other.presentation), procedures(other.procedures) {}
  GeoSymRule& operator=(const GeoSymRule& other) {
    if (this != &other) *this = GeoSymRule(other);
    return *this;
  }
  GeoSymRule(GeoSymRule&&) noexcept = default;
  GeoSymRule& operator=(GeoSymRule&&) noexcept = default;

  const DisplayStyle* style = nullptr;     // an entry of the process-wide style list
  std::unique_ptr<match::base> condition;  // none: every feature
  CPresentation presentation;              // the template; no feature
  std::vector<int> procedures;             // positions in the symbolisation registry
};

using GeoSymKey = std::pair<int32_t, int32_t>;  // geometry kind, DNC feature code
using GeoSymRuleMap = std::map<GeoSymKey, std::vector<GeoSymRule>>;

// Reads the GeoSym tables of folder and appends one rule per row of "dncsym.txt" to rules,
// under the display style styleName (appended to the style list when missing). Symbol
// instructions keep the symbol's name beside its position, so ResolveGeoSymRules can place
// them again when the library's tables change. Throws on the first failure (a table that does
// not read, an unknown symbol, a bad attribute expression, a missing column, no "CHBLK" in the
// first palette); rules appended before it stay.
void ReadGeoSymRules(const std::string& folder, const CPresentationLibrary& library, GeoSymRuleMap& rules,
                     const std::string& styleName);

// Places every named symbol instruction and complex line segment of the rules again by name in
// the library's current tables (a symbol name that is gone draws "QUESMRK1").
void ResolveGeoSymRules(GeoSymRuleMap& rules, const CPresentationLibrary& library);

// The justification a GeoSym "tjust" value gives; 3 (left, centre row) outside 1..10.
TextJustification GeoSymJustification(int32_t tjust);

}  // namespace Vyk

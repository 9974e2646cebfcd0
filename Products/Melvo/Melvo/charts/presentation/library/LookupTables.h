#pragma once
// The look-up rules of the presentation library. For a feature of a given primitive and object
// class the rules are tried in rule order; the first whose attribute conditions the feature
// meets gives the feature its presentation: the rule's drawing instructions, its display
// parameters and the conditional symbology procedures it names.

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Attributes.h"
#include "Presentation.h"

namespace Vyk {

// One display style (an S-52 look-up table name such as PLAIN_BOUNDARIES, or a rule file's
// style) with its weight: rules of a heavier style are tried first.
struct DisplayStyle {
  std::string name;
  float weight = 0;
};

// The process-wide display style list. Entries keep their address for the life of the list.
class CDisplayStyleList {
 public:
  static CDisplayStyleList& Instance();
  // For tests: forgets every style. Rule keys that point at the old entries must be gone.
  void Reset() { m_styles.clear(); }

  // The style of that name, appended with weight 0 when missing.
  const DisplayStyle* FindOrAppend(const std::string& name);
  // The style of that name, or null.
  const DisplayStyle* Find(const std::string& name) const;
  // Appends a missing style with that weight or sets the weight of a listed one.
  void SetWeight(const std::string& name, float weight);
  const std::deque<DisplayStyle>& Styles() const { return m_styles; }

 private:
  std::deque<DisplayStyle> m_styles;
};

// CDisplayStyleList::Instance().SetWeight. Rule order depends on the weights: set them before
// the rules are resolved (resolving puts the rules of every class back in order).
void SetStyleWeight(const std::string& name, float weight);

enum RulePrimitive : int {
  RulePoint = 0,
  RuleLine = 1,
  RuleArea = 2,
};

class CRuleKey {
 public:
  const DisplayStyle* style = nullptr;
  std::map<int32_t, std::string> conditions;  // attribute code to required value text
  int32_t conditionCount = 0;
  uint32_t recordId = 0;

  // Rule order: a rule with a style first; the heavier style first; more conditions first; the
  // later style name (byte order) first; the lower record id first. Condition values take no
  // part.
  bool operator<(const CRuleKey& other) const;
  bool SameKey(const CRuleKey& other) const { return !(*this < other) && !(other < *this); }
};

class CLookupRule {
 public:
  CRuleKey key;
  CPresentation presentation;   // the template: no feature, no edge
  std::vector<int> procedures;  // positions in the symbolisation registry
};

class CLookupTables {
 public:
  using ClassKey = std::pair<int, int32_t>;  // primitive, object class code
  using Rules = std::vector<CLookupRule>;

  // The rule of that key, created from the template defaults at its place when missing.
  CLookupRule& FindOrCreate(int primitive, int32_t objectClass, const CRuleKey& key);
  // The rules of a class in rule order, or null.
  const Rules* Find(int primitive, int32_t objectClass) const;
  // Puts every class's rules back in rule order (the style weights may have changed).
  void Reorder();
  std::size_t RuleCount() const;
  void clear() { m_tables.clear(); }

  std::map<ClassKey, Rules>& Tables() { return m_tables; }
  const std::map<ClassKey, Rules>& Tables() const { return m_tables; }

 private:
  std::map<ClassKey, Rules> m_tables;
};

// The presentation of the feature: a fresh one, filled from the first rule of its primitive
// and class whose style is not excluded and whose conditions it meets. A feature that is not a
// point, a line or an area, or that no rule matches, keeps the fresh presentation.
CPresentation SymbolizeFeature(const CLookupTables& tables, const std::set<std::string>& excludedStyles,
                               const S57::CFeature& feature);

// The presentation of one given rule for the feature, without look-up; its feature pointer is
// left null, and a SCAMIN of 0 counts as none.
CPresentation BuildPresentationFromRule(const CLookupRule& rule, const S57::CFeature& feature);

// The rules of the feature's primitive and class whose style is not excluded, in order, or
// null (no primitive, no rules). SymbolizeFeature's first step.
const CLookupTables::Rules* FindFeatureRules(const CLookupTables& tables, const S57::CFeature& feature);

// The rule SymbolizeFeature applies to the feature: the first of its primitive and class, in
// rule order, whose style is not excluded and whose conditions the feature meets; null if none.
const CLookupRule* MatchRule(const CLookupTables& tables, const std::set<std::string>& excludedStyles,
                             const S57::CFeature& feature);

// The primitive of a feature by its exact class: 0 point, 1 line, 2 area, -1 for any other.
int FeaturePrimitiveOf(const S57::CFeature& feature);

// Fills a text instruction's format from the attributes of its codes. False when it cannot
// be filled (a missing attribute, a format that does not parse, a value that does not fit);
// on success the text holds the result and the code list is empty.
bool FillTextInstruction(const CAttributes<int>& attributes, CTextInstruction& text);

}  // namespace Vyk

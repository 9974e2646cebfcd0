/*
 * Picks the look-up rule for a feature and builds its drawing instructions. Rules sit in one list
 * per primitive and object class, sorted by CRuleKey, so matching walks the list and stops at the
 * first rule whose conditions hold. The rule's presentation is copied, and procedures, text
 * filling and priority reduction work on the copy. Style weights live in the shared style list and
 * take part in the sort, so Reorder must run after a weight changes and before the next match or
 * insertion.
 */
#include "LookupTables.h"

#include <algorithm>
#include <locale>
#include <ostream>
#include <typeinfo>

#include <boost/format.hpp>

#include "Catalog.h"
#include "Features.h"
#include "SymbolizationRegistry.h"

namespace Vyk {

namespace {
constexpr int kScaleMinimum = 133;  // SCAMIN
}

// The list is allocated once and not deleted, so style pointers held in rule keys stay usable
// while other static objects are destroyed at exit.
CDisplayStyleList& CDisplayStyleList::Instance() {
  static CDisplayStyleList* list = new CDisplayStyleList();  // lives until exit
  return *list;
}

const DisplayStyle* CDisplayStyleList::Find(const std::string& name) const {
  for (const DisplayStyle& style : m_styles)
    if (style.name == name) return &style;
  return nullptr;
}

const DisplayStyle* CDisplayStyleList::FindOrAppend(const std::string& name) {
  if (const DisplayStyle* style = Find(name)) return style;
  // Rule keys keep the returned pointer, so the container must not move its elements when it
  // grows.
  m_styles.push_back(DisplayStyle{name, 0.0f});
  return &m_styles.back();
}

// An unknown name is appended, so a weight can be set before any rule mentions the style. The rule
// lists are not sorted again here.
void CDisplayStyleList::SetWeight(const std::string& name, float weight) {
  for (DisplayStyle& style : m_styles)
    if (style.name == name) {
      style.weight = weight;
      return;
    }
  m_styles.push_back(DisplayStyle{name, weight});
}

void SetStyleWeight(const std::string& name, float weight) { CDisplayStyleList::Instance().SetWeight(name, weight); }

// Puts the rule to try first in front: styled before unstyled, then higher weight, more
// conditions, style name in descending order and lower record id. Weight outranks conditions:
// weight 2 without conditions comes before weight 1 with three. Within one weight, rules with
// conditions are tried before the unconditional one, which would otherwise hide them.
bool CRuleKey::operator<(const CRuleKey& other) const {
  if ((style != nullptr) != (other.style != nullptr)) return style != nullptr;
  if (style && style->weight != other.style->weight) return style->weight > other.style->weight;
  if (conditionCount != other.conditionCount) return conditionCount > other.conditionCount;
  if (style && style->name != other.style->name) return style->name > other.style->name;
  return recordId < other.recordId;
}

// Returns the rule whose key SameKey accepts, or inserts an empty one at its sorted place. The
// binary search needs the list to be in current key order. An insertion can move other rules of
// the list, so a reference from an earlier call must not be used after it.
CLookupRule& CLookupTables::FindOrCreate(int primitive, int32_t objectClass, const CRuleKey& key) {
  Rules& rules = m_tables[ClassKey(primitive, objectClass)];
  for (CLookupRule& rule : rules)
    if (rule.key.SameKey(key)) return rule;
  const auto at = std::upper_bound(rules.begin(), rules.end(), key,
                                   [](const CRuleKey& k, const CLookupRule& rule) { return k < rule.key; });
  CLookupRule rule;
  rule.key = key;
  return *rules.insert(at, std::move(rule));
}

const CLookupTables::Rules* CLookupTables::Find(int primitive, int32_t objectClass) const {
  const auto it = m_tables.find(ClassKey(primitive, objectClass));
  return it == m_tables.end() ? nullptr : &it->second;
}

// Compares with the weights as they stand now; rules with equal keys keep their relative order.
void CLookupTables::Reorder() {
  for (auto& [key, rules] : m_tables)
    std::stable_sort(rules.begin(), rules.end(),
                     [](const CLookupRule& a, const CLookupRule& b) { return a.key < b.key; });
}

std::size_t CLookupTables::RuleCount() const {
  std::size_t count = 0;
  for (const auto& [key, rules] : m_tables) count += rules.size();
  return count;
}

// Compares exact types; whatever is none of the three gives -1, which FindFeatureRules turns into
// a null list.
int FeaturePrimitiveOf(const S57::CFeature& feature) {
  const std::type_info& type = feature.Type();
  if (type == typeid(S57::CPoint)) return RulePoint;
  if (type == typeid(S57::CLine)) return RuleLine;
  if (type == typeid(S57::CArea)) return RuleArea;
  return -1;
}

const CLookupTables::Rules* FindFeatureRules(const CLookupTables& tables, const S57::CFeature& feature) {
  const int primitive = FeaturePrimitiveOf(feature);
  if (primitive < 0) return nullptr;
  return tables.Find(primitive, static_cast<int32_t>(feature.objectClass));
}

namespace {

// All conditions must hold, so a rule without any fits every feature. An absent attribute
// satisfies only the text "?". A present but unknown value fails whatever the text is, and an
// empty text accepts any other present value. The remaining texts are compared by ValueEqualsText.
bool ConditionsHold(const CRuleKey& key, const CAttributes<int>& attributes) {
  for (const auto& [code, text] : key.conditions) {
    const auto it = attributes.find(code);
    if (it == attributes.end()) {
      if (text != "?") return false;
      continue;
    }
    if (std::holds_alternative<UnknownValue>(it->second)) return false;
    if (text.empty()) continue;
    if (!ValueEqualsText(text, it->second)) return false;
  }
  return true;
}

// One attribute value as the text filling writes it: an enumerated value by its catalogue text
// (when the catalogue knows the code and the value is in range), everything else by the stream
// with the settings of the format directive it fills.
struct AttributeArgument {
  int code;
  const AttributeValue* value;
};

std::ostream& operator<<(std::ostream& os, const AttributeArgument& argument) {
  const AttributeValue& value = *argument.value;
  switch (value.index()) {
    case AttributeInt: {
      const int32_t v = std::get<int32_t>(value);
      const S57::CCatalog& catalog = *S57::CCatalog::Instance();
      if (catalog.attributes.Has(static_cast<uint32_t>(argument.code))) {
        const auto& texts = catalog.attributes.At(static_cast<uint32_t>(argument.code)).enumerations;
        // Enumerated values count from 1 and the texts from 0, so value 2 writes texts[1]. 0 or a
        // value past the end falls through to the plain number.
        if (v >= 1 && static_cast<std::size_t>(v) <= texts.size()) return os << texts[static_cast<std::size_t>(v - 1)];
      }
      return os << v;
    }
    case AttributeFloat:
      return os << std::get<float>(value);
    case AttributeText:
      return os << std::get<std::string>(value);
    case AttributeListOfInts: {
      // Joined first and written in one insertion, so that stream settings such as a field width
      // apply to the whole list, say 3,4, and not to its first number.
      std::string text;
      for (const int16_t v : std::get<AttributeList>(value)) {
        if (!text.empty()) text += ',';
        text += std::to_string(v);
      }
      return os << text;
    }
    case AttributeUnknown:
      return os << "<!UNKNOWN!>";
    default:
      return os << "<DELETED>";
  }
}

// The last steps shared by both builds: procedures, texts, uniform line lists, priority.
void FinishPresentation(const CLookupRule& rule, const S57::CFeature& feature, CPresentation& presentation) {
  const SymbolizationRegistry& registry = SymbolizationRegistry::Instance();
  // Procedures run before the other steps, so whatever they leave in the presentation also gets
  // its texts filled and its lines reduced. An index outside the registry's list is skipped.
  for (const int index : rule.procedures)
    if (index >= 0 && index < registry.procedures.size()) registry.Call(index, feature, presentation);

  auto& instructions = presentation.instructions;
  for (auto it = instructions.begin(); it != instructions.end();) {
    // A text that cannot be filled is removed alone; the other instructions stay. erase already
    // returns the next element, so only the other branch advances.
    if (auto* text = std::get_if<CTextInstruction>(&*it); text && !FillTextInstruction(feature.attributes, *text))
      it = instructions.erase(it);
    else
      ++it;
  }
  for (CInstruction& instruction : instructions) {
    auto* line = std::get_if<CLineInstruction>(&instruction);
    if (!line || line->segments.size() < 2) continue;
    const CLineSegment& first = line->segments.front();
    // Three segments equal in kind, value, width and alpha shrink to one; a single differing
    // segment keeps the whole list.
    const bool uniform = std::all_of(line->segments.begin(), line->segments.end(), [&](const CLineSegment& s) {
      return s.kind == first.kind && s.value == first.value && s.width == first.width && s.alpha == first.alpha;
    });
    if (uniform) line->segments.resize(1);
  }
}

void ReducePriority(CPresentation& presentation) {
  // Values from 0 to 9 stay. Larger ones are divided by ten after adding 1: 10 gives 1, 48 gives 4
  // and 49 gives 5.
  const auto priority = static_cast<uint16_t>(presentation.displayPriority);
  if (priority > 9) presentation.displayPriority = static_cast<int16_t>((priority + 1) / 10);
}

}  // namespace

// Feeds the attributes to the format in the order of their codes: "clr %4.1lf" with 18.2 becomes
// "clr 18.2". A missing attribute returns false, while an unknown value is still written, as its
// marker. A text without attributes goes through the format too, so "%%" becomes "%".
bool FillTextInstruction(const CAttributes<int>& attributes, CTextInstruction& text) {
  try {
    // Numbers never take the process locale's separators.
    boost::format format(text.text, std::locale::classic());
    for (const int32_t code : text.attributes) {
      const auto it = attributes.find(code);
      if (it == attributes.end()) return false;
      format % AttributeArgument{code, &it->second};
    }
    // str() throws when arguments are lacking, before the assignment, so a failed fill leaves the
    // instruction unchanged.
    text.text = format.str();
    text.attributes.clear();
    return true;
  } catch (const std::exception&) {
    // A format that does not parse, too many or too few arguments.
    return false;
  }
}

// The first fitting rule wins, so the result depends on the list being in key order. Rules without
// a style cannot be excluded. The pointer leads into the tables and is good only until they
// change.
const CLookupRule* MatchRule(const CLookupTables& tables, const std::set<std::string>& excludedStyles,
                             const S57::CFeature& feature) {
  const CLookupTables::Rules* rules = FindFeatureRules(tables, feature);
  if (!rules) return nullptr;
  for (const CLookupRule& rule : *rules) {
    if (rule.key.style && !excludedStyles.empty() && excludedStyles.count(rule.key.style->name)) continue;
    if (ConditionsHold(rule.key, feature.attributes)) return &rule;
  }
  return nullptr;
}

// Without a matching rule the result carries the feature and no further step runs.
CPresentation SymbolizeFeature(const CLookupTables& tables, const std::set<std::string>& excludedStyles,
                               const S57::CFeature& feature) {
  CPresentation presentation(&feature);
  const CLookupRule* rule = MatchRule(tables, excludedStyles, feature);
  if (!rule) return presentation;
  presentation = rule->presentation;
  FinishPresentation(*rule, feature, presentation);
  // Copying the rule's presentation replaced the whole object, so the feature pointer is set
  // again. It does not own the feature, which must outlive the result.
  presentation.feature = &feature;
  const auto scamin = feature.attributes.find(kScaleMinimum);
  if (scamin == feature.attributes.end() || !std::holds_alternative<int32_t>(scamin->second))
    presentation.noScaleMinimum = true;  // absent, or not an integer: no scale minimum
  else
    presentation.scaleMinimum = std::get<int32_t>(scamin->second);
  ReducePriority(presentation);
  return presentation;
}

// For a rule the caller has already chosen: neither conditions nor excluded styles are checked,
// and the feature pointer is not set here. Unlike SymbolizeFeature, a scale minimum of 0 also sets
// noScaleMinimum.
CPresentation BuildPresentationFromRule(const CLookupRule& rule, const S57::CFeature& feature) {
  CPresentation presentation = rule.presentation;
  FinishPresentation(rule, feature, presentation);
  const auto scamin = feature.attributes.find(kScaleMinimum);
  if (scamin == feature.attributes.end() || !std::holds_alternative<int32_t>(scamin->second)) {
    presentation.noScaleMinimum = true;
  } else {
    presentation.scaleMinimum = std::get<int32_t>(scamin->second);
    if (presentation.scaleMinimum == 0) presentation.noScaleMinimum = true;
  }
  ReducePriority(presentation);
  return presentation;
}

}  // namespace Vyk

/*
 * Evaluates a tree of attribute tests by double dispatch: accept picks the visit for the node's
 * class, and attribute tests take a second step through accept_attribute. The comparing visitor
 * holds a private copy of the feature's attributes, which equality tests may extend. Operand order
 * therefore matters: an earlier test can change what a later one sees.
 */
#include "MatchExpression.h"

#include <charconv>
#include <stdexcept>

#include "Features.h"

namespace Vyk::match {

composite::composite(const composite& other) : base(other) {
  // With the room reserved, emplace_back does not reallocate, so the raw pointer from clone goes
  // straight into its owner and cannot leak.
  operands.reserve(other.operands.size());
  for (const auto& operand : other.operands) operands.emplace_back(operand->clone());
}

bool always::accept(base_visitor& visitor) const { return visitor.visit(*this); }
bool composite::accept(base_visitor& visitor) const { return visitor.visit(*this); }
// The overload is chosen by the static type of *this, so each class needs its own accept; without
// this one an and_op would reach the visit for composite, which answers true.
bool and_op::accept(base_visitor& visitor) const { return visitor.visit(*this); }
bool or_op::accept(base_visitor& visitor) const { return visitor.visit(*this); }
bool not_op::accept(base_visitor& visitor) const { return visitor.visit(*this); }
bool attribute_base::accept(base_visitor& visitor) const { return visitor.visit(*this); }

bool has_attribute::accept_attribute(attribute_visitor& visitor) const { return visitor.visit(*this); }
bool attribute_equal::accept_attribute(attribute_visitor& visitor) const { return visitor.visit(*this); }
bool attribute_less_than::accept_attribute(attribute_visitor& visitor) const { return visitor.visit(*this); }
bool attribute_greater_than::accept_attribute(attribute_visitor& visitor) const { return visitor.visit(*this); }

bool visitor_logic_base::visit(const not_op& expression) { return !expression.operand->accept(*this); }

// Operands after the first true one are not visited, so they enter no missing codes either.
bool visitor_logic_base::visit(const or_op& expression) {
  for (const auto& operand : expression.operands)
    if (operand->accept(*this)) return true;
  return false;
}

bool visitor_logic_base::visit(const and_op& expression) {
  for (const auto& operand : expression.operands)
    if (!operand->accept(*this)) return false;
  return true;
}

// Sees codes that an equality test entered earlier in the same evaluation, not just those of the
// feature.
bool attribute_compare::visit(const has_attribute& expression) { return Has(expression.code); }

bool attribute_compare::visit(const attribute_equal& expression) {
  try {
    // A missing code is entered as 0 and stays so for the rest of the evaluation.
    const auto [it, inserted] = try_emplace(expression.code, int32_t{0});
    return ValueEqualsText(expression.text, it->second);
  } catch (...) {
    return false;
  }
}

// Unlike equality, this enters nothing. A missing or unreadable value fails both this test and the
// greater-than test, so negating one is not the same as "equal or beyond".
bool attribute_compare::visit(const attribute_less_than& expression) {
  const auto it = find(expression.code);
  if (it == end()) return false;
  try {
    return numeric_value(it->second) < expression.bound;
  } catch (const std::exception&) {
    return false;
  }
}

bool attribute_compare::visit(const attribute_greater_than& expression) {
  const auto it = find(expression.code);
  if (it == end()) return false;
  try {
    return numeric_value(it->second) > expression.bound;
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

// A whole decimal number with optional sign, point and exponent, or nan/inf/infinity in any
// case; no blanks and nothing after it. Independent of the locale.
bool WholeDouble(const std::string& text, double& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') {
    ++first;
    // Once the plus is skipped, from_chars would accept a minus, and "+-5" would read as -5.
    if (first != last && (*first == '-' || *first == '+')) return false;
  }
  if (first == last) return false;
  const auto [end, error] = std::from_chars(first, last, value);
  // The end check rejects "5m" and also "5e", where only the 5 is read because no exponent digits
  // follow.
  return error == std::errc() && end == last;
}

}  // namespace

double numeric_value(const AttributeValue& value) {
  // Both int32_t and float convert to double without loss, so comparing with the bound adds no
  // rounding.
  if (const auto* integer = std::get_if<int32_t>(&value)) return *integer;
  if (const auto* real = std::get_if<float>(&value)) return *real;
  if (const auto* text = std::get_if<std::string>(&value)) {
    double number = 0.0;
    if (WholeDouble(*text, number)) return number;
    throw std::invalid_argument("attribute text is not a number");
  }
  throw std::invalid_argument("attribute value has no numeric reading");
}

bool evaluate(const base* condition, const S57::CFeature& feature) {
  if (!condition) return true;
  // A new copy for each call, so zeros entered during one evaluation never reach the next.
  attribute_compare compare(feature.attributes);
  return condition->accept(compare);
}

bool evaluate(const std::unique_ptr<base>& condition, const S57::CFeature& feature) {
  return evaluate(condition.get(), feature);
}

}  // namespace Vyk::match

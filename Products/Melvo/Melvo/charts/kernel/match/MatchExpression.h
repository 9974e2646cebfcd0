#pragma once
// Match expressions: small trees of tests on the attributes of one chart feature ("attribute
// 70024 equals 28 and attribute 70051 is present"). The DNC symbology attaches one to every
// symbol rule and asks it for each feature. Evaluation is a visitor (attribute_compare) that
// walks the tree against its own copy of the feature's attributes; it never throws.
//
// Every expression is owned through a pointer to base; a composite owns its operands and
// deletes them with itself; clone makes a deep copy.

#include <memory>
#include <string>
#include <vector>

#include "Attributes.h"

namespace Vyk::S57 {
class CFeature;
}

namespace Vyk::match {

class base_visitor;
class attribute_visitor;

class base {
 public:
  base() = default;
  base(const base&) = default;
  base& operator=(const base&) = delete;
  virtual ~base() = default;
  virtual bool accept(base_visitor& visitor) const = 0;
  // A new deep copy; the caller owns it.
  virtual base* clone() const = 0;
};

class always : public base {
 public:
  bool accept(base_visitor& visitor) const override;
  always* clone() const override { return new always(*this); }
};

class composite : public base {
 public:
  composite() = default;
  composite(const composite& other);
  bool accept(base_visitor& visitor) const override;
  composite* clone() const override { return new composite(*this); }
  // Takes ownership of the operand.
  void append(base* operand) { operands.emplace_back(operand); }
  void append(std::unique_ptr<base> operand) { operands.push_back(std::move(operand)); }

  std::vector<std::unique_ptr<base>> operands;
};

class and_op : public composite {
 public:
  bool accept(base_visitor& visitor) const override;
  and_op* clone() const override { return new and_op(*this); }
};

class or_op : public composite {
 public:
  bool accept(base_visitor& visitor) const override;
  or_op* clone() const override { return new or_op(*this); }
};

class not_op : public base {
 public:
  // Stores a clone of the expression.
  explicit not_op(const base& expression) : operand(expression.clone()) {}
  not_op(const not_op& other) : base(other), operand(other.operand->clone()) {}
  bool accept(base_visitor& visitor) const override;
  not_op* clone() const override { return new not_op(*this); }

  std::unique_ptr<base> operand;
};

class attribute_base : public base {
 public:
  explicit attribute_base(int32_t code_) : code(code_) {}
  // An attribute test reaches the visitor's attribute_base visit, which calls accept_attribute.
  bool accept(base_visitor& visitor) const override;
  virtual bool accept_attribute(attribute_visitor& visitor) const = 0;

  int32_t code;
};

class has_attribute : public attribute_base {
 public:
  using attribute_base::attribute_base;
  bool accept_attribute(attribute_visitor& visitor) const override;
  has_attribute* clone() const override { return new has_attribute(*this); }
};

class attribute_equal : public attribute_base {
 public:
  attribute_equal(int32_t code_, std::string text_) : attribute_base(code_), text(std::move(text_)) {}
  bool accept_attribute(attribute_visitor& visitor) const override;
  attribute_equal* clone() const override { return new attribute_equal(*this); }

  std::string text;
};

class attribute_less_than : public attribute_base {
 public:
  attribute_less_than(int32_t code_, double bound_) : attribute_base(code_), bound(bound_) {}
  bool accept_attribute(attribute_visitor& visitor) const override;
  attribute_less_than* clone() const override { return new attribute_less_than(*this); }

  double bound;
};

class attribute_greater_than : public attribute_base {
 public:
  attribute_greater_than(int32_t code_, double bound_) : attribute_base(code_), bound(bound_) {}
  bool accept_attribute(attribute_visitor& visitor) const override;
  attribute_greater_than* clone() const override { return new attribute_greater_than(*this); }

  double bound;
};

// Every visit answers true.
class base_visitor {
 public:
  virtual bool visit(const always&) { return true; }
  virtual bool visit(const not_op&) { return true; }
  virtual bool visit(const or_op&) { return true; }
  virtual bool visit(const and_op&) { return true; }
  virtual bool visit(const composite&) { return true; }
  virtual bool visit(const attribute_base&) { return true; }
  virtual ~base_visitor() = default;
};

// The logic: not negates, or is true at its first true operand (an empty or is false), and is
// false at its first false operand (an empty and is true).
class visitor_logic_base : public base_visitor {
 public:
  using base_visitor::visit;
  bool visit(const not_op& expression) override;
  bool visit(const or_op& expression) override;
  bool visit(const and_op& expression) override;
};

// Routes attribute tests to one visit per test class; all four answer false here.
class attribute_visitor : public visitor_logic_base {
 public:
  using visitor_logic_base::visit;
  bool visit(const attribute_base& expression) override { return expression.accept_attribute(*this); }
  virtual bool visit(const attribute_greater_than&) { return false; }
  virtual bool visit(const attribute_less_than&) { return false; }
  virtual bool visit(const attribute_equal&) { return false; }
  virtual bool visit(const has_attribute&) { return false; }
};

// Evaluates the attribute tests against its own copy of a feature's attributes. An equality
// test of a code the copy lacks first enters the code with the integer 0, so a missing
// attribute equals "0" for the rest of the evaluation.
class attribute_compare : public attribute_visitor, public CAttributes<int> {
 public:
  explicit attribute_compare(const CAttributes<int>& attributes) : CAttributes<int>(attributes) {}
  using attribute_visitor::visit;
  bool visit(const attribute_greater_than& expression) override;
  bool visit(const attribute_less_than& expression) override;
  bool visit(const attribute_equal& expression) override;
  bool visit(const has_attribute& expression) override;
};

// The value as a double: an integer or a float as it stands, a text read whole by the float
// rules of the attribute conversion. Throws std::invalid_argument for a list, the unknown and
// deleted markers and a text that is not a whole number.
double numeric_value(const AttributeValue& value);

// True without a condition; otherwise the condition's answer for a copy of the feature's
// attributes. The feature is never changed.
bool evaluate(const base* condition, const S57::CFeature& feature);
bool evaluate(const std::unique_ptr<base>& condition, const S57::CFeature& feature);

}  // namespace Vyk::match

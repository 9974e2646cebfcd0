/*
 * Turns the rows of one symbol rule into a single expression tree in two stages. Each row first
 * becomes a term paired with its connector, and rows whose operator gives no term are dropped.
 * Neighbouring terms are then joined, one connector value at a time, until no more joins are
 * possible. Only a single remaining term that ends in connector 0 becomes the condition.
 */
#include "AttributeExpressionRows.h"

#include <charconv>
#include <stdexcept>
#include <utility>

namespace Vyk::match {

namespace {

// The words that stand for the fixed mariner settings of the DNC symbology.
std::string ReplaceSettingWord(const std::string& value) {
  // The whole value must match, case included; other text passes through unchanged, so quotes are
  // removed only for the two quoted entries.
  static const std::pair<const char*, const char*> words[] = {
      {"ssdc", "10"}, {"msdc", "20"}, {"mssc", "5"}, {"isdm", "0"}, {"idsm", "0"}, {"\"UNK\"", "UNK"}, {"\"N/A\"", "N/A"},
  };
  for (const auto& [word, replacement] : words)
    if (value == word) return replacement;
  return value;
}

double NumberOf(const std::string& value) {
  const char* first = value.data();
  const char* last = value.data() + value.size();
  // from_chars accepts no leading plus, so it is skipped here.
  if (first != last && *first == '+') ++first;
  double number = 0.0;
  const auto [end, error] = std::from_chars(first, last, number);
  // All three tests are needed: an empty value, a failed or out-of-range reading, and text left
  // over, as in "3m", where reading stops at the m.
  if (first == last || error != std::errc() || end != last)
    throw std::runtime_error("attribute expression value is not a number: " + value);
  return number;
}

std::unique_ptr<base> Never() { return std::make_unique<not_op>(always()); }

template <class Op>
std::unique_ptr<base> Join(std::unique_ptr<base> first, std::unique_ptr<base> second) {
  auto node = std::make_unique<Op>();
  node->append(std::move(first));
  node->append(std::move(second));
  return node;
}

// The term of one row; null when the operator gives none.
std::unique_ptr<base> TermOf(const AttributeExpressionRow& row, const AttributeCodeLookup& lookup) {
  // An empty lookup is treated like an unknown name. This branch comes before the value is looked
  // at, so an unknown name never throws, whatever its operator or value.
  const std::optional<int32_t> code = lookup ? lookup(row.attribute) : std::nullopt;
  if (!code) {
    if (row.attribute == "isdm" || row.attribute == "idsm")
      return row.value == "0" ? std::unique_ptr<base>(std::make_unique<always>()) : Never();
    return std::make_unique<always>();
  }
  if (row.value == "NULL") {
    if (row.op == 1) return std::make_unique<not_op>(has_attribute(*code));
    if (row.op == 2) return std::make_unique<has_attribute>(*code);
    throw std::runtime_error("cannot lexicographically compare NULL");
  }
  const std::string value = ReplaceSettingWord(row.value);
  switch (row.op) {
    case 1:
      return std::make_unique<attribute_equal>(*code, value);
    case 2:
      return std::make_unique<not_op>(attribute_equal(*code, value));
    case 3:
      return std::make_unique<attribute_less_than>(*code, NumberOf(value));
    case 4:
      return std::make_unique<attribute_greater_than>(*code, NumberOf(value));
    case 5:
      // The equality comes first, and it enters a missing attribute as 0. The second test then
      // finds that 0: with a bound of 10, a feature lacking the attribute passes as "at most 10".
      return Join<or_op>(std::make_unique<attribute_equal>(*code, value),
                         std::make_unique<attribute_less_than>(*code, NumberOf(value)));
    case 6:
      return Join<or_op>(std::make_unique<attribute_equal>(*code, value),
                         std::make_unique<attribute_greater_than>(*code, NumberOf(value)));
    default:
      return nullptr;
  }
}

}  // namespace

std::unique_ptr<base> BuildCondition(const std::vector<AttributeExpressionRow>& rows, const AttributeCodeLookup& lookup) {
  std::vector<std::pair<int32_t, std::unique_ptr<base>>> terms;
  for (const auto& row : rows) {
    auto term = TermOf(row, lookup);
    // A dropped row takes its connector with it, so the row before it joins directly to the row
    // after it.
    if (term) terms.emplace_back(row.connector, std::move(term));
  }
  // Connector 3 binds tightest, then 1, then 2, then 4.
  for (const int32_t connector : {3, 1, 2, 4}) {
    for (;;) {
      std::size_t i = 0;
      while (i < terms.size() && terms[i].first != connector) ++i;
      // Covers both ends of the search: no term has this connector, or only the last one has, with
      // nothing after it to join.
      if (i + 1 >= terms.size()) break;
      auto joined = connector == 1 || connector == 4 ? Join<or_op>(std::move(terms[i].second), std::move(terms[i + 1].second))
                                                     : Join<and_op>(std::move(terms[i].second), std::move(terms[i + 1].second));
      // The result takes the later slot and so keeps the later connector. With A 2, B 1, C 0,
      // joining B and C leaves A 2, (B or C) 0, which then becomes A and (B or C).
      terms[i + 1].second = std::move(joined);
      terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (terms.size() == 1 && terms.front().first == 0) return std::move(terms.front().second);
  return nullptr;
}

}  // namespace Vyk::match

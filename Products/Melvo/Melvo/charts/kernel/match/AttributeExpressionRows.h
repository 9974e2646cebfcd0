#pragma once
// Building the condition of one DNC symbol rule from its rows of the GeoSym attribute-expression
// table ("attexp.txt"). Each row is one test; the connector of a row joins it with the row
// after it (1 or, 2 and, 3 and binding tightest, 4 or binding loosest; 0 ends the expression).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MatchExpression.h"

namespace Vyk::match {

struct AttributeExpressionRow {
  std::string attribute;  // column "att"
  int32_t op = 0;         // column "oper"
  std::string value;      // column "value"
  int32_t connector = 0;  // column "connector"
};

// Maps a DNC attribute name to its code (70000 plus its position among the DNC attribute
// names), or nothing for an unknown name.
using AttributeCodeLookup = std::function<std::optional<int32_t>(const std::string& name)>;

// The rule's condition, or null when the rule applies to every feature (no rows, or connectors
// that do not reduce to one term ending in connector 0). Throws std::runtime_error for the value
// "NULL" with an operator other than 1 or 2 ("cannot lexicographically compare NULL") and for a
// value that is not a number where an operator compares numbers.
std::unique_ptr<base> BuildCondition(const std::vector<AttributeExpressionRow>& rows, const AttributeCodeLookup& lookup);

}  // namespace Vyk::match

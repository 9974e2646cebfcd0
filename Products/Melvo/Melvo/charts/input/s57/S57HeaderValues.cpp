/*
 * Maps a field and subfield label to a header code and stores the value in the kind that code asks
 * for, integer or text, converting whichever form the file delivered.
 */
#include "S57HeaderValues.h"

#include <charconv>
#include <string_view>

#include "CellHeaderCodes.h"
#include "FileException.h"

namespace Vyk::S57 {

int32_t HeaderIntegerText(const std::string& text, const std::string& what, const std::string& fileName) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars takes a minus sign but not a plus, so a plus is stepped over first.
  if (first != last && *first == '+') ++first;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // The end check rejects "12a", where from_chars stops after 12; empty text and values beyond 32
  // bits fail too.
  if (first == last || error != std::errc() || end != last)
    throw File::FormatError(fileName, what + " is not a number: '" + text + "'");
  return value;
}

bool StoreHeaderValue(CAttributes<int>& header, const char* field, const S57Subfield& subfield,
                      const std::string& fileName) {
  const std::string& label = subfield.definition.label;
  const CellHeaderCodeInfo* info = FindHeaderCode(field, label);
  if (!info) return false;
  if (info->kind == HeaderInteger) {
    header[info->code] = subfield.IsText() ? HeaderIntegerText(*subfield.text, std::string(field) + " " + label, fileName)
                                           : static_cast<int32_t>(subfield.number);
  } else {
    header[info->code] = subfield.IsText() ? *subfield.text : std::to_string(subfield.number);
  }
  return true;
}

}  // namespace Vyk::S57

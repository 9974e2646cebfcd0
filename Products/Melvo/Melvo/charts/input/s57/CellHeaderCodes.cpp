/*
 * Both lookups scan the constant table from the top and return a pointer into it, so a result
 * stays valid throughout the program.
 */
#include "CellHeaderCodes.h"

namespace Vyk::S57 {

const CellHeaderCodeInfo* FindHeaderCode(std::string_view field, std::string_view label) {
  for (const CellHeaderCodeInfo& info : kCellHeaderCodes)
    if (field == info.field && label == info.label) return &info;
  return nullptr;
}

const CellHeaderCodeInfo* FindHeaderCode(int code) {
  for (const CellHeaderCodeInfo& info : kCellHeaderCodes)
    if (info.code == code) return &info;
  return nullptr;
}

}  // namespace Vyk::S57

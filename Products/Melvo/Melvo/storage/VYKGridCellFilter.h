#pragma once
// Accepts or refuses a cell record by its statistics (used by area clearing to keep the cells
// that pass). Every enabled test must pass; a zero mask accepts nothing.
//   bit 0  count at least minCount and, when maxCount is above 0, at most maxCount
//   bit 1  the 95 % standard deviation at most maxDeviation (layouts with a sum of squares)
//   bit 2  the mean within [meanLower, meanUpper]
//   bit 3  the mean not 0
//   bit 4  field 11 within [secondaryLower, secondaryUpper] (layouts holding it)
//   bit 5  flag bit 2 clear        bit 6  flag bit 3 clear

#include <cstdint>

#include "VYKGridCodec.h"

namespace Vyk {

struct sGridCellCriteria {
  int mask = 0;
  int32_t minCount = 0;
  int32_t maxCount = 0;
  double maxDeviation = 0.0;
  double meanLower = 0.0, meanUpper = 0.0;
  double secondaryLower = 0.0, secondaryUpper = 0.0;
};

class CVYKGridCellFilter {
 public:
  CVYKGridCellFilter(const CVYKGridCodec& codec, const sGridCellCriteria& criteria)
      : m_codec(codec), m_criteria(criteria) {}
  bool Accept(const uint8_t* record) const;

 private:
  const CVYKGridCodec& m_codec;
  sGridCellCriteria m_criteria;
};

}  // namespace Vyk

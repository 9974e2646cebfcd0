/*
 * Hands out one cache record as a label sounding; index must stay below SpotCount().
 */
#include "SpotLabelSource.h"

namespace Vyk {

sSpotLabelSounding CSpotLabelSource::Spot(std::size_t index) const {
  const sSpotCacheRecord& record = CSpotSoundingCache::Instance().Records()[index];
  return {record.x, record.y, record.height, record.flags};
}

}  // namespace Vyk

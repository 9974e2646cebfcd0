#pragma once
// The one point record of the cleaning pipeline, and the ping and transducer-position records
// that readers hand to filters on request. A sounding is addressed by its section id and its
// index in the section.

#include <cstdint>

namespace Vyk::Melvo::Filters {

// FilterPoint::status bits.
enum : uint32_t {
  kStatusLastOfCell = 0x4,      // the last point of its grid-splitter cell
  kStatusHeightChanged = 0x10000,  // z was changed and must be written back
};

// FilterPoint::flags bits (the model's cleaning flags).
enum : uint16_t {
  kFlagRejected = 0x0001,
  kFlagDisabledAtImport = 0x0100,
  kFlagSpot = 0x0200,
  kFlagSpotDeep = 0x0400,
  kFlagSpotShallow = 0x0800,
  kFlagGolden = 0x1000,
  kFlagSpotSaddle = 0x2000,
};

struct FilterPoint {
  double x = 0.0;
  double y = 0.0;
  double importedZ = 0.0;  // height as imported, never changed by cleaning
  double z = 0.0;          // current height; filters test and change this one
  double horizontalUncertainty = 0.0;
  double verticalUncertainty = 0.0;
  int32_t pingIndex = -1;
  int32_t beam = 0;
  uint32_t onlineFlags = 0;  // acquisition flags stored with the sounding at import
  uint16_t flags = 0;        // cleaning flags
  int32_t sectionId = -1;
  uint16_t index = 0;
  uint32_t readFlags = 0;
  uint32_t writeFlags = 0;
  uint32_t status = 0;
  int32_t bufferIndex = 0;
  double verticalReference = 0.0;  // the survey's vertical reference value
};

// The eight values of a ping record of the model, in the model's order.
struct PingInfo {
  int32_t system = 0;
  int32_t transducer = 0;
  int32_t value1 = 0;
  int32_t value2 = 0;
  double time = 0.0;
  double tide = 0.0;
  int32_t firstFootprint = 0;
  int32_t lastFootprint = 0;
};
static_assert(sizeof(PingInfo) == 40);

// The transducer position of a ping: x, y and the transducer's height.
struct TransducerPosition {
  double x = 0.0;
  double y = 0.0;
  float height = 0.0f;
};

}  // namespace Vyk::Melvo::Filters

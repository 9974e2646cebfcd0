#pragma once
// The writing side of the KVD library that works on a model in memory.

namespace Vyk::KVD2 {

class CKVD;

// Fills the horizontal and vertical TPU lists of every footprint of every ping from the
// systems' error models, at 95 % confidence, as 32-bit floats. A negative variance stores -999
// times the scale factor. Lists shorter than a footprint's index are grown; values already
// present for other footprints are kept.
void ComputeTPE(CKVD& model);

}  // namespace Vyk::KVD2

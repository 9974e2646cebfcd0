#pragma once
// The angular step in which the drawing readers cut arcs and circles into straight pieces: at
// least 24 pieces over the sweep, none longer than 20 units, and never a step below 0.1 degree.

namespace Vyk::CadLib {

// The step in degrees for a curve of `sweep` degrees and radius r (r in the units of the
// 20-unit rule).
double ArcStepDegrees(double sweep, double r);

}  // namespace Vyk::CadLib

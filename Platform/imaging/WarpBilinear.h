// The bilinear warp of a rectangle of an 8-bit image onto a quadrilateral of another image.
#pragma once

#include <array>
#include <cstdint>

namespace Vyk::Imaging {

struct sRect {  // a rectangle of whole pixels: left, top, width, height
  int x = 0, y = 0, width = 0, height = 0;
};

struct sPointD {
  double x = 0.0, y = 0.0;
};

// The destination corners of the source rectangle's top-left, top-right, bottom-right and
// bottom-left corners, in that order.
using sQuad = std::array<sPointD, 4>;

// A view of 8-bit pixels: `step` bytes from one row to the next (negative for a bottom-up
// buffer whose `data` points at the top row), `channels` bytes per pixel (1, 3 or 4).
struct sImage8 {
  const uint8_t* data = nullptr;
  int width = 0, height = 0;
  int step = 0;
  int channels = 1;
};
struct sMutableImage8 {
  uint8_t* data = nullptr;
  int width = 0, height = 0;
  int step = 0;
  int channels = 1;
};

enum class EInterpolation { Nearest = 1, Linear = 2 };

enum class EStatus {
  Ok = 0,
  NullPointer,    // no pixels
  SizeError,      // an image or rectangle of no pixels
  StepError,      // a row step shorter than a row
  ChannelError,   // channels other than 1, 3, 4 or different in source and destination
  RectError,      // a rectangle reaching outside its image
  QuadError,      // a degenerate or non-convex quadrilateral, or one with a non-finite corner
  InterpolationError
};

// The bilinear map of a rectangle onto a quadrilateral. Coordinates are continuous: pixel (i, j)
// covers [i, i + 1) x [j, j + 1), so the corners of the rectangle are its outer edges. With
// s, t in [0, 1] across and down the rectangle, the map is
//   P(s, t) = (1 - s)(1 - t) Q0 + s (1 - t) Q1 + s t Q2 + (1 - s) t Q3.
class CBilinearTransform {
 public:
  // False (and the transform unchanged) for an empty rectangle or a quadrilateral that is not
  // strictly convex (either orientation: a mirrored quadrilateral is accepted).
  bool Set(const sRect& source, const sQuad& quad);

  sPointD Forward(double x, double y) const;
  // The source point that maps onto (x, y); false when (x, y) lies outside the quadrilateral.
  bool Inverse(double x, double y, sPointD& source) const;

  const sQuad& Quad() const { return m_quad; }

 private:
  sRect m_source;
  sQuad m_quad{};
};

// Warps the source rectangle `srcRoi` of `src` onto `quad` (destination image coordinates) and
// writes every pixel of `dstRoi` whose centre lies inside the quadrilateral; the others are left
// as they were. Each destination pixel centre is mapped back into the source: Nearest takes the
// source pixel under that point, Linear interpolates the four nearest pixel centres (edges
// clamped to `srcRoi`, each channel rounded to nearest). Nothing is written unless the result
// is Ok.
EStatus WarpBilinear(const sImage8& src, const sRect& srcRoi, const sMutableImage8& dst, const sRect& dstRoi,
                     const sQuad& quad, EInterpolation interpolation);

}  // namespace Vyk::Imaging

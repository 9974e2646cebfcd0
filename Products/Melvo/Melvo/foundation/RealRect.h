#pragma once
// Axis-aligned rectangles of four doubles: x1, y1 (first corner), x2, y2 (second corner).
//
// CRealRect has y growing downward (after Normalize x1 <= x2, y1 <= y2); CRealRectPosUp has
// y growing upward (after Normalize x1 <= x2, y1 >= y2: the first corner is the upper left).
// A rectangle whose four values are exactly 0 is "null": the no-rectangle state of the family
// (an empty intersection, an extent not yet started).
//
// Archive form (tag "CRealRect"): int32 version 1, doubles x1, y1, x2, y2 (36 bytes). The
// import plug-in builds the same classes, so this layout is shared with it.

#include <cstdint>

#include "Archive.h"

class CRealRectBase : public Vyk::ISerializable {
 public:
  CRealRectBase() = default;
  CRealRectBase(double x1, double y1, double x2, double y2) : x1(x1), y1(y1), x2(x2), y2(y2) {}
  CRealRectBase(const CRealRectBase&) = default;
  CRealRectBase& operator=(const CRealRectBase&) = default;
  ~CRealRectBase() override = default;

  void Save(Vyk::IArchive& archive, int32_t form) const override;
  // Version 1 only; another version raises archive error 7 "CRealRect" and keeps the values.
  void Load(Vyk::IArchive& archive) override;

  virtual double Height() const = 0;
  virtual double Width() const = 0;
  virtual void GetCenter(double& x, double& y) const = 0;
  // Boundaries are inside; assumes normalised corners.
  virtual bool Contains(double x, double y) const = 0;
  // Moves every side inward by `percent` of the width or height (negative grows).
  virtual void DeflatePercent(int percent);
  virtual void DeflatePercent(int percentX, int percentY);
  // DeflateSides(dx, dy): the width shrinks by dx and the height by dy.
  virtual void Deflate(double dx, double dy);
  virtual void Normalize() = 0;
  virtual void DeflateSides(double dx, double dy) = 0;

  void SetNull() { x1 = y1 = x2 = y2 = 0.0; }
  void Set(double ax1, double ay1, double ax2, double ay2) {
    x1 = ax1;
    y1 = ay1;
    x2 = ax2;
    y2 = ay2;
  }
  bool IsNull() const { return x1 == 0.0 && y1 == 0.0 && x2 == 0.0 && y2 == 0.0; }
  // False when null, without width or height, or when a value is not finite.
  bool IsValid() const;
  void OffsetX(double dx) {
    x1 += dx;
    x2 += dx;
  }
  void OffsetY(double dy) {
    y1 += dy;
    y2 += dy;
  }
  bool operator==(const CRealRectBase& other) const;
  bool operator!=(const CRealRectBase& other) const { return !(*this == other); }
  // Each value becomes floor(value + 0.5).
  void Round();
  // Height / Width, 0 without width.
  double GetAspectRatio() const;
  // New x range (or y range); the other range is resized about the centre so that the
  // aspect ratio stays, then the corners are normalised.
  void SetXRangeKeepAspect(double ax1, double ax2);
  void SetYRangeKeepAspect(double ay1, double ay2);

  double x1 = 0.0;
  double y1 = 0.0;
  double x2 = 0.0;
  double y2 = 0.0;
};

// y grows downward.
class CRealRect : public CRealRectBase {
 public:
  CRealRect() = default;
  CRealRect(double x1, double y1, double x2, double y2) : CRealRectBase(x1, y1, x2, y2) {}

  double Height() const override { return y2 - y1; }
  double Width() const override { return x2 - x1; }
  void GetCenter(double& x, double& y) const override;
  bool Contains(double x, double y) const override;
  void Normalize() override;
  void DeflateSides(double dx, double dy) override;
  // The overlap; null when the rectangles do not overlap with a positive extent both ways.
  virtual CRealRect Intersection(const CRealRect& other) const;
};

// y grows upward: y1 is the upper edge.
class CRealRectPosUp : public CRealRectBase {
 public:
  CRealRectPosUp() = default;
  // Stores the values and normalises them, so (minX, minY, maxX, maxY) gives
  // x1 = minX, y1 = maxY, x2 = maxX, y2 = minY.
  CRealRectPosUp(double x1, double y1, double x2, double y2) : CRealRectBase(x1, y1, x2, y2) {
    NormalizeCorners();
  }

  double Height() const override { return y1 - y2; }
  double Width() const override { return x2 - x1; }
  void GetCenter(double& x, double& y) const override;
  bool Contains(double x, double y) const override;
  void Normalize() override { NormalizeCorners(); }
  void DeflateSides(double dx, double dy) override;
  // Keeps the centre.
  virtual void SetSize(double width, double height);
  virtual void SetSize(double side) { SetSize(side, side); }
  // The overlap; null when the rectangles do not overlap with a positive extent both ways.
  virtual CRealRectPosUp Intersection(const CRealRectPosUp& other) const;
  // Copies a non-null intersection into `out` and returns true; else false, `out` untouched.
  virtual bool Intersect(const CRealRectPosUp& other, CRealRectBase& out) const;

  // Grows the rectangle to include the point; a null rectangle becomes the point itself.
  void AddPoint(double x, double y);
  // Both corners of a non-null rectangle through AddPoint.
  void AddRect(const CRealRectPosUp& other);

 private:
  void NormalizeCorners();
};

#pragma once
// The artificial sun of the grid shading: the light of a cell is the cosine between the sun's
// direction and the normal of the surface through the cell's four neighbours, with the heights
// exaggerated by a slope factor.

namespace Vyk {

class CSunIllumination {
 public:
  virtual ~CSunIllumination() = default;

  // Azimuth clockwise from north, elevation above the horizon; degrees unless radians.
  // Direction = (sin az cos el, cos az cos el, sin el), normalised.
  void SetSunPosition(double azimuth, double elevation, bool radians);
  // Stored normalised (a zero vector stays zero).
  void SetDirection(double x, double y, double z);
  void SetSlopeFactor(double factor);  // stores |factor|
  void SetCellSize(double size) { m_cellSize = size; }

  // The light of a cell from the heights of its north, east, south and west neighbours:
  // n = ((W - E) s, (N - S) s, 2 cell size) normalised, I = n . direction within [0, 1]. A
  // degenerate normal (zero length) gives 0.
  double Illuminate(double north, double east, double south, double west) const;

  double DirectionX() const { return m_x; }
  double DirectionY() const { return m_y; }
  double DirectionZ() const { return m_z; }
  double SlopeFactor() const { return m_slopeFactor; }
  double CellSize() const { return m_cellSize; }

 private:
  double m_x = 0;
  double m_y = 0;
  double m_z = 0;
  double m_slopeFactor = 1.0;
  double m_cellSize = 1.0;
};

}  // namespace Vyk

#pragma once
// The slice box's geometry without the 3-D engine: its centre, scale and rotation, the eight
// corners they give, the cage drawn around it and the dragging of a corner.
//
// Coordinates are the 3-D view's: x east of the area centre, y the exaggerated height, z north
// of the area centre. Corner i is the unit cube's vertex with +0.5 on x, y, z where bit 0, 1, 2
// of i is set (else -0.5), scaled by (width, height, length), turned and moved to the centre.
// The heading (the second rotation angle) is the bearing of the box's length axis, clockwise
// from north; the first and third angles tilt the box about its width and length axes.

#include <array>
#include <cstdint>

namespace Vyk {

struct sVec3 {
  double x = 0.0, y = 0.0, z = 0.0;
  bool operator==(const sVec3&) const = default;
};

class CSliceBoxGeometry {
 public:
  // One line of the cage, with a colour at each end (0x00BBGGRR).
  struct sCageLine {
    sVec3 from, to;
    uint32_t fromColour = 0, toColour = 0;
  };

  // Never placed: centre, scale and rotation all -1.
  CSliceBoxGeometry();

  // As the box is created: centre and rotation 0, scale 1.
  void Create();
  bool IsPlaced() const { return m_scale.x != -1.0 || m_scale.y != -1.0 || m_scale.z != -1.0; }
  // Back to never placed.
  void Unplace();

  void SetScale(double width, double height, double length);
  void SetPosition(double x, double y, double z);
  // Each angle in degrees, kept in 0..360.
  void SetRotation(double x, double heading, double z);

  const sVec3& Centre() const { return m_centre; }
  const sVec3& Scale() const { return m_scale; }
  const sVec3& Rotation() const { return m_rotation; }
  double Heading() const { return m_rotation.y; }
  double Width() const { return m_scale.x; }
  double Height() const { return m_scale.y; }
  double Length() const { return m_scale.z; }

  // The box's frame: unit-cube point to view coordinates and back.
  sVec3 ToView(const sVec3& unit) const;
  sVec3 ToUnit(const sVec3& view) const;

  void UpdateCorners();
  const std::array<sVec3, 8>& Corners() const { return m_corners; }
  // The bottom face's ring: corners 0, 1, 5, 4.
  static constexpr std::array<int, 4> kFootprint{0, 1, 5, 4};

  // Drags a corner to a point (view coordinates). On each axis, with c the corner's unit
  // coordinate (+-0.5) and p the point's: d = (p - c) / 2, or on the width axis p - c when
  // keepCentre is set; the scale on that axis is multiplied by (c + d) / c and held at 1 or
  // more. Without keepCentre the centre moves by d times the old scale, turned with the box,
  // so that the opposite corner stays put.
  void DragCorner(int corner, const sVec3& point, bool keepCentre);

  // The cage: 16 lines in the unit cube. B is the box colour, L the lighter one (each channel
  // + 128, at most 255): the back face (z = -0.5) in L, doubled at z = -0.48; the front face
  // (z = +0.5) in B; the four lengthwise edges from L at the back to B at the front.
  static std::array<sCageLine, 16> Cage(uint32_t colour);
  static uint32_t LighterColour(uint32_t colour);

 private:
  sVec3 m_centre, m_scale, m_rotation;
  std::array<sVec3, 8> m_corners{};
};

}  // namespace Vyk

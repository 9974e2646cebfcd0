#pragma once
// Vectors and 4 x 4 matrices of the 3-D engine, and the few camera formulas the views share.
//
// World coordinates are left-handed: x to the right (east), y up, z away from the viewer
// (north), as the survey views place soundings. Matrices are column-major, as OpenGL takes them:
// element (row r, column c) is m[c * 4 + r], and a point is transformed as M x (x, y, z, 1).
// Angles are in degrees unless a name says otherwise.

#include <array>
#include <cmath>

namespace Vyk::Engine3D {

struct sVector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  bool operator==(const sVector3&) const = default;
};

inline sVector3 operator+(sVector3 a, sVector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline sVector3 operator-(sVector3 a, sVector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline sVector3 operator*(sVector3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Dot(sVector3 a, sVector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline sVector3 Cross(sVector3 a, sVector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(sVector3 a) { return std::sqrt(Dot(a, a)); }
// The vector at length 1; the zero vector stays zero.
sVector3 Normalize(sVector3 a);

constexpr double kPi = 3.14159265358979323846;
inline double Deg2Rad(double degrees) { return degrees * kPi / 180.0; }
inline double Rad2Deg(double radians) { return radians * 180.0 / kPi; }

struct sMatrix4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& At(int row, int column) { return m[column * 4 + row]; }
  float At(int row, int column) const { return m[column * 4 + row]; }
};

sMatrix4 Multiply(const sMatrix4& a, const sMatrix4& b);  // a x b: b applied first
sMatrix4 Translation(sVector3 t);
sMatrix4 Scaling(sVector3 s);
// Rotation about x, then y, then z (degrees), each clockwise when seen from the axis' positive
// end towards the origin, as a left-handed system turns: a heading about y turns north to east.
sMatrix4 Rotation(sVector3 degrees);
sMatrix4 RotationY(float degrees);
// The inverse, or identity when the matrix cannot be inverted (ok false then).
sMatrix4 Inverse(const sMatrix4& a, bool* ok = nullptr);
// The point transformed, divided by w (w 0 gives the untransformed point).
sVector3 TransformCoord(const sMatrix4& a, sVector3 p);
sVector3 TransformNormal(const sMatrix4& a, sVector3 n);  // direction: no translation

// The view matrix of an eye looking at a target with y up, in the left-handed world; eye
// space is OpenGL's (x right, y up, looking along -z).
sMatrix4 LookAt(sVector3 eye, sVector3 target, sVector3 up = {0, 1, 0});
// OpenGL's perspective projection: vertical field of view in degrees, width / height, planes.
sMatrix4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);
// Pixel coordinates (x right, y down, origin top-left) onto clip space of a width x height view.
sMatrix4 Orthographic2D(int width, int height);

// The orbit point: distance away from the target at a heading (compass bearing from the target,
// degrees clockwise from north, +z) and a pitch (the elevation of the line of sight from that
// point to the target: negative looks down, so the point lies above the target).
sVector3 MoveAroundPoint(sVector3 target, float distance, float headingDegrees, float pitchDegrees);

// The plane through three points (a, b, c, d with a x + b y + c z + d = 0, normal at length 1).
std::array<float, 4> PlaneFromPoints(sVector3 p1, sVector3 p2, sVector3 p3);
// Where the line from a to b meets the plane (false when parallel).
bool PlaneIntersectLine(const std::array<float, 4>& plane, sVector3 a, sVector3 b, sVector3& hit);

}  // namespace Vyk::Engine3D

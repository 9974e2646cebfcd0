/*
 * Builds and applies the 4 x 4 matrices that place objects, aim the camera and project to the
 * screen, and adds orbit and plane helpers. Each builder starts from a default sMatrix4, which is
 * the identity, and sets just the elements that differ. Combined transforms are products from
 * Multiply, whose right factor acts first. LookAt turns the left-handed world into an eye space
 * looking along -z, which is the space Perspective expects. No state is kept between calls, and
 * Normalize, Inverse, TransformCoord and PlaneIntersectLine test for a zero divisor before
 * dividing.
 */
#include "Math3D.h"

namespace Vyk::Engine3D {

sVector3 Normalize(sVector3 a) {
  const float length = Length(a);
  // LookAt relies on this: a cross product of parallel directions keeps length 0 and can be
  // detected.
  if (length <= 0.0f) return a;
  return a * (1.0f / length);
}

sMatrix4 Multiply(const sMatrix4& a, const sMatrix4& b) {
  // The product is collected in its own matrix, because a and b are references and are read until
  // the last element is done.
  sMatrix4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.At(row, k) * b.At(k, c);
      r.At(row, c) = sum;
    }
  return r;
}

sMatrix4 Translation(sVector3 t) {
  // The offset goes in the last column, so TransformCoord adds it to points while TransformNormal,
  // which skips that column, leaves directions alone.
  sMatrix4 r;
  r.At(0, 3) = t.x;
  r.At(1, 3) = t.y;
  r.At(2, 3) = t.z;
  return r;
}

sMatrix4 Scaling(sVector3 s) {
  sMatrix4 r;
  r.At(0, 0) = s.x;
  r.At(1, 1) = s.y;
  r.At(2, 2) = s.z;
  return r;
}

namespace {
// Clockwise seen from the axis' positive end in a left-handed system is the same matrix as the
// usual counter-clockwise one of a right-handed system.
sMatrix4 AxisRotation(int axis, float degrees) {
  const float radians = static_cast<float>(Deg2Rad(degrees));
  const float c = std::cos(radians), s = std::sin(radians);
  sMatrix4 r;
  // The two axes that turn, in cyclic order: axis 0 gives 1 and 2, axis 2 gives 0 and 1. At 90
  // degrees about z, +x therefore goes to +y.
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  r.At(i, i) = c;
  r.At(j, j) = c;
  r.At(i, j) = -s;
  r.At(j, i) = s;
  return r;
}
}  // namespace

sMatrix4 RotationY(float degrees) {
  // About y a left-handed turn takes +z (north) to +x (east) for positive angles.
  const float radians = static_cast<float>(Deg2Rad(degrees));
  const float c = std::cos(radians), s = std::sin(radians);
  // At 90 degrees s is 1, so (0, 0, 1) becomes (1, 0, 0).
  sMatrix4 r;
  r.At(0, 0) = c;
  r.At(0, 2) = s;
  r.At(2, 0) = -s;
  r.At(2, 2) = c;
  return r;
}

// The order of the factors matters. With 90 degrees about both x and y, +y first goes to +z and
// then to +x; swapping the factors would give another result.
sMatrix4 Rotation(sVector3 degrees) {
  return Multiply(AxisRotation(2, degrees.z), Multiply(RotationY(degrees.y), AxisRotation(0, degrees.x)));
}

sMatrix4 Inverse(const sMatrix4& a, bool* ok) {
  // Cofactor expansion in double precision.
  const auto& m = a.m;
  // Indices follow the flat column-major storage, so inv[4] is row 0, column 1. These are
  // cofactors, not yet divided by the determinant.
  double inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] -
           m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] +
           m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] -
           m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] +
            m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] +
           m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] -
           m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] +
           m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] -
            m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] -
           m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] +
           m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] -
            m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] +
            m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] +
           m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] -
           m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] +
            m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
            m[8] * m[2] * m[5];
  // Reuses the four cofactors already computed for the first row of the inverse.
  const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // Written on success and failure alike. A NaN or infinite determinant counts as not invertible,
  // so callers that must tell this from a true identity have to pass ok.
  if (ok) *ok = det != 0.0 && std::isfinite(det);
  if (det == 0.0 || !std::isfinite(det)) return sMatrix4{};
  sMatrix4 r;
  for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] / det);
  return r;
}

sVector3 TransformCoord(const sMatrix4& a, sVector3 p) {
  const float x = a.At(0, 0) * p.x + a.At(0, 1) * p.y + a.At(0, 2) * p.z + a.At(0, 3);
  const float y = a.At(1, 0) * p.x + a.At(1, 1) * p.y + a.At(1, 2) * p.z + a.At(1, 3);
  const float z = a.At(2, 0) * p.x + a.At(2, 1) * p.y + a.At(2, 2) * p.z + a.At(2, 3);
  const float w = a.At(3, 0) * p.x + a.At(3, 1) * p.y + a.At(3, 2) * p.z + a.At(3, 3);
  // Matrices made only of moves, turns and scales give w = 1; a projection gives the eye distance,
  // which is 0 for points in the plane of the eye.
  if (w == 0.0f) return p;
  return {x / w, y / w, z / w};
}

// The result is not brought back to length 1: a matrix that scales by 2 doubles it. Picking
// depends on this to keep distances along its ray valid.
sVector3 TransformNormal(const sMatrix4& a, sVector3 n) {
  return {a.At(0, 0) * n.x + a.At(0, 1) * n.y + a.At(0, 2) * n.z, a.At(1, 0) * n.x + a.At(1, 1) * n.y + a.At(1, 2) * n.z,
          a.At(2, 0) * n.x + a.At(2, 1) * n.y + a.At(2, 2) * n.z};
}

sMatrix4 LookAt(sVector3 eye, sVector3 target, sVector3 up) {
  // Left-handed: forward f, right = up x f, true up = f x right. Eye space looks along -z, so
  // the third row is -f.
  const sVector3 f = Normalize(target - eye);
  sVector3 right = Normalize(Cross(up, f));
  // Looking straight up or down makes up parallel to f, so north stands in for up. For f = (0, -1,
  // 0) this gives right = (1, 0, 0) and u = (0, 0, 1): east to the right, north at the top.
  if (Length(right) == 0.0f) right = Normalize(Cross(sVector3{0, 0, 1}, f));
  const sVector3 u = Cross(f, right);
  sMatrix4 r;
  r.At(0, 0) = right.x;
  r.At(0, 1) = right.y;
  r.At(0, 2) = right.z;
  r.At(1, 0) = u.x;
  r.At(1, 1) = u.y;
  r.At(1, 2) = u.z;
  r.At(2, 0) = -f.x;
  r.At(2, 1) = -f.y;
  r.At(2, 2) = -f.z;
  // The last column moves the eye to the origin after the turn. The third entry is positive
  // because its row already holds -f.
  r.At(0, 3) = -Dot(right, eye);
  r.At(1, 3) = -Dot(u, eye);
  r.At(2, 3) = Dot(f, eye);
  return r;
}

sMatrix4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
  const float f = 1.0f / static_cast<float>(std::tan(Deg2Rad(fovDegrees) / 2.0));
  sMatrix4 r;
  // An aspect of 0 or less, as from an empty window, counts as square.
  r.At(0, 0) = f / (aspect > 0.0f ? aspect : 1.0f);
  r.At(1, 1) = f;
  // Maps the near plane to depth -1 and the far plane to +1 after division by w, which is -z. With
  // planes 1 and 3 the two entries are -2 and -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3.
  // Equal planes would divide by zero.
  r.At(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
  r.At(2, 3) = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
  r.At(3, 2) = -1.0f;
  r.At(3, 3) = 0.0f;
  return r;
}

sMatrix4 Orthographic2D(int width, int height) {
  sMatrix4 r;
  // Sizes below 1 count as 1 to keep the divisions finite.
  const float w = width > 0 ? static_cast<float>(width) : 1.0f, h = height > 0 ? static_cast<float>(height) : 1.0f;
  r.At(0, 0) = 2.0f / w;
  // Negative because pixel rows count downwards: at height 600, y = 0 lands on +1 and y = 600 on
  // -1.
  r.At(1, 1) = -2.0f / h;
  r.At(2, 2) = -1.0f;
  r.At(0, 3) = -1.0f;
  r.At(1, 3) = 1.0f;
  return r;
}

sVector3 MoveAroundPoint(sVector3 target, float distance, float headingDegrees, float pitchDegrees) {
  // For distance 10, heading 90 and pitch -30 the point lies about 8.66 east of the target and 5
  // above it.
  const double h = Deg2Rad(headingDegrees), p = Deg2Rad(pitchDegrees);
  return {target.x + static_cast<float>(distance * std::sin(h) * std::cos(p)),
          target.y - static_cast<float>(distance * std::sin(p)),
          target.z + static_cast<float>(distance * std::cos(h) * std::cos(p))};
}

std::array<float, 4> PlaneFromPoints(sVector3 p1, sVector3 p2, sVector3 p3) {
  // The order of the points sets the side the normal faces. Points on one line give a zero normal,
  // which PlaneIntersectLine then reports as parallel.
  const sVector3 n = Normalize(Cross(p2 - p1, p3 - p1));
  return {n.x, n.y, n.z, -Dot(n, p1)};
}

bool PlaneIntersectLine(const std::array<float, 4>& plane, sVector3 a, sVector3 b, sVector3& hit) {
  const sVector3 n{plane[0], plane[1], plane[2]};
  const sVector3 d = b - a;
  const float denominator = Dot(n, d);
  if (denominator == 0.0f) return false;
  // t is not limited to 0..1, so the hit may lie outside the stretch from a to b. For the plane y
  // = 0, a at height 2 and b at height 1, t is 2. On failure hit stays untouched.
  const float t = -(Dot(n, a) + plane[3]) / denominator;
  hit = a + d * t;
  return true;
}

}  // namespace Vyk::Engine3D

#pragma once
// The 3-D view's scene and its orbit camera: the camera stands `distance` away from the target
// at a heading (compass bearing from the target, clockwise from north) and a pitch (negative
// looks down), and looks at the target (or, turned round, from the target away from that point).
// Coordinates are the view's: x east, y height, z north of the point buffer's area centre.

#include <memory>
#include <string>

#include "3DEngine.h"
#include "Scene.h"
#include "SliceNavigator.h"

namespace Vyk {

class C3DMeshGroup;

class C3DScene {
 public:
  // Initial camera: heading 135, pitch -35, target (0, 0, 0), distance 100, field of view 60,
  // far plane 200000, near plane 1.
  static constexpr float kInitialHeading = 135.0f, kInitialPitch = -35.0f, kInitialDistance = 100.0f;
  static constexpr float kInitialFieldOfView = 60.0f, kInitialFarPlane = 200000.0f, kInitialNearPlane = 1.0f;
  static constexpr float kPitchLimit = 89.99f, kMinimumDistance = 0.1f;

  // engine must outlive the scene.
  explicit C3DScene(C3DEngine& engine);
  ~C3DScene();
  C3DScene(const C3DScene&) = delete;
  C3DScene& operator=(const C3DScene&) = delete;

  // colour is 0x00BBGGRR; the background becomes opaque.
  void SetBackgroundColour(uint32_t colour);
  // Hands the camera to the engine: standing at the orbit point looking at the target, or
  // (lookAtTarget false) at the target looking towards the orbit point. Nothing before the
  // engine is initialised.
  void UpdateCamera(bool lookAtTarget);

  // Not relative: from 0. The heading is first brought into 0..360, then delta added (the sum
  // is not brought into range until the next call).
  void AddHeading(float delta, bool relative);
  // Not relative: from 0. Clamped to -89.99..89.99.
  void AddPitch(float delta, bool relative);
  // Not relative: from 0. With percent, (value + 100) % of the distance when relative, value %
  // otherwise; without, the value added. Never below 0.1.
  void ChangeDistance(float value, bool relative, bool percent);
  // Not relative: from the origin.
  void MoveTarget(float dx, float dy, float dz, bool relative);
  // The distance at which `size` units fill the field of view.
  void ZoomToSize(float size);
  // a across the view (right), b along it (forward), at the current heading.
  void Pan(float a, float b);
  // The target minus the orbit point at heading + extraHeading (same distance and pitch).
  Engine3D::sVector3 CameraOffset(float extraHeading) const;

  float GetHeading() const { return m_heading; }
  float GetPitch() const { return m_pitch; }
  float GetDistance() const { return m_distance; }
  Engine3D::sVector3 GetTarget() const { return m_target; }
  float GetFieldOfView() const { return m_fov; }
  float GetFarPlane() const { return m_far; }
  float GetNearPlane() const { return m_near; }
  void SetFieldOfView(float degrees) { m_fov = degrees; }
  void SetPlanes(float nearPlane, float farPlane) { m_near = nearPlane; m_far = farPlane; }
  // The orbit point (where the camera stands when looking at the target).
  Engine3D::sVector3 GetCameraPosition() const;
  Engine3D::sMatrix4 GetProjectionMatrix() const;
  Engine3D::sMatrix4 GetViewMatrix() const;

  // The slice navigator keeps its own copy of the camera: the view hands it over both ways.
  sOrbitCamera GetOrbit() const;
  void SetOrbit(const sOrbitCamera& camera);

  // A named group placed at the origin, unrotated; null when it cannot be made. The group
  // must go before the scene.
  std::unique_ptr<C3DMeshGroup> CreateGroup(const std::string& name);

  C3DEngine& GetEngine() { return m_engine; }
  Engine3D::CScene& GetScene() { return *m_scene; }

 private:
  C3DEngine& m_engine;
  std::unique_ptr<Engine3D::CScene> m_scene;
  float m_heading = kInitialHeading, m_pitch = kInitialPitch;
  Engine3D::sVector3 m_target;
  float m_distance = kInitialDistance;
  float m_fov = kInitialFieldOfView, m_far = kInitialFarPlane, m_near = kInitialNearPlane;
};

}  // namespace Vyk

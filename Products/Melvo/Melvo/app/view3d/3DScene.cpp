/*
 * Keeps an orbit camera as plain numbers (target, heading, pitch, distance) beside an engine
 * scene. The calls that turn, tilt, zoom or move change those numbers alone; UpdateCamera works
 * out the camera point from them and hands it to the engine with the frustum. The matrix getters
 * read the engine scene, so a camera change shows in them after the next UpdateCamera. Groups get
 * their nodes from the same scene.
 */
#include "3DScene.h"

#include <algorithm>
#include <cmath>

#include "3DMeshGroup.h"

namespace Vyk {

using Engine3D::sVector3;

C3DScene::C3DScene(C3DEngine& engine)
    : m_engine(engine), m_scene(std::make_unique<Engine3D::CScene>(engine.GetEngine())) {}

C3DScene::~C3DScene() = default;

void C3DScene::SetBackgroundColour(uint32_t colour) {
  m_scene->SetBackgroundColour((colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                               ((colour >> 16) & 0xFF) / 255.0f, 1.0f);
}

sVector3 C3DScene::GetCameraPosition() const {
  return Engine3D::MoveAroundPoint(m_target, m_distance, m_heading, m_pitch);
}

void C3DScene::UpdateCamera(bool lookAtTarget) {
  if (!m_engine.IsInitialised()) return;
  const sVector3 orbit = GetCameraPosition();
  m_scene->SetViewFrustum(m_fov, m_far, m_near);
  if (lookAtTarget)
    m_scene->SetCamera(orbit, m_target);
  else
    m_scene->SetCamera(m_target, orbit);
}

void C3DScene::AddHeading(float delta, bool relative) {
  if (!relative) m_heading = 0.0f;
  // An infinite heading would never leave these loops and a NaN would pass through them, so either
  // restarts from 0. Adding 20 to 350 leaves 370, which the next relative call first brings back
  // to 10.
  if (std::isfinite(m_heading)) {
    while (m_heading >= 360.0f) m_heading -= 360.0f;
    while (m_heading < 0.0f) m_heading += 360.0f;
  } else {
    m_heading = 0.0f;
  }
  m_heading += delta;
}

void C3DScene::AddPitch(float delta, bool relative) {
  if (!relative) m_pitch = 0.0f;
  m_pitch = std::clamp(m_pitch + delta, -kPitchLimit, kPitchLimit);
}

void C3DScene::ChangeDistance(float value, bool relative, bool percent) {
  if (!relative) m_distance = 0.0f;
  if (percent)
    m_distance = relative ? (value + 100.0f) / 100.0f * m_distance : value / 100.0f * m_distance;
  else
    m_distance += value;
  // Written as a negated comparison so that a NaN distance also ends up at the minimum.
  if (!(m_distance > kMinimumDistance)) m_distance = kMinimumDistance;
}

void C3DScene::MoveTarget(float dx, float dy, float dz, bool relative) {
  if (!relative) m_target = {};
  m_target = m_target + sVector3{dx, dy, dz};
}

void C3DScene::ZoomToSize(float size) {
  // Half the size over the tangent of half the angle: 100 units at 60 degrees give 50 / 0.577,
  // about 86.6.
  m_distance = static_cast<float>((size * 0.5) / std::tan(Engine3D::Deg2Rad(m_fov) / 2.0));
}

void C3DScene::Pan(float a, float b) {
  const double h = Engine3D::Deg2Rad(m_heading);
  m_target.x += static_cast<float>(a * std::cos(h) - b * std::sin(h));
  m_target.z += static_cast<float>(-a * std::sin(h) - b * std::cos(h));
}

sVector3 C3DScene::CameraOffset(float extraHeading) const {
  return m_target - Engine3D::MoveAroundPoint(m_target, m_distance, m_heading + extraHeading, m_pitch);
}

Engine3D::sMatrix4 C3DScene::GetProjectionMatrix() const { return m_scene->GetProjectionMatrix(); }
Engine3D::sMatrix4 C3DScene::GetViewMatrix() const { return m_scene->GetViewMatrix(); }

sOrbitCamera C3DScene::GetOrbit() const {
  sOrbitCamera camera;
  camera.target = {m_target.x, m_target.y, m_target.z};
  camera.heading = m_heading;
  camera.pitch = m_pitch;
  camera.distance = m_distance;
  return camera;
}

void C3DScene::SetOrbit(const sOrbitCamera& camera) {
  m_target = {static_cast<float>(camera.target.x), static_cast<float>(camera.target.y),
              static_cast<float>(camera.target.z)};
  m_heading = static_cast<float>(camera.heading);
  m_pitch = std::clamp(static_cast<float>(camera.pitch), -kPitchLimit, kPitchLimit);
  // Pitch and distance get the limits AddPitch and ChangeDistance keep; the heading is stored as
  // given, since AddHeading brings it into range.
  m_distance = std::max(static_cast<float>(camera.distance), kMinimumDistance);
}

std::unique_ptr<C3DMeshGroup> C3DScene::CreateGroup(const std::string& name) {
  Engine3D::CNode* node = m_scene->CreateNode(name);
  if (!node) return nullptr;
  node->SetPosition(0, 0, 0);
  node->SetRotation(0, 0, 0);
  // The group's constructor is private and open to this class as a friend, which std::make_unique
  // is not.
  return std::unique_ptr<C3DMeshGroup>(new C3DMeshGroup(*this, node));
}

}  // namespace Vyk

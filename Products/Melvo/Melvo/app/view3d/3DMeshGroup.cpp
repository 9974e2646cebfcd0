/*
 * Builds meshes in a shared scene and keeps them as one group under a single scene node: position
 * and rotation are set on the node, while scale, material and texture are set mesh by mesh. The
 * scene creates and destroys the meshes; the group's list holds plain pointers to them, each with
 * an optional companion that the group owns. A mesh destroyed elsewhere would leave a dangling
 * pointer in the list, so removal goes through DestroyAll.
 */
#include "3DMeshGroup.h"

#include "3DScene.h"

namespace Vyk {

using Engine3D::CMesh;

C3DMeshGroup::~C3DMeshGroup() {
  // The meshes go before the node, since they are parented to it.
  DestroyAll();
  m_scene.GetScene().DestroyNode(m_node);
}

CMesh* C3DMeshGroup::CreateMesh(const std::string& name) {
  CMesh* mesh = m_scene.GetScene().CreateMeshBuilder(name);
  if (!mesh) return nullptr;
  m_meshes.push_back({mesh, nullptr});
  ++m_count;
  mesh->SetParent(m_node);
  mesh->SetPosition(0, 0, 0);
  mesh->SetRotation(0, 0, 0);
  return mesh;
}

CMesh* C3DMeshGroup::CreatePointMesh(const std::string& name, bool scaled, float size) {
  CMesh* mesh = CreateMesh(name);
  if (!mesh) return nullptr;
  mesh->SetPrimitiveType(CMesh::kPointList);
  mesh->SetPointParameters(true, scaled, size);
  mesh->SetMeshFormat(CMesh::kFormatNoLighting | CMesh::kFormatDiffuse);
  mesh->SetLightingMode(CMesh::kLightingNone);
  return mesh;
}

CMesh* C3DMeshGroup::CreateLineMesh(const std::string& name) {
  CMesh* mesh = CreateMesh(name);
  if (!mesh) return nullptr;
  mesh->SetPrimitiveType(CMesh::kLineList);
  mesh->SetMeshFormat(CMesh::kFormatNoLighting | CMesh::kFormatDiffuse);
  mesh->SetLightingMode(CMesh::kLightingNone);
  return mesh;
}

CMesh* C3DMeshGroup::CreateTriangleMesh(const std::string& name) {
  CMesh* mesh = CreateMesh(name);
  if (!mesh) return nullptr;
  mesh->SetPrimitiveType(CMesh::kTriangleList);
  mesh->SetMeshFormat(0);
  mesh->SetLightingMode(CMesh::kLightingNormal);
  mesh->SetCullMode(CMesh::kCullNone);
  return mesh;
}

CMesh* C3DMeshGroup::CreateBillboard(int texture, Engine3D::sVector3 position, float width, float height,
                                     const std::string& name) {
  // Does not use CreateMesh, which would set the position to zero; here the caller's position
  // stays.
  CMesh* mesh = m_scene.GetScene().CreateBillboard(texture, position, width, height, name);
  if (!mesh) return nullptr;
  m_meshes.push_back({mesh, nullptr});
  ++m_count;
  mesh->SetParent(m_node);
  return mesh;
}

bool C3DMeshGroup::SetCompanion(CMesh* mesh, std::unique_ptr<IMeshCompanion> companion) {
  for (sEntry& entry : m_meshes)
    if (entry.mesh == mesh) {
      // An earlier companion of this mesh is destroyed by the assignment.
      entry.companion = std::move(companion);
      return true;
    }
  // The companion was taken by value, so for a mesh outside the group it is destroyed on return.
  return false;
}

Vyk::IMeshCompanion* C3DMeshGroup::GetCompanion(const CMesh* mesh) const {
  for (const sEntry& entry : m_meshes)
    if (entry.mesh == mesh) return entry.companion.get();
  // Null means either a mesh outside the group or one without a companion.
  return nullptr;
}

bool C3DMeshGroup::RenderAll() {
  for (sEntry& entry : m_meshes) entry.mesh->Render();
  return true;
}

void C3DMeshGroup::SetScaleAll(float x, float y, float z) {
  for (sEntry& entry : m_meshes) entry.mesh->SetScale(x, y, z);
}

void C3DMeshGroup::SetMaterialAll(int material) {
  for (sEntry& entry : m_meshes) entry.mesh->SetMaterial(material, -1);
}

void C3DMeshGroup::SetTextureAll(int texture) {
  for (sEntry& entry : m_meshes) entry.mesh->SetTexture(texture, -1);
}

void C3DMeshGroup::SetPosition(float x, float y, float z) { m_node->SetPosition(x, y, z); }
void C3DMeshGroup::SetRotation(float x, float y, float z) { m_node->SetRotation(x, y, z); }

bool C3DMeshGroup::DestroyAll() {
  for (sEntry& entry : m_meshes) {
    // The companion goes first, while its mesh still exists.
    entry.companion.reset();
    m_scene.GetScene().DestroyMesh(entry.mesh);
  }
  m_meshes.clear();
  // The node is kept, so the group can be filled again.
  m_count = 0;
  return true;
}

std::vector<CMesh*> C3DMeshGroup::Meshes() const {
  std::vector<CMesh*> meshes;
  meshes.reserve(m_meshes.size());
  for (const sEntry& entry : m_meshes) meshes.push_back(entry.mesh);
  return meshes;
}

}  // namespace Vyk

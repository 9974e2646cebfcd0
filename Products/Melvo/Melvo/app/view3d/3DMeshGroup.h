#pragma once
// A named node of the 3-D scene with the meshes made under it: one placement, material or
// texture for all of them, and one vertex buffer that they share.

#include <memory>
#include <string>
#include <vector>

#include "Scene.h"

namespace Vyk {

class C3DScene;

// Something that lives as long as a mesh of the group (a label, the record a billboard shows).
class IMeshCompanion {
 public:
  virtual ~IMeshCompanion() = default;
};

class C3DMeshGroup {
 public:
  ~C3DMeshGroup();  // destroys the meshes and the node
  C3DMeshGroup(const C3DMeshGroup&) = delete;
  C3DMeshGroup& operator=(const C3DMeshGroup&) = delete;

  // Meshes belong to the group until DestroyAll; null when the engine cannot make one.
  // A mesh named `name`, under the group's node, at the origin, unrotated.
  Engine3D::CMesh* CreateMesh(const std::string& name);
  // Point sprites (size in world units when scaled, else pixels), coloured per vertex, unlit.
  Engine3D::CMesh* CreatePointMesh(const std::string& name, bool scaled, float size);
  // Lines coloured per vertex, unlit.
  Engine3D::CMesh* CreateLineMesh(const std::string& name);
  // Lit triangles (normals, texture coordinates), both sides drawn.
  Engine3D::CMesh* CreateTriangleMesh(const std::string& name);
  // A camera-facing textured square at a position (in the node's space).
  Engine3D::CMesh* CreateBillboard(int texture, Engine3D::sVector3 position, float width, float height,
                                   const std::string& name = {});
  // Keeps an object until its mesh is destroyed; false when the mesh is not the group's.
  bool SetCompanion(Engine3D::CMesh* mesh, std::unique_ptr<IMeshCompanion> companion);
  IMeshCompanion* GetCompanion(const Engine3D::CMesh* mesh) const;

  // Each in the order the meshes were made.
  bool RenderAll();
  void SetScaleAll(float x, float y, float z);
  void SetMaterialAll(int material);
  void SetTextureAll(int texture);
  void SetPosition(float x, float y, float z);
  void SetRotation(float x, float y, float z);
  bool DestroyAll();

  int GetMeshCount() const { return m_count; }
  // The meshes in the order they were made.
  std::vector<Engine3D::CMesh*> Meshes() const;
  const std::string& GetName() const { return m_node->GetName(); }
  Engine3D::CNode* GetNode() const { return m_node; }

 private:
  friend class C3DScene;
  C3DMeshGroup(C3DScene& scene, Engine3D::CNode* node) : m_scene(scene), m_node(node) {}

  struct sEntry {
    Engine3D::CMesh* mesh;
    std::unique_ptr<IMeshCompanion> companion;
  };
  C3DScene& m_scene;
  Engine3D::CNode* m_node;
  std::vector<sEntry> m_meshes;
  int m_count = 0;
};

}  // namespace Vyk

#pragma once
// The engine's scene: a camera, nodes that place the meshes under them, meshes of points,
// lines or triangles, camera-facing billboards, and picking by a ray through a pixel.
//
// The scene owns its nodes and meshes; pointers it hands out stay valid until the object is
// destroyed through the scene (or the scene goes). The meshes under one node share the node's
// vertex and index buffers: each mesh is a range of them, uploaded again only after a change.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Engine.h"
#include "Math3D.h"

namespace Vyk::Engine3D {

class CScene;
class CNode;

// A vertex as meshes keep it: position, normal, two texture-coordinate pairs, colour (RGBA
// bytes, from an engine colour).
struct sVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  float tu1 = 0, tv1 = 0, tu2 = 0, tv2 = 0;
  uint8_t rgba[4] = {255, 255, 255, 255};
  void SetColour(uint32_t colour) {
    rgba[0] = static_cast<uint8_t>(colour >> 16);
    rgba[1] = static_cast<uint8_t>(colour >> 8);
    rgba[2] = static_cast<uint8_t>(colour);
    rgba[3] = static_cast<uint8_t>(colour >> 24);
  }
};
static_assert(sizeof(sVertex) == 44, "vertices are packed for the vertex buffer");

class CMesh {
 public:
  // Primitive types, mesh format bits, lighting and cull modes, in the numbers the program uses.
  enum PrimitiveType : int { kPointList = 1, kLineList = 2, kTriangleList = 4 };
  enum MeshFormat : int { kFormatNoLighting = 0x20, kFormatDiffuse = 0x80 };  // 0xA0: coloured, unlit
  enum LightingMode : int { kLightingNone = 0, kLightingNormal = 1 };
  // 0 hides triangles facing away from the camera, 1 draws both sides, 2 hides those facing it.
  enum CullMode : int { kCullBack = 0, kCullNone = 1, kCullFront = 2 };

  const std::string& GetMeshName() const { return m_name; }
  void SetMeshName(const std::string& name) { m_name = name; }

  void SetPrimitiveType(int type);
  int GetPrimitiveType() const { return m_primitive; }
  // Points drawn as square sprites; scaled: size in world units (shrinking with distance),
  // otherwise in pixels.
  void SetPointParameters(bool sprites, bool scaled, float size);
  void SetMeshFormat(int format) { m_format = format; }
  int GetMeshFormat() const { return m_format; }
  void SetLightingMode(int mode) { m_lighting = mode; }
  void SetCullMode(int mode) { m_cull = mode; }
  int GetCullMode() const { return m_cull; }

  // Appends one vertex (drawn in order when the mesh has no indices).
  void AddVertex(float x, float y, float z, float nx, float ny, float nz, float tu1, float tv1, float tu2, float tv2,
                 uint32_t colour);
  // Replaces the contents: vertices and indices into them (none: the vertices in order).
  // Indices outside the vertices are refused (false, contents unchanged).
  bool SetGeometry(const sVertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount);
  // The contents as the mesh holds them.
  const std::vector<sVertex>& Vertices() const { return m_vertices; }
  const std::vector<uint32_t>& Indices() const { return m_indices; }

  // Placement relative to the node (or the world): position, rotation (degrees), scale.
  void SetPosition(float x, float y, float z) { m_position = {x, y, z}; }
  void SetRotation(float x, float y, float z) { m_rotation = {x, y, z}; }
  void SetScale(float x, float y, float z) { m_scale = {x, y, z}; }
  sVector3 GetPosition() const { return m_position; }
  // The world matrix: the node's placement, then the mesh's own.
  sMatrix4 GetMatrix() const;

  // -1 for none; the group index is kept for the program's calls (-1: every group).
  void SetMaterial(int material, int group = -1) { (void)group; m_material = material; }
  void SetTexture(int texture, int group = -1) { (void)group; m_texture = texture; }
  int GetMaterial() const { return m_material; }
  int GetTexture() const { return m_texture; }
  void SetCollisionEnable(bool on) { m_pickable = on; }
  void Enable(bool on) { m_enabled = on; }
  bool IsEnabled() const { return m_enabled; }

  // The parent node (null: the scene's root).
  void SetParent(CNode* node);
  CNode* GetParent() const { return m_parent; }

  // Billboards: a textured square of width x height world units at the mesh position that
  // always faces the camera.
  bool IsBillboard() const { return m_billboard; }
  float BillboardWidth() const { return m_bbWidth; }
  float BillboardHeight() const { return m_bbHeight; }

  // Draws the mesh now with the engine's camera, render and shade modes and lights.
  bool Render();

 private:
  friend class CScene;
  friend class CNode;
  CMesh(CScene& scene, std::string name) : m_scene(scene), m_name(std::move(name)) {}
  void Changed();
  bool RenderBillboard();

  CScene& m_scene;
  std::string m_name;
  CNode* m_parent = nullptr;
  int m_primitive = kTriangleList;
  int m_format = 0;
  int m_lighting = kLightingNormal;
  int m_cull = kCullBack;
  bool m_sprites = false, m_scaledPoints = false;
  float m_pointSize = 1.0f;
  std::vector<sVertex> m_vertices;
  std::vector<uint32_t> m_indices;
  sVector3 m_position, m_rotation, m_scale{1, 1, 1};
  int m_material = -1, m_texture = -1;
  bool m_pickable = true, m_enabled = true;
  bool m_billboard = false;
  float m_bbWidth = 0, m_bbHeight = 0;
  // The mesh's range in the node's buffers.
  size_t m_firstVertex = 0, m_firstIndex = 0;
};

// A node: a placement shared by the meshes under it, and their shared buffers.
class CNode {
 public:
  const std::string& GetName() const { return m_name; }
  void SetPosition(float x, float y, float z) { m_position = {x, y, z}; }
  void SetRotation(float x, float y, float z) { m_rotation = {x, y, z}; }
  void SetScale(float x, float y, float z) { m_scale = {x, y, z}; }
  sVector3 GetPosition() const { return m_position; }
  sVector3 GetRotation() const { return m_rotation; }
  sMatrix4 GetMatrix() const;
  const std::vector<CMesh*>& Meshes() const { return m_meshes; }

  // For meshes: binds the shared buffers (uploading them when a mesh changed).
  bool BindBuffers();
  void MarkDirty() { m_dirty = true; }

 private:
  friend class CScene;
  friend class CMesh;
  CNode(CScene& scene, std::string name) : m_scene(scene), m_name(std::move(name)) {}
  void ReleaseBuffers();

  CScene& m_scene;
  std::string m_name;
  sVector3 m_position, m_rotation, m_scale{1, 1, 1};
  std::vector<CMesh*> m_meshes;
  unsigned m_vertexBuffer = 0, m_indexBuffer = 0;
  bool m_dirty = true;
};

// What a pick hit: the mesh (null on a miss), its name and the world point hit.
struct sCollisionResult {
  bool hit = false;
  CMesh* mesh = nullptr;
  std::string meshName;
  sVector3 impact;
  float distance = 0;  // from the ray's start
};

class CScene {
 public:
  explicit CScene(CEngine& engine);
  ~CScene();
  CScene(const CScene&) = delete;
  CScene& operator=(const CScene&) = delete;

  CEngine& Engine() { return m_engine; }

  // The camera: where it stands, what it looks at, the vertical field of view (degrees) and
  // the planes; handed to the engine at once.
  void SetCamera(sVector3 position, sVector3 lookAt);
  void SetViewFrustum(float fovDegrees, float farPlane, float nearPlane);
  sVector3 CameraPosition() const { return m_cameraPosition; }
  sVector3 CameraLookAt() const { return m_cameraLookAt; }
  float FieldOfView() const { return m_fov; }
  float FarPlane() const { return m_far; }
  float NearPlane() const { return m_near; }
  sMatrix4 GetViewMatrix() const;
  sMatrix4 GetProjectionMatrix() const;
  // Hands the camera to the engine again (after the viewport's size changed).
  void ApplyCamera();

  void SetBackgroundColour(float red, float green, float blue, float alpha = 1.0f);
  void SetRenderMode(int mode) { m_engine.SetRenderMode(mode); }
  void SetShadeMode(int mode) { m_engine.SetShadeMode(mode); }

  // Null when the name is empty... never: names may repeat; null only when out of memory.
  CNode* CreateNode(const std::string& name);
  CMesh* CreateMeshBuilder(const std::string& name);
  // A billboard (type 1: faces the camera) with a texture, width x height units at a position.
  CMesh* CreateBillboard(int texture, sVector3 position, float width, float height, const std::string& name = {});
  void DestroyMesh(CMesh* mesh);
  // The node's meshes move to the root.
  void DestroyNode(CNode* node);
  size_t MeshCount() const { return m_meshes.size(); }

  // The nearest enabled, pickable mesh under the pixel (x, y from the top-left): triangles
  // hit by the ray, points within half their drawn size (at least 3 pixels) of the pixel,
  // billboards' squares. Lines are never hit.
  sCollisionResult MousePick(int x, int y);

  // Every enabled mesh, in creation order.
  void RenderAllMeshes();

 private:
  friend class CMesh;
  CNode* RootFor(CNode* node) { return node ? node : m_root.get(); }

  CEngine& m_engine;
  std::unique_ptr<CNode> m_root;
  std::list<std::unique_ptr<CNode>> m_nodes;
  std::list<std::unique_ptr<CMesh>> m_meshes;
  sVector3 m_cameraPosition{0, 0, -100}, m_cameraLookAt{0, 0, 0};
  float m_fov = 60, m_far = 200000, m_near = 1;
};

}  // namespace Vyk::Engine3D

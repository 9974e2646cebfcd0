// Keeps a scene of meshes and nodes, draws it through CEngine and finds what lies under a pixel.
// CScene owns both kinds of object; nodes hold plain pointers to their meshes and pack the
// geometry into one shared vertex and index buffer. Edits to geometry or parentage only mark a
// node dirty, and BindBuffers uploads again when a mesh is next drawn. Drawing and buffer release
// need the target's OpenGL context to be current. MousePick works on the vertices in memory and so
// never reads the buffers.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Scene.h"

namespace Vyk::Engine3D {

namespace {

// With a buffer bound, OpenGL reads its pointer arguments as byte offsets into that buffer.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// The ray's parameter where it meets the triangle (Moller and Trumbore), either side; false
// for a miss.
bool RayTriangle(sVector3 origin, sVector3 direction, sVector3 a, sVector3 b, sVector3 c, float& t) {
  const sVector3 e1 = b - a, e2 = c - a;
  const sVector3 p = Cross(direction, e2);
  const float det = Dot(e1, p);
  // A determinant near zero means the ray runs along the triangle's plane or the triangle has no
  // area.
  if (std::fabs(det) < 1e-12f) return false;
  const float inv = 1.0f / det;
  const sVector3 s = origin - a;
  const float u = Dot(s, p) * inv;
  if (u < 0.0f || u > 1.0f) return false;
  const sVector3 q = Cross(s, e1);
  const float v = Dot(direction, q) * inv;
  if (v < 0.0f || u + v > 1.0f) return false;
  t = Dot(e2, q) * inv;
  // Rejects triangles behind the origin. t has been written by then, so use it only when the
  // result is true.
  return t >= 0.0f;
}

// The camera's right and up directions in the world, from the view matrix's rows.
void CameraAxes(const sMatrix4& view, sVector3& right, sVector3& up) {
  // Rows rather than columns, because the view matrix turns world into eye space and its rows are
  // the eye's axes in world coordinates.
  right = {view.At(0, 0), view.At(0, 1), view.At(0, 2)};
  up = {view.At(1, 0), view.At(1, 1), view.At(1, 2)};
}

}  // namespace

// --- meshes --------------------------------------------------------------------------------

void CMesh::SetPrimitiveType(int type) {
  // Unknown types fall back to triangles.
  m_primitive = (type == kPointList || type == kLineList) ? type : kTriangleList;
  Changed();
}

void CMesh::SetPointParameters(bool sprites, bool scaled, float size) {
  m_sprites = sprites;
  m_scaledPoints = scaled;
  m_pointSize = size;
}

void CMesh::AddVertex(float x, float y, float z, float nx, float ny, float nz, float tu1, float tv1, float tu2, float tv2,
                      uint32_t colour) {
  sVertex v;
  v.x = x;
  v.y = y;
  v.z = z;
  v.nx = nx;
  v.ny = ny;
  v.nz = nz;
  v.tu1 = tu1;
  v.tv1 = tv1;
  v.tu2 = tu2;
  v.tv2 = tv2;
  v.SetColour(colour);
  m_vertices.push_back(v);
  Changed();
}

// Checks everything before changing anything, so a refused call leaves the old geometry in place.
// Null pointers are accepted with a count of 0. With 3 vertices the valid indices are 0 to 2; a
// larger one would make MousePick read past the vertex array.
bool CMesh::SetGeometry(const sVertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount) {
  if (vertexCount > 0 && !vertices) return false;
  if (indexCount > 0 && !indices) return false;
  for (size_t i = 0; i < indexCount; ++i)
    if (indices[i] >= vertexCount) return false;
  m_vertices.assign(vertices, vertices + vertexCount);
  m_indices.assign(indices, indices + indexCount);
  Changed();
  return true;
}

// Scales first, then turns, then moves, and applies the parent last. With scale 2, position (10,
// 0, 0) and a parent moved to (5, 0, 0), the vertex (1, 0, 0) ends at x = 17.
sMatrix4 CMesh::GetMatrix() const {
  const sMatrix4 own = Multiply(Translation(m_position), Multiply(Rotation(m_rotation), Scaling(m_scale)));
  return m_parent ? Multiply(m_parent->GetMatrix(), own) : own;
}

void CMesh::SetParent(CNode* node) {
  CNode* from = m_scene.RootFor(m_parent);
  CNode* to = m_scene.RootFor(node);
  // Stored even when both parents lead to the same node list, because GetMatrix reads m_parent
  // itself.
  m_parent = node;
  if (from == to) return;
  from->m_meshes.erase(std::remove(from->m_meshes.begin(), from->m_meshes.end(), this), from->m_meshes.end());
  // Both nodes become dirty, since the offsets in each shared buffer follow from that node's mesh
  // list.
  from->MarkDirty();
  to->m_meshes.push_back(this);
  to->MarkDirty();
}

// One changed mesh makes its node upload the geometry of all its meshes again.
void CMesh::Changed() { m_scene.RootFor(m_parent)->MarkDirty(); }

// Returns false when the mesh is disabled or drawing cannot start. A mesh without vertices draws
// nothing and reports whether the engine is ready.
bool CMesh::Render() {
  if (!m_enabled) return false;
  if (m_billboard) return RenderBillboard();
  CEngine& engine = m_scene.Engine();
  if (m_vertices.empty()) return engine.IsInitialised();
  CNode* node = m_scene.RootFor(m_parent);

  CEngine::sDrawState state;
  // Lighting, culling and wireframe apply to triangles only; points and lines are drawn unlit and
  // from both sides.
  state.lit = m_lighting != kLightingNone && !(m_format & kFormatNoLighting) && m_primitive == kTriangleList;
  state.vertexColours = (m_format & kFormatDiffuse) != 0;
  state.material = m_material;
  state.texture = m_texture;
  state.cullMode = m_primitive == kTriangleList ? m_cull : kCullNone;
  state.wire = m_primitive == kTriangleList && engine.GetRenderMode() == CEngine::kRenderWireframe;
  if (!engine.BeginDraw(GetMatrix(), state)) return false;
  // Must come before m_firstVertex and m_firstIndex are read, as it may assign them anew. On
  // failure EndDraw still closes the BeginDraw above.
  if (!node->BindBuffers()) {
    engine.EndDraw();
    return false;
  }
  // The mesh's start goes into the array pointers, so its indices stay local: with m_firstVertex
  // 100, index 0 reads vertex 100. For the same reason glDrawArrays starts at 0.
  const size_t base = m_firstVertex * sizeof(sVertex);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(sVertex), Offset(base));
  if (state.lit) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, sizeof(sVertex), Offset(base + offsetof(sVertex, nx)));
  }
  if (m_texture >= 0) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(sVertex), Offset(base + offsetof(sVertex, tu1)));
  }
  if (state.vertexColours) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(sVertex), Offset(base + offsetof(sVertex, rgba)));
  }
  GLenum mode = GL_TRIANGLES;
  if (m_primitive == kPointList) {
    mode = GL_POINTS;
    if (m_scaledPoints) {
      // World-sized points: OpenGL divides the size by sqrt(c d^2) = d sqrt(c) at eye distance
      // d, and a unit at distance d covers h / (2 d tan(fov / 2)) pixels.
      const float k = 2.0f * static_cast<float>(std::tan(Deg2Rad(engine.FieldOfView()) / 2.0)) /
                      static_cast<float>(engine.ViewportHeight());
      // With a 90 degree view 600 pixels high, k is 1/300. A point of size 1 at distance 10 is
      // then drawn 1 / (10 / 300) = 30 pixels wide.
      const GLfloat attenuation[3] = {0.0f, 0.0f, k * k};
      glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    } else {
      // Attenuation stays set in the context, so fixed-size points must undo what a scaled mesh
      // left behind.
      const GLfloat attenuation[3] = {1.0f, 0.0f, 0.0f};
      glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    }
    glPointSize(std::max(1.0f, m_pointSize));
  } else if (m_primitive == kLineList) {
    mode = GL_LINES;
  }
  if (!m_indices.empty())
    glDrawElements(mode, static_cast<GLsizei>(m_indices.size()), GL_UNSIGNED_INT, Offset(m_firstIndex * sizeof(uint32_t)));
  else
    glDrawArrays(mode, 0, static_cast<GLsizei>(m_vertices.size()));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  // Unbound so that later code passing real memory addresses does not have them taken as buffer
  // offsets.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  engine.EndDraw();
  return true;
}

// Draws a quad that faces the camera, without the node's buffers. The corners are computed in
// world space, hence the identity matrix given to BeginDraw.
bool CMesh::RenderBillboard() {
  CEngine& engine = m_scene.Engine();
  CEngine::sDrawState state;
  state.texture = m_texture;
  state.cullMode = kCullNone;
  if (!engine.BeginDraw(sMatrix4{}, state)) return false;
  sVector3 right, up;
  CameraAxes(engine.View(), right, up);
  // The parent's matrix moves the centre only; width and height stay in world units whatever its
  // scale.
  const sVector3 centre = TransformCoord(m_parent ? m_parent->GetMatrix() : sMatrix4{}, m_position);
  const sVector3 r = right * (m_bbWidth * 0.5f), u = up * (m_bbHeight * 0.5f);
  const sVector3 corners[4] = {centre - r - u, centre + r - u, centre + r + u, centre - r + u};
  // Corners run from bottom left counter-clockwise, and v = 0 belongs to the top edge.
  const float tex[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  // Discards nearly transparent fragments, so they do not write depth and hide what is drawn
  // behind them later.
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.05f);
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(tex[i][0], tex[i][1]);
    glVertex3f(corners[i].x, corners[i].y, corners[i].z);
  }
  glEnd();
  glDisable(GL_ALPHA_TEST);
  engine.EndDraw();
  return true;
}

// --- nodes ---------------------------------------------------------------------------------

sMatrix4 CNode::GetMatrix() const {
  return Multiply(Translation(m_position), Multiply(Rotation(m_rotation), Scaling(m_scale)));
}

// Packs the node's meshes in two passes: first the offsets and totals, then storage and contents.
// Meshes of 4 and 6 vertices start at 0 and 4 in a buffer of 10.
bool CNode::BindBuffers() {
  if (m_dirty || !m_vertexBuffer) {
    size_t vertices = 0, indices = 0;
    for (CMesh* mesh : m_meshes) {
      mesh->m_firstVertex = vertices;
      mesh->m_firstIndex = indices;
      vertices += mesh->m_vertices.size();
      indices += mesh->m_indices.size();
    }
    if (!m_vertexBuffer) glGenBuffers(1, &m_vertexBuffer);
    if (!m_indexBuffer) glGenBuffers(1, &m_indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // At least one element is allocated, so the buffer has storage even when no mesh has any data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(1, vertices) * sizeof(sVertex)), nullptr,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(1, indices) * sizeof(uint32_t)),
                 nullptr, GL_STATIC_DRAW);
    for (CMesh* mesh : m_meshes) {
      if (!mesh->m_vertices.empty())
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(mesh->m_firstVertex * sizeof(sVertex)),
                        static_cast<GLsizeiptr>(mesh->m_vertices.size() * sizeof(sVertex)), mesh->m_vertices.data());
      if (!mesh->m_indices.empty())
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(mesh->m_firstIndex * sizeof(uint32_t)),
                        static_cast<GLsizeiptr>(mesh->m_indices.size() * sizeof(uint32_t)), mesh->m_indices.data());
    }
    m_dirty = false;
  }
  glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
  return glGetError() != GL_OUT_OF_MEMORY;
}

// OpenGL is called only while the engine is initialised. Clearing the names and setting m_dirty
// makes the next BindBuffers create and fill new buffers.
void CNode::ReleaseBuffers() {
  if (m_scene.Engine().IsInitialised()) {
    if (m_vertexBuffer) glDeleteBuffers(1, &m_vertexBuffer);
    if (m_indexBuffer) glDeleteBuffers(1, &m_indexBuffer);
  }
  m_vertexBuffer = m_indexBuffer = 0;
  m_dirty = true;
}

// --- the scene -----------------------------------------------------------------------------

CScene::CScene(CEngine& engine) : m_engine(engine), m_root(new CNode(*this, "")) { ApplyCamera(); }

CScene::~CScene() {
  // Buffer names belong to a context, so it has to be current before they are deleted.
  if (m_engine.IsInitialised() && m_engine.Target()) m_engine.Target()->MakeCurrent();
  // From here the nodes' mesh pointers are stale; ReleaseBuffers does not look at them.
  m_meshes.clear();
  for (auto& node : m_nodes) node->ReleaseBuffers();
  m_root->ReleaseBuffers();
}

void CScene::SetCamera(sVector3 position, sVector3 lookAt) {
  m_cameraPosition = position;
  m_cameraLookAt = lookAt;
  ApplyCamera();
}

// Keeps the projection finite: the angle stays within 1 to 179 degrees, a near plane of 0 or less
// becomes 0.01, and the far plane is pushed beyond the near one. Far 5 with near 10 becomes far
// 20.
void CScene::SetViewFrustum(float fovDegrees, float farPlane, float nearPlane) {
  m_fov = std::clamp(fovDegrees, 1.0f, 179.0f);
  m_far = farPlane;
  m_near = nearPlane > 0.0f ? nearPlane : 0.01f;
  if (m_far <= m_near) m_far = m_near * 2.0f;
  ApplyCamera();
}

sMatrix4 CScene::GetViewMatrix() const { return LookAt(m_cameraPosition, m_cameraLookAt); }
sMatrix4 CScene::GetProjectionMatrix() const { return m_engine.Projection(); }

void CScene::ApplyCamera() { m_engine.SetCamera(GetViewMatrix(), m_fov, m_near, m_far); }

void CScene::SetBackgroundColour(float red, float green, float blue, float alpha) {
  m_engine.SetBackgroundColour(RGBA(red, green, blue, alpha));
}

// The scene keeps ownership; the returned pointer is valid until DestroyNode or the end of the
// scene.
CNode* CScene::CreateNode(const std::string& name) {
  m_nodes.push_back(std::unique_ptr<CNode>(new CNode(*this, name)));
  return m_nodes.back().get();
}

// A new mesh starts in the root's list, from which SetParent can move it.
CMesh* CScene::CreateMeshBuilder(const std::string& name) {
  m_meshes.push_back(std::unique_ptr<CMesh>(new CMesh(*this, name)));
  CMesh* mesh = m_meshes.back().get();
  m_root->m_meshes.push_back(mesh);
  m_root->MarkDirty();
  return mesh;
}

CMesh* CScene::CreateBillboard(int texture, sVector3 position, float width, float height, const std::string& name) {
  CMesh* mesh = CreateMeshBuilder(name);
  mesh->m_billboard = true;
  mesh->m_texture = texture;
  mesh->m_position = position;
  mesh->m_bbWidth = width;
  mesh->m_bbHeight = height;
  mesh->m_lighting = CMesh::kLightingNone;
  return mesh;
}

// The node's plain pointer is removed before the owning list frees the mesh, otherwise the next
// BindBuffers would follow a dead pointer.
void CScene::DestroyMesh(CMesh* mesh) {
  if (!mesh) return;
  CNode* node = RootFor(mesh->m_parent);
  node->m_meshes.erase(std::remove(node->m_meshes.begin(), node->m_meshes.end(), mesh), node->m_meshes.end());
  node->MarkDirty();
  m_meshes.remove_if([mesh](const std::unique_ptr<CMesh>& m) { return m.get() == mesh; });
}

void CScene::DestroyNode(CNode* node) {
  if (!node || node == m_root.get()) return;
  // Loops over a copy, because SetParent erases from the list being walked. The meshes survive
  // without a parent and so lose this node's transform.
  for (CMesh* mesh : std::vector<CMesh*>(node->m_meshes)) mesh->SetParent(nullptr);
  node->ReleaseBuffers();
  m_nodes.remove_if([node](const std::unique_ptr<CNode>& n) { return n.get() == node; });
}

// Draws in order of creation. Results are ignored, so one mesh that fails does not stop the rest.
void CScene::RenderAllMeshes() {
  for (auto& mesh : m_meshes) mesh->Render();
}

// Tests each enabled, pickable mesh and keeps the nearest hit. Triangles and billboards report the
// ray parameter, points their distance from the origin; the two compare correctly only with a ray
// direction of length 1.
sCollisionResult CScene::MousePick(int x, int y) {
  sCollisionResult best;
  if (m_engine.ViewportWidth() < 1) return best;
  sVector3 origin, direction;
  m_engine.PixelRay(static_cast<float>(x), static_cast<float>(y), origin, direction);
  float nearest = std::numeric_limits<float>::infinity();
  auto take = [&](CMesh* mesh, float t, const sVector3* at = nullptr) {
    // Strictly less, so at equal distance the mesh created earlier wins.
    if (t < nearest) {
      nearest = t;
      best.hit = true;
      best.mesh = mesh;
      best.meshName = mesh->GetMeshName();
      best.impact = at ? *at : origin + direction * t;
      best.distance = t;
    }
  };
  const sMatrix4 viewProjection = Multiply(m_engine.Projection(), m_engine.View());
  const float width = static_cast<float>(m_engine.ViewportWidth()), height = static_cast<float>(m_engine.ViewportHeight());
  // The middle of the pixel, to match the projected positions below.
  const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
  for (auto& owned : m_meshes) {
    CMesh* mesh = owned.get();
    if (!mesh->m_enabled || !mesh->m_pickable) continue;
    if (mesh->m_billboard) {
      sVector3 right, up;
      CameraAxes(m_engine.View(), right, up);
      const sVector3 centre = TransformCoord(mesh->m_parent ? mesh->m_parent->GetMatrix() : sMatrix4{}, mesh->m_position);
      const sVector3 r = right * (mesh->m_bbWidth * 0.5f), u = up * (mesh->m_bbHeight * 0.5f);
      const sVector3 a = centre - r - u, b = centre + r - u, c = centre + r + u, d = centre - r + u;
      float t = 0;
      // The quad is split along its diagonal from a to c.
      if (RayTriangle(origin, direction, a, b, c, t) || RayTriangle(origin, direction, a, c, d, t)) take(mesh, t);
      continue;
    }
    // Line meshes are never picked.
    if (mesh->m_vertices.empty() || mesh->m_primitive == CMesh::kLineList) continue;
    const sMatrix4 world = mesh->GetMatrix();
    const auto& v = mesh->m_vertices;
    if (mesh->m_primitive == CMesh::kTriangleList) {
      bool invertible = false;
      // The ray is brought into mesh space once, which is cheaper than transforming every vertex.
      // A mesh scaled to 0 along an axis has no inverse and is skipped.
      const sMatrix4 inverse = Inverse(world, &invertible);
      if (!invertible) continue;
      // In the mesh's own space the ray keeps its parameter: o + t d maps to o' + t d'.
      const sVector3 o = TransformCoord(inverse, origin), d = TransformNormal(inverse, direction);
      const size_t count = mesh->m_indices.empty() ? v.size() : mesh->m_indices.size();
      // Leftover entries are ignored: a count of 7 gives the triangles starting at 0 and 3.
      for (size_t i = 0; i + 2 < count; i += 3) {
        const uint32_t i0 = mesh->m_indices.empty() ? static_cast<uint32_t>(i) : mesh->m_indices[i];
        const uint32_t i1 = mesh->m_indices.empty() ? static_cast<uint32_t>(i + 1) : mesh->m_indices[i + 1];
        const uint32_t i2 = mesh->m_indices.empty() ? static_cast<uint32_t>(i + 2) : mesh->m_indices[i + 2];
        float t = 0;
        if (RayTriangle(o, d, {v[i0].x, v[i0].y, v[i0].z}, {v[i1].x, v[i1].y, v[i1].z}, {v[i2].x, v[i2].y, v[i2].z}, t))
          take(mesh, t);
      }
      continue;
    }
    // Points: within half their drawn size of the pixel (at least 3 pixels).
    const sMatrix4 toClip = Multiply(viewProjection, world);
    // Pixels covered by one world unit at distance 1. Divided by cw, it gives the size used for
    // drawing: 300 / 10 = 30 pixels at distance 10.
    const float unitPixels =
        height / (2.0f * static_cast<float>(std::tan(Deg2Rad(m_engine.FieldOfView()) / 2.0)));
    for (const sVertex& p : v) {
      const float cx = toClip.At(0, 0) * p.x + toClip.At(0, 1) * p.y + toClip.At(0, 2) * p.z + toClip.At(0, 3);
      const float cy = toClip.At(1, 0) * p.x + toClip.At(1, 1) * p.y + toClip.At(1, 2) * p.z + toClip.At(1, 3);
      const float cw = toClip.At(3, 0) * p.x + toClip.At(3, 1) * p.y + toClip.At(3, 2) * p.z + toClip.At(3, 3);
      // Points level with or behind the eye would project to a mirrored position.
      if (cw <= 0.0f) continue;
      const float sx = (cx / cw + 1.0f) * 0.5f * width, sy = (1.0f - cy / cw) * 0.5f * height;
      const float size = mesh->m_scaledPoints ? mesh->m_pointSize * unitPixels / cw : mesh->m_pointSize;
      const float radius = std::max(3.0f, size * 0.5f);
      // A square area rather than a circle. A 4 pixel point still gets a radius of 3, a 20 pixel
      // point gets 10.
      if (std::fabs(sx - px) > radius || std::fabs(sy - py) > radius) continue;
      const sVector3 w = TransformCoord(world, {p.x, p.y, p.z});
      take(mesh, Length(w - origin), &w);  // a point's impact is the point itself
    }
  }
  return best;
}

}  // namespace Vyk::Engine3D

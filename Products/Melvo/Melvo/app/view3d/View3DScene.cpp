/*
 * Draws the 3-D view with the engine: it holds the materials, lights, textures and named mesh
 * groups and puts each frame together from the controller's state. Init has to succeed first, then
 * CreateGroup, because the setters look a group up by name and quietly skip one that is missing.
 * The setters replace a group's content, or the shared surface look, lighting and gradient, and
 * keep the last choice so that later meshes receive it too. DrawFrame then reads camera, flags and
 * options afresh, draws the groups in a fixed order, lays the overlay on top and hands control
 * back to the controller.
 */
#include "View3DScene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ColorLegendFile.h"
#include "ColorScaleBar.h"
#include "ColorScaleLabel.h"
#include "DrawContext.h"
#include "Image.h"
#include "Logging.h"
#include "MelvoOptions.h"
#include "Unit.h"
#include "View3DController.h"
#include "ViewTextures.h"

namespace Vyk {

using Engine3D::CMesh;
using Engine3D::sVector3;
using Engine3D::sVertex;

// Swaps red and blue, since options keep colours as 0x00BBGGRR and the engine wants 0xAARRGGBB.
// With alpha 0xFF, 0x00FF8000 gives r 0x00, g 0x80, b 0xFF and so 0xFF0080FF. The top byte of the
// input is dropped.
uint32_t EngineColour(uint32_t colourRef, uint8_t alpha) {
  const uint32_t r = colourRef & 0xFF, g = (colourRef >> 8) & 0xFF, b = (colourRef >> 16) & 0xFF;
  return (uint32_t{alpha} << 24) | (r << 16) | (g << 8) | b;
}

namespace {

// 0..1 to 0..255, rounded (NaN counts as 0).
uint8_t Byte(float v) {
  // Each comparison is written so that NaN fails it and ends at 0. Adding 0.5 before the cast
  // rounds: 0.5 gives 128, and 1 gives 255.5, cut to 255.
  const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
  return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

}  // namespace

// -1 marks a slot without a texture; SetGradientTexture tests for it before deleting.
C3DViewScene::C3DViewScene(Engine3D::IRenderTarget& target) : m_target(target) { m_textures.fill(-1); }

C3DViewScene::~C3DViewScene() {
  // The HUD and the groups go before the scene, the scene before the engine.
  m_hud.reset();
  m_groups.clear();
  m_scene.reset();
}

// Only a window the engine cannot use makes this fail. A texture file that is missing or does not
// load is replaced by a painted one, so the graphics folder may be empty.
bool C3DViewScene::Init(const std::string& graphicsFolder) {
  if (!m_engine.InitWindow(&m_target)) return false;
  m_engine.GetEngine().SetAutoResize(true);
  m_scene = std::make_unique<C3DScene>(m_engine);
  auto& materials = m_engine.GetMaterialFactory();
  // This gray material and the light below are first versions: SetLighting deletes both and
  // creates them again with its own specular values.
  m_gray = materials.CreateLightMaterial(0.8f, 0.8f, 0.8f, 1.0f, 0.2f, 0.4f, "DefaultGray");
  materials.SetSpecular(m_gray, 1, 1, 1, 1);
  m_white = materials.CreateLightMaterial(1, 1, 1, 1, 0.8f, 0.3f, "DefaultWhite");
  m_handle = materials.CreateLightMaterial(1.3f, 1.3f, 0, 1, 0.2f, 0.3f, "DefaultHandle");
  auto& lights = m_engine.GetLightEngine();
  m_light = lights.CreateDirectionalLight({m_lightDirection[0], m_lightDirection[1], m_lightDirection[2]}, 0.8f, 0.8f,
                                          0.8f, "light", 0.4f);
  lights.SetSpecularLighting(true);
  m_compass = lights.CreateDirectionalLight({0, -1, 0}, 0.8f, 0.8f, 0.8f, "compass", 0.1f);
  // Stays off except while DrawFrame draws the slice box, so it does not light the other groups.
  lights.EnableLight(m_compass, false);
  // The HUD: six fonts "A" to "F", Arial 10, palette 1, foreground 11 and background 0.
  m_hud = std::make_unique<Vyk3d::HUD::CHud>(m_engine, *m_scene);
  std::array<Vyk3d::HUD::sHudText, 6> fonts;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    fonts[i].SetText(std::string(1, static_cast<char>('A' + i)));
    fonts[i].fontSize = 10;
  }
  m_hud->LoadFonts(fonts);
  m_hud->SetPalette(1);
  m_hud->SetHeadingColours(11, 0);
  m_hud->SetPitchColours(11, 0);
  auto& textures = m_engine.GetTextureFactory();
  // The order of the names fixes the slots: SetSurfaceLook takes slot 0 for the gradient and slot
  // 1 for the plain surface, and SetGradientTexture replaces slot 0.
  for (std::size_t i = 0; i < kViewTextureNames.size(); ++i) {
    const std::string name = kViewTextureNames[i];
    const std::string path = (std::filesystem::path(graphicsFolder) / name).string();
    int texture = -1;
    std::error_code ignored;
    // The error code overload keeps a file system error from throwing; such a path then counts as
    // missing and the texture is painted.
    if (!graphicsFolder.empty() && std::filesystem::exists(path, ignored)) {
      texture = textures.LoadTexture(path, name);
      if (texture < 0) LogMessage(2, "3-D view : %s\n", textures.LastError().c_str());
    }
    if (texture < 0) {
      // Painted in memory, as the build paints the files.
      const sTextureImage image = PaintViewTexture(name);
      texture = textures.CreateTextureFromPixels(image.width, image.height, image.argb.data(), name);
    }
    m_textures[i] = texture;
  }
  return true;
}

// Fails before Init, when there is no scene yet. A group created under a name already in the map
// takes the earlier one's place there.
bool C3DViewScene::CreateGroup(const std::string& name) {
  if (!m_scene) return false;
  auto group = m_scene->CreateGroup(name);
  if (!group) return false;
  m_groups[name] = std::move(group);
  return true;
}

// The pointer is borrowed from the map, and null means no such group was created; callers must
// test it.
C3DMeshGroup* C3DViewScene::Group(const std::string& name) {
  const auto found = m_groups.find(name);
  return found == m_groups.end() ? nullptr : found->second.get();
}

// Replaces the whole content of the group, so an empty list leaves it empty. A mesh with indices
// becomes a triangle mesh, one without becomes a point mesh with its own point size.
void C3DViewScene::SetMeshes(const std::string& group, const std::vector<sMeshArrays>& meshes) {
  C3DMeshGroup* g = Group(group);
  if (!g) return;
  g->DestroyAll();
  std::vector<sVertex> vertices;
  for (const sMeshArrays& m : meshes) {
    const std::size_t n = m.VertexCount();
    const bool triangles = !m.indices.empty();
    CMesh* mesh = triangles ? g->CreateTriangleMesh(m.name) : g->CreatePointMesh(m.name, m.scaledPoints, m.pointSize);
    if (!mesh) continue;
    // Resets every vertex, because the buffer is reused and a mesh without normals or colours
    // would otherwise inherit those of the mesh before it.
    vertices.assign(n, sVertex{});
    for (std::size_t i = 0; i < n; ++i) {
      sVertex& v = vertices[i];
      v.x = m.positions[i * 3];
      v.y = m.positions[i * 3 + 1];
      v.z = m.positions[i * 3 + 2];
      // Normals, texture coordinates and colours are optional and tested per vertex: six normal
      // values serve vertices 0 and 1, and vertex 2 keeps the default.
      if (m.normals.size() >= (i + 1) * 3) {
        v.nx = m.normals[i * 3];
        v.ny = m.normals[i * 3 + 1];
        v.nz = m.normals[i * 3 + 2];
      }
      if (m.texCoords.size() >= (i + 1) * 2) {
        v.tu1 = m.texCoords[i * 2];
        v.tv1 = m.texCoords[i * 2 + 1];
      } else {
        v.tu1 = 0;
        v.tv1 = 1;
      }
      if (m.colours.size() >= (i + 1) * 4)
        for (int k = 0; k < 4; ++k) v.rgba[k] = Byte(m.colours[i * 4 + static_cast<std::size_t>(k)]);
    }
    if (triangles) mesh->SetCullMode(m.cullMode);
    mesh->SetGeometry(vertices.data(), n, triangles ? m.indices.data() : nullptr, triangles ? m.indices.size() : 0);
  }
  // The new meshes have not been given the surface texture and material yet, so the remembered
  // look is applied again.
  if (group == "surface") SetSurfaceLook(m_gradient, m_sun);
}

void C3DViewScene::PlaceGroup(const std::string& group, const sGroupPlacement& p) {
  if (C3DMeshGroup* g = Group(group)) {
    g->SetPosition(p.position[0], p.position[1], p.position[2]);
    g->SetScaleAll(p.scale[0], p.scale[1], p.scale[2]);
  }
}

// Shares the "annotations" group with SetMeshes, and both empty it first, so whichever runs last
// decides its content.
void C3DViewScene::SetBillboards(const std::vector<sBillboard>& billboards) {
  C3DMeshGroup* g = Group("annotations");
  if (!g) return;
  g->DestroyAll();
  // The texture number is clamped to 0..23 before the lookup, and the one size serves as both
  // width and height.
  for (const sBillboard& b : billboards)
    g->CreateBillboard(TextureIndex(std::clamp(b.texture, 0, 23)), {b.position[0], b.position[1], b.position[2]},
                       b.size, b.size, b.name);
}

// An array of any size other than n * n * 4 bytes is ignored and the old gradient stays.
void C3DViewScene::SetGradientTexture(const std::vector<uint8_t>& rgba) {
  auto& textures = m_engine.GetTextureFactory();
  constexpr int n = kGradientTextureSize;
  if (rgba.size() != static_cast<std::size_t>(n) * n * 4) return;
  std::vector<uint32_t> pixels(static_cast<std::size_t>(n) * n);
  // Packs RGBA bytes into ARGB words: the bytes 10 20 30 FF (hex) become 0xFF102030.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = (uint32_t{rgba[i * 4 + 3]} << 24) | (uint32_t{rgba[i * 4]} << 16) | (uint32_t{rgba[i * 4 + 1]} << 8) |
                rgba[i * 4 + 2];
  if (m_textures[0] >= 0) textures.DeleteTexture(m_textures[0]);
  m_textures[0] = textures.CreateTextureFromPixels(n, n, pixels.data(), "gradient.bmp");
  // The surface meshes still refer to the deleted texture until the new one is set on them.
  SetSurfaceLook(m_gradient, m_sun);
}

// The flags are stored even when there is no surface group, so that SetMeshes and SetLighting can
// apply them later.
void C3DViewScene::SetSurfaceLook(bool gradient, bool sun) {
  m_gradient = gradient;
  m_sun = sun;
  if (C3DMeshGroup* g = Group("surface")) {
    g->SetTextureAll(m_textures[gradient ? 0 : 1]);
    g->SetMaterialAll(sun ? m_gray : m_white);
  }
}

// The specular strengths are passed when the material and the light are created, so a change means
// deleting and creating both.
void C3DViewScene::SetLighting(const sLighting& lighting, const std::array<float, 3>& direction) {
  m_lighting = lighting;
  m_lightDirection = direction;
  auto& materials = m_engine.GetMaterialFactory();
  auto& lights = m_engine.GetLightEngine();
  if (m_gray >= 0) materials.DeleteMaterial(m_gray);
  m_gray = materials.CreateLightMaterial(0.8f, 0.8f, 0.8f, 1.0f, 0.1f, lighting.materialSpecular, "DefaultGray");
  // With specular off the highlight is removed twice over: the material's power goes to 0 here and
  // the engine's specular lighting is switched off below.
  if (!lighting.specularOn) materials.SetPower(m_gray, 0.0f);
  if (m_light >= 0) lights.DeleteLight(m_light);
  m_light = lights.CreateDirectionalLight({direction[0], direction[1], direction[2]}, 0.8f, 0.8f, 0.8f, "light",
                                          lighting.lightSpecular);
  lights.SetSpecularLighting(lighting.specularOn);
  // The gray material has a new handle, which the surface meshes must be given in place of the
  // deleted one.
  SetSurfaceLook(m_gradient, m_sun);
}

// On a miss, hit and mesh keep the values the caller passed in.
bool C3DViewScene::PickAt(int x, int y, sVec3& hit, std::string& mesh) {
  if (!m_scene) return false;
  // The slice box's cage is a line list, which picks never hit.
  const Engine3D::sCollisionResult r = m_scene->GetScene().MousePick(x, y);
  if (!r.hit) return false;
  // The impact is in world coordinates; the view's heights are unexaggerated inside the groups.
  hit = {r.impact.x, r.impact.y, r.impact.z};
  mesh = r.meshName;
  return true;
}

bool C3DViewScene::Project(const sVec3& point, double& x, double& y) {
  float fx = 0, fy = 0;
  if (!m_engine.GetEngine().Project({static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z)},
                                    fx, fy))
    return false;
  // Written only on success, so a point that cannot be projected leaves x and y unchanged.
  x = fx;
  y = fy;
  return true;
}

void C3DViewScene::Render(const std::string& group) {
  if (C3DMeshGroup* g = Group(group)) g->RenderAll();
}

// DrawFrame calls this for every frame, which is how the cage follows a box being dragged or a
// changed colour. A box not yet placed leaves the group empty.
void C3DViewScene::BuildSliceCage(const CSliceBoxGeometry& box, uint32_t colour) {
  C3DMeshGroup* g = Group("slice");
  if (!g) return;
  g->DestroyAll();
  if (!box.IsPlaced()) return;
  CMesh* mesh = g->CreateLineMesh("selectionboxcage");
  if (!mesh) return;
  std::vector<sVertex> vertices;
  for (const auto& line : CSliceBoxGeometry::Cage(colour)) {
    // Each line adds its two ends one after the other, each with its own colour. The mesh gets no
    // indices, so this pairing alone tells which vertices belong together.
    for (const auto& [p, c] : {std::pair{line.from, line.fromColour}, std::pair{line.to, line.toColour}}) {
      const sVec3 v = box.ToView(p);
      sVertex vertex;
      vertex.x = static_cast<float>(v.x);
      vertex.y = static_cast<float>(v.y);
      vertex.z = static_cast<float>(v.z);
      vertex.SetColour(EngineColour(c));
      vertices.push_back(vertex);
    }
  }
  mesh->SetGeometry(vertices.data(), vertices.size(), nullptr, 0);
  mesh->SetCollisionEnable(false);
}

// Only notes the path; the file is read when the legend is next drawn. Clearing the key forces a
// repaint even if size and range happen to match the old legend's.
void C3DViewScene::SetLegendFile(const std::string& path) {
  m_legendPath = path;
  m_legendTried = m_legendLoaded = false;
  m_legendKey.clear();
}

// Loads the legend once, lays it out for the current window and value range, and paints it into a
// texture that is kept between frames. m_legendDrawn becomes true only if the texture was really
// drawn.
void C3DViewScene::DrawTpuLegend(C3DViewController& view) {
  m_legendDrawn = false;
  if (!m_legendTried) {
    // Set before loading, so that a file that fails is tried and logged once and not at every
    // frame.
    m_legendTried = true;
    Color::CColorLegendFile file(m_legend);
    m_legendLoaded = !m_legendPath.empty() && file.Load(m_legendPath);
    if (!m_legendLoaded)
      LogMessage(2, "3-D view : no TPU legend from %s%s%s\n", m_legendPath.c_str(), file.Error().empty() ? "" : ": ",
                 file.Error().c_str());
  }
  if (!m_legendLoaded) return;
  int left = 0, top = 0, height = 0;
  const int windowWidth = m_target.Width(), windowHeight = m_target.Height();
  // A copy, so that a small window shortens the bar for this frame only. A window 400 high limits
  // a legend of 500 to 370, and the height never falls below 1.
  Color::CColorLegend legend = m_legend;
  legend.height = std::max(1, std::min(legend.height, windowHeight - 30));
  const CRangeColours& tpu = view.TpuColours();
  colormap::colorvaluemapping mapping(tpu.Map());
  mapping.SetValueRange(tpu.Minimum(), tpu.Maximum());
  mapping.SetEnabled(true);
  Color::CColorScale scale;
  Color::IColorScaleLabel label;
  const Color::sColorScaleLayout layout = scale.LayoutAt({0, 0}, tpu.Map(), legend, mapping, label);
  // The labels stand beside the bar: room for them to the right.
  const int imageWidth = std::max(1, layout.legendRect.right + legend.textOffset + 64);
  const int imageHeight = std::max(1, layout.legendRect.bottom + 8);
  if (!LegendPlacement(windowWidth, windowHeight, imageWidth, imageHeight, left, top, height)) return;
  // Painting and uploading are skipped while the image size, the value range and the number of
  // colour segments stay the same.
  const std::string key = std::to_string(imageWidth) + "x" + std::to_string(imageHeight) + " " +
                          std::to_string(tpu.Minimum()) + " " + std::to_string(tpu.Maximum()) + " " +
                          std::to_string(tpu.Map().Segments().size());
  auto& textures = m_engine.GetTextureFactory();
  if (key != m_legendKey || m_legendTexture < 0) {
    Canvas::CImage image(imageWidth, imageHeight);
    image.Clear(0);
    Canvas::CDrawContext dc(&image);
    Color::CColorScale::Paint(dc, layout);
    std::vector<uint32_t> pixels(static_cast<std::size_t>(imageWidth) * imageHeight);
    for (int y = 0; y < imageHeight; ++y)
      for (int x = 0; x < imageWidth; ++x) pixels[static_cast<std::size_t>(y) * imageWidth + x] = image.GetStraight(x, y);
    if (m_legendTexture >= 0) textures.DeleteTexture(m_legendTexture);
    m_legendTexture = textures.CreateTextureFromPixels(imageWidth, imageHeight, pixels.data(), "colorscale.png");
    m_legendKey = key;
  }
  if (m_legendTexture < 0) return;
  // The image may be squeezed to the height found for it but is not stretched: an image 300 high
  // with 200 available is drawn 200 high at its full width.
  m_engine.GetScreen2DImmediate().Draw_Texture(m_legendTexture, static_cast<float>(left), static_cast<float>(top),
                                               static_cast<float>(left + imageWidth),
                                               static_cast<float>(top + std::min(height, imageHeight)));
  m_legendDrawn = true;
}

// Does nothing until Init has succeeded. The camera is set first because the groups, the projected
// labels and the head light all depend on it.
void C3DViewScene::DrawFrame(C3DViewController& view, const CMelvoOptions& options) {
  if (!m_scene || !m_engine.IsInitialised()) return;
  Engine3D::CEngine& engine = m_engine.GetEngine();
  auto& lights = engine.Lights();
  m_scene->SetOrbit(view.Navigator().Camera());
  m_scene->UpdateCamera(true);
  // 1: the light, the background, a clear frame.
  lights.EnableLight(m_light, true);
  m_scene->SetBackgroundColour(static_cast<uint32_t>(options.TDViewBackColor));
  m_engine.Clear();
  // 2: the shade mode.
  engine.SetShadeMode(view.EngineShadeMode());
  // 3: points and the spline monitor's points.
  if (view.ShowPoints()) Render("points");
  if (view.Cleaning().ReviewSplinePoints()) Render("surfacespline");
  // 4: the surface, solid or as wireframe.
  if (view.ShowSolid() || view.ShowWireframe()) {
    // Wireframe wins when both flags are on, as the surface is drawn only once.
    if (view.ShowWireframe()) engine.SetRenderMode(Engine3D::CEngine::kRenderWireframe);
    Render("surface");
    // Without this the slice box, annotations and test meshes would be drawn in wireframe mode
    // too.
    engine.SetRenderMode(Engine3D::CEngine::kRenderSolid);
  }
  // 5: the slice box under a head light.
  const sVector3 eye = m_scene->GetCameraPosition(), target = m_scene->GetTarget();
  // From the eye to the target, so the light shines along the line of sight and the box is lit
  // from the viewer's side.
  lights.SetLightDirection(m_compass, {target.x - eye.x, target.y - eye.y, target.z - eye.z});
  lights.EnableLight(m_compass, true);
  BuildSliceCage(view.Navigator().Box(), static_cast<uint32_t>(options.TDViewSelectionBoxColor));
  Render("slice");
  lights.EnableLight(m_compass, false);
  // 6: annotations and test meshes.
  Render("annotations");
  Render("testmeshes");
  // 7: the overlay: pivot, highlight, polygon, measuring line.
  auto& screen = m_engine.GetScreen2DImmediate();
  // Marker sizes are multiples of the camera distance, so they look about equally large at every
  // zoom: at distance 200 the pivot's cross reaches 30 to each side.
  const float d = static_cast<float>(view.Navigator().Camera().distance);
  auto cross = [&](sVector3 c, float half, uint32_t colour) {
    screen.Draw_Line3D({c.x - half, c.y, c.z}, {c.x + half, c.y, c.z}, colour, colour);
    screen.Draw_Line3D({c.x, c.y - half, c.z}, {c.x, c.y + half, c.z}, colour, colour);
    screen.Draw_Line3D({c.x, c.y, c.z - half}, {c.x, c.y, c.z + half}, colour, colour);
  };
  if (options.TDViewShowPivotPoint) cross(target, 0.15f * d, EngineColour(static_cast<uint32_t>(options.TDViewPivotColor)));
  if (view.ShowScrollLine()) {
    const uint32_t colour = EngineColour(static_cast<uint32_t>(options.TDViewScrollLineColor));
    const std::vector<sVec3> line = view.ScrollLineInView();
    // Starts at 1 to join each point to the one before it; an empty line or a single point draws
    // nothing.
    for (std::size_t i = 1; i < line.size(); ++i)
      screen.Draw_Line3D({static_cast<float>(line[i - 1].x), 0.0f, static_cast<float>(line[i - 1].z)},
                         {static_cast<float>(line[i].x), 0.0f, static_cast<float>(line[i].z)}, colour, colour);
  }
  for (const auto& foot : view.AnnotationMarkerFeet())
    screen.Draw_Line3D({foot[0], foot[1], foot[2]}, {foot[0], foot[1] + kAnnotationMarkerLength, foot[2]}, 0xFFFFFFFFu,
                       0xFFFFFFFFu);
  if (options.TDViewShowSpotsoundings) {
    // Each label above its sounding when the sounding and the point 10 above it are in sight,
    // with a leader line between the two.
    auto& text = m_engine.GetScreen2DText();
    // Created at first use and shared with the measuring text below, whichever is drawn first.
    if (m_measureFont < 0) m_measureFont = text.TextureFont_Create("testfont", "Arial", 14, true, false, false);
    const float size = static_cast<float>(SpotLabelSize(d));
    for (const auto& label : view.SpotLabels()) {
      const auto& p = label.position;
      float x1, y1, x2, y2;
      if (!screen.Math_3DPointTo2D({p[0], p[1], p[2]}, x1, y1) || !screen.Math_3DPointTo2D({p[0], p[1] + 10, p[2]}, x2, y2))
        continue;
      // Half the text size above the leader's upper end: with size 4 the label is placed 12 above
      // its sounding.
      text.TextureFont_DrawBillboardText(label.text, {p[0], p[1] + 10 + size / 2, p[2]}, SpotLabelColour(label.flags),
                                         m_measureFont, size);
      screen.Draw_Line(x1, y1, x2, y2, 0x80FFFFFFu);
    }
  }
  if (view.Highlighted()) {
    const sVec3 h = view.HighlightInView();
    cross({static_cast<float>(h.x), static_cast<float>(h.y), static_cast<float>(h.z)}, 0.025f * d,
          EngineColour(static_cast<uint32_t>(options.TDViewScrollLineColor)));
  }
  const auto& polygon = view.Polygon();
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const sVec3& p = polygon[i];
    // The cross is raised by its own half length, so its lower tip touches the vertex: at distance
    // 100 the centre is 5 above it and the arms are 5 long.
    cross({static_cast<float>(p.x), static_cast<float>(p.y + 0.05 * d), static_cast<float>(p.z)}, 0.05f * d,
          EngineColour(static_cast<uint32_t>(options.TDViewPivotColor)));
    // The last vertex is not joined to the first, so the polygon shows as an open line while it is
    // drawn.
    if (i + 1 < polygon.size()) {
      const sVec3& q = polygon[i + 1];
      screen.Draw_Line3D({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)},
                         {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z)}, 0xFFC8C8C8u,
                         0xFFFFFFFFu);
    }
  }
  const auto& a = view.MeasureStart();
  const auto& b = view.MeasureEnd();
  // Equal end points, as at the start, mean there is nothing measured to show.
  if (a != b) {
    cross({a[0], a[1], a[2]}, 0.05f * d, 0xCCFFFFFFu);
    cross({b[0], b[1], b[2]}, 0.05f * d, 0xCCFFFFFFu);
    screen.Draw_Line3D({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, 0xCCFFFFFFu, 0xCCFFFFFFu);
    // The length in the current unit, written above the end point.
    auto& text = m_engine.GetScreen2DText();
    if (m_measureFont < 0) m_measureFont = text.TextureFont_Create("testfont", "Arial", 14, true, false, false);
    // The end points are drawn in the view's exaggerated heights, so the exaggeration is passed
    // along for the length.
    const double metres = MeasuredLength(a, b, options.VerticalExaggeration);
    const char* unit = GetUnitAbbr();
    text.TextureFont_DrawBillboardText(MeasurementText(MetersToUnits(metres), unit ? unit : "m"),
                                       {b[0], b[1] + 0.05f * d, b[2]}, 0xFFFFFFFFu, m_measureFont,
                                       static_cast<float>(MeasurementTextSize(d)));
  }
  // Cleared here as well, because DrawTpuLegend does not run in the other colour modes.
  m_legendDrawn = false;
  if (options.TDViewPointColorMode == 4) DrawTpuLegend(view);
  // 8: the head-up display: the heading the camera looks along, the pitch.
  if (m_hud) {
    const sOrbitCamera& camera = view.Navigator().Camera();
    // Turns the heading by half a circle and brings it into 0 to 360: 200 becomes 380 and then 20.
    // Adding 360 again handles negative values, as fmod keeps the sign: -270 becomes -90 and then
    // 270.
    m_hud->SetHeading(static_cast<float>(std::fmod(std::fmod(camera.heading + 180.0, 360.0) + 360.0, 360.0)));
    m_hud->SetPitch(static_cast<float>(camera.pitch));
    m_hud->SetTargetHeading(-1);
    m_hud->SetCentre(static_cast<float>((m_target.Width() | 1) / 2), static_cast<float>((m_target.Height() | 1) / 2));
    m_hud->Draw();
  }
  // 9: the frame; then the view's part of it (the box corner dragged, the corners again).
  m_engine.RenderToScreen();
  view.FrameDrawn();
}

}  // namespace Vyk

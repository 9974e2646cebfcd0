#pragma once
// The 3-D view's scene on the engine: its six mesh groups, the lights, materials and textures,
// the builders' arrays turned into engine meshes, picks and projections, and the drawing of a
// frame. The window supplies the render target (its OpenGL canvas; tests an off-screen one).

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "3DEngine.h"
#include "3DMeshGroup.h"
#include "3DScene.h"
#include "ColorLegend.h"
#include "Hud.h"
#include "SceneBuilders.h"
#include "SliceBoxGeometry.h"

namespace Vyk {

class C3DViewController;
class CMelvoOptions;

// Engine colours are 0xAARRGGBB; the program's are 0x00BBGGRR.
uint32_t EngineColour(uint32_t colourRef, uint8_t alpha = 0xFF);

class C3DViewScene {
 public:
  // target must outlive the scene.
  explicit C3DViewScene(Engine3D::IRenderTarget& target);
  ~C3DViewScene();
  C3DViewScene(const C3DViewScene&) = delete;
  C3DViewScene& operator=(const C3DViewScene&) = delete;

  // The engine in the target, the viewport following its size, the lights, the materials and
  // the textures (from graphicsFolder, each missing one painted in memory). False: the engine
  // could not start (LastError says why).
  bool Init(const std::string& graphicsFolder);
  const std::string& LastError() const { return m_engine.LastError(); }
  bool CreateGroup(const std::string& name);
  void SetMeshes(const std::string& group, const std::vector<sMeshArrays>& meshes);
  void PlaceGroup(const std::string& group, const sGroupPlacement& placement);
  void SetBillboards(const std::vector<sBillboard>& billboards);
  void SetGradientTexture(const std::vector<uint8_t>& rgba);
  void SetSurfaceLook(bool gradient, bool sun);
  void SetLighting(const sLighting& lighting, const std::array<float, 3>& direction);
  // The engine's pick at the pixel over every pickable mesh (the slice box is never hit).
  bool PickAt(int x, int y, sVec3& hit, std::string& mesh);
  bool Project(const sVec3& point, double& x, double& y);
  int TextureIndex(int index) const { return index >= 0 && index < 24 ? m_textures[static_cast<size_t>(index)] : -1; }

  // The TPU colour legend's file ("legend_dredging.xml" of the data folder); read at its first
  // use. A file that does not load is logged once and no legend is drawn.
  void SetLegendFile(const std::string& path);
  // Whether the last frame drew the legend, and where (pixels).
  bool LegendDrawn() const { return m_legendDrawn; }

  // One frame of the view as it stands.
  void DrawFrame(C3DViewController& view, const CMelvoOptions& options);
  C3DScene& Scene() { return *m_scene; }
  C3DEngine& Engine() { return m_engine; }
  C3DMeshGroup* Group(const std::string& name);
  Vyk3d::HUD::CHud* Hud() { return m_hud.get(); }

 private:
  void Render(const std::string& group);
  void BuildSliceCage(const CSliceBoxGeometry& box, uint32_t colour);
  void DrawTpuLegend(C3DViewController& view);

  Engine3D::IRenderTarget& m_target;
  C3DEngine m_engine;
  std::unique_ptr<C3DScene> m_scene;
  std::map<std::string, std::unique_ptr<C3DMeshGroup>> m_groups;
  std::unique_ptr<Vyk3d::HUD::CHud> m_hud;
  std::array<int, 24> m_textures{};
  int m_light = -1, m_compass = -1;
  int m_gray = -1, m_white = -1, m_handle = -1;
  int m_measureFont = -1;
  std::string m_legendPath;
  bool m_legendTried = false, m_legendLoaded = false, m_legendDrawn = false;
  Color::CColorLegend m_legend;
  int m_legendTexture = -1;
  std::string m_legendKey;  // what the legend texture was painted for
  bool m_gradient = true, m_sun = true;
  std::array<float, 3> m_lightDirection{0.0f, -1.0f, 0.0f};
  sLighting m_lighting;
};

}  // namespace Vyk

#pragma once
// The 3-D engine on OpenGL 2.1 (fixed-function pipeline, one GLSL 1.20 program for per-pixel
// shading): the device over a render target with its viewport and read-back, and the engine's
// factories of lights, materials and textures. Scenes, meshes and nodes are in Scene.h, the
// immediate 2-D drawing and texture fonts in Screen2D.h.
//
// Every call runs on the thread that owns the target's context. Objects are named by ids (ints
// from 0; -1 means none), as the program keeps them; a deleted id is not given out again.
// Colours are engine colours: 0xAARRGGBB (RGBA(r, g, b, a) from floats 0..1).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Math3D.h"
#include "IRenderTarget.h"

namespace Vyk::Engine3D {

// An engine colour from four floats 0..1 (clamped): 0xAARRGGBB.
uint32_t RGBA(float red, float green, float blue, float alpha);

class CScreen2D;
class CScreenText;
class CEngine;

// Directional lights, at most eight at a time.
class CLightEngine {
 public:
  // A light shining along direction (need not be unit length), colour 0..1, a specular level
  // 0..1; enabled. -1 when eight lights exist already.
  int CreateDirectionalLight(sVector3 direction, float red, float green, float blue, const std::string& name,
                             float specular);
  int GetLightFromName(const std::string& name) const;  // -1 when none has that name
  bool SetLightDirection(int light, sVector3 direction);
  bool EnableLight(int light, bool enable);
  bool DeleteLight(int light);
  // Specular highlights of all lights on or off (on at start).
  void SetSpecularLighting(bool on) { m_specular = on; ++m_revision; }
  bool SpecularLighting() const { return m_specular; }

  struct sLight {
    std::string name;
    sVector3 direction;
    float red = 1, green = 1, blue = 1, specular = 0;
    bool enabled = true;
  };
  const sLight* Light(int id) const;
  // The enabled lights in the order they were made.
  std::vector<const sLight*> EnabledLights() const;
  // Bumped by every change, so the device applies lights only when they changed.
  unsigned Revision() const { return m_revision; }

 private:
  static constexpr int kMaxLights = 8;
  std::map<int, sLight> m_lights;  // by id; the slot is the id's place among the live lights
  int m_nextId = 0;
  bool m_specular = true;
  unsigned m_revision = 1;
};

// Light materials: how lit triangles answer light.
class CMaterialFactory {
 public:
  struct sMaterial {
    std::string name;
    float red = 1, green = 1, blue = 1, alpha = 1;
    float ambient = 0.2f;  // the share of the colour lit by ambient light
    float specular[4] = {0, 0, 0, 1};
    float power = 20.0f;  // the specular exponent; 0 turns highlights off
  };
  // Diffuse colour (red, green, blue, alpha), the ambient level, a specular level (grey).
  int CreateLightMaterial(float red, float green, float blue, float alpha, float ambient, float specular,
                          const std::string& name);
  bool SetSpecular(int material, float red, float green, float blue, float alpha);
  bool SetPower(int material, float power);
  bool DeleteMaterial(int material);
  int GetMaterialByName(const std::string& name) const;
  const sMaterial* Material(int material) const;

 private:
  std::map<int, sMaterial> m_materials;
  int m_nextId = 0;
};

// Textures: pixels kept in memory (0xAARRGGBB, rows top-down) and uploaded when first drawn
// after a change.
class CTextureFactory {
 public:
  ~CTextureFactory();
  // A BMP (1, 4, 8, 24 or 32 bits, uncompressed or RLE-free) or PNG file; -1 on failure, with
  // the reason naming the file in LastError.
  int LoadTexture(const std::string& path, const std::string& name);
  // A new texture of that size, opaque white; -1 for sizes outside 1..8192.
  int CreateTexture(int width, int height, const std::string& name);
  // From pixels in memory (0xAARRGGBB, width x height, rows top-down).
  int CreateTextureFromPixels(int width, int height, const uint32_t* pixels, const std::string& name);
  // SetPixel writes only between LockTexture and UnlockTexture; unlocking uploads at next use.
  bool LockTexture(int texture);
  bool SetPixel(int texture, int x, int y, uint32_t colour);
  uint32_t GetPixel(int texture, int x, int y) const;  // 0 outside or for an unknown texture
  bool UnlockTexture(int texture);
  bool DeleteTexture(int texture);
  int GetTextureByName(const std::string& name) const;
  bool Size(int texture, int& width, int& height) const;
  const std::string& LastError() const { return m_lastError; }

  // For the device: binds the texture on texture unit 0 (uploading it when changed); false for
  // -1 or an unknown id (then no texture is bound).
  bool Bind(int texture);
  // For the device: drops the OpenGL objects (the context is going away).
  void ReleaseDeviceObjects();

 private:
  struct sTexture {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    unsigned glName = 0;
    bool dirty = true, locked = false;
  };
  std::map<int, sTexture> m_textures;
  std::vector<unsigned> m_orphans;  // GL names of deleted textures, deleted at the next Bind
  int m_nextId = 0;
  std::string m_lastError;
};

class CEngine {
 public:
  CEngine();
  ~CEngine();
  CEngine(const CEngine&) = delete;
  CEngine& operator=(const CEngine&) = delete;

  // Takes the target (not owned; must outlive the engine), makes its context current and
  // checks that OpenGL 2.1 is there. False, with the reason in LastError, on failure.
  bool Init(IRenderTarget* target);
  bool IsInitialised() const { return m_initialised; }
  const std::string& LastError() const { return m_lastError; }
  IRenderTarget* Target() const { return m_target; }

  // With auto-resize (on at start) the viewport follows the target's size at every Clear;
  // ResizeDevice takes the size now.
  void SetAutoResize(bool on) { m_autoResize = on; }
  bool AutoResize() const { return m_autoResize; }
  void ResizeDevice();
  int ViewportWidth() const { return m_viewportWidth; }
  int ViewportHeight() const { return m_viewportHeight; }

  // The colour the back buffer is cleared to (opaque black at start).
  void SetBackgroundColour(uint32_t colour) { m_background = colour; }
  uint32_t BackgroundColour() const { return m_background; }
  // Clears the colour and depth buffers, or only the depth buffer. False before Init.
  bool Clear(bool depthOnly = false);
  void RenderToScreen();
  // The frame's pixels as 0xAARRGGBB, rows top-down; false before Init.
  bool ReadPixels(std::vector<uint32_t>& pixels, int& width, int& height);

  // The camera of the current frame (the scene sets it); used by meshes, picking and 2-D. The
  // projection follows the viewport's aspect.
  void SetCamera(const sMatrix4& view, float fovDegrees, float nearPlane, float farPlane);
  const sMatrix4& View() const { return m_view; }
  sMatrix4 Projection() const;
  float FieldOfView() const { return m_fov; }
  float FarPlane() const { return m_far; }
  // Where a world point falls on the screen (pixels from the top-left) and its depth 0..1;
  // false when it lies behind the eye or outside the depth range.
  bool Project(sVector3 world, float& x, float& y, float* depth = nullptr) const;
  // The world ray through a pixel: its start on the near plane and its unit direction.
  void PixelRay(float x, float y, sVector3& origin, sVector3& direction) const;

  // Render mode 2 draws triangles as wireframe, 3 (the default) solid.
  enum RenderMode : int { kRenderWireframe = 2, kRenderSolid = 3 };
  void SetRenderMode(int mode) { m_renderMode = mode == kRenderWireframe ? kRenderWireframe : kRenderSolid; }
  int GetRenderMode() const { return m_renderMode; }
  // Shade mode 1 flat, 2 Gouraud (the default; 0 and unknown values too), 3 per-pixel (Phong).
  enum ShadeMode : int { kShadeFlat = 1, kShadeGouraud = 2, kShadePhong = 3 };
  void SetShadeMode(int mode);
  int GetShadeMode() const { return m_shadeMode; }

  CLightEngine& Lights() { return m_lights; }
  CMaterialFactory& Materials() { return m_materials; }
  CTextureFactory& Textures() { return m_textures; }
  CScreen2D& Screen2D() { return *m_screen2D; }
  CScreenText& Text() { return *m_text; }

  // For meshes: the pipeline state of a draw (lighting, shading, the per-pixel program).
  struct sDrawState {
    bool lit = false;
    bool vertexColours = false;
    int material = -1;
    int texture = -1;
    int cullMode = 0;
    bool wire = false;
  };
  // Applies the state for a mesh with the world matrix; false when the device is not up.
  bool BeginDraw(const sMatrix4& world, const sDrawState& state);
  void EndDraw();

 private:
  void ApplyLights();
  bool BuildPhongProgram();

  IRenderTarget* m_target = nullptr;
  bool m_initialised = false;
  bool m_autoResize = true;
  int m_viewportWidth = 1, m_viewportHeight = 1;
  uint32_t m_background = 0xFF000000u;
  std::string m_lastError;
  sMatrix4 m_view;
  float m_fov = 60, m_near = 1, m_far = 200000;
  int m_renderMode = kRenderSolid;
  int m_shadeMode = kShadeGouraud;
  unsigned m_appliedLights = 0;
  int m_lightSlots = 0;
  bool m_viewChanged = true;
  unsigned m_phongProgram = 0;
  bool m_phongTried = false;
  CLightEngine m_lights;
  CMaterialFactory m_materials;
  CTextureFactory m_textures;
  std::unique_ptr<CScreen2D> m_screen2D;
  std::unique_ptr<CScreenText> m_text;
};

}  // namespace Vyk::Engine3D

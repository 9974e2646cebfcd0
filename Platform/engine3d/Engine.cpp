// Keeps lights and materials in id-keyed maps and turns them, with a camera and a per-mesh draw
// state, into OpenGL 2.1 state on a render target. Init must succeed first; until then the drawing
// calls return without touching OpenGL. A frame then runs Clear, SetCamera, a BeginDraw/EndDraw
// pair around each mesh's draw calls, and RenderToScreen. BeginDraw pulls everything together: it
// re-sends the lights if their revision or the camera changed, loads the matrices, looks up
// material and texture by id, and picks the fixed pipeline or the per-pixel program. Project and
// PixelRay use the same camera and viewport to go between world and screen.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Engine.h"
#include "Screen2D.h"

namespace Vyk::Engine3D {

uint32_t RGBA(float red, float green, float blue, float alpha) {
  // Clamps before scaling so a channel cannot spill into its neighbour, and adds 0.5 to round to
  // nearest: 0.5 gives 127.5 + 0.5 = 128 (0x80), so RGBA(1, 0.5, 0, 1) is 0xFFFF8000.
  auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return (byte(alpha) << 24) | (byte(red) << 16) | (byte(green) << 8) | byte(blue);
}

// --- lights --------------------------------------------------------------------------------

int CLightEngine::CreateDirectionalLight(sVector3 direction, float red, float green, float blue, const std::string& name,
                                         float specular) {
  // The limit counts the lights that exist now, disabled ones included, so deleting one makes room
  // again. The id still comes from m_nextId, so ids can pass 7 although at most eight lights are
  // alive.
  if (static_cast<int>(m_lights.size()) >= kMaxLights) return -1;
  sLight light;
  light.name = name;
  light.direction = direction;
  light.red = red;
  light.green = green;
  light.blue = blue;
  light.specular = specular;
  m_lights[m_nextId] = light;
  ++m_revision;
  return m_nextId++;
}

int CLightEngine::GetLightFromName(const std::string& name) const {
  // The map runs in ascending id order, so when several lights share a name the one made first is
  // found.
  for (const auto& [id, light] : m_lights)
    if (light.name == name) return id;
  return -1;
}

bool CLightEngine::SetLightDirection(int light, sVector3 direction) {
  auto it = m_lights.find(light);
  if (it == m_lights.end()) return false;
  it->second.direction = direction;
  ++m_revision;
  return true;
}

bool CLightEngine::EnableLight(int light, bool enable) {
  auto it = m_lights.find(light);
  if (it == m_lights.end()) return false;
  // The comparison has to come before the assignment. Setting the state a light already has leaves
  // the revision alone and saves the device from sending all lights again.
  if (it->second.enabled != enable) ++m_revision;
  it->second.enabled = enable;
  return true;
}

bool CLightEngine::DeleteLight(int light) {
  if (m_lights.erase(light) == 0) return false;
  ++m_revision;
  return true;
}

// The pointer leads into the map; it stays good while other lights come and go, but not after this
// light is deleted.
const CLightEngine::sLight* CLightEngine::Light(int id) const {
  auto it = m_lights.find(id);
  return it == m_lights.end() ? nullptr : &it->second;
}

std::vector<const CLightEngine::sLight*> CLightEngine::EnabledLights() const {
  std::vector<const sLight*> lights;
  for (const auto& [id, light] : m_lights)
    if (light.enabled) lights.push_back(&light);
  return lights;
}

// --- materials -----------------------------------------------------------------------------

int CMaterialFactory::CreateLightMaterial(float red, float green, float blue, float alpha, float ambient, float specular,
                                          const std::string& name) {
  sMaterial material;
  material.name = name;
  material.red = red;
  material.green = green;
  material.blue = blue;
  material.alpha = alpha;
  material.ambient = ambient;
  material.specular[0] = material.specular[1] = material.specular[2] = specular;
  // A material made without a specular level gets exponent 0, which BeginDraw takes as highlights
  // off; any positive level starts at 20.
  material.power = specular > 0.0f ? 20.0f : 0.0f;
  m_materials[m_nextId] = material;
  return m_nextId++;
}

bool CMaterialFactory::SetSpecular(int material, float red, float green, float blue, float alpha) {
  auto it = m_materials.find(material);
  if (it == m_materials.end()) return false;
  it->second.specular[0] = red;
  it->second.specular[1] = green;
  it->second.specular[2] = blue;
  it->second.specular[3] = alpha;
  // Without this, a material created with specular 0 would keep power 0 and its new colour would
  // never show: after SetSpecular with 1, 1, 1 its power becomes 20. A power that is already
  // positive is kept.
  if (it->second.power <= 0.0f && (red > 0 || green > 0 || blue > 0)) it->second.power = 20.0f;
  return true;
}

bool CMaterialFactory::SetPower(int material, float power) {
  auto it = m_materials.find(material);
  if (it == m_materials.end()) return false;
  // 128 is the largest shininess the fixed pipeline accepts; glMaterialf rejects higher values
  // with an error.
  it->second.power = std::clamp(power, 0.0f, 128.0f);
  return true;
}

bool CMaterialFactory::DeleteMaterial(int material) { return m_materials.erase(material) > 0; }

int CMaterialFactory::GetMaterialByName(const std::string& name) const {
  for (const auto& [id, material] : m_materials)
    if (material.name == name) return id;
  return -1;
}

const CMaterialFactory::sMaterial* CMaterialFactory::Material(int material) const {
  auto it = m_materials.find(material);
  return it == m_materials.end() ? nullptr : &it->second;
}

// --- the device ----------------------------------------------------------------------------

namespace {

// Passes normal and position on in eye space, because OpenGL also holds the light positions there,
// so the fragment shader can combine them directly. ftransform yields the same depth as the fixed
// pipeline, so meshes drawn either way meet cleanly in the depth buffer.
const char* kPhongVertex = R"(#version 120
varying vec3 vNormal;
varying vec3 vPosition;
varying vec4 vColour;
void main() {
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  vPosition = eye.xyz;
  vNormal = gl_NormalMatrix * gl_Normal;
  vColour = gl_Color;
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_Position = ftransform();
}
)";

// Per-pixel lighting of the fixed pipeline's lights and material: the lights in use are the
// first uLightCount slots.
const char* kPhongFragment = R"(#version 120
uniform int uLightCount;
uniform bool uTexture;
uniform bool uColourMaterial;
uniform bool uTwoSide;
uniform sampler2D uSampler;
varying vec3 vNormal;
varying vec3 vPosition;
varying vec4 vColour;
void main() {
  vec3 n = normalize(vNormal);
  if (uTwoSide && !gl_FrontFacing) n = -n;
  vec4 diffuse = uColourMaterial ? vColour : gl_FrontMaterial.diffuse;
  vec3 colour = gl_FrontMaterial.ambient.rgb * gl_LightModel.ambient.rgb;
  vec3 specular = vec3(0.0);
  vec3 view = normalize(-vPosition);
  for (int i = 0; i < 8; ++i) {
    if (i >= uLightCount) break;
    vec3 l = normalize(gl_LightSource[i].position.xyz);
    float lambert = max(dot(n, l), 0.0);
    colour += diffuse.rgb * gl_LightSource[i].diffuse.rgb * lambert;
    if (lambert > 0.0 && gl_FrontMaterial.shininess > 0.0) {
      vec3 h = normalize(l + view);
      specular += gl_FrontMaterial.specular.rgb * gl_LightSource[i].specular.rgb *
                  pow(max(dot(n, h), 0.0), gl_FrontMaterial.shininess);
    }
  }
  vec4 result = vec4(colour, diffuse.a);
  if (uTexture) result *= texture2D(uSampler, gl_TexCoord[0].st);
  gl_FragColor = vec4(result.rgb + specular, result.a);
}
)";

// Returns 0 when compiling fails, after deleting the shader. OpenGL never uses 0 as a shader name,
// so callers can test the result directly.
GLuint CompileShader(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}


}  // namespace

CEngine::CEngine()
    : m_screen2D(std::make_unique<CScreen2D>(*this)), m_text(std::make_unique<CScreenText>(*this)) {}

CEngine::~CEngine() {
  // Deleting OpenGL objects acts on the current context, so the target must still exist and accept
  // MakeCurrent here. The text object is reset in the body rather than left to member destruction,
  // so that it goes while the context is current and before the textures' device objects are
  // released.
  if (m_initialised && m_target && m_target->MakeCurrent()) {
    m_text.reset();
    m_textures.ReleaseDeviceObjects();
    if (m_phongProgram) glDeleteProgram(m_phongProgram);
  }
}

bool CEngine::Init(IRenderTarget* target) {
  // Cleared first so that each early return below leaves the engine uninitialised, even if an
  // earlier Init had succeeded.
  m_initialised = false;
  m_target = target;
  if (!target) {
    m_lastError = "no render target";
    return false;
  }
  if (!target->MakeCurrent()) {
    m_lastError = "the OpenGL context could not be made current";
    return false;
  }
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  // Major and minor are folded into one number: "2.1" gives 21 and passes, "1.5" gives 15 and
  // fails. A string that does not start with two numbers, such as one beginning "OpenGL ES", is
  // refused too.
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 21) {
    m_lastError = std::string("OpenGL 2.1 is needed; the device offers ") + (version ? version : "none");
    return false;
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_NORMALIZE);  // groups scale heights, so normals are renormalised
  // The world is left-handed (see Math3D.h) and the view mirrors it into OpenGL's eye space: a
  // triangle whose corners run clockwise on the screen faces the camera.
  glFrontFace(GL_CW);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_POINT_SPRITE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // Full white scene ambient, so that a material's own ambient colour alone decides its unlit
  // brightness. The lights themselves add no ambient (see ApplyLights), so their number does not
  // change it.
  const GLfloat ambient[4] = {1, 1, 1, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  // Adds highlights after texturing, so a dark texture does not dim them; the per-pixel shader
  // adds its specular term last for the same result.
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  // Must be set before ResizeDevice, which does nothing on an uninitialised engine. The light
  // revision starts at 1, so an applied value of 0 makes the first BeginDraw send the lights.
  m_initialised = true;
  m_appliedLights = 0;
  ResizeDevice();
  return true;
}

void CEngine::ResizeDevice() {
  if (!m_initialised) return;
  // A target of zero size, such as a minimised window, counts as one pixel, which keeps the aspect
  // ratio in Projection from dividing by zero.
  m_viewportWidth = std::max(1, m_target->Width());
  m_viewportHeight = std::max(1, m_target->Height());
  glViewport(0, 0, m_viewportWidth, m_viewportHeight);
}

bool CEngine::Clear(bool depthOnly) {
  if (!m_initialised || !m_target->MakeCurrent()) return false;
  if (m_autoResize && (m_target->Width() != m_viewportWidth || m_target->Height() != m_viewportHeight)) ResizeDevice();
  if (!depthOnly) {
    glClearColor(((m_background >> 16) & 0xFF) / 255.0f, ((m_background >> 8) & 0xFF) / 255.0f,
                 (m_background & 0xFF) / 255.0f, ((m_background >> 24) & 0xFF) / 255.0f);
  }
  // glClear obeys the depth mask, so if an earlier draw had switched depth writes off, the depth
  // buffer would keep the last frame's values.
  glDepthMask(GL_TRUE);
  glClear(depthOnly ? GL_DEPTH_BUFFER_BIT : (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
  return true;
}

void CEngine::RenderToScreen() {
  if (m_initialised) m_target->Present();
}

bool CEngine::ReadPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
  if (!m_initialised || !m_target->MakeCurrent()) return false;
  width = m_viewportWidth;
  height = m_viewportHeight;
  std::vector<uint32_t> flipped(static_cast<size_t>(width) * height);
  glFinish();
  // Reading BGRA as a reversed packed 32-bit integer puts alpha in the top byte and blue in the
  // lowest, which is 0xAARRGGBB whatever the machine's byte order. OpenGL delivers the bottom row
  // first, hence the flip below: with height 3, output row 0 comes from row 2.
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, flipped.data());
  pixels.resize(flipped.size());
  for (int y = 0; y < height; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * width], &flipped[static_cast<size_t>(height - 1 - y) * width],
                sizeof(uint32_t) * width);
  return true;
}

void CEngine::SetCamera(const sMatrix4& view, float fovDegrees, float nearPlane, float farPlane) {
  m_view = view;
  m_fov = fovDegrees;
  m_near = nearPlane;
  m_far = farPlane;
  // OpenGL stores light directions in eye space, so a new view makes the stored ones stale; the
  // flag has the next BeginDraw send them again.
  m_viewChanged = true;
}

sMatrix4 CEngine::Projection() const {
  return Perspective(m_fov, static_cast<float>(m_viewportWidth) / static_cast<float>(m_viewportHeight), m_near, m_far);
}

// The camera looks along negative z in eye space, so points with z of 0 or more are refused before
// the perspective divide, leaving the outputs untouched. Outside the depth range the outputs are
// filled in but the result is false. In an 800 x 600 viewport, the centre of view lands on (400,
// 300); y is flipped because screen rows count downwards. Points beyond the left, right, top or
// bottom edge still return true.
bool CEngine::Project(sVector3 world, float& x, float& y, float* depth) const {
  const sVector3 eye = TransformCoord(m_view, world);
  if (eye.z >= 0.0f) return false;  // at or behind the eye
  const sVector3 ndc = TransformCoord(Projection(), eye);
  x = (ndc.x + 1.0f) * 0.5f * static_cast<float>(m_viewportWidth);
  y = (1.0f - ndc.y) * 0.5f * static_cast<float>(m_viewportHeight);
  if (depth) *depth = (ndc.z + 1.0f) * 0.5f;
  return ndc.z >= -1.0f && ndc.z <= 1.0f;
}

void CEngine::PixelRay(float x, float y, sVector3& origin, sVector3& direction) const {
  // The product applies the view first and then the projection, so its inverse takes normalised
  // device coordinates straight back to the world.
  const sMatrix4 inverse = Inverse(Multiply(Projection(), m_view));
  // The half aims at the pixel's centre: with a width of 800, x = 0 gives 1/800 - 1 = -0.99875
  // rather than the very edge.
  const float nx = 2.0f * (x + 0.5f) / static_cast<float>(m_viewportWidth) - 1.0f;
  const float ny = 1.0f - 2.0f * (y + 0.5f) / static_cast<float>(m_viewportHeight);
  origin = TransformCoord(inverse, {nx, ny, -1.0f});
  const sVector3 far = TransformCoord(inverse, {nx, ny, 1.0f});
  direction = Normalize(far - origin);
}

void CEngine::SetShadeMode(int mode) {
  m_shadeMode = (mode == kShadeFlat || mode == kShadePhong) ? mode : kShadeGouraud;
}

void CEngine::ApplyLights() {
  glMatrixMode(GL_MODELVIEW);
  // glLightfv transforms a position by the modelview matrix of that moment. With only the view
  // loaded, light directions count as world directions; a mesh's matrix here would turn the lights
  // with the mesh.
  glLoadMatrixf(m_view.m.data());
  int slot = 0;
  for (const CLightEngine::sLight* light : m_lights.EnabledLights()) {
    if (slot == 8) break;
    const GLenum gl = GL_LIGHT0 + slot;
    // A position with w = 0 is a direction towards the light, the opposite of the way it shines: a
    // light shining along (0, -1, 0) is sent as (0, 1, 0, 0).
    const sVector3 towards = Normalize(light->direction) * -1.0f;
    const GLfloat position[4] = {towards.x, towards.y, towards.z, 0.0f};
    const GLfloat diffuse[4] = {light->red, light->green, light->blue, 1.0f};
    const float s = m_lights.SpecularLighting() ? light->specular : 0.0f;
    const GLfloat specular[4] = {s, s, s, 1.0f};
    const GLfloat none[4] = {0, 0, 0, 1};
    glLightfv(gl, GL_POSITION, position);
    glLightfv(gl, GL_DIFFUSE, diffuse);
    glLightfv(gl, GL_SPECULAR, specular);
    glLightfv(gl, GL_AMBIENT, none);
    glEnable(gl);
    ++slot;
  }
  // Enabled lights are packed into the lowest slots, since the fragment shader reads just the
  // first m_lightSlots of them: with lights 0 and 2 on and 1 off, slots 0 and 1 are used. The
  // remaining slots are disabled to drop lights from an earlier call.
  m_lightSlots = slot;
  for (int i = slot; i < 8; ++i) glDisable(GL_LIGHT0 + i);
  m_appliedLights = m_lights.Revision();
  m_viewChanged = false;
}

bool CEngine::BuildPhongProgram() {
  // Set before anything can fail, so a failed build is not repeated at every draw; BeginDraw then
  // carries on with the fixed pipeline's smooth shading.
  m_phongTried = true;
  const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kPhongVertex);
  const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kPhongFragment);
  if (!vertex || !fragment) {
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // The program keeps attached shaders alive; these calls only mark them, and they are freed
  // together with the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    glDeleteProgram(program);
    return false;
  }
  m_phongProgram = program;
  return true;
}

bool CEngine::BeginDraw(const sMatrix4& world, const sDrawState& state) {
  if (!m_initialised) return false;
  // Comes before the matrices below because ApplyLights overwrites the modelview matrix, and
  // before the shader setup because it updates m_lightSlots.
  if (m_viewChanged || m_appliedLights != m_lights.Revision()) ApplyLights();
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(Projection().m.data());
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(Multiply(m_view, world).m.data());

  glPolygonMode(GL_FRONT_AND_BACK, state.wire ? GL_LINE : GL_FILL);
  // Mode 1 draws both sides and also turns on two-sided lighting below, so back faces are lit with
  // a flipped normal. Mode 2 culls front faces; other values, including the default 0, cull back
  // faces.
  if (state.cullMode == 1) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(state.cullMode == 2 ? GL_FRONT : GL_BACK);
  }
  glShadeModel(m_shadeMode == kShadeFlat ? GL_FLAT : GL_SMOOTH);

  const bool textured = state.texture >= 0 && m_textures.Bind(state.texture);
  if (textured) {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  } else {
    glDisable(GL_TEXTURE_2D);
  }

  // An id of -1 or of a deleted material gives null here, and a lit mesh then takes the
  // colour-driven branch below instead of failing.
  const CMaterialFactory::sMaterial* material = state.lit ? m_materials.Material(state.material) : nullptr;
  if (state.lit) {
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, state.cullMode == 1 ? GL_TRUE : GL_FALSE);
    if (material) {
      // While colour tracking is on, the current colour overrides the tracked material values, so
      // it must be off before the diffuse colour is set.
      glDisable(GL_COLOR_MATERIAL);
      const GLfloat diffuse[4] = {material->red, material->green, material->blue, material->alpha};
      // Ambient is a share of the diffuse colour: red 0.5 at level 0.2 gives 0.1, which the white
      // scene ambient leaves unchanged.
      const GLfloat ambient[4] = {material->red * material->ambient, material->green * material->ambient,
                                  material->blue * material->ambient, material->alpha};
      const bool specularOn = m_lights.SpecularLighting() && material->power > 0.0f;
      const GLfloat specular[4] = {specularOn ? material->specular[0] : 0.0f, specularOn ? material->specular[1] : 0.0f,
                                   specularOn ? material->specular[2] : 0.0f, 1.0f};
      glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
      glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, specularOn ? std::clamp(material->power, 1.0f, 128.0f) : 0.0f);
    } else {
      // No material: the vertex colour (or white) is the diffuse colour, a fifth of it ambient.
      const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
      const GLfloat none[4] = {0, 0, 0, 1};
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
      glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
      // Chosen before tracking is enabled: OpenGL's default also tracks ambient, and enabling it
      // first would overwrite the ambient value just set with the current colour.
      glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
      glEnable(GL_COLOR_MATERIAL);
      if (!state.vertexColours) glColor4f(1, 1, 1, 1);
    }
    if (m_shadeMode == kShadePhong && (m_phongProgram || (!m_phongTried && BuildPhongProgram()))) {
      // glUniform calls write to the program in use, so this has to precede them.
      glUseProgram(m_phongProgram);
      glUniform1i(glGetUniformLocation(m_phongProgram, "uLightCount"), m_lightSlots);
      glUniform1i(glGetUniformLocation(m_phongProgram, "uTexture"), textured ? 1 : 0);
      glUniform1i(glGetUniformLocation(m_phongProgram, "uColourMaterial"), material ? 0 : 1);
      glUniform1i(glGetUniformLocation(m_phongProgram, "uTwoSide"), state.cullMode == 1 ? 1 : 0);
      glUniform1i(glGetUniformLocation(m_phongProgram, "uSampler"), 0);
    }
  } else {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    if (!state.vertexColours) glColor4f(1, 1, 1, 1);
  }
  return true;
}

// Resets just the program and the polygon mode, so that drawing outside a BeginDraw/EndDraw pair
// is neither shaded by the program nor drawn as wireframe. Lighting, texturing and culling stay as
// they were; each successful BeginDraw sets them anew.
void CEngine::EndDraw() {
  if (!m_initialised) return;
  glUseProgram(0);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

}  // namespace Vyk::Engine3D

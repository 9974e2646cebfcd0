/*
 * Turns text styles, hatch styles and polygon rings into Pango and Cairo objects ready for
 * drawing. MakeLayout builds text layouts from one process-wide font map, created on first use
 * over a private font configuration. It does not look in the cache itself: a caller tries
 * FindLayout first and hands a new layout to AddLayout, which takes over the reference and keeps
 * it for the current thread. Polygon rings are cut to a coordinate limit before they enter the
 * Cairo path.
 */
#include "CairoSupport.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "Brush.h"

namespace Vyk::Canvas::detail {
namespace {

// The fonts the program ships with (the Liberation and DejaVu packages). Text is laid out with
// these alone, so what it looks like does not depend on other fonts installed on the machine.
const char* const kOwnFamilies[] = {"Liberation Sans", "Liberation Serif", "Liberation Mono",
                                    "DejaVu Sans",     "DejaVu Serif",     "DejaVu Sans Mono"};

// The folders of the program's own fonts, found through the machine's configuration; the
// private configuration reads those folders alone, through the machine's font caches.
FcConfig* MakePrivateConfig() {
  // This configuration belongs to the function and is destroyed below. A null result from here on
  // makes the caller leave the font map with its default configuration.
  FcConfig* system = FcInitLoadConfigAndFonts();
  if (!system) return nullptr;
  // Many font files share a folder; the set keeps each folder once.
  std::set<std::string> folders;
  for (const char* family : kOwnFamilies) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(system, pattern, objects);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
        const std::string path = reinterpret_cast<const char*>(file);
        const std::size_t slash = path.rfind('/');
        // A file without a folder, or directly under the root, would give no usable folder name
        // and is passed over.
        if (slash != std::string::npos && slash > 0) folders.insert(path.substr(0, slash));
      }
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
  }
  std::string xml = "<?xml version=\"1.0\"?><fontconfig>";
  // Folder names go into XML text, where a name such as A&B would otherwise break the parse.
  auto escaped = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '&') out += "&amp;";
      else if (c == '<') out += "&lt;";
      else if (c == '>') out += "&gt;";
      else out += c;
    }
    return out;
  };
  if (FcStrList* caches = FcConfigGetCacheDirs(system)) {
    while (FcChar8* dir = FcStrListNext(caches)) xml += "<cachedir>" + escaped(reinterpret_cast<const char*>(dir)) + "</cachedir>";
    FcStrListDone(caches);
  }
  for (const std::string& folder : folders) xml += "<dir>" + escaped(folder) + "</dir>";
  xml += "</fontconfig>";
  // Everything needed has been copied into xml and folders by now; strings owned by this
  // configuration are gone after this call.
  FcConfigDestroy(system);
  if (folders.empty()) return nullptr;  // the packages are missing: whatever the machine has
  FcConfig* own = FcConfigCreate();
  if (!FcConfigParseAndLoadFromMemory(own, reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse) ||
      !FcConfigBuildFonts(own)) {
    FcConfigDestroy(own);
    return nullptr;
  }
  return own;
}

// The static initialiser runs once per process and the map is never released, so layouts may refer
// to it until exit.
PangoFontMap* SharedFontMap() {
  static PangoFontMap* map = [] {
    // Asks for the FreeType kind because a fontconfig configuration can be set only on a map based
    // on fontconfig. Another kind is used as it comes.
    PangoFontMap* m = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!m) m = pango_cairo_font_map_new();
    if (PANGO_IS_FC_FONT_MAP(m)) {
      if (FcConfig* own = MakePrivateConfig()) {
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m), own);
        FcConfigDestroy(own);  // the font map keeps its own reference
      }
    }
    return m;
  }();
  return map;
}

std::string Lower(std::string s) {
  // The parameter is unsigned char because tolower must not be given a negative value, which bytes
  // above 127 in a UTF-8 name would be where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

// Builds the order in which Pango tries families: the face itself, its twin if the table has one,
// then the two general fallbacks. "Arial" gives "Arial,Liberation Sans,Liberation Sans,DejaVu
// Sans", where the repeat does no harm, and an empty face gives the fallbacks alone.
std::string FamilyList(const std::string& face) {
  static const std::pair<const char*, const char*> kTwins[] = {
      {"arial", "Liberation Sans"},          {"arial unicode ms", "Liberation Sans"},
      {"helvetica", "Liberation Sans"},      {"ms sans serif", "Liberation Sans"},
      {"microsoft sans serif", "Liberation Sans"}, {"sans-serif", "Liberation Sans"},
      {"sans", "Liberation Sans"},           {"times new roman", "Liberation Serif"},
      {"times", "Liberation Serif"},         {"serif", "Liberation Serif"},
      {"courier new", "Liberation Mono"},    {"courier", "Liberation Mono"},
      {"monospace", "Liberation Mono"},
  };
  std::string list;
  std::string clean;
  for (char c : face)
    if (c != ',') clean += c;  // a comma would split the face into two families
  if (!clean.empty()) list = clean + ",";
  // The whole name must match apart from case, so "Arial Black" gets no twin.
  const std::string key = Lower(clean);
  for (const auto& [name, twin] : kTwins)
    if (key == name) {
      list += std::string(twin) + ",";
      break;
    }
  return list + "Liberation Sans,DejaVu Sans";
}

// The caller owns the returned layout and either releases it with g_object_unref or passes it to
// AddLayout.
PangoLayout* MakeLayout(cairo_t* cr, std::string_view text, const sTextStyle& style) {
  static std::mutex guard;  // the shared font map is created once
  PangoContext* context;
  {
    std::lock_guard<std::mutex> lock(guard);
    context = pango_font_map_create_context(SharedFontMap());
  }
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, style.antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // With outline hinting and metric rounding off, advances scale with the size instead of snapping
  // to whole pixels, so text keeps its proportions when zoomed.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  // Copies the current transform and the target's options from cr, so the layout suits the
  // transform that cr has at this moment.
  pango_cairo_update_context(cr, context);

  PangoLayout* layout = pango_layout_new(context);
  g_object_unref(context);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, FamilyList(style.face).c_str());
  // An absolute size is in device units, not points, and scaled by PANGO_SCALE (1024): 12 pixels
  // become 12288. A negative size counts as 0.
  pango_font_description_set_absolute_size(font, std::max(style.pixelSize, 0.0) * PANGO_SCALE);
  // Zero or less means normal weight, 400. Other values are held between 100 and 1000, so 50
  // becomes 100.
  pango_font_description_set_weight(font, static_cast<PangoWeight>(std::clamp(style.weight <= 0 ? 400 : style.weight, 100, 1000)));
  pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  if (style.underline || style.strikeout) {
    // New attributes span the whole text. The list takes over each one inserted, and the layout
    // holds its own reference to the list, so releasing ours is enough.
    PangoAttrList* attributes = pango_attr_list_new();
    if (style.underline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (style.strikeout) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  // Pango wants valid UTF-8; bytes that are not become U+FFFD.
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  pango_layout_set_text(layout, valid, -1);
  g_free(valid);
  return layout;
}

// Lays out the letter A in the face and asks the first run which font Pango really chose. The
// one-pixel surface exists because MakeLayout needs a Cairo context. The result is empty when the
// layout has no run.
std::string ResolvedFamily(const std::string& face) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  sTextStyle style;
  style.face = face;
  PangoLayout* layout = MakeLayout(cr, "A", style);
  std::string family;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter)) {
    PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
    // Copied before the description that owns the name is freed.
    if (const char* f = pango_font_description_get_family(d)) family = f;
    pango_font_description_free(d);
  }
  pango_layout_iter_free(iter);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return family;
}

namespace {

// Keys that compare equal must hash equal, so a field added here has to take part in the
// comparison of keys too. Each mix depends on the hash so far, so the same values in swapped
// fields usually hash differently.
struct sLayoutKeyHash {
  std::size_t operator()(const sLayoutKey& k) const {
    std::size_t h = std::hash<std::string>()(k.text);
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    const auto bits = [](double d) {
      if (d == 0) d = 0;  // -0 equals 0: the same hash
      uint64_t u;
      std::memcpy(&u, &d, sizeof u);
      return static_cast<std::size_t>(u);
    };
    mix(std::hash<std::string>()(k.style.face));
    mix(bits(k.style.pixelSize));
    mix(static_cast<std::size_t>(k.style.weight));
    // Packs the four switches into separate bits: italic with antialias gives 1 + 8 = 9.
    mix((k.style.italic ? 1u : 0u) | (k.style.underline ? 2u : 0u) | (k.style.strikeout ? 4u : 0u) |
        (k.style.antialias ? 8u : 0u));
    mix(bits(k.xx)), mix(bits(k.yx)), mix(bits(k.xy)), mix(bits(k.yy));
    mix(static_cast<std::size_t>(k.width)), mix(static_cast<std::size_t>(k.alignment));
    return h;
  }
};

// Most recently used first.
class CLayoutCache {
 public:
  CLayoutCache() = default;
  CLayoutCache(const CLayoutCache&) = delete;
  CLayoutCache& operator=(const CLayoutCache&) = delete;
  ~CLayoutCache() {
    for (auto& [key, entry] : m_order) g_object_unref(entry.layout);
  }

  // A hit moves the entry to the front, which protects it from early eviction. The pointer holds
  // until a later Add on this thread evicts or replaces the entry.
  const sCachedLayout* Find(const sLayoutKey& key) {
    const auto it = m_index.find(key);
    if (it == m_index.end()) return nullptr;
    m_order.splice(m_order.begin(), m_order, it->second);
    return &it->second->second;
  }

  // Takes over the caller's reference to the layout; the cache releases it on eviction, on
  // replacement or when the thread ends.
  const sCachedLayout& Add(sLayoutKey key, PangoLayout* layout) {
    sCachedLayout entry;
    entry.layout = layout;
    pango_layout_get_pixel_extents(layout, nullptr, &entry.logical);
    // For a key already present the old layout is released and the node reused, so the list and
    // the index keep one entry per key.
    if (const auto it = m_index.find(key); it != m_index.end()) {
      g_object_unref(it->second->second.layout);
      it->second->second = entry;
      m_order.splice(m_order.begin(), m_order, it->second);
      return it->second->second;
    }
    // Makes room before inserting, so the list does not grow past kLayoutCacheSize. The index
    // entry goes before the list node, because the key used for the erase is stored in that node.
    while (m_order.size() >= kLayoutCacheSize) {
      g_object_unref(m_order.back().second.layout);
      m_index.erase(m_order.back().first);
      m_order.pop_back();
    }
    m_order.emplace_front(std::move(key), entry);
    // The parameter key has been moved from, so the index copies its key from the new node.
    m_index.emplace(m_order.front().first, m_order.begin());
    return m_order.front().second;
  }

  std::size_t Size() const { return m_order.size(); }

 private:
  // Owns the layout references. The index stores iterators into this list; they stay valid when
  // splice moves a node, so a change of order needs no update there.
  std::list<std::pair<sLayoutKey, sCachedLayout>> m_order;
  std::unordered_map<sLayoutKey, std::list<std::pair<sLayoutKey, sCachedLayout>>::iterator, sLayoutKeyHash> m_index;
};

// One cache per thread, so no lock is needed; a layout added on one thread is not found on
// another.
CLayoutCache& ThreadLayouts() {
  thread_local CLayoutCache cache;
  return cache;
}

}  // namespace

const sCachedLayout* FindLayout(const sLayoutKey& key) { return ThreadLayouts().Find(key); }

const sCachedLayout& AddLayout(sLayoutKey key, PangoLayout* layout) { return ThreadLayouts().Add(std::move(key), layout); }

// Counts the calling thread's entries alone.
std::size_t CachedLayoutCount() { return ThreadLayouts().Size(); }

// Converts Pango units to fractional pixels, 1536 units being 1.5, whereas the extents stored in
// the cache are whole pixels. The third value is the first line's baseline, measured from the top
// of the layout.
sTextBox MeasureLayout(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE,
          static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE};
}

// Draws one 8 x 8 tile and repeats it over the plane. The caller owns the returned pattern.
cairo_pattern_t* HatchPattern(int style, ARGB ink, ARGB background) {
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_surface_flush(tile);
  uint8_t* data = cairo_image_surface_get_data(tile);
  const int stride = cairo_image_surface_get_stride(tile);
  // Cairo's ARGB32 pixels hold colours multiplied by alpha. The shifts divide by 255 with
  // rounding, free of a real division: 255 at alpha 128 gives t = 32768 and a result of 128.
  auto premultiply = [](ARGB c) {
    const unsigned a = AlphaOf(c);
    auto m = [a](unsigned v) {
      const unsigned t = v * a + 128;
      return (t + (t >> 8)) >> 8;
    };
    return (a << 24) | (m(RedOf(c)) << 16) | (m(GreenOf(c)) << 8) | m(BlueOf(c));
  };
  const uint32_t inkPixel = premultiply(ink), backPixel = premultiply(background);
  for (int y = 0; y < 8; ++y) {
    const uint8_t bits = CBrush::HatchBits(style, y);
    uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < 8; ++x) row[x] = (bits & (0x80 >> x)) ? inkPixel : backPixel;
  }
  // Cairo requires this after direct writes to the pixels, as it requires the flush before them;
  // otherwise it may go on using old contents.
  cairo_surface_mark_dirty(tile);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
  // The pattern holds its own reference to the tile.
  cairo_surface_destroy(tile);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  // Nearest sampling keeps the hatch pixels sharp instead of blending ink with background.
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  return pattern;
}

namespace {
// One side of the window: keeps the part of the ring where inside(p) holds.
template <class Inside, class Cut>
void ClipSide(std::vector<sPointD>& ring, Inside inside, Cut cut) {
  std::vector<sPointD> out;
  out.reserve(ring.size() + 4);
  for (std::size_t i = 0; i < ring.size(); ++i) {
    // The modulo joins the last point to the first, so the closing edge is cut too. Keeping x <= 5
    // of the square (0,0), (10,0), (10,10), (0,10) yields (0,0), (5,0), (5,10), (0,10).
    const sPointD a = ring[i], b = ring[(i + 1) % ring.size()];
    const bool ina = inside(a), inb = inside(b);
    if (ina) out.push_back(a);
    if (ina != inb) out.push_back(cut(a, b));
  }
  ring.swap(out);
}
}  // namespace

// Adds the ring to the current path without filling it, so several rings can form one fill. A ring
// beyond the limit is changed in place. The cuts add edges along the window border, which suits a
// fill but would show up in a stroke.
void AppendFillRing(cairo_t* cr, std::vector<sPointD>& ring) {
  if (ring.empty()) return;
  bool far = false;
  // Written as a negated test so that NaN, for which every such comparison is false, also counts
  // as far and reaches the finite check.
  for (const sPointD& p : ring) far = far || !(std::fabs(p.x) <= kFillLimit && std::fabs(p.y) <= kFillLimit);
  if (far) {
    for (const sPointD& p : ring)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;  // nothing sensible to fill
    const double l = kFillLimit;
    auto atX = [](double x) {
      // Called only for an edge whose ends lie on different sides of the line, so b.x - a.x is not
      // zero. The cut coordinate is set to the limit itself, free of rounding error.
      return [x](const sPointD& a, const sPointD& b) { return sPointD{x, a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y)}; };
    };
    auto atY = [](double y) {
      return [y](const sPointD& a, const sPointD& b) { return sPointD{a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x), y}; };
    };
    // Each pass works on the ring left by the one before, so an edge past a corner of the window
    // is shortened in x first and then in y.
    ClipSide(ring, [l](const sPointD& p) { return p.x >= -l; }, atX(-l));
    ClipSide(ring, [l](const sPointD& p) { return p.x <= l; }, atX(l));
    ClipSide(ring, [l](const sPointD& p) { return p.y >= -l; }, atY(-l));
    ClipSide(ring, [l](const sPointD& p) { return p.y <= l; }, atY(l));
    // A ring wholly outside the window has no points left, and ring[0] below needs one.
    if (ring.empty()) return;
  }
  cairo_move_to(cr, ring[0].x, ring[0].y);
  for (std::size_t i = 1; i < ring.size(); ++i) cairo_line_to(cr, ring[i].x, ring[i].y);
  cairo_close_path(cr);
}

void SetSourceArgb(cairo_t* cr, ARGB c) {
  cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, AlphaOf(c) / 255.0);
}

}  // namespace Vyk::Canvas::detail

namespace Vyk::Canvas {

uint8_t CBrush::HatchBits(int style, int y) {
  // Wraps the row, so callers may pass a device coordinate: y = 9 reads row 1.
  y &= 7;
  const uint8_t horizontal = y == 4 ? 0xFF : 0x00;
  const uint8_t vertical = 0x80 >> 4;
  const uint8_t forward = 0x80 >> y;
  const uint8_t backward = 0x80 >> (7 - y);
  switch (style) {
    case HS_HORIZONTAL: return horizontal;
    case HS_VERTICAL: return vertical;
    case HS_FDIAGONAL: return forward;
    case HS_BDIAGONAL: return backward;
    case HS_CROSS: return horizontal | vertical;
    // In row 2 the forward bit is 0x20 and the backward bit 0x04, together 0x24.
    case HS_DIAGCROSS: return forward | backward;
    default: return 0;
  }
}

}  // namespace Vyk::Canvas

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig links its cached patterns by offsets, not pointers, so the leak checker cannot see
// that the process-wide font map still holds them: what fontconfig allocates is not reported.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  // The leak checker finds this function by its name, so the name, the C linkage and the default
  // visibility have to stay. The text holds one rule per line.
  return "leak:libfontconfig.so\n";
}
#endif

/*
 * Fills, reads and writes the user options by running three small visitors over the shared key
 * list: one assigns defaults, one reads the registry and one writes it. The reading and writing
 * visitors open a registry object in Section and use it in the Key calls that follow, so a Section
 * call must come first. Loading ends by copying the grid keys into the first sounding grid's
 * settings record. The instance holder and the colour map store pointer are shared by the whole
 * process.
 */
#include "MelvoOptions.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <type_traits>

#include "Logging.h"
#include "ProcessInstance.h"
#include "Registry.h"
#include "UserInterface.h"
#include "VYKRegistry.h"

namespace Vyk {

namespace {

// Both ends are inclusive: with 1..100, the values 1 and 100 pass, while 0, 101, NaN and infinity
// fail. An inverted pair lets even NaN through.
bool WithinLimits(double value, const CMelvoOptions::sLimits& limits) {
  if (limits.minimum > limits.maximum) return true;
  return std::isfinite(value) && value >= limits.minimum && value <= limits.maximum;
}

// Sets every member to its default.
struct sDefaults {
  void Section(std::string_view) {}
  template <class T, class D>
  void Key(std::string_view, T& member, const D& value, CMelvoOptions::Access, CMelvoOptions::sLimits) {
    // The explicit conversion lets a text literal from the list become a std::string.
    member = T(value);
  }
};

// Opens the section's key per section, as every user of the key does, and reads each value.
class CLoader {
 public:
  void Section(std::string_view name) {
    // Kept as an own copy because the log call in Key needs zero-terminated text after this view
    // may be gone.
    m_section = name;
    m_registry = std::make_unique<CVYKRegistry>(CMelvoOptions::kProgramName, name, kProductMelvo, kAreaNone);
  }
  template <class T, class D>
  void Key(std::string_view name, T& member, const D& value, CMelvoOptions::Access access,
           CMelvoOptions::sLimits limits) {
    if (access == CMelvoOptions::Access::WriteOnly) return;
    ISettingsProvider& r = *m_registry;
    if constexpr (std::is_same_v<T, bool>) {
      int32_t stored = 0;
      r.GetInt(name, stored, value ? 1 : 0);
      member = stored != 0;
    } else if constexpr (std::is_same_v<T, int32_t>) {
      r.GetInt(name, member, value);
    } else if constexpr (std::is_same_v<T, float>) {
      r.GetFloat(name, member, value);
    } else if constexpr (std::is_same_v<T, double>) {
      r.GetDouble(name, member, value);
    } else {
      r.GetString(name, member, value);
    }
    // Compiled for numbers only: text cannot be cast to double, and a flag has just two values. A
    // stored ViewMaxPointCount of 0, for example, fails 1..100000000 and becomes 1000000.
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
      if (!WithinLimits(static_cast<double>(member), limits)) {
        LogMessage(1, "CMelvoOptions::Load() : %s\\%.*s holds %g, outside %g..%g; the default %g is used",
                   m_section.c_str(), static_cast<int>(name.size()), name.data(), static_cast<double>(member),
                   limits.minimum, limits.maximum, static_cast<double>(value));
        // Only the member changes; the stored value stays as it is until Save writes the key,
        // which it does not do for read-only keys such as the spline areas.
        member = T(value);
      }
    }
  }

 private:
  std::string m_section;
  std::unique_ptr<CVYKRegistry> m_registry;
};

// Writes members without checking their limits; a value out of range is caught by the next Load
// instead.
class CSaver {
 public:
  void Section(std::string_view name) {
    m_registry = std::make_unique<CVYKRegistry>(CMelvoOptions::kProgramName, name, kProductMelvo, kAreaNone);
  }
  // Save is const, so the list hands over const members here.
  template <class T, class D>
  void Key(std::string_view name, const T& member, const D&, CMelvoOptions::Access access, CMelvoOptions::sLimits) {
    if (access == CMelvoOptions::Access::ReadOnly) return;
    ISettingsProvider& r = *m_registry;
    if constexpr (std::is_same_v<T, bool>) {
      r.WriteInt(name, member ? 1 : 0);
    } else if constexpr (std::is_same_v<T, int32_t>) {
      r.WriteInt(name, member);
    } else if constexpr (std::is_same_v<T, float>) {
      r.WriteFloat(name, member);
    } else if constexpr (std::is_same_v<T, double>) {
      r.WriteDouble(name, member);
    } else {
      r.WriteString(name, member);
    }
  }
  CVYKRegistry& Registry() { return *m_registry; }

 private:
  std::unique_ptr<CVYKRegistry> m_registry;
};

CProcessInstance<CMelvoOptions> g_instance;
// Not a member, so copies of the options made for a dialog use the same store.
IColorMapFileNameStore* g_colorMapStore = nullptr;

}  // namespace

// Most numeric members have no initialiser in the class, so this walk is what gives them a defined
// value.
CMelvoOptions::CMelvoOptions() {
  sDefaults defaults;
  VisitKeys(*this, defaults);
  GridRecordFromKeys();
}

void CMelvoOptions::GridRecordFromKeys() {
  auto& s = SoundingGrid1.settings;
  // The key counts from 1 and the mode from 0: the default key 3 gives mode 2, while a key of 0 or
  // 4 leaves the mode alone.
  if (ZoomGridRenderOptions >= 1 && ZoomGridRenderOptions <= 3) s.colouringMode = ZoomGridRenderOptions - 1;
  s.opacity = ZoomGridTransparency;
  s.cellOutlines = ZoomGridShowCellBorders ? 1 : 0;
  s.sunAzimuth = GridManagerSunAzimuth;
  s.sunElevation = GridManagerSunElevation;
  s.exaggeration = GridManagerShadingExaggeration;
  s.contrast = GridManagerContrast;
  s.gapSearch = GridManagerImproveCoverage ? 1 : 0;
  // With the coverage flag off, the record keeps the depth it already had.
  if (GridManagerImproveCoverage) s.gapSearchDepth = GridManagerBorrowLevels;
}

CMelvoOptions& CMelvoOptions::GetInstance() {
  return g_instance.Get([] {
    auto options = std::make_unique<CMelvoOptions>();
    options->Load();
    return options;
  });
}

void CMelvoOptions::DestroyInstance() { g_instance.Destroy(); }

void CMelvoOptions::ReplaceInstance(std::unique_ptr<CMelvoOptions> options) { g_instance.Replace(std::move(options)); }

void CMelvoOptions::Load() {
  // A settings database that cannot be used (damaged, or not one of ours) is reported and left
  // exactly as it is, so that the user's old settings can still be rescued from it: the options
  // take their defaults and nothing is read from or written to it.
  if (Registry::CheckDatabase(Registry::Root::CurrentUser) != Registry::Status::Success) {
    const std::string fault = Registry::LastErrorText();
    // Load may run on an object whose values were changed, so the defaults are assigned again.
    // Members outside the key list, such as Standalone, keep their values.
    sDefaults defaults;
    VisitKeys(*this, defaults);
    GridRecordFromKeys();
    LogMessage(1, "CMelvoOptions::Load() : %s; the defaults are used", fault.c_str());
    Ui::Message("The settings cannot be read: " + fault +
                    ".\nMelvo uses its default options and leaves the settings file as it is, so that the old "
                    "settings can still be rescued from it.",
                "Melvo", Ui::MessageKind::Warning);
    return;
  }
  CLoader loader;
  VisitKeys(*this, loader);
  GridRecordFromKeys();
}

void CMelvoOptions::Save() const {
  CSaver saver;
  VisitKeys(*this, saver);
  if (Standalone) {
    // The walk skips this name because its entry is read-only, and the saver's registry object has
    // moved on to the last section, so "Document" is opened again.
    CVYKRegistry document(kProgramName, "Document", kProductMelvo, kAreaNone);
    document.WriteString("ColorMapFileName", ColorMapFileName);
  } else if (g_colorMapStore) {
    g_colorMapStore->SetColorMapFileName(ColorMapFileName);
  }
}

void CMelvoOptions::SetColorMapFileNameStore(IColorMapFileNameStore* store) { g_colorMapStore = store; }

bool CMelvoOptions::SaveBarState(const IDockFrame& frame) const {
  CVYKRegistry registry(kProgramName, kProductMelvo, kAreaNone);
  return registry.SaveBarState(frame, "BarState");
}

bool CMelvoOptions::LoadBarState(IDockFrame& frame) const {
  CVYKRegistry registry(kProgramName, kProductMelvo, kAreaNone);
  return registry.LoadBarState(frame, "BarState");
}

bool CMelvoOptions::KeyExists(const std::string& name) {
  // The qualifier is needed: a plain KeyExists would find this one-argument member and not the
  // namespace function.
  return Vyk::KeyExists(std::string(kProgramName) + "\\" + name, kProductMelvo, kAreaNone);
}

sSplineParameters CMelvoOptions::GetSplineParameters(int order) const {
  // An order outside 0..6 gives all zeros. Load never leaves an area of 0 in the table, so a
  // caller can recognise this case by it.
  if (order < 0 || order >= kSplineOrderCount) return {};
  return Spline[order];
}

}  // namespace Vyk

#pragma once
// The chart kernel as the application reaches it: the process-wide kernel data holder, which
// builds the kernel from the kernel folder, keeps one kernel view and two kernel canvases per
// viewport and keeps the kernel's palette "vyk_custom" in step with the display palette
// settings; and the chart and feature managers the document adds to the manager control.

#include <exception>
#include <map>
#include <memory>
#include <string>

#include "CellPredicates.h"
#include "DisplayManagers.h"
#include "DisplayPalette.h"
#include "KernelTransforms.h"
#include "Tabrin.h"

namespace Vyk {
class CGdiplusCanvas;
namespace Canvas {
class CImage;
}
}

namespace Vyk::DisplayManagers {

class CViewport;

class CTabrinData : public IUsageSettingsClient, public IPaletteClient {
 public:
  class Exception : public std::exception {
   public:
    explicit Exception(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

   private:
    std::string m_text;
  };

  // The application's initializer. Kernel folder: the value "VYK_TABRIN2_PATH" under
  // "Software\VYK\Tabrin\2.0" (the user's, then the machine's; a value found but empty counts),
  // else the environment variable of that name, else <user data>/Tabrin/.
  class CInit : public CTabrin::CInitializer {
   public:
    CInit();
    // Without the two dictionary files in the kernel folder the catalogue is read from
    // gdal-data's S-57 tables instead (PrepareKernel), and these name no file.
    void PrepareKernel(CTabrin& kernel) override;
    std::string AttributeCatalogFile() override;
    std::string ObjectCatalogFile() override;
    std::string InlandCatalogFile() override;
    // "VYK_TABRIN2_DATA" as the kernel folder is found, else the kernel folder + "maps/".
    std::string DataFolder() override;
    CTabrin::SourceList PresentationSources() override;
    CTabrin::RuleFileList RuleFiles() override;
  };

  // The holder, built on the first call (the kernel's start-up errors pass on; the next call
  // tries again).
  static CTabrinData& Instance();
  static void Release();
  // The same as Release (tests).
  static void ResetInstance() { Release(); }
  static bool Exists();

  // The folder of the chart containers as the initializer gives it: the value
  // "VYK_TABRIN2_DATA" under "Software\VYK\Tabrin\2.0" (the user's, then the machine's; an
  // empty value counts as found), else the environment variable of that name, else the kernel
  // folder's "maps/" (under <user data>/Tabrin/ made when missing). Builds no kernel.
  static std::string DataFolder();
  // Stores the user's chart folder (the registry value above); false when it cannot be stored.
  static bool SetDataFolder(const std::string& folder);

  ~CTabrinData() override;

  void Initialise() { m_initialised = true; }
  bool IsInitialised() const { return m_initialised; }
  CTabrin& Kernel() { return *m_kernel; }

  std::shared_ptr<CTabrin::CView> GetView(CViewport* viewport);
  std::shared_ptr<CTabrin::CView> FindView(CViewport* viewport) const;
  Vyk::CGdiplusCanvas& FindCanvas(CViewport* viewport) const;
  Vyk::CGdiplusCanvas& FindSecondCanvas(CViewport* viewport) const;
  std::size_t ViewCount() const { return m_views.size(); }

  void UsageSettingsChanged() override;
  virtual void ApplyUsageSettings(CTabrin::CView& view);
  virtual void InvalidateViews();
  void PaletteChanged() override { OnPaletteChanged(); }
  virtual void OnPaletteChanged();

 private:
  CTabrinData();
  void SetupCanvas(Vyk::CGdiplusCanvas& canvas, CViewport& viewport);

  std::unique_ptr<CTabrin> m_kernel;
  std::map<CViewport*, std::shared_ptr<CTabrin::CView>> m_views;
  std::map<CViewport*, std::unique_ptr<Vyk::CGdiplusCanvas>> m_canvases;
  std::map<CViewport*, std::unique_ptr<Vyk::CGdiplusCanvas>> m_secondCanvases;
  bool m_initialised = false;
  bool m_pointSizedFonts = true;
};

// Shows the chart kernel in the 2-D views: keeps a kernel transform per viewport, passes centre,
// scale, rotation, size and the mariner's settings to the viewport's kernel view and draws it
// level by level onto the viewport's surface. It reaches the kernel only when a viewport needs
// it; without a usable kernel folder it logs that once and draws nothing.
class CTabrinManager : public CBaseManager {
 public:
  CTabrinManager() = default;
  ~CTabrinManager() override;

  void Draw(CViewport& viewport, int level) override;
  void AttachViewport(CViewport& viewport) override;
  void ChangeViewport(CViewport& viewport) override;
  void Resize(CViewport& viewport) override;
  void ChangeMarinerSettings(CViewport& viewport) override;
  bool GetExtents(point& min, point& max) override;
  bool SetLevel(int level) override;
  bool GetLevel(int& level) override;
  const char* KindName() const override { return "chart"; }

  void SetCachedMode(bool on) { m_cached = on; }
  void SetReleaseCells(bool on) { m_release = on; }
  void SetClearing(bool on) { m_clear = on; }
  void SetUsageFilter(bool on) { m_usageFilter = on; }
  // The transform installed in the viewport (null when none).
  CTabrinTransform* TransformOf(CViewport& viewport);
  // The process-wide cached drawing of a viewport (null when none).
  static Canvas::CImage* CachedImage(CViewport* viewport);

 private:
  // The holder, built on first use; null (logged once) when the kernel cannot be built.
  CTabrinData* Holder();

  std::map<CViewport*, CTabrinTransform> m_transforms;
  bool m_cached = true;
  bool m_release = true;
  bool m_clear = true;
  bool m_usageFilter = true;
  int m_topLevel = 6;
};

// Draws the chart overlays (geographic grid, north arrow) onto the viewport's kernel canvas at
// its level (9 unless set). Without a kernel it draws nothing.
class CFeatureManager : public CLayeredManager {
 public:
  CFeatureManager() : CLayeredManager(9) {}
  void Draw(CViewport& viewport, int level) override;
  void AttachViewport(CViewport& viewport) override;
  void ChangeViewport(CViewport& viewport) override;
  void Resize(CViewport& viewport) override;
  const char* KindName() const override { return "feature"; }
};

}  // namespace Vyk::DisplayManagers

#pragma once
// The raster background layer: georeferenced images (GeoTIFF files, or TIFF, PNG, JPEG and BMP
// images with a world file) resampled once onto the geographic grid and drawn under the survey
// with the view rotation, a colour key and a common opacity.

#include <memory>
#include <string>
#include <vector>

#include "DisplayManagers.h"
#include "GeoTiffPos.h"
#include "GeoTiffSettings.h"
#include "Image.h"

namespace Vyk::Geo {
class CTransform;
}

namespace Vyk::DisplayManagers {

// One loaded image with its georeference.
class CGeoTiffWrapper {
 public:
  virtual ~CGeoTiffWrapper() = default;

  // Reads the georeference (the world file, else the image's GeoTIFF tags; neither: false, no
  // message) and the image: 8-bit indexed or grey, 24-bit and 32-bit pixels of TIFF, PNG, JPEG
  // and BMP files. Other formats are refused with a message naming the file, as are images over
  // 32767 pixels a side or beyond the memory at hand.
  bool Load(const std::string& imagePath, const std::string& worldFilePath);

  // The image as read (empty once warped) and the warped image.
  const CGeoTiffDib& Source() const { return m_source; }
  const CGeoTiffDib& Warped() const { return m_warped; }
  const std::vector<uint32_t>& Palette() const { return m_palette; }  // 0x00RRGGBB entries
  const CGeoTiffPos& Position() const { return m_pos; }
  const std::string& ImagePath() const { return m_imagePath; }
  const std::string& WorldFilePath() const { return m_worldFilePath; }
  void SetTransparentColour(uint32_t colour) { m_transparent = colour; }
  uint32_t TransparentColour() const { return m_transparent; }
  // The corners (x0, y0), (x1, y0), (x0, y1), (x1, y1) in image coordinates.
  void Corners(double (&x)[4], double (&y)[4]) const;
  // The warped image as drawn (straight colours; empty when the warp failed).
  const Vyk::Canvas::CImage& Drawn() const { return m_drawn; }

 private:
  friend class CGeoTiffManager;
  CGeoTiffDib m_source;
  CGeoTiffDib m_warped;
  std::vector<uint32_t> m_palette;
  CGeoTiffPos m_pos;
  uint32_t m_transparent = 0x00FFFFFF;
  double m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
  std::string m_imagePath, m_worldFilePath;
  Vyk::Canvas::CImage m_drawn;
};

class CGeoTiffManager : public CBaseManager {
 public:
  CGeoTiffManager() = default;
  ~CGeoTiffManager() override = default;

  void Draw(CViewport& viewport, int level) override;
  bool SetLevel(int level) override {
    m_level = level;
    return true;
  }
  bool GetLevel(int& level) override {
    level = m_level;
    return true;
  }
  const char* KindName() const override { return "geotiff"; }

  // Image coordinates to geographic longitude/latitude (x, y) and back; neither owned.
  void SetTransforms(const Vyk::Geo::CTransform* toGeographic, const Vyk::Geo::CTransform* fromGeographic) {
    m_toGeo = toGeographic, m_fromGeo = fromGeographic;
  }
  const Vyk::Geo::CTransform* ToGeographic() const { return m_toGeo; }
  const Vyk::Geo::CTransform* FromGeographic() const { return m_fromGeo; }

  // Only for settings marked changed: every image is dropped, the copy takes the settings when
  // they differ, and every entry is loaded again.
  void ApplySettings(const CGeoTiffSettings& settings);
  // Loads an image unless one of the same path is loaded; warps it.
  void LoadImage(const std::string& path, uint32_t transparentColour);
  // Resamples the image onto the geographic grid (nearest pixel); false leaves it undrawable.
  bool WarpImage(CGeoTiffWrapper& wrapper);

  const CGeoTiffSettings& Settings() const { return m_settings; }
  const std::vector<std::unique_ptr<CGeoTiffWrapper>>& Images() const { return m_images; }
  // Images drawn by the last Draw.
  int LastDrawnCount() const { return m_lastDrawn; }

 private:
  void DrawImage(CViewport& viewport, const CGeoTiffWrapper& wrapper);

  int m_level = 0;
  CViewport* m_viewport = nullptr;
  const Vyk::Geo::CTransform* m_toGeo = nullptr;
  const Vyk::Geo::CTransform* m_fromGeo = nullptr;
  CGeoTiffSettings m_settings;
  std::vector<std::unique_ptr<CGeoTiffWrapper>> m_images;
  int m_lastDrawn = 0;
};

}  // namespace Vyk::DisplayManagers

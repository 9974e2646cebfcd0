// A 10000 x 10000 RGB GeoTIFF (MELVO_BENCH_RASTER_SIDE overrides the side), written by the
// benchmark into its temporary folder, pixel scale 1 m, placed through a plain linear pair of
// transforms (10000 m to one degree) and drawn by CGeoTiffManager into a 1920 x 1080 viewport.
// - BM_Draw/0, /1, /2: one CViewport::Draw of the view with the whole image (1080 pixels high),
//   a quarter of it (a 5000 x 5000 window over the view's height), and about 1:1 (one image pixel
//   a device pixel); BM_GdalTranslate/0, /1, /2: `gdal_translate -srcwin ... -outsize 1920 1080`
//   of the same windows (skipped when gdal_translate is missing).
// - BM_LoadAndWarp: CGeoTiffManager::ApplySettings of that image (read, warp, drawn image);
//   BM_LibtiffStrips: a plain libtiff read of all its strips.

#include <benchmark/benchmark.h>

#include <geotiff/xtiffio.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTempFolder.h"
#include "Canvas.h"
#include "ChartDatumTransform.h"
#include "DrawContext.h"
#include "GeoTiffManager.h"
#include "Image.h"
#include "Viewport.h"

using namespace Vyk::DisplayManagers;

namespace {

constexpr int kViewWidth = 1920, kViewHeight = 1080;

int Side() {
  const char* side = std::getenv("MELVO_BENCH_RASTER_SIDE");
  const int n = side ? std::atoi(side) : 0;
  return n > 0 ? n : 10000;
}

// Image metres to degrees (10000 m a degree) and back.
class CLinear : public Vyk::Geo::CTransform {
 public:
  explicit CLinear(double k) : m_k(k) {}
  void Invert() override { m_k = 1 / m_k; }
  Vyk::CVertex3D operator()(const Vyk::CVertex3D& v) const override { return {v.x * m_k, v.y * m_k, v.z}; }
  CLinear* Clone() const override { return new CLinear(*this); }

 private:
  double m_k;
};

// k device pixels a degree, (lon0, lat0) at the top-left of the view.
class CView : public ITransform {
 public:
  CView(double k, double lon0, double lat0) : m_k(k), m_lon0(lon0), m_lat0(lat0) {}
  POINT& WorldToDevice(POINT& out, const point& w) const override {
    out = {static_cast<int>(std::lround((w.x - m_lon0) * m_k)), static_cast<int>(std::lround((m_lat0 - w.y) * m_k))};
    return out;
  }
  point& DeviceToWorld(point& out, const POINT& d) const override {
    out = {m_lon0 + d.x / m_k, m_lat0 - d.y / m_k};
    return out;
  }
  void Update(const sViewportState&) override {}

 private:
  double m_k, m_lon0, m_lat0;
};

const std::string& ImagePath() {
  static const std::string path = [] {
    const int side = Side();
    const std::string p = (Bench::TempFolder() / "raster.tif").string();
    TIFF* tif = XTIFFOpen(p.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    const double scale[3] = {1, 1, 0}, tie[6] = {0, 0, 0, 0, static_cast<double>(side), 0};
    TIFFSetField(tif, TIFFTAG_GEOPIXELSCALE, 3, scale);
    TIFFSetField(tif, TIFFTAG_GEOTIEPOINTS, 6, tie);
    std::vector<uint8_t> row(static_cast<std::size_t>(side) * 3);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        row[3 * static_cast<std::size_t>(x)] = static_cast<uint8_t>(x);
        row[3 * static_cast<std::size_t>(x) + 1] = static_cast<uint8_t>(y);
        row[3 * static_cast<std::size_t>(x) + 2] = static_cast<uint8_t>(x ^ y);
      }
      TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    }
    XTIFFClose(tif);
    return p;
  }();
  return path;
}

struct sLoaded {
  CLinear toGeo{1e-4}, fromGeo{1e4};
  CGeoTiffManager manager;
  sLoaded() {
    manager.SetTransforms(&toGeo, &fromGeo);
    manager.SetLevel(10);
    CGeoTiffSettings settings;
    settings.Append(ImagePath(), 0x00FF00FF, true);
    settings.SetChanged(true);
    manager.ApplySettings(settings);
  }
};

sLoaded& Loaded() {
  static sLoaded loaded;
  return loaded;
}

// The view of each zoom: pixels a degree and the image window (pixels) that the view shows.
struct sZoom {
  double k;
  int x, y, width, height;
};
sZoom ZoomOf(int index) {
  const int side = Side();
  const double degrees = side * 1e-4;
  switch (index) {
    case 0: return {kViewHeight / degrees, 0, 0, side, side};
    case 1: return {kViewHeight / (degrees / 2), 0, 0, side / 2, side / 2};
    default: return {1e4, 0, 0, std::min(side, kViewWidth), std::min(side, kViewHeight)};
  }
}

void BM_Draw(benchmark::State& state) {
  sLoaded& loaded = Loaded();
  if (loaded.manager.Images().empty()) {
    state.SkipWithError("the image did not load");
    return;
  }
  const sZoom zoom = ZoomOf(static_cast<int>(state.range(0)));
  CGdiplusCanvas canvas;
  CManagerControl control;
  CViewport* viewport = control.CreateViewport(&canvas);
  viewport->SetDeviceRect(0, 0, kViewWidth, kViewHeight);
  CView view(zoom.k, 0.0, Side() * 1e-4);
  viewport->SetTransform(&view);
  control.AddManager(&loaded.manager);
  Vyk::Canvas::CImage target(kViewWidth, kViewHeight);
  Vyk::Canvas::CDrawContext dc(&target);
  for (auto _ : state) {
    viewport->Draw(&dc, true);
    benchmark::DoNotOptimize(target.Data());
  }
  state.counters["drawn"] = loaded.manager.LastDrawnCount();
  viewport->SetTransform(nullptr);
}
BENCHMARK(BM_Draw)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_GdalTranslate(benchmark::State& state) {
  if (std::system("command -v gdal_translate > /dev/null 2>&1") != 0) {
    state.SkipWithError("gdal_translate is not installed");
    return;
  }
  const sZoom zoom = ZoomOf(static_cast<int>(state.range(0)));
  const std::string out = (Bench::TempFolder() / "window.tif").string();
  const std::string command = "gdal_translate -q -srcwin " + std::to_string(zoom.x) + " " + std::to_string(zoom.y) +
                              " " + std::to_string(zoom.width) + " " + std::to_string(zoom.height) +
                              " -outsize 1920 1080 '" + ImagePath() + "' '" + out + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gdal_translate failed");
      return;
    }
  }
}
BENCHMARK(BM_GdalTranslate)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadAndWarp(benchmark::State& state) {
  CLinear toGeo{1e-4}, fromGeo{1e4};
  for (auto _ : state) {
    CGeoTiffManager manager;
    manager.SetTransforms(&toGeo, &fromGeo);
    CGeoTiffSettings settings;
    settings.Append(ImagePath(), 0x00FF00FF, true);
    settings.SetChanged(true);
    manager.ApplySettings(settings);
    if (manager.Images().empty() || manager.Images()[0]->Drawn().Width() == 0) {
      state.SkipWithError("the image did not load");
      return;
    }
  }
}
BENCHMARK(BM_LoadAndWarp)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LibtiffStrips(benchmark::State& state) {
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(ImagePath().c_str(), "r");
    std::vector<uint8_t> strip(static_cast<std::size_t>(TIFFStripSize(tif)));
    std::size_t bytes = 0;
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
      const tmsize_t n = TIFFReadEncodedStrip(tif, s, strip.data(), static_cast<tmsize_t>(strip.size()));
      if (n > 0) bytes += static_cast<std::size_t>(n);
    }
    TIFFClose(tif);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_LibtiffStrips)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();

/*
 * Loads georeferenced TIFF, PNG, JPEG and BMP images, resamples them onto a grid aligned with
 * longitude and latitude, and draws them into a map viewport. The readers decode a file into the
 * wrapper's source bitmap, with 8-bit pixels going through a palette of 0x00RRGGBB entries. The
 * manager then warps that bitmap, releases it and builds the premultiplied image used for drawing.
 * The transforms to and from longitude and latitude, and the transparent colour, must be in place
 * before the warp runs, because their effect is baked into the result. Drawing works from that
 * finished image and computes its placement in the view.
 */
#include "GeoTiffManager.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "Canvas.h"
#include "ChartDatumTransform.h"
#include "DIB.h"
#include "Graphics.h"
#include "ImageAttributes.h"
#include "UserInterface.h"
#include "Viewport.h"
#include "WarpBilinear.h"

namespace Vyk::DisplayManagers {

namespace {

// Largest side in pixels, applied both to the file's image and to the warped grid. Even within it
// a 32-bit image can need 32767 * 32767 * 4 bytes, about 4.3 GB, so running out of memory is
// handled separately.
constexpr int kMaxSide = 32767;

void ReportUnsupported(const std::string& path) {
  Vyk::Ui::Message("File \"" + path + "\" is a not supported format.\n Please convert it to 8, 24 or 32 bits colors",
                   "Melvo", Vyk::Ui::MessageKind::Error, Vyk::Ui::Buttons::Ok);
}
void ReportTooLarge(const std::string& path) {
  Vyk::Ui::Message("File \"" + path + "\" is too large to show: at most 32767 pixels a side that fit in memory.",
                   "Melvo", Vyk::Ui::MessageKind::Error, Vyk::Ui::Buttons::Ok);
}

enum class EKind { Unknown, Tiff, Png, Jpeg, Bmp };

// Chooses the reader from the leading bytes, so a wrong file extension does no harm. A file that
// cannot be opened, or is shorter than the signature tested, gives Unknown.
EKind KindOf(const std::string& path) {
  uint8_t magic[8] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return EKind::Unknown;
  const std::size_t n = std::fread(magic, 1, sizeof magic, f);
  std::fclose(f);
  // Both byte orders are accepted, with version 42 for classic TIFF and 43 for BigTIFF.
  if (n >= 4 && ((magic[0] == 'I' && magic[1] == 'I' && (magic[2] == 42 || magic[2] == 43) && magic[3] == 0) ||
                 (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && (magic[3] == 42 || magic[3] == 43))))
    return EKind::Tiff;
  if (n >= 8 && png_sig_cmp(magic, 0, 8) == 0) return EKind::Png;
  if (n >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) return EKind::Jpeg;
  if (n >= 2 && magic[0] == 'B' && magic[1] == 'M') return EKind::Bmp;
  return EKind::Unknown;
}

// The result of reading: OK, a format refused, or a size refused.
enum class ERead { Ok, Unsupported, TooLarge };

// Common gate of the readers: sizes arrive as int64_t, so the range is checked before they are
// narrowed to int. An empty image counts as unsupported, while a side over the limit, a refused
// Create or exhausted memory counts as too large, which selects the message shown in the end.
ERead Allocate(CGeoTiffDib& dib, int64_t width, int64_t height, int bits) {
  if (width <= 0 || height <= 0) return ERead::Unsupported;
  if (width > kMaxSide || height > kMaxSide) return ERead::TooLarge;
  try {
    if (!dib.Create(static_cast<int>(width), static_cast<int>(height), bits)) return ERead::TooLarge;
  } catch (const std::bad_alloc&) {
    return ERead::TooLarge;
  }
  return ERead::Ok;
}

// Identity palette in 0x00RRGGBB form: index 128 becomes 0x808080.
std::vector<uint32_t> GreyPalette() {
  std::vector<uint32_t> p(256);
  for (uint32_t i = 0; i < 256; ++i) p[i] = i << 16 | i << 8 | i;
  return p;
}

// Swallows libtiff's messages; the user gets the one report made by CGeoTiffWrapper::Load instead.
// The handlers are global to the library, so installing them affects other users of libtiff in the
// process too.
void SilentTiff(const char*, const char*, va_list) {}

// Takes 8-bit samples in three ways: one-sample strips with a palette, contiguous RGB strips, and
// other three- or four-sample layouts through libtiff's RGBA conversion. What matches none of
// them, such as 16-bit samples or tiled single-sample images, keeps the initial Unsupported. All
// paths past the open reach the single TIFFClose.
ERead ReadTiff(const std::string& path, CGeoTiffDib& dib, std::vector<uint32_t>& palette) {
  TIFFSetWarningHandler(SilentTiff);
  TIFFSetErrorHandler(SilentTiff);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return ERead::Unsupported;
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, spp = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  ERead result = ERead::Unsupported;
  // Single-sample images keep their indexes and get a palette; the scanline calls used here do not
  // work on tiled files.
  if (bits == 8 && spp == 1 &&
      (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ||
       photometric == PHOTOMETRIC_PALETTE) &&
      !TIFFIsTiled(tif)) {
    result = Allocate(dib, width, height, 8);
    if (result == ERead::Ok) {
      palette = GreyPalette();
      // In this photometric 0 means white, so the grey ramp is turned round and the pixels stay as
      // read: index 0 gives 0xFFFFFF and 255 gives 0.
      if (photometric == PHOTOMETRIC_MINISWHITE) std::reverse(palette.begin(), palette.end());
      uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
      if (photometric == PHOTOMETRIC_PALETTE) {
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) != 1 || !r || !g || !b) {
          // A palette image without its colour map is refused; the changed result also keeps the
          // row loop from starting.
          result = ERead::Unsupported;
        } else {
          // Colour map entries have 16 bits a channel; the high byte is kept, so 0xFF00 becomes
          // 0xFF.
          for (int i = 0; i < 256; ++i)
            palette[static_cast<std::size_t>(i)] = (r[i] >> 8) << 16 | (g[i] >> 8) << 8 | (b[i] >> 8);
        }
      }
      std::vector<uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize64(tif)) + 1);
      for (uint32_t row = 0; result == ERead::Ok && row < height; ++row) {
        if (TIFFReadScanline(tif, line.data(), row, 0) < 0) result = ERead::Unsupported;
        else std::memcpy(dib.PixelAt(0, static_cast<int>(row)), line.data(), width);
      }
    }
  } else if (bits == 8 && spp == 3 && photometric == PHOTOMETRIC_RGB && planar == PLANARCONFIG_CONTIG &&
             !TIFFIsTiled(tif)) {
    result = Allocate(dib, width, height, 24);
    std::vector<uint8_t> line;
    if (result == ERead::Ok) line.resize(static_cast<std::size_t>(TIFFScanlineSize64(tif)) + 3);
    for (uint32_t row = 0; result == ERead::Ok && row < height; ++row) {
      if (TIFFReadScanline(tif, line.data(), row, 0) < 0) {
        result = ERead::Unsupported;
        break;
      }
      uint8_t* out = dib.PixelAt(0, static_cast<int>(row));
      // TIFF stores red, green, blue and the bitmap blue, green, red, so the outer bytes change
      // places.
      for (uint32_t x = 0; x < width; ++x) out[3 * x] = line[3 * x + 2], out[3 * x + 1] = line[3 * x + 1], out[3 * x + 2] = line[3 * x];
    }
  } else if (bits == 8 && (spp == 3 || spp == 4) && photometric != PHOTOMETRIC_SEPARATED) {
    const int outBits = spp == 3 ? 24 : 32;
    result = Allocate(dib, width, height, outBits);
    if (result == ERead::Ok) {
      std::vector<uint32_t> rgba;
      try {
        // A second full-size buffer of 4 bytes a pixel beside the bitmap, so memory can run out
        // here although Allocate succeeded.
        rgba.resize(static_cast<std::size_t>(width) * height);
      } catch (const std::bad_alloc&) {
        result = ERead::TooLarge;
      }
      // The top-left orientation makes row 0 of the buffer the top row, matching PixelAt. The last
      // argument of 0 lets libtiff carry on after a read error instead of stopping at it.
      if (result == ERead::Ok && !TIFFReadRGBAImageOriented(tif, width, height, rgba.data(), ORIENTATION_TOPLEFT, 0))
        result = ERead::Unsupported;
      for (uint32_t row = 0; result == ERead::Ok && row < height; ++row) {
        uint8_t* out = dib.PixelAt(0, static_cast<int>(row));
        const uint32_t* in = rgba.data() + static_cast<std::size_t>(row) * width;
        for (uint32_t x = 0; x < width; ++x, out += outBits / 8) {
          out[0] = static_cast<uint8_t>(TIFFGetB(in[x]));
          out[1] = static_cast<uint8_t>(TIFFGetG(in[x]));
          out[2] = static_cast<uint8_t>(TIFFGetR(in[x]));
          if (outBits == 32) out[3] = static_cast<uint8_t>(TIFFGetA(in[x]));
        }
      }
    }
  }
  TIFFClose(tif);
  return result;
}

// Uses libpng's simplified API, which converts to the requested layout: grey without alpha to 8
// bits, anything with alpha to BGRA, the rest to BGR. Grey with alpha therefore becomes a 32-bit
// image, and an indexed PNG a colour one without a palette.
ERead ReadPng(const std::string& path, CGeoTiffDib& dib, std::vector<uint32_t>& palette) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return ERead::Unsupported;
  if (image.format & PNG_FORMAT_FLAG_LINEAR) {  // 16 bits a channel
    png_image_free(&image);
    return ERead::Unsupported;
  }
  // Both flags have to be read before image.format is overwritten with the wanted output format.
  const bool grey = !(image.format & PNG_FORMAT_FLAG_COLOR) && !(image.format & PNG_FORMAT_FLAG_ALPHA);
  const bool alpha = image.format & PNG_FORMAT_FLAG_ALPHA;
  image.format = grey ? PNG_FORMAT_GRAY : alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  const int bits = grey ? 8 : alpha ? 32 : 24;
  const ERead result = Allocate(dib, image.width, image.height, bits);
  if (result != ERead::Ok) {
    png_image_free(&image);
    return result;
  }
  // A negative row stride writes the rows bottom-up from the buffer's start.
  if (!png_image_finish_read(&image, nullptr, dib.Pixels(), -dib.BytesPerRow(), nullptr)) {
    png_image_free(&image);
    return ERead::Unsupported;
  }
  // Nothing is freed on this path, because a finished read releases libpng's state itself.
  if (grey) palette = GreyPalette();
  return ERead::Ok;
}

// The libjpeg manager must stay the first member: JpegFail gets a pointer to it and casts that to
// the whole structure to find the jump buffer.
struct sJpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};
// libjpeg requires error_exit not to return, so control jumps back to the setjmp in ReadJpeg.
void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<sJpegError*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr, int) {}

// Decodes to 8-bit grey or 24-bit BGR. Any fatal libjpeg error lands in the else branch below, and
// success, refusal and error all meet at the same cleanup.
ERead ReadJpeg(const std::string& path, CGeoTiffDib& dib, std::vector<uint32_t>& palette) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return ERead::Unsupported;
  jpeg_decompress_struct info;
  sJpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegFail;
  error.manager.emit_message = JpegQuiet;
  // Declared ahead of setjmp, so that a jump back from the decoder does not skip its destructor.
  std::vector<uint8_t> line;
  ERead result = ERead::Unsupported;
  if (setjmp(error.jump) == 0) {
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    const bool grey = info.num_components == 1;
    // A file that libjpeg cannot convert to RGB, such as a CMYK one, raises an error in
    // jpeg_start_decompress and ends as unsupported.
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    result = Allocate(dib, info.output_width, info.output_height, grey ? 8 : 24);
    if (result == ERead::Ok) {
      line.resize(static_cast<std::size_t>(info.output_width) * info.output_components);
      while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const int row = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {line.data()};
        jpeg_read_scanlines(&info, rows, 1);
        uint8_t* out = dib.PixelAt(0, row);
        if (grey) {
          std::memcpy(out, line.data(), info.output_width);
        } else {
          for (std::size_t x = 0; x < info.output_width; ++x)
            out[3 * x] = line[3 * x + 2], out[3 * x + 1] = line[3 * x + 1], out[3 * x + 2] = line[3 * x];
        }
      }
      jpeg_finish_decompress(&info);
      if (grey) palette = GreyPalette();
    }
  } else {
    // Set again because a local changed after setjmp has no dependable value once longjmp has
    // returned here.
    result = ERead::Unsupported;
  }
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return result;
}

// Takes uncompressed bitmaps of 8, 24 or 32 bits; RLE rows and lower depths are refused even
// though CDIB can load them.
ERead ReadBmp(const std::string& path, CGeoTiffDib& dib, std::vector<uint32_t>& palette) {
  CDIB bmp;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return ERead::Unsupported;
  const bool ok = bmp.Load(file);
  std::fclose(file);
  if (!ok || bmp.Compression() != 0) return ERead::Unsupported;
  const int bits = bmp.BitCount();
  if (bits != 8 && bits != 24 && bits != 32) return ERead::Unsupported;
  // Negated as a 64-bit value, since the most negative 32-bit height has no positive int
  // counterpart.
  const int64_t width = bmp.Width(), height = bmp.Height() < 0 ? -int64_t{bmp.Height()} : bmp.Height();
  const ERead result = Allocate(dib, width, height, bits);
  if (result != ERead::Ok) return result;
  // One stride serves both sides of the copy, so it relies on the target's rows having the length
  // of BMP rows, which are padded to 4 bytes.
  const std::size_t stride = static_cast<std::size_t>(dib.BytesPerRow());
  for (int64_t row = 0; row < height; ++row) {
    // Bottom-up files start with the lowest row: with a height of 4, file row 0 goes to row 3 from
    // the top. A negative height marks rows already stored from the top.
    const int top = static_cast<int>(bmp.Height() < 0 ? row : height - 1 - row);
    std::memcpy(dib.PixelAt(0, top), bmp.Pixels().data() + stride * static_cast<std::size_t>(row), stride);
  }
  if (bits == 8) {
    // All 256 entries exist even when the file has fewer colours, so an index beyond its table
    // shows black.
    palette.assign(256, 0);
    // The table follows the 40-byte header in entries of blue, green, red and a spare byte, packed
    // here as 0x00RRGGBB.
    const uint8_t* table = bmp.HeaderBlock().data() + CDIB::kHeaderSize;
    for (int i = 0; i < bmp.GetColorCount(); ++i)
      palette[static_cast<std::size_t>(i)] = table[4 * i + 2] << 16 | table[4 * i + 1] << 8 | table[4 * i];
  }
  return ERead::Ok;
}

// The path itself when it exists, else a file of the folder whose name matches it ignoring case.
std::string FindIgnoringCase(const std::string& path) {
  namespace fs = std::filesystem;
  // The error_code overloads do not throw on an unreadable folder; the loop ends and the path
  // comes back unchanged, leaving the later open to fail.
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  const fs::path p(path);
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string wanted = lower(p.filename().string());
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (lower(it->path().filename().string()) == wanted) return it->path().string();
  return path;
}

// Transforms a point at height 0.
Vyk::CVertex3D Apply(const Vyk::Geo::CTransform& t, double x, double y) { return t(Vyk::CVertex3D{x, y, 0.0}); }

}  // namespace

// Order is top-left, top-right, bottom-left, bottom-right for an image whose y falls with the
// rows. WarpImage reorders them for its quad, so a change here must be matched there.
void CGeoTiffWrapper::Corners(double (&x)[4], double (&y)[4]) const {
  const double xs[4] = {m_x0, m_x1, m_x0, m_x1}, ys[4] = {m_y0, m_y0, m_y1, m_y1};
  std::copy(xs, xs + 4, x);
  std::copy(ys, ys + 4, y);
}

// Resets the wrapper, finds the position, then decodes the pixels. Without a position it returns
// false silently; a failed decode is reported to the user.
bool CGeoTiffWrapper::Load(const std::string& imagePath, const std::string& worldFilePath) {
  m_source.Clear();
  m_warped.Clear();
  m_drawn = Vyk::Canvas::CImage();
  m_palette.clear();
  m_pos.Clear();
  m_imagePath.clear();
  m_worldFilePath.clear();
  const std::string world = FindIgnoringCase(worldFilePath);
  // The world file takes precedence; the position inside the image file is read when that fails.
  const bool fromWorld = m_pos.ReadWorldFile(world);
  if (!fromWorld && !CGeoTiffDib::ReadGeoTiffPosition(imagePath, m_pos)) return false;
  m_imagePath = imagePath;
  if (fromWorld) m_worldFilePath = world;

  ERead read = ERead::Unsupported;
  switch (KindOf(imagePath)) {
    case EKind::Tiff: read = ReadTiff(imagePath, m_source, m_palette); break;
    case EKind::Png: read = ReadPng(imagePath, m_source, m_palette); break;
    case EKind::Jpeg: read = ReadJpeg(imagePath, m_source, m_palette); break;
    case EKind::Bmp: read = ReadBmp(imagePath, m_source, m_palette); break;
    case EKind::Unknown: break;
  }
  if (read != ERead::Ok) {
    m_source.Clear();
    m_palette.clear();
    if (read == ERead::TooLarge) ReportTooLarge(imagePath);
    else ReportUnsupported(imagePath);
    return false;
  }
  // The far edges come from the pixel size: with x0 500000, A 2 and 1000 columns, x1 is 502000. A
  // negative E puts y1 below y0.
  m_x0 = m_pos.x0, m_y0 = m_pos.y0;
  m_x1 = m_pos.x0 + m_source.Width() * m_pos.A;
  m_y1 = m_pos.y0 + m_source.Height() * m_pos.E;
  return true;
}

// Rebuilds the whole image list when the settings are flagged as changed, even if they compare
// equal to those held. Every image is then decoded and warped again, so this is costly.
void CGeoTiffManager::ApplySettings(const CGeoTiffSettings& settings) {
  if (!settings.IsChanged()) return;
  m_images.clear();
  if (!(settings == m_settings)) {
    m_settings = settings;
    m_settings.SetChanged(true);
  }
  for (const sGeoTiffEntry& entry : m_settings.Entries()) LoadImage(entry.path, entry.colour);
  m_settings.SetChanged(false);
}

// Adds one image, skipping a path already in the list; the first entry's colour then stands. The
// comparison is exact, so two spellings of one file load twice.
void CGeoTiffManager::LoadImage(const std::string& path, uint32_t transparentColour) {
  for (const auto& image : m_images)
    if (image->ImagePath() == path) return;
  auto wrapper = std::make_unique<CGeoTiffWrapper>();
  // The world file is looked for beside the image with the extension tfw, whatever the image's own
  // format.
  const std::filesystem::path world = std::filesystem::path(path).replace_extension("tfw");
  if (!wrapper->Load(path, world.string())) return;
  // Must come before WarpImage, which turns the colour into transparent pixels; setting it later
  // does not alter the drawn image.
  wrapper->SetTransparentColour(transparentColour);
  // The result is not needed: after a failed warp the wrapper stays listed with an empty drawn
  // image, which DrawImage skips.
  WarpImage(*wrapper);
  m_images.push_back(std::move(wrapper));
}

// Resamples the source into its longitude/latitude bounding box and prepares the drawn image. It
// consumes the source, so it works once for a loaded image; a second call finds the source empty
// and clears the earlier result as well.
bool CGeoTiffManager::WarpImage(CGeoTiffWrapper& w) {
  auto fail = [&w] {
    w.m_source.Clear();
    w.m_warped.Clear();
    w.m_drawn = Vyk::Canvas::CImage();
    return false;
  };
  if (!m_toGeo || !m_fromGeo || w.m_source.IsEmpty()) return fail();
  double cx[4], cy[4];
  w.Corners(cx, cy);
  double lonMin = HUGE_VAL, lonMax = -HUGE_VAL, latMin = HUGE_VAL, latMax = -HUGE_VAL;
  double lon[4], lat[4];
  for (int i = 0; i < 4; ++i) {
    const Vyk::CVertex3D g = Apply(*m_toGeo, cx[i], cy[i]);
    lon[i] = g.x, lat[i] = g.y;
    lonMin = std::min(lonMin, g.x), lonMax = std::max(lonMax, g.x);
    latMin = std::min(latMin, g.y), latMax = std::max(latMax, g.y);
  }
  // If no corner gave a usable number, the starting infinities remain and their sum is not finite.
  // A box without extent is refused too, as the divisions below need a nonzero span.
  if (!std::isfinite(lonMin + lonMax + latMin + latMax) || lonMax <= lonMin || latMax <= latMin) return fail();
  double xMin = HUGE_VAL, xMax = -HUGE_VAL, yMin = HUGE_VAL, yMax = -HUGE_VAL;
  const double boxLon[4] = {lonMin, lonMax, lonMax, lonMin}, boxLat[4] = {latMax, latMax, latMin, latMin};
  for (int i = 0; i < 4; ++i) {
    const Vyk::CVertex3D p = Apply(*m_fromGeo, boxLon[i], boxLat[i]);
    xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
    yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
  }
  // The grid keeps the source's pixel size: a box 2000 units wide with A equal to 2 gets 1000
  // columns. A zero A or E gives a value that is not finite and is refused next.
  const double wd = std::fabs((xMax - xMin) / w.m_pos.A), hd = std::fabs((yMax - yMin) / w.m_pos.E);
  if (!std::isfinite(wd) || !std::isfinite(hd) || wd < 1 || hd < 1) return fail();
  // Checked while still double, before the conversion to int could overflow.
  if (wd > kMaxSide || hd > kMaxSide) {
    ReportTooLarge(w.m_imagePath);
    return fail();
  }
  const int W = static_cast<int>(wd), H = static_cast<int>(hd);
  // The image's corners in the destination grid: top-left, top-right, bottom-right, bottom-left.
  auto column = [&](double lo) { return std::round((lo - lonMin) / (lonMax - lonMin) * W); };
  // Longitude and latitude map linearly onto the grid, with the highest latitude at row 0. In the
  // same way, longitudes 10 to 12 over 1000 columns put 10.5 at column 250.
  auto row = [&](double la) { return std::round((latMax - la) / (latMax - latMin) * H); };
  // Corners lists the bottom-left before the bottom-right; swapping them makes the quad run round
  // the image instead of crossing itself.
  const int order[4] = {0, 1, 3, 2};
  Vyk::Imaging::sQuad quad;
  for (int i = 0; i < 4; ++i) quad[static_cast<std::size_t>(i)] = {column(lon[order[i]]), row(lat[order[i]])};
  const int bits = w.m_source.BitsPerPixel();
  try {
    if (!w.m_warped.Create(W, H, bits)) return fail();
  } catch (const std::bad_alloc&) {
    ReportTooLarge(w.m_imagePath);
    return fail();
  }
  // Cleared to the transparent colour, opaque (the index of that colour for indexed images: 0).
  const uint32_t key = w.m_transparent;
  // The turned image need not fill its box, so the pixels it leaves uncovered need a defined value
  // before the warp.
  for (int y = 0; y < H; ++y) {
    uint8_t* p = w.m_warped.Row(y);
    for (int x = 0; x < W; ++x) {
      if (bits == 8) {
        p[x] = 0;
      } else {
        uint8_t* q = p + static_cast<std::size_t>(x) * (bits / 8);
        // The key holds red in its low byte and blue in its third, while the pixel is stored blue
        // first.
        q[0] = static_cast<uint8_t>(key >> 16), q[1] = static_cast<uint8_t>(key >> 8), q[2] = static_cast<uint8_t>(key);
        if (bits == 32) q[3] = 255;
      }
    }
  }
  const int channels = bits / 8;
  const CGeoTiffDib& s = w.m_source;
  // Rows lie bottom-up in memory, so the view starts at the top row and steps back with a negative
  // stride; the destination does the same.
  const Vyk::Imaging::sImage8 src{s.PixelAt(0, 0), s.Width(), s.Height(), -s.BytesPerRow(), channels};
  const Vyk::Imaging::sMutableImage8 dst{w.m_warped.PixelAt(0, 0), W, H, -w.m_warped.BytesPerRow(), channels};
  // Nearest sampling copies pixels unmixed. Averaging would turn palette indexes 10 and 20 into
  // 15, an unrelated colour, and would blend the transparent colour into shades that no longer
  // match it.
  const Vyk::Imaging::EStatus status =
      Vyk::Imaging::WarpBilinear(src, {0, 0, s.Width(), s.Height()}, dst, {0, 0, W, H}, quad,
                                 Vyk::Imaging::EInterpolation::Nearest);
  if (status != Vyk::Imaging::EStatus::Ok) return fail();
  // Releases the decoded pixels before the next full-size image is allocated, which lowers the
  // peak memory.
  w.m_source.Clear();

  // The image as drawn, premultiplied; indexed pixels through the palette. Pixels of the
  // transparent colour are keyed out here, once, so that drawing touches only the view's pixels.
  try {
    w.m_drawn = Vyk::Canvas::CImage(W, H);
  } catch (const std::exception&) {
    ReportTooLarge(w.m_imagePath);
    return fail();
  }
  // Swaps red and blue to match the palette and pixel order used below: a key of 0x00332211
  // becomes 0x00112233.
  const uint32_t keyArgb = (key & 0xFF) << 16 | (key & 0xFF00) | ((key >> 16) & 0xFF);  // 0x00RRGGBB
  for (int y = 0; y < H; ++y) {
    const uint8_t* in = w.m_warped.PixelAt(0, y);
    uint32_t* out = w.m_drawn.Row(y);
    for (int x = 0; x < W; ++x) {
      uint32_t rgb, alpha = 255;
      if (bits == 8) {
        rgb = in[x] < w.m_palette.size() ? w.m_palette[in[x]] & 0x00FFFFFF : 0;
      } else {
        const uint8_t* p = in + static_cast<std::size_t>(x) * channels;
        rgb = static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
        if (bits == 32) alpha = p[3];
      }
      // Compares colour alone, so a pixel of the key colour vanishes whatever its alpha.
      if (rgb == keyArgb) {
        out[x] = 0;
      } else {
        const uint32_t argb = alpha << 24 | rgb;
        // Opaque pixels are the same premultiplied or not, so the call is skipped for them.
        out[x] = alpha == 255 ? argb : Vyk::Canvas::CImage::Premultiply(argb);
      }
    }
  }
  return true;
}

// Draws in list order, later images over earlier ones, and does nothing when asked for another
// level. m_lastDrawn counts the images that reached the canvas in this pass.
void CGeoTiffManager::Draw(CViewport& viewport, int level) {
  if (level != m_level) return;
  m_viewport = &viewport;
  m_lastDrawn = 0;
  for (const auto& image : m_images) {
    if (!image) break;
    // Entries switched off on the raster page are not drawn.
    const auto& entries = m_settings.Entries();
    // Visibility is looked up by path at draw time, so one shown entry is enough when several name
    // the same file.
    const bool shown = std::any_of(entries.begin(), entries.end(),
                                   [&](const sGeoTiffEntry& e) { return e.shown && e.path == image->ImagePath(); });
    if (shown) DrawImage(viewport, *image);
  }
}

// Places the warped image by projecting its longitude/latitude box into the view. The box must be
// computed as in WarpImage, since the drawn image spans exactly that box.
void CGeoTiffManager::DrawImage(CViewport& viewport, const CGeoTiffWrapper& w) {
  const ITransform* view = viewport.GetTransform();
  CCanvas* canvas = viewport.GetCanvas();
  if (!m_toGeo || !m_fromGeo || !view || !canvas || w.m_drawn.Width() == 0) return;
  double cx[4], cy[4];
  w.Corners(cx, cy);
  double lonMin = HUGE_VAL, lonMax = -HUGE_VAL, latMin = HUGE_VAL, latMax = -HUGE_VAL;
  for (int i = 0; i < 4; ++i) {
    const Vyk::CVertex3D g = Apply(*m_toGeo, cx[i], cy[i]);
    lonMin = std::min(lonMin, g.x), lonMax = std::max(lonMax, g.x);
    latMin = std::min(latMin, g.y), latMax = std::max(latMax, g.y);
  }
  POINT tl, tr, br, bl;
  view->LatLonToDevice(tl, latMax, lonMin);
  view->LatLonToDevice(tr, latMax, lonMax);
  view->LatLonToDevice(br, latMin, lonMax);
  view->LatLonToDevice(bl, latMin, lonMin);
  const Vyk::Canvas::RECT device = viewport.GetDeviceRect();
  // The clipped bounds serve just to skip an image outside the device area; the drawing below
  // still uses the full size.
  const int left = std::max({std::min({tl.x, tr.x, br.x, bl.x}), device.left});
  const int right = std::min({std::max({tl.x, tr.x, br.x, bl.x}), device.right});
  const int top = std::max({std::min({tl.y, tr.y, br.y, bl.y}), device.top});
  const int bottom = std::min({std::max({tl.y, tr.y, br.y, bl.y}), device.bottom});
  if (right <= left || bottom <= top) return;

  // The colour key was applied when the image was warped (its pixels are transparent).
  Vyk::Canvas::CImageAttributes attributes;
  // The setting acts as opacity: 255 draws fully opaque and 51 gives 0.2.
  attributes.SetOpacity(static_cast<float>(m_settings.GetTransparency()) / 255.0f);
  // Lengths of the top and left edges, which stay right when the view is turned: corners at (100,
  // 100) and (400, 500) give a width of 500.
  const double width = std::trunc(std::hypot(tr.x - tl.x, tr.y - tl.y));
  const double height = std::trunc(std::hypot(bl.x - tl.x, bl.y - tl.y));
  if (width < 1 || height < 1) return;

  Vyk::Canvas::CDrawContext* dc = canvas->GetDC(m_level);
  if (!dc) return;
  Vyk::Canvas::CGraphics graphics(*dc);
  graphics.SetPageUnit(Vyk::Canvas::UnitPixel);
  // Bilinear filtering while drawing: the cost follows the view's pixels, not the image's.
  graphics.SetInterpolationMode(Vyk::Canvas::InterpolationModeBilinear);
  // Turned against the view's rotation about the image's top-left corner.
  graphics.TranslateTransform(static_cast<float>(tl.x), static_cast<float>(tl.y));
  // Rotation() is in radians and the graphics call takes degrees: a view turned by pi/6 draws the
  // image at -30.
  graphics.RotateTransform(static_cast<float>(-view->Rotation() * 180.0 / M_PI));
  // The target starts at 0, 0 because the translation has already moved the origin to the top-left
  // corner.
  graphics.DrawImage(w.m_drawn, Vyk::Canvas::RectF{0, 0, static_cast<float>(width), static_cast<float>(height)},
                     Vyk::Canvas::RectF{0, 0, static_cast<float>(w.m_drawn.Width()), static_cast<float>(w.m_drawn.Height())},
                     &attributes);
  ++m_lastDrawn;
}

}  // namespace Vyk::DisplayManagers

// Placing raster images: world files, GeoTIFF tags written through libtiff with the GeoTIFF tag
// extender (checked against gdalinfo's corners when it is installed), the formats read, and
// damaged files.

#include <gtest/gtest.h>

#include <geotiff/xtiffio.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ByteLists.h"
#include "GeoTiffManager.h"
#include "TempFolder.h"
#include "TestNames.h"
#include "UserInterface.h"

using namespace Vyk::DisplayManagers;
using Vyk::Test::Bytes;

namespace {

// The fixed tail of the refusal message. The test puts the quoted path in front and compares the
// whole text, so the line break and the space after it count too.
const char* kFormatMessage = "is a not supported format.\n Please convert it to 8, 24 or 32 bits colors";

// A TIFF of width x height samples (8 or 16 bits, 1 or 3 samples) of value v, with the given
// GeoTIFF tags (empty: none).
void WriteTiff(const std::string& path, int width, int height, int bits, int samples, int v,
               const std::vector<double>& scale, const std::vector<double>& tie) {
  // XTIFFOpen instead of TIFFOpen, because libtiff accepts the two GeoTIFF tags below only once
  // the extender is registered. The ASSERT_ macros return from the function they stand in, which
  // is why this helper must return void.
  TIFF* tif = XTIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
  // These tags take a count before the array, so a list that is too short, such as {2}, is stored
  // as it stands and reaches the reader's count check.
  if (!scale.empty()) TIFFSetField(tif, TIFFTAG_GEOPIXELSCALE, static_cast<uint16_t>(scale.size()), scale.data());
  if (!tie.empty()) TIFFSetField(tif, TIFFTAG_GEOTIEPOINTS, static_cast<uint16_t>(tie.size()), tie.data());
  // Bytes per row: 10 pixels of 3 samples at 8 bits give 30, 4 pixels of 1 sample at 16 bits give
  // 8. The value fills bytes, not samples, so v = 1 at 16 bits is stored as 0x0101.
  std::vector<uint8_t> row(static_cast<std::size_t>(width) * samples * bits / 8, static_cast<uint8_t>(v));
  for (int y = 0; y < height; ++y) ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
  XTIFFClose(tif);
}

// A 24-bit BMP of width x height in one colour (B, G, R), laid out by hand.
Bytes Bmp24(int width, int height, std::array<int, 3> bgr) {
  // Rows are padded to a multiple of 4 bytes: width 3 gives (72 + 31) / 32 * 4 = 12 for 9 bytes of
  // colour, width 100 gives exactly 300.
  const int stride = (24 * width + 31) / 32 * 4;
  Bytes pixels;
  for (int y = 0; y < height; ++y) {
    Bytes row(static_cast<std::size_t>(stride), 0);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(3 * x + c)] = static_cast<uint8_t>(bgr[c]);
    pixels.insert(pixels.end(), row.begin(), row.end());
  }
  auto u32 = [](uint32_t v) { return Vyk::Test::B({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); };
  auto u16 = [](uint32_t v) { return Vyk::Test::B({int(v & 0xFF), int(v >> 8)}); };
  // Pixels start at 54, the 14 bytes of file header plus the 40 of the information header, as
  // 24-bit files have no colour table. A 100 x 50 image is 54 + 15000 = 15054 bytes.
  return Vyk::Test::Cat({Vyk::Test::B({'B', 'M'}), u32(54 + static_cast<uint32_t>(pixels.size())), u32(0), u32(54),
                         u32(40), u32(width), u32(height), u16(1), u16(24), u32(0), u32(0), u32(0), u32(0), u32(0),
                         u32(0), pixels});
}

// Googletest builds a new fixture for each test, so a test starts with its own folder object and
// an empty message list. The recording interface lets the tests check both the text of a refusal
// and that a failure stayed silent.
class GeoReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override { Vyk::Ui::SetCurrent(&ui); }
  // TearDown runs before the members are destroyed, so the current interface is reset while ui
  // still exists.
  void TearDown() override { Vyk::Ui::SetCurrent(nullptr); }
  Vyk::Test::CTempFolder folder{"georeference"};
  Vyk::Ui::CRecordingUserInterface ui;
};

// The far corner is the origin plus size times pixel size: 1000 + 100 * 2 = 1200 across and 5000 +
// 50 * -2 = 4900 down.
TEST_F(GeoReferenceTest, WorldFileGivesTheCornersAndIgnoresRotation) {
  for (const char* rotation : {"0\n0", "0.25\n-0.5"}) {
    SCOPED_TRACE(rotation);
    Vyk::Test::WriteBytes(folder.File("chart.bmp"), Bmp24(100, 50, {1, 2, 3}));
    Vyk::Test::WriteText(folder.File("chart.tfw"), std::string("2\n") + rotation + "\n-2\n1000\n5000\n");
    CGeoTiffWrapper wrapper;
    ASSERT_TRUE(wrapper.Load(folder.File("chart.bmp"), folder.File("chart.tfw")));
    double x[4], y[4];
    wrapper.Corners(x, y);
    EXPECT_EQ(x[0], 1000);
    EXPECT_EQ(y[0], 5000);
    EXPECT_EQ(x[1], 1200);
    EXPECT_EQ(y[1], 5000);
    EXPECT_EQ(x[2], 1000);
    EXPECT_EQ(y[2], 4900);
    EXPECT_EQ(x[3], 1200);
    EXPECT_EQ(y[3], 4900);
    EXPECT_EQ(wrapper.WorldFilePath(), folder.File("chart.tfw"));
    EXPECT_EQ(wrapper.Source().Width(), 100);
    EXPECT_EQ(wrapper.Source().BitsPerPixel(), 24);
  }
  EXPECT_TRUE(ui.Messages().empty());
}

// The caller asks for Chart.tfw while the disk holds CHART.TFW; the wrapper must report the name
// found, not the one asked for. The numbers stand on one line here, which works because fscanf
// skips blanks and line breaks alike.
TEST_F(GeoReferenceTest, WorldFileFoundIgnoringCase) {
  Vyk::Test::WriteBytes(folder.File("Chart.bmp"), Bmp24(4, 2, {1, 2, 3}));
  Vyk::Test::WriteText(folder.File("CHART.TFW"), "1 0 0 -1 10 20");
  CGeoTiffWrapper wrapper;
  ASSERT_TRUE(wrapper.Load(folder.File("Chart.bmp"), folder.File("Chart.tfw")));
  EXPECT_EQ(wrapper.WorldFilePath(), folder.File("CHART.TFW"));
  EXPECT_EQ(wrapper.Position().x0, 10);
}

// World files that would divide by zero in the warp or lack numbers are refused; without tags
// the image then does not load, silently.
TEST_F(GeoReferenceTest, UnusableWorldFilesAreRefused) {
  Vyk::Test::WriteBytes(folder.File("w.bmp"), Bmp24(4, 2, {1, 2, 3}));
  // The first text stops after five numbers, and the last two yield none. fscanf does parse nan
  // and -inf as numbers, so those cases get past the count and are refused by the finite check.
  for (const char* text : {"2 0 0 -2 1000", "0 0 0 -2 1000 5000", "2 0 0 0 1000 5000", "nan 0 0 -2 1 1",
                           "2 0 0 -inf 1 1", "", "x"}) {
    SCOPED_TRACE(text);
    Vyk::Test::WriteText(folder.File("w.tfw"), text);
    CGeoTiffPos pos;
    EXPECT_FALSE(pos.ReadWorldFile(folder.File("w.tfw")));
    // The same file through the whole load: once the world file is refused, the tags are the
    // remaining source, and a BMP has none.
    CGeoTiffWrapper wrapper;
    EXPECT_FALSE(wrapper.Load(folder.File("w.bmp"), folder.File("w.tfw")));
  }
  CGeoTiffPos pos;
  EXPECT_FALSE(pos.ReadWorldFile(folder.File("none.tfw")));
  EXPECT_TRUE(ui.Messages().empty());
}

// Reads gdalinfo's "Upper Left" and "Lower Right" corners; false when gdalinfo is missing.
bool GdalCorners(const std::string& path, double& ulx, double& uly, double& lrx, double& lry) {
  // The C locale keeps the decimal point that sscanf expects. Without gdalinfo the shell still
  // starts, so popen succeeds; its complaint is discarded, no line matches and the count below
  // stays 0.
  const std::string command = "LC_ALL=C gdalinfo '" + path + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char line[512];
  int found = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    // A blank in the pattern matches any run of spaces, so gdalinfo's column padding does not
    // matter. A result of 2 means both numbers were read.
    if (std::sscanf(line, "Upper Left ( %lf , %lf", &ulx, &uly) == 2) ++found;
    if (std::sscanf(line, "Lower Right ( %lf , %lf", &lrx, &lry) == 2) ++found;
  }
  pclose(pipe);
  return found == 2;
}

// The tie point puts pixel (0, 0) at (500, 900). The tag holds a positive pixel height and the
// reader negates it, so the far corner is 500 + 10 * 2 = 520 and 900 - 5 * 2 = 890.
TEST_F(GeoReferenceTest, GeoTiffTagsPlaceTheImageAsGdalinfoDoes) {
  const std::string path = folder.File("g.tif");
  WriteTiff(path, 10, 5, 8, 3, 77, {2, 2, 0}, {0, 0, 0, 500, 900, 0});
  CGeoTiffPos pos;
  ASSERT_TRUE(CGeoTiffDib::ReadGeoTiffPosition(path, pos));
  EXPECT_EQ(pos.x0, 500);
  EXPECT_EQ(pos.y0, 900);
  EXPECT_EQ(pos.A, 2);
  EXPECT_EQ(pos.E, -2);
  CGeoTiffWrapper wrapper;
  ASSERT_TRUE(wrapper.Load(path, folder.File("g.tfw")));
  // No g.tfw was written, so the position came from the tags and no world file is reported.
  EXPECT_TRUE(wrapper.WorldFilePath().empty());
  double x[4], y[4];
  wrapper.Corners(x, y);
  EXPECT_EQ(x[3], 520);
  EXPECT_EQ(y[3], 890);
  double ulx, uly, lrx, lry;
  // The skip ends the test here, after the checks against fixed numbers, so those run on machines
  // without gdalinfo as well.
  if (!GdalCorners(path, ulx, uly, lrx, lry)) GTEST_SKIP() << "gdalinfo is not installed";
  EXPECT_DOUBLE_EQ(ulx, x[0]);
  EXPECT_DOUBLE_EQ(uly, y[0]);
  EXPECT_DOUBLE_EQ(lrx, x[3]);
  EXPECT_DOUBLE_EQ(lry, y[3]);
}

TEST_F(GeoReferenceTest, TagsMissingOrShortAreNotPlaced) {
  struct sCase {
    const char* name;
    std::vector<double> scale, tie;
  };
  // Each case breaks one condition of the reader: a tag left out, fewer than 2 scale values, fewer
  // than 6 tie values, or a zero pixel width.
  for (const sCase& c : {sCase{"scale without tie point", {2, 2, 0}, {}}, sCase{"tie point without scale", {}, {0, 0, 0, 1, 2, 0}},
                         sCase{"one scale value", {2}, {0, 0, 0, 1, 2, 0}}, sCase{"five tie values", {2, 2, 0}, {0, 0, 0, 1, 2}},
                         sCase{"zero scale", {0, 2, 0}, {0, 0, 0, 1, 2, 0}}}) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File("t.tif");
    WriteTiff(path, 4, 4, 8, 1, 5, c.scale, c.tie);
    CGeoTiffPos pos;
    // A value left from before shows that a failed tag read clears the position, whereas a failed
    // ReadWorldFile leaves it as it was.
    pos.x0 = 3;
    EXPECT_FALSE(CGeoTiffDib::ReadGeoTiffPosition(path, pos));
    EXPECT_EQ(pos.x0, 0);
    CGeoTiffWrapper wrapper;
    EXPECT_FALSE(wrapper.Load(path, folder.File("t.tfw")));
  }
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(GeoReferenceTest, FormatsReadAndRefused) {
  // 8-bit grey: indexed with a grey palette.
  WriteTiff(folder.File("grey.tif"), 4, 2, 8, 1, 200, {1, 1, 0}, {0, 0, 0, 0, 2, 0});
  CGeoTiffWrapper grey;
  ASSERT_TRUE(grey.Load(folder.File("grey.tif"), folder.File("grey.tfw")));
  EXPECT_EQ(grey.Source().BitsPerPixel(), 8);
  ASSERT_EQ(grey.Palette().size(), 256u);
  // Grey level 200 is 0xC8, repeated in red, green and blue.
  EXPECT_EQ(grey.Palette()[200], 0xC8C8C8u);
  EXPECT_EQ(grey.Source().PixelAt(3, 1)[0], 200);
  // RGB: 24 bits, blue first.
  WriteTiff(folder.File("rgb.tif"), 4, 2, 8, 3, 9, {1, 1, 0}, {0, 0, 0, 0, 2, 0});
  CGeoTiffWrapper rgb;
  ASSERT_TRUE(rgb.Load(folder.File("rgb.tif"), folder.File("rgb.tfw")));
  EXPECT_EQ(rgb.Source().BitsPerPixel(), 24);
  EXPECT_EQ(rgb.Source().PixelAt(0, 0)[2], 9);
  // PNG with alpha: 32 bits.
  {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2, image.height = 2, image.format = PNG_FORMAT_RGBA;
    const uint8_t px[16] = {10, 20, 30, 40, 50, 60, 70, 80, 1, 2, 3, 4, 5, 6, 7, 8};
    // The zero row stride tells libpng that the rows are packed without gaps, top row first.
    ASSERT_TRUE(png_image_write_to_file(&image, folder.File("p.png").c_str(), 0, px, 0, nullptr));
    Vyk::Test::WriteText(folder.File("p.tfw"), "1 0 0 -1 0 1");
    CGeoTiffWrapper png;
    ASSERT_TRUE(png.Load(folder.File("p.png"), folder.File("p.tfw")));
    EXPECT_EQ(png.Source().BitsPerPixel(), 32);
    const uint8_t* p = png.Source().PixelAt(1, 0);
    // Pixel (1, 0) was written as red 50, green 60, blue 70, alpha 80 and is held as blue, green,
    // red, alpha. The four values differ, so a swapped channel would show.
    EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{70, 60, 50, 80}));
    const uint8_t* q = png.Source().PixelAt(0, 1);  // the lower row, first in memory
    EXPECT_EQ(q, png.Source().Pixels());
    EXPECT_EQ((std::array<int, 4>{q[0], q[1], q[2], q[3]}), (std::array<int, 4>{3, 2, 1, 4}));
  }
  EXPECT_TRUE(ui.Messages().empty());
  // 16-bit grey and files of no image format read here: the message names the file.
  WriteTiff(folder.File("deep.tif"), 4, 2, 16, 1, 1, {1, 1, 0}, {0, 0, 0, 0, 2, 0});
  Vyk::Test::WriteText(folder.File("text.tfw"), "1 0 0 -1 0 1");
  // This file needs its world file to get as far as the format check; without a georeference the
  // load would fail with no message. deep.tif carries tags and needs none.
  Vyk::Test::WriteText(folder.File("text.gif"), "GIF89a not read here");
  Vyk::Test::WriteText(folder.File("text.tfw"), "1 0 0 -1 0 1");
  for (const std::string name : {"deep.tif", "text.gif"}) {
    SCOPED_TRACE(name);
    ui.Clear();
    CGeoTiffWrapper wrapper;
    EXPECT_FALSE(wrapper.Load(folder.File(name), folder.File(name.substr(0, name.find('.')) + ".tfw")));
    EXPECT_TRUE(wrapper.Source().IsEmpty());
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "File \"" + folder.File(name) + "\" " + kFormatMessage);
    EXPECT_EQ(ui.Messages()[0].kind, Vyk::Ui::MessageKind::Error);
  }
}

// A 16 x 8 JPEG of one colour (grey when one component), written through libjpeg.
void WriteJpeg(const std::string& path, int components, std::array<int, 3> rgb) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  // The error handler must be in place before jpeg_create_compress, which reports its own failures
  // through it.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = 16, info.image_height = 8, info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. They also reset the
  // quality, so the quality is set afterwards; 100 keeps the loss small enough for the narrow
  // tolerances in the test.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row;
  for (int x = 0; x < 16; ++x)
    for (int c = 0; c < components; ++c) row.push_back(static_cast<uint8_t>(rgb[static_cast<std::size_t>(c)]));
  // jpeg_write_scanlines advances next_scanline, which ends the loop; the same row buffer serves
  // for all 8 lines.
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Finishing writes out what the compressor still holds, so it must come before fclose.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

TEST_F(GeoReferenceTest, JpegGreyIsIndexedAndColourIsTwentyFourBits) {
  WriteJpeg(folder.File("grey.jpg"), 1, {120, 0, 0});
  WriteJpeg(folder.File("colour.jpg"), 3, {200, 100, 40});
  Vyk::Test::WriteText(folder.File("grey.tfw"), "1 0 0 -1 0 8");
  Vyk::Test::WriteText(folder.File("colour.tfw"), "1 0 0 -1 0 8");
  CGeoTiffWrapper grey, colour;
  ASSERT_TRUE(grey.Load(folder.File("grey.jpg"), folder.File("grey.tfw")));
  EXPECT_EQ(grey.Source().BitsPerPixel(), 8);
  EXPECT_EQ(grey.Palette().size(), 256u);
  // JPEG is lossy, so the values are compared within a tolerance: 1 for grey, 2 for colour, which
  // also goes through a colour space conversion.
  EXPECT_NEAR(grey.Source().PixelAt(15, 7)[0], 120, 1);
  ASSERT_TRUE(colour.Load(folder.File("colour.jpg"), folder.File("colour.tfw")));
  EXPECT_EQ(colour.Source().BitsPerPixel(), 24);
  const uint8_t* p = colour.Source().PixelAt(3, 2);  // blue, green, red
  EXPECT_NEAR(p[0], 40, 2);
  EXPECT_NEAR(p[1], 100, 2);
  EXPECT_NEAR(p[2], 200, 2);
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(GeoReferenceTest, ImagesOverTheLargestSideAreRefusedNamingTheFile) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // One row of 40000 grey pixels passes the side limit of 32767 while taking only 40000 bytes, so
  // the refusal is about the side and not about memory.
  image.width = 40000, image.height = 1, image.format = PNG_FORMAT_GRAY;
  const std::vector<uint8_t> px(40000, 9);
  ASSERT_TRUE(png_image_write_to_file(&image, folder.File("long.png").c_str(), 0, px.data(), 0, nullptr));
  Vyk::Test::WriteText(folder.File("long.tfw"), "1 0 0 -1 0 1");
  CGeoTiffWrapper wrapper;
  EXPECT_FALSE(wrapper.Load(folder.File("long.png"), folder.File("long.tfw")));
  EXPECT_TRUE(wrapper.Source().IsEmpty());
  ASSERT_EQ(ui.Messages().size(), 1u);
  // Only the path and the limit are looked for, which leaves the rest of the wording free to
  // change.
  EXPECT_NE(ui.Messages()[0].text.find(folder.File("long.png")), std::string::npos);
  EXPECT_NE(ui.Messages()[0].text.find("32767"), std::string::npos);
}

// Every prefix of a GeoTIFF and of a PNG, and single-byte changes: never a crash.
TEST_F(GeoReferenceTest, CorruptSweepNeverCrashes) {
  WriteTiff(folder.File("src.tif"), 6, 3, 8, 3, 40, {1, 1, 0}, {0, 0, 0, 0, 3, 0});
  const Bytes tiff = Vyk::Test::ReadBytes(folder.File("src.tif"));
  {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 3, image.height = 2, image.format = PNG_FORMAT_RGB;
    const uint8_t px[18] = {};
    ASSERT_TRUE(png_image_write_to_file(&image, folder.File("src.png").c_str(), 0, px, 0, nullptr));
  }
  const Bytes png = Vyk::Test::ReadBytes(folder.File("src.png"));
  // A valid world file stands beside the damaged images, so a load is not turned away for want of
  // a georeference and goes on to the image bytes.
  Vyk::Test::WriteText(folder.File("cut.tfw"), "1 0 0 -1 0 3");
  for (const Bytes* good : {&tiff, &png}) {
    // Cut lengths go up in steps of 3, starting with the empty file. Success and failure are both
    // accepted; the test is that Load returns.
    for (std::size_t n = 0; n < good->size(); n += 3) {
      Vyk::Test::WriteBytes(folder.File("cut.img"), Bytes(good->begin(), good->begin() + static_cast<std::ptrdiff_t>(n)));
      CGeoTiffWrapper wrapper;
      (void)wrapper.Load(folder.File("cut.img"), folder.File("cut.tfw"));
    }
    // At most the first 400 bytes are changed, one at a time, each in a fresh copy. XOR with 0xFF
    // inverts all eight bits, so the byte is sure to differ: 0x49 becomes 0xB6.
    for (std::size_t i = 0; i < std::min<std::size_t>(good->size(), 400); ++i) {
      Bytes bad = *good;
      bad[i] ^= 0xFF;
      Vyk::Test::WriteBytes(folder.File("cut.img"), bad);
      CGeoTiffWrapper wrapper;
      (void)wrapper.Load(folder.File("cut.img"), folder.File("cut.tfw"));
      // With a usable world file Load has no need of the tags, so the tag reader is run on the
      // damaged file separately.
      CGeoTiffPos pos;
      (void)CGeoTiffDib::ReadGeoTiffPosition(folder.File("cut.img"), pos);
    }
  }
}

}  // namespace

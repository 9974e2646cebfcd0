// Textures: BMP files laid out by hand from the format's headers, PNG, damaged files named in
// the error, pixels set through a lock, and what textured drawing shows.
#include <cairo.h>

#include <fstream>

#include "ByteLists.h"
#include "EngineFixture.h"
#include "TempFolder.h"

namespace Vyk::Engine3D::Test {
namespace {

using Vyk::Test::B;
using Vyk::Test::Bytes;
using Vyk::Test::Cat;

// A BMP file header (14 bytes) and a 40-byte info header.
Bytes BmpHeaders(int fileSize, int pixelOffset, int width, int height, int bits, int colours) {
  // Lowest byte first: 1078 is 0x436 and becomes 36 04 00 00. A negative height keeps its two's
  // complement form, so -1 becomes FF FF FF FF.
  auto le32 = [](int64_t v) { return B({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int((v >> 24) & 0xFF)}); };
  // Sizes and offsets are taken as given and not computed from the data, so a test can also write
  // headers that contradict the file. Without a colour table the pixels start at 14 + 40 = 54.
  return Cat({B({'B', 'M'}), le32(fileSize), B({0, 0, 0, 0}), le32(pixelOffset),  //
              le32(40), le32(width), le32(height), B({1, 0}), B({bits, 0}), le32(0), le32(0), le32(2835), le32(2835),
              le32(colours), le32(0)});
}

// Gives each test its own folder and puts hand-made bytes on disk, since LoadTexture takes a path.
// The folder is a member, so it lasts until the test's last load.
class TextureFiles : public EngineTest {
 protected:
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = folder.File(name);
    Vyk::Test::WriteBytes(path, bytes);
    return path;
  }
  Vyk::Test::CTempFolder folder{"engine3d"};
};

TEST_F(TextureFiles, A24BitBmpIsReadBottomRowFirst) {
  // 2 x 2 pixels, rows of 6 bytes padded to 8: bottom row blue, white; top row red, green.
  const Bytes file = Cat({BmpHeaders(70, 54, 2, 2, 24, 0),  //
                          B({0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0}),
                          B({0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0})});
  CTextureFactory& textures = engine.Textures();
  const int t = textures.LoadTexture(Write("four.bmp", file), "four");
  ASSERT_GE(t, 0) << textures.LastError();
  int w = 0, h = 0;
  ASSERT_TRUE(textures.Size(t, w, h));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  // The file stores blue, green, red, so 00 00 FF is red. Row 0 of the texture is the top one,
  // which comes last in the file, and the alpha that 24 bits lack is filled in as 0xFF.
  EXPECT_EQ(textures.GetPixel(t, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(textures.GetPixel(t, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(textures.GetPixel(t, 0, 1), 0xFF0000FFu);
  EXPECT_EQ(textures.GetPixel(t, 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(textures.GetTextureByName("four"), t);
}

TEST_F(TextureFiles, PalettedBmpsLookTheirColoursUp) {
  // 8 bits: 3 x 1 pixels, a table of two colours (blue, green, red, unused), indices 1, 0, 1.
  const Bytes eight = Cat({BmpHeaders(66, 62, 3, 1, 8, 2), B({0x10, 0x20, 0x30, 0}), B({0x40, 0x50, 0x60, 0}),
                           B({1, 0, 1, 0})});
  // 1 bit, top-down (negative height): 10 x 1 pixels, 0b10100000 0b01000000 and padding.
  const Bytes one = Cat({BmpHeaders(70, 62, 10, -1, 1, 0), B({0, 0, 0, 0}), B({0xFF, 0xFF, 0xFF, 0}),
                         B({0xA0, 0x40, 0, 0})});
  CTextureFactory& textures = engine.Textures();
  const int t8 = textures.LoadTexture(Write("eight.bmp", eight), "");
  ASSERT_GE(t8, 0) << textures.LastError();
  // The pixels start at 54 + 2 x 4 = 62, after two table entries. Index 1 finds 40 50 60 in blue,
  // green, red order, which reads 0x605040.
  EXPECT_EQ(textures.GetPixel(t8, 0, 0), 0xFF605040u);
  EXPECT_EQ(textures.GetPixel(t8, 1, 0), 0xFF302010u);
  EXPECT_EQ(textures.GetPixel(t8, 2, 0), 0xFF605040u);
  // 4 bits: 3 x 1 pixels, a table of three colours, indices 2, 1, 0 (high nibble first).
  const Bytes four = Cat({BmpHeaders(70, 66, 3, 1, 4, 3), B({1, 1, 1, 0}), B({2, 2, 2, 0}), B({3, 3, 3, 0}),
                          B({0x21, 0x00, 0, 0})});
  const int t4 = textures.LoadTexture(Write("four.bmp", four), "");
  ASSERT_GE(t4, 0) << textures.LastError();
  // The byte 0x21 holds index 2 and then index 1, so the first pixel takes the third table entry.
  // The third pixel comes from the high half of the next byte.
  EXPECT_EQ(textures.GetPixel(t4, 0, 0), 0xFF030303u);
  EXPECT_EQ(textures.GetPixel(t4, 1, 0), 0xFF020202u);
  EXPECT_EQ(textures.GetPixel(t4, 2, 0), 0xFF010101u);
  const int t1 = textures.LoadTexture(Write("one.bmp", one), "");
  ASSERT_GE(t1, 0) << textures.LastError();
  const uint32_t white = 0xFFFFFFFFu, black = 0xFF000000u;
  // The bits 10100000 01 put white at 0, 2 and 9. The tenth pixel needs a second byte, highest bit
  // first. The header gives 0 colours, which stands for the full table of two.
  const uint32_t expected[10] = {white, black, white, black, black, black, black, black, black, white};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(textures.GetPixel(t1, x, 0), expected[x]) << x;
}

TEST_F(TextureFiles, PngPixelsKeepStraightColoursWithTheirAlpha) {
  // Written by Cairo (premultiplied inside): a half-transparent red pixel and an opaque blue one.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
  uint32_t* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards;
  // otherwise it may work from stale contents.
  cairo_surface_flush(surface);
  pixels[0] = 0x80800000u;  // red 255 at alpha 128, premultiplied
  pixels[1] = 0xFF0000FFu;
  cairo_surface_mark_dirty(surface);
  const std::string path = folder.File("two.png");
  ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
  const int t = engine.Textures().LoadTexture(path, "colorscale.png");
  ASSERT_GE(t, 0) << engine.Textures().LastError();
  // Loading must divide the alpha out again: 0x80 x 255 / 0x80 = 255, so the red is full while the
  // alpha stays 0x80.
  EXPECT_EQ(engine.Textures().GetPixel(t, 0, 0), 0x80FF0000u);
  EXPECT_EQ(engine.Textures().GetPixel(t, 1, 0), 0xFF0000FFu);
}

TEST_F(TextureFiles, DamagedFilesAreRefusedWithTheFileAndTheFault) {
  struct sCase {
    const char* name;
    Bytes bytes;
    const char* fault;
  };
  // Two rows of 6 bytes padded to 8 make 16, and with the headers 70. The cases below each spoil
  // one thing about such a file.
  const Bytes good = Cat({BmpHeaders(70, 54, 2, 2, 24, 0), Bytes(16, 0)});
  // For the cut colour table, 8 bits with 0 colours mean 256 entries of 4 bytes, so the table
  // would end at 54 + 1024 = 1078, far beyond the 70 bytes present.
  const sCase cases[] = {
      {"not a bitmap", Cat({B({'G', 'I', 'F', '8'}), Bytes(60, 0)}), "not a BMP file"},
      {"cut short", Bytes(good.begin(), good.end() - 3), "run past the end"},
      {"sixteen bits", Cat({BmpHeaders(70, 54, 2, 2, 16, 0), Bytes(16, 0)}), "16 bits per pixel"},
      {"no width", Cat({BmpHeaders(70, 54, 0, 2, 24, 0), Bytes(16, 0)}), "outside 1..8192"},
      {"absurd height", Cat({BmpHeaders(70, 54, 2, 1000000, 24, 0), Bytes(16, 0)}), "outside 1..8192"},
      {"pixels beyond the end", Cat({BmpHeaders(70, 5000, 2, 2, 24, 0), Bytes(16, 0)}), "run past the end"},
      {"colour table cut", Cat({BmpHeaders(70, 1078, 2, 2, 8, 0), Bytes(16, 0)}), "colour table"},
      {"empty", Bytes{}, "not a BMP file"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases reuse one file name, so the fault text is what tells them apart.
    const std::string path = Write("bad.bmp", c.bytes);
    EXPECT_EQ(engine.Textures().LoadTexture(path, "bad"), -1);
    EXPECT_NE(engine.Textures().LastError().find(path), std::string::npos) << engine.Textures().LastError();
    EXPECT_NE(engine.Textures().LastError().find(c.fault), std::string::npos) << engine.Textures().LastError();
  }
  // A file that cannot be opened is refused in the same way, with its name in the error.
  EXPECT_EQ(engine.Textures().LoadTexture(folder.File("missing.bmp"), "x"), -1);
  EXPECT_NE(engine.Textures().LastError().find("missing.bmp"), std::string::npos);
  // A damaged PNG: the signature and nothing else.
  const std::string png = Write("bad.png", B({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0}));
  EXPECT_EQ(engine.Textures().LoadTexture(png, "x"), -1);
  EXPECT_NE(engine.Textures().LastError().find("bad.png"), std::string::npos);
}

TEST_F(EngineTest, LockedPixelsShowOnATexturedSquareOnlyAfterUnlocking) {
  CTextureFactory& textures = engine.Textures();
  const int t = textures.CreateTexture(4, 4, "gradient.bmp");
  ASSERT_GE(t, 0);
  EXPECT_EQ(textures.GetPixel(t, 3, 3), 0xFFFFFFFFu) << "created white";
  // Pixels can be set only between LockTexture and UnlockTexture. The refusal is a return value,
  // so a caller that ignores it loses the write.
  EXPECT_FALSE(textures.SetPixel(t, 0, 0, 0xFFFF0000u)) << "not locked";
  ASSERT_TRUE(textures.LockTexture(t));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_TRUE(textures.SetPixel(t, x, y, x < 2 ? 0xFFFF0000u : 0xFF0000FFu));
  // Columns run from 0 to 3, so 4 is the first one outside.
  EXPECT_FALSE(textures.SetPixel(t, 4, 0, 0)) << "outside";
  ASSERT_TRUE(textures.UnlockTexture(t));
  Frame([&] { engine.Screen2D().Draw_Texture(t, 16, 16, 48, 48); });
  // Four texels across 32 pixels give 8 pixels each: x = 18 falls in the first column and 46 in
  // the last, both clear of the change from red to blue at 32.
  EXPECT_EQ(At(18, 32), 0xFF0000u);
  EXPECT_EQ(At(46, 32), 0x0000FFu);
  EXPECT_EQ(At(8, 32), 0u);
  // A zero side and one of 9000 are both refused with -1, so no id is handed out.
  EXPECT_EQ(textures.CreateTexture(0, 5, "x"), -1);
  EXPECT_EQ(textures.CreateTexture(9000, 5, "x"), -1);
  EXPECT_TRUE(textures.DeleteTexture(t));
  EXPECT_FALSE(textures.DeleteTexture(t));
}

TEST_F(EngineTest, TextureCoordinatesPickTheColourAcrossATriangle) {
  // As the surface is coloured by depth: u along a gradient texture, v 0.5.
  const uint32_t gradient[2] = {0xFF00FF00u, 0xFFFF00FFu};
  // The array must hold width x height pixels, here 2 x 1: green for u below 0.5 and magenta
  // above.
  const int t = engine.Textures().CreateTextureFromPixels(2, 1, gradient, "gradient");
  CMesh* mesh = scene->CreateMeshBuilder("Tri-1");
  // With lighting off and white vertex colours, the texel reaches the screen unchanged and can be
  // compared exactly.
  mesh->SetLightingMode(CMesh::kLightingNone);
  mesh->SetCullMode(CMesh::kCullNone);
  mesh->SetTexture(t);
  // All corners at u = 0.1: the first texel's green everywhere.
  for (const sVector3& p : {sVector3{-40, -40, 0}, {0, 40, 0}, {40, -40, 0}})
    mesh->AddVertex(p.x, p.y, p.z, 0, 0, -1, 0.1f, 0.5f, 0, 0, 0xFFFFFFFFu);
  Frame([&] { mesh->Render(); });
  EXPECT_EQ(At(32, 40), 0x00FF00u);
}

}  // namespace
}  // namespace Vyk::Engine3D::Test

// Point import into and export from a small terrain model.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "ASCIIPointExport.h"
#include "ASCIIPointImport.h"
#include "ChartDatumPositionConversion.h"
#include "HdrList.h"
#include "LittleEndian.h"
#include "TempFolder.h"
#include "UserInterface.h"
#include "ZLD.h"
#include "ZLDIterator.h"

using namespace Vyk::Format::ASCII;
using Vyk::Test::CTempFolder;
using VYK::ZLD2::CZLD;

namespace {

// All bytes are kept, including the "\r\n" line ends that the export tests spell out in their
// expected text.
std::string ReadText(const std::string& path) {
  const auto bytes = Vyk::Test::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

CField Field(int id, int category, int valueType, int formatType = 33) {
  CField f;
  f.id = id;
  f.category = category;
  f.valueType = valueType;
  f.formatType = formatType;
  return f;
}

// The fields are added in the order given, which is the order of the columns in the text. The
// separator is a comma throughout, and header selects what is written ahead of the points.
CLayout Layout(std::initializer_list<CField> fields, int header = 0) {
  CLayout layout;
  layout.categories = DefaultCategories();
  layout.separation = ',';
  layout.header = header;
  for (const CField& f : fields) layout.fields.Add(f);
  return layout;
}

// Records every progress line, for the result lines of the import.
class CProgressLines : public IProgress {
 public:
  // Updates without a status text are dropped. The tests look for a line anywhere among those
  // kept, so further messages do not disturb them.
  bool Update(ProgressInfo info) override {
    if (!info.status.empty()) lines.push_back(info.status);
    return true;
  }
  std::vector<std::string> lines;
};

// A conversion that maps degrees to a plain grid, for geographic layouts.
class CDegreesGrid : public Vyk::Format::IPositionConversion {
 public:
  // One degree is 1000 grid units, and longitude goes to x: latitude 52.5 and longitude 4.25 give
  // (4250, 52500). No input is refused, so a line that fails in a test using this class does not
  // fail because of the conversion.
  bool GeographicToGrid(double latitude, double longitude, double& x, double& y) override {
    x = longitude * 1000.0;
    y = latitude * 1000.0;
    return true;
  }
  bool GridToGeographic(double x, double y, double& latitude, double& longitude) override {
    latitude = y / 1000.0;
    longitude = x / 1000.0;
    return true;
  }
};

}  // namespace

TEST(ASCIIPointImport, AddsALineFileOfPseudoDevicesAndPassesOverBadLines) {
  CTempFolder folder;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped(ui);
  CZLD model;
  ASSERT_TRUE(model.Create(folder.File("m.zld")));
  const std::string file = folder.File("points.txt");
  Vyk::Test::WriteText(file,
                       "1000.5,2000.25,-3.5,0.25,400\r\n"
                       "1001,2001,-4,,\r\n"
                       "\r\n"
                       "1002,2002\r\n"          // no height: not added
                       "x,y,z\r\n"              // fails, the rest is still read
                       "1003,2003,-5,-400,1.5\r\n");
  AsciiImportSettings settings;
  settings.files = {file};
  settings.layout = Layout({Field(1, kEasting, kReal), Field(2, kNorthing, kReal), Field(3, kHeight, kReal),
                            Field(4, kTHU, kReal), Field(5, kTVU, kReal)});
  // The factor is applied to the height alone: -3.5 in the text is stored as -7.0, while x and y
  // stay as read.
  settings.verticalScale = 2.0;
  CProgressLines progress;
  bool updated = false;
  EXPECT_EQ(ImportAscii(model, settings, progress, [&] { updated = true; }), 3);
  EXPECT_TRUE(updated);
  // The line number counts from one and includes the blank line, so it matches what a text editor
  // shows.
  EXPECT_NE(std::find(progress.lines.begin(), progress.lines.end(),
                      "Success: Imported 3 samples. 1 line(s) could not be read, the first is line 5."),
            progress.lines.end());

  std::string name, original, project, user, vessel;
  // The import registers the text file as a line file of the model, with the bare file name as its
  // name and the full path as its original.
  ASSERT_TRUE(model.GetLineFile(0, name, original, project, user, vessel));
  EXPECT_EQ(name, "points.txt");
  EXPECT_EQ(original, file);
  EXPECT_EQ(project, "<ASCII import>");
  int32_t lineFile, id, type;
  double diameter;
  std::string systemName;
  ASSERT_TRUE(model.GetSystem(0, lineFile, id, type, diameter, systemName));
  EXPECT_EQ(id, 100000);
  EXPECT_EQ(systemName, "<ASCII import device>");

  VYK::ZLD2::CZLDIterator it(model);
  VYK::ZLD2::SZLDSounding s;
  // Positions are stored quantised: key the soundings by x in tenths.
  std::map<long, VYK::ZLD2::SZLDSounding> byX;
  for (bool more = it.First(s); more; more = it.Next(s)) byX[std::lround(s.x * 10)] = s;
  // The size is checked first because operator[] on the map would quietly create an empty sounding
  // for a missing key.
  ASSERT_EQ(byX.size(), 3u);
  EXPECT_DOUBLE_EQ(byX[10005].height, -7.0);
  // THU in the low half, TVU in the high half, each in hundredths clamped to 16 bits.
  EXPECT_EQ(byX[10005].quality, 25u | (32767u << 16));
  // -400 becomes -40000 hundredths and is clamped to -32767. The cast to 16 bits keeps its sign
  // bits out of the upper half, which holds 1.5 as 150.
  EXPECT_EQ(byX[10030].quality, static_cast<uint16_t>(-32767) | (150u << 16));
  // Empty THU and TVU columns leave the word at zero, and the line is still added.
  EXPECT_EQ(byX[10010].quality, 0u);
  // The soundings do belong to a ping, number 0. A sounding with no ping has -1, as in the export
  // test further down.
  EXPECT_EQ(byX[10005].ping, 0);
}

// THU and TVU as the text gives them, stored in hundredths rounded to the nearest: "0.29" reads
// as 0.28999... and was stored as 28 when cut. The halves are signed 16-bit values, so a
// negative value keeps its sign (-0.01 is the word 65535) and values beyond +-327.67 are clamped.
TEST(ASCIIPointImport, TpuTextIsRoundedToTheNearestHundredth) {
  // Each case holds the text as typed and the two signed hundredths expected from it. For example,
  // 0.996 is 99.6 hundredths and rounds to 100, while 1.234 is 123.4 and rounds to 123.
  const struct {
    const char* name;
    const char* thu;
    const char* tvu;
    int16_t hundredthsH, hundredthsV;
  } cases[] = {
      {"cut below by the binary form", "0.29", "0.57", 29, 57},
      {"zero", "0", "0.000", 0, 0},
      {"nearest up and down", "0.996", "1.234", 100, 123},
      {"below half a hundredth", "0.004", "-0.004", 0, 0},
      {"large", "150.004", "327.67", 15000, 32767},
      {"negative", "-0.29", "-0.01", -29, -1},
      {"beyond the stored type", "327.68", "-1e6", 32767, -32767},
      {"far beyond", "1e300", "-327.675", 32767, -32767},
  };
  CTempFolder folder;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped(ui);
  CZLD model;
  ASSERT_TRUE(model.Create(folder.File("m.zld")));
  std::string text;
  // The eastings step by 10 from 1000, so each case can be found again by its x, whatever order
  // the model returns the soundings in.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    text += std::to_string(1000 + 10 * i) + ",2000,-3," + cases[i].thu + "," + cases[i].tvu + "\n";
  const std::string file = folder.File("tpu.txt");
  Vyk::Test::WriteText(file, text);
  AsciiImportSettings settings;
  settings.files = {file};
  settings.layout = Layout({Field(1, kEasting, kReal), Field(2, kNorthing, kReal), Field(3, kHeight, kReal),
                            Field(4, kTHU, kReal), Field(5, kTVU, kReal)});
  CProgressLines progress;
  ASSERT_EQ(ImportAscii(model, settings, progress), static_cast<int64_t>(std::size(cases)));

  std::map<long, VYK::ZLD2::SZLDSounding> byX;
  VYK::ZLD2::CZLDIterator it(model);
  VYK::ZLD2::SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s)) byX[std::lround(s.x)] = s;
  ASSERT_EQ(byX.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    // Each half passes through uint16_t before it is widened; otherwise the sign of -29 would fill
    // the upper half with ones. The upper half is made 32 bits wide before the shift, so a set top
    // bit does not land in the sign of an int.
    const uint32_t word = static_cast<uint16_t>(c.hundredthsH) | (uint32_t{static_cast<uint16_t>(c.hundredthsV)} << 16);
    // The packing function is tested directly first and then through the file below, which shows
    // whether a wrong word comes from the rounding or from the import.
    EXPECT_EQ(TpeQualityWord(std::stod(c.thu), std::stod(c.tvu)), word);
    const VYK::ZLD2::SZLDSounding& got = byX[static_cast<long>(1000 + 10 * i)];
    EXPECT_EQ(got.quality, word);
    // The values read back are the stored hundredths, not the text: 150.004 returns as 150.00.
    EXPECT_DOUBLE_EQ(got.tpeH, c.hundredthsH / 100.0);
    EXPECT_DOUBLE_EQ(got.tpeV, c.hundredthsV / 100.0);
  }
  // NaN has no nearest hundredth and gives 0. Minus infinity is clamped like any other large
  // value, and -32767 as 16 bits is 0x8001.
  EXPECT_EQ(TpeQualityWord(std::nan(""), -std::numeric_limits<double>::infinity()), 0u | (0x8001u << 16));
}

TEST(ASCIIPointImport, QualityWordsAreaAndGeographicLayouts) {
  CTempFolder folder;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped(ui);
  CZLD model;
  // This model keeps one named quality value for each sounding in the word that otherwise holds
  // THU and TVU.
  ASSERT_TRUE(model.CreateWithQName(folder.File("q.zld"), std::string("Quality")));
  const std::string file = folder.File("geo.txt");
  // The second line converts to (10000, 10000), which lies outside the area below. The lines have
  // four columns for five fields, and the missing THU does not make them fail.
  Vyk::Test::WriteText(file, "52.5,4.25,-3,0.75\n10,10,-1,1\n");
  AsciiImportSettings settings;
  settings.layout = Layout({Field(1, kCategoryLatitude, kLatitude, 14), Field(2, kCategoryLongitude, kLongitude, 14),
                            Field(3, kHeight, kReal), Field(4, kQuality, kReal), Field(5, kTHU, kReal)});
  CDegreesGrid grid;
  settings.conversion = &grid;
  settings.onlyInside = true;
  // The corners are grid coordinates, so a position has to be converted before it is tested. The
  // square spans x 4000 to 5000 and y 52000 to 53000.
  settings.area.AddPoint(4000, 52000);
  settings.area.AddPoint(5000, 52000);
  settings.area.AddPoint(5000, 53000);
  settings.area.AddPoint(4000, 53000);
  CProgressLines progress;
  const sImportFileResult r = ImportAsciiFile(model, file, settings.layout, settings, &progress);
  ASSERT_TRUE(r.read);
  EXPECT_EQ(r.added, 1);
  // A point outside the area is counted as rejected, apart from the lines that cannot be read.
  EXPECT_EQ(r.rejected, 1);
  EXPECT_NE(std::find(progress.lines.begin(), progress.lines.end(), "Rejected point at (10000.0000, 10000.0000)"),
            progress.lines.end());
  // A Q model cannot keep TPU values: the user is told once.
  ASSERT_EQ(ui.Messages().size(), 1u);
  // The THU field of the layout causes this message. It comes once although two lines were read,
  // because it concerns the layout and not a single point.
  EXPECT_EQ(ui.Messages()[0].text, "The ZLD file can't contain horizontal or vertical TPU these fields not be imported");
  VYK::ZLD2::CZLDIterator it(model);
  VYK::ZLD2::SZLDSounding s;
  ASSERT_TRUE(it.First(s));
  // Positions are stored quantised, so they are compared with a tolerance.
  EXPECT_NEAR(s.x, 4250.0, 1e-3);
  EXPECT_NEAR(s.y, 52500.0, 1e-3);
  // The quality is stored as the bit pattern of a float, not as hundredths. 0.75 is exact in a
  // float, so the bits can be compared directly.
  EXPECT_EQ(s.quality, std::bit_cast<uint32_t>(0.75f));
  // Not a text file: not imported.
  Vyk::Test::WriteBytes(folder.File("bin.txt"), {0, 1, 2, 0, 0xFF, 0x00});
  // A null progress pointer is allowed.
  EXPECT_FALSE(ImportAsciiFile(model, folder.File("bin.txt"), settings.layout, settings, nullptr).read);
}

TEST(ASCIIPointExport, ClassesClassificationAndMetadata) {
  EXPECT_EQ(ClassificationText(0x200 | 0x1000 | 0x800), "gs");
  struct { uint16_t flags; const char* text; } letters[] = {
      {0x0, ""}, {0x200, "u"}, {0x200 | 0xC00, "q"}, {0x200 | 0x400, "d"},
      {0x200 | 0x2000 | 0x400, "v"}, {0x200 | 0x2000 | 0x800, "r"}, {0x200 | 0x2000, "x"}};
  // The letter follows from the combination of bits: 0x400 beside 0x200 gives d, but with 0x2000
  // added it gives v. When 0x400 and 0x800 are both set, the result is q.
  for (const auto& c : letters) EXPECT_EQ(ClassificationText(c.flags), c.text) << c.flags;

  CTempFolder folder;
  CZLD model;
  ASSERT_TRUE(model.Create(folder.File("m.zld")));
  // Bit 0 marks a sounding as disabled and 0x200 marks it as a spot sounding. The last value has
  // both, so it appears under kAll and kDisabled but not under kSpotSoundings.
  const uint16_t flags[] = {0, 1, 0x200, 0x200 | 0x1000 | 0x800, 0x201};
  // Each sounding has its own easting, 100 to 104, which identifies it in the expected text.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(model.AddSounding(100.0 + i, 200.0, -1.0 - i, flags[i]));
  // Format type 30 writes no decimals and 31 writes one. An empty classification still takes its
  // column, which is why some expected lines end in a comma.
  const CLayout layout =
      Layout({Field(1, kEasting, kReal, 30), Field(2, kHeight, kReal, 31), Field(3, kSpotClassification, kText, 0)});
  struct { int soundingClass; const char* body; } cases[] = {
      {kEnabled, "100,-1.0,\r\n102,-3.0,u\r\n103,-4.0,gs\r\n"},
      {kAll, "100,-1.0,\r\n101,-2.0,\r\n102,-3.0,u\r\n103,-4.0,gs\r\n104,-5.0,u\r\n"},
      {kDisabled, "101,-2.0,\r\n104,-5.0,u\r\n"},
      {kSpotSoundings, "102,-3.0,u\r\n103,-4.0,gs\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.soundingClass);
    AsciiExportSettings settings;
    settings.layouts = {layout};
    settings.soundingClass = c.soundingClass;
    // The same target is used for each class, so an export has to replace the earlier file rather
    // than add to it; the whole text is compared.
    settings.target = folder.File("out.pts");
    settings.metadata = {{"Vessel", "Boat"}};
    const sExportResult r = ExportAscii(model, settings, nullptr);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(ReadText(settings.target), std::string("#[MetadataBegin]\r\n#[Vessel]Boat\r\n#[MetadataEnd]\r\n") + c.body);
  }
  AsciiExportSettings missing;
  missing.layouts = {layout};
  // Only one layout is given, so index 3 does not exist. The export must find this out before it
  // creates the target, as the last check shows.
  missing.layoutIndex = 3;
  missing.target = folder.File("never.pts");
  const sExportResult r = ExportAscii(model, missing, nullptr);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(missing.target));
}

TEST(ASCIIPointExport, OneCycloneFilePerLineWithFewOpenFiles) {
  CTempFolder folder;
  CZLD model;
  ASSERT_TRUE(model.Create(folder.File("m.zld")));
  // Three line files, two stored under the same name; soundings interleaved between lines.
  const char* names[] = {"C:\\survey\\line1.all", "/data/line:2.all", "other/line1.all"};
  // A sounding is traced to its line through its ping, so each line file needs a system, a
  // transducer and a ping of its own. The ping time, 1000 plus the line's index, later shows that
  // the points reached the right file.
  int pings[3];
  for (int l = 0; l < 3; ++l) {
    const int lf = model.AddLineFile(names[l], names[l], "p", "", "");
    const int sys = model.AddSystem(lf, l, 0, 0.0, "s");
    const int tr = model.AddTransducer(sys, 1, 1, 0, 0, 0);
    pings[l] = model.AddPing(sys, tr, 0, 0, 1000.0 + l, 0, 0, 0);
  }
  // Neighbouring soundings belong to different lines. With one file open at a time, the export has
  // to close and reopen files at each step without losing what they already hold. Each line ends
  // up with ten points.
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(model.AddSounding(i, 0, -1, nullptr, pings[i % 3], 0, 0, 0));
  ASSERT_TRUE(model.AddSounding(50, 0, -1, nullptr, -1, 0, 0, 0));  // no line: skipped
  AsciiExportSettings settings;
  // Header 3 puts a point count on the first line of each file.
  settings.layouts = {Layout({Field(1, kEasting, kReal, 30), Field(2, kCategoryTime, kTime, 103)}, 3)};
  settings.filePerLine = true;
  // With one file for each line, the target is a folder and the file names come from the line
  // names.
  settings.target = folder.Path().string();
  settings.maxOpenFiles = 1;
  const sExportResult r = ExportAscii(model, settings, nullptr);
  ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
  // 31 soundings were added, and the one without a ping is not counted.
  EXPECT_EQ(r.written, 30);
  ASSERT_EQ(r.files.size(), 3u);
  const std::string one = ReadText(folder.File("line1.pts"));
  // The count is padded to 20 characters and ends in "\r\n", 22 in all, so the first point starts
  // at offset 22 however many digits the count has.
  EXPECT_EQ(one.substr(0, 22), "10                  \r\n");
  EXPECT_EQ(one.substr(22, 11), "0,1000.00\r\n");
  // The colon cannot stay in a file name and becomes an underscore: "line:2.all" gives line_2.pts.
  EXPECT_EQ(ReadText(folder.File("line_2.pts")).substr(0, 22), "10                  \r\n");
  // Both "C:\survey\line1.all" and "other/line1.all" reduce to line1, so the later one gets the
  // suffix _2. Its first point is i = 2, with ping time 1002.
  EXPECT_EQ(ReadText(folder.File("line1_2.pts")).substr(22, 11), "2,1002.00\r\n");
}

// A survey exported through a comma layout with NMEA latitude and longitude (each followed by its
// hemisphere letter as a field of its own) imports again with every position and height.
TEST(ASCIIPointExport, NmeaCommaLayoutImportsBackEverySounding) {
  CTempFolder folder;
  CZLD source;
  ASSERT_TRUE(source.Create(folder.File("source.zld")));
  // Grid metres are thousandths of degrees: the four hemispheres, below one degree, and far out.
  const double positions[][3] = {{4250.0, 52500.0, -3.5},  {-4250.0, -52500.0, -12.25}, {500.0, -250.0, -1.0},
                                 {-179500.0, 89990.0, -7.0}, {123456.789, -45678.9, -0.5}};
  for (const auto& p : positions) ASSERT_TRUE(source.AddSounding(p[0], p[1], p[2], 0));
  CDegreesGrid grid;
  AsciiExportSettings out;
  out.layouts = {Layout({Field(1, kCategoryLatitude, kLatitude, 11), Field(2, kCategoryLongitude, kLongitude, 11),
                         Field(3, kHeight, kReal, 33)})};
  out.conversion = &grid;
  out.target = folder.File("nmea.pts");
  const sExportResult written = ExportAscii(source, out, nullptr);
  ASSERT_TRUE(written.ok) << (written.errors.empty() ? "" : written.errors[0]);
  ASSERT_EQ(written.written, 5);
  // Latitude -52.5 is 52 degrees and 30 minutes, written as 5230 with S. Longitude -4.25 is 4
  // degrees and 15 minutes, written as 00415 with W, because longitude degrees take three digits.
  EXPECT_NE(ReadText(out.target).find("5230.0000000,S,00415.0000000,W,-12.250\r\n"), std::string::npos)
      << ReadText(out.target);

  CZLD target;
  ASSERT_TRUE(target.Create(folder.File("target.zld")));
  AsciiImportSettings in;
  // The layout has three fields but each line has five columns, since both angles bring a letter
  // of their own. The import must count the letters, or the height would be read from the wrong
  // column.
  in.layout = out.layouts[0];
  in.conversion = &grid;
  const sImportFileResult r = ImportAsciiFile(target, out.target, in.layout, in, nullptr);
  ASSERT_TRUE(r.read) << r.error;
  EXPECT_EQ(r.failedLines, 0);
  ASSERT_EQ(r.added, 5);
  std::vector<std::array<double, 3>> read;
  VYK::ZLD2::CZLDIterator it(target);
  VYK::ZLD2::SZLDSounding s;
  for (bool more = it.First(s); more; more = it.Next(s)) read.push_back({s.x, s.y, s.height});
  ASSERT_EQ(read.size(), 5u);
  for (const auto& p : positions) {
    SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
    // The model need not return the soundings in the order they were added, so each one is looked
    // up by position and not by index.
    const auto match = std::find_if(read.begin(), read.end(), [&](const std::array<double, 3>& q) {
      return std::fabs(q[0] - p[0]) < 1e-3 && std::fabs(q[1] - p[1]) < 1e-3;  // minutes to 7 decimals
    });
    // This must stop the test on a miss, because the next line dereferences the iterator.
    ASSERT_NE(match, read.end());
    EXPECT_NEAR((*match)[2], p[2], 1e-3);
  }
}

namespace {

// A WGS 84 / UTM 31N survey database header, laid out as the database stores it.
void MakeUtmHeader(Vyk::CHdrList& header) {
  // The records are filled by byte offset, so the offsets and the record length are the format
  // itself. Bytes that are not set stay zero.
  std::vector<uint8_t> datum(72, 0);
  Vyk::LE::Put<int32_t>(&datum[0], 1);
  std::memcpy(&datum[23], "WGS 84", 6);
  Vyk::LE::Put<double>(&datum[48], 1.0);
  Vyk::LE::Put<double>(&datum[56], 6378137.0);
  // This is the inverse flattening of WGS 84, and the value before it is the semi-major axis in
  // metres.
  Vyk::LE::Put<double>(&datum[64], 298.257223563);
  header.AddRecord(13, 72, datum.data(), -1);
  std::vector<uint8_t> projection(80, 0);
  Vyk::LE::Put<int32_t>(&projection[0], 1);
  header.AddRecord(16, 80, projection.data(), -1);
  std::vector<uint8_t> parameters(64, 0);
  parameters[16] = 'N';
  // UTM zone 31 has its central meridian at 3 degrees east. With the false easting of 500000
  // below, longitude 3 must come out at x = 500000, which the test that uses this header relies
  // on.
  Vyk::LE::Put<int32_t>(&parameters[20], 3);
  parameters[32] = 'E';
  Vyk::LE::Put<double>(&parameters[48], 500000.0);
  Vyk::LE::Put<double>(&parameters[56], 0.9996);
  header.AddRecord(17, 64, parameters.data(), -1);
}

}  // namespace

// Latitudes and longitudes land at the grid positions PROJ gives (cct +proj=utm +zone=31
// +ellps=WGS84), through the survey's chart-datum transforms; a point the configuration cannot
// take counts as a failed line.
TEST(ASCIIPointImport, GeographicFileIntoAUtmSurveyThroughTheChartDatum) {
  CTempFolder folder;
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scoped(ui);
  CChartDatumTransformSet transforms;
  // This conversion is built before a chart datum is set. It must report that it is not ready and
  // return false rather than deliver a position.
  Vyk::Format::CChartDatumPositionConversion unready(transforms.Get(0), transforms.Get(3));
  EXPECT_FALSE(unready.IsReady());
  double x = 0, y = 0;
  EXPECT_FALSE(unready.GeographicToGrid(52, 3, x, y));
  Vyk::CHdrList header;
  MakeUtmHeader(header);
  // The datum has to be set before the conversion used for the import is built from the same
  // transforms.
  transforms.SetChartDatum(header, "utm31.db");
  Vyk::Format::CChartDatumPositionConversion conversion(transforms.Get(0), transforms.Get(3));
  ASSERT_TRUE(conversion.IsReady());

  CZLD model;
  ASSERT_TRUE(model.Create(folder.File("utm.zld")));
  const std::string file = folder.File("wgs84.txt");
  // The first point lies on the central meridian, the second west and the third east of it, so
  // their eastings fall at, below and above 500000. The last latitude is beyond 90 degrees.
  Vyk::Test::WriteText(file, "52,3,-10\n51.75,2.5,-11\n53.125,4.25,-12\n95,3,-13\n");
  AsciiImportSettings settings;
  settings.layout = Layout({Field(1, kCategoryLatitude, kLatitude, 14), Field(2, kCategoryLongitude, kLongitude, 14),
                            Field(3, kHeight, kReal)});
  settings.conversion = &conversion;
  const sImportFileResult r = ImportAsciiFile(model, file, settings.layout, settings, nullptr);
  ASSERT_TRUE(r.read);
  EXPECT_EQ(r.added, 3);
  EXPECT_EQ(r.failedLines, 1);  // latitude 95
  // Lines are counted from one, so the fourth line is reported as 4.
  EXPECT_EQ(r.firstFailedLine, 4);
  const double expected[][3] = {{500000.0000, 5761038.2126, -10},
                                {465483.9487, 5733351.3687, -11},
                                {583643.6336, 5886905.8237, -12}};
  VYK::ZLD2::CZLDIterator it(model);
  VYK::ZLD2::SZLDSounding s;
  int n = 0;
  for (bool more = it.First(s); more; more = it.Next(s)) {
    bool found = false;
    // A sounding may match any of the expected rows, so the order in which the model returns them
    // does not matter.
    for (const auto& e : expected)
      if (std::fabs(s.x - e[0]) < 0.001 && std::fabs(s.y - e[1]) < 0.001 && std::fabs(s.height - e[2]) < 1e-6)
        found = true;
    EXPECT_TRUE(found) << s.x << " " << s.y;
    ++n;
  }
  // The count shows that the point at latitude 95 was not stored under some other position.
  EXPECT_EQ(n, 3);
  double latitude = 0, longitude = 0;
  // The opposite direction is checked as well: the first grid position has to lead back to
  // latitude 52 and longitude 3.
  ASSERT_TRUE(conversion.GridToGeographic(500000.0, 5761038.2126, latitude, longitude));
  EXPECT_NEAR(latitude, 52, 1e-8);
  EXPECT_NEAR(longitude, 3, 1e-8);
}

// A sounding without a geographic position is left out of a latitude and longitude export, and
// the export says so rather than writing a position it does not have.
TEST(ASCIIPointExport, SoundingsWithoutAGeographicPositionAreLeftOutAndReported) {
  CTempFolder folder;
  CZLD model;
  ASSERT_TRUE(model.Create(folder.File("m.zld")));
  const int lf = model.AddLineFile("l", "l", "p", "", "");
  const int sys = model.AddSystem(lf, 0, 0, 0.0, "s");
  const int tr = model.AddTransducer(sys, 1, 1, 0, 0, 0);
  const int ping = model.AddPing(sys, tr, 0, 0, 0.0, 0, 0, 0);
  // The eastings are 0, 1000, 2000 and 3000. Only the last is beyond the limit of the conversion
  // below.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(model.AddSounding(1000.0 * i, 2000.0, -1, nullptr, ping, 0, 0, 0));
  // Converts only eastings below 2500.
  class CPartial : public Vyk::Format::IPositionConversion {
   public:
    // The export needs only the opposite direction, so this one simply refuses.
    bool GeographicToGrid(double, double, double&, double&) override { return false; }
    bool GridToGeographic(double x, double y, double& latitude, double& longitude) override {
      latitude = y / 1000.0;
      longitude = x / 1000.0;
      // Latitude and longitude are filled in even when the result is false, so the export has to
      // go by the return value and not by whether the outputs changed.
      return x < 2500.0;
    }
  } partial;
  AsciiExportSettings settings;
  settings.layouts = {Layout({Field(1, kCategoryLatitude, kLatitude, 14), Field(2, kCategoryLongitude, kLongitude, 14)})};
  settings.conversion = &partial;
  settings.target = folder.File("out.txt");
  const sExportResult r = ExportAscii(model, settings, nullptr);
  // The result is not ok although three points were written: ok means that nothing was left out,
  // and a caller has to read written and errors for the rest.
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.written, 3);
  // Left-out soundings are gathered into one message with their number, not reported one by one.
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0],
            "1 sounding(s) have no geographic position in the survey's geodetic configuration and were left out.");
}

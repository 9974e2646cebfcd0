// The geoid and level model catalogue: look-ups by number, the order rule of the fields, the
// file-name rule, the extents of model files, the writers (golden text), the lists and the
// problem report, and the shipped catalogue through DutchGridTrans.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "GeoidCatalogue.h"
#include "GeoidInfo.h"
#include "GeoidModel.h"
#include "GeoidTestSupport.h"
#include "Markup.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "UserInterface.h"

using namespace Vyk::Geoid;
using Vyk::Geoid::Test::CBytes;
using Vyk::Geoid::Test::CDataFolder;
using Vyk::Geoid::Test::Entry;

namespace {

// Child elements shared by several entries. Their order matters: the reader moves forward through
// an entry and does not go back, as FieldsAreReadInFileOrderOnly shows, so Factor, Offset and
// StDev have to stay at the end.
const char* kGridChildren =
    "<GeoidName>Grid</GeoidName><DatumName>Grid datum</DatumName><ShortName>G</ShortName>"
    "<CalcOption>bilinear</CalcOption><GeoidFile>grid.bin</GeoidFile><FileOption>lldlld</FileOption>"
    "<Mask>-999</Mask><Factor>2.5</Factor><Offset>0.5</Offset><StDev>0.03</StDev>";

TEST(GeoidCatalogue, DisabledGeoidIsNotFoundButDisabledLevelIs) {
  // CGeoidInfo takes a number and no path, so the data folder has to be in place before an entry
  // is looked up.
  CDataFolder data;
  data.Catalogue(Entry("GeoidModel", 5, "disabled", kGridChildren) + Entry("GeoidModel", 6, "enabled", kGridChildren) +
                 Entry("LevelModel", 1005, "disabled", kGridChildren) + Entry("LevelModel", 1006, "bogus", kGridChildren));
  // An id of 0 is the "not found" answer. Geoid 5 is written in the catalogue, but its disabled
  // status hides it as if it were absent.
  EXPECT_EQ(CGeoidInfo(5).id, 0);
  const CGeoidInfo six(6);
  EXPECT_EQ(six.id, 6);
  EXPECT_EQ(six.status, StatusEnabled);
  EXPECT_EQ(six.CalcOption, CalcBilinear);
  EXPECT_DOUBLE_EQ(six.Factor, 2.5);
  EXPECT_DOUBLE_EQ(six.Offset, 0.5);
  EXPECT_EQ(six.GeoidFile, data.Geoid("grid.bin"));
  const CGeoidInfo level(1005);
  // A disabled level keeps its id, so for levels a non-zero id does not mean the model may be
  // used; the status has to be checked as well.
  EXPECT_EQ(level.id, 1005);
  EXPECT_EQ(level.status, StatusDisabled);
  EXPECT_EQ(CGeoidInfo(1006).status, StatusInvalid);
  // Reserved and out-of-range numbers are never found.
  for (int number : {999, 1999, 2000, 7})
    EXPECT_EQ(CGeoidInfo(number).id, 0) << number;
}

TEST(GeoidCatalogue, FieldsAreReadInFileOrderOnly) {
  CDataFolder data;
  // FileUnit stands before FileOption: FileOption is looked for first and found behind it, so
  // FileUnit is then not seen and keeps its reset value; what follows is read.
  data.Catalogue(Entry("GeoidModel", 7, "fixed",
                       "<GeoidName>Odd</GeoidName><FileUnit>seconds</FileUnit><FileOption>ngs</FileOption>"
                       "<FileType>BINARY</FileType><FileDatum>etrs89</FileDatum><Mask>abc</Mask>"));
  const CGeoidInfo info(7);
  ASSERT_EQ(info.id, 7);
  EXPECT_EQ(info.FileOption, KindNgs);
  // -1 tells "not read" apart from a real unit. The entry does contain a FileUnit element, so this
  // pins the forward-only search rather than the handling of a missing element.
  EXPECT_EQ(info.FileUnit, -1);
  EXPECT_EQ(info.FileType, StorageBinary);
  // The datum is written in lower case here and still recognised, and ETRS89 is folded into the
  // GRS80 datum value.
  EXPECT_EQ(info.FileDatum, DatumGRS80);
  EXPECT_EQ(info.Mask, 0.0);  // not a number
  EXPECT_EQ(info.DatumName, "Undefined or Horizontal Datum");  // missing: the reset value
}

TEST(GeoidCatalogue, MissingCatalogueFailsEveryLookUp) {
  CDataFolder data;
  EXPECT_EQ(CGeoidInfo(2).id, 0);
  // An empty argument still writes a well-formed catalogue, with its root and markers but no
  // entries. That makes this a different case from the absent file above.
  data.Catalogue("");
  EXPECT_EQ(CGeoidInfo(2).id, 0);
  // Entry 2 is present with a valid status, but its element and the root are never closed. The
  // look-up must reject the whole document rather than use what stands before the break.
  Vyk::Test::WriteText(data.Geoid("GEOIDMODELS.xml"), "<GEOIDMODELS><GeoidModel id=\"2\" status=\"fixed\">");
  EXPECT_EQ(CGeoidInfo(2).id, 0);
}

TEST(GeoidCatalogue, PackedModelValues) {
  // The level number sits above the low 16 bits and the geoid number in them: 1010 * 65536 + 5 =
  // 66191365. Dividing by 65536 gives 1010 and the remainder is 5.
  const int packed = 1010 * 65536 + 5;
  EXPECT_EQ(GeoidNumberOf(packed), 5);
  EXPECT_EQ(LevelNumberOf(packed), 1010);
  EXPECT_EQ(PackModelNumbers(5, 1010), packed);
  // A plain geoid number carries no level, and the answer is then 1000, not 0. A plain level
  // number such as 1500 comes back unchanged.
  EXPECT_EQ(LevelNumberOf(999), 1000);
  EXPECT_EQ(LevelNumberOf(1500), 1500);
  EXPECT_EQ(GeoidNumberOf(12), 12);

  CDataFolder data;
  data.Catalogue(Entry("GeoidModel", 5, "enabled", "<CalcOption>manual</CalcOption><Offset>1</Offset>") +
                 Entry("LevelModel", 1010, "enabled", "<CalcOption>manual</CalcOption><Offset>2</Offset>"));
  // The second argument picks the half of the packed value that is used: 0 takes geoid 5, 1 takes
  // level 1010. The same packed number can therefore be handed to both models.
  CGeoidModel geoid(packed, 0, -1, {}, 0, 0, 1);
  EXPECT_EQ(geoid.Number(), 5);
  EXPECT_EQ(geoid.ModelClass(), 0);
  CGeoidModel level(packed, 1, -1, {}, 0, 0, 1);
  EXPECT_EQ(level.Number(), 1010);
  EXPECT_EQ(level.ModelClass(), 1);
  // A manual model has no grid, so its Offset is the model height at any position. The height
  // passed in is subtracted: 2 - 0.5 = 1.5.
  EXPECT_DOUBLE_EQ(level.GetHeight(0, 0, 0.5), 1.5);
}

TEST(GeoidCatalogue, FileNameRule) {
  CDataFolder data;
  EXPECT_EQ(MakeGeoidModelPath(""), "");
  // A name ending in .dll, in either case, is returned exactly as written, even with a folder in
  // front. Other names are placed in the geoid data folder.
  EXPECT_EQ(MakeGeoidModelPath("GeoidDutch.DLL"), "GeoidDutch.DLL");
  EXPECT_EQ(MakeGeoidModelPath("C:\\Libs\\x.dll"), "C:\\Libs\\x.dll");
  EXPECT_EQ(MakeGeoidModelPath("nl.bin"), data.Geoid("nl.bin"));
  // A leading backslash does not make the path absolute; it is dropped. Backslashes further on
  // become forward slashes, as the next check shows.
  EXPECT_EQ(MakeGeoidModelPath("\\nl.bin"), data.Geoid("nl.bin"));
  EXPECT_EQ(MakeGeoidModelPath("sub\\nl.bin"), data.Geoid("sub/nl.bin"));
  // The file has to exist before the call. When one is found whose name differs only in case, the
  // spelling on disk wins; without such a file the name is kept as given, as with nl.bin above.
  Vyk::Test::WriteText(data.Geoid("NLGEO.Bin"), "x");
  EXPECT_EQ(MakeGeoidModelPath("nlgeo.bin"), data.Geoid("NLGEO.Bin"));
  EXPECT_EQ(LibraryFileNamePart("C:\\Program Files\\VYK\\GeoidDutch.dll"), "GeoidDutch.dll");
  // The dot in the folder b.c must not be taken for the start of the extension, so the folder has
  // to be cut off before the extension is.
  EXPECT_EQ(GetFileTitleFromPath("C:\\a\\b.c\\model.grd", true), "model");
  EXPECT_EQ(GetFileTitleFromPath("model", true), "model");
}

TEST(GeoidCatalogue, KeysReadAsWritten) {
  // Numbers 4 to 9 and 27 to 29 are left out of the round trip. A new kind belongs in this list,
  // so that its written key is proved to read back as the same number.
  for (int kind : {0, 1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 30, 31, 32, 33, 34, 35})
    EXPECT_EQ(KindFromKey(KindKey(kind)), kind) << kind;
  for (int option : {0, 1, 10, 11, 12, 13, 30, 31}) EXPECT_EQ(CalcOptionFromKey(CalcOptionKey(option)), option);
  // Several words may read as one value, so reading is not the exact reverse of writing. NAD83
  // reads as DatumGRS80, for example, and that value is written back as GRS80.
  EXPECT_EQ(CalcOptionFromKey("DTM"), CalcProject);
  EXPECT_EQ(KindFromKey("DLL"), KindGeoLibrary);
  EXPECT_EQ(KindFromKey("ostn02"), KindOSTN02);
  // An option number without a key of its own is written as "manual", so a writer still gets a
  // usable string.
  EXPECT_STREQ(CalcOptionKey(77), "manual");
  EXPECT_EQ(StatusFromKey(""), StatusInvalid);
  EXPECT_EQ(DatumFromKey("NAD83"), DatumGRS80);
  EXPECT_EQ(DatumFromKey("ITRF"), DatumWGS84);
  EXPECT_STREQ(DatumKey(DatumGRS80), "GRS80");
  // The second argument can overrule the datum: with 1 the answer turns to false for a datum that
  // gives true with 0.
  EXPECT_TRUE(IsGlobalDatum(DatumGRS80, 0));
  EXPECT_FALSE(IsGlobalDatum(DatumGRS80, 1));
  EXPECT_TRUE(IsGrs80Datum(DatumWGS84, 0));
  EXPECT_FALSE(IsGrs80Datum(DatumWGS84, 1));
}

// ---- Extents of model files ----

struct sExtentsCase {
  const char* name;
  const char* option;
  CBytes file;
  // What ReadExtents returns: 1 or 0. The value 1 alone does not prove that a header was read; see
  // the short lldlld case, which also returns 1.
  int result;
  // Minimum, maximum and step of the first axis, then the same for the second. The first axis is
  // latitude for geographic files and easting for eednnd, whatever order the file itself uses.
  std::array<double, 6> extents;
  // Node counts along the two axes, (maximum - minimum) / step + 1. They stay at -999 when no
  // geometry was read.
  int nodesFirst, nodesSecond;
};

// Builds the 56-byte header of a Surfer 6 binary grid without node values, which is enough for
// reading extents. The x count and range come before y, so the reader has to swap them to put
// latitude first.
CBytes Surfer(int16_t nx, int16_t ny) {
  CBytes b;
  b.Text("DSBB").Put<int16_t>(nx).Put<int16_t>(ny).Put(3.0).Put(7.0).Put(50.0).Put(54.0).Put(0.0).Put(0.0);
  return b;
}

TEST(GeoidCatalogue, ExtentsOfModelFiles) {
  std::vector<sExtentsCase> cases;
  // Header values in arc-seconds are divided by 3600: 180000 / 3600 = 50, 180 / 3600 = 0.05 and
  // 300 / 3600 = 1/12. The counts follow as 4 / 0.05 + 1 = 81 and 5 * 12 + 1 = 61.
  cases.push_back({"lldlld in arc-seconds", "lldlld",
                   CBytes().Put(180000.0f).Put(194400.0f).Put(180.0f).Put(10800.0f).Put(28800.0f).Put(300.0f), 1,
                   {50, 54, 0.05, 3, 8, 1.0 / 12}, 81, 61});
  cases.push_back({"lllldd order", "lllldd",
                   CBytes().Put(180000.0f).Put(194400.0f).Put(10800.0f).Put(28800.0f).Put(180.0f).Put(300.0f), 1,
                   {50, 54, 0.05, 3, 8, 1.0 / 12}, 81, 61});
  cases.push_back({"eednnd unscaled", "eednnd",
                   CBytes().Put(1000.0f).Put(2000.0f).Put(100.0f).Put(5000.0f).Put(5500.0f).Put(50.0f), 1,
                   {1000, 2000, 100, 5000, 5500, 50}, 11, 11});
  // An ngs header holds a start, a step and a count but no maximum, which is derived: 40 + (5 - 1)
  // * 0.5 = 42 and 350 + (9 - 1) * 0.25 = 352.
  cases.push_back({"ngs", "ngs", CBytes().Put(40.0).Put(350.0).Put(0.5).Put(0.25).Put<int32_t>(5).Put<int32_t>(9).Put<int32_t>(1),
                   1, {40, 42, 0.5, 350, 352, 0.25}, 5, 9});
  cases.push_back({"ngs of kind 0", "ngs", CBytes().Put(40.0).Put(350.0).Put(0.5).Put(0.25).Put<int32_t>(5).Put<int32_t>(9).Put<int32_t>(0),
                   0, {-90, 90, 0, -180, 180, 0}, -999, -999});
  // The file starts with a record length in bytes: 34560 / 4 = 8640 values over 360 degrees, so
  // 1/24 degree. The column at 360 repeats the one at 0, giving 8641, and the rows number 180 * 24
  // + 1 = 4321.
  cases.push_back({"nga of 8640 values", "nga", CBytes().Put<uint32_t>(34560), 1, {-90, 90, 360.0 / 8640, 0, 360, 360.0 / 8640},
                   4321, 8641});
  cases.push_back({"nga of another length", "nga", CBytes().Put<uint32_t>(34564), 0, {-90, 90, 0, -180, 180, 0}, -999, -999});
  cases.push_back({"dsbb", "dsbb", Surfer(5, 9), 1, {50, 54, 0.5, 3, 7, 1}, 9, 5});
  // The step is the range divided by the count less one, so a single column would mean a division
  // by zero. The header is refused and the extents keep their reset values.
  cases.push_back({"dsbb with one column", "dsbb", Surfer(1, 9), 0, {-90, 90, 0, -180, 180, 0}, -999, -999});
  cases.push_back({"short lldlld keeps the extents", "lldlld", CBytes().Put(1.0f), 1, {-90, 90, 0, -180, 180, 0}, -999, -999});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so that the model.bin and the catalogue of one case cannot be
    // picked up by the next.
    CDataFolder data;
    c.file.Write(data.Geoid("model.bin"));
    data.Catalogue(Entry("GeoidModel", 9, "fixed",
                         std::string("<GeoidFile>model.bin</GeoidFile><FileOption>") + c.option + "</FileOption>"));
    CGeoidInfo info(9);
    ASSERT_EQ(info.id, 9);
    EXPECT_EQ(info.ReadExtents(), c.result);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(info.extents[k], c.extents[k], 1e-9) << k;
    EXPECT_EQ(info.nodesFirst, c.nodesFirst);
    EXPECT_EQ(info.nodesSecond, c.nodesSecond);
  }
}

// ---- Usability ----

TEST(GeoidCatalogue, MissingFilesAndLibrariesMakeEntriesInvalid) {
  CDataFolder data;
  Vyk::Test::WriteText(data.Geoid("here.bin"), "x");
  data.Catalogue(Entry("GeoidModel", 10, "enabled", "<GeoidFile>here.bin</GeoidFile>") +
                 Entry("GeoidModel", 11, "enabled", "<GeoidFile>gone.bin</GeoidFile>") +
                 Entry("GeoidModel", 12, "enabled", "<GeoidFile>C:\\Windows\\GeoidDutch.dll</GeoidFile>") +
                 Entry("GeoidModel", 13, "enabled", "<GeoidFile>NoSuchLibrary.dll</GeoidFile>") +
                 Entry("LevelModel", 1001, "disabled", ""));
  CGeoidInfo here(10), gone(11), library(12), noLibrary(13), level(1001);
  EXPECT_TRUE(here.IsUsable());
  EXPECT_FALSE(gone.IsUsable());
  // The catalogue says "enabled", yet the entry reports StatusInvalid because its file is absent.
  // The status of an entry is thus not simply the word in the catalogue.
  EXPECT_EQ(gone.status, StatusInvalid);
  // A library is looked for in the program's folder by its file name, whatever folder the
  // catalogue writes.
  EXPECT_TRUE(library.IsUsable());
  EXPECT_FALSE(noLibrary.IsUsable());
  EXPECT_FALSE(level.IsUsable());

  // Without the last flag the list also keeps entries that cannot be used. Geoids() still counts
  // 10 to 13, and IsUsable tells them apart by number.
  CGeoidList all(ListBoth, 0, -1, false);
  EXPECT_EQ(all.Geoids().size(), 4u);
  CGeoidList usable(ListBoth, 0, -1, true);
  std::vector<int> numbers;
  // -1 ends a walk. Entries 11 and 13 drop out because a file or library is missing, and level
  // 1001 because it is disabled.
  for (int n = usable.First(); n != -1; n = usable.Next()) numbers.push_back(n);
  EXPECT_EQ(numbers, (std::vector<int>{10, 12}));
  EXPECT_TRUE(all.IsUsable(10));
  EXPECT_FALSE(all.IsUsable(11));
  // A number that is not in the list answers false rather than failing.
  EXPECT_FALSE(all.IsUsable(999));
}

TEST(GeoidCatalogue, ListsWalkAndFill) {
  CDataFolder data;
  data.Catalogue(Entry("GeoidModel", 2, "fixed", "<DatumName>Two long</DatumName><ShortName>Two</ShortName>") +
                 Entry("GeoidModel", 3, "fixed", "<ShortName>Three</ShortName>") +
                 Entry("GeoidModel", 20, "enabled", "<ShortName>Twenty</ShortName>") +
                 Entry("LevelModel", 1001, "enabled", "<ShortName>Level</ShortName>") +
                 Entry("LevelModel", 1002, "enabled", "<ShortName>Level 2</ShortName>"));
  // A generic lambda, because both CGeoidList and CGeoidMap are walked with it. The list is taken
  // by non-const reference, as First and Next move a position inside it.
  const auto walk = [](auto& list) {
    std::vector<int> numbers;
    for (int n = list.First(); n != -1; n = list.Next()) numbers.push_back(n);
    return numbers;
  };
  CGeoidList geoids(ListGeoids, 0);
  EXPECT_EQ(walk(geoids), (std::vector<int>{2, 3, 20}));
  CGeoidList skipOne(ListGeoids, 1);
  EXPECT_EQ(walk(skipOne), (std::vector<int>{3, 20}));
  // The second argument is not a plain lower limit. With both classes listed, 1001 leaves out
  // geoids 2 and 3 and level 1001, but keeps geoid 20.
  CGeoidList skipTwo(ListBoth, 1001);
  EXPECT_EQ(walk(skipTwo), (std::vector<int>{20, 1002}));
  // A map holds the fixed models plus the selected one. Geoid 20 is merely enabled, so it shows up
  // while it is selected and disappears with a selection of 0.
  CGeoidMap selected(ListGeoids, 0, 20);
  EXPECT_EQ(walk(selected), (std::vector<int>{2, 3, 20}));
  CGeoidMap fixedOnly(ListGeoids, 0, 0);
  EXPECT_EQ(walk(fixedOnly), (std::vector<int>{2, 3}));

  // Stands in for a list control and records each text with its number, so that the fill functions
  // can be checked without a window.
  struct CItems : IGeoidItemList {
    void AddItem(const std::string& text, int data) override { items.emplace_back(text, data); }
    int GetCount() const override { return static_cast<int>(items.size()); }
    std::vector<std::pair<std::string, int>> items;
  };
  CItems longList, shortList, none;
  // The last argument chooses the text: true shows DatumName, false shows ShortName.
  EXPECT_TRUE(FillGeoidModelList(longList, geoids, true));
  EXPECT_EQ(longList.items[0], (std::pair<std::string, int>{"Two long", 2}));
  EXPECT_EQ(longList.items[1].first, "Undefined or Horizontal Datum");  // no DatumName: the reset text
  EXPECT_TRUE(FillHeightModelList(shortList, CGeoidList(ListBoth), false));
  EXPECT_EQ(shortList.GetCount(), 5);
  EXPECT_EQ(shortList.items[4], (std::pair<std::string, int>{"Level 2", 1002}));

  // This second folder takes over from the first while both are alive, so the lists made from here
  // on see an empty catalogue.
  CDataFolder empty;
  empty.Catalogue("");
  EXPECT_TRUE(FillLevelModelList(none, CGeoidList(ListLevels), true));
  // An empty result still puts one line in the list, and the fill function returns true. Callers
  // have to recognise the -1 and not take it for a model number.
  EXPECT_EQ(none.items.at(0), (std::pair<std::string, int>{"No height level model available", -1}));
  CItems files, noFiles;
  Vyk::Test::WriteText(empty.Geoid("b.GRD"), "x");
  Vyk::Test::WriteText(empty.Geoid("a.grd"), "x");
  // The extension is matched without regard to case, so b.GRD is included, and the names come out
  // sorted although b.GRD was created first.
  EXPECT_TRUE(FillModelFileList(files, {"grd"}, true));
  EXPECT_EQ(files.GetCount(), 2);
  EXPECT_EQ(files.items[0].first, "a.grd");
  EXPECT_TRUE(FillModelFileList(noFiles, {"bin"}, false));
  EXPECT_EQ(noFiles.items.at(0), (std::pair<std::string, int>{"No Files Found", -1}));
}

// ---- Writers ----

CGeoidInfo UserEntry(int id) {
  CGeoidInfo e;
  e.id = id;
  e.GeoidName = "Port";
  e.DatumName = "Port datum";
  e.ShortName = "Port";
  e.CalcOption = CalcBilinear;
  // The entry holds a full path that depends on the current data folder, so a CDataFolder must
  // exist before this function is called. The writer reduces the path to port.bin again.
  e.GeoidFile = MakeGeoidModelPath("port.bin");
  e.FileOption = KindLLDLLD;
  e.FileUnit = UnitDegrees;
  e.FileType = StorageBinary;
  e.FileDatum = DatumWGS84;
  e.DataOption = KindLLH;
  e.DataUnit = UnitDegrees;
  e.DataType = StorageText;
  e.Offset = 0.25;
  e.StDev = 0.05;
  return e;
}

TEST(GeoidCatalogue, UserModelGoesInFrontOfItsMarker) {
  CDataFolder data;
  const std::string before = CDataFolder::CatalogueText("");
  std::string text = before;
  // 250 is outside the numbers accepted for user models. The refusal must leave the text
  // untouched, because the same string is used for the accepted entry below.
  EXPECT_EQ(UserEntry(250).InsertIntoCatalogueText(text), 0);
  EXPECT_EQ(text, before);
  EXPECT_EQ(UserEntry(150).InsertIntoCatalogueText(text), 1);
  // The entry lands directly before the GEOID_LINES marker, so later entries keep finding it.
  // Empty fields are written as empty elements, numbers get three decimals, and the children stand
  // in the order in which the reader looks for them.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GEOIDMODELS version=\"1.0\" date=\"2026-12-18\">\n"
      "\t<!-- User created model \"Port\" -->\n"
      "\t<GeoidModel id=\"150\" status=\"enabled\">\n"
      "\t\t<GeoidName>Port</GeoidName>\n"
      "\t\t<DatumName>Port datum</DatumName>\n"
      "\t\t<ShortName>Port</ShortName>\n"
      "\t\t<CalcOption>bilinear</CalcOption>\n"
      "\t\t<CalcFunction></CalcFunction>\n"
      "\t\t<MinMaxFunction></MinMaxFunction>\n"
      "\t\t<GeoidFile>port.bin</GeoidFile>\n"
      "\t\t<FileOption>lldlld</FileOption>\n"
      "\t\t<FileUnit>degrees</FileUnit>\n"
      "\t\t<FileType>binary</FileType>\n"
      "\t\t<FileDatum>WGS84</FileDatum>\n"
      "\t\t<GeoidData></GeoidData>\n"
      "\t\t<DataOption>llh</DataOption>\n"
      "\t\t<DataUnit>degrees</DataUnit>\n"
      "\t\t<DataType>text</DataType>\n"
      "\t\t<DataDatum></DataDatum>\n"
      "\t\t<Download></Download>\n"
      "\t\t<Property></Property>\n"
      "\t\t<Reference></Reference>\n"
      "\t\t<Mask>-999.000</Mask>\n"
      "\t\t<Factor>1.000</Factor>\n"
      "\t\t<Offset>0.250</Offset>\n"
      "\t\t<StDev>0.050</StDev>\n"
      "\t</GeoidModel>\n"
      "\t<!-- GEOID_LINES = 900 -->\n\t<!-- LEVEL_LINES = 1900 -->\n</GEOIDMODELS>\n";
  EXPECT_EQ(text, expected);

  std::string level = before;
  // The number alone decides the class: 1150 becomes a LevelModel element and goes in front of the
  // other marker.
  EXPECT_EQ(UserEntry(1150).InsertIntoCatalogueText(level), 1);
  EXPECT_NE(level.find("\t</LevelModel>\n\t<!-- LEVEL_LINES = 1900 -->"), std::string::npos);
  std::string noMarker = "<GEOIDMODELS></GEOIDMODELS>";
  EXPECT_EQ(UserEntry(150).InsertIntoCatalogueText(noMarker), 0);
  EXPECT_EQ(noMarker, "<GEOIDMODELS></GEOIDMODELS>");
}

TEST(GeoidCatalogue, AddedUserModelIsEscapedAndFoundAgain) {
  CDataFolder data;
  data.Catalogue("");
  CGeoidInfo entry = UserEntry(150);
  // The name is written twice, as element text and inside an XML comment. The element needs <, &
  // and > escaped, and "--" may not occur in a comment at all; unescaped, the catalogue would no
  // longer parse and the look-up below would fail.
  entry.GeoidName = "Harbour <A&B> -- \"new\"";
  std::string error;
  ASSERT_EQ(AddUserModelToCatalogue(entry, &error), 1) << error;
  const CGeoidInfo found(150);
  ASSERT_EQ(found.id, 150);
  EXPECT_EQ(found.GeoidName, entry.GeoidName);
  EXPECT_EQ(found.GeoidFile, data.Geoid("port.bin"));
  EXPECT_DOUBLE_EQ(found.Offset, 0.25);
  EXPECT_EQ(found.DataOption, KindLLH);

  // No marker: nothing written, 0 and the file named.
  Vyk::Test::WriteText(data.Geoid("GEOIDMODELS.xml"), "<GEOIDMODELS></GEOIDMODELS>");
  EXPECT_EQ(AddUserModelToCatalogue(UserEntry(151), &error), 0);
  EXPECT_NE(error.find("GEOIDMODELS.xml"), std::string::npos) << error;
  EXPECT_EQ(Vyk::Test::ReadText(data.Geoid("GEOIDMODELS.xml")), "<GEOIDMODELS></GEOIDMODELS>");
  std::filesystem::remove(data.Geoid("GEOIDMODELS.xml"));
  EXPECT_EQ(AddUserModelToCatalogue(UserEntry(151), &error), 0);
  EXPECT_NE(error.find("GEOIDMODELS.xml"), std::string::npos) << error;
  EXPECT_EQ(AddUserModelToCatalogue(UserEntry(250), &error), 0);
}

TEST(GeoidCatalogue, WriteElementAddsTheEntryToAMarkupDocument) {
  CMarkup markup;
  ASSERT_TRUE(markup.SetDoc("<GEOIDMODELS/>"));
  ASSERT_TRUE(markup.FindElem("GEOIDMODELS"));
  // Stepping into the root first makes the new element its child. In the same way, ReadFields
  // further down expects the position to be inside the entry.
  markup.IntoElem();
  EXPECT_EQ(UserEntry(250).WriteElement(markup), 0);
  EXPECT_EQ(UserEntry(1101).WriteElement(markup), 1);
  markup.ResetPos();
  markup.FindElem();
  markup.IntoElem();
  ASSERT_TRUE(markup.FindElem("LevelModel"));
  EXPECT_EQ(markup.GetAttribute("id"), "1101");
  EXPECT_EQ(markup.GetAttribute("status"), "enabled");
  markup.IntoElem();
  CGeoidInfo read;
  read.ReadFields(markup);
  EXPECT_EQ(read.GeoidName, "Port");
  EXPECT_DOUBLE_EQ(read.Offset, 0.25);
  EXPECT_EQ(read.FileDatum, DatumWGS84);
}

// ---- Checks and the problem report ----

TEST(GeoidCatalogue, ProblemReportNamesWhatIsMissing) {
  CDataFolder data;
  data.Catalogue(Entry("GeoidModel", 2, "fixed", "<GeoidFile>gone.bin</GeoidFile><StDev>0.03</StDev>") +
                 Entry("LevelModel", 1001, "enabled", "<StDev>0.04</StDev>"));
  Vyk::Ui::CRecordingUserInterface ui;
  Vyk::Ui::CScopedUserInterface scope(ui);
  // Geoid 2 is in the catalogue but its file is absent, while level 1005 is not in the catalogue
  // at all. Both problems go into a single message, and the level file is shown by its last name
  // part only.
  EXPECT_FALSE(ReportGeoidModelProblems(2, 1005, "", "C:\\Levels\\lev.bin", true));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].caption, "GEOIDMODELS.xml");
  EXPECT_EQ(ui.Messages()[0].text,
            data.Geoid("gone.bin") + " was not found in the Ulmet program folder.\n"
            "Level Model lev.bin could not be found in the GEOIDMODELS.xml in the Ulmet program folder.\n"
            "Survey Datum will be used for Chart Datum or Mean Water Level Model.\n\n"
            "Please verify that Database Setup is using the correct vertical datums and that the required geoid model "
            "files are found.\n\nFailure to do so may result in incorrect survey positioning.");
  ui.Clear();
  EXPECT_FALSE(ReportGeoidModelProblems(3, 1001, "", "", true));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text.substr(0, 70),
            "Geoid Model could not be found in the GEOIDMODELS.xml in the Ulmet pro");
  ui.Clear();
  // Geoid 0 means that no geoid is chosen, which is no problem. Level 1001 names no file, so
  // nothing is missing there either.
  EXPECT_TRUE(ReportGeoidModelProblems(0, 1001, "", "", true));
  // With the last argument false the result is still returned, but no message is shown. The Clear
  // above makes the empty check below cover this call and the one before it.
  EXPECT_FALSE(ReportGeoidModelProblems(2, 1000, "", "", false));
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_FALSE(CheckGeoidModel(2, "", false));
  EXPECT_TRUE(CheckLevelModel(1001, "", false));
  EXPECT_FALSE(CheckLevelModel(1002, "", false));
  EXPECT_TRUE(VerifyGeoidModels(0, 1001, "", "", false));
  // Unlike ReportGeoidModelProblems, this shows no message even with the last argument true; the
  // empty check below holds it to that.
  EXPECT_FALSE(VerifyGeoidModels(1, 1000, "", "", true));
  EXPECT_TRUE(ui.Messages().empty());
  // The two deviations are combined as independent errors: sqrt(0.03^2 + 0.04^2) = 0.05. Numbers
  // that are not in the catalogue add nothing, so -5 with 3 gives 0.
  EXPECT_NEAR(CombineModelStDev(2, 1001), 0.05, 1e-12);
  EXPECT_NEAR(CombineModelStDev(PackModelNumbers(2, 1001)), 0.05, 1e-12);
  EXPECT_NEAR(CombineModelStDev(-5, 3), 0.0, 1e-12);
  EXPECT_EQ(GetGeoidModelFile(2), data.Geoid("gone.bin"));
  EXPECT_DOUBLE_EQ(GetModelStDev(1001), 0.04);
}

// ---- The shipped catalogue ----

TEST(GeoidCatalogue, ShippedNlgeo2004ThroughDutchGridTrans) {
  // The build's data folder holds the shipped catalogue and DutchGridTrans's grids.
  Vyk::Test::CScopedEnvironment env;
  // A null value removes the variable, so the look-up falls back to the build's own data folder
  // instead of one set in the environment.
  env.Set("VYK_DATA_DIR", nullptr);
  const CGeoidInfo nl(2);
  ASSERT_EQ(nl.id, 2) << GeoidCataloguePath();
  EXPECT_EQ(nl.GeoidName, "NLGEO2004");
  EXPECT_EQ(nl.FileDatum, DatumGRS80);
  EXPECT_EQ(nl.CalcFunction, "CalculateNLGEO2004");
  EXPECT_GT(nl.extents[2], 0.0);  // from MinMaxDelNLGEO2004
  EXPECT_EQ(CGeoidInfo(3).id, 0);  // GEODEMIN and NZ97 have no node values yet: disabled
  EXPECT_EQ(CGeoidInfo(4).id, 0);
  CGeoidModel model(2, 0, -1, {}, 0, 0, 1);
  ASSERT_TRUE(model.IsReady());
  EXPECT_FALSE(model.NeedsGridCoordinates());
  EXPECT_TRUE(model.IsOnGlobalDatum());
  EXPECT_TRUE(model.IsOnGrs80Datum());
  EXPECT_NEAR(model.GetHeight(52.155172897, 5.387203657, 0), 43.2551, 0.001);
  // The same point as above with a height of 40 m passed in: 43.2551 - 40 = 3.2551. The model
  // value is reduced by the height given.
  EXPECT_NEAR(model.GetHeight(52.155172897, 5.387203657, 40), 3.2551, 0.001);
  // A point outside the model gives exactly -999, an ordinary number, so callers must test for it
  // before using the result as a height.
  EXPECT_EQ(model.GetHeight(40.0, 5.0, 0), -999.0);
}

}  // namespace

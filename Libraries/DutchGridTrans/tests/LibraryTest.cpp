// DutchGridTrans.so as other programs use it: its exports, their presets and codes, its export
// table, its files from the data folder and its console dialogue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DynamicSymbols.h"
#include "DutchGridTrans.h"
#include "TempFolder.h"

namespace {

// Without MELVO_TEST_BIN_DIR the current folder is taken, so the tests then have to be started
// beside the library and its peer program. Callers add the slash after the folder themselves.
std::string BinDir() {
  const char* dir = std::getenv("MELVO_TEST_BIN_DIR");
  return dir ? dir : ".";
}

// Hands the command to the shell, so quotes, redirections and a leading cd work, and collects
// standard output only. The exit status is dropped, and a pipe that cannot be opened gives the
// same empty string as a silent command; a test that needs the status has to echo it.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// The peer's numbers for one command, run with the data folder given.
std::vector<double> Peer(const std::string& data_dir, const std::string& arguments) {
  // VYK_DATA_DIR is set for this one child process, so another data folder can be tried without
  // disturbing the grids this test program uses itself. The single quotes keep a path with spaces
  // in one piece.
  std::istringstream in(
      RunCommand("VYK_DATA_DIR='" + data_dir + "' '" + BinDir() + "/dutchgridtrans_peer' " + arguments));
  in.imbue(std::locale::classic());
  // Reading ends at the first word that is not a number, so a peer that fails to start gives an
  // empty list; check the size before indexing the result.
  std::vector<double> values;
  double v;
  while (in >> v) values.push_back(v);
  return values;
}

TEST(LibraryTest, ValidationPointsThroughTheExports) {
  // The outputs start at 1, which is not an expected value of the first call, so a call that
  // returns 0 without writing them fails.
  double x = 1, y = 1, nap = 1, phi = 1, lambda = 1, h = 1;
  ASSERT_EQ(TransformETRS2RDNAP(52.155172897, 5.387203657, 43.2551, &x, &y, &nap), 0);
  EXPECT_NEAR(x, 155000.0, 0.001);
  EXPECT_NEAR(y, 463000.0, 0.001);
  EXPECT_NEAR(nap, 0.0, 0.001);
  ASSERT_EQ(TransformRDNAP2ETRS(117380.12, 575040.34, 1.0, &phi, &lambda, &h), 0);
  EXPECT_NEAR(phi, 53.160753042, 1e-8);
  EXPECT_NEAR(lambda, 4.824761912, 1e-8);
  EXPECT_NEAR(h, 42.8614, 0.001);
  ASSERT_EQ(TransformETRS2NAP(53.160753042, 4.824761912, 42.8614, &nap), 0);
  EXPECT_NEAR(nap, 1.0, 0.001);
  ASSERT_EQ(TransformNAP2ETRS(53.160753042, 4.824761912, 1.0, &h), 0);
  EXPECT_NEAR(h, 42.8614, 0.001);
  // The geoid function: N - 0.0088 at the point, minus h.
  const double geoid = CalculateNLGEO2004(52.155172897, 5.387203657, 0.0);
  // With h = 0 the result is N - 0.0088 itself. NAP is 0 at this point, so that equals the point's
  // ellipsoidal height, 43.2551; with h = 40 the next line expects about 3.2551.
  EXPECT_NEAR(geoid, 43.2551, 0.001);
  EXPECT_NEAR(CalculateNLGEO2004(52.155172897, 5.387203657, 40.0), geoid - 40.0, 1e-9);
}

TEST(LibraryTest, RdExportsAgreeWithEachOther) {
  double x = 1, y = 1, hb = 1, x43 = 1, y43 = 1, phi = 1, lambda = 1, h = 1;
  ASSERT_EQ(TransformETRS2RD(52.5, 5.5, 43.0, &x, &y, &hb), 0);
  ASSERT_EQ(ChangePosETRS2RD(52.5, 5.5, &x43, &y43), 0);
  // Compared exactly: the export that takes no height must arrive at the same bits as the one
  // given 43 m.
  EXPECT_EQ(x, x43);
  EXPECT_EQ(y, y43);
  // The third output of the forward call goes back in as it came, since x and y alone cannot bring
  // back the height of 43 m.
  EXPECT_EQ(TransformRD2ETRS(x, y, hb, &phi, &lambda, &h), 0);
  EXPECT_NEAR(phi, 52.5, 1e-8);
  EXPECT_NEAR(lambda, 5.5, 1e-8);
  EXPECT_NEAR(h, 43.0, 0.001);
  // No height goes in here, and the limit is ten times wider than above: 1e-7 degree of latitude
  // is about 1 cm.
  EXPECT_EQ(ChangePosRD2ETRS(x, y, &phi, &lambda), 0);
  EXPECT_NEAR(phi, 52.5, 1e-7);
  // Bessel and RD, both ways; pseudo-RD and RD, both ways.
  double bphi = 1, blambda = 1, bx = 1, by = 1, px = 1, py = 1, rx = 1, ry = 1;
  ASSERT_EQ(TransformRD2BESSEL(x, y, &bphi, &blambda), 0);
  ASSERT_EQ(TransformBESSEL2RD(bphi, blambda, &bx, &by), 0);
  EXPECT_NEAR(bx, x, 0.001);
  EXPECT_NEAR(by, y, 0.001);
  ASSERT_EQ(TransformRD2PSEUDORD(x, y, &px, &py), 0);
  // Without this check a pseudo-RD conversion that merely copied its input would pass the round
  // trip below.
  EXPECT_NE(px, x);
  ASSERT_EQ(TransformPSEUDORD2RD(px, py, &rx, &ry), 0);
  EXPECT_NEAR(rx, x, 0.001);
  EXPECT_NEAR(ry, y, 0.001);
}

TEST(LibraryTest, FailuresKeepTheirPresetsAndCodes) {
  // North of the geoid grid's last full cell, inside the correction grids: RD, the code, NAP -999.
  double x = 1, y = 1, nap = 1, hb = 1, xr = 2, yr = 2;
  // The geoid grid's nodes are 0.05 degree apart up to 53.675, so 53.66 lies between the last two
  // rows, 53.625 and 53.675.
  const int code = TransformETRS2RDNAP(53.66, 5.0, 43.0, &x, &y, &nap);
  EXPECT_EQ(code, -1);  // outermost cell (-2), then no extension area
  EXPECT_EQ(nap, -999);
  // xr and yr start at 2 but x and y at 1, so two calls that wrote nothing would not match. RD
  // must come out the same although the height failed.
  TransformETRS2RD(53.66, 5.0, 43.0, &xr, &yr, &hb);
  EXPECT_EQ(x, xr);
  EXPECT_EQ(y, yr);
  // Subtracting h from the error value would give -1011.5, which a caller testing for -999 would
  // take for a height.
  EXPECT_EQ(CalculateNLGEO2004(53.66, 5.0, 12.5), -999);  // h is not subtracted
  EXPECT_EQ(CalculateNLGEO2004(40.0, 0.0, 0.0), -999);
  // Outside the geoid grid (-2) the extension areas are asked, and there are none here: -1.
  double h = 1;
  EXPECT_EQ(TransformETRS2NAP(40.0, 0.0, 10.0, &nap), -1);
  EXPECT_EQ(nap, -999);
  EXPECT_EQ(TransformNAP2ETRS(40.0, 0.0, 10.0, &h), -1);
  EXPECT_EQ(h, -999);
  double phi = 1, lambda = 1;
  EXPECT_EQ(TransformRDNAP2ETRS(155000, 463000 + 1e6, 0, &phi, &lambda, &h), -1);
  EXPECT_EQ(h, -999);
  // Outside the correction grids: uncorrected coordinates and the code.
  double px = 1, py = 1;
  // Here -2 reaches the caller as it is, whereas the height calls above go on to the extension
  // areas and end with -1.
  EXPECT_EQ(TransformPSEUDORD2RD(-50000, 100000, &px, &py), -2);
  EXPECT_EQ(px, -50000);
  EXPECT_EQ(py, 100000);
}

TEST(LibraryTest, GeoidExtentsWithoutXml) {
  double v[6] = {1, 1, 1, 1, 1, 1};
  // The return value is the node count: (53.675 - 50.525) / 0.05 + 1 = 64 rows, times (7.4583 -
  // 3.2083) * 12 + 1 = 52 columns, gives 3328.
  EXPECT_EQ(MinMaxDelNLGEO2004(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 3328);
  EXPECT_NEAR(v[0], 50.525, 1e-12);
  EXPECT_NEAR(v[1], 53.675, 1e-12);
  EXPECT_NEAR(v[2], 0.05, 1e-12);
  EXPECT_NEAR(v[3], 3.2083333, 1e-7);
  EXPECT_NEAR(v[4], 7.4583333, 1e-7);
  EXPECT_NEAR(v[5], 1.0 / 12, 1e-12);
}

TEST(LibraryTest, ExportsOnlyThePlainFunctionsAndTheVersionRecord) {
  if (std::system("command -v nm >/dev/null 2>&1") != 0) GTEST_SKIP() << "nm (binutils) is not installed";
  const std::set<std::string> names = Vyk::Test::DefinedDynamicSymbols(BinDir() + "/DutchGridTrans.so");
  // The sets are compared whole, so a missing export and an extra one both fail, and so does a
  // function that loses its C linkage, as its name would come out mangled. A new export has to be
  // added here.
  const std::set<std::string> expected = {
      "TransformBESSEL2RD", "TransformRD2BESSEL",  "TransformPSEUDORD2RD", "TransformRD2PSEUDORD",
      "TransformETRS2RD",   "TransformRD2ETRS",    "TransformETRS2NAP",    "TransformNAP2ETRS",
      "TransformETRS2RDNAP", "TransformRDNAP2ETRS", "ChangePosETRS2RD",    "ChangePosRD2ETRS",
      "CalculateNLGEO2004", "MinMaxDelNLGEO2004",  "DutchGridTrans",       "VykModuleVersion"};
  EXPECT_EQ(names, expected);
}

TEST(LibraryFilesTest, WithoutGridsEveryCallFailsWithItsPresets) {
  Vyk::Test::CTempFolder empty("dutchgridtrans-empty");
  // The peer prints the code first, then the outputs. Missing grids give -1 and the input
  // coordinates unchanged, unlike the -2 for a position outside a grid that was read.
  EXPECT_EQ(Peer(empty.Path().string(), "pseudord2rd 155000 463000"), (std::vector<double>{-1, 155000, 463000}));
  const auto rdnap = Peer(empty.Path().string(), "etrs2rdnap 52.155172897 5.387203657 43.2551");
  ASSERT_EQ(rdnap.size(), 4u);
  EXPECT_EQ(rdnap[0], -1);
  EXPECT_EQ(rdnap[3], -999);
  EXPECT_EQ(Peer(empty.Path().string(), "calculate 52.1 5.3 0"), std::vector<double>{-999});
  EXPECT_EQ(Peer(empty.Path().string(), "minmax"), (std::vector<double>{0, 0, 0, 0, 0, 0, 0}));
}

TEST(LibraryFilesTest, NeverFromTheWorkingFolder) {
  // The grids in the working folder of a process whose data folder is empty are not used.
  Vyk::Test::CTempFolder empty("dutchgridtrans-empty");
  Vyk::Test::CTempFolder work("dutchgridtrans-work");
  const std::string data = CDutchGridTrans::GRID_FILE_DX;
  std::filesystem::copy_file(BinDir() + "/../share/VYK/" + data, work.File(data));
  std::filesystem::copy_file(BinDir() + "/../share/VYK/RDNAPTRANSY2C.grd", work.File("RDNAPTRANSY2C.grd"));
  // The shell changes folder before it starts the peer, so the peer's path is looked up from the
  // work folder and has to be absolute.
  const auto out = RunCommand("cd '" + work.Path().string() + "' && VYK_DATA_DIR='" + empty.Path().string() + "' '" +
                              BinDir() + "/dutchgridtrans_peer' pseudord2rd 155000 463000");
  // The same answer as with no grids at all, which shows that the copies in the working folder
  // were not picked up.
  EXPECT_EQ(out, "-1 155000 463000\n");
}

TEST(LibraryFilesTest, GeoidExtentsCoverTheExtensionAreas) {
  Vyk::Test::CTempFolder data("dutchgridtrans-data");
  std::filesystem::copy_file(BinDir() + "/../share/VYK/NLGEO2004.grd", data.File("NLGEO2004.grd"));
  {
    // The inner block closes the stream, and so writes out the XML, before the peer reads it.
    std::ofstream xml(data.File("NLGEO2004.xml"));
    // The first area reaches past the grid's north and east edges, the second past its west edge,
    // so three sides have to grow.
    xml << "<DutchGridTrans><CoordinateSystem>ETRS89</CoordinateSystem><HeightReference>ETRS89</HeightReference>"
           "<ExtensionArea id=\"1\"><Name>North</Name><Boundary><XorLat><Minimum>53.7</Minimum><Maximum>53.9"
           "</Maximum></XorLat><YorLon><Minimum>4.0</Minimum><Maximum>7.6</Maximum></YorLon></Boundary>"
           "<GeoidHeight>41.0</GeoidHeight></ExtensionArea>"
           "<ExtensionArea id=\"2\"><Name>West</Name><Boundary><XorLat><Minimum>51.0</Minimum><Maximum>52.0"
           "</Maximum></XorLat><YorLon><Minimum>3.0</Minimum><Maximum>3.5</Maximum></YorLon></Boundary>"
           "<GeoidHeight>45.0</GeoidHeight></ExtensionArea></DutchGridTrans>";
  }
  const auto v = Peer(data.Path().string(), "minmax");
  ASSERT_EQ(v.size(), 7u);
  // Latitude: 53.9001 needs 5 more rows; longitude: 2.9999 three more columns west, 7.6001 two east.
  EXPECT_EQ(v[0], (64 + 5) * (52 + 3 + 2));
  EXPECT_NEAR(v[1], 50.525, 1e-9);
  // Four rows would end at 53.875, short of 53.9001; five reach 53.925. The southern edge stays,
  // since neither area starts below 50.525.
  EXPECT_NEAR(v[2], 53.675 + 5 * 0.05, 1e-9);
  // Two columns would stop at 3.0417, still east of 2.9999; three reach 2.9583. On the east side
  // one column gives 7.5417 and two give 7.625, past 7.6001.
  EXPECT_NEAR(v[4], 3.2083333333333335 - 3.0 / 12, 1e-9);
  EXPECT_NEAR(v[5], 7.458333333333333 + 2.0 / 12, 1e-9);
  // North of the grid: the first area's height, less the NAP constant.
  const auto geoid = Peer(data.Path().string(), "calculate 53.8 5.0 1.0");
  ASSERT_EQ(geoid.size(), 1u);
  EXPECT_NEAR(geoid[0], 41.0 - 0.0088 - 1.0, 1e-12);
}

TEST(LibraryConsoleTest, DialogueThroughAPipe) {
  Vyk::Test::CTempFolder folder("dutchgridtrans-console");
  const std::string input = folder.File("input.txt");
  {
    std::ofstream in(input);
    in << "1\nnorth\n52.155172897\n5.387203657\n43.2551\n2\n117380.1200\n575040.3400\n1.0000\n7\nx\n0\n";
  }
  // A word that is not a number asks again. The numbers do not follow the locale (the German
  // one, where installed, writes decimal commas).
  const std::string out = RunCommand("LC_ALL=de_DE.UTF-8 '" + BinDir() + "/dutchgridtrans_peer' console < '" +
                                     input + "' 2>/dev/null");
  // The input comes from a file and is not echoed, so prompts that follow each other stand on one
  // line.
  const std::string menu =
      "\nRDNAPTRANS(TM)2008\n\n[1] ETRS89 to RD and NAP\n[2] RD and NAP to ETRS89\n[0] Close program\n\n"
      "Make your choice: ";
  // Latitude is asked twice because of the word north. After the second conversion the menu shows
  // three times: for 7 and for x, which are not choices, and for the 0 that ends the program.
  const std::string expected =
      menu +
      "Enter latitude (degrees): Enter latitude (degrees): Enter longitude (degrees): Enter ellipsoidal height (meters, enter 43 if unknown): "
      "\nRD x = 155000.0000\n   y = 463000.0000\nNAP  = 0.0000\n" +
      menu +
      "Enter RD x (meters): Enter RD y (meters): Enter NAP  (meters): "
      "\nphi                 53.160753042\nlambda             = 4.824761912\nellipsoidal height = 42.8614\n" +
      menu + menu + menu + "Regular end of program\n";
  EXPECT_EQ(out, expected);
}

TEST(LibraryConsoleTest, EndOfInputEndsTheDialogue) {
  Vyk::Test::CTempFolder folder("dutchgridtrans-console");
  // Choice 1 and a latitude, then the input ends where the longitude is due; a dialogue that kept
  // asking would loop here without end.
  const std::string input = folder.File("input.txt");
  { std::ofstream in(input); in << "1\n52.1\n"; }
  const std::string out =
      RunCommand("'" + BinDir() + "/dutchgridtrans_peer' console < '" + input + "'; echo \"status $?\"");
  EXPECT_NE(out.find("Enter longitude (degrees): "), std::string::npos);
  // The shell's echo supplies the exit status that RunCommand drops. The expected text is nine
  // characters with its line break, and the echo prints at least that many.
  EXPECT_EQ(out.substr(out.size() - 9), "status 0\n");
}

}  // namespace

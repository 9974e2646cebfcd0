// Chart elements: device transform, symbols, night colours, DXF constructors and archive bodies.
#include <gtest/gtest.h>

#include <cmath>

#include "ChartElements.h"
#include "ChartPlots.h"
#include "ChartTestBytes.h"
#include "UserInterface.h"

using namespace ChartTest;
using Vyk::Canvas::POINT;

namespace {

// Checks chart elements one at a time, from symbol outlines to archive bytes. The device tests
// build an element, call Update with the chart point, scale, rotation and offset, and then read
// back the integer coordinates that Update stored. The archive tests lay out bytes by hand and
// either compare them with the writer's output or read them through LoadOne. The night flag is
// shared by the elements, so NightScope sets it for one block and clears it on the way out, even
// when an assertion ends the test early.
class NightScope {
 public:
  explicit NightScope(bool night) { SetChartNightFlag(night); }
  ~NightScope() { SetChartNightFlag(false); }
};

}  // namespace

TEST(ChartSymbols, SymbolOneStartsAtThePointAndRisesOneMillimetre) {
  const std::vector<POINT> line = ChartSymbolPolyline(1, 1000, 2000, 1.0);
  ASSERT_EQ(line.size(), 11u);
  EXPECT_EQ(line[0], (POINT{1000, 2000}));
  // A size of 1.0 is one millimetre, 100 units, so y goes from 2000 to 2100; the next point lies
  // half a size to the right.
  EXPECT_EQ(line[1], (POINT{1000, 2100}));
  EXPECT_EQ(line[2], (POINT{1050, 2100}));
}

TEST(ChartSymbols, SizeScalesBySinglePrecisionTenth) {
  // 100.0000015 × 0.29 = 29.0000004: truncation keeps 29, where 0.1 × 1000 in doubles would too,
  // but 100 × 0.29 in doubles (28.999999999999996) would give 28.
  const std::vector<POINT> line = ChartSymbolPolyline(13, 0, 0, 0.29);
  ASSERT_EQ(line.size(), 3u);
  EXPECT_EQ(line[1], (POINT{0, 29}));
  EXPECT_EQ(line[2], (POINT{0, -29}));
}

TEST(ChartSymbols, SixteenIsTheSquareFifteenAndBeyondDrawNothing) {
  EXPECT_EQ(ChartSymbolPolyline(16, 5, 5, 1.0), ChartSymbolPolyline(0, 5, 5, 1.0));
  EXPECT_EQ(ChartSymbolPolyline(-16, 5, 5, 1.0), ChartSymbolPolyline(0, 5, 5, 1.0));
  EXPECT_TRUE(ChartSymbolPolyline(15, 5, 5, 1.0).empty());
  EXPECT_TRUE(ChartSymbolPolyline(-15, 5, 5, 1.0).empty());
  // The lowest int has no positive counterpart, so dropping the sign of a symbol number needs care
  // here; the result must be an empty outline.
  EXPECT_TRUE(ChartSymbolPolyline(-2147483647 - 1, 5, 5, 1.0).empty());
  EXPECT_EQ(ChartSymbolPolyline(-4, 5, 5, 1.0), ChartSymbolPolyline(4, 5, 5, 1.0));
}

TEST(ChartElementsUpdate, CircleOfTenMetresAtOneToTenThousandIsOneMillimetre) {
  Circles circle(1000.0, 2000.0, 10.0, 0);
  // The circle's centre is also the chart point, so it lands exactly on the offset (500, 600). The
  // 1.0 and 0.0 are the cosine and sine of a chart that is not rotated.
  circle.Update(Gridpt(1000, 2000, 0), 10000, 1.0, 0.0, 500, 600);
  // 10 m at 1:10000 is 100 units, giving 500 ± 100 across and 600 ± 100 in y.
  EXPECT_EQ(circle.DeviceRect(), (Vyk::Canvas::RECT{400, 500, 600, 700}));
}

TEST(ChartElementsUpdate, ArcStartFollowsTheChartRotation) {
  Arcs arc(0, 0, 100.0, 0, 90, 0);
  const double a = 30 * 3.1415926535898 / 180;
  // An arc takes the rotation in degrees as well as its cosine and sine, and the three have to
  // agree.
  arc.Update(Gridpt(0, 0, 0), 10000, 30, std::cos(a), std::sin(a), 0, 0);
  // r = 1000 device units; the start radial lies 30 degrees from the easting axis.
  EXPECT_EQ(arc.DeviceStart(), (POINT{866, 500}));
  // The end radial is at 90 + 30 = 120 degrees: 1000 × cos 120 = −500 and 1000 × sin 120 = 866.
  EXPECT_EQ(arc.DeviceEnd(), (POINT{-500, 866}));
}

TEST(ChartElementsUpdate, TruncatesTowardZeroAndClampsBeyondThirtyTwoBits) {
  // Multiplying by the scale makes the first literals metres on paper: −1.5e-5 m is −1.5 units and
  // 0.9e-5 m is 0.9.
  const double xs[] = {-1.5e-5 * 10000, 1e30, std::nan("")}, ys[] = {0.9e-5 * 10000, -1e30, 0};
  Segments s(3, xs, ys, 0, 0, 0);
  s.Update(Gridpt(0, 0, 0), 10000, 1.0, 0.0, 0, 0);
  ASSERT_EQ(s.DevicePoints().size(), 3u);
  // Rounding down would give −2 for −1.5; cutting the fraction gives −1, and 0.9 becomes 0.
  EXPECT_EQ(s.DevicePoints()[0], (POINT{-1, 0}));
  // The clamp is symmetric, so the low end is −2147483647 and not the lowest int. NaN, checked
  // next, becomes 0.
  EXPECT_EQ(s.DevicePoints()[1], (POINT{2147483647, -2147483647}));
  EXPECT_EQ(s.DevicePoints()[2], (POINT{0, 0}));
}

TEST(ChartElementsUpdate, SmallTextVanishesAtSmallScale) {
  Texts text("A", 0, 0, 0, 0);
  DXFTEXT record;
  record.text = "A";
  record.height = 1.0;
  Texts sized(&record, 1.0, 0, 0);
  // 1 m at 1:200000 is 0.005 mm, half a unit, which truncates to a height of 0.
  sized.Update(Gridpt(0, 0, 0), 200000, 0, 1, 0, 0, 0);
  EXPECT_EQ(sized.DeviceHeight(), 0);
  Vyk::Canvas::CImage image(200, 200);
  Vyk::Canvas::CDrawContext dc(&image);
  dc.FillSolidRect(0, 0, 200, 200, 0xFFFFFF);
  sized.Draw(&dc);
  // With a height of 0, Draw must leave every pixel white and not fall back on some other text
  // size.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(dc.GetPixel(x, y), 0xFFFFFFu);
}

TEST(ChartNight, HalvesEveryByteAndGreysBlack) {
  Segments segment;
  segment.SetColour(0x4080FF);
  Segments black;
  // Read before the flag is set, this gives the stored colour; the night change is made on
  // reading, so the same element answers differently below.
  EXPECT_EQ(segment.GetColour(), 0x4080FFu);
  EXPECT_EQ(black.GetColour(), 0u);
  NightScope night(true);
  EXPECT_EQ(segment.GetColour(), 0x20407Fu);
  EXPECT_EQ(black.GetColour(), 0x787878u);
  Polygons polygon;
  polygon.SetFillColour(0xFF0000FF);  // the top byte does not survive
  EXPECT_EQ(polygon.FillColour(), 0x00007Fu);
}

TEST(ChartElements, CentreIsTheMeanOfTheVertices) {
  const double xs[] = {0, 3, 6}, ys[] = {0, 0, 3};
  Segments s(3, xs, ys, 0, 0, 0);
  // (0 + 3 + 6) / 3 = 3 and (0 + 0 + 3) / 3 = 1. The middle of the bounding box would have y 1.5.
  EXPECT_EQ(s.Center(), Gridpt(3, 1, 0));
}

// One row per case: the two justification codes of a DXF text and what the constructor must make
// of them. The name becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct sTextJustify {
  const char* name;
  int horizontal, vertical;
  // In GDI numbering the base line is 24; centring adds 6 (30) and right alignment adds 2 (26).
  int alignment;
  bool centreVertically, useAlignPoint;
};

class DxfTextAlignment : public testing::TestWithParam<sTextJustify> {};

TEST_P(DxfTextAlignment, EveryVerticalJustificationEndsAtBaseLine) {
  DXFTEXT record;
  record.horizontalJustify = GetParam().horizontal;
  record.verticalJustify = GetParam().vertical;
  Texts text(&record, 1.0, 0, 0);
  EXPECT_EQ(text.Alignment(), GetParam().alignment);
  // Horizontal 4 centres vertically only while the vertical code is 0; with vertical 2 it falls
  // back to plain 24.
  EXPECT_EQ(text.CentreVertically(), GetParam().centreVertically);
  // The rows with a horizontal code above 0 use the alignment point; 0/0 and the unset −1/−1 do
  // not.
  EXPECT_EQ(text.UseAlignmentPoint(), GetParam().useAlignPoint);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DxfTextAlignment,
    testing::Values(sTextJustify{"LeftBase", 0, 0, 24, false, false}, sTextJustify{"CentreBase", 1, 0, 30, false, true},
                    sTextJustify{"RightBottom", 2, 1, 26, false, true}, sTextJustify{"MiddleMiddle", 4, 0, 30, true, true},
                    sTextJustify{"MiddleWithVertical", 4, 2, 24, false, true},
                    sTextJustify{"AlignedTop", 3, 3, 24, false, true}, sTextJustify{"Unset", -1, -1, 24, false, false}),
    [](const testing::TestParamInfo<sTextJustify>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Archive bodies, laid out by hand.

namespace {

Bytes Gridpt24(double x, double y, double z) {
  Bytes b;
  F64(b, x);
  F64(b, y);
  F64(b, z);
  return b;
}

template <class T>
std::shared_ptr<T> LoadOne(const Bytes& bytes) {
  // The bytes must begin with the class tag and name that NewClass writes, because the reader
  // needs them to pick the class from the registry.
  Vyk::Mfc::CArchiveReader ar(bytes, ChartPlots::Registry(), "test.DCH");
  return ar.ReadObjectAs<T>();
}

}  // namespace

TEST(ChartArchive, SegmentBodyByHand) {
  const double xs[] = {1.0, 3.0}, ys[] = {2.0, 4.0};
  Segments s(2, xs, ys, 0x112233, 2, -1.5);
  Vyk::Mfc::CArchiveWriter w;
  w.WriteObject(&s);
  Bytes expected;
  NewClass(expected, 2, "Segments");
  I16(expected, 2);
  I32(expected, 2);
  I32(expected, 0x112233);
  // The centre is stored, not left for the reader to work out: (1 + 3) / 2 = 2 and (2 + 4) / 2 =
  // 3.
  const Bytes centre = Gridpt24(2.0, 3.0, 0);
  expected.insert(expected.end(), centre.begin(), centre.end());
  I32(expected, 2);
  // Vertices are written as x, y pairs, though the constructor takes two separate arrays.
  F64(expected, 1.0);
  F64(expected, 2.0);
  F64(expected, 3.0);
  F64(expected, 4.0);
  F64(expected, -1.5);
  EXPECT_EQ(w.Bytes(), expected);
}

TEST(ChartArchive, PointsVersionOneGetsSizeOne) {
  Bytes b;
  NewClass(b, 2, "Points");
  // The body carries its own version apart from the 2 in the class header, and this one decides
  // which fields follow.
  I16(b, 1);
  I32(b, 0);
  I32(b, 0xFF);
  const Bytes at = Gridpt24(10, 20, 0);
  b.insert(b.end(), at.begin(), at.end());
  I32(b, 3);
  I32(b, 1), I32(b, 2), I32(b, 3);
  I32(b, 12);
  I32(b, 0);
  Str(b, "Buoy");
  auto p = LoadOne<Points>(b);
  ASSERT_TRUE(p);
  // A version 1 body ends with the label, so the size has to come from the default.
  EXPECT_EQ(p->SymbolSize(), 1.0);
  // The element reports 2 although 1 was read: after loading it counts as the current version.
  EXPECT_EQ(p->LoadedVersion(), 2);
  EXPECT_EQ(p->SymbolNumber(), 3);
  EXPECT_EQ(p->Label(), "Buoy");
  EXPECT_EQ(p->Position(), Gridpt(10, 20, 0));
}

TEST(ChartArchive, TextsVersionOneTakesItsAngleFromTheDeviceAngle) {
  Bytes b;
  NewClass(b, 2, "Texts");
  I16(b, 1);
  I32(b, 0);
  I32(b, 0);
  for (int i = 0; i < 2; ++i) {
    const Bytes p = Gridpt24(1, 2, 0);
    b.insert(b.end(), p.begin(), p.end());
  }
  for (int i = 0; i < 4; ++i) I32(b, 0);
  Str(b, "Pier");
  F64(b, 5.0);
  I32(b, 50);
  I32(b, 45);  // device angle; no angle double in version 1
  I32(b, 24);
  Str(b, ""), Str(b, ""), Str(b, "");
  I32(b, 1), I32(b, 0);
  auto t = LoadOne<Texts>(b);
  ASSERT_TRUE(t);
  // The whole-number device angle 45 is taken over as the angle in degrees.
  EXPECT_EQ(t->Angle(), 45.0);
  EXPECT_EQ(t->DeviceAngle(), 45);
  EXPECT_EQ(t->LoadedVersion(), 2);
  EXPECT_EQ(t->Alignment(), 24);
  EXPECT_TRUE(t->UseAlignmentPoint());
}

TEST(ChartArchive, NewerSegmentsShowTheMessageAndEndTheLoad) {
  Vyk::Ui::CRecordingUserInterface ui;
  // Catches the message in ui for as long as scope lives, so the test can read it.
  Vyk::Ui::CScopedUserInterface scope(ui);
  Bytes b;
  NewClass(b, 2, "Segments");
  // One above the newest version, 2. The rest of the body is a valid empty segment, so the version
  // alone must cause the refusal.
  I16(b, 3);
  I32(b, 0), I32(b, 0);
  const Bytes c = Gridpt24(0, 0, 0);
  b.insert(b.end(), c.begin(), c.end());
  I32(b, 0);
  F64(b, 0);
  EXPECT_THROW(LoadOne<Segments>(b), Vyk::Mfc::CArchiveException);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, "Segments::Version too large");
  EXPECT_EQ(ui.Messages()[0].buttons, Vyk::Ui::Buttons::Ok);
}

TEST(ChartArchive, VertexCountBeyondTheBytesLeftIsRefusedBeforeAllocating) {
  Bytes b;
  NewClass(b, 2, "Segments");
  I16(b, 2);
  I32(b, 0), I32(b, 0);
  const Bytes c = Gridpt24(0, 0, 0);
  b.insert(b.end(), c.begin(), c.end());
  // At 16 bytes a vertex this count would need about 34 GB, while just 16 bytes follow. The count
  // has to be checked against the bytes left before the array is sized.
  I32(b, 0x7FFFFFFF);
  F64(b, 1), F64(b, 2);
  EXPECT_THROW(LoadOne<Segments>(b), Vyk::Mfc::CArchiveException);
  Bytes negative = b;
  negative[negative.size() - 20] = 0xFF;  // count -1 (top byte of the count)
  EXPECT_THROW(LoadOne<Segments>(negative), Vyk::Mfc::CArchiveException);
}

// Angle texts that read back: every latitude and longitude form written by the encoder and read
// by the decoder gives the value within the form's precision, across the carries of seconds into
// minutes and minutes into degrees, below one degree on either side, and at the ends of the range.

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <map>
#include <string>
#include <vector>

#include "ASCIIDecoder.h"
#include "ASCIIEncoder.h"
#include "ASCIILayout.h"
#include "TempFolder.h"

using namespace Vyk::Format::ASCII;

namespace {

CField AngleField(int id, int valueType, int formatType) {
  CField f;
  f.id = id;
  f.valueType = valueType;
  f.formatType = formatType;
  return f;
}

// Half a unit of the form's last written digit, in degrees, and the single-precision seconds of
// the forms with minutes.
double Precision(int formatType) {
  switch (formatType) {
    case 12: case 154: case 156: case 158: case 160: case 162: case 164:
      return (0.5e-5 + 4e-6) / 3600.0;  // seconds to 5 decimals
    case 11: case 13: case 155: case 157: case 159: case 161: case 163: case 165:
      return (0.5e-7 + 4e-6 / 60.0) / 60.0;  // minutes to 7 decimals
    case 14: case 150: case 151:
      return 0.5e-9 * 1.0001;  // degrees to 9 decimals
    default:
      return 0.5e-10 * 57.29577951308232 * 1.0001;  // radians to 10 decimals
  }
}

std::vector<double> Values(int valueType) {
  std::vector<double> v = {0.0,
                           5.1,
                           -5.1,
                           0.5,
                           -0.5,
                           -0.0000001,
                           1e-12,
                           -1e-12,
                           -0.99999999999,
                           1.0 / 60.0 - 1e-10,                // just below one minute
                           52.99999999,                       // seconds 59.99997: no carry
                           52.999999999,                      // seconds carry into minutes and degrees
                           -52.9999999999,
                           10.0 + 59.9999999 / 60.0,          // minutes just below the degree
                           10.0 + (59.0 + 59.99999 / 60.0) / 60.0,  // seconds just below the carry
                           -(3.0 + (7.0 + 59.999996 / 60.0) / 60.0),
                           89.99999999999,
                           -89.99999999999,
                           90.0,
                           -90.0};
  if (valueType == kLongitude) {
    for (double x : {179.99999999999, -179.99999999999, -179.5, 100.05, -100.000001, 180.0, -180.0}) v.push_back(x);
  }
  return v;
}

// Writes every value through the encoder into a file and reads the file back through the
// decoder: the real path of an export and a later import.
TEST(ASCIIAngles, EveryFormReadsBackWhatItWrote) {
  for (int valueType : {kLatitude, kLongitude}) {
    std::map<int, std::string> patterns;
    ASSERT_TRUE(GetFormatPatterns(valueType, patterns));
    ASSERT_EQ(patterns.size(), 21u);  // 11-15 and 150-165
    for (const auto& [formatType, pattern] : patterns) {
      SCOPED_TRACE(testing::Message() << (valueType == kLatitude ? "latitude" : "longitude") << " form "
                                      << formatType << " \"" << pattern << "\"");
      CLayout layout;
      layout.separation = '\t';
      layout.fields.Add(AngleField(1, valueType, formatType));
      const std::vector<double> values = Values(valueType);
      Vyk::Test::CTempFolder folder;
      const std::string path = folder.File("angles.txt");
      {
        IEncodeHeader none;
        CEncoder encoder(path, layout, none);
        for (double v : values) {
          CPoint point;
          point.Set(1, v);
          encoder.Write(point);
        }
        ASSERT_TRUE(encoder.Finish()) << encoder.Error();
      }
      CDecoder decoder(path, layout);
      for (double v : values) {
        SCOPED_TRACE(testing::Message() << "value " << std::setprecision(17) << v << " written as \""
                                        << CEncoder::AngleText(valueType, formatType, v) << "\"");
        CPoint point;
        ASSERT_TRUE(decoder.Next(point));
        ASSERT_TRUE(point.Has(1));
        EXPECT_NEAR(point.GetNumber(1), v, Precision(formatType));
      }
      CPoint end;
      EXPECT_FALSE(decoder.Next(end));
    }
  }
}

TEST(ASCIIAngles, TextsBelowTenMinutesAndBelowOneDegree) {
  struct sCase {
    int valueType, formatType;
    double degrees;
    const char* text;
  };
  const sCase cases[] = {
      {kLatitude, 11, 5.1, "0506.0000000,N"},
      {kLatitude, 11, -89.99999999999, "9000.0000000,S"},
      {kLongitude, 11, -0.5, "00030.0000000,W"},
      {kLatitude, 154, -0.5, "-0;30;00.00000"},
      {kLongitude, 154, -0.5, " -0;30;00.00000"},
      {kLatitude, 155, -0.5, "-0;30.0000000"},
      {kLatitude, 158, -0.25, "-0:15:00.00000"},
      {kLongitude, 159, -0.25, " -0:15.0000000"},
      {kLatitude, 162, -0.75, "-0/45/00.00000"},
      {kLatitude, 163, -0.75, "-0/45.0000000"},
      {kLatitude, 154, 0.5, " 0;30;00.00000"},
      {kLatitude, 154, -1.5, "-1;30;00.00000"},
      {kLatitude, 154, -0.99999999999, "-1;00;00.00000"},  // carried into a whole degree
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CEncoder::AngleText(c.valueType, c.formatType, c.degrees), c.text);
  }
}

// Files written with blank-padded NMEA minutes still read with their values.
TEST(ASCIIAngles, BlankPaddedNmeaMinutesRead) {
  struct sCase {
    int valueType;
    const char* text;
    double degrees;
  };
  const sCase cases[] = {
      {kLatitude, "05 6.0000000,N", 5.1},
      {kLatitude, "00 0.5000000,S", -0.5 / 60.0},
      {kLongitude, "179 5.5000000,W", -(179.0 + 5.5 / 60.0)},
      {kLatitude, "5230.5,N", 52.0 + 30.5 / 60.0},  // the plain form is read as before
      {kLatitude, "0506.0000000,N", 5.1},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.text);
    CLayout layout;
    layout.separation = '\t';
    layout.fields.Add(AngleField(1, c.valueType, 11));
    CDecoder decoder(layout);
    CPoint point;
    ASSERT_TRUE(decoder.DecodeLine(c.text, point));
    EXPECT_NEAR(point.GetNumber(1), c.degrees, 1e-12);
  }
}

}  // namespace

// The angle text of the settings displays: degrees, minutes, seconds and the hemisphere letter.

#include <gtest/gtest.h>

#include "AngleText.h"

namespace {

TEST(FormatAngleText, GivesTheHemisphereOfALatitudeOrALongitude) {
  struct {
    double degrees;
    bool latitude;
    const char* text;
  } const cases[] = {
      {52.156160556, true, "52;09;22.17800N"},  {-33.5, true, "33;30;00.00000S"},
      {5.3876388889, false, "005;23;15.50000E"}, {-123.25, false, "123;15;00.00000W"},
      {0.0, true, "00;00;00.00000N"},             {0.0, false, "000;00;00.00000E"},
      // Seconds that round up to 60 carry into the minutes.
      {51.9999999999, true, "52;00;00.00000N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Vyk::FormatAngleText(c.degrees, c.latitude), c.text);
  }
}

}  // namespace

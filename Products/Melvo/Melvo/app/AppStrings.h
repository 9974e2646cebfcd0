#pragma once
// The strings of the application frame: window and pane captions, selector items, status-bar
// prompts. Numbers the frame shares with the rest of the program (59245) are looked up in the
// program's string table; GetAppString falls back to it for any number not listed here.

#include <string>

namespace Vyk {

enum AppString : int {
  kStrAllInSliceView = 136,
  kStrAllIn3DView = 137,
  kStrEntireSurvey = 138,
  kStrAllInsidePolygon = 217,
  kStrNoDataAvailable = 219,
  kStrNoPointData = 236,
  kStr3DView = 238,
  kStrOverview = 239,
  kStrSliceView = 240,
  kStrZoomView = 241,
  kStrAllOutsidePolygon = 57601,
  kStrAppName = 57344,
  kStrProgressPrompt = 59242,
};

// The text of string `id`; empty when neither table holds it.
const std::string& GetAppString(int id);

}  // namespace Vyk

#pragma once
// The main window's menu bar as one table, and the command ids of the application frame.
// The window layer builds its menus from the table in order; plug-in entries, the recent-file
// list and the cleaning profiles are added at run time where the table leaves their place.

#include <vector>

namespace Vyk {

enum FrameCommand : int {
  kCmdFileNew = 57600,
  kCmdFileOpen = 57601,
  kCmdAppExit = 57665,
  kCmdHelpIndex = 57667,
  kCmdHelp = 57670,
  kCmdAppAbout = 57664,
  kCmdViewStatusBar = 59393,
  kCmdToolbarOverview = 32847,
  kCmdToolbar3D = 32848,
  kCmdToolbarEdit = 32849,
  kCmdToolbarCleaning = 32977,
  kCmdOpenPlugInFirst = 32861,
  kCmdOpenPlugInLast = 32870,
  kCmdImportPlugInFirst = 32871,
  kCmdImportPlugInLast = 32880,
  kCmdImportPoints = 33183,
  kCmdImportGrid = 33184,
  kCmdImportMoxsGrid = 33324,
  kCmdImportMoxsTriangles = 33325,
  kCmdExportPoints = 33214,
  kCmdExportGrid = 33218,
  kCmdExportCubeGrid = 33227,
  kCmdExportCubeAscii = 33258,
  kCmdExportGriddedPoints = 33312,
  kCmdExportMoxsGrid = 33328,
  kCmdExportMoxsTriangles = 33329,
  kCmdViewProperties = 33162,
  kCmdCustomizeToolbar = 33163,
  kCmdGeodeticSettings = 33177,
  kCmdSurroundingPolygon = 33320,
  kCmdClearSurroundingPolygon = 33323,
  kCmdExportSurroundingPolygon = 33322,
  kCmdHeightProfile = 33330,
  kCmdManageLines = 33343,
  kCmdCubeCleaning = 33332,
  kCmdButtonSizeSmall = 33337,
  kCmdButtonSizeVeryLarge = 33340,
  kCmdProfilePlaceholder = 33245,
  kCmdReviewSplinePoints = 33249,
  kCmdRandomValidationSquare = 33313,
  kCmdProfileSelector = 32941,
  kCmdAreaSelector = 32954,
  kCmdImportedFiles = 218,
  kCmdAutoMoveRate = 33327,
  kCmdProfileFirst = 29000,
  kCmdProfileLast = 29999,
};

// The toolkit takes window and menu ids below 0x7FFF only. The command ids above are moved into
// a band no command of its own, profile id or stock id of the toolkit uses: 32768..36863 to
// 16384..20479 and 57344..61439 to 20480..24575; CommandOf moves an event's id back.
constexpr int ToolkitId(int command) {
  if (command >= 32768 && command <= 36863) return command - 16384;
  if (command >= 57344 && command <= 61439) return command - 36864;
  return command;
}
constexpr int CommandOf(int toolkitId) {
  if (toolkitId >= 16384 && toolkitId <= 20479) return toolkitId + 16384;
  if (toolkitId >= 20480 && toolkitId <= 24575) return toolkitId + 36864;
  return toolkitId;
}

// One line of the menu table. A pop-up opens a level: the lines after it with a greater depth
// are its items.
struct sMenuEntry {
  enum Kind { kItem, kCheck, kSeparator, kPopup };
  int depth = 0;
  Kind kind = kItem;
  int id = 0;
  const char* text = "";
};

const std::vector<sMenuEntry>& MainMenuTable();

// Positions the frame relies on: the File menu is pop-up 0 of the bar, its "&Import" pop-up
// item 2; plug-in open entries go in at position 2 of the File menu.
inline constexpr int kFileMenuPosition = 0;
inline constexpr int kImportMenuPosition = 2;
inline constexpr int kOpenPlugInPosition = 2;

}  // namespace Vyk

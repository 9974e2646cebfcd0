/*
 * Turns a fixed table of toolbars into the button lists that the rest of the program reads.
 * Definitions holds the raw rows, BuildButtons adds an image index to each row, and Buttons keeps
 * that result for the life of the program, so ToolbarButtons and ToolbarIds hand out references
 * into data built once, on first use. The image index is not written in the rows: it follows from
 * the position of a button in the whole table, so the row order and the icon array must be changed
 * together. The size, font height and arrow functions are plain lookups that share nothing with
 * this data.
 */
#include "ToolbarDefinitions.h"

#include <algorithm>
#include <map>

namespace Vyk {

// The position in this array is the image index that BuildButtons hands out, so inserting or
// removing an entry moves the picture of every later button. Two positions may hold the same icon:
// 3006 stands at 44 and 49, 7053 at 77 and 86. Too many entries fail to compile, but too few would
// silently leave zeros at the end. The extern declaration in the header gives this const array
// external linkage.
const std::array<int, kToolbarImageCount> kToolbarImageIcons = {
    12041, 1005,  3013,  7050,  7038,  12008, 12009, 12002, 7085,  12001, 7084,  12010, 12035, 12025, 12027, 12012,
    12011, 12019, 12018, 12015, 12016, 12017, 12014, 12013, 12007, 2001,  2000,  2009,  2008,  12038, 7079,  7076,
    7077,  7078,  7032,  12020, 12021, 12034, 12042, 12039, 12026, 12022, 12028, 12023, 3006,  12040, 12004, 12005,
    12003, 3006,  3011,  3014,  3020,  8006,  8004,  8003,  8000,  8008,  8002,  8001,  3023,  3024,  3025,  3002,
    3027,  12036, 12037, 7087,  7086,  12029, 12031, 12030, 12033, 12032, 12000, 7009,  12024, 7053,  7080,  7081,
    7082,  7012,  7083,  12006, 7048,  8701,  7053,  7020,  7019,  7049,  2007,  2006};

namespace {

// A button written as {command, shown, name}; the image index is given below.
struct sDef {
  int commandId;
  bool shown;
  const char* name;
};

// The commands whose button is an embedded control.
bool IsControlPlace(int commandId) {
  // These commands take no image index. Adding one here lowers the index of the buttons after it:
  // 32938 gets 2, the three control places behind it get none, and 32942 goes on with 3.
  return commandId == 32954 || commandId == 218 || commandId == 32941 || commandId == 33327;
}

// The map sorts by toolbar id, so images are counted in id order even if the rows are written in
// another order; within one toolbar the written order counts. A new button in the middle therefore
// shifts the index of all later first-time commands, and the icon array needs an entry at the same
// place.
const std::map<int, std::vector<sDef>>& Definitions() {
  static const std::map<int, std::vector<sDef>> defs = {
      {257, {{57601, true, "Open ZLD file"}, {33280, false, "Show annotation markers in 2D/3D views"}}},
      {258,
       {{32938, true, "Cleaning profiles"},
        {32954, true, "Area list"},
        {218, true, "Sub selection"},
        {32941, true, "Profile list"},
        {32942, true, "Edit profile"},
        {32940, true, "Run profile"}}},
      {259,
       {{32908, true, "Move backward, automatically"},
        {33327, true, "Auto move delay"},
        {32902, true, "Move forward, automatically"},
        {32903, true, "Stop"},
        {32904, true, "Move backward"},
        {32905, true, "Move forward"},
        {32906, true, "Move to begin"},
        {32907, true, "Move to end"}}},
      {513,
       {{32992, true, "Pan horizontal/vertical"},
        {32793, true, "Zoom in"},
        {32794, true, "Zoom out"},
        {32988, true, "Zoom to grid extents"}}},
      {514, {{32792, true, "Recenter mode"}, {32791, true, "Selection window mode"}}},
      {769,
       {{32959, true, "Pan horizontal/vertical"},
        {32960, true, "Selection window mode"},
        {33195, true, "Select region"},
        {33270, true, "Range tool"},
        {32961, true, "Zoom in"},
        {32962, true, "Zoom out"},
        {33190, true, "Validate survey"}}},
      {771, {{32965, true, "Draw selection path"}, {33014, true, "Show selection path"}}},
      {772,
       {{33020, true, "Transparency"},
        {33021, true, "Grid attribute"},
        {33022, true, "Render mode"},
        {33055, false, "Draw cell boundaries"},
        {33298, true, "Use grid data for 3D display"}}},
      {773,
       {{33057, true, "Properties"},
        {33059, false, "Layers"},
        {33133, false, "Background color"},
        {33121, false, "Selection color"},
        {33131, false, "Selection path color"},
        {33122, false, "Window color 1"},
        {33123, false, "Window color 2"},
        {33222, false, "Validate survey: box color"},
        {33223, false, "Validate survey: validated color"},
        {33224, false, "Validate survey: edited color"}}},
      {774,
       {{33295, true, "Quick enable in polygon"},
        {33296, true, "Quick disable in polygon"},
        {33254, true, "Select polygon"},
        {33344, true, "Draw generic polygon or line"}}},
      {775,
       {{33280, true, "Show annotation markers in 2D views"},
        {33281, true, "Add annotation"},
        {33284, true, "Edit annotation"},
        {33282, true, "Delete annotation"},
        {33290, false, "Export annotations"}}},
      {776,
       {{33349, true, "Edit spotsoundings in 2D view"},
        {33350, true, "Remove spotsoundings in 2D view"},
        {33352, true, "Undo Edit/Remove spotsoundings"},
        {33353, true, "Redo Edit/Remove spotsoundings"}}},
      {1025,
       {{32824, true, "Rotate scene"},
        {32825, true, "Pan scene horizontal"},
        {32826, true, "Pan scene vertical"},
        {32827, true, "Range bearing"},
        {32774, true, "Zoom extents"},
        {32771, true, "Zoom in"},
        {32772, true, "Zoom out"},
        {33117, true, "Pivot point"},
        {33063, true, "Lock camera to slice"},
        {33286, true, "Lock slice to pivot"}}},
      {1028,
       {{32916, true, "Rotate selection"},
        {32917, true, "Pan selection"},
        {32919, true, "Resize selection"},
        {32918, true, "Resize selection"},
        {33078, true, "Show selection path"},
        {33226, true, "Lock selection to path"}}},
      {1029,
       {{32839, true, "Properties"},
        {33291, true, "Slice box properties"},
        {33107, false, "Background color"},
        {33108, false, "Selection color"},
        {33112, false, "Selection path color"},
        {33111, false, "Pivot color"}}},
      {1030,
       {{32882, true, "Points"},
        {33234, true, "Color coding of points"},
        {32884, true, "Wireframe"},
        {32885, true, "Solid"},
        {32886, true, "Sun illumination"},
        {32887, true, "Color mapping"},
        {33319, true, "Light properties"},
        {33289, true, "Show annotation markers in 3D view"},
        {33345, true, "Draw generic polygon or line"}}},
      {1281,
       {{32802, true, "Pan"},
        {32799, true, "Selection window"},
        {32800, true, "Zoom extents"},
        {32814, true, "Zoom in"},
        {32815, true, "Zoom out"},
        {32806, true, "Point size"},
        {33083, true, "Grid lines"},
        {33085, true, "Color mapping"}}},
      {1282,
       {{32817, true, "Enable in polygon"},
        {32816, true, "Enable in rectangle"},
        {32805, true, "Disable in polygon"},
        {32804, true, "Disable in rectangle"},
        {33310, true, "Keep window/polygon"},
        {33351, true, "Add spotsoundings"}}},
      {1284,
       {{33098, true, "Properties"},
        {33287, true, "Show extended properties for a sounding"},
        {33104, false, "Background color"},
        {33102, false, "Point color"},
        {33103, false, "Grid color"}}},
  };
  return defs;
}

// The image indices are handed out in table order, one per button that is not a control
// place; a command that appears twice keeps its first picture. Buttons beyond the 92 pictures
// of the image table have none.
std::map<int, std::vector<sToolbarButton>> BuildButtons() {
  // One counter and one command map serve all toolbars, so a command is recognised again on
  // another toolbar. Command 33280 gets image 1 on toolbar 257 and the same image 1 on 775, though
  // it is hidden by default on the first and shown on the second.
  std::map<int, std::vector<sToolbarButton>> out;
  std::map<int, int> images;
  int next = 0;
  for (const auto& [id, defs] : Definitions()) {
    auto& buttons = out[id];
    for (const sDef& d : defs) {
      sToolbarButton b;
      // The name is copied as a pointer; it points to a string literal, which lives as long as the
      // program.
      b.commandId = d.commandId;
      b.shownByDefault = d.shown;
      b.name = d.name;
      // This test comes first so that a control place neither uses up an index nor enters the map
      // of known images.
      if (IsControlPlace(d.commandId)) {
        b.image = kEmbeddedControl;
      } else if (auto it = images.find(d.commandId); it != images.end()) {
        b.image = it->second;
      } else {
        // The counter stops at 92. With the present rows, 33083 on toolbar 1281 takes the last
        // index, 91, and 33085 and the buttons of 1282 and 1284 get kNoImage.
        b.image = next < kToolbarImageCount ? next++ : kNoImage;
        // kNoImage is remembered too, so a command first met after the pictures ran out would stay
        // without one when it is repeated.
        images[d.commandId] = b.image;
      }
      buttons.push_back(b);
    }
  }
  return out;
}

// Built on the first call and not at program start, so it can be used from the initialisation of
// other static objects. The vectors do not change afterwards, which keeps the references given to
// callers valid.
const std::map<int, std::vector<sToolbarButton>>& Buttons() {
  static const auto buttons = BuildButtons();
  return buttons;
}

}  // namespace

const std::vector<sToolbarButton>& ToolbarButtons(int toolbarId) {
  // The function returns a reference, so an unknown id needs a lasting empty vector to refer to.
  static const std::vector<sToolbarButton> none;
  const auto it = Buttons().find(toolbarId);
  return it != Buttons().end() ? it->second : none;
}

const std::vector<int>& ToolbarIds() {
  // The ids come out in increasing order because the map is walked in key order; nothing is sorted
  // here.
  static const std::vector<int> ids = [] {
    std::vector<int> v;
    for (const auto& entry : Buttons()) v.push_back(entry.first);
    return v;
  }();
  return ids;
}

sToolbarSize GetToolbarSize(int32_t size) {
  // The order is button width, button height, image width, image height. In each row the button is
  // 7 larger than its image both ways, as in 31 - 24 = 7.
  static constexpr sToolbarSize kSizes[4] = {{23, 22, 16, 15}, {31, 31, 24, 24}, {39, 39, 32, 32}, {55, 55, 48, 48}};
  // A size outside 0 to 3, negative ones included, falls back to the first row, so the index stays
  // within the array. The two font height functions follow the same rule.
  return kSizes[size >= 0 && size <= 3 ? size : 0];
}

int SelectorFontHeight(int32_t size) {
  static constexpr int kHeights[4] = {14, 16, 20, 24};
  return kHeights[size >= 0 && size <= 3 ? size : 0];
}

int AutoMoveFontHeight(int32_t size) {
  static constexpr int kHeights[4] = {14, 17, 24, 40};
  return kHeights[size >= 0 && size <= 3 ? size : 0];
}

// The answer depends on the toolbar and the command together: once the toolbar matches, its own
// list decides alone, and toolbars not named here have no arrows. A new button with a menu must be
// added here as well as to the table.
bool HasDropDownArrow(int toolbarId, int commandId) {
  // The zoom grid view's opacity, property, render and point-source menus (772) and its colours (773).
  if (toolbarId == 772) return commandId == 33020 || commandId == 33021 || commandId == 33022 || commandId == 33298;
  // The range covers the three colours 33222, 33223 and 33224. The remaining two buttons of this
  // toolbar, 33057 and 33059, have no arrow.
  if (toolbarId == 773)
    return commandId == 33133 || commandId == 33121 || commandId == 33122 || commandId == 33123 ||
           commandId == 33131 || (commandId >= 33222 && commandId <= 33224);
  // The side view's point colour mapping (0x501) and its three colours (0x504).
  if (toolbarId == 0x501) return commandId == 33085;
  if (toolbarId == 0x504) return commandId == 33102 || commandId == 33103 || commandId == 33104;
  // The 3-D view's four colours (0x405) and its point colour coding (0x406).
  if (toolbarId == 0x405) return commandId == 33107 || commandId == 33108 || commandId == 33111 || commandId == 33112;
  if (toolbarId == 0x406) return commandId == 33234;
  return false;
}

}  // namespace Vyk

#pragma once
// The library's artwork: simple pictograms drawn in code on the canvas at any size. The icons of
// this library and the bitmaps, icons and cursors of the family resource library are made of them.

#include "ImageTypes.h"

namespace Vyk::Resource {

enum class Pictogram {
  Cells, Check, Checker, Cross, Crosshair, Cube, DashedBox, Export, FastBackward, FastForward, Flag, Gear,
  Gradient, Grid, Layers, List, Lock, Logo, Marker, OpenFolder, Pan, PanH, PanV, Path, PathEye, Pencil, Play,
  Points, PolyLine, Polygon, PolygonMinus, PolygonPlus, RangeBearing, Redo, Region, Resize, Rotate, Ruler,
  Sheet, Solid, StepBackward, StepForward, Stop, Sun, Swatch, ToBegin, ToEnd, Undo, Wireframe, ZoomExtents,
  ZoomIn, ZoomOut, Arrow, Hand,
};

// Draws the pictogram in `colour` (straight ARGB) over the whole image, which it does not clear;
// the drawing is not antialiased, so every pixel it touches is opaque and the rest stays as it was.
VYKRESOURCE_API void PaintPictogram(Canvas::CImage& image, Pictogram pictogram, Canvas::ARGB colour);

// The pictogram drawn on a transparent square of `size` pixels.
VYKRESOURCE_API Canvas::CImage PictogramImage(Pictogram pictogram, Canvas::ARGB colour, int size);
// The same on a size.cx x size.cy bitmap filled with `background` (0x00BBGGRR): the pixels the
// pictogram leaves untouched keep exactly that colour.
VYKRESOURCE_API ImageProcessing::CBitmap32 PictogramBitmap(Pictogram pictogram, Canvas::ARGB colour, Canvas::SIZE size,
                                                           Canvas::COLORREF background);
// Draws an icon onto a bitmap at the origin: pixels of the icon with alpha of at least a half
// replace the bitmap's (opaque), the rest leave it as it is.
VYKRESOURCE_API void DrawIconOnBitmap(ImageProcessing::CBitmap32& bitmap, const Canvas::CImage& icon);

}  // namespace Vyk::Resource

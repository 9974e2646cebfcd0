// The enumerations of the GDI+ stand-in, with GDI+'s names and numbers.
#pragma once

namespace Vyk::Canvas {

// The numbers have gaps because they follow GDI+'s; do not renumber to close them.
enum GpStatus { Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, NotImplemented = 6, FontFamilyNotFound = 14 };

enum SmoothingMode {
  SmoothingModeDefault = 0,  // not antialiased
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,  // antialiased
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
};
enum TextRenderingHint {
  TextRenderingHintSystemDefault = 0,  // not antialiased
  TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2,
  TextRenderingHintAntiAliasGridFit = 3,
  TextRenderingHintAntiAlias = 4,
  TextRenderingHintClearTypeGridFit = 5,  // antialiased in grey
};
// By default (0,0) is the middle of the first pixel, under high quality its outer corner, half a
// pixel away each way.
enum PixelOffsetMode {
  PixelOffsetModeDefault = 0,  // coordinates name pixel centres
  PixelOffsetModeHighSpeed = 1,
  PixelOffsetModeHighQuality = 2,  // coordinates name pixel corners
  PixelOffsetModeNone = 3,
  PixelOffsetModeHalf = 4,
};
enum InterpolationMode {
  InterpolationModeDefault = 0,
  InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7,
};
// A size of 12 in UnitPoint is 16 pixels at 96 dpi.
enum Unit { UnitWorld = 0, UnitPixel = 2, UnitPoint = 3 };
// Alternate is Cairo's even-odd rule: a rectangle inside another leaves a hole. Under winding it
// is filled if both run the same way.
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };
enum DashStyle { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3, DashStyleDashDotDot = 4 };
enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2 };
enum LineCap { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2 };
// Exclude keeps the old area minus the new one; complement keeps the new area minus the old.
enum CombineMode {
  CombineModeReplace = 0,
  CombineModeIntersect = 1,
  CombineModeUnion = 2,
  CombineModeXor = 3,
  CombineModeExclude = 4,
  CombineModeComplement = 5,
};
// In GDI+, prepending applies the new step first: with a scale of 2 in place, a translation by 10
// takes 0 to 20 prepended, 10 appended.
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
// Bits to be combined: 5 is bold and underlined.
enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3, FontStyleUnderline = 4, FontStyleStrikeout = 8 };
enum WrapMode { WrapModeTile = 0, WrapModeClamp = 4 };
// Hatch styles 0 to 5 are GDI's HS_ numbers (HatchStyleHorizontal ... HatchStyleDiagonalCross).
enum HatchStyle { HatchStyleHorizontal = 0, HatchStyleVertical = 1, HatchStyleForwardDiagonal = 2, HatchStyleBackwardDiagonal = 3, HatchStyleCross = 4, HatchStyleDiagonalCross = 5 };

}  // namespace Vyk::Canvas

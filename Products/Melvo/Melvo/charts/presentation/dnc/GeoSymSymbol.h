#pragma once
// The GeoSym symbol reader: one point, line or area symbol of the DNC symbology, stored as a
// clear-text Computer Graphics Metafile (ISO/IEC 8632-4), becomes a vector symbol. Only the
// small subset these files use is understood; other statements are skipped. Coordinates
// become symbol units (x right, y down, times the SCALEMODE factor); GeoSym colour names become
// S-52 colour tokens, whose palette positions the elements keep.

#include <string>

#include "Colour.h"
#include "PresentationLibrary.h"

namespace Vyk {

// Element kinds this reader writes besides polylines, circles and symbol references.
enum GeoSymElementKind : int32_t {
  ElementEllipticArc = 3,  // centre; (width, height); (end angle, start angle) in degrees
  ElementEllipse = 5,      // centre; (width, height)
};

// The S-52 colour token of a GeoSym colour name; any other name is its own token.
std::string GeoSymColourToken(const std::string& colourName);

// Reads one symbol file; palette is the presentation library's first palette (token name to
// colour position). Vyk::File::OpenReadError for a missing file; Vyk::File::ModelError naming
// the file for a folder ("is a directory") and for malformed statements ("malformed POLYGON",
// "incomplete APSATTR", ...); a field that does not convert raises boost::bad_lexical_cast
// (a DncConversionError naming the file) and a bad escape boost::escaped_list_error.
CVectorlet ReadGeoSymSymbol(const std::string& path, const CPalette& palette);

}  // namespace Vyk

/*
 * Looks up the library's user-visible texts by number, from a table built into the program. The
 * entries are ordered by id, which a compile-time check enforces because the lookup is a binary
 * search. Texts come back exactly as stored: markers such as <FILE> and printf conversions such as
 * %9.3f are still in them, and filling them in is left to the caller. An unknown id yields a fixed
 * message instead of an error, so a caller cannot tell it from a real text by type.
 */
#include "Strings.h"

#include <algorithm>
#include <iterator>

namespace {

// The text points to a string literal, which lives as long as the program, so nothing has to be
// freed.
struct SEntry {
  int id;
  const char* text;
};

// Sorted by id.
constexpr SEntry kStrings[] = {
    {1, "The two DTMs do not have the same size"},
    {3, "Adding file contents to DTM"},
    {4, "Prescanning file"},
    {5, "Preparing DTM"},
    {6, "Exporting matrix data."},
    {7, "Exporting matrix data"},
    {8, "Please wait"},
    {9, "Overwrite with Latest Value"},
    {10, "Store Minimum Depth"},
    {11, "Store Maximum Depth"},
    {12, "Current file: <FILE>\n\nDTM coordinate mode: 'Unknown'\nUpdate matrix with same Geodesy as current project "
         "?\nPress 'Yes' , to assume same and update matrix.\nPress 'No' , to assume same, but DONT update "
         "matrix.\nPress 'Cancel' , to abort loading the matrix."},
    {13, "Current file: <FILE>\n\nDoes not match geodesy settings for current project.\nData can NOT be trusted."},
    {14, "Current file: <FILE>\n\nDTM coordinate mode: 'Unknown'\nUpdate matrix with same Geodesy as current project "
         "?\nPress 'Yes' , to assume same and update matrix.\nPress 'No' , to abort."},
    {15, "\n\nDTM File: <FILE>\nMode: <DTM_MODE>\nDatum: <DTM_DATUM>\nProjection: <DTM_PROJECTION>\nUnit: <DTM_UNIT>"},
    {16, "DTM (*.mtr)|*.mtr|DTM Theoretical (*.mtrTheo)|*.mtrTheo|DTM Survey (*.mtrSurv)|*.mtrSurv|DTM Differential "
         "(*.mtrDif)|*.mtrDif|All mtr Files (*.mtr*)|*.mtr*|All Files (*.*)|*.*||"},
    {17, "WGS84 latitude/longitude"},
    {18, "Local grid coordinates"},
    {19, "Local latitude/longitude coordinates"},
    {20, "Unknown internal coordinates ( destination grid assumed )"},
    {21, "XYZ Files (*.xyz)|*.xyz|All Files (*.*)|*.*||"},
    {22, "Current project:\nDatum: <EXT_DATUM>\nProjection: <EXT_PROJECTION>\nUnit: <EXT_UNIT>"},
    {324, "All files (dpv,dgm,dxf,raw,ntr,xyz)|*.dpv;*.dgm;*.dxf;*.raw;*.ntr;*.xyz|Binairy Quadtree (*.dpv)|*.dpv|DGM "
          "files (*.dgm)|*.dgm|DXF files (*.dxf)|*.dxf|RAW files (*.raw)|*.raw|DI tin files (*.ntr)|*.ntr|XYZ files "
          "(*.xyz)|*.xyz|||"},
    {3009, "Failed to create matrix"},
    {3010, "Failed to determine differences due to: "},
    {3011, "Select a survey DTM"},
    {3012, "Select a reference DTM"},
    {3013, "Volumes inside polygon:\n"},
    {3014, "Volumes over entire area:\n"},
    {3015, "above reference %9.3f m%c, below reference %9.3f m%c"},
    {3016, "All matrixes (mtr/Theo/Surv/UDF/Geo)|*.mtr;*.mtrTheo;*.mtrSurv;*.mtrUDF;*.mtg|DTM (*.mtr)|*.mtr|DTM "
           "Theoretical (*.mtrTheo)|*.mtrTheo|DTM Survey (*.mtrSurv)|*.mtrSurv|DTM Differential (*.mtrDif)|*.mtrDif|DTM "
           "Userdef (*.mtrUDF)|*.mtrUDF|Geoidal separation files (*.mtg)|*.mtg|All Files (*.*)|*.*||"},
    {3017, "Failed to open DTM due to: "},
    {3018, "Failed to open DTM"},
    {3019, "No valid file set"},
    {3021, "No palettes found in this database."},
    {3023, "Easting"},
    {3024, "Northing"},
    {3025, "Point"},
    {3026, "Bounding Polygon"},
    {3027, "Volumetric Report"},
    {3028, "Matrix Report"},
    {3029, "Create differential DTM"},
    {3032, "Adding triangles to DTM"},
    {3036, "Exporting triangles to quadtree"},
};

// The comparison is strict, so a repeated id fails as well as a misplaced one. An entry 23 added
// after 324 would stop the build; it belongs between 22 and 324.
constexpr bool Sorted() {
  for (size_t i = 1; i < std::size(kStrings); ++i)
    if (kStrings[i - 1].id >= kStrings[i].id) return false;
  return true;
}
static_assert(Sorted(), "the string table is looked up by binary search");

}  // namespace

std::string GetDTMString(int id) {
  const auto* end = std::end(kStrings);
  const auto* found = std::lower_bound(std::begin(kStrings), end, id, [](const SEntry& e, int v) { return e.id < v; });
  // The search gives the first entry whose id is not below the one asked for, which need not be a
  // match: id 2 lands on entry 3 and is refused. An id above 3036 gives the end, which must be
  // tested before it is dereferenced.
  if (found == end || found->id != id) return "Illegal string ID";
  return found->text;
}

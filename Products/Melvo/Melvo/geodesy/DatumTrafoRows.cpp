// The rows of text that describe a geodetic configuration: datums, the datum shift and the
// projection, as the geodetic settings sheet shows them. Labels are the program's texts; values
// use fixed formats, printed in the "C" locale whatever the process locale says.

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

#include "AngleText.h"
#include "DatumShift.h"
#include "DatumTrafo.h"
#include "HdrRecordFields.h"
#include "ProjectionFactory.h"
#include "ShiftList.h"

namespace S = Vyk::HdrRecord::DatumShift;

namespace {

// Projection parameters are kept in radians, so the angle rows multiply by this before printing;
// 0.5 rad becomes about 28.6479 degrees.
constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;
// One micro-radian in arc-seconds.
constexpr double kMicroRadianInArcSeconds = 0.206264806247096;

// Formats in the "C" locale for the calling thread, then restores its locale.
class CClassicNumbers {
 public:
  // Installs the classic locale for this thread and remembers what uselocale hands back. If
  // newlocale failed, m_classic is null and the thread keeps its own locale, so numbers may then
  // print with that locale's decimal sign.
  CClassicNumbers() : m_previous(m_classic ? ::uselocale(m_classic) : static_cast<locale_t>(0)) {}
  ~CClassicNumbers() {
    if (m_classic) ::uselocale(m_previous);
  }
  // A copy would restore the saved locale a second time, possibly after another guard had been
  // installed, so each guard stays with the scope that made it.
  CClassicNumbers(const CClassicNumbers&) = delete;
  CClassicNumbers& operator=(const CClassicNumbers&) = delete;

 private:
  // Created once and shared by every guard; it is not freed, so a guard on any thread can use it.
  // The switch is per thread, which leaves the process locale alone.
  static inline const locale_t m_classic = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  locale_t m_previous;
};

// The attribute lets the compiler check the arguments against the format string, which the
// variadic signature alone would not do.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return {};
  // vsnprintf returns the length the full text would have had, not what it stored. A text of 150
  // characters therefore yields the 127 that fit before the terminator; without the limit the
  // string would read past the buffer.
  return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// The return value is measured after the move, from the caller's string, since v is by then moved
// from. Every row getter ends here, directly or through Clear, which is how they all return the
// length of the value text.
int Set(std::string& label, std::string& value, std::string l, std::string v) {
  label = std::move(l);
  value = std::move(v);
  return static_cast<int>(value.size());
}

int Clear(std::string& label, std::string& value) { return Set(label, value, {}, {}); }

std::string Angle(double radians, bool isLatitude) { return Vyk::FormatAngleText(radians * kRadiansToDegrees, isLatitude); }

// The kind whose rows a projection kind shows: kinds 19 to 22 are laid out as the kinds whose
// parameters they share (Albers and the Belgian Lambert as the two-parallel Lambert, the south
// orientated transverse Mercator as the transverse Mercator, the west orientated Lambert as the
// one-parallel Lambert).
int RowKind(int kind) {
  // Kinds not listed pass through unchanged, so an unknown kind reaches GetProjectionRowCount as
  // it is and gets no rows there.
  switch (kind) {
    case 19: return 6;
    case 20: return 3;
    case 21: return 5;
    case 22: return 6;
    default: return kind;
  }
}

}  // namespace

// --- names ------------------------------------------------------------------------------------------

std::string CDatumTrafo::GetProjectionKindName(int kind) { return ProjectionKindName(kind); }

std::string CDatumTrafo::GetDatumName(int slot) const {
  if (slot < 0 || slot >= sGeodeticDefinition::kDatums) return {};
  return m_definition.DatumName(slot);
}

std::string CDatumTrafo::GetEllipsoidName(int slot) const {
  if (slot < 0 || slot >= sGeodeticDefinition::kDatums) return {};
  return m_definition.EllipsoidName(slot);
}

std::string CDatumTrafo::GetLinkName(int block) const {
  if (block < 0 || block >= sGeodeticDefinition::kBlocks) return {};
  // The cast only satisfies the field reader's parameter type; the record is read here, not
  // written.
  const Vyk::CHdrFields f(const_cast<uint8_t*>(m_definition.transformations[block]),
                          sGeodeticDefinition::kLinkRecordLength);
  // The record numbers datums from 1 while slots count from 0, so numbers 2 and 1 name slots 1 and
  // 0. A number of 0 becomes slot -1, for which GetDatumName gives an empty text.
  const auto name = [this](int32_t number) { return GetDatumName(number - 1); };
  return name(f.I32(S::DatumA)) + " to " + name(f.I32(S::DatumB));
}

// --- datum rows -------------------------------------------------------------------------------------

int CDatumTrafo::GetDatumRowCount() const { return m_primaryEllipsoid ? 6 : 0; }

int CDatumTrafo::GetDatumRow(int slot, int row, std::string& label, std::string& value) const {
  if (!m_primaryEllipsoid || slot < 0 || slot >= sGeodeticDefinition::kDatums) return Clear(label, value);
  // Must be alive before the first Format call below; it restores the thread's locale on whichever
  // return is taken.
  const CClassicNumbers classic;
  const sGeodeticDefinition& d = m_definition;
  const double a = d.SemiMajorAxis(slot), inverseF = d.InverseFlattening(slot);
  switch (row) {
    case 1: {
      std::string name = GetDatumName(slot);
      const int16_t type = d.ShiftType(slot);
      if (type == 3 || type == 8900) {
        // The datum's own qualifier in brackets gives way to the name of the shift it carries.
        name = name.substr(0, name.find('('));
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // Type 8900 is looked up by the slot's shift number, type 3 by the type itself. When the
        // lookup gives nothing, the name stays without brackets, its own qualifier already
        // removed.
        const std::string shift = type == 8900 ? GetShiftDisplayName(d.ShiftNumber(slot)) : GetShiftTypeName(type);
        if (!shift.empty()) name = Format("%s (%s)", name.c_str(), shift.c_str());
      }
      return Set(label, value, "Datum name", name);
    }
    case 2: return Set(label, value, "Spheroid name", GetEllipsoidName(slot));
    case 3: return Set(label, value, "Semi-major axis (a)", Format("%.3lf", a));
    // An inverse flattening of 0 stands for a sphere, so b equals a and the division is avoided.
    // With a = 6378137 and 1/f = 298.257223563, b prints as 6356752.314.
    case 4: return Set(label, value, "Semi-minor axis (b)", Format("%.3lf", inverseF != 0.0 ? a * (1.0 - 1.0 / inverseF) : a));
    case 5: return Set(label, value, "Inverse flattening (1/f)", Format("%.7lf", inverseF));
    case 6: return Set(label, value, "Conversion factor to meters", Format("%.14lf", d.UnitFactor(slot)));
    default: return Clear(label, value);
  }
}

// --- datum shift rows -------------------------------------------------------------------------------

int CDatumTrafo::GetShiftRowCount() const {
  if (!m_primaryEllipsoid || m_primary == m_secondary) return 0;
  // The tenth row, the shift option, counts only for a geographic shift; without a shift object
  // there are nine.
  return m_shift && m_shift->Kind() == CDatumShift::KindGeographic ? 10 : 9;
}

int CDatumTrafo::GetShiftRow(int block, int row, std::string& label, std::string& value) const {
  // Blocks count from 1 here but from 0 in the definition and in GetLinkName, hence the block - 1
  // below.
  if (!m_primaryEllipsoid || m_primary == m_secondary || block < 1 || block > 3) return Clear(label, value);
  const CClassicNumbers classic;
  const Vyk::CHdrFields f(const_cast<uint8_t*>(m_definition.transformations[block - 1]),
                          sGeodeticDefinition::kLinkRecordLength);
  // Rotations are shown in arc-seconds; a block that stores micro-radians is converted.
  const double rotationFactor = f.I32(S::RotationUnit) == 1 ? kMicroRadianInArcSeconds : 1.0;
  static const char* const kTranslations[3] = {"X shift (dX)", "Y shift (dY)", "Z shift (dZ)"};
  static const char* const kRotations[3] = {"X rotation (Rx)", "Y rotation (Ry)", "Z rotation (Rz)"};
  switch (row) {
    case 1: return Set(label, value, "From datum to datum", GetLinkName(block - 1));
    // Rows 2 to 4 map to X, Y and Z, stored as consecutive 8-byte doubles: row 3 reads 8 bytes
    // past the start of the translations.
    case 2: case 3: case 4:
      return Set(label, value, kTranslations[row - 2], Format("%+.6lf", f.F64(S::Translations + 8 * (row - 2))));
    // A stored 10 micro-radians prints as +2.06264806 arc-seconds; values in a block with any
    // other unit code print unscaled.
    case 5: case 6: case 7:
      return Set(label, value, kRotations[row - 5],
                 Format("%+.8lf \"", f.F64(S::Rotations + 8 * (row - 5)) * rotationFactor));
    case 8: return Set(label, value, "Scale correction", Format("%+.10lf ppm", f.F64(S::Scale)));
    case 9:
      return Set(label, value, "Rotation convention",
                 (f.I32(S::Flags) & 1) ? "Coordinate frame rotation" : "Position vector rotation");
    case 10: {
      // Record 206 keeps the shift number in the word after the rotation unit.
      std::string option = GetShiftDisplayName(f.I32(S::FlagBits1));
      return Set(label, value, "Datumshift option", option.empty() ? std::string("Not Used") : option);
    }
    default: return Clear(label, value);
  }
}

// --- projection rows --------------------------------------------------------------------------------

int CDatumTrafo::GetProjectionRowCount() const {
  if (!m_primaryEllipsoid) return 0;
  switch (RowKind(m_definition.projectionKind)) {
    case 1: case 2: case 3: case 4: case 7: case 8: case 11: case 14: case 17: case 18: return 6;
    case 5: return 7;
    case 6: case 9: case 12: case 13: case 15: case 16: return 8;
    // The seventh row, the standard parallel, appears only when that parameter is not zero.
    case 10: return m_definition.projection[5] != 0.0 ? 7 : 6;
    default: return 0;
  }
}

int CDatumTrafo::GetProjectionRow(int /*unused*/, int row, std::string& label, std::string& value) const {
  // Going through the count also covers a missing ellipsoid and unknown kinds, both of which give
  // 0 rows.
  if (row < 1 || row > GetProjectionRowCount()) return Clear(label, value);
  const CClassicNumbers classic;
  const int kind = m_definition.projectionKind;
  // The name row uses the real kind, the layout the mapped one: kind 19 shows its own name above
  // the rows of kind 6.
  const int rowKind = RowKind(kind);
  const double* p = m_definition.projection;
  switch (row) {
    case 1: return Set(label, value, "Projection name", GetProjectionKindName(kind));
    case 2: return Set(label, value, "Latitude of grid origin", Angle(p[0], true));
    case 3: return Set(label, value, "Longitude of grid origin", Angle(p[1], false));
    case 4: return Set(label, value, "Grid Easting at grid origin", Format("%.3lf", p[2]));
    case 5: return Set(label, value, "Grid Northing at grid origin", Format("%.3lf", p[3]));
    // Kinds 11, 12 and 17 keep the plain label.
    case 6: {
      const char* text = "Scale factor";
      if (rowKind >= 1 && rowKind <= 4) text = "Scale factor at longitude of origin";
      else if (rowKind >= 5 && rowKind <= 8) text = "Scale factor at standard parallel";
      else if (rowKind == 9 || rowKind == 10 || (rowKind >= 13 && rowKind <= 16) || rowKind == 18)
        text = "Scale factor at grid origin";
      return Set(label, value, text, Format("%.6lf", p[4]));
    }
    // What p[5] holds depends on the kind: an angle in radians, or for kind 12 a length printed
    // unconverted. A kind given seven or eight rows in GetProjectionRowCount needs a case here
    // too, or the row comes out empty.
    case 7:
      switch (rowKind) {
        case 5: case 6: return Set(label, value, "Latitude of (first) standard parallel", Angle(p[5], true));
        case 9: case 13: return Set(label, value, "Azimuth of central line", Format("%.9lf", p[5] * kRadiansToDegrees));
        case 10: case 15: case 16: return Set(label, value, "Latitude of standard parallel", Angle(p[5], true));
        case 12: return Set(label, value, "Altitude of MSL", Format("%.3lf", p[5]));
        default: return Clear(label, value);
      }
    // The same holds for p[6], which is a length for kinds 15 and 16 and an angle for the others.
    case 8:
      switch (rowKind) {
        case 6: return Set(label, value, "Latitude of second standard parallel", Angle(p[6], true));
        case 9: case 13:
          return Set(label, value, "Angle from rectified to skew grid", Format("%.9lf", p[6] * kRadiansToDegrees));
        case 12: return Set(label, value, "Grid orientation", Format("%.9lf", p[6] * kRadiansToDegrees));
        case 15: case 16: return Set(label, value, "Radius of earth sphere", Format("%.3lf", p[6]));
        default: return Clear(label, value);
      }
    default: return Clear(label, value);
  }
}

// The grid's own geodesy against the project's, with the user's say where allowed.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "DTM.h"
#include "ReplaceFile.h"
#include "Strings.h"
#include "UserInterface.h"

namespace {

// Goes on searching after the inserted value, so a value that contains its own token cannot loop
// for ever. The token must not be empty.
void ReplaceAll(std::string& text, const std::string& token, const std::string& value) {
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
}

// Nine decimals keep close units apart: 0.3048 and 0.304800610 would look the same with five.
std::string Unit(double unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9f", unit);
  // The message is for people; the decimal point stays "." whatever the locale.
  for (char* p = text; *p; ++p)
    if (*p == ',') *p = '.';
  return text;
}

}  // namespace

std::string CDTM::PlacementModeText(int mode) {
  switch (mode) {
    case 1: return GetDTMString(17);
    case 2: return GetDTMString(18);
    case 3: return GetDTMString(19);
    default: return GetDTMString(20);
  }
}

// Keeps the geodesy twice: as records for comparing and naming, and as written blocks. Nothing is
// saved here; the caller has to flush.
void CDTM::SetInternalDatumProjection(DTM_PLACEMENT_MODE mode, DatumSurface& datum, ProjectionX& projection,
                                      double unit) {
  m_placementMode = mode;
  m_internalDatumRecord = datum;
  m_internalProjectionRecord = projection;
  m_internalUnit = unit;
  // The WGS84 mode ignores the datum passed in, and both latitude and longitude modes blank the
  // projection's name; its other fields stay as passed.
  if (mode == DTM_PLACEMENT_WGS84_LATLON) {
    m_internalDatumRecord = DatumSurface();
    m_internalProjectionRecord.name.fill(0);
  } else if (mode == DTM_PLACEMENT_LOCAL_LATLON) {
    m_internalProjectionRecord.name.fill(0);
  }
  // Written last, so that the blocks carry the adjusted records and not the bare arguments.
  m_internalDatumRecord.WriteBlock(m_internalDatum.data());
  m_internalProjectionRecord.WriteBlock(m_internalProjection.data());
}

// Holds the project's side, which VerifyExternalGeodesy compares with, so it has to be set before
// that call.
void CDTM::SetExternalDatumProjection(DatumSurface& datum, ProjectionX& projection, double unit) {
  m_externalDatum = datum;
  m_externalProjection = projection;
  m_externalUnit = unit;
  m_externalSet = 1;
}

// A result of 1 means the grid may be used with the project's geodesy. With silent set nothing is
// asked or shown, so an unknown placement gives 0.
int CDTM::VerifyExternalGeodesy(int silent) {
  int result = 0;
  const std::string external = GetDTMString(22);
  auto fill = [&](std::string text, const std::string& file) {
    ReplaceAll(text, "<FILE>", file);
    ReplaceAll(text, "<EXT_DATUM>", m_externalDatum.DatumName());
    ReplaceAll(text, "<EXT_PROJECTION>", m_externalProjection.Name());
    ReplaceAll(text, "<EXT_UNIT>", Unit(m_externalUnit));
    ReplaceAll(text, "<DTM_MODE>", PlacementModeText(m_placementMode));
    ReplaceAll(text, "<DTM_DATUM>", m_internalDatumRecord.DatumName());
    ReplaceAll(text, "<DTM_PROJECTION>", m_internalProjectionRecord.Name());
    ReplaceAll(text, "<DTM_UNIT>", Unit(m_internalUnit));
    return text;
  };
  switch (m_placementMode) {
    case DTM_PLACEMENT_UNKNOWN: {
      if (silent) break;
      const auto answer = Vyk::Ui::Message(fill(GetDTMString(12) + "\n\n" + external, m_file), "Melvo",
                                           Vyk::Ui::MessageKind::Question, Vyk::Ui::Buttons::YesNoCancel);
      // Yes records the project's geodesy in the grid, No accepts it without recording, and Cancel
      // leaves the result at 0, so the warning below follows.
      if (answer == Vyk::Ui::Answer::Yes) {
        SetInternalDatumProjection(DTM_PLACEMENT_LOCAL_GRID, m_externalDatum, m_externalProjection, m_externalUnit);
        m_updated = true;
        Flush();
        result = 1;
      } else if (answer == Vyk::Ui::Answer::No) {
        result = 1;
      }
      break;
    }
    case DTM_PLACEMENT_LOCAL_GRID:
      // An m_acceptGeodesy of 1 overrides the comparison. Otherwise unit, datum and projection
      // must all match, the unit exactly and with no tolerance.
      result = m_acceptGeodesy == 1 ||
                       (m_externalUnit == m_internalUnit && m_externalDatum == m_internalDatumRecord &&
                        m_externalProjection == m_internalProjectionRecord)
                   ? 1
                   : 0;
      break;
    // The other modes are not compared with the project at all; the stored acceptance alone
    // decides.
    default: result = m_acceptGeodesy; break;
  }
  if (result == 0 && !silent) {
    const std::string text = GetDTMString(13) + "\n\n" + GetDTMString(15) + "\n\n" + external;
    Vyk::Ui::Message(fill(text, m_file), "Melvo", Vyk::Ui::MessageKind::Warning, Vyk::Ui::Buttons::Ok);
  }
  return result;
}

int CDTM::VerifyExternalGeodesy(const char* file, int silent) {
  if (!file || !*file) return 0;
  CCompressedHeader header;
  const int fd = ReadCompressedHeader(file, &header);
  const bool compressed = fd >= 0;
  // The descriptor serves only to show that the file is compressed, and would leak if it were not
  // closed here.
  if (fd >= 0) ::close(fd);
  const bool writable = ::access(file, R_OK | W_OK) == 0;
  if (!compressed && !writable) return 0;
  // The mode of this object decides, not that of the named file. With a known placement the file
  // is left alone and only the comparison runs.
  if (m_placementMode >= 1 && m_placementMode <= 3) return VerifyExternalGeodesy(silent);
  if (silent) return 0;
  std::string text = GetDTMString(14) + "\n\n" + GetDTMString(22);
  ReplaceAll(text, "<FILE>", file);
  ReplaceAll(text, "<EXT_DATUM>", m_externalDatum.DatumName());
  ReplaceAll(text, "<EXT_PROJECTION>", m_externalProjection.Name());
  ReplaceAll(text, "<EXT_UNIT>", Unit(m_externalUnit));
  if (Vyk::Ui::Message(text, "Melvo", Vyk::Ui::MessageKind::Question, Vyk::Ui::Buttons::YesNo) !=
      Vyk::Ui::Answer::Yes)
    return 0;
  // Returns 0 so that each failing step can leave with one statement.
  auto failed = [&] {
    Vyk::Ui::Message("Failed to update matrix", "Melvo", Vyk::Ui::MessageKind::Error, Vyk::Ui::Buttons::Ok);
    return 0;
  };
  try {
    // A plain file becomes a compressed one that carries the geodesy: the compressed image goes
    // to a temporary file that replaces the plain one only once it is completely written.
    std::unique_ptr<Vyk::File::CReplaceFile> replace;
    {
      // The inner scope destroys the model before Commit replaces the file it was opened on, while
      // replace, declared outside, lives on to do it.
      CDTM model(file);
      model.SetInternalDatumProjection(DTM_PLACEMENT_LOCAL_GRID, m_externalDatum, m_externalProjection,
                                       m_externalUnit);
      model.SetNewUpdateTime(true);
      // A compressed file already has room for the geodesy and is flushed in place; only a plain
      // one needs the temporary file.
      if (compressed) {
        if (!model.FlushViewOfFile()) return failed();
      } else {
        replace = std::make_unique<Vyk::File::CReplaceFile>(file);
        if (!replace->Ok() || !model.SaveCompressed(replace->TempPath().c_str(), -2)) return failed();
        model.SetNewUpdateTime(false);  // the plain file itself is left as it is
      }
    }
    if (replace && !replace->Commit()) return failed();
  } catch (CMatrixException* e) {
    // The exception is thrown by pointer, so this handler has to release it.
    e->Delete();
    return failed();
  } catch (...) {
    return failed();
  }
  return 1;
}

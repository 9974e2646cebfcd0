/*
 * Reads point text files through a layout and adds their points to the survey as soundings.
 * ImportAscii goes through the files, gives each an equal share of the progress bar and reports
 * its outcome; a file that fails does not stop the next. ImportAsciiFile first creates a line
 * file, system, transducer and ping for the file, because soundings need a ping to belong to, and
 * then decodes line by line into one reused CPoint. The quality word built here is the one the
 * point export takes apart.
 */
#include "ASCIIPointImport.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "ASCIIDecoder.h"
#include "FileKind.h"
#include "LittleEndian.h"
#include "TextConversion.h"
#include "UserInterface.h"
#include "ZLD.h"

namespace Vyk::Format::ASCII {

namespace {

constexpr int32_t kPseudoId = 100000;
constexpr int64_t kProgressLines = 10000;

std::string Formatted(const char* pattern, auto... args) {
  // Longer results are cut to fit the buffer, which can shorten a long path in a message.
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

// To the nearest hundredth: the decimal text "0.29" reads as 0.28999..., which truncation would
// store as 28.
int16_t Hundredths(double value) {
  const double h = std::round(value * 100.0);
  // NaN is the only value unequal to itself. It has to go before the cast, whose result would be
  // undefined for it.
  if (!(h == h)) return 0;
  // Limits the stored range to 327.67 either way, so 400.0 is kept as 32767 and does not wrap
  // round.
  return static_cast<int16_t>(std::clamp(h, -32767.0, 32767.0));
}

std::string FileNameOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

void Report(IProgress* progress, double fraction, const std::string& status) {
  if (progress) progress->Update(ProgressInfo{fraction, status, {}});
}

}  // namespace

// Also names the field in the export's warning; a model without a name of its own gets "Q value".
std::string QualityName(const VYK::ZLD2::CZLD& model) {
  const std::string name = Vyk::Text::Utf16ToUtf8(model.GetQValueName());
  return name.empty() ? "Q value" : name;
}

// THU goes into the low half and TVU into the high half: 0.29 and 0.50 give 29 and 50, which is
// 0x0032001D. The cast to uint16_t keeps the sign of a negative THU from spilling into the TVU
// half.
uint32_t TpeQualityWord(double thu, double tvu) {
  return static_cast<uint16_t>(Hundredths(thu)) | (static_cast<uint32_t>(static_cast<uint16_t>(Hundredths(tvu))) << 16);
}

uint32_t QQualityWord(double q) { return std::bit_cast<uint32_t>(static_cast<float>(q)); }

// The checks that need only the file and the layout come first, so a refused file leaves no nodes
// in the model. barStart and barShare give the part of the progress bar that belongs to this file.
sImportFileResult ImportAsciiFile(VYK::ZLD2::CZLD& model, const std::string& path, const CLayout& layout,
                                  const AsciiImportSettings& settings, IProgress* progress, double barStart,
                                  double barShare) {
  sImportFileResult result;
  uint32_t kind = 0, textFlags = 0;
  if (!Vyk::DetectFileKind(path, kind, textFlags) || kind != Vyk::FileKindText) {
    result.error = "'" + path + "' is not a text file.";
    return result;
  }
  const sCategoryIds ids = MapCategories(layout);
  const bool geographic = IsGeographic(ids);
  if (geographic && !settings.conversion) {
    result.error = "'" + path + "': geographic positions need the survey's geodetic configuration.";
    return result;
  }
  CDecoder decoder(path, layout);
  if (!decoder.IsOpen()) {
    result.error = "'" + path + "' cannot be opened.";
    return result;
  }

  Report(progress, barStart, "Creating import file nodes in ZLD database.");
  const int lineFile = model.AddLineFile(FileNameOf(path), path, "<ASCII import>", "", "");
  // Each node takes the index of the one before it, so the order is fixed. One failure test after
  // the four calls covers them all.
  const int system = model.AddSystem(lineFile, kPseudoId, 0, 0.0, "<ASCII import device>");
  const int transducer = model.AddTransducer(system, kPseudoId, 1, 0.0, 0.0, 0.0);
  const int ping = model.AddPing(system, transducer, 1, 0, 0.0, 0.0, 1, 1);
  model.FlushBlocks();
  if (lineFile < 0 || system < 0 || transducer < 0 || ping < 0) {
    result.error = "'" + path + "': the survey cannot take new line files.";
    return result;
  }
  Report(progress, barStart, "Reading soundings.");

  // A field the model cannot store is switched off after a warning, and the points are still
  // imported without it.
  bool useQuality = ids.Has(kQuality), useThu = ids.Has(kTHU), useTvu = ids.Has(kTVU);
  if (useQuality && !model.HasQValue()) {
    Vyk::Ui::Message("The ZLD file can't contain " + QualityName(model) + " this field will be not be imported",
                     "Melvo", Vyk::Ui::MessageKind::Warning);
    useQuality = false;
  }
  if ((useThu || useTvu) && !model.IsTpeEnabled()) {
    Vyk::Ui::Message("The ZLD file can't contain horizontal or vertical TPU these fields not be imported", "Melvo",
                     Vyk::Ui::MessageKind::Warning);
    useThu = useTvu = false;
  }
  const bool tpe = model.IsTpeEnabled();
  // At least 1, so that an empty file does not lead to a division by zero.
  const double fileSize = static_cast<double>(std::max<uint64_t>(decoder.FileSize(), 1));

  CPoint point;
  int64_t lines = 0;
  double at = barStart;
  // Gives a field of the current line as a number, whether it was decoded as double or int; a
  // missing or text value gives 0.0.
  auto value = [&](int category) -> double {
    const CPoint::Value* v = point.FindValue(ids[category]);
    if (!v) return 0.0;
    if (const double* d = std::get_if<double>(v)) return *d;
    if (const int* i = std::get_if<int>(v)) return *i;
    return 0.0;
  };
  for (;;) {
    const CDecoder::LineResult line = decoder.NextLine(point);
    if (line == CDecoder::LineResult::End) break;
    if (++lines % kProgressLines == 0 && progress) {
      // For the second of four files barStart and barShare are both 0.25, so halfway through the
      // file the bar stands at 0.375.
      at = barStart + static_cast<double>(decoder.Position()) / fileSize * barShare;
      if (!progress->Update(ProgressInfo{at, {}, {}})) break;
    }
    if (line == CDecoder::LineResult::Failed) {
      // The old count is tested, so only the first failure records its row.
      if (result.failedLines++ == 0) result.firstFailedLine = decoder.Row() + 1;
      continue;
    }
    // A line without a height adds nothing, but it is not counted as failed either.
    if (line != CDecoder::LineResult::Decoded || !point.Has(ids[kHeight]) || !ids.Has(kHeight)) continue;
    const double z = value(kHeight) * settings.verticalScale;
    double x = 0.0, y = 0.0;
    if (geographic) {
      // A position the geodetic configuration cannot take counts as a line that failed.
      if (!settings.conversion->GeographicToGrid(value(kCategoryLatitude), value(kCategoryLongitude), x, y)) {
        if (result.failedLines++ == 0) result.firstFailedLine = decoder.Row() + 1;
        continue;
      }
    } else {
      x = value(kEasting);
      y = value(kNorthing);
    }
    // Tested after the conversion, because the area is compared with grid coordinates even when
    // the file holds latitude and longitude.
    if (settings.onlyInside && !settings.area.Contains(x, y)) {
      ++result.rejected;
      Report(progress, at, Formatted("Rejected point at (%.04lf, %.04lf)", x, y));
      continue;
    }
    // The model decides what the word means: two TPU values when TPU is enabled, otherwise the
    // bits of one float. A field not in use is stored as 0.
    const uint32_t word = tpe ? TpeQualityWord(useThu ? value(kTHU) : 0.0, useTvu ? value(kTVU) : 0.0)
                              : (useQuality ? QQualityWord(value(kQuality)) : 0u);
    uint8_t quality[4];
    // Fixes the byte order whatever the machine: 0x0032001D becomes the bytes 1D 00 32 00.
    Vyk::LE::Put<uint32_t>(quality, word);
    if (model.AddSounding(x, y, z, quality, ping, 1, 0, 0)) ++result.added;
  }
  result.read = true;
  return result;
}

// Returns the soundings added over all files.
int64_t ImportAscii(VYK::ZLD2::CZLD& model, const AsciiImportSettings& settings, IProgress& progress,
                    const std::function<void()>& updateZoomGrid) {
  int64_t total = 0;
  const double share = settings.files.empty() ? 1.0 : 1.0 / static_cast<double>(settings.files.size());
  progress.Update(ProgressInfo{0.0, "Importing data...", "Importing data..."});
  for (std::size_t i = 0; i < settings.files.size(); ++i) {
    const std::string& path = settings.files[i];
    const double start = share * static_cast<double>(i);
    progress.Update(ProgressInfo{start, Formatted("Importing file: %s.", path.c_str()), {}});
    const sImportFileResult r = ImportAsciiFile(model, path, settings.layout, settings, &progress, start, share);
    std::string line;
    if (r.read) {
      line = Formatted("Success: Imported %lld samples.", static_cast<long long>(r.added));
      if (r.failedLines > 0)
        line += Formatted(" %lld line(s) could not be read, the first is line %lld.",
                          static_cast<long long>(r.failedLines), static_cast<long long>(r.firstFailedLine));
    } else {
      line = Formatted("Failed. File '%s' is NOT imported.", path.c_str());
      if (!r.error.empty()) line += " " + r.error;
    }
    progress.Update(ProgressInfo{start + share, line, {}});
    total += r.added;
  }
  // Called once after the last file and not per file. The test is needed because calling an empty
  // std::function throws.
  if (updateZoomGrid) updateZoomGrid();
  return total;
}

}  // namespace Vyk::Format::ASCII

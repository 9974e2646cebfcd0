/*
 * Supplies the text and input rules behind the document dialogs. Numbers are formatted through
 * FormatNumberText and typed ones read through ParseNumberText, so what a dialog shows and what it
 * accepts use the same notation whatever the user's locale. The cell size and polygon models check
 * typed text first and change their stored values only when everything in use is valid. The file
 * properties tree is built in one pass over the open model and returned as plain nodes, which keep
 * no link to the model.
 */
#include "DocumentDialogModels.h"

#include <locale.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "ZLD.h"

namespace Vyk {

namespace {

// The "C" locale, made once, for formatting on any thread.
locale_t ClassicLocale() {
  // A function-local static is initialised once even when several threads arrive together, and the
  // locale is kept for the life of the process.
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return classic;
}

}  // namespace

std::string FormatNumberText(const char* format, ...) {
  // uselocale switches the calling thread only, so other threads keep their own decimal separator;
  // the previous locale is put back before returning.
  const locale_t previous = uselocale(ClassicLocale());
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring call uses up the argument list it is given, so it gets a copy and the original
  // stays fresh for the real formatting.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    // One extra character gives vsnprintf room for its terminating zero, which the second resize
    // removes again. A length of zero or an encoding error leaves the text empty.
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
  }
  va_end(args);
  uselocale(previous);
  return text;
}

std::optional<double> ParseNumberText(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  // from_chars takes neither leading blanks nor a plus sign, so both are stepped over beforehand.
  if (begin < end && text[begin] == '+') ++begin;
  if (begin == end) return std::nullopt;
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
  // The number must use up the whole text: "1,5" stops at the comma and is refused, while "1e3"
  // gives 1000. from_chars also reads "inf" and "nan", which the finite test turns away.
  if (ec != std::errc() || ptr != text.data() + end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// --- cell size -------------------------------------------------------------------------------------

std::string CRebuildModel::FormatCellSize(double value) { return FormatNumberText("%g", value); }

// An empty result means success, and a returned string is the message to show, with cellSize
// unchanged. Both limits are themselves valid; the lower one is displayed as "1e-06", which reads
// back correctly.
std::optional<std::string> CRebuildModel::Accept(const std::string& text) {
  const std::optional<double> value = ParseNumberText(text);
  if (!value || *value < kMinCellSize || *value > kMaxCellSize) return std::string(kRangeMessage);
  cellSize = *value;
  return std::nullopt;
}

// --- file properties -------------------------------------------------------------------------------

std::string FilePropertiesHeading(const std::string& surveyPath) { return "File: " + surveyPath; }

std::vector<sPropertyNode> BuildFilePropertiesTree(CZLD& model, const std::string& surveyPath,
                                                   const std::vector<std::string>& fileReferences) {
  // All three roots are created up front, so the references taken to them below stay valid; adding
  // a root later could move them.
  std::vector<sPropertyNode> roots(3);
  sPropertyNode& info = roots[0];
  info.text = "ZLD File information";
  // A length of 1572864 bytes is shown as 1.50 MB.
  const double megabytes = static_cast<double>(model.GetFileLength()) / 1024.0 / 1024.0;
  info.children.push_back({"File: " + surveyPath, {}});
  info.children.push_back({FormatNumberText("File size: %.2f MB", megabytes), {}});
  info.children.push_back({FormatNumberText("Number of sections in file: %d", model.GetSectionCount()), {}});
  info.children.push_back(
      {FormatNumberText("Number of data points in file: %lld", static_cast<long long>(model.GetSoundingCount())), {}});
  info.children.push_back(
      {std::string("Transducer positions present: ") + (model.GetTransducerPositionCount() > 0 ? "Yes" : "No"), {}});
  sPropertyNode extents{"Extents", {}};
  // Without data the same four lines appear with "(not set)", so that zeros are not mistaken for
  // measured values.
  if (!model.IsOpen() || model.IsEmpty()) {
    for (const char* text : {"Extents: (not set)", "Deepest point: (not set) m", "Shallowest point: (not set) m",
                             "Mean depth: (not set) m"}) {
      extents.children.push_back({text, {}});
    }
  } else {
    double minX = 0, minY = 0, maxX = 0, maxY = 0, smallest = 0, largest = 0;
    model.GetExtents(minX, minY, maxX, maxY);
    model.GetHeightRange(smallest, largest);
    extents.children.push_back({FormatNumberText("Extents: (%f, %f) - (%f, %f)", minX, minY, maxX, maxY), {}});
    // The smallest height is the deepest point: -42.5 lies below -3.1.
    extents.children.push_back({FormatNumberText("Deepest point: %8.3f m", smallest), {}});
    extents.children.push_back({FormatNumberText("Shallowest point: %8.3f m", largest), {}});
    extents.children.push_back({FormatNumberText("Mean depth: %8.3f m", model.GetMeanHeight()), {}});
  }
  info.children.push_back(std::move(extents));

  sPropertyNode& kvds = roots[1];
  kvds.text = "Imported KVDs";
  const int systemCount = model.GetSystemCount(), transducerCount = model.GetTransducerCount();
  const int pingCount = model.GetPingCount();
  // The levels are joined by position, not by the IDs displayed: a system belongs to the file
  // whose index it holds, a transducer to the system whose index it holds. Entries that can't be
  // read are left out, and a file without systems still gets its node.
  for (int file = 0; file < model.GetLineFileCount(); ++file) {
    std::string name, original, project, user, vessel;
    if (!model.GetLineFile(file, name, original, project, user, vessel)) continue;
    sPropertyNode fileNode{"File: " + name, {}};
    fileNode.children.push_back({"Original file name: " + original, {}});
    fileNode.children.push_back({"Project name: " + project, {}});
    fileNode.children.push_back({"User name: " + user, {}});
    fileNode.children.push_back({"Vessel name: " + vessel, {}});
    for (int system = 0; system < systemCount; ++system) {
      int32_t lineFile = 0, id = 0, type = 0;
      double pipe = 0.0;
      std::string systemName;
      if (!model.GetSystem(system, lineFile, id, type, pipe, systemName) || lineFile != file) continue;
      sPropertyNode systemNode{FormatNumberText("System %d: %s", system, systemName.c_str()), {}};
      systemNode.children.push_back({FormatNumberText("System ID: %d", id), {}});
      systemNode.children.push_back({"System name: " + systemName, {}});
      systemNode.children.push_back({FormatNumberText("System type: 0x%08x", static_cast<unsigned>(type)), {}});
      systemNode.children.push_back({FormatNumberText("Pipe diameter: %f", pipe), {}});
      for (int transducer = 0; transducer < transducerCount; ++transducer) {
        int32_t owner = 0, transducerId = 0, beams = 0;
        double roll = 0, pitch = 0, heading = 0;
        if (!model.GetTransducer(transducer, owner, transducerId, beams, roll, pitch, heading) || owner != system) {
          continue;
        }
        int pings = 0;
        // Each transducer shown goes through the whole ping list, so the cost is their product: 2
        // transducers and 100000 pings make 200000 GetPing calls.
        for (int ping = 0; ping < pingCount; ++ping) {
          int32_t pingSystem = 0, pingTransducer = 0, v1 = 0, v2 = 0, first = 0, last = 0;
          double time = 0, tide = 0;
          if (model.GetPing(ping, pingSystem, pingTransducer, v1, v2, time, tide, first, last) &&
              pingSystem == system && pingTransducer == transducer) {
            ++pings;
          }
        }
        sPropertyNode transducerNode{FormatNumberText("Transducer: %d", transducer), {}};
        transducerNode.children.push_back({FormatNumberText("Transducer ID: %d", transducerId), {}});
        transducerNode.children.push_back(
            {FormatNumberText("Calibration: Roll %f, Pitch %f, Heading %f", roll, pitch, heading), {}});
        transducerNode.children.push_back({FormatNumberText("Pings: %d", pings), {}});
        systemNode.children.push_back(std::move(transducerNode));
      }
      fileNode.children.push_back(std::move(systemNode));
    }
    kvds.children.push_back(std::move(fileNode));
  }

  sPropertyNode& references = roots[2];
  references.text = "External references";
  for (const std::string& reference : fileReferences) references.children.push_back({"File reference: " + reference, {}});
  return roots;
}

// --- surrounding polygon ---------------------------------------------------------------------------

std::string CHullModel::FormatTolerance(double value) { return FormatNumberText("%.02f", value); }
// The default distance of 0 appears as "0.0000", which Accept refuses once the automatic choice is
// off, so a value of at least 0.2 has to be typed.
std::string CHullModel::FormatLinkDistance(double value) { return FormatNumberText("%.04f", value); }

bool CHullModel::Accept(bool optimise, const std::string& toleranceText, bool automatic, const std::string& linkText) {
  // Works on a copy, so a failure in the second value also discards the first: tolerance "0.5"
  // with link distance "0.1" returns false and leaves choice as it was. The text of a value not in
  // use isn't even parsed.
  sHullChoice next = choice;
  next.optimise = optimise;
  next.automaticLinkDistance = automatic;
  if (optimise) {
    const std::optional<double> value = ParseNumberText(toleranceText);
    if (!value || *value < kSmallestValue) return false;
    next.tolerance = *value;
  }
  if (!automatic) {
    const std::optional<double> value = ParseNumberText(linkText);
    if (!value || *value < kSmallestValue) return false;
    next.maxLinkDistance = *value;
  }
  choice = next;
  return true;
}

}  // namespace Vyk

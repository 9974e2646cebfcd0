/*
 * Writes the soundings of a survey to text files, in one pass over the model's iterator.
 * ExportAscii first maps the layout's categories to field ids and builds a table from ping to line
 * file. Each sounding is then filtered by class, given its position, filled into a reused CPoint
 * and written by the encoder of its output. With one file per line the outputs are opened on first
 * use, and a most-recently-used list suspends those beyond the limit. Headers get their counts and
 * the files are finished only after the loop.
 */
#include "ASCIIPointExport.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <list>
#include <memory>
#include <unordered_map>

#include "ASCIIEncoder.h"
#include "ASCIIPointImport.h"
#include "UserInterface.h"
#include "ZLD.h"
#include "ZLDIterator.h"

namespace Vyk::Format::ASCII {

namespace {

constexpr int64_t kProgressSoundings = 10000;

// Bit 0 marks a disabled sounding and 0x200 a spot sounding. Flags 0x201 therefore pass for kAll
// and kDisabled but not for kSpotSoundings, which wants enabled ones. An unknown class is treated
// like kEnabled.
bool InClass(uint16_t flags, int soundingClass) {
  switch (soundingClass) {
    case kAll: return true;
    case kDisabled: return (flags & 1) != 0;
    case kSpotSoundings: return (flags & 1) == 0 && (flags & 0x200) != 0;
    default: return (flags & 1) == 0;
  }
}

// One output file with its header writer.
struct sOutput {
  // Declared before the encoder, which is given a reference to it: members are destroyed in
  // reverse order, so the header outlives the encoder.
  std::unique_ptr<IEncodeHeader> header;
  std::unique_ptr<CEncoder> encoder;
  unsigned int count = 0;
  // Place in openOrder, valid only while the output is not suspended. The single output is never
  // in that list and leaves this unset.
  std::list<sOutput*>::iterator lru;
};

}  // namespace

// Bits 0x400 and 0x800 change their meaning with 0x2000. 0x1A00 gives "gs", 0x0E00 gives "q" and
// 0x2600 gives "v"; with 0x2000 set, 0x400 wins over 0x800.
std::string ClassificationText(uint16_t flags) {
  if (!(flags & 0x200)) return {};
  std::string text = (flags & 0x1000) ? "g" : "";
  if (!(flags & 0x2000)) {
    const bool s = flags & 0x800, d = flags & 0x400;
    text += s && d ? 'q' : s ? 's' : d ? 'd' : 'u';
  } else {
    text += (flags & 0x400) ? 'v' : (flags & 0x800) ? 'r' : 'x';
  }
  return text;
}

// "C:\data\0012.raw" gives "0012.pts", and a second line file of that name "0012_2.pts". The
// caller has to pass the same used list for the whole export, or two lines could end up in one
// file.
std::string LineFileName(const std::string& lineFile, std::vector<std::string>& used) {
  std::string name = lineFile.substr(lineFile.find_last_of("\\/") == std::string::npos ? 0 : lineFile.find_last_of("\\/") + 1);
  const std::size_t dot = name.find_last_of('.');
  // A dot in first place is part of the name and not the start of an extension, so ".raw" is not
  // emptied.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) c = '_';
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  if (name.empty()) name = "line";
  std::string candidate = name + ".pts";
  for (int n = 2; std::find(used.begin(), used.end(), candidate) != used.end(); ++n)
    candidate = name + "_" + std::to_string(n) + ".pts";
  used.push_back(candidate);
  return candidate;
}

// Returning early leaves ok at false, its default. A warning box about blank fields does not count
// as an error; entries in errors do.
sExportResult ExportAscii(VYK::ZLD2::CZLD& model, const AsciiExportSettings& settings, IProgress* progress) {
  sExportResult result;
  if (settings.layoutIndex < 0 || static_cast<std::size_t>(settings.layoutIndex) >= settings.layouts.size()) {
    result.errors.push_back("The export layout " + std::to_string(settings.layoutIndex) + " does not exist; " +
                            std::to_string(settings.layouts.size()) + " layouts are defined.");
    return result;
  }
  const CLayout& layout = settings.layouts[static_cast<std::size_t>(settings.layoutIndex)];
  const bool cyclone = layout.header == 3;
  if (progress) progress->Update(ProgressInfo{0.0, "Exporting data...", "Exporting data..."});

  sCategoryIds ids = MapCategories(layout);
  if (ids.Has(kQuality) && !model.HasQValue()) {
    Vyk::Ui::Message("The ZLD file doesn't contain " + QualityName(model) + " this field will be blank in the export file",
                     "Melvo", Vyk::Ui::MessageKind::Warning);
    // The id -1 marks the category as absent for the rest of the export, so the tests in the loop
    // skip it.
    ids.id[kQuality] = -1;
  }
  if ((ids.Has(kTHU) || ids.Has(kTVU)) && !model.IsTpeEnabled()) {
    Vyk::Ui::Message("The ZLD file doesn't contain horizontal or vertical TPU these fields will be blank in the export file",
                     "Melvo", Vyk::Ui::MessageKind::Warning);
    ids.id[kTHU] = ids.id[kTVU] = -1;
  }
  const bool wantsGeographic = ids.Has(kCategoryLatitude) || ids.Has(kCategoryLongitude);

  // Ping times and ping -> line file, taken once.
  const int pingCount = model.GetPingCount();
  // Pings that cannot be read keep time 0.0 and line -1. Taking both up front saves a model lookup
  // for each sounding.
  std::vector<double> pingTime(static_cast<std::size_t>(std::max(pingCount, 0)), 0.0);
  std::vector<int> pingLine(pingTime.size(), -1);
  {
    // Pings name only their system, so the line is found in two steps: if ping 7 belongs to system
    // 2 and system 2 to line file 5, pingLine[7] becomes 5.
    std::vector<int> systemLine(static_cast<std::size_t>(std::max(model.GetSystemCount(), 0)), -1);
    for (int s = 0; s < model.GetSystemCount(); ++s) {
      int32_t lineFile = -1, id = 0, type = 0;
      double diameter = 0;
      std::string name;
      if (model.GetSystem(s, lineFile, id, type, diameter, name)) systemLine[static_cast<std::size_t>(s)] = lineFile;
    }
    for (int p = 0; p < pingCount; ++p) {
      int32_t system = -1, transducer = 0, v1 = 0, v2 = 0, first = 0, last = 0;
      double time = 0, tide = 0;
      if (!model.GetPing(p, system, transducer, v1, v2, time, tide, first, last)) continue;
      pingTime[static_cast<std::size_t>(p)] = time;
      if (system >= 0 && static_cast<std::size_t>(system) < systemLine.size())
        pingLine[static_cast<std::size_t>(p)] = systemLine[static_cast<std::size_t>(system)];
    }
  }

  // Outputs: one, or one per line file, opened on first use.
  std::unordered_map<int, std::unique_ptr<sOutput>> outputs;
  std::list<sOutput*> openOrder;  // most recently used first
  std::vector<std::string> usedNames;
  // Returns a raw pointer that the caller must hand to outputs at once, as nothing else owns it.
  // On failure the reason is already in the errors.
  auto openOutput = [&](const std::string& path) -> sOutput* {
    auto out = std::make_unique<sOutput>();
    out->header = cyclone ? std::unique_ptr<IEncodeHeader>(new CCycloneHeader) : std::make_unique<IEncodeHeader>();
    out->encoder = std::make_unique<CEncoder>(path, layout, *out->header);
    if (!out->encoder->IsOpen()) {
      result.errors.push_back(out->encoder->Error());
      return nullptr;
    }
    if (!cyclone && !settings.metadata.empty())
      for (const std::string& line : Metadata::MetadataLines(settings.metadata)) out->encoder->WriteLine(line);
    return out.release();
  };
  // Makes the output writable and the most recent one. Suspension is tested first because a
  // suspended output's lru points to an erased list entry; splice, in contrast, keeps the iterator
  // valid.
  auto touch = [&](sOutput* out) {
    if (out->encoder->IsSuspended()) {
      out->encoder->Resume();
      openOrder.push_front(out);
      out->lru = openOrder.begin();
    } else if (out->lru != openOrder.begin()) {
      openOrder.splice(openOrder.begin(), openOrder, out->lru);
    }
    // Trims from the back, and at least one stays open, so the output about to be written is not
    // suspended. With a limit of 2 and the order A, B, a new C gives C, A, B and suspends B.
    while (static_cast<int>(openOrder.size()) > std::max(settings.maxOpenFiles, 1)) {
      openOrder.back()->encoder->Suspend();
      openOrder.pop_back();
    }
  };
  sOutput* single = nullptr;
  if (!settings.filePerLine) {
    single = openOutput(settings.target);
    if (!single) return result;
    // The key -1 cannot clash with a line file, as outputForLine refuses negative indexes.
    outputs[-1].reset(single);
  }
  std::vector<sOutput*> lineOutput;  // by line file index; null before first use
  // Remembers a failed opening, so it is tried and reported once and not again for each sounding
  // of the line.
  std::vector<uint8_t> lineFailed;
  auto outputForLine = [&](int lineFile) -> sOutput* {
    if (lineFile < 0) return nullptr;
    const auto index = static_cast<std::size_t>(lineFile);
    if (index >= lineOutput.size()) {
      lineOutput.resize(index + 1, nullptr);
      lineFailed.resize(index + 1, 0);
    }
    if (lineOutput[index] || lineFailed[index]) return lineOutput[index];
    std::string name, original, project, user, vessel;
    model.GetLineFile(lineFile, name, original, project, user, vessel);
    const std::string path = (std::filesystem::path(settings.target) / LineFileName(name, usedNames)).string();
    sOutput* out = openOutput(path);
    if (!out) {
      lineFailed[index] = 1;
      return nullptr;
    }
    outputs[lineFile].reset(out);
    openOrder.push_front(out);
    out->lru = openOrder.begin();
    lineOutput[index] = out;
    return out;
  };

  VYK::ZLD2::CZLDIterator iterator(model);
  if (!settings.area.IsEmpty()) iterator.SetPolygon(settings.area, false);
  const bool tpe = model.IsTpeEnabled();
  VYK::ZLD2::SZLDSounding s;
  CPoint point;
  int64_t visited = 0;
  int64_t withoutPosition = 0;
  bool cancelled = false;
  for (bool more = iterator.First(s); more; more = iterator.Next(s)) {
    // Counts the soundings visited, not those written, so progress and cancelling still work when
    // the class filter drops nearly everything.
    if (++visited % kProgressSoundings == 0 && progress &&
        !progress->Update(ProgressInfo{iterator.GetProgress(), {}, {}})) {
      cancelled = true;
      break;
    }
    if (!InClass(s.flags, settings.soundingClass)) continue;
    point.Clear();
    double x = s.x, y = s.y, height = s.height, latitude = 0.0, longitude = 0.0;
    const bool hasPing = s.ping >= 0 && s.ping < pingCount;
    if (ids.Has(kCategoryTime)) point.Set(ids[kCategoryTime], hasPing ? pingTime[static_cast<std::size_t>(s.ping)] : 0.0);
    // A transformation takes precedence: latitude and longitude then come from it, and the
    // conversion is not asked.
    if (settings.transformation) {
      if (!settings.transformation->Transform(x, y, height, latitude, longitude)) {
        ++withoutPosition;
        continue;
      }
    } else if (wantsGeographic && settings.conversion && !settings.conversion->GridToGeographic(x, y, latitude, longitude)) {
      // Without a geographic position the sounding is left out, and the export says so.
      ++withoutPosition;
      continue;
    }
    if (ids.Has(kEasting)) point.Set(ids[kEasting], x);
    if (ids.Has(kNorthing)) point.Set(ids[kNorthing], y);
    if (ids.Has(kHeight)) point.Set(ids[kHeight], height);
    // With neither helper the two fields stay unset, so the initial 0.0 is not written as if it
    // were a position.
    if (wantsGeographic && (settings.transformation || settings.conversion)) {
      if (ids.Has(kCategoryLatitude)) point.Set(ids[kCategoryLatitude], latitude);
      if (ids.Has(kCategoryLongitude)) point.Set(ids[kCategoryLongitude], longitude);
    }
    if (ids.Has(kTHU) && tpe) point.Set(ids[kTHU], s.tpeH);
    if (ids.Has(kTVU) && tpe) point.Set(ids[kTVU], s.tpeV);
    // The quality word holds a Q value only in a model without TPU; QQualityWord stored it as the
    // bits of a float, and this reverses that.
    if (ids.Has(kQuality) && !tpe) point.Set(ids[kQuality], static_cast<double>(std::bit_cast<float>(s.quality)));
    if (ids.Has(kSpotClassification)) point.Set(ids[kSpotClassification], ClassificationText(s.flags));

    sOutput* out = single;
    if (!out) {
      // Without a ping there is no line file, and -1 yields no output. Such soundings are passed
      // over and not counted as written.
      out = outputForLine(hasPing ? pingLine[static_cast<std::size_t>(s.ping)] : -1);
      if (!out) continue;
      touch(out);
    }
    out->encoder->Write(point);
    ++out->count;
    ++result.written;
  }

  result.ok = !cancelled;
  for (auto& [line, out] : outputs) {
    // The count is known only now and must be set before Finish is called.
    if (cyclone) static_cast<CCycloneHeader*>(out->header.get())->SetCount(out->count);
    if (cancelled) continue;  // an interrupted export leaves no files behind
    if (out->encoder->Finish()) result.files.push_back(out->encoder->FileName());
    else {
      result.ok = false;
      result.errors.push_back(out->encoder->Error());
    }
  }
  if (withoutPosition > 0)
    result.errors.push_back(std::to_string(withoutPosition) +
                            " sounding(s) have no geographic position in the survey's geodetic configuration and were "
                            "left out.");
  // Any error clears ok, even when files were finished; the caller finds those in files.
  if (!result.errors.empty()) result.ok = false;
  // The outputs come from an unordered map, so sorting gives the list a stable order.
  std::sort(result.files.begin(), result.files.end());
  return result;
}

}  // namespace Vyk::Format::ASCII

/*
 * Loads and saves a CKVD model as one stream of tagged sections. Load turns the caller's wishes
 * into a mask, and ReadSections then reads tag after tag, passing each to its section reader until
 * an end tag or the mask's stop point. Save takes its mask from GetSectionMask and writes to a
 * temporary file that replaces the target at the end. The section methods share m_model, which is
 * set by LoadWithMask and Save, so one of these has to run first. Exceptions from below end there
 * as false and a text in m_error.
 */
#include "KVDArchiveFile.h"

#include <fstream>

#include "IOStreamArchive.h"
#include "KVD.h"
#include "RecordFields.h"
#include "ReplaceFile.h"

namespace Vyk::KVD2 {

namespace {

const char* const kTagKVD = "KVD";
const char* const kTagHeader = "KVD Header";
const char* const kTagNode = "KVD Node";
// ReadHeader accepts up to version 7 and ReadNodes 6 or 7. If either written number is raised, the
// matching check must be widened too, or saved files can no longer be loaded.
constexpr int32_t kWrittenVersion = 7;
constexpr int32_t kWrittenNodeVersion = 7;
// The smallest stored record of each list, for checking counts against the bytes left.
constexpr std::size_t kMinRecord = 1;

}  // namespace

bool KVDArchiveFile::Load(CKVD& model, const std::string& path, bool fixes, bool coverage, bool nodes) {
  // The furthest wish wins: nodes gives 0x65 whatever the other two say, fixes or coverage alone
  // gives 0x45, and none of them stops after the header. Asking for fixes only therefore still
  // reads on to the coverage.
  const int mask = nodes ? kMaskNodes : (fixes || coverage) ? kMaskFixesCoverage : kMaskHeader;
  return LoadWithMask(model, path, mask);
}

bool KVDArchiveFile::LoadAll(CKVD& model, const std::string& path) { return LoadWithMask(model, path, kMaskAll); }

bool KVDArchiveFile::LoadWithMask(CKVD& model, const std::string& path, int mask) {
  m_model = &model;
  m_error.clear();
  try {
    // Cleared before the file is opened, so a failed open leaves an empty model, and an error
    // halfway leaves whatever was read up to then. The file name is set only after a full success.
    model.Clear();
    std::fstream stream(path, std::ios::in | std::ios::binary);
    if (!stream.is_open()) {
      m_error = "cannot open the file";
      return false;
    }
    IOStreamArchive archive(stream);
    ReadSections(archive, mask);
    model.SetFileName(path);
    return true;
  } catch (const std::exception& e) {
    m_error = e.what();
    return false;
  }
}

void KVDArchiveFile::ReadSections(IArchive& archive, int mask) {
  bool first = true;
  for (bool reading = true; reading; first = false) {
    // Starts as the end tag. When fewer than 4 bytes remain after an earlier section, it stays 0
    // and the loop ends normally, ignoring 1 to 3 stray bytes.
    int32_t tag = 0;
    // A file that ends after a complete section reads as ended; one too short for even its first
    // section tag is no KVD file at all.
    if (archive.RemainingBytes() >= 4) archive.ReadInt32(tag);
    else if (first) archive.Error(5, kTagKVD);
    switch (tag) {
      case kEnd: reading = false; break;
      case kHeader:
        ReadHeader(archive);
        // Stop points compare the whole mask, not a bit: 0x45 also contains the header bit but
        // must read on.
        reading = mask != kMaskHeader;
        break;
      case kPointData: ReadPointData(archive); break;
      case kFixes:
        ReadFixes(archive);
        reading = mask != kMaskFixes;
        break;
      case kTransducerData: ReadTransducerData(archive); break;
      case kTransducers:
        // This one is a bit test. Of the masks in use only 0xFFFF has bit 16, so each partial load
        // ends here before reading the transducers. The section's tag is already consumed, which
        // does no harm as nothing more is read.
        if (!(mask & kTransducers)) reading = false;
        else ReadTransducers(archive);
        break;
      case kNodes:
        ReadNodes(archive);
        reading = mask != kMaskNodes;
        break;
      case kCoverage: {
        // Loaded into a local object first, so a failure inside Load leaves the model's coverage
        // as it was.
        CKVDCoverageContainer coverage;
        coverage.Load(archive);
        m_model->SetCoverage(coverage);
        reading = mask != kMaskFixesCoverage;
        break;
      }
      default: archive.Error(5, kTagKVD);
    }
  }
  // Runs after partial loads as well as full ones, but not when an exception ends the reading.
  m_model->FinishLoadingSystems();
  // True for masks 0x65 and 0xFFFF. It comes last, once the sections have been read.
  if (mask & kNodes) m_model->LinkPingsToNodeData(false);
}

void KVDArchiveFile::ReadHeader(IArchive& archive) {
  int32_t version = 0;
  archive.ReadInt32(version);
  // Stored before the range check, so after a rejected header the model still carries the version
  // that was found.
  m_model->SetVersion(version);
  if (version < 1 || version > 7) archive.Error(7, kTagHeader);
  CConfiguration configuration;
  // Older headers hold three strings in place of a configuration record; they are turned into a
  // configuration with that one vehicle.
  if (version < 7) {
    std::string project, vehicle, user;
    ReadArchiveString(archive, project);
    ReadArchiveString(archive, vehicle);
    ReadArchiveString(archive, user);
    configuration.Clear();
    configuration.SetProjectName(project);
    configuration.SetUserName(user);
    configuration.AddVehicle(vehicle);
  } else {
    configuration.Load(archive);
  }
  CGeodetic geodetic;
  geodetic.Load(archive);
  m_model->SurveyLine().Load(archive);
  m_model->History().Load(archive);
  int32_t count = 0;
  archive.ReadInt32(count);
  // The count is checked before the list is resized, so a damaged count cannot ask for more
  // systems than there are bytes left.
  m_model->ResizeSystems(CheckCount(archive, count, kMinRecord, 5, kTagKVD));
  for (int32_t i = 0; i < count; ++i) {
    CSystem system;
    system.Load(archive);
    *m_model->GetSystem(i) = system;
  }
  // The two tests overlap on purpose. Version 1 has neither field, version 5 has the flag and then
  // the range, and version 7 has the range alone.
  if (version >= 2 && version <= 6) {
    int32_t flag = 0;
    archive.ReadInt32(flag);
    configuration.SetFlag(flag != 0);
  }
  if (version >= 2) {
    double minimum = 0, maximum = 0;
    archive.ReadDouble(minimum);
    archive.ReadDouble(maximum);
    m_model->SetAlongLineRange(minimum, maximum);
  }
  // Sets the model's header flag with them.
  m_model->SetConfiguration(configuration);
  m_model->SetGeodetic(geodetic);
}

void KVDArchiveFile::ReadFixes(IArchive& archive) {
  int32_t count = 0;
  archive.ReadInt32(count);
  // A count of zero or below is treated as an empty section and not as an error.
  if (count <= 0) return;
  CheckCount(archive, count, kMinRecord, 5, kTagKVD);
  CFixData fix;
  for (int32_t i = 0; i < count; ++i) {
    fix.Load(archive);
    m_model->AddFix(fix);
  }
}

void KVDArchiveFile::ReadNodes(IArchive& archive) {
  int32_t version = 0, count = 0;
  // With too few bytes left the version stays 0 and is refused just below. A missing count, in
  // contrast, stays 0 and reads as an empty section.
  if (archive.RemainingBytes() >= 4) archive.ReadInt32(version);
  if (version != 6 && version != 7) archive.Error(7, kTagNode);
  if (archive.RemainingBytes() >= 4) archive.ReadInt32(count);
  if (count <= 0) return;
  CheckCount(archive, count, kMinRecord, 5, kTagKVD);
  for (int32_t i = 0; i < count; ++i) {
    CKVDNode node;
    node.Load(archive);
    m_model->AddNode(node);
  }
}

void KVDArchiveFile::ReadTransducers(IArchive& archive) {
  int32_t count = 0;
  archive.ReadInt32(count);
  if (count <= 0) return;
  CheckCount(archive, count, kMinRecord, 5, kTagKVD);
  for (int32_t i = 0; i < count; ++i) {
    CTransducer transducer;
    transducer.Load(archive);
    m_model->AddTransducer(transducer);
  }
}

void KVDArchiveFile::ReadPointData(IArchive& archive) {
  int32_t count = 0;
  archive.ReadInt32(count);
  if (count <= 0) return;
  CheckCount(archive, count, kMinRecord, 5, kTagKVD);
  CPointData record;
  record.Load(archive);
  // The first record has to be loaded before this call, since the section stores no system number
  // and the record decides where it belongs.
  CSystem* system = m_model->GetSystemForPointData(static_cast<std::size_t>(count), record);
  // Without a system the section cannot be placed.
  if (!system) archive.Error(5, kTagKVD);
  // The section fills the last count slots of the list. With 140 entries and a count of 40 it
  // starts at 100 and ends at 139. The list must hold at least count entries by now, or the
  // unsigned subtraction would wrap.
  const std::size_t first = system->PointData().size() - static_cast<std::size_t>(count);
  m_model->SetPointData(*system, first, record);
  for (int32_t i = 1; i < count; ++i) {
    record.Load(archive);
    m_model->SetPointData(*system, first + static_cast<std::size_t>(i), record);
  }
}

void KVDArchiveFile::ReadTransducerData(IArchive& archive) {
  int32_t count = 0;
  archive.ReadInt32(count);
  if (count <= 0) return;
  CheckCount(archive, count, kMinRecord, 5, kTagKVD);
  CTransducerData record;
  record.Load(archive);
  // Works like the point data: the first record picks the system, and the section fills the end of
  // its list.
  CSystem* system = m_model->GetSystemForTransducerData(static_cast<std::size_t>(count), record);
  if (!system) archive.Error(5, kTagKVD);
  const std::size_t first = system->TransducerData().size() - static_cast<std::size_t>(count);
  m_model->SetTransducerData(*system, first, record);
  for (int32_t i = 1; i < count; ++i) {
    record.Load(archive);
    m_model->SetTransducerData(*system, first + static_cast<std::size_t>(i), record);
  }
}

// Fixes, coverage and nodes set their bits when they are not empty, and the header bit follows
// HasHeader. A mask of 0 is possible and makes Save write just the end tag.
int KVDArchiveFile::GetSectionMask(const CKVD& model) {
  int mask = model.HasHeader() ? kHeader : 0;
  for (std::size_t i = 0; i < model.GetSystemCount(); ++i) {
    const CSystem* s = model.GetSystem(static_cast<int>(i));
    if (!s->PointData().empty()) mask |= kPointData;
    if (!s->TransducerData().empty()) mask |= kTransducerData;
    if (s->GetTransducerCount() > 0) mask |= kTransducers;
    if (((mask & kPointData) && (mask & kTransducerData)) || (mask & kTransducers)) break;
  }
  if (!model.Fixes().empty()) mask |= kFixes;
  if (!model.GetCoverage().IsEmpty()) mask |= kCoverage;
  if (!model.Nodes().Empty()) mask |= kNodes;
  return mask;
}

bool KVDArchiveFile::Save(CKVD& model, const std::string& path) {
  m_model = &model;
  m_error.clear();
  try {
    File::CReplaceFile replace(path);
    if (!replace.Ok()) {
      m_error = replace.Error();
      return false;
    }
    {
      std::fstream stream(replace.TempPath(), std::ios::out | std::ios::binary | std::ios::trunc);
      if (!stream.is_open()) {
        m_error = "cannot create the file";
        return false;
      }
      IOStreamArchive archive(stream);
      WriteSections(archive, GetSectionMask(model));
      // Flushed and tested here because the stream's destructor would hide a late write error,
      // such as a full disk, and Commit would then replace a good file with a short one.
      stream.flush();
      if (!stream) {
        m_error = "write failed";
        return false;
      }
    }
    // The inner block has closed the stream by now, so the data is on its way to the file and no
    // open handle stands in the way of the rename.
    if (!replace.Commit()) {
      m_error = replace.Error();
      return false;
    }
    model.SetFileName(path);
    return true;
  } catch (const std::exception& e) {
    m_error = e.what();
    return false;
  }
}

// The order matters to partial loads: header, fixes, coverage and nodes come before the
// transducers, where such loads stop, so the later sections need not be read.
void KVDArchiveFile::WriteSections(IArchive& archive, int mask) {
  if (mask & kHeader) WriteHeader(archive);
  if (mask & kFixes) WriteFixes(archive);
  if (mask & kCoverage) {
    archive.WriteInt32(kCoverage);
    m_model->GetCoverage().Save(archive, 1);
  }
  if (mask & kNodes) WriteNodes(archive);
  if (mask & kTransducers) WriteTransducers(archive);
  if (mask & kPointData) WritePointData(archive);
  if (mask & kTransducerData) WriteTransducerData(archive);
  archive.WriteInt32(kEnd);
}

// The order has to match the version 7 path of ReadHeader. No separate flag is written, as only
// versions 2 to 6 have that field.
void KVDArchiveFile::WriteHeader(IArchive& archive) {
  archive.WriteInt32(kHeader);
  archive.WriteInt32(kWrittenVersion);
  m_model->GetConfiguration().Save(archive, 0);
  m_model->GetGeodetic().Save(archive, 0);
  m_model->SurveyLine().Save(archive, 0);
  m_model->History().Save(archive, 1);
  archive.WriteInt32(static_cast<int32_t>(m_model->GetSystemCount()));
  for (std::size_t i = 0; i < m_model->GetSystemCount(); ++i) m_model->GetSystem(static_cast<int>(i))->Save(archive, 0);
  archive.WriteDouble(m_model->GetAlongLineMin());
  archive.WriteDouble(m_model->GetAlongLineMax());
}

void KVDArchiveFile::WriteFixes(IArchive& archive) {
  archive.WriteInt32(kFixes);
  archive.WriteInt32(static_cast<int32_t>(m_model->Fixes().size()));
  for (const CFixData& fix : m_model->Fixes()) fix.Save(archive, 0);
}

void KVDArchiveFile::WriteNodes(IArchive& archive) {
  archive.WriteInt32(kNodes);
  // The section version goes before the count, as ReadNodes expects; the other list sections have
  // a count alone.
  archive.WriteInt32(kWrittenNodeVersion);
  archive.WriteInt32(static_cast<int32_t>(m_model->Nodes().Size()));
  for (std::size_t i = 0; i < m_model->Nodes().Size(); ++i) m_model->Nodes().At(i)->Save(archive, 1);
}

void KVDArchiveFile::WriteTransducers(IArchive& archive) {
  for (std::size_t i = 0; i < m_model->GetSystemCount(); ++i) {
    const CSystem* s = m_model->GetSystem(static_cast<int>(i));
    // Each system with transducers gets its own section, and the others get none: counts of 2, 0
    // and 1 give two sections. Point data and transducer data are split up the same way.
    if (s->GetTransducerCount() == 0) continue;
    archive.WriteInt32(kTransducers);
    archive.WriteInt32(static_cast<int32_t>(s->GetTransducerCount()));
    for (std::size_t t = 0; t < s->GetTransducerCount(); ++t) s->GetTransducer(t)->Save(archive, 5);
  }
}

void KVDArchiveFile::WritePointData(IArchive& archive) {
  for (std::size_t i = 0; i < m_model->GetSystemCount(); ++i) {
    const CSystem* s = m_model->GetSystem(static_cast<int>(i));
    if (s->PointData().empty()) continue;
    archive.WriteInt32(kPointData);
    archive.WriteInt32(static_cast<int32_t>(s->PointData().size()));
    for (const CPointData& record : s->PointData()) record.Save(archive, 0);
  }
}

void KVDArchiveFile::WriteTransducerData(IArchive& archive) {
  for (std::size_t i = 0; i < m_model->GetSystemCount(); ++i) {
    const CSystem* s = m_model->GetSystem(static_cast<int>(i));
    if (s->TransducerData().empty()) continue;
    archive.WriteInt32(kTransducerData);
    archive.WriteInt32(static_cast<int32_t>(s->TransducerData().size()));
    for (const CTransducerData& record : s->TransducerData()) record.Save(archive, 0);
  }
}

}  // namespace Vyk::KVD2

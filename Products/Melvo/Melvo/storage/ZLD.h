#pragma once
// The terrain model of an open survey: the terrain-model file, its model header, the quadtree
// of sections that holds the soundings, the section directory with the cache of loaded
// sections, and the seven record lists.
//
// The survey document creates one CZLD and keeps it for its life; views, filters, exports and
// the import plug-in read and change soundings through it. A sounding is addressed by its
// section id and its index within the section. The object holds no lock: callers on several
// threads serialise their calls.
//
// Errors: operations report refusals as false or -1. A file whose structure is damaged (counts,
// offsets or links that do not fit the file) raises Vyk::File::FormatError naming the file,
// from Open or from the operation that first reads the damaged block; the object stays usable
// and a failed Open leaves it closed without having written anything. GetLastError names the
// file and what went wrong (including the system's reason for a failed write); a save that
// fails at Close is also reported through the user-interface callback.

#include <cstdint>
#include <functional>
#include <string>

#include "ZLDBlockManagers.h"
#include "ZLDFile.h"
#include "ZLDHeader.h"
#include "ZLDSectionAdmin.h"
#include "ZLDSectionDirectory.h"
#include "ZLDSectionIndex.h"
#include "ZLDSounding.h"

class CRealRectPosUp;

namespace VYK::ZLD2 {

class CZLDSection;

class CZLD : public IZLDSectionAdmin {
 public:
  static constexpr int kDefaultSectionSize = 5000;
  static constexpr int kCacheSoundings = 3000000;  // soundings held in memory at most

  CZLD();
  virtual ~CZLD();
  CZLD(const CZLD&) = delete;
  CZLD& operator=(const CZLD&) = delete;

  // --- life cycle ---------------------------------------------------------------------------
  // The section size is 1 to 65536 (a sounding's index within its section has 16 bits); a
  // larger one is refused (false, GetLastError says why). Over an existing file the new model
  // is built beside it and replaces it at its first successful save (EndImport or Close).
  bool Create(const std::string& path, double headerValue = 5000.0, int sectionSize = kDefaultSectionSize);
  // A Q model: the name (cut to 19 code units) is stored in the model information.
  bool CreateWithQName(const std::string& path, const std::u16string& name);
  bool CreateWithQName(const std::string& path, const std::string& name);
  // False for a missing or unreadable file, an unknown magic or a missing model header
  // (GetLastError says which); throws
  // Vyk::File::FormatError for a damaged file. Either way the model is left closed and the
  // file untouched.
  bool Open(const std::string& path, bool readOnly);
  bool OpenAndProbe(const std::string& path, bool readOnly, bool& isModel, int32_t& magic);
  // The save: flushes the record lists, the directory, the loaded sections, the header records
  // and the file header. Nothing is written to a read-only model. True when every write worked.
  bool EndImport();
  // Saves (when writable) and closes; afterwards the object is an empty, closed model. False
  // when the save failed: the failure is also reported through the user-interface callback
  // (an error message naming the file and the system's reason) and kept in GetLastError.
  bool Close();
  // What the last failed Create, Open, EndImport or Close met, naming the file: missing,
  // permission denied, locked by another writer, not a terrain model, damaged (with the
  // fault), a refused section size, or a failed write with the system's reason.
  const std::string& GetLastError() const;
  // Why the last Open or Create could not open the file.
  EZLDOpenFailure GetOpenFailure() const { return m_file.GetOpenFailure(); }
  bool FlushBlocks();
  // True when the model holds anything its file does not: it was created and not yet saved,
  // or soundings, flags, heights, records or header values changed since it was opened or
  // last saved (EndImport). A read-only model that was changed stays so until it closes.
  // Another reader of the same file sees exactly this model's soundings only while false.
  bool HasUnsavedChanges() const { return m_unsaved; }

  // --- header queries -------------------------------------------------------------------------
  bool IsOpen() const { return m_file.IsOpen(); }
  bool IsReadOnly() const { return m_file.IsReadOnly(); }
  bool IsEmpty() const { return m_header.Model().soundingCount == 0; }
  // (smallest x, largest y, largest x, smallest y)
  void GetExtents(CRealRectPosUp& rect) const;
  void GetExtents(double& minX, double& minY, double& maxX, double& maxY) const;
  int64_t GetSoundingCount() const { return m_header.Model().soundingCount; }
  // Both 0 unless the model is open and holds soundings.
  void GetHeightRange(double& smallest, double& largest) const;
  double GetMeanHeight() const;
  int GetHeaderValue() const;  // the header's leading double, rounded
  int64_t GetFileLength() const { return m_file.GetLength(); }
  int GetSectionCount() const { return m_file.GetBlockCount(kTypeSoundings); }
  int GetDeepestLevel() const { return m_header.Model().level; }
  bool IsTpeEnabled() const { return m_header.Info().nameLength == 0; }
  bool HasQValue() const { return !IsTpeEnabled(); }
  std::u16string GetQValueName() const;
  const std::string& GetPath() const { return m_file.GetPath(); }

  // 2: undetermined (no model information, or written before the flag existed); 1: the model
  // holds spot soundings; 0: it does not.
  int GetSpotSoundingState() const;
  void SetSpotSoundingState(bool holdsSpotSoundings);

  // --- soundings -----------------------------------------------------------------------------
  // quality: four bytes (TPE halves or the float Q value), null for none. False when the model
  // is not writable, a coordinate is not finite or outside the range of root squares, or the
  // sounding would go below a full section of level 255; nothing is written then.
  bool AddSounding(double x, double y, double height, const void* quality, int32_t ping, int32_t beam,
                   int32_t attribute, int32_t flags);
  bool AddSounding(double x, double y, double height, int32_t flags) {
    return AddSounding(x, y, height, nullptr, -1, 0, 0, flags);
  }

  bool GetSounding(int32_t sectionId, int index, SZLDSounding& out);
  bool GetSounding(int32_t sectionId, int index, double& x, double& y, double& storedHeight, double& height,
                   double& tpeH, double& tpeV, int32_t& ping, int32_t& beam, int32_t& attribute, uint16_t& flags);
  // The raw quality word instead of the TPE values: in a Q model the bits of the float Q value,
  // 0 in a TPE model.
  bool GetSoundingRaw(int32_t sectionId, int index, double& x, double& y, double& storedHeight, double& height,
                      uint32_t& quality, int32_t& ping, int32_t& beam, int32_t& attribute, uint16_t& flags);
  // kind 0 horizontal TPE, 1 vertical TPE (0 in a Q model), 2 the Q value (0 in a TPE model).
  double GetSoundingValue(int32_t sectionId, int index, int kind);
  bool GetFlags(int32_t sectionId, int index, uint16_t& flags);

  // True when the flags changed.
  bool SetFlags(int32_t sectionId, int index, uint16_t flags);
  bool ChangeFlags(int32_t sectionId, int index, bool set, uint16_t mask);
  // New current height = stored + value (relative) or value. The correction, in hundredths at
  // the record's scale, must fit 16 bits: a change that does not fit is refused (false) and the
  // sounding stays as it was.
  bool SetHeight(int32_t sectionId, int index, bool relative, double value);
  bool SetFlagsAndHeight(int32_t sectionId, int index, uint16_t flags, double height);

  // --- record lists ---------------------------------------------------------------------------
  int AddLineFile(const std::string& name, const std::string& originalName, const std::string& project,
                  const std::string& user, const std::string& vessel);
  bool GetLineFile(int index, std::string& name, std::string& originalName, std::string& project,
                   std::string& user, std::string& vessel);
  int GetLineFileCount() const { return m_lineFiles.GetCount(); }

  int AddSystem(int32_t lineFile, int32_t id, int32_t type, double pipeDiameter, const std::string& name);
  bool GetSystem(int index, int32_t& lineFile, int32_t& id, int32_t& type, double& pipeDiameter, std::string& name);
  int GetSystemCount() const { return m_systems.GetCount(); }

  int AddTransducer(int32_t system, int32_t id, int32_t beamCount, double roll, double pitch, double heading);
  bool GetTransducer(int index, int32_t& system, int32_t& id, int32_t& beamCount, double& roll, double& pitch,
                     double& heading);
  int GetTransducerCount() const { return m_transducers.GetCount(); }

  int AddPing(int32_t system, int32_t transducer, int32_t value1, int32_t value2, double time, double tide,
              int32_t firstFootprint, int32_t lastFootprint);
  bool GetPing(int index, int32_t& system, int32_t& transducer, int32_t& value1, int32_t& value2, double& time,
               double& tide, int32_t& firstFootprint, int32_t& lastFootprint);
  int GetPingCount() const { return m_pings.GetCount(); }

  int AddValidationNode(double a, double b, double c, double d, int32_t state);
  bool GetValidationNode(int index, double& a, double& b, double& c, double& d, int32_t& state);
  bool SetValidationNode(int index, double a, double b, double c, double d, int32_t state);
  int GetValidationNodeCount() const { return m_validationNodes.GetCount(); }

  int AddString(int32_t tag, const std::string& text);
  bool GetString(int index, int32_t& tag, std::string& text);
  bool SetString(int index, int32_t tag, const std::string& text);
  int GetStringCount() const { return m_strings.GetCount(); }

  int AddTransducerPosition(double x, double y, float height);
  bool GetTransducerPosition(int index, double& x, double& y, float& height);
  int GetTransducerPositionCount() const { return m_transducerPositions.GetCount(); }

  // --- for the iterators ----------------------------------------------------------------------
  CZLDSection* FindSection(int32_t sectionId) const { return m_index.FindById(sectionId); }
  CZLDSection* FindRoot(int64_t column, int64_t row) const { return m_index.Find(column, row); }
  const CZLDSectionIndex& GetIndex() const { return m_index; }
  int GetCacheLimit() const { return m_directory.GetLimit(); }
  // Overrides the number of loaded sections kept (3000000 / section size after Open or Create);
  // for tests and tuning.
  void SetCacheLimit(int sections) { m_directory.SetLimit(sections); }
  int GetCachedSectionCount() const { return m_directory.CachedCount(); }

  // --- IZLDSectionAdmin -----------------------------------------------------------------------
  bool AddSection(CZLDSection* section) override;
  int GetSectionSize() const override { return m_header.Model().sectionSize; }
  void TouchSection(CZLDSection* section) override { m_directory.Touch(section); }
  CZLDFile& GetFile() override { return m_file; }
  uint8_t* AllocateSoundingBuffer() override { return m_directory.AllocateBuffer(); }
  void FreeSoundingBuffer(uint8_t* buffer) override { m_directory.FreeBuffer(buffer); }

 private:
  bool OpenWith(const std::function<bool()>& openFile);
  void BuildSections();
  void Reset();  // forgets everything without writing
  void PrepareForSections();
  void CheckHeaderAgainstSections();
  // Keeps the file's error as the model's and forgets everything without writing.
  void FailAndReset();
  // The loaded section of a sounding, or null when the id or index is unknown.
  CZLDSection* Locate(int32_t sectionId, int index);
  bool StoreFlags(CZLDSection* section, int index, uint16_t flags);
  // Pass a record-list result through (a new index, or true), noting a change when it succeeded.
  int NoteChange(int index) {
    if (index >= 0) m_unsaved = true;
    return index;
  }
  bool NoteChange(bool done) {
    if (done) m_unsaved = true;
    return done;
  }

  CZLDFile m_file;
  CZLDHeader m_header;
  CZLDSectionDirectory m_directory;
  CZLDSectionIndex m_index;
  CZLDPings m_pings;
  CZLDTransducers m_transducers;
  CZLDSystems m_systems;
  CZLDLineFiles m_lineFiles;
  CZLDValidationNodes m_validationNodes;
  CZLDStrings m_strings;
  CZLDTransducerPositions m_transducerPositions;

  // The root section of the last sounding added, so runs of soundings in one square skip the
  // index.
  CZLDSection* m_lastRoot = nullptr;
  int64_t m_lastColumn = 0, m_lastRow = 0;

  std::string m_error;  // a failure met by the model itself (else the file's)
  bool m_unsaved = false;  // see HasUnsavedChanges
};

}  // namespace VYK::ZLD2

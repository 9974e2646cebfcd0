#pragma once
// The header definition lists of a survey database: the survey's datums, ellipsoids, units,
// projections, datum transformations and vertical models, read from the database's header block
// (block 33, or block 1 in the older record form; see VYKFile.h and HdrRecordFields.h for the
// layouts), brought to their current record forms, and looked up by record id.
//
// Records are kept as raw data arrays in file order. A data pointer returned by a lookup belongs to
// the list and stays valid until its record is removed or replaced by ReplaceRecords with fewer
// records, or the list is cleared or loaded again.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vyk {

class CVYKFile;

// One record in memory.
struct sHdrEntry {
  std::unique_ptr<uint8_t[]> data;  // length bytes (never null)
  int32_t id = 0;
  int32_t length = 0;
  int32_t value = -1;     // current form: the value after the data; older form: the first value
  int32_t value2 = -1;    // older form: the second value
  int32_t position = -1;  // file position just after the data (low 32 bits)
  uint8_t type = 0;       // current form's record type; 0 otherwise
};

// The data arrays of the records of one id, in list order, to read, change and write back through
// CHdrList::ReplaceRecords. It owns nothing: items point into the list or into the caller's
// buffers, each with its length.
class CHdrSubList {
 public:
  struct sItem {
    uint8_t* data;
    int32_t length;
  };

  int GetCount() const { return static_cast<int>(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }
  uint8_t* GetAt(int index) const { return m_items.at(static_cast<std::size_t>(index)).data; }
  int32_t GetLengthAt(int index) const { return m_items.at(static_cast<std::size_t>(index)).length; }
  void Add(uint8_t* data, int32_t length) { m_items.push_back(sItem{data, length}); }
  void RemoveAt(int index) { m_items.erase(m_items.begin() + index); }
  void RemoveAll() { m_items.clear(); }
  std::vector<sItem>& Items() { return m_items; }
  const std::vector<sItem>& Items() const { return m_items; }

 private:
  std::vector<sItem> m_items;
};

class CHdrList {
 public:
  // The list-wide values without records 139 and 153.
  static constexpr double kDefaultSetting = 17.0;
  static constexpr double kDefaultMetresPerUnit = 1.0;

  CHdrList() = default;
  CHdrList(const CHdrList&) = delete;
  CHdrList& operator=(const CHdrList&) = delete;

  // Reads the header block of an open database file and brings its records to their current
  // forms (the list is cleared first). False, with the list left empty, when the file has no header
  // block ("No header found in file: %s"), holds an older-form record of an unknown id
  // ("Unsupported header record in file: %s"), a current-form record whose length differs from
  // its id's, or a record that does not fit in its block; the two texts are shown as warnings
  // only when showMessages is set, and LoadError() says what was wrong in every case. A block that
  // runs past the end of the file throws Vyk::File::UnexpectedEOF, a read error
  // Vyk::File::Exception, both naming the file (the list is then empty). Sets the process's units
  // (ApplyUnits), which may throw CUnitDllException when the units library is in shared mode.
  bool Load(CVYKFile& file, bool showMessages);
  // Why the last Load failed, naming the file; empty after a successful one.
  const std::string& LoadError() const { return m_loadError; }

  void RemoveAll();
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  const sHdrEntry& GetEntry(int index) const { return m_entries.at(static_cast<std::size_t>(index)); }

  int CountRecords(int32_t id) const;
  // The n-th record (from 1) with the id, or null.
  uint8_t* FindRecord(int32_t id, int n) const;
  uint8_t* FindRecord(int32_t id, int n, int32_t& value) const;
  // Appends a record (data copied, or zeroed when null) with the value, second value -1,
  // position -1 and type 0. A negative length is taken as 0.
  uint8_t* AddRecord(int32_t id, int32_t length, const void* data, int32_t value);
  // Removes the n-th record (from 1) with the id; false when there are fewer.
  bool RemoveRecord(int32_t id, int n);
  // The data of every record with the id, in order, each with its own length (length is the
  // length the caller expects of them).
  void FillSubList(CHdrSubList& subList, int32_t id, int32_t length) const;
  // Makes the records with the id as many as the sub-list's items (removing the last ones or
  // appending zeroed ones) and gives each the length and the bytes of the item at its position
  // (an item shorter than length is zero-padded). Items may point into this list's own records,
  // in any order: all are read before any record changes. False for a negative length.
  bool ReplaceRecords(const CHdrSubList& subList, int32_t id, int32_t length);

  // A datum record (13) numbered 1.
  bool HasSurveyDatum() const;
  // The number of a datum on the WGS 84 ellipsoid (see the source); false and 0 when none.
  bool FindWgs84Datum(int32_t& number) const;
  // A record 206 links the two datums, in either order.
  bool HasDatumTransformation(int32_t datumA, int32_t datumB) const;
  // The first record 188, 246 or 247 for the two datums, in either order; null when none.
  uint8_t* FindDatumLink(int32_t datumA, int32_t datumB) const;
  uint8_t* FindDatumShift(int32_t datumA, int32_t datumB) const;
  uint8_t* FindTimeParameters(int32_t datumA, int32_t datumB) const;
  // The first record 13 with the number; the first record 197 whose first int32 is the number.
  uint8_t* FindDatum(int32_t number) const;
  uint8_t* FindRecord197(int32_t number) const;

  // Hands the survey unit (record 153) and degrees to the units library.
  void ApplyUnits() const;
  // Brings the epochs of the time-dependent parameters (records 247 of kind 2) to the current
  // date: all of them, or only those below 1900.0. True when any changed.
  bool UpdateEpochs(bool all);
  // The same with the current date given as a decimal year.
  bool UpdateEpochs(bool all, double currentYear);

  // Turns a datum transformation around in place so that it runs from its second datum to its
  // first, with the link (188), shift (246) and time-parameter (247) records of the same pair.
  // transformation and shift hold 88 bytes laid out as record 246, link and timeParameters 40;
  // every pointer but the transformation may be null.
  static void MakeDatumShiftParameters(uint8_t* transformation, uint8_t* link, uint8_t* shift,
                                       uint8_t* timeParameters);

  // The list-wide values: record 139's float (17.0 without one) and record 153's metres per
  // survey unit (1.0 without one, or when it is not a positive finite number).
  double GetSetting() const { return m_setting; }
  double GetMetresPerUnit() const { return m_metresPerUnit; }

 private:
  enum class ReadResult { Ok, Unsupported, Damaged };

  sHdrEntry& Append(int32_t id, int32_t length, const void* data, int32_t value);
  void RemoveAt(std::size_t index);
  void RefreshListValues();
  int IndexOf(int32_t id, int n) const;
  uint8_t* FindPair(int32_t id, int32_t datumA, int32_t datumB) const;
  // The first record of the id, long enough for its layout, whose first int32 is the number.
  uint8_t* FindByNumber(int32_t id, int32_t number) const;

  ReadResult ReadHeaderBlock(CVYKFile& file, bool olderForm);
  bool Fail(const std::string& detail);

  // The steps that bring records to their current forms (HdrListUpgrade.cpp).
  void BringToCurrentForms(bool hasObservationEvents);
  void UpgradeRecordKinds();
  void UpgradeSystems();
  void RelinkNodeSystems();
  void UpgradeFloatSetting();
  void UpgradeProjectionParameters();
  void UpgradeVerticalModelCodes();
  void CompleteDatumPairs();
  void MoveSurveySystemLast();

  std::vector<sHdrEntry> m_entries;
  double m_setting = kDefaultSetting;
  double m_metresPerUnit = kDefaultMetresPerUnit;
  std::string m_loadError;
};

}  // namespace Vyk

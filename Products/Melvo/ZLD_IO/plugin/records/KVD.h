#pragma once
// Vyk::KVD2::CKVD: one KVD file in memory: geodetic description, configuration, survey line and
// processing history; the systems with their transducers and pings; the reference-node
// definitions with their node data; the position fixes; the coverage; and the values derived
// from the pings (along-line distance ranges, swath edge points, the recording interval).
//
// The model owns its systems and node definitions. Pings linked to node data point into the
// node definitions' series: adding records to a linked series may move them, so the loaders link
// once the series are complete. A copy relinks its pings to its own node data.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Configuration.h"
#include "CoverageContainer.h"
#include "FixData.h"
#include "Geodetic.h"
#include "History.h"
#include "KVDNode.h"
#include "PointList.h"
#include "SurveyLine.h"
#include "System.h"

namespace Vyk::KVD2 {

class CKVD {
 public:
  static constexpr int32_t kCurrentVersion = 9;
  static constexpr int32_t kOlderVersion = 7;

  CKVD();
  virtual ~CKVD();
  CKVD(const CKVD&) = delete;
  // Copies everything but the file name; systems and node definitions by value.
  CKVD& operator=(const CKVD& other);
  // Compares everything but version and file name; systems and node definitions by value.
  bool operator==(const CKVD& other) const;
  bool operator!=(const CKVD& other) const { return !(*this == other); }

  // --- construction and clearing ---------------------------------------------------------------
  void ClearHeader();
  // Returns the model to its empty state, the coverage included.
  void Clear();
  // Deletes every transducer (with its pings), the node definitions and the fixes; systems,
  // headers and the fix-number range stay.
  void ClearMeasurements();

  // --- header values ---------------------------------------------------------------------------
  int32_t GetVersion() const { return m_version; }
  void SetVersion(int32_t version) { m_version = version; }
  bool IsOlderGeneration() const { return m_version < 8; }
  void SetCurrentVersion() { m_version = kCurrentVersion; }
  void SetOlderVersion() { m_version = kOlderVersion; }
  const CConfiguration& GetConfiguration() const { return m_configuration; }
  void SetConfiguration(const CConfiguration& configuration);
  const CGeodetic& GetGeodetic() const { return m_geodetic; }
  void SetGeodetic(const CGeodetic& geodetic);
  CSurveyLine& SurveyLine() { return m_surveyLine; }
  const CSurveyLine& SurveyLine() const { return m_surveyLine; }
  CHistory& History() { return m_history; }
  const CHistory& History() const { return m_history; }
  const std::string& GetFileName() const { return m_fileName; }
  void SetFileName(const std::string& path) { m_fileName = path; }
  // The last element of the file name (both separators); "." for a name ending in one.
  std::string GetShortFileName() const;
  const CKVDCoverageContainer& GetCoverage() const { return m_coverage; }
  void SetCoverage(const CKVDCoverageContainer& coverage);
  bool HasHeader() const { return m_header; }
  bool IsModified() const { return m_modified; }
  void SetModified(bool modified) { m_modified = modified; }

  // --- systems ---------------------------------------------------------------------------------
  std::size_t GetSystemCount() const { return m_systems.size(); }
  CSystem* GetSystem(int index) const;
  CSystem* FindSystemById(int32_t systemID) const;
  CSystem* FindPipeTrackerSystem() const;
  // Appends a copy of the system (the loaders make one per system of the file).
  CSystem* AddSystem(const CSystem& system);
  // Brings the system list to n systems: new cleared ones appended, surplus ones deleted.
  void ResizeSystems(std::size_t n);
  void CopySystems(std::vector<CSystem>& out, bool full) const;
  void AddTransducer(CTransducer& transducer);
  void AddPointData(const CPointData& record);
  void AddTransducerData(const CTransducerData& record);
  CSystem* GetSystemForPointData(std::size_t n, const CPointData& first);
  CSystem* GetSystemForTransducerData(std::size_t n, const CTransducerData& first);
  // The caller guarantees that the index lies in the system's list.
  void SetPointData(CSystem& system, std::size_t index, const CPointData& record);
  void SetTransducerData(CSystem& system, std::size_t index, const CTransducerData& record);
  void LinkTransducersToSystems();
  void FinishLoadingSystems();
  void MarkEmptySystems();
  std::size_t GetPingCount() const;
  std::size_t GetMaxPingCount() const;
  std::size_t GetFootprintCount() const;

  // --- reference nodes -------------------------------------------------------------------------
  const NodeList& Nodes() const { return m_nodes; }
  NodeList& Nodes() { return m_nodes; }
  bool AddNode(const CKVDNode& node);
  void LinkPingsToNodeData(bool linkOn);
  void SetNodeDataStatus(CKVDNodeData& record, uint32_t status);

  // --- fixes -----------------------------------------------------------------------------------
  const std::vector<CFixData>& Fixes() const { return m_fixes; }
  void AddFix(const CFixData& fix);
  int32_t GetFirstFixNumber() const { return m_firstFix; }
  int32_t GetLastFixNumber() const { return m_lastFix; }
  // Sets the fix-number range as a file states it (the fixes themselves may not be read).
  void SetFixNumberRange(int32_t first, int32_t last) {
    m_firstFix = first;
    m_lastFix = last;
  }
  // Walking backward from start (-1 or beyond the list: the last fix), the first fix not later
  // than the time; -1 when none.
  int32_t FindFixAtOrBefore(double seconds, int32_t start) const;
  // Walking forward from start (-1: the first fix), the first fix not earlier than the time;
  // -1 when none or start lies beyond the list.
  int32_t FindFixAtOrAfter(double seconds, int32_t start) const;
  void SetFixPositionsFromNode();
  bool InterpolateFixPositions(int systemIndex, int transducerIndex);

  // --- derived values --------------------------------------------------------------------------
  bool ComputeAlongLineRange(const CSurveyLine* line, bool acceptedOnly);
  double GetAlongLineMin() const { return m_alongMin; }
  double GetAlongLineMax() const { return m_alongMax; }
  void SetAlongLineRange(double minimum, double maximum) {
    m_alongMin = minimum;
    m_alongMax = maximum;
  }
  double GetOtherLineMin() const { return m_otherMin; }
  double GetOtherLineMax() const { return m_otherMax; }
  void CollectSwathEdges();
  const PointList& GetSwathEdges() const { return m_swathEdges; }
  void SortPointDataByDistance();
  void SortPingsByDistance();
  bool HasRecordingInterval() const;
  bool UpdateRecordingInterval();

 private:
  template <class F>
  void ForEachTransducer(F&& f) const {
    for (const auto& s : m_systems)
      for (std::size_t i = 0; i < s->GetTransducerCount(); ++i) f(*s->GetTransducer(i));
  }
  // Points the copied pings' node links at this model's own node data.
  void RelinkPingsFrom(const CKVD& source);

  int32_t m_version = kCurrentVersion;
  CGeodetic m_geodetic;
  CConfiguration m_configuration;
  CSurveyLine m_surveyLine;
  CHistory m_history;
  std::vector<std::unique_ptr<CSystem>> m_systems;
  NodeList m_nodes;
  std::vector<CFixData> m_fixes;
  CKVDCoverageContainer m_coverage;
  int32_t m_firstFix = -1;
  int32_t m_lastFix = -1;
  double m_alongMin = 0.0, m_alongMax = 0.0;
  double m_otherMin = 0.0, m_otherMax = 0.0;
  PointList m_swathEdges;
  bool m_header = false;
  bool m_modified = false;
  std::string m_fileName;
};

}  // namespace Vyk::KVD2

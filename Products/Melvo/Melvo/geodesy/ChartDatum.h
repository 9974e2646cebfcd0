#pragma once
// The chart datum: the geodetic configuration with the vertical reference of the chart. A geoid
// model and a level model (or a manual height offset) bound to one of the configuration's datums
// turn heights between ellipsoidal heights and heights above chart datum while points are
// converted between datums and coordinate types.
//
// The vertical reference comes from the chart datum half of header record 228: datum selector,
// geoid datum selector, geoid model number and file, level datum selector, level model number
// and file, manual offset. Model files are found as given, in <data>/Geoid, then in the
// project's geoid folder; a terrain project (".pro") is used through a copy of its own in the
// project's temporary folder, deleted with the model.
//
// Not thread-safe by itself: the conversions work through member positions and the models'
// buffers. Every user holds Lock() around a conversion (the six chart-datum transforms share one
// chart datum and so this one lock).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "DatumTrafo.h"

namespace Vyk::Geoid {
class CGeoidModel;
}

// The vertical reference of one chart datum.
struct sChartVerticalReference {
  // State bits.
  static constexpr uint32_t kMustReload = 0x01, kGeoidFailed = 0x02, kLevelFailed = 0x04,
                            kConversionFailed = 0x10, kGeoidHeightFailed = 0x20, kLevelHeightFailed = 0x40;
  static constexpr uint32_t kPointFailures = kConversionFailed | kGeoidHeightFailed | kLevelHeightFailed;
  // Temporary-file bits.
  static constexpr uint32_t kGeoidCopy = 0x02, kLevelCopy = 0x04;
  static constexpr int32_t kNoLevel = 1000;

  sChartVerticalReference();
  ~sChartVerticalReference();
  sChartVerticalReference(const sChartVerticalReference&) = delete;
  sChartVerticalReference& operator=(const sChartVerticalReference&) = delete;

  int32_t verticalDatum = 0;  // resolved datum indices
  // For a geoid number g >= 1: the level number (or 1000) in the high 16 bits, g in the low ones;
  // else g itself.
  int32_t modelCode = 0;
  int32_t geoidDatum = 0;
  int32_t geoidNumber = 0;  // <= 0: none
  std::string geoidFile;
  std::unique_ptr<Vyk::Geoid::CGeoidModel> geoidModel;
  int32_t geoidKind = 0;  // 0 geographic, other: grid coordinates
  int32_t reserved1 = -1;
  int32_t levelDatum = 0;
  int32_t levelNumber = kNoLevel;  // 1000: none
  std::string levelFile;
  std::unique_ptr<Vyk::Geoid::CGeoidModel> levelModel;
  int32_t levelKind = 0;
  int32_t reserved2 = -1;
  double heightOffset = 0.0;   // survey units
  double metresPerUnit = 1.0;
  uint32_t temporaryFiles = 0;
  uint32_t state = 0;
  double correction = 0.0;   // of the last point: total, geoid and level heights
  double geoidHeight = 0.0;
  double levelHeight = 0.0;
};

// Where the project keeps its own geoid models and its temporary files (the project settings of
// the application set them; empty: none, and the system's temporary folder).
void SetChartDatumProjectFolders(const std::string& geoidFolder, const std::string& temporaryFolder);

class CChartDatum : public CDatumTrafo {
 public:
  static constexpr double kNoCorrection = -999.0;

  // Builds the configuration (IsBuilt says whether it succeeded) and loads the vertical reference
  // of the chart datum half of its definition with its models.
  CChartDatum(const Vyk::CHdrList& header, const IGnssSystems* systems, int primary, int secondary,
              int messageLevel);
  ~CChartDatum();

  // The level model number a stored model code carries: below 1000 gives 1000 (none),
  // 1000..1999 as they are, 2000 and above the high 16 bits.
  static int32_t DecodeModelNumber(int32_t value);

  // Converts the point (as Convert) and turns its height from ellipsoidal into chart-datum height
  // (ToChart) or back (FromChart). Returns the total correction; kNoCorrection when the vertical
  // reference cannot be used (the point then goes through plain Convert). `ok` (when not null) is
  // false when any step failed: a conversion, the geoid height or the level height (the point is
  // converted as far as it could be).
  double ToChart(double* point, int fromType, int toType, int fromDatum, int toDatum, bool radians,
                 bool* ok = nullptr);
  double FromChart(double* point, int fromType, int toType, int fromDatum, int toDatum, bool radians,
                   bool* ok = nullptr);
  // The engine of both: height mode 2 to chart datum, 1 from it.
  double ComputeChartHeight(double* point, int fromType, int toType, int fromDatum, int toDatum, bool radians,
                            int heightMode);

  const sChartVerticalReference& VerticalReference() const { return m_reference; }
  // Whether the vertical reference can be used (no model failed; a geoid number above 0 has its
  // model).
  bool IsVerticalReferenceUsable() const;
  // Serialises the users of this chart datum.
  std::mutex& Lock() const { return m_lock; }

 private:
  void ResetVerticalReference();
  void LoadVerticalReference(const uint8_t* half, double metresPerUnit);
  int32_t LoadModels();
  bool LoadModel(bool level);
  std::string ResolveModelFile(int32_t number, const std::string& given, bool level);
  void ReleaseModel(bool level);

  sChartVerticalReference m_reference;
  mutable std::mutex m_lock;
};

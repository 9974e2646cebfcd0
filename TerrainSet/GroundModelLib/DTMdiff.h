#pragma once
// CDTMdiff: a grid of the differences survey depth - reference depth between two grids of the
// same geometry, with the volumes above and below the reference. Depths written into it go
// into the survey grid, and the difference cell follows. The source grids are not owned and
// must outlive it.

#include "DTM.h"

class GROUNDMODEL_API CDTMdiff : public CDTM {
 public:
  // Throws CMatrixException ("The two DTMs do not have the same size") for grids of different
  // geometry.
  CDTMdiff(CDTM& survey, CDTM& reference);
  ~CDTMdiff() override;

  using CDTM::Add;
  void Add(const Gridpt* const points, int count, bool* ok, CGPM::UPDATEMODE mode, int showProgress) override;
  void Add(const Gridpt& from, const Gridpt& to, bool* ok, CGPM::UPDATEMODE mode) override;
  void Update(const double& x, const double& y, const double& depth, bool* ok, CGPM::UPDATEMODE mode) override;
  void UpdateByCell(int blockX, int blockY) override;
  using CDTM::GetCrossSection;
  // The survey grid's cross section (first set cell of the four nearest).
  virtual void GetCrossSection(const Gridpt& from, const Gridpt& to, double** const distances, double** const depths,
                               int* count) const;

  // Creates the grid on the reference's geometry (compressed under file; in memory for a null
  // name) and fills the differences inside the polygon (the whole grid for fewer than 3 points).
  // Returns false when the user cancelled the fill.
  bool Create(const char* file, const Gridpt* polygon, int count);
  void GetMinMaxDiff(double& minDiff, double& maxDiff);
  void CalculateVolumes(double& above, double& below, const Gridpt* polygon, int count);

  CDTM* GetSurvey() const { return m_survey; }
  CDTM* GetReference() const { return m_reference; }

 private:
  CDTMdiff();
  // Calls f(x, y, survey code, reference code) for every cell of the reference grid.
  template <class F>
  void ForEachSourceCell(F&& f);

  CDTM* m_reference = nullptr;
  CDTM* m_survey = nullptr;
};

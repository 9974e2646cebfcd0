#pragma once
// CDTMgeoid: a grid of geoid separations (".mtg" files). It answers how much a height must be
// corrected at a point given in the project's geodesy: the point is taken into the grid's own
// coordinates by its placement mode and the grid is interpolated there.

#include "DTM.h"

class GROUNDMODEL_API CDTMgeoid : public CDTM {
 public:
  CDTMgeoid();
  explicit CDTMgeoid(const char* file);
  CDTMgeoid(const char* file, const Gridpt& origin, unsigned long columns, unsigned long rows, double cellSizeX,
            double cellSizeY, double rotation, int flag);
  ~CDTMgeoid() override;

  // Correction in project units at a geographic point on the project's datum (its height is
  // not used); false, nothing written, without project geodesy or a depth there.
  bool GetGeoidCorrectionExtDatum(const Geogpt& point, double& correction, CDTM::_INTERPOLATION_MODE mode);
  // Separation and correction at a point in the project's projection and unit.
  bool GetGeoidCorrectionExtProjection(const Gridpt& point, double& separation, double& correction,
                                       CDTM::_INTERPOLATION_MODE mode);
};

// A grid point from one datum and projection into another, in place (work receives the point's
// geographic position on the target datum).
GROUNDMODEL_API void GridToGrid(const DatumSurface& fromDatum, const DatumSurface& toDatum,
                                const ProjectionX& fromProjection, const ProjectionX& toProjection, Geogpt& work,
                                Gridpt& point);

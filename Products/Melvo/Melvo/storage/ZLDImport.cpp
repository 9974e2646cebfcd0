/*
 * Supplies the default behaviour of the import bases: an identity transform and an import with
 * options that forwards to the derived importer's ImportFile.
 */
#include "ZLDImport.h"

namespace VYK::ZLD2 {

int32_t IZLDTransform::Transform(double x, double y, double z, double* outX, double* outY, double* outZ) {
  *outX = x;
  *outY = y;
  *outZ = z;
  return 1;
}

int32_t CZLDImport::Import(const std::vector<int32_t>& /*selection*/, const SKvdImportOptions& options,
                           IZLDTransform& transform, IProgress& progress) {
  // The selection, reject mask and outlier options have no effect here.
  ImportFile(transform, progress, options.zFactor, options.filterOnlineFlags);
  return 0;
}

}  // namespace VYK::ZLD2

#pragma once
// Which line files the imported-files selector lists for the cleaning area chosen: with the slice
// box or the 3-D view's area only the files whose soundings are among the points loaded for the
// views, with the entire survey or the polygon selection every file of the survey; and the line
// selection its check marks make, which decides the files whose soundings the cleaning reads.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "MelvoPoint.h"

class CLineSelection;

namespace Vyk {

// The line files of the points' soundings, each point's ping mapped to its line file; pings that
// map to no line file (a negative answer) are left out.
std::set<int32_t> LineFilesOfPoints(const sMelvoPoint* points, int32_t count,
                                    const std::function<int32_t(int32_t ping)>& lineFileOfPing);

// The model indices of the files listed, in model order, for the area choice (0 slice box, 1 the
// 3-D view's area, 2 entire survey, 3 and 4 inside and outside the polygon selection). For 0 and
// 1 only the files in `present`; no value there means the loaded points are not the model's
// soundings (grid points), whose files cannot be told, and then every file is listed.
std::vector<int32_t> ListedLineFiles(int areaIndex, int32_t fileCount, const std::optional<std::set<int32_t>>& present);

// Check marks by line-file index (the model's record index: two files may carry one name).
using FileMarks = std::map<int32_t, bool>;

// The selector's marks into the line selection, for a survey of fileCount line files. Each file
// takes its check when the selector lists it (`shown`), else the mark kept from an earlier list
// (`kept`, files the slice box or the 3-D view's area leaves out now), else it is enabled. When
// every file is enabled the selection is the all-lines answer true, as after a reset; otherwise
// every file is listed with its mark. Marks of indices outside the survey are ignored. The
// selection's cached maps stay.
void SelectMarkedLineFiles(CLineSelection& selection, int32_t fileCount, const FileMarks& shown,
                           const FileMarks& kept);

}  // namespace Vyk

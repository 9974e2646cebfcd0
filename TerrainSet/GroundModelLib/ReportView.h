#pragma once
// The library's HTML reports (the grid statistics, the volume report of a difference grid): a
// page the library carries ("res://GroundModelLib.dll/<page>") whose named anchors get texts.
// The window library shows them (InitDTMDLLExt installs its report dialog); without it a report
// cannot be shown, and the caller is told so.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GroundModelApi.h"

struct GROUNDMODEL_API sReportRequest {
  std::string address;  // "res://GroundModelLib.dll/MatrixReport.html" or a file
  std::string title;
  std::vector<std::pair<std::string, std::string>> tokens;  // anchor name and text, in report order
  std::set<std::string> markupTokens;                       // tokens whose texts are our own markup
};

// Shows a report modally and answers the dialog's result; -1 or 3 when the page was not shown.
using ReportViewer = int (*)(const sReportRequest& request);
GROUNDMODEL_API void SetReportViewer(ReportViewer viewer);
// The installed viewer's answer; -1 when none is installed.
GROUNDMODEL_API int ShowReport(const sReportRequest& request);
// Whether a result means the page was not shown.
inline bool ReportNotShown(int result) { return result == -1 || result == 3; }

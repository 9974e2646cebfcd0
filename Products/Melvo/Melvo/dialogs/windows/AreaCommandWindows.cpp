/*
 * Puts the user's questions and a progress display around two area commands. A settings dialog
 * runs first, and cancelling it returns nullopt before the command starts. A progress object
 * supplied by the caller is used as it stands; otherwise a progress window exists just for the
 * run.
 */
#include "AreaCommandWindows.h"

#include "CleaningDialogWindows.h"
#include "MelvoPointBuffer.h"
#include "ProgressWindows.h"

namespace Vyk {

using namespace Melvo::Filters;

std::optional<AreaCommandResult> RunRepairArea(wxWindow* parent, CMelvoOptions& options, int areaKind,
                                               const CRealPolygon& area, sAreaCommandRequest request) {
  CRepairSettings settings;
  if (!RunRepairFilterDialog(parent, options, settings)) return std::nullopt;
  if (request.progress) return ExecuteRepairCommand(settings, areaKind, area, request);
  // `request` is a by-value copy, so the pointer to this local object never reaches the caller.
  // `window` comes first because `progress` refers to it and must be destroyed before it.
  CProgressDialogWindow window(parent);
  CProgressDialog progress(window);
  request.progress = &progress;
  return ExecuteRepairCommand(settings, areaKind, area, request);
}

std::optional<AreaCommandResult> RunCubeCleaning(wxWindow* parent, CMelvoOptions& options, int selectorIndex,
                                                 const CRealPolygon& bufferPolygon, const CRealPolygon& selection,
                                                 sAreaCommandRequest request) {
  CMelvoPointBuffer& buffer = request.buffer ? *request.buffer : CMelvoPointBuffer::GetInstance();
  CRealRectPosUp rect;
  // Settles the area before the dialog opens, so a refused selector asks for no settings.
  if (!CubeCleaningArea(selectorIndex, bufferPolygon, selection, buffer, rect)) return std::nullopt;
  CCubeCleaningSettings settings;
  if (!RunCubeCleaningDialog(parent, options, settings)) return std::nullopt;
  if (request.progress) return ExecuteCubeCleaningCommand(settings, rect, request);
  CProgressDialogWindow window(parent);
  CProgressDialog progress(window);
  request.progress = &progress;
  return ExecuteCubeCleaningCommand(settings, rect, request);
}

}  // namespace Vyk

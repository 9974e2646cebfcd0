/*
 * Forwards the plug-in's C entry points to the KVD import dialog and the string table. Both import
 * calls end in Q_ImportZLDEx, which checks its pointers, runs the import and turns exceptions into
 * false plus a message.
 */
#include "PlugInExports.h"

#include <exception>

#include "FormatString.h"
#include "ImportRoad.h"
#include "KvdImportDialog.h"
#include "PlugInStrings.h"
#include "UserInterface.h"
#include "ZLD.h"


using namespace VYK::ZLD2;

bool Q_InitPlugIn() { return true; }
uint32_t Q_GetType() { return PlugIn::kType; }
uint32_t Q_GetActions() { return PlugIn::kActions; }
const char* Q_GetName() { return PlugIn::String(1); }
const char* Q_GetDescription() { return PlugIn::String(2); }
int32_t Q_GetLastError() { return 0; }
void Q_DestroyPlugIn() {}

bool Q_ImportZLDEx(CZLD* model, bool* imported, double* e1, double* e2, double* e3, double* e4, IProgress* progress) {
  try {
    // Cleared before the pointer check, so a caller that passed another pointer as null still
    // reads false here.
    if (imported) *imported = false;
    if (!model || !imported || !e1 || !e2 || !e3 || !e4 || !progress) return false;
    CKvdImportDialogHost dialog;
    return RunKvdImport(*model, *imported, *e1, *e2, *e3, *e4, *progress, dialog);
  } catch (const std::exception& e) {
    // Building or showing the message can throw too; the inner try keeps that from crossing the C
    // boundary.
    try {
      if (imported) *imported = false;
      Vyk::Ui::Message(Vyk::FormatString("The KVD import stopped: %s", e.what()), PlugIn::String(1),
                       Vyk::Ui::MessageKind::Error);
    } catch (...) {
    }
  } catch (...) {
    if (imported) *imported = false;
  }
  return false;
}

bool Q_ImportZLD(CZLD* model) {
  try {
    bool imported = false;
    double e1 = 0, e2 = 0, e3 = 0, e4 = 0;
    IProgress silent;
    return Q_ImportZLDEx(model, &imported, &e1, &e2, &e3, &e4, &silent);
  } catch (...) {
    return false;
  }
}

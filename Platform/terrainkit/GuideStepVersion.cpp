// The version record of GuideStepLib.so.
#include "ModuleVersion.h"

VYK_MODULE_VERSION(1, 0, 0, 0, "Depth palettes and wizard helpers");

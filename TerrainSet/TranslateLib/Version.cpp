// The version record of TranslateLib.so.
#include "ModuleVersion.h"

VYK_MODULE_VERSION(1, 0, 0, 0, "Language tables");

// The version record of VykResource.so.
#include "ModuleVersion.h"

VYK_MODULE_VERSION(2, 0, 0, 0, "Icon library");

// The version record of ReckonLib.so.
#include "ModuleVersion.h"

VYK_MODULE_VERSION(1, 0, 0, 0, "Plane geometry, centre lines and triangle profiles");

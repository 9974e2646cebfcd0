// The version record of GeoidDutch.so, read by the program's module version reader and the crash log.
#include "ModuleVersion.h"

VYK_MODULE_VERSION(2, 0, 0, 0, "Dutch geoid grids GEODEMIN and NZ97");

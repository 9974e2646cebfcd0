// The version record of IMoxsLib.so.
#include "ModuleVersion.h"

VYK_MODULE_VERSION(1, 0, 0, 0, "Terrain grid and triangle exchange");

// The version record of BuildInfoLib.so.
#include "ModuleVersion.h"

VYK_MODULE_VERSION2(1, 0, 0, 0, 1, 0, 0, 0, "About boxes and module versions", "Melvo", "VYK",
                    "Copyright (C) VYK", "", "BuildInfoLib", "VYK", "", "", "BuildInfoLib.so", "Terrain set");

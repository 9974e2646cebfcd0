// The version record of Unit.so, read by the program's module version reader and the crash log.
#include "ModuleVersion.h"

VYK_MODULE_VERSION(2, 0, 0, 0, "Units library");

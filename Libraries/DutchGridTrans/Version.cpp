// The version record of DutchGridTrans.so, read by the program's module version reader and the crash log.
#include "ModuleVersion.h"

VYK_MODULE_VERSION(2, 0, 0, 0, "RDNAPTRANS transformations between ETRS89, RD and NAP");

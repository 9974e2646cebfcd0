// The version record of UlmetResource.so.
#include "ModuleVersion.h"

VYK_MODULE_VERSION(2, 0, 0, 0, "Family resource library");

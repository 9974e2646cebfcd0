// The version record of FrameImageLib.so.
#include "ModuleVersion.h"

VYK_MODULE_VERSION(1, 0, 0, 0, "Screen transform, pens, fonts, buffers and grid bitmaps");

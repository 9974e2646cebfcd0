#pragma once
// The presentation settings the symbolisation reads are the kernel's settings record; this
// header keeps the chart input's name for it.
#include "KernelSettings.h"

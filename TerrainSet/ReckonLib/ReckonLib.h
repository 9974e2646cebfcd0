#pragma once
// ReckonLib.so: plane geometry, centre lines with chainage and triangle profile files.
#include "Centerline.h"
#include "PlaneGeometry.h"
#include "TriangleProfile.h"

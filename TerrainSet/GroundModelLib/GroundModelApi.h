#pragma once
// What GroundModelLib.so exports is marked with this; everything else stays hidden.
#define GROUNDMODEL_API __attribute__((visibility("default")))

#pragma once
// What FrameImageLib.so exports: its classes, whole.
#define FRAMEIMAGE_API __attribute__((visibility("default")))

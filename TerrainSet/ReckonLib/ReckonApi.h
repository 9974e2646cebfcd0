#pragma once
// What ReckonLib.so exports: everything else in the library stays hidden.
#define RECKON_API __attribute__((visibility("default")))

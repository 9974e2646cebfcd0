// The two factories IMoxsLib.so exports: the only names the program binds.
#include <new>

#include "MoxsObjects.h"

extern "C" __attribute__((visibility("default"))) IMoxsDtm* IMoxsDtm_CreateObject() {
  return new (std::nothrow) CMoxsDtm();
}

extern "C" __attribute__((visibility("default"))) IMoxsTriangles* IMoxsTriangles_CreateObject() {
  return new (std::nothrow) CMoxsTriangles();
}

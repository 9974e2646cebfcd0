#pragma once
// What VykResource.so exports: everything else in the library stays hidden.
#define VYKRESOURCE_API __attribute__((visibility("default")))

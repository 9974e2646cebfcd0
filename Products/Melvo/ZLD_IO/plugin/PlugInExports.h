#pragma once
// The exports of the import plug-in ZLD_IO.pgx, as the program binds them by name. Plain C
// functions; each catches every exception and then returns false (or its neutral value).

#include <cstdint>

class IProgress;
namespace VYK::ZLD2 {
class CZLD;
}

#define ZLDIO_EXPORT extern "C" __attribute__((visibility("default")))

ZLDIO_EXPORT bool Q_InitPlugIn();
ZLDIO_EXPORT uint32_t Q_GetType();
ZLDIO_EXPORT uint32_t Q_GetActions();
ZLDIO_EXPORT const char* Q_GetName();
ZLDIO_EXPORT const char* Q_GetDescription();
ZLDIO_EXPORT int32_t Q_GetLastError();
ZLDIO_EXPORT bool Q_ImportZLD(VYK::ZLD2::CZLD* model);
ZLDIO_EXPORT bool Q_ImportZLDEx(VYK::ZLD2::CZLD* model, bool* imported, double* e1, double* e2, double* e3,
                                double* e4, IProgress* progress);
ZLDIO_EXPORT void Q_DestroyPlugIn();

// VestobrinGlissan: the spline-surface despike library.
//
// A batch of soundings is fitted with a smoothing thin-plate spline surface; soundings that lie
// too far from the surface are flagged. The interface is a set of plain functions over opaque
// handles. Every function returns 1 for success and 0 for failure, except the initialisers,
// which return a handle (null when memory is short).
//
// Threading: a handle may be used by one thread at a time; different handles may run on
// different threads at once. The global-instance and ping-frame forms work on library-wide
// objects and are serialised inside the library.
//
// Ownership: handles are created and destroyed only by the library (`..._Initialise`,
// `..._DeInitialise`). Point arrays stay the caller's; the library reads them during the call
// and ORs its flag mask into the flag word of every point it rejects.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(VESTOBRIN_BUILDING_LIBRARY)
#define VESTOBRIN_API __attribute__((visibility("default")))
#else
#define VESTOBRIN_API
#endif

// One sounding handed to the library: 48 bytes, packed on 4-byte boundaries.
#pragma pack(push, 4)
struct VESTOBRIN_POINT_ASD {
  uint32_t id;                   // caller's identifier (the batch index); carried, never read
  double x;                      // easting
  double y;                      // northing
  double z;                      // height
  uint32_t flags;                // points with flags & mask != 0 are left out of the fit
  double horizontalUncertainty;  // carried, never read
  double verticalUncertainty;    // carried, never read
};
#pragma pack(pop)

static_assert(sizeof(VESTOBRIN_POINT_ASD) == 48, "VESTOBRIN_POINT_ASD is 48 bytes");
static_assert(offsetof(VESTOBRIN_POINT_ASD, id) == 0);
static_assert(offsetof(VESTOBRIN_POINT_ASD, x) == 4);
static_assert(offsetof(VESTOBRIN_POINT_ASD, y) == 12);
static_assert(offsetof(VESTOBRIN_POINT_ASD, z) == 20);
static_assert(offsetof(VESTOBRIN_POINT_ASD, flags) == 28);
static_assert(offsetof(VESTOBRIN_POINT_ASD, horizontalUncertainty) == 32);
static_assert(offsetof(VESTOBRIN_POINT_ASD, verticalUncertainty) == 40);

// Opaque handle of an ASD (horizontal) or VASD (vertical) despike object.
typedef void* VESTOBRIN_HANDLE;

// ---- Handle forms: what the program links against -------------------------------------------

// Creates an ASD handle: mask 0, parameters 3.0, 2.0, 0.5. Null when memory is short.
VESTOBRIN_API VESTOBRIN_HANDLE VESTOBRIN_ASD_Initialise();
// Stores mask, p1 and p2; p3 is ignored and 0.5 stored in its place. 0 for a null handle.
VESTOBRIN_API int VESTOBRIN_ASD_SetParameters(VESTOBRIN_HANDLE handle, uint32_t mask, double p1, double p2, double p3);
// Fits and flags one batch. 0 for a null handle, count 0, null points or a failed step; a failed
// call leaves every flag as it was.
VESTOBRIN_API int VESTOBRIN_ASD_ExecuteFilter(VESTOBRIN_HANDLE handle, uint32_t count, VESTOBRIN_POINT_ASD* points);
// Destroys a handle of either kind. 0 for null.
VESTOBRIN_API int VESTOBRIN_ASD_DeInitialise(VESTOBRIN_HANDLE handle);

// The vertical variant: distances measured in three dimensions.
VESTOBRIN_API VESTOBRIN_HANDLE VESTOBRIN_VASD_Initialise();
VESTOBRIN_API int VESTOBRIN_VASD_SetParameters(VESTOBRIN_HANDLE handle, uint32_t mask, double p1, double p2, double p3);
VESTOBRIN_API int VESTOBRIN_VASD_ExecuteFilter(VESTOBRIN_HANDLE handle, uint32_t count, VESTOBRIN_POINT_ASD* points);
VESTOBRIN_API int VESTOBRIN_VASD_DeInitialise(VESTOBRIN_HANDLE handle);

// ---- Global-instance forms: one library-wide ASD object ---------------------------------------

// Stores the mask into the library-wide instance; returns 1.
VESTOBRIN_API int VESTOBRIN_ASD_Initialise(uint32_t mask);
// Stores p1, p2 and 0.5 into the library-wide instance; returns 1.
VESTOBRIN_API int VESTOBRIN_ASD_SetParameters(double p1, double p2, double p3);
// Runs the library-wide instance on a batch.
VESTOBRIN_API int VESTOBRIN_ASD_ExecuteFilter(uint32_t count, VESTOBRIN_POINT_ASD* points);
// Frees the library-wide instance's arrays (the instance and its settings stay); returns 1.
VESTOBRIN_API int VESTOBRIN_ASD_DeInitialise();

// ---- Ping-frame filter -------------------------------------------------------------------------
// Despikes pings in frames (20 pings for LL, 10 for LL_AS), fitting the surface over beam number
// and ping number within the frame. The caller supplies its data access through five functions
// that the library asks for by interface id.

enum eVYK_INTERFACE_ID : int32_t {
  eVYK_INTERFACE_ID_GET_PING = 2,      // VESTOBRIN_LL_GetPing
  eVYK_INTERFACE_ID_RELEASE_PING = 3,  // VESTOBRIN_LL_ReleasePing
  eVYK_INTERFACE_ID_SET_FLAGS = 4,     // VESTOBRIN_LL_SetFlags
  eVYK_INTERFACE_ID_PROGRESS = 5,      // VESTOBRIN_LL_Progress
  eVYK_INTERFACE_ID_GET_BEAM = 6,      // VESTOBRIN_LL_GetBeam
};

// Makes a ping's soundings available: returns nonzero and its sounding count, or 0 to skip it.
typedef int (*VESTOBRIN_LL_GetPing)(uint32_t ping, uint32_t* soundingCount);
// Releases what GetPing made available.
typedef void (*VESTOBRIN_LL_ReleasePing)(uint32_t ping);
// Reads sounding `sounding` of a ping: its beam number, height and flag word. 0 skips the sounding.
typedef int (*VESTOBRIN_LL_GetBeam)(uint32_t ping, uint32_t sounding, uint32_t* beam, double* z, uint32_t* flags);
// Writes the flag word of a sounding back (called for rejected soundings only).
typedef int (*VESTOBRIN_LL_SetFlags)(uint32_t ping, uint32_t sounding, uint32_t flags);
// Progress in ten-thousandths (0..10000).
typedef void (*VESTOBRIN_LL_Progress)(int32_t tenThousandths);

typedef void (*VESTOBRIN_LL_FUNCTION)();
// Fills *slot with the function for the interface id; returns nonzero on success.
typedef int (*VESTOBRIN_LL_INTERFACE_CALLBACK)(int32_t id, VESTOBRIN_LL_FUNCTION* slot);

typedef void* VESTOBRIN_LL_CONTEXT;

// Head number that selects which of the two frame buffers the ping-frame filters fill.
VESTOBRIN_API extern int bGlobalHeadNo;

// Asks the callback for interface ids 2, 3, 6, 4 and 5; null when one of them fails.
VESTOBRIN_API VESTOBRIN_LL_CONTEXT VESTOBRIN_LL_FILTER_Initialise(VESTOBRIN_LL_INTERFACE_CALLBACK callback);
// Sets both thresholds of the library-wide ping-frame filter to `value` (third parameter 0.5).
VESTOBRIN_API int VESTOBRIN_LL_FILTER_SetParameters(VESTOBRIN_LL_CONTEXT context, double value);
// Despikes pings firstPing..lastPing in frames of 20 pings.
VESTOBRIN_API int VESTOBRIN_LL_FILTER_ExecuteFilter(VESTOBRIN_LL_CONTEXT context, uint32_t firstPing, uint32_t lastPing);
// Frees the context.
VESTOBRIN_API int VESTOBRIN_LL_FILTER_DeInitialise(VESTOBRIN_LL_CONTEXT context);
// Parameters of the library-wide vertical ping-frame filter.
VESTOBRIN_API int VESTOBRIN_LL_AS_FILTER_SetParameters(double p1, double p2, double p3);
// Despikes pings firstPing..lastPing in frames of 10 pings with the vertical filter.
VESTOBRIN_API int VESTOBRIN_LL_AS_FILTER_ExecuteFilter(VESTOBRIN_LL_CONTEXT context, uint32_t firstPing, uint32_t lastPing);

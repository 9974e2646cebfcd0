// A stand-in for the DutchGridTrans library with corrections known in advance: the RD correction
// adds (1.5, -2.25) metres and its inverse takes them off. Built as "DutchGridTrans.so" in a
// folder of its own.
#define FAKE_API extern "C" __attribute__((visibility("default")))

FAKE_API int TransformBESSEL2RD(double, double, double* x, double* y) {
  *x = *y = 0.0;
  return 0;
}
FAKE_API int TransformRD2BESSEL(double, double, double* phi, double* lambda) {
  *phi = *lambda = 0.0;
  return 0;
}
FAKE_API int TransformPSEUDORD2RD(double x, double y, double* xOut, double* yOut) {
  *xOut = x + 1.5;
  *yOut = y - 2.25;
  return 0;
}
FAKE_API int TransformRD2PSEUDORD(double x, double y, double* xOut, double* yOut) {
  *xOut = x - 1.5;
  *yOut = y + 2.25;
  return 0;
}

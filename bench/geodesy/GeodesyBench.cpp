// DutchGridTrans.so on 10^6 points over the Netherlands, against PROJ's proj_trans_generic on the
// same points in the same run:
// - ETRS89 to RD and NAP (TransformETRS2RDNAP) against the pipeline cart, Molodensky-Badekas,
//   inverse cart on Bessel, oblique stereographic (PROJ has no RD correction grids nor NLGEO2004,
//   so the reference does less work than the procedure);
// - Bessel to RD (TransformBESSEL2RD: projection and correction grids) against the oblique
//   stereographic projection alone.
// Each benchmark reports points/s; the ratio of a pair is the procedure's time over PROJ's.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "DutchGridTrans.h"

namespace {

constexpr size_t kPoints = 1000000;

struct sPoints {
  std::vector<double> phi, lambda, h;
  sPoints() {
    std::mt19937_64 random(45);
    std::uniform_real_distribution<double> lat(51.0, 53.4), lon(3.6, 7.0), height(30.0, 60.0);
    for (size_t i = 0; i < kPoints; ++i) {
      phi.push_back(lat(random));
      lambda.push_back(lon(random));
      h.push_back(height(random));
    }
  }
};

const sPoints& Points() {
  static const sPoints points;
  return points;
}

const std::string kSterea =
    "+proj=sterea +lat_0=52.15616055555555 +lon_0=5.38763888888889 +k=0.9999079 +x_0=155000 +y_0=463000 "
    "+ellps=bessel";

std::string EtrsToRdPipeline() {
  using T = CDutchGridTrans;
  const double arcsec = 180.0 / T::PI * 3600.0;
  // The pivot: Amersfoort's Bessel cartesian coordinates.
  const double px = 3903453.1482, py = 368135.3134, pz = 5012970.3051;
  auto n = [](double v) { return std::to_string(v); };
  return "+proj=pipeline +step +proj=cart +ellps=GRS80 +step +inv +proj=molobadekas +convention=coordinate_frame"
         " +x=" + n(T::TX_BESSEL_ETRS) + " +y=" + n(T::TY_BESSEL_ETRS) + " +z=" + n(T::TZ_BESSEL_ETRS) +
         " +rx=" + n(T::ALPHA_BESSEL_ETRS * arcsec) + " +ry=" + n(T::BETA_BESSEL_ETRS * arcsec) +
         " +rz=" + n(T::GAMMA_BESSEL_ETRS * arcsec) + " +s=" + n(T::DELTA_BESSEL_ETRS * 1e6) + " +px=" + n(px) +
         " +py=" + n(py) + " +pz=" + n(pz) + " +step +inv +proj=cart +ellps=bessel +step " + kSterea;
}

void ProjReference(benchmark::State& state, const std::string& definition, bool with_height) {
  PJ_CONTEXT* context = proj_context_create();
  PJ* pj = proj_create(context, definition.c_str());
  if (!pj) {
    state.SkipWithError("PROJ does not accept the pipeline");
    proj_context_destroy(context);
    return;
  }
  const sPoints& p = Points();
  std::vector<double> x(kPoints), y(kPoints), z(kPoints);
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < kPoints; ++i) {
      x[i] = p.lambda[i] * M_PI / 180.0;
      y[i] = p.phi[i] * M_PI / 180.0;
      z[i] = p.h[i];
    }
    state.ResumeTiming();
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints,
                       with_height ? z.data() : nullptr, sizeof(double), with_height ? kPoints : 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
  proj_destroy(pj);
  proj_context_destroy(context);
}

void BM_TransformETRS2RDNAP(benchmark::State& state) {
  const sPoints& p = Points();
  double sum = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i) {
      double x, y, nap;
      TransformETRS2RDNAP(p.phi[i], p.lambda[i], p.h[i], &x, &y, &nap);
      sum += x + y + nap;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void BM_ProjEtrsToRd(benchmark::State& state) { ProjReference(state, EtrsToRdPipeline(), true); }

void BM_TransformBESSEL2RD(benchmark::State& state) {
  const sPoints& p = Points();
  double sum = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < kPoints; ++i) {
      double x, y;
      TransformBESSEL2RD(p.phi[i], p.lambda[i], &x, &y);
      sum += x + y;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void BM_ProjSterea(benchmark::State& state) { ProjReference(state, kSterea, false); }

BENCHMARK(BM_TransformETRS2RDNAP)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProjEtrsToRd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TransformBESSEL2RD)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProjSterea)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

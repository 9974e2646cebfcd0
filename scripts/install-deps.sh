#!/usr/bin/env bash
# Installs the Debian packages that Melvo needs to build, test and benchmark.
# Quick when everything is present: apt-get update runs only when something is missing.
#
# A fresh machine often runs another apt at start (unattended upgrades, the cloud set-up): then
# this script waits for the package manager's locks, up to MELVO_APT_WAIT seconds (600), instead
# of failing at once with "Could not get lock".
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev libexpat1-dev
  libboost-dev
  python3-ezdxf  # test oracle: the DXF colour index table
  liblapack-dev
  proj-bin
  proj-data  # test oracle and shift grids: BETA2007.gsb, ntf_r93.gsb, nzgd2kgrid0005.gsb, egm96_15.gtx
  gdal-bin  # test oracle: gdalinfo and gdallocationinfo read the RDNAPTRANS grids; ogrinfo reads S-57 cells
  gdal-data  # test oracle: the S-57 catalogues GDAL's S-57 reader types attribute values by
  zlib1g-dev  # ZIP-packed S-57 cells
  libproj-dev  # benchmark reference: PROJ's transformations of the same points
  libgdal-dev  # benchmark reference: GDAL's XYZ driver writing a grid's points
  proj-data  # test oracle: the NTv2 grids (BETA2007.gsb, ntf_r93.gsb, CHENYX06.gsb ...) the geo2 grids are checked on
  libtiff-dev libgeotiff-dev libpng-dev libjpeg-dev  # raster backgrounds: TIFF with GeoTIFF tags, PNG, JPEG
  libcgal-dev
  libdxflib-dev  # DXF drawings (Platform/cadio)
  libagg-dev  # Anti-Grain Geometry: the matrix bitmap renderers of FrameImageLib
  librecad-data  # test oracle only (GPL part library): DXF drawings read against ezdxf
  libcairo2-dev libpango1.0-dev fonts-dejavu-core fonts-liberation2
  locales  # the de_DE.UTF-8 locale of the tests that numbers in files do not follow the locale
  libwxgtk3.2-dev  # the windows (wxWidgets 3.2, GTK 3)
  xvfb xauth       # window tests run in a virtual X server (xvfb-run)
  libosmesa6-dev libgl1-mesa-dri  # the 3-D engine's tests and benchmarks render off-screen (OSMesa)
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Generated once; the tests that need it skip with a message without it.
generate_test_locale() {
  if locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then return 0; fi
  echo "install-deps: generating the de_DE.UTF-8 locale"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  generate_test_locale
  exit 0
fi

wait_seconds=${MELVO_APT_WAIT:-600}
export DEBIAN_FRONTEND=noninteractive

# Runs apt-get with its arguments. apt-get waits for the dpkg lock by itself (DPkg::Lock::Timeout);
# the package lists' lock (apt-get update) and the download folder's lock it does not wait for,
# so a run that fails on a lock is started again every few seconds until the time is up. Messages
# in English, so the lock failure is recognised whatever the user's language.
lock_failure="Could not get lock|Unable to lock|Unable to acquire the dpkg frontend lock"
apt_get() {
  local log status waited=0
  log=$(mktemp)
  while :; do
    set +e
    LC_ALL=C LANGUAGE=C $SUDO apt-get -o DPkg::Lock::Timeout="$wait_seconds" "$@" 2>&1 | tee "$log" |
      grep --line-buffered -vE "$lock_failure"
    status=${PIPESTATUS[0]}
    set -e
    if [ "$status" -eq 0 ] || ! grep -qE "$lock_failure" "$log"; then
      rm -f "$log"
      return "$status"
    fi
    if [ "$waited" -ge "$wait_seconds" ]; then
      grep -E "$lock_failure" "$log" >&2
      echo "install-deps: the package manager is still busy after ${wait_seconds} s; run 'make' again later" >&2
      rm -f "$log"
      return "$status"
    fi
    if [ "$waited" -eq 0 ]; then
      echo "install-deps: another package manager is running; waiting up to ${wait_seconds} s for it to finish"
    fi
    sleep 5
    waited=$((waited + 5))
  done
}

echo "install-deps: installing ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
generate_test_locale

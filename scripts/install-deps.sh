#!/usr/bin/env bash
# Installs the Debian packages that Melvo needs to build, test and benchmark.
# Quick when everything is present: apt-get update runs only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev libexpat1-dev
  libboost-dev
  python3-ezdxf  # test oracle: the DXF colour index table
  liblapack-dev
  proj-bin
  libcgal-dev
  libwxgtk3.2-dev  # the windows (wxWidgets 3.2, GTK 3)
  xvfb xauth       # window tests run in a virtual X server (xvfb-run)
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

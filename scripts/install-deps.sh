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
  locales  # the de_DE.UTF-8 locale of the tests that numbers in files do not follow the locale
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

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
generate_test_locale

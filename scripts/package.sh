#!/usr/bin/env bash
# Builds the Debian package, shows its control fields and checks that the unpacked package serves a
# plain C host and runs korvi-host. When scripts/ngspice.sh has prepared the ngspice source tree the
# package is built from its build (build/ngspice) and carries the code models too, checked by running
# an example through ngspice from another folder with the one .spiceinit line README gives; else it
# is built from the release build without them. The package lands in that build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
if [ -f build/ngspice-src/tree/debian/changelog ] && [ -x build/ngspice-src/cmpp/cmpp ]; then
  build=build/ngspice
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVI_NGSPICE=ON -DKORVI_BUILD_TESTS=OFF \
    -DKORVI_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$jobs"
else
  build=build/release
  echo "no prepared ngspice tree (scripts/ngspice.sh): the package carries no code models"
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$jobs"
fi
(cd "$build" && rm -f ./*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$build"/*.deb)
dpkg-deb --field "$deb" Package Version Depends Recommends
bash tests/install/check_install.sh --deb "$deb" "$build" "$(pwd)" cc "" ""
if [ "$build" = build/ngspice ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  dpkg-deb -x "$deb" "$work/root"
  cm=$(find "$work/root" -name korvi.cm)
  [ -n "$cm" ] || { echo "the package holds no korvi.cm" >&2; exit 1; }
  mkdir -p "$work/home" "$work/elsewhere"
  echo "codemodel $cm" > "$work/home/.spiceinit"
  example=$(pwd)/examples/ngspice/qpsk_rc.cir
  (cd "$work/elsewhere" && HOME="$work/home" ngspice -b "$example" > run.log 2>&1) ||
    { cat "$work/elsewhere/run.log" >&2; echo "ngspice with the packaged korvi.cm failed" >&2; exit 1; }
  if grep -q "Message: error" "$work/elsewhere/run.log"; then
    echo "the packaged korvi.cm reported an error" >&2
    exit 1
  fi
  echo "packaged code models: ${cm#"$work/root"} ran qpsk_rc from another folder"
fi
echo "package: $deb"

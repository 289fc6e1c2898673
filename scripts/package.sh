#!/usr/bin/env bash
# Builds the Debian package from the release build, shows its control fields and checks that the
# unpacked package serves a plain C host and runs korvi-host. The package lands in build/release/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
(cd build/release && rm -f ./*.deb && cpack -G DEB >/dev/null)
deb=$(ls build/release/*.deb)
dpkg-deb --field "$deb" Package Version Depends Recommends
bash tests/install/check_install.sh --deb "$deb" build/release "$(pwd)" cc "" ""
echo "package: $deb"

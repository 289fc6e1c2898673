#!/usr/bin/env bash
# Installs the build into a temporary prefix (or unpacks its Debian package there), moves the prefix,
# builds a plain C host against it through find_package and through pkg-config, runs both, then runs the
# installed korvi-host with figures.
# Usage: check_install.sh [--deb PACKAGE] BUILD_DIR SOURCE_DIR C_COMPILER "C_FLAGS" "LINKER_FLAGS"
set -euo pipefail
package=
if [ "$1" = --deb ]; then package=$2; shift 2; fi
build=$1 source=$2 cc=$3 cflags=$4 ldflags=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -n "$package" ]; then
  dpkg-deb -x "$package" "$work/root"
  mv "$work/root/usr" "$work/prefix"
else
  cmake --install "$build" --prefix "$work/staged" >/dev/null
  mv "$work/staged" "$work/prefix"
fi
prefix=$work/prefix
expected=$(printf '%s\n' cpm_iq_source psk_iq_source qam_iq_source svpwm)

cmake -S "$source/tests/install/list_models" -B "$work/cmake_host" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$work/cmake_host" >/dev/null
[ "$("$work/cmake_host/list_models")" = "$expected" ] || { echo "find_package host lists the wrong models" >&2; exit 1; }

export PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name korvi_models.pc)")
libdir=$(pkg-config --variable=libdir korvi_models)
# shellcheck disable=SC2046,SC2086  # the flags are word lists
"$cc" -std=c99 -Wall -Wextra -Werror $cflags "$source/tests/install/list_models/list_models.c" \
  $(pkg-config --cflags --libs korvi_models) -Wl,-rpath,"$libdir" $ldflags -o "$work/pkg_config_host"
[ "$("$work/pkg_config_host")" = "$expected" ] || { echo "pkg-config host lists the wrong models" >&2; exit 1; }

"$prefix/bin/korvi-host" "$source/examples/psk_iq_source.cir" --quiet --plot --out "$work/run"
ls "$work/run"/*_iq.png >/dev/null || { echo "the installed korvi-host drew no figure" >&2; exit 1; }

# The Python package lies in the prefix's Debian layout and finds the library beside it, with no
# environment variable to help it.
python_dir=$(find "$prefix" -type d -path '*/python3/dist-packages' | head -1)
[ -n "$python_dir" ] && [ -f "$python_dir/korvi_models/__init__.py" ] ||
  { echo "the Python package is not in lib/python3/dist-packages" >&2; exit 1; }
[ -f "$prefix/share/gnuradio/grc/blocks/korvi_models_iq_source.block.yml" ] ||
  { echo "the GRC block definition is not installed" >&2; exit 1; }
# /usr/bin/python3 carries no sanitizer runtime, so a sanitizer build's library cannot be loaded into
# it; the Python tests of such builds preload the runtime themselves.
if [ -n "${KORVI_INSTALL_SKIP_PYTHON:-}" ]; then
  echo "the installed Python package is not loaded: $KORVI_INSTALL_SKIP_PYTHON"
  exit 0
fi
(cd "$work" && env -u KORVI_MODELS_LIBRARY PYTHONPATH="$python_dir" /usr/bin/python3 -c '
import sys, korvi_models, korvi_models._library as lib
found = lib.load().path
assert found.startswith(sys.argv[1]), found
assert korvi_models.models() == ["cpm_iq_source", "psk_iq_source", "qam_iq_source", "svpwm"]
assert len(korvi_models.iq_waveform("psk_iq_source", M=4, seed=1, symbols=8)) == 80
assert korvi_models.parameters("svpwm")[1].unit == "Hz"  # libkorvi_client.so beside the library
' "$(cd "$prefix" && pwd -P)") || { echo "the installed Python package does not work" >&2; exit 1; }

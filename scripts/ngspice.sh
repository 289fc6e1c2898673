#!/usr/bin/env bash
# Builds the ngspice code models (korvi.cm) and runs their tests. On a fresh Debian machine it
# first prepares what the binary packages lack: the ngspice source package (code-model headers,
# dlmain.c, dstring.c) and cmpp built from it, under build/ngspice-src. As root it installs the
# packages it needs and enables deb-src in the apt sources; otherwise it names what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh

needed=(ngspice flex bison dpkg-dev binutils)
missing=()
for p in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing Debian packages (install them as root): ${missing[*]}" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

version=$(dpkg-query -W -f='${Version}' ngspice)
src=$root/build/ngspice-src
tree=$src/tree
cmpp=$src/cmpp/cmpp
if [ ! -f "$tree/debian/changelog" ] || ! head -1 "$tree/debian/changelog" | grep -qF "($version)"; then
  if ! apt-get source --print-uris ngspice="$version" 2>/dev/null | grep -q "\.dsc"; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "enable deb-src in the apt sources (as root) to fetch the ngspice source" >&2
      exit 1
    fi
    # Every deb822 entry that serves binary packages serves their sources too.
    found=0
    for sources in /etc/apt/sources.list.d/*.sources; do
      [ -f "$sources" ] || continue
      found=1
      sed -i -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb deb-src/' "$sources"
    done
    if [ $found -eq 0 ]; then
      echo "no deb822 apt sources file (/etc/apt/sources.list.d/*.sources) to enable deb-src in" >&2
      exit 1
    fi
    apt-get update -qq
  fi
  rm -rf "$src"
  mkdir -p "$src"
  (cd "$src" && apt-get source -qq ngspice="$version" 2>&1 | grep -v "unsandboxed" || true)
  extracted=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'ngspice-*' | head -1)
  [ -n "$extracted" ] || { echo "apt-get source ngspice=$version gave no source tree" >&2; exit 1; }
  ln -sfn "$(basename "$extracted")" "$tree"
fi

if [ ! -x "$cmpp" ] || [ "$cmpp" -ot "$tree/debian/changelog" ]; then
  cmpp_src=$tree/src/xspice/cmpp
  mkdir -p "$src/cmpp"
  (cd "$src/cmpp" &&
    bison -d -o ifs_yacc.c "$cmpp_src/ifs_yacc.y" 2>/dev/null &&
    bison -d -o mod_yacc.c "$cmpp_src/mod_yacc.y" 2>/dev/null &&
    flex -o ifs_lex.c "$cmpp_src/ifs_lex.l" &&
    flex -o mod_lex.c "$cmpp_src/mod_lex.l" &&
    cc -O1 -w -I. -I"$cmpp_src" -o cmpp "$cmpp_src"/{main,file_buffer,pp_ifs,pp_lst,pp_mod,read_ifs,writ_ifs,util}.c \
      ifs_lex.c ifs_yacc.c mod_lex.c mod_yacc.c)
fi

cmake -S . -B build/ngspice -DCMAKE_BUILD_TYPE=Release -DKORVI_NGSPICE=ON -DKORVI_BUILD_TESTS=OFF \
  -DKORVI_BUILD_BENCH=OFF >/dev/null
jobs=$(nproc)
if [ "$jobs" -gt 6 ]; then jobs=6; fi  # the machine may be shared
cmake --build build/ngspice -j "$jobs"
ctest --test-dir build/ngspice --output-on-failure -V

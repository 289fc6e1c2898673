#!/usr/bin/env bash
# Installs the Debian packages a fresh machine lacks. Run as root it uses apt-get; otherwise it
# only reports what is missing.
set -euo pipefail
needed=(g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev libboost-dev libsleef-dev pkg-config
        nlohmann-json3-dev python3-numpy python3-scipy python3-matplotlib python3-pytest dpkg-dev abigail-tools
        clang-14 clang-format-14 libfuzzer-14-dev libclang-rt-14-dev libomp-14-dev git)
missing=()
for p in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "missing Debian packages (install them as root): ${missing[*]}" >&2
  exit 1
fi

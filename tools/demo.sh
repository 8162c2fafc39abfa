#!/usr/bin/env bash
# Builds the configurator (with the C++ runtime linked in, as a Release build
# has it) and starts it on the demo data directory ./demo; sample GAME.DAT
# and ITEMS.DAT are put there on the first run.
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
for pkg in cmake ninja-build g++ libansilove-dev libtomlplusplus-dev libpng-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi
  $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK2_STATIC_RUNTIME=ON \
  -DK2_TESTS=OFF -DK2_BENCH=OFF >/dev/null
cmake --build build-demo --target k2cfg make_demo_data
build-demo/tools/make_demo_data demo
# Started in the demo directory, as a sysop starts it in the game's.
cd demo
exec ../build-demo/k2cfg .

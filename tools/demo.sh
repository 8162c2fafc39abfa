#!/usr/bin/env bash
# Builds the configurator and starts it on the demo data directory ./demo:
# the data directory is the program's own, so the binary is linked there.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target k2cfg
mkdir -p demo
ln -sf "$PWD/build/k2cfg" demo/k2cfg
exec demo/k2cfg

#!/usr/bin/env bash
# Builds the whole suite and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
tools/build.sh release -DSUITE_DEBUG_INFO=OFF
cd build/release
ctest -j"$(nproc)" --output-on-failure --timeout 300

#!/usr/bin/env bash
# Builds the whole suite and runs every test. CMAKE_BUILD_PARALLEL_LEVEL
# limits the compile jobs, CTEST_PARALLEL_LEVEL the tests run at once
# (by default both use every processor).
#
# build/release is configured exactly as tools/main.sh configures it, so
# that switching between the two rebuilds nothing already built. It leaves
# out debugging information, which compiles and links a good deal faster;
# a build with it belongs in a folder of its own
# (tools/build.sh debuginfo -DSUITE_DEBUG_INFO=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
tools/build.sh release -DSUITE_DEBUG_INFO=OFF
cd build/release
ctest -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}" --output-on-failure --timeout 300

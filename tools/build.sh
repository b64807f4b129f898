#!/usr/bin/env bash
# Configures and builds the suite in build/<name> (default: build/release).
# Usage: tools/build.sh [name] [extra cmake arguments...]
# SUITE_BUILD_TARGETS (a list separated by blanks) builds only those
# targets and what they need; without it everything is built.
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:-release}"; shift || true

# ccache keys on relative paths, so that a fresh clone in another folder
# reuses what an earlier build compiled.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
# The header-time checks stay on: a header saved while a build runs (or
# another work tree building at the same time) must never let the cache
# serve an object compiled against other header text.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"

cmake -S . -B "build/$name" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > "build-$name.cmake.log" 2>&1 \
  || { cat "build-$name.cmake.log"; exit 1; }
# What the configure left out on purpose (SUITE_ONLY), if anything.
grep '^-- SUITE_ONLY leaves out' "build-$name.cmake.log" | sed 's/^-- //' || true
rm -f "build-$name.cmake.log"
targets=()
for t in ${SUITE_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "build/$name" "${targets[@]}" -- -k 0

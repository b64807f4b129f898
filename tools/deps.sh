#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build and test, when any
# of them is missing. Safe to run again: it does nothing once all are there.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev
  libshp-dev
  fonts-liberation
  fonts-liberation2
  locales
  clang clang-format
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
updated=""
update_once() {
  if [ -z "$updated" ]; then
    $sudo apt-get update -qq
    updated=1
  fi
}
# Each pipeline reads its input to the end: under pipefail a step that
# stopped early ("grep -q", "head") would fail the writer before it by SIGPIPE.
installed() { [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)" = "install ok installed" ]; }
install_missing() {
  local missing=() p
  for p in "$@"; do
    installed "$p" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    update_once
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

install_missing "${packages[@]}"

# The runtime libraries (sanitizers, libFuzzer) of the clang just installed,
# whichever its version: libclang-rt-<major>-dev where the release packs
# them apart (Debian 12 on), else they come with libclang-common-<major>-dev.
major="$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | sed -n '1p')"
if [ -z "$major" ]; then
  echo "tools/deps.sh: cannot tell the version of the installed clang" >&2
  exit 1
fi
runtime="libclang-rt-$major-dev"
if ! installed "$runtime"; then
  if ! apt-cache show "$runtime" > /dev/null 2>&1; then
    update_once
  fi
  if ! apt-cache show "$runtime" > /dev/null 2>&1; then
    runtime="libclang-common-$major-dev"
  fi
  install_missing "$runtime"
fi

#!/usr/bin/env bash
# Builds the batch program with what its runs need (the sample species
# database, the default curve mappings) and runs it without a window over
# the sample stands, writing yield tables to out/.
#
# build/release is configured exactly as tools/test.sh configures it, so
# that switching between the two rebuilds nothing already built.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
SUITE_BUILD_TARGETS=bgrova tools/build.sh release -DSUITE_DEBUG_INFO=OFF
bin="$PWD/build/release/bin"
if [ ! -x "$bin/bgrova" ]; then
  echo "The batch program is not built yet: no yield tables were written."
  exit 1
fi
mkdir -p out
# The sample stands hold some bad lines on purpose, so the runs end with
# status 1 (ran, with messages in the error file); 2 means a run could not run.
run() { local s=0; "$bin/bgrova" "$@" || s=$?; [ "$s" -le 1 ] || { echo "bgrova could not run: $*"; exit "$s"; }; }
run data/stands/sample.gvx /NO_UI
run data/stands/stands.dat out/timber.out data/stands/stands.fmt data/stands /QTS /E /NO_UI
run data/stands/stands.dat out/custom.out data/stands/stands_custom.fmt data/stands /E /NO_UI
echo "Yield tables written to $PWD/out:"
echo "  Standard BatchGROVA: $PWD/out/standard.out  (errors: $PWD/out/standard.err)"
echo "  Timber Supply:       $PWD/out/timber.out  (errors: $PWD/out/timber.err)"
echo "  Custom:              $PWD/out/custom.out  (errors: $PWD/out/custom.err)"

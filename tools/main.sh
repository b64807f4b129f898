#!/usr/bin/env bash
# Builds the suite and runs the batch program without a window over the
# sample stands, writing yield tables to out/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
tools/build.sh release
bin="$PWD/build/release/bin"
if [ ! -x "$bin/bgrova" ]; then
  echo "The batch program is not built yet: the suite was built, but no yield tables were written."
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

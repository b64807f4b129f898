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
"$bin/bgrova" "$PWD/data/stands/sample.gvx" /NO_UI
echo "Yield tables written to $PWD/out"

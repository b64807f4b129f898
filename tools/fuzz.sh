#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang and libFuzzer in build/fuzz and
# runs them on their seed corpus.
#
#   tools/fuzz.sh [target...]        each target for FUZZ_SECONDS (default 5)
#                                    seconds: the CI's check that they build
#                                    and that no regression shows
#   tools/fuzz.sh long [target...]   the longer run: each target until a
#                                    million executions or ten minutes,
#                                    three at a time (FUZZ_LONG_RUNS and
#                                    FUZZ_LONG_SECONDS change the bounds);
#                                    the figures go to build/fuzz/long-run.md
#
# Inputs that fail are kept in build/fuzz/findings/<target>/; replay one
# with build/fuzz/bin/<target> <file>. The script ends with status 1 when
# any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=smoke
if [ "${1:-}" = long ]; then mode=long; shift; fi
tools/deps.sh

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
# The header-time checks stay on: a header saved while a build runs (or
# another work tree building at the same time) must never let the cache
# serve an object compiled against other header text.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"

# Only the components the readers live in (and what they link); the
# configure names the window components it leaves out.
components="platform/text;platform/fileio;platform/morv;platform/units;shared/records;platform/inifile;platform/specbase;platform/vexlor;platform/dwb;platform/custom"
components+=";platform/dde;platform/chartlink;platform/appkit;platform/forms;engine;economics;chartix;bgrova;wingrova;planner"
components+=";tools;fuzz"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_DEBUG_INFO=ON \
  -DSUITE_FUZZ=ON -DSUITE_TESTS=OFF "-DSUITE_ONLY=$components" > build-fuzz.cmake.log 2>&1 \
  || { cat build-fuzz.cmake.log; exit 1; }
# What the component list leaves out, and what goes with it.
grep '^-- SUITE_ONLY leaves out' build-fuzz.cmake.log | sed 's/^-- //' || true
rm -f build-fuzz.cmake.log
cmake --build build/fuzz --target fuzz_all

bin="$PWD/build/fuzz/bin"
all=(fuzz_batch_file fuzz_format_file fuzz_input_line fuzz_mapping_files fuzz_project_file
     fuzz_settings_file fuzz_species_db fuzz_plot_file fuzz_plot_packets fuzz_planner_project
     fuzz_planner_refdata fuzz_yield_import fuzz_bgrova_preferences fuzz_morv_batch fuzz_planner_settings
     fuzz_wingrova_preferences fuzz_vexlor_defaults)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

corpus="$PWD/build/fuzz/corpus"
mkdir -p "$corpus"
"$bin/fuzz_seeds" "$corpus"

# run <target> <log> <libFuzzer options...>
run() {
  local t="$1" log="$2"; shift 2
  local findings="$PWD/build/fuzz/findings/$t"
  mkdir -p "$findings" "$corpus/$t"
  (cd "$findings" && "$bin/$t" "$corpus/$t" -artifact_prefix="$findings/" -print_final_stats=1 \
     -rss_limit_mb=2048 -timeout=30 "$@" > "$log" 2>&1)
}

failed=0
if [ "$mode" = smoke ]; then
  seconds="${FUZZ_SECONDS:-5}"
  for t in "${targets[@]}"; do
    log="$PWD/build/fuzz/$t.log"
    if run "$t" "$log" -max_total_time="$seconds"; then
      echo "$t: $(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}') runs, clean"
    else
      echo "$t: FOUND A FAULT (see $log and build/fuzz/findings/$t/)"
      tail -n 30 "$log"
      failed=1
    fi
  done
  exit "$failed"
fi

# Long run: three at a time.
report="build/fuzz/long-run.md"
pids=(); names=(); starts=()
summarise() {
  local t="$1" status="$2" start="$3" log="$PWD/build/fuzz/$1.long.log"
  local runs secs findings
  runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  secs=$(( $(date +%s) - start ))
  findings=$([ "$status" -eq 0 ] && echo none || echo "see build/fuzz/findings/$t/")
  echo "| $t | ${runs:-?} | ${secs} s | $findings |" >> "$report"
  echo "$t: ${runs:-?} runs in ${secs} s, findings: $findings"
  [ "$status" -eq 0 ] || failed=1
}
echo "| target | executions | time | findings |" > "$report"
echo "|---|---|---|---|" >> "$report"
for t in "${targets[@]}"; do
  while [ ${#pids[@]} -ge 3 ]; do
    for i in "${!pids[@]}"; do
      if ! kill -0 "${pids[$i]}" 2>/dev/null; then
        status=0; wait "${pids[$i]}" || status=$?
        summarise "${names[$i]}" "$status" "${starts[$i]}"
        unset 'pids[i]' 'names[i]' 'starts[i]'
      fi
    done
    pids=("${pids[@]}"); names=("${names[@]}"); starts=("${starts[@]}")
    sleep 2
  done
  run "$t" "$PWD/build/fuzz/$t.long.log" -runs="${FUZZ_LONG_RUNS:-1000000}" \
    -max_total_time="${FUZZ_LONG_SECONDS:-600}" &
  pids+=($!); names+=("$t"); starts+=("$(date +%s)")
done
for i in "${!pids[@]}"; do
  status=0; wait "${pids[$i]}" || status=$?
  summarise "${names[$i]}" "$status" "${starts[$i]}"
done
echo "Table: $report"
exit "$failed"

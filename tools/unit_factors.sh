#!/usr/bin/env bash
# Refuses a unit factor written out anywhere but platform/units/units.h.
#
#   tools/unit_factors.sh [source folder]     (CTest runs it as unit_factors)
#
# Every conversion between metric and imperial units goes through the
# named factors of platform/units, so that the windows, the tables and the
# planner show one figure for one value. A C++ source of the suite outside
# platform/units that writes one of the factors' values as a number (3.28,
# 2.471, 0.3937, 35.32, 10.764, 0.404686 and the float forms of their
# quotients), multiplies or divides by the kilometre's 0.6 mile, or picks a
# factor with "metric ? 1.0 : ..." is named with its line, and the check
# fails. Test sources may write the numbers (a hand calculation shows
# them), and comments may.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

factor='(^|[^0-9.])(3\.28|2\.471|0\.3937|35\.32|10\.764|0\.404686|0\.4046944|0\.02831257|4\.356131|14\.293808)'
mile='[*/] *0\.6f?([^0-9.]|$)'
choice='metric_?(\(\))? *\? *1\.0?f? *:'

found=$(find . \( -path ./build -o -path ./.git -o -path ./platform/units -o -name tests -o -path ./cmake/layer_cases \) -prune \
          -o -type f \( -name '*.h' -o -name '*.cpp' \) -print0 \
  | sort -z \
  | xargs -0 -r awk -v factor="$factor" -v mile="$mile" -v choice="$choice" '
      { code = $0; sub(/\/\/.*$/, "", code) }
      code ~ factor || code ~ mile || code ~ choice {
        line = $0; sub(/^[ \t]+/, "", line)
        printf "  %s:%d: %s\n", substr(FILENAME, 3), FNR, line
      }')
if [ -n "$found" ]; then
  echo "These lines write a unit factor outside platform/units/units.h (use its named factors):"
  echo "$found"
  exit 1
fi
echo "every unit factor comes from platform/units/units.h"

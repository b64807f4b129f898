#!/usr/bin/env bash
# Pipelines whose later step stops reading early: each is caught.
set -euo pipefail
first=$(sort names | head -1)  # caught
first=$(sort names | head -n 1)  # caught
sort names | command head -c 10  # caught
grep -r x . | grep -q y  # caught
grep -r x . | grep -qE 'y|z'  # caught
grep -r x . | grep --quiet y  # caught
grep -r x . | grep -m 1 y  # caught
grep -r x . | grep --max-count=1 y  # caught
find . -name '*.h' | xargs grep -n x | egrep -l y  # caught
sort names | sed 1q  # caught
sort names | sed -n '/x/{p;q}'  # caught
sort names | sed '2Q'  # caught
sort names | awk 'NR == 1 { print; exit }'  # caught
place=$(grep -rn x . | sort | head -1 | sed 's/:.*//')  # caught
file=$(find . -name '*.cpp' ! -path '*/tests/*' \
  | sort | head -1)  # caught
sort names |
  head -1  # caught
sort names | \
  grep -q x  # caught

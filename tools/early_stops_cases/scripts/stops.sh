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
grep -r x . | grep -Eq y  # caught
grep -r x . | grep -Em1 y  # caught
first=$(sort names | sed 1q)  # caught
first=`sort names | sed 1q`  # caught
first=`sort names | head -1`  # caught
sort names | read -r first  # caught
sort names | { read -r first; echo "$first"; }  # caught
sort names | while read -r name; do [ "$name" = x ] && break; done  # caught
sort names | while read -r name; do  # caught
  if [ "$name" = x ]; then
    break
  fi
done
sort names | perl -ne 'print; last'  # caught
sort names | cmp -s - names  # caught
sort names | timeout 5 head -1  # caught
sort names | timeout -k 1 5s grep -q x  # caught
sort names | nice -n 5 sed 2q  # caught
n=${#names[@]}; sort names | head -1  # caught
sort names | head -1  # early-stop: short  # caught

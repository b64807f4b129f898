#!/usr/bin/env bash
# Pipelines that read their input to the end, and steps that stop early
# where nothing writes into them: none is caught.
set -euo pipefail
first=$(sort names | sed -n '1p')
count=$(grep -r x . | grep -c y)
grep -r x . | grep -E 'quit|q' > /dev/null
sort names | awk 'NR == 1 { first = $0 } END { print first }'
sort names | sed 's/q/Q/'
head -1 names
grep -q x names
grep -qE x <<< "$text"
[ -n "$a" ] || head -1 names
true || grep -q x names
# sort names | head -1
echo 'a | head -1'  # a bar inside single quotes is no pipe
sort names | uniq | wc -l
sort names | head -1  # early-stop: nothing but the fault shown here
sort names | while read -r name; do echo "$name"; done
sort names | while read -r name; do
  for part in $name; do
    [ "$part" = x ] && break
  done
done
sort names | perl -ne 'print if $. == 1'
sort names | timeout 5 cat
sort names | { read -r first; cat > /dev/null; }
cmp -s names other
echo 'grep -q x | head' # a#b | head -1 in a comment

#!/usr/bin/env bash
# The checks' planted cases can fail: each check of tools/ is run in its
# --cases mode on copies of its planted tree, and must fail on both of
#   - a copy with the mark taken off one planted line ("// caught", a
#     census class's "// unwalked", a line of include_circles' "expected"):
#     the check now finds a line that is not planted;
#   - a copy with one more mark, on a line nothing should find (a comment;
#     a census class holding no box; a circle that is not there): the
#     check now misses a planted line;
# and pass on the copy as it stands. A check whose shared ending step
# (tools/check_common.sh end_planted_cases, report_planted_differences)
# let a difference through with status 0 would pass its own cases whatever
# it missed; this fails instead, naming the check and the copy.
#
#   tools/check_cases_fail.sh   (CTest's check_cases_fail)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tools/check_common.sh
. "$here/check_common.sh"
failures=0
unrun=0

# The first planted line of the tree in the current folder whose only
# comment is the mark (the comment's opening given, "//" or "#"):
# "file<TAB>line".
first_marked_line() {
  local mark="$1" opening="$2"
  grep -rnE --exclude-dir=tests -- "^[^/#]*$opening $mark\$" . | sort | first_line \
    | sed -E 's/^\.\/([^:]+):([0-9]+):.*/\1\t\2/'
}

# Takes the mark off one planted line of the copy in the current folder.
unmark() {
  local check="$1" place file line mark=caught opening=//
  if [ "$check" = include_circles ]; then
    sed -i '1d' expected
    return
  fi
  [ "$check" = dialog_census ] && mark=unwalked
  [ "$check" = early_stops ] && opening='#'
  place=$(first_marked_line "$mark" "$opening")
  [ -n "$place" ] || { echo "no planted line marked \"$opening $mark\""; return 1; }
  file=${place%%$'\t'*}
  line=${place##*$'\t'}
  sed -i -E "${line}s@ *$opening $mark\$@@" "$file"
}

# Marks one more line of the copy in the current folder, one its check
# passes.
mark_passing() {
  local check="$1" file
  case "$check" in
    include_circles)
      echo "app/model/a.h:3 -> app/model/none.h:2 -> app/model/a.h" >> expected
      ;;
    early_stops)
      file=$(find . -name '*.sh' | sort | first_line)
      echo "# a comment, nothing for the check to find  # caught" >> "$file"
      ;;
    dialog_census)
      file=$(find . -name '*.h' ! -path '*/tests/*' | sort | first_line)
      printf '%s\n' "class PlantedWithoutBox : public appkit::Dialog {  // unwalked" "};" >> "$file"
      ;;
    *)
      file=$(find . -type f \( -name '*.cpp' -o -name '*.cpp.in' \) ! -path '*/tests/*' ! -path '*/bench/*' \
        | sort | first_line)
      echo "// a comment, nothing for the check to find  // caught" >> "$file"
      ;;
  esac
}

# Runs the check on its planted copy; says whether it ended as expected.
run_case() {
  local check="$1" copy="$2" want="$3" title="$4" out rc=0
  out=$(bash "$here/$check.sh" --cases "$copy" 2>&1) || rc=$?
  if [ "$want" = pass ]; then
    [ "$rc" = 0 ] && return 0
    printf '%s: its planted tree as it stands fails (status %s):\n%s\n' "$check" "$rc" "$out"
    return 1
  fi
  if [ "$rc" = 1 ] && grep -qE -- "$title" <<< "$out" && ! grep -qE '^the [0-9]+ ' <<< "$out"; then return 0; fi
  printf '%s: %s, and the check ended with status %s, saying:\n%s\n' "$check" "$want" "$rc" "$out"
  return 1
}

# Every check of tools/ with planted cases: each script that has a --cases
# mode and the folder of its cases beside it.
checks_with_cases() {
  local script check
  for script in "$here"/*.sh; do
    check=$(basename "$script" .sh)
    if grep -qE -- '^ *--cases\)' "$script" && [ -d "$here/${check}_cases" ]; then echo "$check"; fi
  done
}

ran=()
for check in $(checks_with_cases); do
  ran+=("$check")
  cases="$here/${check}_cases"
  for variant in as_planted unmarked marked; do
    copy="$work/$check-$variant"
    mkdir -p "$copy"
    cp -R "$cases/." "$copy"
    case "$variant" in
      as_planted)
        run_case "$check" "$copy" pass "" || failures=$((failures + 1))
        ;;
      unmarked)
        (cd "$copy" && unmark "$check")
        run_case "$check" "$copy" "a planted line's mark taken off" 'not planted:$' || failures=$((failures + 1))
        ;;
      marked)
        (cd "$copy" && mark_passing "$check")
        run_case "$check" "$copy" "a passing line marked as planted" '^planted.* and not (caught|named):$' \
          || failures=$((failures + 1))
        ;;
    esac
  done
done

# A check left out of the run above would pass with nothing tried: each
# script with a --cases mode, and each planted folder, must have run.
for script in "$here"/*.sh; do
  check=$(basename "$script" .sh)
  grep -qE -- '^ *--cases\)' "$script" || [ -d "$here/${check}_cases" ] || continue
  case " ${ran[*]} " in
    *" $check "*) ;;
    *)
      echo "$check: has planted cases and was not run (its script and tools/${check}_cases go together)"
      unrun=$((unrun + 1))
      ;;
  esac
done

if [ "$failures" != 0 ]; then
  echo "$failures planted trees did not end as they must (changed by one mark, failing their check; as they stand, passing it)"
fi
if [ "$unrun" != 0 ]; then
  echo "$unrun checks with planted cases were not run"
fi
if [ "$failures" != 0 ] || [ "$unrun" != 0 ]; then exit 1; fi
echo "every check fails on its planted tree with one mark taken off or one added, and passes on it as it stands"

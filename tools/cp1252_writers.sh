#!/usr/bin/env bash
# Refuses a silent Windows-1252 conversion of a text anywhere but where the
# line says why no character can be lost.
#
#   tools/cp1252_writers.sh [source folder]   the tree (CTest runs it as
#                                             cp1252_writers)
#   tools/cp1252_writers.sh --cases FOLDER    the check's own planted tree
#                                             (CTest's cp1252_writers_cases)
#
# Texts in the suite's files and packets are Windows-1252. A text the user
# typed goes in through appkit's cp1252FromTyped (or a dialog's
# acceptedCp1252, or the planner's fileTextFromTyped), which refuses a
# character the code page cannot hold with its reason. appkit::utf8ToCp1252
# (and the planner's cp1252FromUtf8 over it) turns such a character into
# "?" without a word. A C++ source of the suite is named with its line,
# and the check fails, where its code (not a comment, not a string) calls
# utf8ToCp1252 or cp1252FromUtf8, unless a comment on the same line gives
# the reason after "cp1252:": what the text is and why it holds only
# characters of the code page, or why a "?" is what the reader should see
# (three words or more: "// cp1252: list entry shown from file bytes").
# The definitions in platform/appkit/aktext.cpp and
# planner/workspace/bkf_types.cpp, tests and the planted tree are not
# scanned.
#
# In --cases mode the folder is scanned as a tree, and a line must be
# named exactly when it ends with the comment "// caught".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tools/check_common.sh
source "$here/check_common.sh"

read -r -d '' scanner << 'AWK' || true
# Whether the code of a line converts to Windows-1252 the silent way.
function converts(code) {
  return code ~ /(^|[^A-Za-z0-9_])(utf8ToCp1252|cp1252FromUtf8)([^A-Za-z0-9_]|$)/
}

# A reason of three words or more after "cp1252:" in the line's comment.
function reasoned(text,    words) {
  if (!match(text, /cp1252:/)) return 0
  text = substr(text, RSTART + RLENGTH)
  gsub(/[^A-Za-z0-9' -]/, " ", text)
  return split(text, words, /[ \t]+/) - (text ~ /^[ \t]/) - (text ~ /[ \t]$/) >= 3
}

# A declaration of either ("std::string utf8ToCp1252(...);") is no call.
function declares(code) {
  return code ~ /^[ \t]*(std::)?string[ \t]+(utf8ToCp1252|cp1252FromUtf8)[ \t]*\(/
}

FNR == 1 { block = 0; raw = "" }
{
  code = code_of($0)
  if (converts(code) && !declares(code) && !reasoned(comment)) name_hit()
}
AWK
# The shared reading of a line's code goes first.
scanner="$(cat "$here/cpp_code.awk")"$'\n'"$scanner"

scan() {
  xargs -0 -r awk "$scanner"
}

sources() {
  cpp_tree_sources ! -path ./platform/appkit/aktext.cpp ! -path ./planner/workspace/bkf_types.cpp
}

case "${1:-}" in
  --cases)
    cd "$2"
    found=$(sources | scan | named_places)
    planted=$(sources | planted_places)
    status=0
    report_planted_differences "$found" "$planted" "planted and not caught:" "caught and not planted:"
    end_planted_cases "$planted" "planted conversions are caught and every other line passes"
    ;;
  *)
    cd "${1:-$here/..}"
    found=$(sources | scan)
    report_found "$found" "every silent Windows-1252 conversion says why it loses no character" \
      "These lines turn a text into Windows-1252 with \"?\" for a character the code page lacks; read a typed" \
      "text through cp1252FromTyped (acceptedCp1252), or give the reason after \"// cp1252:\":"
    ;;
esac

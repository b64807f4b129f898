#!/usr/bin/env bash
# Refuses a message that states a figure through printf's own rounding
# rather than through the one writer of the messages' figures
# (appkit::StatedFigure, appkit::StatedText; platform/appkit/aktext.h).
#
#   tools/stated_figures.sh [source folder]   the tree (CTest runs it as
#                                             stated_figures)
#   tools/stated_figures.sh --cases FOLDER    the check's own planted tree
#                                             (CTest's stated_figures_cases)
#
# A message states the figure the program used: "%.1f" of 100.05 written
# by cfmt reads "100.1", a figure the program never held, where
# StatedFigure writes "100.05". A C++ source of the suite is named with its
# line, and the check fails, where its code calls cfmt, vcfmt, snprintf,
# sprintf or asprintf with a format (its first text on the line after the
# call) that
#   - holds a fixed-point figure: "%f", "%.1f", "%6.2f", "%lf", "%-8.3F"
#     (the conversions StatedFigure writes; "%g" and "%e" are written as
#     they are by StatedText too);
#   - and reads as a message: with its conversions taken out, one of the
#     words of a message's sentence stands in it as a word (Error, Warning,
#     cannot, must, not, is, are, was, were, out of, range, bound(s),
#     exceeds, above, below, limit, allowed, invalid, too, exists, now).
# A table's column ("%6.1f", "Merch Vol %.1f+", "# Stems at Age %5.1f") is
# no message and keeps cfmt: the table's width and decimals are the
# table's. The writer itself (platform/appkit/aktext.cpp), tests and the
# planted trees of the checks are not scanned.
#
# In --cases mode the folder is scanned as a tree, and a line must be
# named exactly when it ends with the comment "// caught".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tools/check_common.sh
source "$here/check_common.sh"

read -r -d '' scanner << 'AWK' || true
# Whether a format's text, its conversions taken out, reads as a message.
function message_text(t) {
  gsub(/%[-+ #0]*[0-9*]*(\.[0-9*]*)?[hlLqjzt]*[A-Za-z%]/, " ", t)
  gsub(/\\[nrt]/, " ", t)
  return t ~ /(^|[^A-Za-z])(Error|Warning|error|warning|cannot|must|not|is|are|was|were|out of|range|bound|bounds|exceeds|above|below|limit|allowed|invalid|too|exists|now)([^A-Za-z]|$)/
}
# Whether a format holds a fixed-point figure.
function fixed_figure(f) {
  return f ~ /%[-+ #0]*[0-9*]*(\.[0-9*]*)?[lL]?[fF]/
}
{
  text = $0
  if (mode == "cases") sub(/[ \t]*\/\/[ \t]*caught[ \t]*$/, "", text)
  if (text ~ /^[ \t]*(\/\/|\*|\/\*)/) next
  rest = text
  while (match(rest, /(^|[^A-Za-z0-9_])(cfmt|vcfmt|snprintf|sprintf|asprintf)[ \t]*\(/)) {
    rest = substr(rest, RSTART + RLENGTH)
    if (!match(rest, /"([^"\\]|\\.)*"/)) break
    f = substr(rest, RSTART + 1, RLENGTH - 2)
    rest = substr(rest, RSTART + RLENGTH)
    # "%%" is a percent sign, no conversion.
    g = f; gsub(/%%/, "", g)
    if (fixed_figure(g) && message_text(g)) {
      name = FILENAME; sub(/^\.\//, "", name)
      sub(/^[ \t]+/, "", text)
      printf "  %s:%d: %s\n", name, FNR, text
      break
    }
  }
}
AWK

scan() {
  xargs -0 -r awk -v mode="$1" "$scanner"
}

# The C++ sources of a tree, but for the writer itself, tests and the
# planted trees of the tree's checks.
tree_sources() {
  cpp_tree_sources ! -path ./platform/appkit/aktext.cpp
}

case "${1:-}" in
  --cases)
    cd "$2"
    found=$(tree_sources | scan cases | named_places)
    planted=$(tree_sources | planted_places)
    status=0
    report_planted_differences "$found" "$planted" "planted and not caught:" "caught and not planted:"
    end_planted_cases "$planted" "planted messages are caught and every other line passes"
    ;;
  *)
    cd "${1:-$here/..}"
    found=$(tree_sources | scan tree)
    report_found "$found" "every message states its figures through StatedFigure or StatedText" \
      "These messages state a figure through printf's rounding (write them with appkit::StatedText," \
      "or the figure with appkit::StatedFigure; platform/appkit/aktext.h):"
    ;;
esac

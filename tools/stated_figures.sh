#!/usr/bin/env bash
# Refuses a message that states a figure through printf's own rounding
# rather than through the one writer of the messages' figures
# (appkit::StatedFigure, appkit::StatedText; platform/text/aktext.h).
#
#   tools/stated_figures.sh [source folder]   the tree (CTest runs it as
#                                             stated_figures)
#   tools/stated_figures.sh --cases FOLDER    the check's own planted tree
#                                             (CTest's stated_figures_cases)
#
# A message states the figure the program used: "%.1f" of 100.05 written
# by cfmt reads "100.1", a figure the program never held, where
# StatedFigure writes "100.05". A C++ source of the suite is named with its
# line, and the check fails, where
#   - its code calls cfmt, vcfmt, snprintf, sprintf, asprintf, printf or
#     fprintf with a format (the first argument that is a text: its string
#     literals joined, however the call is laid over lines, or the literal
#     a variable of the same file holds) that holds a fixed-point figure:
#     "%f", "%.1f", "%6.2f", "%lf", "%-8.3F" (the conversions StatedFigure
#     writes; "%g" and "%e" are written as they are by StatedText too), and
#     reads as a message;
#   - or Qt writes a figure in the fixed form (QString's arg(v, 0, 'f', 1),
#     QString::number(v, 'f', 1)) in a statement whose texts read as a
#     message.
# A text reads as a message where, with its conversions taken out, one of
# the words of a message's sentence stands in it as a word (Error, Warning,
# cannot, must, should, not, is, are, was, were, has, have, been, removed,
# lie(s), between, outside, out of, range, bound(s), exceed(s), above,
# below, limit, allowed, invalid, too, exists, now).
# A table's column ("%6.1f", "Merch Vol %.1f+", "# Stems at Age %5.1f") is
# no message and keeps cfmt: the table's width and decimals are the
# table's. The writer itself (platform/text/aktext.cpp), tests and the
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
  return t ~ /(^|[^A-Za-z])(Error|Warning|error|warning|cannot|must|should|not|is|are|was|were|has|have|been|removed|lie|lies|between|outside|out of|range|bound|bounds|exceed|exceeds|above|below|limit|allowed|invalid|too|exists|now)([^A-Za-z]|$)/
}
# Whether a format holds a fixed-point figure.
function fixed_figure(f) {
  gsub(/%%/, "", f)
  return f ~ /%[-+ #0]*[0-9*]*(\.[0-9*]*)?[lL]?[fF]/
}
# The tokens of a file, gathered line by line: kind (s: a string literal,
# its text between the quotes; c: a character literal; w: a word or a
# number; p: punctuation), text and line. Comments and preprocessor lines
# are left out.
function add(kind, text) { n++; kinds[n] = kind; texts[n] = text; lines[n] = FNR }
function tokenize(line,    i, len, c, d, k, rest) {
  len = length(line)
  i = 1
  if (!block && line ~ /^[ \t]*#/) return
  while (i <= len) {
    if (block) {
      k = index(substr(line, i), "*/")
      if (!k) return
      block = 0
      i += k + 1
      continue
    }
    c = substr(line, i, 1)
    d = substr(line, i + 1, 1)
    if (c == " " || c == "\t" || c == "\r") { i++; continue }
    if (c == "/" && d == "/") return
    if (c == "/" && d == "*") { block = 1; i += 2; continue }
    if (c == "\"" || c == "'") {
      k = i + 1
      while (k <= len && substr(line, k, 1) != c) k += (substr(line, k, 1) == "\\") ? 2 : 1
      add(c == "\"" ? "s" : "c", substr(line, i + 1, k - i - 1))
      i = k + 1
      continue
    }
    rest = substr(line, i)
    if (match(rest, /^[A-Za-z0-9_.]+/) && c != ".") {
      # A word; a number's point stays in it, a member's dot does not.
      if (c ~ /[0-9]/) k = RLENGTH; else { match(rest, /^[A-Za-z0-9_]+/); k = RLENGTH }
      add("w", substr(rest, 1, k))
      i += k
      continue
    }
    if (c == ":" && d == ":") { add("p", "::"); i += 2; continue }
    add("p", c)
    i++
  }
}
# The end of the argument list opened by the "(" at token `open`, its
# arguments' first and last tokens in first_arg[] and last_arg[]; returns
# the number of arguments (0 when the list does not close in the file).
function arguments(open,    k, depth, count) {
  depth = 0
  count = 1
  first_arg[1] = open + 1
  for (k = open; k <= n; k++) {
    if (kinds[k] != "p") continue
    if (texts[k] == "(" || texts[k] == "[" || texts[k] == "{") depth++
    else if (texts[k] == ")" || texts[k] == "]" || texts[k] == "}") {
      depth--
      if (depth == 0) { last_arg[count] = k - 1; close_at = k; return count }
    } else if (texts[k] == "," && depth == 1) {
      last_arg[count] = k - 1
      count++
      first_arg[count] = k + 1
    }
  }
  return 0
}
# The text of the string literals from token `from` to `to` when nothing
# else stands there (adjacent literals are one text), else the value of the
# one variable named there that holds a literal; "" otherwise.
function literal_text(from, to,    k, t) {
  if (from > to) return ""
  t = ""
  for (k = from; k <= to; k++) {
    if (kinds[k] == "s") t = t texts[k]
    else if (!(kinds[k] == "w" && kinds[k + 1] == "s" && texts[k] ~ /^(u8|u|U|L)$/)) { t = ""; break }
  }
  if (k > to) return t
  if (kinds[from] == "w" && (from == to || (texts[from + 1] == "." && texts[from + 2] == "c_str")) && (texts[from] in held))
    return held[texts[from]]
  return ""
}
# The format of the call whose "(" is token `open`: the first argument that
# is a text (fprintf's and snprintf's come after the stream or buffer).
function call_format(open,    count, a, t) {
  count = arguments(open)
  for (a = 1; a <= count; a++) {
    t = literal_text(first_arg[a], last_arg[a])
    if (t != "") return t
  }
  return ""
}
# Whether the call whose "(" is token `open` writes a fixed-point figure
# by Qt's own rounding: an 'f' form among its arguments (arg(v, 0, 'f', 1),
# number(v, 'f', 1)).
function qt_fixed_form(open,    count, a) {
  count = arguments(open)
  for (a = 1; a <= count; a++)
    if (first_arg[a] == last_arg[a] && kinds[first_arg[a]] == "c" && texts[first_arg[a]] ~ /^[fF]$/) return 1
  return 0
}
# The text of every literal of the statement holding token `at`.
function statement_text(at,    from, to, t, k) {
  for (from = at; from > 1; from--)
    if (kinds[from - 1] == "p" && texts[from - 1] ~ /^[;{}]$/) break
  for (to = at; to < n; to++)
    if (kinds[to] == "p" && texts[to] ~ /^[;{}]$/) break
  t = ""
  for (k = from; k <= to; k++) if (kinds[k] == "s") t = t " " texts[k]
  return t
}
function name_line(k,    name) {
  name = file
  sub(/^\.\//, "", name)
  printf "  %s:%d: %s\n", name, lines[k], source[lines[k]]
}
function scan_file(    k, t, last) {
  # The variables that hold a literal: `kForm[] = "..."`, `form = "..."`,
  # `form{"..."}`.
  for (k = 1; k < n; k++) {
    if (kinds[k] != "w") continue
    t = k + 1
    if (texts[t] == "[" && texts[t + 1] == "]") t += 2
    if (kinds[t] == "p" && (texts[t] == "=" || texts[t] == "{") && kinds[t + 1] == "s") {
      held[texts[k]] = ""
      for (t = t + 1; kinds[t] == "s"; t++) held[texts[k]] = held[texts[k]] texts[t]
    }
  }
  last = 0
  for (k = 1; k < n; k++) {
    if (kinds[k] != "w" || texts[k + 1] != "(" || lines[k] == last) continue
    if (texts[k] ~ /^(cfmt|vcfmt|snprintf|sprintf|asprintf|fprintf|printf)$/ && texts[k - 1] != ".") {
      t = call_format(k + 1)
      if (fixed_figure(t) && message_text(t)) { name_line(k); last = lines[k] }
    } else if ((texts[k] == "arg" && texts[k - 1] == ".") || (texts[k] == "number" && texts[k - 1] == "::")) {
      if (qt_fixed_form(k + 1) && message_text(statement_text(k))) { name_line(k); last = lines[k] }
    }
  }
  n = 0
  block = 0
  split("", held)
  split("", source)
}
FNR == 1 && NR > 1 { scan_file() }
{
  file = FILENAME
  text = $0
  if (mode == "cases") sub(/[ \t]*\/\/[ \t]*caught[ \t]*$/, "", text)
  t = text
  sub(/^[ \t]+/, "", t)
  source[FNR] = t
  tokenize(text)
}
END { scan_file() }
AWK

scan() {
  xargs -0 -r awk -v mode="$1" "$scanner"
}

# The C++ sources of a tree, but for the writer itself, tests and the
# planted trees of the tree's checks.
tree_sources() {
  cpp_tree_sources ! -path ./platform/text/aktext.cpp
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
      "or the figure with appkit::StatedFigure; platform/text/aktext.h):"
    ;;
esac

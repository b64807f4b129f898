#!/usr/bin/env bash
# Refuses a function longer than 150 lines.
#
#   tools/function_length.sh [source folder]   the tree (CTest runs it as
#                                              function_length)
#   tools/function_length.sh --files FILE...   only these files
#   tools/function_length.sh --cases FOLDER    the check's own planted tree
#                                              (CTest's function_length_cases)
#
# A function is one step, named for what it does; a long procedure is a
# table of named steps. A C++ source of the suite (tests and the planted
# trees aside) is named with the line where a function starts, and the
# check fails, where the function, from the first line of its head to its
# closing brace, takes more than 150 lines. A function is a brace block
# opened outside any other function (at the top of a file, in a namespace,
# a class, a struct or an extern "C" block) whose head holds a ")" and
# does not end in "=" (a table's initializer is no function); lambdas and
# local classes count as part of the function around them. Comments and
# the insides of strings take no part in finding the braces.
# A macro of the tree (defined in any of its sources) whose body opens or
# closes a block ("#define BEGIN_STEP(name) void name() {", "#define
# END_STEP }"), or whose body is a function's head ("#define MAIN_HEAD int
# main(int argc, char** argv)"), counts as its body where it is used, so
# a function whose braces or head come from such macros is measured like
# any other. Out of sight: a macro from outside the tree (a library's
# header), a macro used through another macro, and a function written
# whole inside one macro's body (it is read where the macro is defined,
# over the lines of its definition, not at each use).
#
# In --cases mode the folder is scanned as a tree, and a function must be
# named exactly when the line it starts on ends with the comment
# "// caught". Its long functions are kept as templates ("lengths.cpp.in")
# whose "// generated:" lines are spelt out into a temporary copy first
# (write_planted_tree, tools/check_common.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tools/check_common.sh
source "$here/check_common.sh"
limit=150

read -r -d '' scanner << 'AWK' || true
# Notes a macro of the tree (its lines joined over their "\\") whose body
# opens or closes a block ("#define BEGIN_STEP(name) void name() {",
# "#define END_STEP }"), or whose body is a function's head ("#define
# MAIN_HEAD int main(int argc, char** argv)"): its body then stands in its
# place wherever the macro is used.
function note_macro(    text, name, opens, closes, t) {
  if (macro_text == "" && $0 !~ /^[ \t]*#[ \t]*define[ \t]/) return
  macro_text = macro_text " " $0
  if ($0 ~ /\\$/) { sub(/\\$/, "", macro_text); return }
  text = macro_text
  macro_text = ""
  block = 0; raw = ""
  text = code_of(text)
  block = 0; raw = ""
  if (!match(text, /#[ \t]*define[ \t]+[A-Za-z_][A-Za-z0-9_]*/)) return
  name = substr(text, RSTART, RLENGTH); sub(/^.*[ \t]/, "", name)
  text = substr(text, RSTART + RLENGTH)
  called_macro = text ~ /^\(/
  if (called_macro) sub(/^\([^)]*\)/, "", text)
  t = text; opens = gsub(/\{/, "", t)
  t = text; closes = gsub(/\}/, "", t)
  if (opens == closes && (called_macro || opens || text !~ /^[ \t]*[A-Za-z_][A-Za-z0-9_:<>,*& \t]*[ \t*&][A-Za-z_~][A-Za-z0-9_:]*[ \t]*\(.*\)[ \t]*(const|noexcept|override|final|[ \t])*$/ || text ~ /(__attribute__|__declspec|static_assert|alignas|decltype|sizeof)/)) return
  if (!(name in body)) nmacros++
  body[name] = text
  called[name] = called_macro
}

# The code with each use of a noted macro given its body (a use of one
# taking arguments with them: "BEGIN_STEP(Long)").
function expanded(code,    m, out, rest, at) {
  for (m in body) {
    if (!index(code, m)) continue
    out = ""
    rest = code
    while (match(rest, ("(^|[^A-Za-z0-9_])" m "([^A-Za-z0-9_]|$)"))) {
      at = RSTART + (substr(rest, RSTART, 1) == substr(m, 1, 1) && RSTART == 1 ? 0 : 1)
      out = out substr(rest, 1, at - 1) " " body[m] " "
      rest = substr(rest, at + length(m))
      if (called[m] && match(rest, /^[ \t]*\([^()]*\)/)) rest = substr(rest, RLENGTH + 1)
    }
    code = out rest
  }
  return code
}

# Where each open brace was opened: "s" a scope that holds functions (a
# namespace, a class, an extern block), "f" a function's body, "o" any
# other block (an initializer, an enum, a block inside a function).
function open_brace(    kind, h) {
  h = head
  gsub(/[ \t]+/, " ", h)
  if (in_function) kind = "o"
  else if (h ~ /(^|[^A-Za-z0-9_])(namespace|class|struct|union)([^A-Za-z0-9_]|$)/ && h !~ /\)/) kind = "s"
  else if (h ~ /extern *""/) kind = "s"
  else if (h ~ /\)/ && h !~ /= *$/ && h !~ /(^|[^A-Za-z0-9_])enum([^A-Za-z0-9_]|$)/) kind = "f"
  else kind = "o"
  stack[++depth] = kind
  if (kind == "f") {
    in_function = depth
    start = head_line ? head_line : FNR
    start_text = head_line ? head_text : $0
  }
  head = ""
  head_line = 0
}

function close_brace(    lines, text) {
  if (depth == 0) return
  if (depth == in_function) {
    in_function = 0
    lines = FNR - start + 1
    if (lines > limit) {
      text = start_text
      sub(/^[ \t]+/, "", text)
      name = FILENAME
      sub(/^\.\//, "", name)
      printf "  %s:%d: %d lines: %s\n", name, start, lines, text
    }
  }
  depth--
  head = ""
  head_line = 0
}

# Every file is read twice: first for the macros of the tree, then for
# its functions.
BEGIN {
  nfiles = ARGC - 1
  for (i = 1; i <= nfiles; i++) ARGV[nfiles + i] = ARGV[i]
  ARGC = 2 * nfiles + 1
}
FNR == 1 { block = 0; raw = ""; depth = 0; in_function = 0; head = ""; head_line = 0; defining = ""; macro_text = ""; fileno++ }
fileno <= nfiles { if (macro_text != "" || index($0, "define")) note_macro(); next }
{
  # The lines of a macro that opens or closes a block are read where it
  # is used.
  if (defining != "") { if ($0 !~ /\\$/) defining = ""; next }
  code = code_of($0)
  # A preprocessor line is no part of a head.
  if (code ~ /^[ \t]*#/) {
    if (match(code, /^[ \t]*#[ \t]*define[ \t]+[A-Za-z_][A-Za-z0-9_]*/)) {
      name = substr(code, RSTART, RLENGTH); sub(/^.*[ \t]/, "", name)
      if ((name in body) && $0 ~ /\\$/) defining = name
    }
    next
  }
  if (nmacros) code = expanded(code)
  n = length(code)
  for (i = 1; i <= n; i++) {
    c = substr(code, i, 1)
    if (c == "{") open_brace()
    else if (c == "}") close_brace()
    else if (c == ";") { if (!in_function) { head = ""; head_line = 0 } }
    else if (!in_function) {
      if (head_line == 0 && c !~ /[ \t]/) { head_line = FNR; head_text = $0 }
      head = head c
      # An access label ends no head but starts none either.
      if (c == ":" && head ~ /(^|[^A-Za-z0-9_:])(public|private|protected)[ \t]*(Q_SLOTS|slots)?[ \t]*:$/) { head = ""; head_line = 0 }
    }
  }
  if (!in_function && head != "") head = head " "
}
AWK
# The shared reading of a line's code goes first.
scanner="$(cat "$here/cpp_code.awk")"$'\n'"$scanner"

scan() {
  xargs -0 -r awk -v limit="$limit" "$scanner"
}

# The C++ sources of a tree, but for tests and the planted trees.
tree_sources() {
  # shellcheck disable=SC2119  # the whole tree: no further find tests
  cpp_tree_sources
}

report() {
  report_found "$1" "every function is $limit lines or shorter" \
    "These functions are longer than $limit lines (split each into named steps):"
}

case "${1:-}" in
  --files)
    shift
    found=$(listed_files "$@" | scan)
    report "$found"
    ;;
  --cases)
    planted_tree=$(mktemp -d)
    trap 'rm -rf "$planted_tree"' EXIT
    write_planted_tree "$2" "$planted_tree"
    cd "$planted_tree"
    found=$(tree_sources | scan | named_places)
    planted=$(tree_sources | planted_places)
    status=0
    report_planted_differences "$found" "$planted" "planted and not caught:" "caught and not planted:"
    end_planted_cases "$planted" "planted functions are caught and every other function passes"
    ;;
  *)
    cd "${1:-$here/..}"
    found=$(tree_sources | scan)
    report "$found"
    ;;
esac

#!/usr/bin/env bash
# Refuses a circle of includes: a header that, through the headers it
# includes, includes itself again.
#
#   tools/include_circles.sh [source folder]   the tree (CTest runs it as
#                                              include_circles)
#   tools/include_circles.sh --cases FOLDER    the check's own planted tree
#                                              (CTest's include_circles_cases)
#
# Every header includes only what lies below it, so that each can be read,
# and built, on its own. The check reads the lines '#include "name"' of
# the C and C++ sources of the tree (tests and the planted trees aside; an
# include in a comment is none, but one in a block the preprocessor leaves
# out still counts: a circle written down is one), finds the file each
# names (a path with a folder is taken from the including file's folder; a
# bare name is the file of that name beside the including file, else the
# one file of that name in the tree) and names each circle once, as the
# chain of its include lines: each file with the line of its include of
# the next, back to the first file ("a.h:4 -> b.h:7 -> a.h": line 4 of a.h
# includes b.h, whose line 7 includes a.h); the check then fails. An
# include whose file is not in the tree (a system or library header) is no
# part of a circle.
#
# In --cases mode the folder is scanned as a tree, and the circles named
# must be exactly those the folder's file "expected" lists, one a line.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tools/check_common.sh
source "$here/check_common.sh"

# The C++ sources of a tree, but for tests and the planted trees, one a
# line, each starting with "./".
tree_sources() {
  # shellcheck disable=SC2119  # the whole tree: no further find tests
  cpp_tree_sources | tr '\0' '\n' | LC_ALL=C sort
}

# Each file's includes, "file<TAB>line<TAB>named", read from the code of its
# lines (an include in a comment is none).
includes_of() {
  # shellcheck disable=SC2016  # an awk program, not the shell's
  xargs -0 -r awk "$(cat "$here/cpp_code.awk")"'
FNR == 1 { block = 0; raw = "" }
{
  code = code_of($0)
  if (code !~ /^[ \t]*#[ \t]*include[ \t]*""/) next
  line = $0
  if (!match(line, /"[^"]+"/)) next
  printf "%s\t%d\t%s\n", FILENAME, FNR, substr(line, RSTART + 1, RLENGTH - 2)
}'
}

# The circles of the tree in the current folder, one "a.h:4 -> b.h:7 ->
# a.h" a line, each starting from its first file in the order of the names.
circles() {
  local files
  files=$(tree_sources)
  [ -n "$files" ] || return 0
  tr '\n' '\0' <<< "$files" | includes_of \
    | awk -F'\t' -v files="$files" '
# The folder of a path ("./a/b.h" gives "./a").
function folder(p) { sub(/\/[^\/]*$/, "", p); return p }

# A path with "x/../" and "./" steps taken out.
function tidy(p,    parts, n, i, out, k, kept) {
  n = split(p, parts, "/")
  k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "." && i > 1) continue
    if (parts[i] == "" && i > 1) continue
    if (parts[i] == ".." && k > 1) { k--; continue }
    kept[++k] = parts[i]
  }
  out = kept[1]
  for (i = 2; i <= k; i++) out = out "/" kept[i]
  return out
}

# The file of the tree an include names, or "".
function resolve(from, named,    p, base) {
  if (named ~ /\//) {
    p = tidy(folder(from) "/" named)
    return (p in known) ? p : ""
  }
  p = folder(from) "/" named
  if (p in known) return p
  return (named in single) ? single[named] : ""
}

# Walks the includes from `f`; a file met again on the path closes a
# circle, named from its own file on, each file with its include line.
function walk(f,    k, n, g, i, chain, key) {
  state[f] = 1
  path[++top] = f
  n = count[f]
  for (k = 1; k <= n; k++) {
    g = edge[f, k]
    through[top] = k
    if (state[g] == 1) {
      for (i = top; path[i] != g; i--) ;
      chain = ""
      for (; i <= top; i++) chain = chain shown(path[i]) ":" edgeline[path[i], through[i]] " -> "
      chain = chain shown(g)
      key = circle_key(chain)
      if (!(key in said)) { said[key] = 1; print chain }
    } else if (state[g] == 0) {
      walk(g)
    }
  }
  top--
  state[f] = 2
}

function shown(p) { sub(/^\.\//, "", p); return p }

# A circle the same whichever of its files it is told from: its files, each
# with its include line, in order of their names.
function circle_key(chain,    parts, n, i, j, t) {
  n = split(chain, parts, / -> /) - 1
  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (parts[j] < parts[i]) { t = parts[i]; parts[i] = parts[j]; parts[j] = t }
  t = ""
  for (i = 1; i <= n; i++) t = t parts[i] "|"
  return t
}

BEGIN {
  nfiles = split(files, list, "\n")
  for (i = 1; i <= nfiles; i++) {
    known[list[i]] = 1
    b = list[i]
    sub(/^.*\//, "", b)
    if (b in single) twice[b] = 1
    else single[b] = list[i]
  }
  for (b in twice) delete single[b]
}
{
  g = resolve($1, $3)
  if (g != "" && g != $1) { edge[$1, ++count[$1]] = g; edgeline[$1, count[$1]] = $2 }
}
END {
  top = 0
  for (i = 1; i <= nfiles; i++) if (state[list[i]] == 0) walk(list[i])
}'
}

case "${1:-}" in
  --cases)
    cd "$2"
    found=$(circles)
    expected=$(sed '/^$/d' expected)
    status=0
    report_planted_differences "$found" "$expected" "planted and not named:" "named and not planted:"
    end_planted_cases "$expected" "planted circles are named, and nothing else"
    ;;
  *)
    cd "${1:-$here/..}"
    found=$(circles | sed 's/^/  /')
    report_found "$found" "no header includes itself again" \
      "These headers include themselves again through others (include only what lies below):"
    ;;
esac

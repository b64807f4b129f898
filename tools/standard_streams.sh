#!/usr/bin/env bash
# Refuses a program whose main() does not first hold its standard streams.
#
#   tools/standard_streams.sh [source folder]   the tree (CTest runs it as
#                                               standard_streams)
#   tools/standard_streams.sh --cases FOLDER    the check's own planted tree
#                                               (CTest's standard_streams_cases)
#
# Every program of the suite calls fileio::HoldStandardStreams() as the
# first statement of main(), so that a descriptor 0, 1 or 2 the program was
# started without is held on /dev/null before any file can take its number
# (fileio.h). A C++ source that defines main() outside the folders of
# tests, benches, fuzz targets, build tools and test helpers (tests/,
# bench/, fuzz/, tools/, testing/) is named with the line of its "int
# main(", and the check fails, where the first statement of the body, on
# that line after the brace or on the next, is not that call. Comments and
# the insides of strings take no part (a main() in a comment is none).
#
# In --cases mode the folder is scanned as a tree, and a main() must be
# named exactly when its line ends with the comment "// caught".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tools/check_common.sh
source "$here/check_common.sh"

read -r -d '' scanner << 'AWK' || true
# The statement after the brace that opens main()'s body, on its line or
# on the next.
function held(code) { return code ~ /^[ \t]*fileio::HoldStandardStreams\(\);/ }

FNR == 1 { block = 0; raw = ""; want = 0 }
{
  code = code_of($0)
  if (want) {
    want = 0
    if (!held(code)) print_at(mainat)
    next
  }
  if (code ~ /^int main\(/) {
    rest = code
    if (sub(/^[^{]*\{/, "", rest) && rest ~ /[^ \t]/) {
      if (!held(rest)) name_hit()
    } else {
      want = 1; mainline = $0; mainat = FNR
    }
  }
}

# Names the main() line kept from before: "  file:line: text".
function print_at(line,    text, name) {
  text = mainline
  sub(/^[ \t]+/, "", text)
  name = FILENAME
  sub(/^\.\//, "", name)
  printf "  %s:%d: %s\n", name, line, text
}
AWK
# The shared reading of a line's code goes first.
scanner="$(cat "$here/cpp_code.awk")"$'\n'"$scanner"

scan() {
  xargs -0 -r awk "$scanner"
}

# The programs' sources: the tree's C++ sources but for benches, fuzz
# targets, build tools and test helpers.
program_sources() {
  cpp_tree_sources -name '*.cpp' ! -path '*/bench/*' ! -path './fuzz/*' ! -path '*/tools/*' ! -path '*/testing/*'
}

case "${1:-}" in
  --cases)
    cd "$2"
    found=$(program_sources | scan | named_places)
    planted=$(program_sources | planted_places)
    status=0
    report_planted_differences "$found" "$planted" "planted and not caught:" "caught and not planted:"
    end_planted_cases "$planted" "planted programs are caught and every other main() passes"
    ;;
  *)
    cd "${1:-$here/..}"
    found=$(program_sources | scan)
    report_found "$found" "every program's main() holds its standard streams first" \
      "These programs' main() does not start with fileio::HoldStandardStreams(); (hold the standard streams first):"
    ;;
esac

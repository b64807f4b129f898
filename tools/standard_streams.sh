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
# bench/, fuzz/, tools/, testing/) is named, and the check fails, where
# the line after "int main(" is not that call.
#
# In --cases mode the folder is scanned as a tree, and a file must be named
# exactly when its name ends in "_refused.cpp".
set -euo pipefail

# The sources of programs under folder $1 whose main() does not start with
# the call, one path a line.
refused_in() {
  (cd "$1" && find . \( -path '*/tests' -o -path '*/bench' -o -path './fuzz' -o -path '*/tools' \
                        -o -path '*/testing' -o -path './build' -o -path './.git' \) -prune \
                     -o -name '*.cpp' -type f -print) |
    sort | while read -r file; do
      awk -v f="$file" '
        # The statement after the brace that opens the body, on its line
        # or on the next.
        /^int main\(/ {
          seen = 1; rest = $0
          if (sub(/^[^{]*\{/, "", rest) && rest ~ /[^ \t]/) {
            if (rest !~ /^[ \t]*fileio::HoldStandardStreams\(\);/) bad = 1
          } else want = 1
          next
        }
        want { want = 0; if ($0 !~ /^[ \t]*fileio::HoldStandardStreams\(\);/) bad = 1 }
        END { if (seen && bad) print f }' "$1/$file"
    done
}

if [ "${1:-}" = "--cases" ]; then
  folder="$2"
  got="$(refused_in "$folder")"
  want="$(cd "$folder" && find . -name '*_refused.cpp' -type f | sort)"
  if [ "$got" != "$want" ]; then
    echo "standard_streams cases: named" >&2
    echo "$got" >&2
    echo "but the planted refusals are" >&2
    echo "$want" >&2
    exit 1
  fi
  exit 0
fi

found="$(refused_in "${1:-.}")"
if [ -n "$found" ]; then
  while read -r file; do
    echo "$file: main() does not start with fileio::HoldStandardStreams();" >&2
  done <<< "$found"
  exit 1
fi

# shellcheck shell=bash
# The pieces the source checks of tools/ share; each check sources this file
# (bash, under set -euo pipefail) and keeps its own scanner and words.

# The C++ sources of the tree in the current folder, NUL-separated and
# sorted, but for the build, git, tests and the planted trees of the
# tree's checks. Further find tests, given as arguments, narrow the files
# (say, ! -path ./platform/text/aktext.cpp).
cpp_tree_sources() {
  find . \( -path ./build -o -path ./.git -o -name tests -o -path ./cmake/layer_cases -o -name '*_cases' \) -prune \
    -o -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) "$@" -print0 \
    | sort -z
}

# The first line of the standard input, read to its end. A step that stops
# reading early ("head -1", "grep -q", "sed 1q") leaves the step before it
# writing into a closed pipe: it dies of SIGPIPE, and under pipefail the
# whole pipeline fails with status 141, or not, by the timing of the two.
first_line() {
  sed -n '1p'
}

# The files given as arguments, NUL-separated (nothing for none).
listed_files() {
  local f
  for f in "$@"; do printf '%s\0' "$f"; done
}

# The "file:line" of each "  file:line: text" line a scanner named.
named_places() {
  sed -E 's/^  ([^:]+:[0-9]+):.*/\1/'
}

# The "file:line" of every line ending in "// caught" in the files on the
# standard input (NUL-separated, named "./file").
planted_places() {
  xargs -0 -r grep -HnE '// caught$' | sed -E 's/^\.\/([^:]+:[0-9]+):.*/\1/' || true
}

# Sets `status` to 1, after listing them under the titles, when a planted
# entry (the lines of $2) was not found or a found one (the lines of $1)
# was not planted; leaves it as it was otherwise.
report_planted_differences() {
  local found="$1" planted="$2" missed_title="$3" extra_title="$4" missed extra
  missed=$(comm -13 <(sort <<< "$found") <(sort <<< "$planted") | sed '/^$/d')
  extra=$(comm -23 <(sort <<< "$found") <(sort <<< "$planted") | sed '/^$/d')
  if [ -n "$missed" ]; then echo "$missed_title"; printf '  %s\n' "${missed//$'\n'/$'\n'  }"; status=1; fi
  if [ -n "$extra" ]; then echo "$extra_title"; printf '  %s\n' "${extra//$'\n'/$'\n'  }"; status=1; fi
}

# Ends a run over the planted cases: with the all-clear, the number of
# planted cases ($1) and what holds of them ($2), when no difference was
# reported (status 0); with the status either way.
end_planted_cases() {
  if [ "$status" = 0 ]; then echo "the $(sed '/^$/d' <<< "$1" | wc -l) $2"; fi
  exit "$status"
}

# Fails, listing what the check found ($1) under the header lines ($3 on),
# when it found anything; otherwise says the all-clear ($2).
report_found() {
  local found="$1" clear="$2"
  shift 2
  if [ -n "$found" ]; then
    printf '%s\n' "$@"
    echo "$found"
    exit 1
  fi
  echo "$clear"
}

# Copies the planted tree $1 into the new folder $2, writing each file
# "name.in" as "name" with its generated lines spelt out: a line
# "<indent>// generated: <text> for N = <from> .. <to>" becomes one line
# "<indent><text>" for each N from <from> to <to>, the word N in <text>
# given the number (so a planted function of 150 lines is kept as a few).
write_planted_tree() {
  local from="$1" to="$2" f
  cp -R "$from/." "$to"
  find "$to" -type f -name '*.in' -print0 | while IFS= read -r -d '' f; do
    awk '
      match($0, /^[ \t]*\/\/ generated: .* for N = [0-9]+ \.\. [0-9]+$/) {
        indent = $0; sub(/\/\/.*$/, "", indent)
        text = $0; sub(/^[ \t]*\/\/ generated: /, "", text); sub(/ for N = [0-9]+ \.\. [0-9]+$/, "", text)
        range = $0; sub(/^.* for N = /, "", range)
        split(range, ends, / \.\. /)
        for (n = ends[1] + 0; n <= ends[2] + 0; n++) {
          line = text
          out = ""
          rest = line
          while (match(rest, /(^|[^A-Za-z0-9_])N([^A-Za-z0-9_]|$)/)) {
            k = (substr(rest, RSTART, 1) == "N") ? RSTART : RSTART + 1
            out = out substr(rest, 1, k - 1) n
            rest = substr(rest, k + 1)
          }
          print indent out rest
        }
        next
      }
      { print }' "$f" > "${f%.in}"
    rm "$f"
  done
}

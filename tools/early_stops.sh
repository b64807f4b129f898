#!/usr/bin/env bash
# Refuses a pipeline in the scripts of tools/ whose later step stops
# reading before its input ends.
#
#   tools/early_stops.sh [source folder]   the scripts of tools/ (CTest runs
#                                          it as early_stops)
#   tools/early_stops.sh --cases FOLDER    the check's own planted scripts
#                                          (CTest's early_stops_cases)
#   tools/early_stops.sh --writer          shows a step that stops early
#                                          failing a large, slow writer
#                                          under pipefail, and first_line
#                                          (tools/check_common.sh) not
#                                          (CTest's early_stops_writer)
#
# The scripts run under "set -euo pipefail". A step that has what it wants
# and ends while the step before it is still writing leaves that writer on
# a closed pipe: the writer dies of SIGPIPE, the pipeline ends with status
# 141, and the script stops without a word; whether the writer was done in
# time is chance, so such a script fails on a busy machine and passes on an
# idle one. A script's line is named, and the check fails, where its code
# (not a comment, which starts at a "#" that begins a word) hands a pipe (a
# "|" or a "|&", not "||") to
#   - head, in any form ("head -1", "head -n 1", "head -c 10", "head)"
#     closing a $(...));
#   - grep told to stop at its first find or after a count (-q, --quiet,
#     --silent, -l, --files-with-matches, -m N, --max-count), alone or in
#     a cluster of options ("grep -qE", "grep -m1)");
#   - sed with a quit command ("sed 1q", "sed -n '/x/{p;q}'", "sed 2Q",
#     "sed q");
#   - awk that exits ("awk 'NR == 1 { print; exit }'"), perl that ends its
#     loop ("perl -ne 'print; last'");
#   - cmp, which stops at the first byte that differs;
#   - read, alone or in a group that reads nothing after it
#     ("| read -r x", "| { read -r x; echo "$x"; }"); mapfile or readarray
#     told a count of lines ("-n 1"); dd told a count of blocks ("count=");
#   - a loop over the lines ("| while read ...") that leaves them by
#     "break", "exit" or "return", named on the line the pipe reaches it;
#     a loop "until read", which ends at the first line it reads;
#   - a function of the scripts (of any of them) whose body stops reading
#     its input so, in a command that names no file to read instead
#     ("first() { head -1; }"; not "head -1 file"), or calls such a
#     function, at any depth;
# whether in $(...) or backquotes, and behind commands that only run the
# step ("command head", "timeout 5 head", "nice sed 1q", "env A=1 ...",
# "env -i ..."), or variables set for the step alone ("IFS= read -r x",
# "LC_ALL=C head -1").
# A bar inside single quotes is no pipe (grep -E 'a|b'); one inside double
# quotes is read as one (it may be in "$(a | b)").
# A pipeline that starts on the line before (a line ending in "|", or one
# starting with "|") is read as one with it. Read the whole input instead:
# first_line of tools/check_common.sh ("sed -n 1p"), grep's count or its
# output compared, an awk that remembers its first find.
#
# A line may keep such a step when a comment on it gives the reason after
# "early-stop:" (the check's own showing of the fault does).
#
# In --cases mode a planted line ends in "# caught"; the check fails when a
# planted line is not caught or a line not planted is.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tools/check_common.sh
. "$here/check_common.sh"

read -r -d '' scanner << 'AWK' || true
# The line's code: its text before a comment ("#" at the start or after a
# blank, outside quotes), a bar inside single quotes (a pattern's "a|b")
# kept apart as no pipe.
function code_of(line,    i, c, q, out) {
  q = ""
  out = ""
  for (i = 1; i <= length(line); i++) {
    c = substr(line, i, 1)
    if (q == "" && c == "#" && (i == 1 || substr(line, i - 1, 1) ~ /[ \t]/)) break
    if (q == "" && (c == "'" || c == "\"")) q = c
    else if (q != "" && c == q) q = ""
    else if (q == "'" && c == "|") c = "\002"
    out = out c
  }
  return out
}
# A step without the commands that only run the next one: "command head",
# "timeout 5 head", "nice -n 5 sed 1q", "env A=1 awk ...", "env -i ...",
# "stdbuf -oL ..."; without the variables set for it alone ("IFS= read",
# "LC_ALL=C head"); and without the "&" of a "|&", which pipes the errors
# too.
function bare(step,    was) {
  do {
    was = step
    sub(/^[ \t]*(\(|\{|`|&)?[ \t]*/, "", step)
    sub(/^(command|exec)[ \t]+/, "", step)
    sub(/^timeout([ \t]+-[ks][ \t]+[^ \t-][^ \t]*|[ \t]+-[^ \t]+)*([ \t]+[0-9.]+[smhd]?)[ \t]+/, "", step)
    sub(/^nice([ \t]+-n)?([ \t]+-?[0-9]+)?[ \t]+/, "", step)
    sub(/^stdbuf([ \t]+-[^ \t]+)*[ \t]+/, "", step)
    sub(/^env([ \t]+(-[iv0]+|--ignore-environment|-u[ \t]*[A-Za-z_][A-Za-z0-9_]*|--unset=[^ \t]*|--|[A-Za-z_][A-Za-z0-9_]*=[^ \t]*))*[ \t]+/, "", step)
    sub(/^[A-Za-z_][A-Za-z0-9_]*=("[^"]*"|'[^']*'|[^ \t]*)[ \t]+/, "", step)
  } while (step != was)
  return step
}
# The words of a step after its command that are no option, nor an
# option's own argument (`takes`: the options that take one, "nm" for
# "-n N" and "-m N"): what it reads besides its input, with its script.
function operands(step, takes,    n, i, words, count, w) {
  n = split(step, words, /[ \t]+/)
  count = 0
  for (i = 2; i <= n; i++) {
    w = words[i]
    if (w ~ /^[;)|&]/) break
    if (w ~ /^-./) {
      if (length(w) == 2 && index(takes, substr(w, 2, 1))) i++
      continue
    }
    count++
  }
  return count
}
# Whether a step of a pipeline stops reading early. A loop that reads the
# pipe ("while read ...") is judged over its lines by the caller; so is a
# function of the scripts that stops early itself (`early_functions`).
function stops_early(step,    name) {
  step = bare(step)
  # A word's end: a blank, the end, or what closes the step ("$(... | head)").
  if (step ~ /^head([ \t;)`]|$)/) return 1
  if (step ~ /^e?grep[ \t]/ &&
      step ~ /[ \t](-[A-Za-z]*[qlm][A-Za-z0-9]*|--quiet|--silent|--files-with-matches|--max-count)([ \t=;)`]|$)/) return 1
  if (step ~ /^sed[ \t]/ && step ~ /([0-9$\/}]|;|\{)[ \t]*[qQ]([ \t;}'"`)]|$)/) return 1
  # sed's script that is a quit alone: "sed q", "sed -n 'q'".
  if (step ~ /^sed([ \t]+-[A-Za-z]+)*[ \t]+['"]?[qQ][0-9]*['"]?([ \t;)`]|$)/) return 1
  if (step ~ /^g?awk[ \t]/ && step ~ /(^|[^A-Za-z0-9_])exit([^A-Za-z0-9_]|$)/) return 1
  if (step ~ /^perl[ \t]/ && step ~ /(^|[^A-Za-z0-9_$@%])(last|exit)([^A-Za-z0-9_]|$)/) return 1
  # cmp stops at the first byte that differs; read takes one line, and a
  # group that reads on after it ("{ read -r first; cat; }") reads all;
  # mapfile and readarray take a count of lines when told one, dd a count
  # of blocks.
  if (step ~ /^cmp([ \t]|$)/) return 1
  if (step ~ /^read([ \t;})]|$)/ && step !~ /;[ \t]*(cat|tail|sed|awk|grep|wc|sort|dd|while)([ \t;}]|$)/) return 1
  if (step ~ /^(mapfile|readarray)[ \t]/ && step ~ /[ \t]-[A-Za-z]*n[ \t]*[0-9]*[1-9]/) return 1
  if (step ~ /^dd[ \t]/ && step ~ /[ \t]count=/) return 1
  # A function of the scripts that stops reading early itself.
  name = step
  sub(/[ \t;)`].*$/, "", name)
  if (name != "" && index(" " early_functions " ", " " name " ")) return 1
  return 0
}
# Whether a step that reads the input of its function (no step before it
# on the line) stops early: as above, and naming no file to read instead
# ("head -1", "sed 1q", "grep -q x", not "head -1 file").
function stops_its_input(step) {
  step = bare(step)
  if (!stops_early(step)) return 0
  if (step ~ /^head/) return operands(step, "nc") == 0
  if (step ~ /^(e?grep)[ \t]/) return operands(step, "mefABC") <= (step ~ /[ \t]-[A-Za-z]*[ef]/ ? 0 : 1)
  if (step ~ /^(sed|g?awk|perl)[ \t]/) return operands(step, "efFv") <= 1
  return 1
}
# Whether a step is a loop over the lines of the pipe; one "until read"
# stops at the first line read, whatever its body.
function reading_loop(step) {
  return bare(step) ~ /^(while|until)[ \t]/
}
function until_read(step) {
  return bare(step) ~ /^until[ \t]+(!?[ \t]*)?(IFS=[^ \t]*[ \t]+)?read([ \t;]|$)/
}
# Follows a loop that reads a pipe over its lines (`loop` its depth, 0
# when none is open): a "break" or "exit" at its own depth stops it reading
# early. Returns 1 where the loop ended on this line having stopped so.
function follow_loop(code,    rest, word, done_here) {
  rest = code
  done_here = 0
  while (loop > 0 && match(rest, /(^|[^A-Za-z0-9_$])(while|until|for|select|done|break|exit|return)([^A-Za-z0-9_]|$)/)) {
    word = substr(rest, RSTART, RLENGTH)
    gsub(/[^a-z]/, "", word)
    rest = substr(rest, RSTART + RLENGTH - 1)
    if (word == "done") {
      loop--
      if (loop == 0) done_here = loop_stops
    } else if (word == "break" || word == "exit" || word == "return") {
      if (loop == 1 || word != "break") loop_stops = 1
    } else if (!loop_opened) loop++
    loop_opened = 0
  }
  return done_here
}
# Names a line, unless a comment on it gives the reason the step may stop
# early.
function name_line(file, line, text) {
  if (text ~ /#[ \t]*early-stop:[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]+[^ \t]+/) return
  if (mode == "cases") sub(/[ \t]*# caught[ \t]*$/, "", text)
  printf "  %s:%d: %s\n", file, line, text
}
# The code with each ";" inside quotes kept apart ("\003"), as no end of a
# command.
function quoted_apart(code,    i, c, q, out) {
  q = ""
  out = ""
  for (i = 1; i <= length(code); i++) {
    c = substr(code, i, 1)
    if (q == "" && (c == "'" || c == "\"")) q = c
    else if (q != "" && c == q) q = ""
    else if (q != "" && c == ";") c = "\003"
    out = out c
  }
  return out
}

# The first reading ("functions"): the functions of the scripts whose
# body stops reading their input early, at any depth ("first() { head -1;
# }", or "take() { first; }"); a pipe into one is read as a pipe into the
# step.
function learn_line(code,    name, body, n, i, parts, step) {
  if (fname == "" && match(code, /^[ \t]*(function[ \t]+)?[A-Za-z_][A-Za-z0-9_:-]*[ \t]*\(\)[ \t]*\{?/)) {
    name = substr(code, RSTART, RLENGTH)
    sub(/^[ \t]*(function[ \t]+)?/, "", name); sub(/[ \t]*\(.*$/, "", name)
    fname = name
    code = substr(code, RSTART + RLENGTH)
    fopen_line = FNR
  }
  if (fname == "") return
  body = quoted_apart(code)
  gsub(/\|\|/, ";", body)
  gsub(/&&/, ";", body)
  n = split(body, parts, ";")
  for (i = 1; i <= n; i++) {
    # The first step of each command reads the function's input.
    step = parts[i]
    gsub(/\003/, ";", step)
    sub(/\|.*$/, "", step)
    sub(/^[ \t]*[{}]?[ \t]*/, "", step)
    if (step ~ /</) continue
    if (stops_its_input(step)) found_function[fname] = 1
  }
  if (code ~ /(^|[ \t;])}[ \t;]*$/ || (FNR > fopen_line && code ~ /^}/)) fname = ""
}
FNR == 1 { carried = 0; loop = 0; fname = "" }
pass == "functions" {
  text = $0
  learn_line(code_of(text))
  next
}
{
  text = $0
  if (mode == "cases") sub(/[ \t]*# caught[ \t]*$/, "", text)
  code = code_of(text)
  # Split on single bars; "||" is no pipe.
  gsub(/\|\|/, "\001\001", code)
  n = split(code, steps, "|")
  named = 0
  # A loop reading the pipe is named on the line the pipe reaches it.
  if (loop > 0 && follow_loop(code)) name_line(loop_file, loop_line, loop_text)
  for (i = 1; i <= n; i++) {
    piped = (i > 1) || carried
    if (!piped) continue
    if (stops_early(steps[i]) || until_read(steps[i])) named = 1
    else if (loop == 0 && reading_loop(steps[i])) {
      # The loop's own "while" is counted as it opens.
      loop = 1; loop_stops = 0; loop_opened = 1
      loop_line = FNR; loop_text = text; loop_file = FILENAME
      if (follow_loop(bare(steps[i]))) named = 1
    }
  }
  if (named) name_line(FILENAME, FNR, text)
  carried = (code ~ /\|[ \t]*\\?[ \t]*$/) && code !~ /\|\|[ \t]*\\?[ \t]*$/
}
END {
  if (pass != "functions") exit
  # A function whose body calls one that stops early stops early too.
  for (name in found_function) print name
}
AWK

# The scripts of the tree in the current folder, NUL-separated and sorted,
# but for the planted trees of the checks.
scripts() {
  find . \( -path ./build -o -path ./.git -o -name '*_cases' \) -prune -o -type f -name '*.sh' -print0 | sort -z
}

# The two readings: the functions that stop reading early (to a fixed
# point, for one that calls another), then every pipeline.
scan() {
  local early="" more
  while :; do
    more=$(scripts | xargs -0 -r awk -v pass=functions -v early_functions="$early" "$scanner" | sort -u | tr '\n' ' ')
    [ "$more" != "$early" ] || break
    early=$more
  done
  scripts | xargs -0 -r awk -v mode="$1" -v early_functions="$early" "$scanner" | sed -E 's#^  \./#  #'
}

# The "file:line" of every line ending in "# caught".
planted_shell_places() {
  xargs -0 -r grep -HnE '# caught$' | sed -E 's/^\.\/([^:]+:[0-9]+):.*/\1/' || true
}

# A writer of a first line and then a good deal more than a pipe holds,
# slow to finish, that fails only where its reader leaves: under pipefail,
# "head -1" after it fails the pipeline whatever the timing (the writer is
# still writing when head ends), and a step that reads all (cat, first_line)
# does not. The writer holds no pipe of its own (dd reads /dev/zero), so
# that only the reader after it can fail it.
show_writer() {
  local writer='printf "first\n"; sleep 0.2; dd if=/dev/zero bs=64k count=16 status=none'
  local old=0 whole=0 new=0 out
  out=$(bash -c "set -o pipefail; { $writer; } | head -1") || old=$?  # early-stop: the fault shown on purpose
  if [ "$old" = 0 ]; then
    echo "head -1 after a writer of 1 MiB ended with status 0: the writer does not show the fault"
    exit 1
  fi
  bash -c "set -o pipefail; { $writer; } | cat > /dev/null" || whole=$?
  if [ "$whole" != 0 ]; then
    echo "cat after a writer of 1 MiB ended with status $whole: the writer fails by itself, not by its reader"
    exit 1
  fi
  out=$(set -o pipefail; { bash -c "$writer"; } | first_line) || new=$?
  if [ "$new" != 0 ] || [ "$out" != first ]; then
    echo "first_line after a writer of 1 MiB ended with status $new, giving \"$out\""
    exit 1
  fi
  echo "head -1 fails a slow writer of 1 MiB under pipefail (status $old), where cat and first_line read it all (status 0)"
}

case "${1:-}" in
  --cases)
    cd "$2"
    found=$(scan cases | named_places)
    planted=$(scripts | planted_shell_places)
    status=0
    report_planted_differences "$found" "$planted" "planted and not caught:" "caught and not planted:"
    end_planted_cases "$planted" "planted pipelines are caught and every other line passes"
    ;;
  --writer)
    show_writer
    ;;
  *)
    cd "${1:-$here/..}/tools"
    found=$(scan tree)
    report_found "$found" "no pipeline in tools/ stops reading before its input ends" \
      "These pipelines end reading early, which fails the step before them by SIGPIPE under pipefail" \
      "(read the whole input: first_line of tools/check_common.sh, grep's output compared, awk without exit):"
    ;;
esac

#!/usr/bin/env bash
# Refuses a unit factor, or a choice of one for a metric or imperial
# session, written out anywhere but platform/units.
#
#   tools/unit_factors.sh [source folder]   the tree (CTest runs it as
#                                           unit_factors)
#   tools/unit_factors.sh --files FILE...   only these files (say, the ones
#                                           a change touches)
#   tools/unit_factors.sh --cases FOLDER    the check's own planted tree
#                                           (CTest's unit_factors_cases)
#
# Every conversion between metric and imperial units goes through the
# named factors and functions of platform/units, so that the windows, the
# tables and the planner show one figure for one value. A C++ source of the
# suite outside platform/units is named with its line, and the check fails,
# where its code (not a comment, not a string) writes
#   - a number that is one of the factors, either way round, to three
#     significant figures or more, rounded or cut (3.28, 3.2808, 0.3048,
#     2.54, 39.37, 0.3937, 1.609344, 0.621371, 2.471, 0.4047, 10.764,
#     0.0929, 35.32, 35.3147, 28.3168, 0.0283168, 4.356, 14.29 ...: the
#     factors of units.h, their inverses and the exact conversions they
#     round, in any of C++'s spellings: 3.048e-1, 2.54F), and an exact
#     conversion or its inverse ten to ten thousand times off, rounded
#     (30.48 cm and 25.4 mm the foot and the inch, 4046.86 m2 the acre);
#   - a multiplication or division by the kilometre's 0.6 mile, either
#     way round ("v * 0.6", "0.6 * v", "v / 0.6");
#   - a hand-made choice of a factor: a condition naming metric, imperial
#     or feet in any case that picks 1 or a factor ("metric ? 1.0 : k",
#     "!isMetric() ? k : 1.0f", "feet ? units::kMToFtF : 1.0f"), or any
#     condition that picks 1 or a factor of units.h;
#   - a choice between two plain numbers on a unit word ("return metric ?
#     100 : 39;", "Metric == 0 ? 50.0 : 714.5", "if (metric) return 100;
#     else return 39;"): a factor, or a limit or default shown in either
#     unit, which units.h names (only 1 and 0, a flag, pass);
#   - a value converted by hand for one kind of session with a factor's
#     name: a conditional expression on a unit word with a factor in a
#     branch ("metric ? v : v * units::kMToFt", "Metric == 0 ? v / kHaToAcres
#     : v"), or an "if" on a unit word whose statement on the line, or its
#     "else", uses one ("if (!metric) x *= units::kMToFtF;"); and so over
#     lines, a factor's name in the braces of "if (Metric == 0) {" or of
#     its "} else {", or in the statement after "if (!metric)" or "else"
#     ending a line. The named functions of units.h (TimesInImperial and its
#     kin) convert instead;
#   - all of these through a factor under another name: a name given a
#     factor of units.h whole ("const double kAcresPerHa =
#     units::kHaToAcres;", "const float kFeet(units::kMToFtF);", "k =
#     (units::kMToFt);") stands for the factor from its own line on, in its
#     file ("if (imperial) v *= kAcresPerHa;").
# A true model coefficient that equals a factor to three figures
# ("const double kCoef = 2.54;", "std::exp(-2.471 * v)") is marked on its
# line with a comment that gives the reason:
#   b = 0.0254 * dbh * dbh;  // not a unit factor: the taper model's coefficient
# The mark lets a written number (and a choice between two numbers) pass;
# without a reason (two words at least) it counts for nothing, and it
# never lets a factor's name pass.
# A model coefficient that merely starts like a factor (-3.2891) passes, and
# so does a number among other numbers in a list (a row of a table of
# coefficients: "{3.39f, 5.42f, 2.54f, 2.97f}").
# Tests may write the numbers (a hand calculation shows them).
#
# In --cases mode the folder is scanned as a tree, and a line must be
# named exactly when it ends with the comment "// caught"; the mode also
# makes sure every factor units.h names (a constant "k...To...") and its
# inverse are numbers the check knows.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tools/check_common.sh
source "$here/check_common.sh"

# The values a written number is compared with. Each factor of units.h and
# its inverse, and the exact conversion the factor rounds with its inverse.
factors='
3.28 0.3048780487804878 3.280839895013123 0.3048
0.3937 2.540005080010160 0.3937007874015748 2.54 39.37007874015748 0.0254
0.6 1.666666666666667 0.6213711922373340 1.609344
2.471 0.4046944556859571 2.471053814671654 0.40468564224
10.764 0.0929022668153103 10.76391041670972 0.09290304
35.32 0.02831257078142695 35.31466672148859 0.028316846592 28.316846592
4.356131121003642 0.2295615013006318 4.356 0.2295684113865932
14.29380817482801 0.06996036240090600 14.29133858267716 0.06997245179063362
'

# The exact conversions and their inverses, which a factor ten to ten
# thousand times off still writes.
exact='
0.3048 3.280839895013123 0.0254 39.37007874015748 2.54 0.3937007874015748
1.609344 0.6213711922373340 0.40468564224 2.471053814671654
0.09290304 10.76391041670972 0.028316846592 35.31466672148859
'

read -r -d '' scanner << 'AWK' || true
# A floating-point literal's value and the factor it writes, or "".
function factor_of(tok,    mant, ex, frac, p, digits, sig, d, x, u, f, j, slack) {
  if (tok ~ /^0x/) return ""
  sub(/[fl]$/, "", tok)
  if (tok !~ /^([0-9]*\.[0-9]*|[0-9]+)(e[+-]?[0-9]+)?$/ || tok !~ /[.e]/ || tok !~ /[0-9]/) return ""
  mant = tok
  ex = 0
  if ((p = index(tok, "e")) > 0) {
    mant = substr(tok, 1, p - 1)
    ex = substr(tok, p + 1) + 0
  }
  frac = ""
  if ((p = index(mant, ".")) > 0) frac = substr(mant, p + 1)
  digits = mant
  gsub(/\./, "", digits)
  sub(/^0+/, "", digits)
  sig = length(digits)
  if (sig < 3) return ""
  d = length(frac) - ex
  x = tok + 0
  u = 10 ^ (-d)
  for (j = 1; j <= nf + ne * 8; j++) {
    # Each factor; and each exact conversion, with its inverse, ten, a
    # hundred, a thousand or ten thousand times either way, rounded (30.48
    # cm, 25.4 mm and 4046.86 square metres are the foot, the inch and the
    # acre too).
    if (j <= nf) f = fv[j]
    else {
      p = int((j - nf - 1) / ne)
      f = ev[(j - nf - 1) % ne + 1] * 10 ^ (p < 4 ? p + 1 : 3 - p)
      if (f - x >= -u / 2 * (1 + 1e-9) && f - x < u / 2 * (1 - 1e-9)) return tok
      continue
    }
    # Rounded (within half a unit of the last digit either way) or cut
    # (up to a unit below); a literal of seven figures or more may be a
    # float's shortest spelling, which lies up to a float step away.
    slack = (sig >= 7) ? f * 1.2e-7 : 0
    if (f - x >= -u / 2 * (1 + 1e-9) - slack && f - x < u * (1 - 1e-9) + slack) return tok
  }
  return ""
}

# Whether a line's comment marks a true coefficient and gives the reason:
# "// not a unit factor: <reason of two words or more>".
function marked(line,    k, why) {
  if (!(k = match(line, /\/\/[ \t]*not a unit factor:/))) return 0
  why = substr(line, RSTART + RLENGTH)
  sub(/\/\/.*$/, "", why)
  return why ~ /[A-Za-z]+[^A-Za-z]+[A-Za-z]+/
}

# Whether a line chooses between two plain numbers on a unit word
# ("metric ? 100 : 39", "Metric == 0 ? 50.0 : 714.5"), but for a flag's
# 1 : 0 or 0 : 1.
function numbers_chosen(code,    q, num, rest, k, i, a, b) {
  q = "(metric|imperial|feet)[a-z0-9_]*(\\(\\))?([ \t]*[!=]=[ \t]*[a-z0-9_]+)?\\)*[ \t]*\\?"
  num = "[-+]?[ \t]*([0-9]+\\.?[0-9]*|\\.[0-9]+)(e[-+]?[0-9]+)?f?"
  rest = code
  while (match(tolower(rest), q)) {
    k = RSTART + RLENGTH
    i = RSTART > 1 ? RSTART - 1 : 1
    if (names_unit(substr(rest, i, k - i)) &&
        match(tolower(substr(rest, k)), ("^[ \t]*" num "[ \t]*:[ \t]*" num "([^0-9a-z_.]|$)"))) {
      a = tolower(substr(rest, k, RLENGTH))
      gsub(/[ \t()]/, "", a)
      sub(/[^0-9a-z_.:+-]$/, "", a)
      split(a, b, ":")
      sub(/f$/, "", b[1]); sub(/f$/, "", b[2])
      if (!((b[1] + 0 == 1 && b[2] + 0 == 0) || (b[1] + 0 == 0 && b[2] + 0 == 1))) return 1
    }
    rest = substr(rest, k)
  }
  return numbers_branched(code, num)
}

# Whether a line chooses between two plain numbers with an "if" on a unit
# word and its "else" ("if (metric) return 100; else return 39;", "if
# (!imperial) { w = 50; } else { w = 714.5; }"), but for a flag's 1 and 0.
function numbers_branched(code, num,    rest, put, low, a, b) {
  put = "[ \t]*\\{?[ \t]*(return[ \t]+|[a-z_][a-z0-9_.>\\[\\]-]*[ \t]*=[ \t]*)"
  rest = code
  while (next_if(rest)) {
    rest = if_rest
    if (!names_unit(if_cond)) continue
    low = tolower(rest)
    if (!match(low, ("^" put "\\(?" num "\\)?[ \t]*;[ \t]*\\}?[ \t]*else" put "\\(?" num "\\)?[ \t]*;"))) continue
    a = substr(low, 1, RLENGTH)
    sub(/[ \t]*;.*$/, "", a)
    sub(/^.*[ =(]/, "", a)
    b = substr(low, 1, RLENGTH)
    sub(/^.*else/, "", b)
    sub(/[ \t]*\)?[ \t]*;.*$/, "", b)
    sub(/^.*[ =(]/, "", b)
    sub(/f$/, "", a); sub(/f$/, "", b)
    if (!((a + 0 == 1 && b + 0 == 0) || (a + 0 == 0 && b + 0 == 1))) return 1
  }
  return 0
}

# Takes a name given a factor of units.h whole ("const double kAcresPerHa
# = units::kHaToAcres;") as a factor's name for the rest of the file.
function note_alias(code,    name, rest, typed, given) {
  given = "[ \t]*\\(?[ \t]*(static_cast<[a-z ]+>\\()?" base_factor_name "[ \t]*\\)?[ \t]*\\)?[ \t]*"
  typed = "(double|float|auto|const|constexpr)[ \t&]+"
  rest = code
  # "k = units::kMToFt;", "k{units::kMToFt}", "k = (units::kMToFt);" and,
  # after a type, "double k(units::kMToFt);".
  while (match(rest, ("([A-Za-z_][A-Za-z0-9_]*)[ \t]*(=" given "|\\{" given "\\})[ \t]*[;,]")) ||
         match(rest, (typed "[A-Za-z_][A-Za-z0-9_]*[ \t]*\\(" given "\\)[ \t]*[;,]"))) {
    name = substr(rest, RSTART, RLENGTH)
    rest = substr(rest, RSTART + RLENGTH)
    sub(("^" typed), "", name)
    sub(/[ \t]*[={(].*$/, "", name)
    if (name ~ ("^" base_factor_name "$")) continue
    factor_name = factor_name "|" name
    unitk = "(" factor_name ")([^A-Za-z0-9_]|$)"
  }
}

function flagged(code, is_marked,    low, rest, done, k, tok, before, one, onec, word) {
  low = tolower(code)
  one = "1(\\.0*)?f?"
  word = "(metric|imperial|feet)[a-z0-9_]*(\\(\\))?\\)*[ \t]*\\?"
  onec = "1(\\.0*)?[fF]?"
  # A choice of 1 and something else than 0, made on a unit word.
  if (low ~ (word "[ \t]*" one "[ \t]*:[ \t]*([a-z_(]|[0-9]*\\.?[0-9]*[1-9])")) return 1
  if (low ~ (word "[^;:]*:[ \t]*" one "([^0-9a-z_.]|$)")) return 1
  # A choice of 1 and a factor of units.h, on any condition.
  if (code ~ ("\\?[ \t]*" onec "[ \t]*:[ \t]*" unitk)) return 1
  if (code ~ ("\\?[ \t]*" unitk "[ \t]*:[ \t]*" onec "([^0-9A-Za-z_.]|$)")) return 1
  # A value converted by hand with a factor of units::, on a unit word:
  # "metric ? v : v * units::kMToFt", "!isMetric() ? v / kHaToAcres : v",
  # "if (!metric) x *= units::kMToFtF;".
  if (converted_by_hand(code, unitk)) return 1
  # What a comment may mark as a true coefficient: numbers.
  if (is_marked) return 0
  # A choice between two numbers on a unit word.
  if (numbers_chosen(code)) return 1
  # The kilometre's mile, either way round.
  if (low ~ /[*\/][ \t]*0\.6f?([^0-9.]|$)/) return 1
  if (low ~ /(^|[^0-9a-z_.])0\.6f?[ \t]*\*/) return 1
  # A factor written as a number.
  done = ""
  rest = low
  while ((k = match(rest, /\.?[0-9]([0-9a-z_.]|e[+-])*/)) > 0) {
    tok = substr(rest, RSTART, RLENGTH)
    done = done substr(rest, 1, RSTART - 1)
    rest = substr(rest, RSTART + RLENGTH)
    before = done
    done = done tok
    if (factor_of(tok) != "" && !in_table(before, rest)) return 1
  }
  return 0
}

# Whether `s` names a unit word: metric, imperial or feet, in any case, as
# a word or a part of a name ("u_.metric", "isMetric", "METRIC", "Feet"),
# not inside another word ("parametric").
function names_unit(s) {
  return tolower(s) ~ /(^|[^a-z])(metric|imperial|feet)/ || s ~ /(Metric|Imperial|Feet|METRIC|IMPERIAL|FEET)/
}

# The end of the expression that starts at `i` in `s`: the first ",", ";"
# or closing bracket outside the brackets opened after `i`.
function expression_end(s, i,    n, depth, c) {
  n = length(s)
  depth = 0
  for (; i <= n; i++) {
    c = substr(s, i, 1)
    if (c == "(" || c == "[" || c == "{") depth++
    else if (c == ")" || c == "]" || c == "}") { if (depth-- == 0) return i }
    else if (c == ";" || (c == "," && depth == 0)) return i
  }
  return n + 1
}

# Finds the first "if (" of s: if_cond is then its condition (up to the ")"
# that closes it, or to the end of s) and if_rest what follows that ")".
# 0 where s has no "if (".
function next_if(s,    i, k, n, depth, c) {
  if (!match(s, /(^|[^A-Za-z0-9_])if[ \t]*\(/)) return 0
  i = RSTART + RLENGTH
  n = length(s)
  depth = 0
  for (k = i; k <= n; k++) {
    c = substr(s, k, 1)
    if (c == "(") depth++
    else if (c == ")" && depth-- == 0) break
  }
  if_cond = substr(s, i, k - i)
  if_rest = substr(s, k + 1)
  return 1
}

# Whether a line converts a value with a factor's name only for one kind of
# session, chosen on a unit word: a conditional expression whose condition
# ends in the word ("metric ? v : v * k", "(Metric == 0) ? v * k : v") and a
# factor in either branch, or an "if" whose condition names the word and
# whose statement (or its "else") on the same line a factor.
function converted_by_hand(code, unitk,    rest, at, k, cond, i, n, q) {
  q = "(metric|imperial|feet)[a-z0-9_]*(\\(\\))?([ \t]*[!=]=[ \t]*[a-z0-9_]+)?\\)*[ \t]*\\?"
  rest = code
  at = 0
  while (match(tolower(rest), q)) {
    k = RSTART + RLENGTH
    i = RSTART > 1 ? RSTART - 1 : 1
    if (names_unit(substr(rest, i, k - i)) && substr(rest, k, expression_end(rest, k) - k) ~ unitk) return 1
    rest = substr(rest, k)
  }
  rest = code
  while (next_if(rest)) {
    cond = if_cond
    rest = if_rest
    # The statement the condition governs, and its "else" on the same line.
    n = expression_end(rest, 1)
    if (substr(rest, n + 1) ~ /^[ \t]*else([^A-Za-z0-9_]|$)/) n += expression_end(substr(rest, n + 1), 1)
    if (names_unit(cond) && substr(rest, 1, n) ~ unitk) return 1
  }
  return 0
}

# Whether a line uses a factor's name where a condition on a unit word on
# an earlier line governs it: inside the braces of "if (!metric) {" or of
# its "else {", or in the statement after "if (feet)" or "else" ending
# their line. `depth` counts the braces open; `unit_until` is the depth a
# governed block closes to (-1: none), `stmt_next` says the next lines up
# to a ";" are a governed statement, `else_next` that an "else" starting
# the next line belongs to a condition on a unit word.
function governed(code,    uses, start, i, n, c, is_else, was_else, hit, rest, cond) {
  uses = code ~ factor_name
  start = depth
  n = length(code)
  for (i = 1; i <= n; i++) {
    c = substr(code, i, 1)
    if (c == "{") depth++
    else if (c == "}") depth--
  }
  if (code ~ /^[ \t]*$/) return 0
  hit = 0
  was_else = else_next
  else_next = 0
  is_else = code ~ /^[ \t]*(}[ \t]*)?else([^A-Za-z0-9_]|$)/
  if (stmt_next) {
    hit = uses
    if (code ~ /;/) { stmt_next = 0; else_next = 1 }
    return hit
  }
  if (unit_until >= 0) {
    hit = uses
    if (depth <= unit_until) {
      unit_until = -1
      if (is_else && code ~ /else[ \t]*$/) stmt_next = 1
      else else_next = 1
    }
    return hit
  }
  if (was_else && is_else) {
    hit = uses
    if (code ~ /\{[ \t]*$/) unit_until = depth - 1
    else if (code ~ /else[ \t]*$/) stmt_next = 1
    return hit
  }
  # A condition on a unit word whose statement is not on this line.
  rest = code
  while (next_if(rest)) {
    cond = if_cond
    rest = if_rest
    if (!names_unit(cond)) continue
    if (rest ~ /^[ \t]*$/) stmt_next = 1
    else if (rest ~ /^[ \t]*\{[ \t]*$/) unit_until = depth - 1
    else else_next = 1
    break
  }
  return 0
}

# Whether a number stands among other numbers in a list, as a row of a
# table of coefficients does: "{3.39f, 5.42f, 2.54f}", "0.995, 0.304878,".
function in_table(before, after,    num) {
  num = "[0-9][0-9a-z_.]*"
  sub(/[ \t]*[-+]?[ \t]*$/, "", before)
  if (before != "" && before !~ /[{,]$/) return 0
  if (after !~ /^[ \t]*([,}]|$)/) return 0
  return before ~ (num "[ \t]*,$") || after ~ ("^[ \t]*,[ \t]*[-+]?[ \t]*\\.?[0-9]")
}

BEGIN {
  ne = split(exact, ev, /[ \t\n]+/)
  j = 0
  for (i = 1; i <= ne; i++) if (ev[i] != "") ev[++j] = ev[i] + 0
  ne = j
  nf = split(factors, fv, /[ \t\n]+/)
  j = 0
  for (i = 1; i <= nf; i++) if (fv[i] != "") fv[++j] = fv[i] + 0
  nf = j
  # A factor's name, as units.h names them: kMToFt, kPerHaToPerAcreF; a
  # file's names given a factor join them (note_alias).
  base_factor_name = "(units::)?k[A-Za-z0-9_]*To[A-Z][A-Za-z0-9_]*"
}
FNR == 1 {
  block = 0; raw = ""; depth = 0; unit_until = -1; stmt_next = 0; else_next = 0
  factor_name = base_factor_name
  unitk = base_factor_name
}
{
  code = code_of($0)
  if (mode == "known") {
    # units.h: each named factor and its inverse must be a known number.
    if (code ~ /constexpr[ \t]+(double|float)[ \t]+k[A-Za-z0-9_]*To[A-Za-z0-9_]*[ \t]*=[ \t]*[0-9.]+[fF]?[ \t]*;/) {
      v = code
      sub(/^.*=[ \t]*/, "", v)
      sub(/[fF]?[ \t]*;.*$/, "", v)
      if (factor_of(v) == "" && v != "0.6") printf "  %s:%d: %s is not a factor the check knows\n", FILENAME, FNR, v
      digits = v
      gsub(/[^0-9]/, "", digits)
      sub(/^0+/, "", digits)
      w = sprintf("%." length(digits) "g", 1 / v)
      if (factor_of(w) == "" && v != "0.6") printf "  %s:%d: %s, 1 / %s, is not a factor the check knows\n", FILENAME, FNR, w, v
    }
    next
  }
  # A name given a factor counts from the line that gives it on.
  note_alias(code)
  hit = governed(code) + flagged(code, marked($0))
  if (hit) name_hit()
}
AWK
# The shared reading of a line's code goes first.
scanner="$(cat "$here/cpp_code.awk")"$'\n'"$scanner"

# The lines the scanner names in the files given on its standard input
# (NUL-separated), one "  file:line: text" each.
scan() {
  xargs -0 -r awk -v mode=scan -v factors="$factors" -v exact="$exact" "$scanner"
}

# The C++ sources of a tree, but for platform/units, tests and the check's
# own planted tree.
tree_sources() {
  cpp_tree_sources ! -path './platform/units/*' \( -name '*.h' -o -name '*.cpp' \)
}

report() {
  report_found "$1" "every unit factor comes from platform/units" \
    "These lines write a unit factor, or choose one, outside platform/units (use its named factors and functions):"
}

case "${1:-}" in
  --files)
    shift
    found=$(listed_files "$@" | scan)
    report "$found"
    ;;
  --cases)
    cd "$2"
    found=$(tree_sources | scan | named_places)
    planted=$(tree_sources | planted_places)
    unknown=$(awk -v mode=known -v factors="$factors" -v exact="$exact" "$scanner" "$here/../platform/units/units.h")
    status=0
    report_planted_differences "$found" "$planted" "planted and not caught:" "caught and not planted:"
    if [ -n "$unknown" ]; then echo "units.h names factors the check does not know:"; echo "$unknown"; status=1; fi
    end_planted_cases "$planted" "planted lines are caught and every other line passes"
    ;;
  *)
    cd "${1:-$here/..}"
    found=$(tree_sources | scan)
    report "$found"
    ;;
esac

#!/usr/bin/env bash
# Refuses a conversion of text to a number anywhere but the shared readers
# (platform/text/aktext.cpp).
#
#   tools/number_readers.sh [source folder]   the tree (CTest runs it as
#                                             number_readers)
#   tools/number_readers.sh --files FILE...   only these files
#   tools/number_readers.sh --cases FOLDER    the check's own planted tree
#                                             (CTest's number_readers_cases)
#
# A number from a file or a box is read through ReadFileNumber,
# ReadFileWholeNumber or ReadTypedNumber, whose outcome says whether the
# whole text was one number; the C library's and Qt's conversions take the
# number at the start and drop the rest, or depend on the locale. A C++
# source of the suite is named with its line, and the check fails, where
# its code (not a comment, not a string) calls
#   - atoi, atol, atoll, atof, the strto* family (strtol, strtoul, strtoll,
#     strtoull, strtod, strtof, strtold, strtoimax, strtoumax), their wide
#     kin (wcstol ...), and the scanf family (sscanf, fscanf, scanf and
#     their v-forms);
#   - std::stoi and its kin (stol, stoll, stoul, stoull, stof, stod, stold)
#     and from_chars;
#   - a Qt conversion to a number: .toInt(, ->toDouble(, QString::toLong
#     ... (toShort, toUShort, toInt, toUInt, toLong, toULong, toLongLong,
#     toULongLong, toFloat, toDouble), QString's, QStringView's,
#     QByteArray's, QLocale's and QVariant's alike (a QVariant holding a
#     number the program stored reads it with value<int>());
#   - Qt's input box reading a number itself (QInputDialog::getDouble,
#     getInt, a box's doubleValue() or intValue()), in its locale;
#   - one of the C library's or the standard library's conversions above
#     named without a call: taken by pointer or handed on ("&strtod",
#     "convert(text, std::strtod)");
#   - a stream extraction: ">>" from a string or file stream or std::cin
#     (a name the file declares as std::istringstream, std::stringstream,
#     std::ifstream, std::istream and their wide kin, or such a stream made
#     on the line), which reads a number in the stream's locale;
#   - a stream extraction from a name given a stream made on its line
#     ("auto in = std::istringstream(t);", then "in >> x;");
#   - a hand digit loop: a name given back itself times ten plus the next
#     digit ("v = v * 10 + (c - '0')", "v = 10 * v + d"), or returned so
#     as the next value of a fold, the digit made from a character on the
#     line ("return a * 10 + (c - '0');", the lambda given to
#     std::accumulate); or written in two steps, a name multiplied by
#     ten on its own ("v *= 10;", "v = v * 10;") and added to on the same
#     line or within the three lines after ("v += c - '0';"; a fourth
#     line after is out of its reach); or right to left, a place value
#     multiplied by ten on its own and, within the three lines before or
#     after, a product by it added to a name ("v += (c - '0') * place;
#     place *= 10;"). The line that adds is named. Ten is the number in
#     any of its spellings (10, 10L) or a name the file gave it
#     ("constexpr long kTen = 10;", "int base{10};", "#define TEN 10")
#     from there on;
#   - a reader's number taken with a stand-in for a refused text
#     (".Number().value_or(0.0)", ".Leading().value_or(d)"): the refusal
#     then goes unsaid, so such a line gives its reason like a
#     conversion: why the stand-in is right for that text.
# A line may keep its call when a comment on the same line gives the reason
# after "number-reader:". A reason says what the text is and why it is no
# file's or box's number: three words or more, two of them words that say
# something of the text rather than of the line ("// number-reader: the
# kernel's own /proc text"). A marker without a reason does not pass, nor
# does a reason of two words, nor one made of words that say nothing of the
# text (ok, fine, safe, trusted, checked, needed, intended, known, works,
# because, here, this, that and the like, with articles and the marker's
# own words). Nor does a reason that says the text is a box's, one the
# user typed or entered ("// number-reader: the rate text the user typed in
# the box"), by any name of a box or of typing (box, field, entry, edit,
# spin, combo, input, QLineEdit, QPlainTextEdit, QDoubleSpinBox, typed,
# entered, keyed, pasted ...), a control's name in either habit (txtRate,
# notesEdit, ageSpin), or in other words, a person giving it or a window
# it stands on ("the rate the operator wrote on the form"; typed_word of
# tools/cpp_code.awk, which the Windows-1252 check shares), its words
# parted at hyphens and apostrophes ("user-typed", "QLineEdit's"): a box's
# number is read through ReadTypedNumber whatever the comment says; a text
# the program wrote itself into a control that is not typed in (a slider's
# text written from its value, "a column text the dialog wrote for its
# number") may keep its reason. "type" and "user" alone say nothing of a
# box (a file's record type, the user's settings file), nor does an input
# file. A line whose reason is not taken is named with why.
# Tests (folders named tests) and the planted tree are not scanned.
#
# In --cases mode the folder is scanned as a tree, and a line must be
# named exactly when it ends with the comment "// caught".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tools/check_common.sh
source "$here/check_common.sh"

read -r -d '' scanner << 'AWK' || true
# Whether the code of a line converts text to a number.
function converts(code,    w, e) {
  w = "(^|[^A-Za-z0-9_.>])"
  e = "([^A-Za-z0-9_]|$)"
  if (code ~ (w "(std::|::)?(ato(i|l|ll|f)|strto(l|ul|ll|ull|d|f|ld|imax|umax|q|uq)|wcsto(l|ul|ll|ull|d|f|ld|imax|umax))" e)) return 1
  if (code ~ (w "(std::|::)?v?[fs]?w?scanf(_s)?" e)) return 1
  if (code ~ (w "(std::)?(sto(i|l|ll|ul|ull|f|d|ld)|from_chars)" e)) return 1
  if (code ~ /(\.|->|::)[ \t]*to(Short|UShort|Int|UInt|Long|ULong|LongLong|ULongLong|Float|Double)([^A-Za-z0-9_]|$)/) return 1
  if (code ~ /QInputDialog[ \t]*::[ \t]*get(Double|Int)([^A-Za-z0-9_]|$)/ || code ~ /(\.|->)[ \t]*(doubleValue|intValue)[ \t]*\(/) return 1
  if (extracts(code)) return 1
  if (accumulates(code)) return 1
  if (adds_digit(code)) return 1
  if (falls_back(code)) return 1
  return 0
}

# Whether a line takes a reader's number or, where the reader refused the
# text, a stand-in: ".Number().value_or(0.0)", ".Leading().value_or(d)".
function falls_back(code) {
  return code ~ /(Number|Whole|Leading|Beyond)[ \t]*\([ \t]*\)[ \t]*\.[ \t]*value_or[ \t]*\(/
}

# Notes the names the file gives ten, which stand for ten from there on
# ("constexpr long kTen = 10;", "int base{10};", "const long kTen(10);",
# "#define TEN 10"): `ten` is then the pattern of ten, the number in any
# of its spellings or one of those names.
function note_ten_names(code,    rest, name, k) {
  if (!index(code, "10")) return
  rest = code
  while (match(rest, /[A-Za-z_][A-Za-z0-9_]*[ \t]*(=[ \t]*|\{[ \t]*)10[uUlL]*[ \t]*([;,}]|$)/)) {
    name = substr(rest, RSTART, RLENGTH)
    k = RSTART + RLENGTH
    sub(/[ \t]*[={].*$/, "", name)
    add_ten_name(name)
    rest = substr(rest, k)
  }
  if (code ~ /(^|[^A-Za-z0-9_])(const|constexpr)[ \t]/ && match(code, /[A-Za-z_][A-Za-z0-9_]*[ \t]*\([ \t]*10[uUlL]*[ \t]*\)[ \t]*;/)) {
    name = substr(code, RSTART, RLENGTH); sub(/[ \t]*\(.*$/, "", name); add_ten_name(name)
  }
  if (match(code, /^[ \t]*#[ \t]*define[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]+\(?10[uUlL]*\)?[ \t]*$/)) {
    name = code; sub(/^[ \t]*#[ \t]*define[ \t]+/, "", name); sub(/[ \t].*$/, "", name); add_ten_name(name)
  }
}

function add_ten_name(name) {
  if (name in tennames) return
  tennames[name] = 1
  ten = substr(ten, 1, length(ten) - 1) "|" name ")"
}

# Notes the names a line multiplies by ten on their own ("v *= 10;",
# "v = v * 10;", "v = 10 * v;", "place *= kTen;"), with the line; a name
# used as a place value in one of the three lines before (see adds_digit)
# names that line.
function note_tens(code,    rest, name, k, m, l) {
  if (!index(code, "*")) return
  rest = code
  while (match(rest, ("[A-Za-z_][A-Za-z0-9_]*[ \t]*(\\*=[ \t]*" ten "|=[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*\\*[ \t]*" ten "|=[ \t]*" ten "[ \t]*\\*[ \t]*[A-Za-z_][A-Za-z0-9_]*)[ \t]*([;,)]|$)"))) {
    name = substr(rest, RSTART, RLENGTH)
    m = name
    k = RSTART + RLENGTH
    sub(/[ \t]*[*=].*$/, "", name)
    if (m ~ /\*=/ || m ~ ("=[ \t]*(" name "[ \t]*\\*|" ten "[ \t]*\\*[ \t]*" name ")")) {
      tens[name] = FNR
      for (l = FNR - 3; l < FNR; l++)
        if ((l in before) && !(l in named) && adds_product(before[l], name)) {
          named[l] = 1
          if (!excused(beforecomment[l])) name_line(l, beforeline[l])
        }
    }
    rest = substr(rest, k)
  }
}

# What a line adds to a name: the right of "v += ...", or of "v = v + ...";
# "" when it adds to none.
function added(code,    rest, name, after) {
  if (match(code, /\+=/)) return substr(code, RSTART + 2)
  rest = code
  while (match(rest, /[A-Za-z_][A-Za-z0-9_]*[ \t]*=[^=;]*/)) {
    name = substr(rest, RSTART, RLENGTH)
    after = substr(rest, RSTART + RLENGTH)
    sub(/[ \t]*=.*$/, "", name)
    if (match(substr(rest, RSTART, RLENGTH), ("=[ \t]*" name "[ \t]*\\+"))) return substr(rest, RSTART)
    rest = after
  }
  return ""
}

# Whether a line adds to a name a product by `place` ("v += d * place;").
function adds_product(code, place,    rhs) {
  rhs = added(code)
  if (rhs == "") return 0
  return rhs ~ ("\\*[ \t]*\\(?[ \t]*" place "([^A-Za-z0-9_]|$)") || rhs ~ ("(^|[^A-Za-z0-9_.>])" place "[ \t]*\\)?[ \t]*\\*[^=]")
}

# Whether a line adds to a name it, or one of the three lines before it,
# multiplied by ten on its own: the digit loop written in two steps
# ("v *= 10; v += c - '0';"), or a place value grown tenfold, right to
# left ("v += (c - '0') * place; place *= 10;", the adding line before or
# after the place's).
function adds_digit(code,    name) {
  note_tens(code)
  for (name in tens) {
    if (FNR - tens[name] > 3) { delete tens[name]; continue }
    if (code ~ ("(^|[^A-Za-z0-9_.>])" name "[ \t]*(\\+=|=[ \t]*" name "[ \t]*\\+)")) return 1
    if (adds_product(code, name)) return 1
  }
  return 0
}

# Whether a line gathers digits by hand: a name times ten plus the next
# digit given back to the same name ("v = v * 10 + d", "n = std::min(n * 10
# + (c - '0'), k)", "v = 10 * v + d", "v = v * kTen + d"), or returned as
# the next value of a fold with a digit made from a character ("return a *
# 10 + (c - '0');", the lambda given to std::accumulate).
function accumulates(code,    rest, name, after) {
  if (!index(code, "*")) return 0
  if (code ~ /-[ \t]*''/ && code ~ ("(^|[^A-Za-z0-9_])return[ \t]*\\(?[ \t]*([A-Za-z_][A-Za-z0-9_]*[ \t]*\\*[ \t]*" ten "|" ten "[ \t]*\\*[ \t]*[A-Za-z_][A-Za-z0-9_]*)[ \t]*\\)?[ \t]*\\+")) return 1
  rest = code
  while (match(rest, /[A-Za-z_][A-Za-z0-9_]*[ \t]*=[^=;]*/)) {
    name = substr(rest, RSTART, RLENGTH)
    after = substr(rest, RSTART + RLENGTH)
    sub(/[ \t]*=.*$/, "", name)
    if (substr(rest, RSTART, RLENGTH) ~ ("=[ \t]*([A-Za-z_:]+[ \t]*\\([ \t]*)?(" name "[ \t]*\\*[ \t]*" ten "|" ten "[ \t]*\\*[ \t]*" name ")[ \t]*\\+")) return 1
    rest = after
  }
  return 0
}

# Whether a line extracts with ">>" from a stream: one of the names the
# file declared a stream, std::cin, or a stream made on the line.
function extracts(code,    rest, name, stream) {
  stream = "(std::)?w?(i|io)?(string|f)?stream"
  # Declarations: "std::istringstream in(text)", "std::istream& in".
  rest = code
  while (match(rest, ("(^|[^A-Za-z0-9_])" stream "[ \t]*[&*]*[ \t]+[A-Za-z_][A-Za-z0-9_]*"))) {
    name = substr(rest, RSTART, RLENGTH)
    sub(/^.*[ \t&*]/, "", name)
    streams = streams "|" name
    rest = substr(rest, RSTART + RLENGTH)
  }
  # A name given a stream made there: "auto in = std::istringstream(t)",
  # "auto in{std::istringstream(t)}".
  rest = code
  while (match(rest, ("[A-Za-z_][A-Za-z0-9_]*[ \t]*(=|\\{)[ \t]*" stream "[ \t]*[({]"))) {
    name = substr(rest, RSTART, RLENGTH)
    sub(/[ \t]*[={].*$/, "", name)
    streams = streams "|" name
    rest = substr(rest, RSTART + RLENGTH)
  }
  if (code !~ />>/) return 0
  if (code ~ /(^|[^A-Za-z0-9_])(std::)?w?cin[ \t]*>>/) return 1
  if (code ~ ("(^|[^A-Za-z0-9_])" stream "[ \t]*[({][^;]*[)}][ \t]*>>")) return 1
  return streams != "" && code ~ ("(^|[^A-Za-z0-9_.>])(" substr(streams, 2) ")[ \t]*>>")
}

# The words a reason may hold that say nothing of the text.
function hollow(word) {
  return word ~ /^(a|an|the|of|to|in|on|is|it|its|s|and|or|for|as|at|by|be|so|ok|okay|fine|safe|trusted|checked|needed|intended|known|works|working|because|here|this|that|these|those|reason|number|reader|number-reader|todo|fixme|later|legacy|temporary|allowed|approved|good|valid|sure)$/
}

# Whether the line's comment gives a reason: "number-reader:", then three
# words or more, two of them saying something of the text, none saying the
# text is a box's. `refusal` says why a reason was not taken.
function excused(text,    k, why, n, i, words, telling, all, typed) {
  refusal = ""
  if (mode == "cases") sub(/[ \t]*\/\/[ \t]*caught[ \t]*$/, "", text)
  k = index(text, "number-reader:")
  if (!k) return 0
  why = substr(text, k + length("number-reader:"))
  gsub(/[^A-Za-z0-9]+/, " ", why)
  typed = typed_word(why)
  if (typed != "") {
    refusal = "its reason says the text is a box's (\"" typed "\"): read it with ReadTypedNumber"
    return 0
  }
  n = split(why, words, " ")
  all = 0
  telling = 0
  for (i = 1; i <= n; i++) {
    if (words[i] !~ /[A-Za-z]/) continue
    all++
    if (!hollow(tolower(words[i]))) telling++
  }
  if (all >= 3 && telling >= 2) return 1
  refusal = "its reason does not say what the text is in three words, two of them of the text"
  return 0
}

FNR == 1 {
  block = 0; raw = ""; streams = ""; ten = "(10[uUlL]*)"
  for (name in tens) delete tens[name]
  for (name in tennames) delete tennames[name]
  for (l in before) { delete before[l]; delete beforeline[l]; delete beforecomment[l] }
  for (l in named) delete named[l]
}
{
  code = code_of($0)
  note_ten_names(code)
  if (!(FNR in named) && converts(code)) { named[FNR] = 1; if (!excused(comment)) name_refused() }
  # The last three lines, for a place value grown after its line.
  before[FNR] = code; beforeline[FNR] = $0; beforecomment[FNR] = comment
  if ((FNR - 3) in before) { delete before[FNR - 3]; delete beforeline[FNR - 3]; delete beforecomment[FNR - 3] }
}

# Names the current line, with why its reason was not taken where it has
# one: "  file:line: text   (its reason ...)".
function name_refused(    line, name) {
  line = $0
  sub(/^[ \t]+/, "", line)
  name = FILENAME
  sub(/^\.\//, "", name)
  printf "  %s:%d: %s%s\n", name, FNR, line, (refusal == "" ? "" : "   (" refusal ")")
}

# Names an earlier line: "  file:line: text".
function name_line(l, text,    name) {
  sub(/^[ \t]+/, "", text)
  name = FILENAME
  sub(/^\.\//, "", name)
  printf "  %s:%d: %s\n", name, l, text
}
AWK
# The shared reading of a line's code goes first.
scanner="$(cat "$here/cpp_code.awk")"$'\n'"$scanner"

scan() {
  xargs -0 -r awk -v mode="$1" "$scanner"
}

# The C++ sources of a tree, but for the shared readers, tests and the
# planted trees of the tree's checks.
tree_sources() {
  cpp_tree_sources ! -path ./platform/text/aktext.cpp
}

report() {
  report_found "$1" "every number is read through the shared readers or with its reason" \
    "These lines turn text into a number outside the shared readers of platform/text/aktext.h" \
    "(use ReadFileNumber, ReadFileWholeNumber or ReadTypedNumber, or give the reason on the line" \
    "after \"// number-reader:\"):"
}

case "${1:-}" in
  --files)
    shift
    found=$(listed_files "$@" | scan tree)
    report "$found"
    ;;
  --cases)
    cd "$2"
    found=$(tree_sources | scan cases | named_places)
    planted=$(tree_sources | planted_places)
    status=0
    report_planted_differences "$found" "$planted" "planted and not caught:" "caught and not planted:"
    end_planted_cases "$planted" "planted lines are caught and every other line passes"
    ;;
  *)
    cd "${1:-$here/..}"
    found=$(tree_sources | scan tree)
    report "$found"
    ;;
esac

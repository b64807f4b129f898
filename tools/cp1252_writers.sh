#!/usr/bin/env bash
# Refuses a text reaching a Windows-1252 file, packet or record field by any
# way but the one writer, unless the line says why no character can be lost.
#
#   tools/cp1252_writers.sh [source folder]   the tree (CTest runs it as
#                                             cp1252_writers)
#   tools/cp1252_writers.sh --cases FOLDER    the check's own planted tree
#                                             (CTest's cp1252_writers_cases)
#
# Texts in the suite's files and packets are Windows-1252. A text the user
# typed goes in through appkit's cp1252FromTyped (or a dialog's
# acceptedCp1252, or the planner's fileTextFromTyped), which refuses a
# character the code page cannot hold with its reason and gives the text as
# appkit::Cp1252Text; a record's text field is filled from that type only
# (appkit::putCp1252Field, or a setter that takes the type). A C++ source of
# the suite is named with its line, and the check fails, where its code (not
# a comment, not a string):
#   - calls utf8ToCp1252 or cp1252FromUtf8, which turn a character the code
#     page lacks into "?" without a word;
#   - converts by hand: toLatin1, toLocal8Bit, QStringEncoder, QTextCodec;
#   - copies a text into a field: memcpy, memmove, strcpy, strncpy, stpcpy,
#     strcat, strncat or std::copy_n whose source is a string's bytes
#     (".data()", ".c_str()", a string literal, "toStdString()");
#   - declares a field setter that does not take the type: a function with a
#     fixed char field it writes among its parameters ("char (&field)[N]",
#     "char* field", "char* dst"; not const) and a text beside it
#     (std::string_view, a std::string, a const char*), with no Cp1252Text;
# unless a comment on the same line, or a line of nothing but a comment
# just above it, gives the reason after "cp1252:": what
# the text is and why it holds only characters of the code page, or why a
# "?" is what the reader should see (three words or more: "// cp1252: list
# entry shown from file bytes"). A field setter is a text's way into a
# record, so no reason excuses one that sets a text: its reason must begin
# by naming what it sets as one of the kinds that are not texts, "a path",
# "the system's bytes of a path", "a socket path", "a record's image" or
# "ASCII flag letters" ("// cp1252: the system's bytes of a path, kept as
# they are"); a setter of anything else takes appkit::Cp1252Text. The writer
# itself (platform/text/aktext.cpp), tests and the planted tree are not
# scanned.
#
# In --cases mode the folder is scanned as a tree, and a line must be
# named exactly when it ends with the comment "// caught".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tools/check_common.sh
source "$here/check_common.sh"

read -r -d '' scanner << 'AWK' || true
# Whether the code of a line converts to Windows-1252 the silent way.
function converts(code) {
  return code ~ /(^|[^A-Za-z0-9_])(utf8ToCp1252|cp1252FromUtf8)([^A-Za-z0-9_]|$)/
}

# Whether it converts by hand, outside the writer.
function hand_converts(code) {
  return code ~ /(^|[^A-Za-z0-9_])(toLatin1|toLocal8Bit|QStringEncoder|QTextCodec)([^A-Za-z0-9_]|$)/
}

# The second argument of the call whose "(" stands at `open` in `code`
# (its top-level commas counted), or "" when there is none.
function second_argument(code, open,    i, c, depth, arg, start) {
  depth = 0
  arg = 1
  for (i = open + 1; i <= length(code); i++) {
    c = substr(code, i, 1)
    if (c == "(" || c == "[" || c == "{") depth++
    else if (c == ")" || c == "]" || c == "}") {
      if (depth == 0) return arg == 2 ? substr(code, start, i - start) : ""
      depth--
    } else if (c == "," && depth == 0) {
      if (arg == 2) return substr(code, start, i - start)
      arg++
      start = i + 1
    }
  }
  return arg == 2 ? substr(code, start) : ""
}

# Whether a copy call of the code takes a string's bytes as its source.
function copies_text(code,    rest, at, k, source) {
  rest = code
  at = 0
  while (match(rest, /(^|[^A-Za-z0-9_])(memcpy|memmove|strcpy|strncpy|stpcpy|stpncpy|strcat|strncat|copy_n)[ \t]*\(/)) {
    k = at + RSTART + RLENGTH - 1
    source = second_argument(code, k)
    gsub(/^[ \t]+|[ \t]+$/, "", source)
    if (source ~ /(\.|->)(data|c_str)\(\)$/ || source ~ /""$/ || source ~ /toStdString\(\)/) return 1
    at = k
    rest = substr(code, k + 1)
  }
  return 0
}

# Whether the line declares a setter of a fixed char field that takes a
# text other than the type.
function untyped_setter(code,    fields) {
  fields = code
  gsub(/const[ \t]+char/, "const_char", fields)
  if (fields !~ /(^|[^A-Za-z0-9_])char[ \t]*(\([ \t]*&[ \t]*[A-Za-z_0-9]*[ \t]*\)[ \t]*\[|\*[ \t]*(field|dst|dest)[ \t]*[,)])/) return 0
  if (code ~ /Cp1252Text/) return 0
  return code ~ /(std::string_view|const[ \t]+std::string[ \t]*&|std::string[ \t]+[A-Za-z_]|const[ \t]+char[ \t]*\*[ \t]*[A-Za-z_0-9]*[ \t]*[,)])/
}

# A reason of three words or more after "cp1252:" in the line's comment.
function reasoned(text,    words) {
  if (!match(text, /cp1252:/)) return 0
  text = substr(text, RSTART + RLENGTH)
  gsub(/[^A-Za-z0-9' -]/, " ", text)
  return split(text, words, /[ \t]+/) - (text ~ /^[ \t]/) - (text ~ /[ \t]$/) >= 3
}

# A reason that begins by naming a kind that is not a text, the one escape
# of a field setter.
function not_a_text(text) {
  if (!reasoned(text)) return 0
  match(text, /cp1252:/)
  text = substr(text, RSTART + RLENGTH)
  sub(/^[ \t]+/, "", text)
  return text ~ /^(a path|the system's bytes of a path|a socket path|a record's image|ASCII flag letters)([^A-Za-z0-9_'-]|$)/
}

# A declaration of either ("std::string utf8ToCp1252(...);") is no call.
function declares(code) {
  return code ~ /^[ \t]*(std::)?string[ \t]+(utf8ToCp1252|cp1252FromUtf8)[ \t]*\(/
}

FNR == 1 { block = 0; raw = ""; above = "" }
{
  code = code_of($0)
  setter = untyped_setter(code)
  hit = (converts(code) && !declares(code)) || hand_converts(code) || copies_text(code)
  if (setter && !not_a_text(comment) && !not_a_text(above)) name_hit()
  else if (hit && !reasoned(comment) && !reasoned(above)) name_hit()
  # A line of nothing but a comment gives its reason to the line below.
  above = code ~ /^[ \t]*$/ ? comment : ""
}
AWK
# The shared reading of a line's code goes first.
scanner="$(cat "$here/cpp_code.awk")"$'\n'"$scanner"

scan() {
  xargs -0 -r awk "$scanner"
}

sources() {
  cpp_tree_sources ! -path ./platform/text/aktext.cpp
}

case "${1:-}" in
  --cases)
    cd "$2"
    found=$(sources | scan | named_places)
    planted=$(sources | planted_places)
    status=0
    report_planted_differences "$found" "$planted" "planted and not caught:" "caught and not planted:"
    end_planted_cases "$planted" "planted conversions are caught and every other line passes"
    ;;
  *)
    cd "${1:-$here/..}"
    found=$(sources | scan)
    report_found "$found" "every text reaches a Windows-1252 field through the writer, or says why it loses no character" \
      "These lines turn a text into Windows-1252 by hand (\"?\" for a character the code page lacks), or copy a" \
      "text into a field, or set a field from a text that is not appkit::Cp1252Text; read a typed text through" \
      "cp1252FromTyped (acceptedCp1252) and store it with putCp1252Field, or give the reason after \"// cp1252:\":"
    ;;
esac

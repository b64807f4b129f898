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
# (appkit::putCp1252Field, or a setter that takes the type).
#
# The check reads a call or a declaration whole, however the code format
# lays it over lines, from the file's tokens (tools/cpp_tokens.awk). A C++
# source of the suite is named with a line, and the check fails, where its
# code (not a comment, not a string):
#   - calls utf8ToCp1252 or cp1252FromUtf8, which turn a character the code
#     page lacks into "?" without a word;
#   - converts by hand: toLatin1, toLocal8Bit, QStringEncoder, QTextCodec;
#   - copies a text into a field: strcpy, strncpy, stpcpy, strcat, strncat
#     (and their kin) from any source, for theirs is a text; memcpy,
#     memmove, std::copy_n or std::copy whose source is a string's bytes
#     (".data()", ".c_str()", "&text[0]", a string literal, anything made
#     by toStdString or toUtf8, "text.begin()"); a string's own copy into
#     a buffer ("text.copy(r.name, n)"); snprintf or sprintf of a text
#     ("%s") alone, or into a record's field;
#   - declares a field setter that does not take the type, its parameters
#     on one line or over several: a function with a fixed char field it
#     writes among its parameters (not const: "char (&field)[N]", "char*
#     field", named as a field, dst, dest, out or "...Field"; by any name in
#     a function named as a setter, Set..., Put..., Store..., Assign...,
#     Fill...) and a text beside it (std::string_view, a std::string, a
#     const char*, a QString), with no Cp1252Text; or a member of a field
#     type (a class whose data is fixed char fields alone, as the planner's
#     FixedText) that takes such a text and is neither const nor private
#     (its constructor, assign, operator=), for "p.Name = text;" goes
#     through it;
# unless a comment on a line of the statement, or a line of nothing but a
# comment just above it, gives the reason after "cp1252:": what the text
# is and why it holds only characters of the code page, or why a "?" is
# what the reader should see (three words or more: "// cp1252: the list's
# own line, shown from file bytes"). A reason that says the text is one a
# person typed (tools/cpp_code.awk, typed_word: "the name the user typed",
# "the figure in nameEdit"; a record's field and an input file are no box
# here) is refused: a typed text goes through cp1252FromTyped. A field
# setter is a text's way into a record, so no reason excuses one that sets
# a text, and none on it excuses its callers: its reason must begin by
# naming what it sets as one of the kinds that are not texts, "a path",
# "the system's bytes of a path", "a socket path", "a record's image",
# "ASCII flag letters" ("// cp1252: the system's bytes of a path, kept as
# they are"), or say the buffer is "not in a record" (a lookup key, a
# message its caller shows); a setter of anything else takes
# appkit::Cp1252Text. The writer itself (platform/text/aktext.cpp), tests
# and the planted tree are not scanned.
#
# In --cases mode the folder is scanned as a tree, and a line must be
# named exactly when it ends with the comment "// caught".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tools/check_common.sh
source "$here/check_common.sh"

read -r -d '' scanner << 'AWK' || true
function is_word(k, pattern) { return k >= 1 && k <= nt && tk[k] == "w" && tt[k] ~ pattern }
function is_punct(k, text) { return k >= 1 && k <= nt && tk[k] == "p" && tt[k] == text }
function calls_at(k) { return is_punct(k + 1, "(") }
function member_call(k) { return calls_at(k) && (is_punct(k - 1, ".") || is_punct(k - 1, "->")) }

# Whether token k (a word followed by "(") calls the function rather than
# declaring it ("std::string utf8ToCp1252(...);").
function a_call(k,    b) {
  b = k - 1
  while (is_punct(b, "::") && tk[b - 1] == "w") b -= 2
  if (b < 1) return 0
  if (tk[b] == "w") return tt[b] ~ /^(return|co_return|else|do|case|throw|new)$/
  if (tk[b] == "p") return tt[b] !~ /^(\*|&|>|~)$/
  return 1
}

# Whether the argument from token `from` to `to` is a text's bytes: a
# string's ".data()", ".c_str()" or ".constData()" (or its first byte's
# address, "&text[0]", "&text.front()"), a string literal, a
# text made from a QString (toStdString, toUtf8) anywhere in it
# ("&text.toStdString()[0]"), or the start of a string ("text.begin()").
function text_source(from, to,    t) {
  if (from > to) return 0
  if (from == to && tk[from] == "s") return 1
  t = tokens_text(from, to)
  if (t ~ /(\.|->)(data|c_str|constData)\(\)$/) return 1
  # Its first byte's address, as ".data()" gives it: "&text[0]", "&text.front()".
  if (t ~ /^&.*(\[0\]|(\.|->)front\(\))$/) return 1
  if (t ~ /(^|[^A-Za-z0-9_])(toStdString|toUtf8|toStdWString)\(/) return 1
  if (t ~ /(\.|->)c?begin\(\)$/ || t ~ /^(std::)?c?begin\(/) return 1
  return 0
}

# Whether the argument is a field of a record: a member, or an element of
# one ("r.name", "rec->species[i].code", "out.header[2]").
function field_destination(from, to) {
  return tokens_text(from, to) ~ /(\.|->)[A-Za-z_][A-Za-z0-9_]*(\[[^]]*\])*$/
}

# The token to name where a text is copied or converted the silent way at
# token k (a word), or 0.
function copy_at(k,    t, n, f) {
  t = tt[k]
  if (!(t in trigger) || tpp[k]) return 0
  if (t ~ /^(utf8ToCp1252|cp1252FromUtf8)$/) return (calls_at(k) && !a_call(k)) ? 0 : k
  if (t ~ /^(toLatin1|toLocal8Bit|QStringEncoder|QTextCodec)$/) return k
  if (!calls_at(k) || !a_call(k)) return 0
  # The C library's copies of a text: whatever the source, it is a text.
  if (t ~ /^(strcpy|strncpy|stpcpy|stpncpy|strcat|strncat|strlcpy|strlcat|wcscpy|wcsncpy)$/ && !member_call(k)) return k
  n = arguments(k + 1)
  if (t ~ /^(memcpy|memmove|mempcpy)$/ && !member_call(k)) return n >= 2 && text_source(arg_first[2], arg_last[2]) ? k : 0
  if (t == "copy_n" && !member_call(k)) return n >= 1 && text_source(arg_first[1], arg_last[1]) ? k : 0
  if (t == "copy" && !member_call(k) && n == 3) return text_source(arg_first[1], arg_last[1]) ? k : 0
  # A string's own copy into a buffer: "text.copy(r.name, 20)".
  if (t == "copy" && member_call(k) && n >= 2) return k
  # A text printed into a field: "%s" alone, or into a record's field.
  if (t ~ /^(snprintf|sprintf)$/ && !member_call(k)) {
    f = format_of(n)
    if (f == "%s" || (index(f, "%s") && field_destination(arg_first[1], arg_last[1]))) return k
  }
  return 0
}

# The format of a printf call whose arguments were just read: the first
# argument that is a string literal (its literals joined).
function format_of(n,    a, k, t) {
  for (a = 1; a <= n; a++) {
    t = ""
    for (k = arg_first[a]; k <= arg_last[a] && tk[k] == "s"; k++) t = t tt[k]
    if (k > arg_last[a] && t != "") return t
  }
  return ""
}

# Whether the parameter from token `from` to `to` is a fixed field a setter
# writes: "char* field", "char (&out)[N]" (not const), named as a field
# (field, dst, dest, out, or ending in "Field"), or by any name where
# `any_name` is set (a function named as a setter).
function field_parameter(from, to, any_name,    k, name) {
  if (has_word(from, to, "const")) return 0
  k = from
  while (is_word(k, "^(unsigned|signed)$")) k++
  if (!is_word(k, "^char$")) return 0
  if (is_punct(k + 1, "*") && !is_punct(k + 2, "*")) name = k + 2
  else if (is_punct(k + 1, "(") && is_punct(k + 2, "&")) name = k + 3
  else return 0
  if (any_name) return 1
  return is_word(name, "^(field|fields|dst|dest|out|[A-Za-z_][A-Za-z0-9_]*Field|[a-z]+_field)$")
}

# Whether the parameter is a text other than the type: a string_view, a
# string, a const char*, a QString, a QByteArray (not a pointer to one).
function text_parameter(from, to,    k) {
  if (has_word(from, to, "Cp1252Text")) return 0
  for (k = from; k <= to; k++) {
    if (is_word(k, "^(string_view|string|QString|QStringView|QByteArray|QLatin1String)$") && !is_punct(k + 1, "*")) return 1
    if (is_word(k, "^char$") && is_punct(k + 1, "*") && has_word(from, k, "const")) return 1
  }
  return 0
}

# Whether the function whose parameters open at token `open` takes a text
# other than the type beside a fixed field (`field`: 0 asks the text
# alone; 2 takes a field by any name).
function untyped_parameters(open, field,    n, a, has_field, has_text) {
  n = arguments(open)
  has_field = 0; has_text = 0
  for (a = 1; a <= n; a++) {
    if (has_word(arg_first[a], arg_last[a], "Cp1252Text") || has_word(arg_first[a], arg_last[a], "TypedCp1252")) return 0
    if (field && field_parameter(arg_first[a], arg_last[a], field == 2)) has_field = 1
    else if (text_parameter(arg_first[a], arg_last[a])) has_text = 1
  }
  return has_text && (has_field || !field)
}

# Whether the "(" at token `open`, after a name, opens the parameters of
# a function declared or defined there (not a call): its statement starts
# with a type and holds no "=" before it.
function declares_function(open,    first, k) {
  first = stmt_first(open)
  if (open - 1 <= first && !is_word(first, "^(explicit|operator)$")) return 0
  for (k = first; k < open; k++) {
    if (tk[k] == "p" && tt[k] == "=" && !is_word(k - 1, "^operator$")) return 0
    if (tk[k] == "p" && tt[k] == "(" ) return 0
  }
  return 1
}

# The classes of the file that are a fixed text field themselves: every
# data member a char array ("char name[8];", "std::array<char, N>
# bytes_;"); fixed[] of the "{" of their bodies.
function fixed_classes(    k, depth, stack, s, c) {
  depth = 0
  split("", fixed)
  split("", other)
  for (k = 1; k <= nt; k++) {
    if (tk[k] != "p") continue
    if (tt[k] == "{") {
      stack[++depth] = k
      continue
    }
    if (tt[k] == "}") { if (depth) depth--; continue }
    if (!depth || tt[k] != ";") continue
    # A data member of the class whose body is innermost: a statement of
    # the body with no "(" (no function, no call).
    c = stack[depth]
    s = stmt_first(k)
    if (!is_class_body(c) || has_word(s, k, "static") || has_word(s, k, "using") || has_word(s, k, "friend") || holds_punct(s, k, "(")) continue
    if (is_word(s, "^(public|private|protected)$") && is_punct(s + 1, ":")) s += 2
    if ((is_word(s, "^char$") && tk[s + 1] == "w" && is_punct(s + 2, "[")) ||
        (is_word(s, "^std$") && is_punct(s + 1, "::") && is_word(s + 2, "^array$") && is_punct(s + 3, "<") && is_word(s + 4, "^char$")))
      fixed[c] = 1
    else other[c] = 1
  }
  for (c in other) delete fixed[c]
}

function holds_punct(from, to, text,    k) {
  for (k = from; k <= to; k++) if (tk[k] == "p" && tt[k] == text) return 1
  return 0
}

function is_class_body(open,    s) {
  if (!opens_block(open)) return 0
  s = stmt_first(open)
  if (is_word(s, "^template$") && is_punct(s + 1, "<")) s = template_end(s + 1) + 1
  return is_word(s, "^(class|struct|union)$")
}

# The token to name where a setter of a fixed field is declared that takes
# a text other than the type, or 0: a function with a fixed field among its
# parameters (named as a field, or by any name where the function is named
# as a setter: Set..., Put..., Store..., Assign..., Fill...) and a text
# beside it, its parameters laid over any number of lines; or a member of a
# class that is a fixed text field itself (its constructor, operator=,
# assign, ...) that takes a text and is not const.
function setter_at(k,    open, shut, b) {
  if (!calls_at(k) || tpp[k]) return 0
  open = k + 1
  if (!pair[open] || !declares_function(open)) return 0
  if (untyped_parameters(open, tt[k] ~ /^(Set|Put|Store|Assign|Fill|set|put|store|assign|fill)([A-Z_]|$)/ ? 2 : 1)) return k
  b = enclosing_block(k)
  if (!b || !fixed[b] || private_member(k, b)) return 0
  shut = pair[open]
  if (is_word(shut + 1, "^const$")) return 0
  return untyped_parameters(open, 0) ? k : 0
}

# Whether the member at token k of the class whose body opens at `open` is
# private: its own class's code is all that can call it.
function private_member(k, open,    b, s) {
  for (b = k - 1; b > open; b--) {
    if (tk[b] == "p" && (tt[b] == "}" || tt[b] == ")" || tt[b] == "]") && pair[b]) { b = pair[b]; continue }
    if (is_punct(b, ":") && is_word(b - 1, "^(public|private|protected)$")) return tt[b - 1] == "private"
  }
  s = stmt_first(open)
  if (is_word(s, "^template$") && is_punct(s + 1, "<")) s = template_end(s + 1) + 1
  return is_word(s, "^class$")
}

# The "{" of the block that holds token k, the innermost, or 0.
function enclosing_block(k,    b) {
  for (b = k - 1; b >= 1; b--) {
    if (tk[b] != "p") continue
    if ((tt[b] == "}" || tt[b] == ")" || tt[b] == "]") && pair[b]) { b = pair[b]; continue }
    if (tt[b] == "{") return b
  }
  return 0
}

# A reason of three words or more after "cp1252:", none of them saying the
# text is one a person typed ("the name the user typed" does not pass: a
# typed text goes through cp1252FromTyped).
function reasoned(text) {
  return text != "" && three_words(text) && typed_word(text, 1) == ""
}

# A reason that begins by naming a kind that is not a text, the one escape
# of a field setter.
function not_a_text(text) {
  if (!reasoned(text)) return 0
  sub(/^[ \t]+/, "", text)
  return text ~ /^(a path|the system's bytes of a path|a socket path|a record's image|ASCII flag letters|not in a record)([^A-Za-z0-9_'-]|$)/
}

function scan_file(    k, w, first, last, reason) {
  fixed_classes()
  for (k = 1; k <= nt; k++) {
    if (tk[k] != "w") continue
    if (tt[k] == "operator" && is_punct(k + 1, "=") && is_punct(k + 2, "(")) w = setter_at(k + 1)
    else w = setter_at(k)
    if (w) {
      first = stmt_first(k); last = stmt_last(k)
      if (!not_a_text(stmt_reason(first, last, "cp1252:"))) name_token(w)
      continue
    }
    w = copy_at(k)
    if (!w) continue
    first = stmt_first(k); last = stmt_last(k)
    if (!reasoned(stmt_reason(first, last, "cp1252:"))) name_token(w)
  }
}

BEGIN {
  split("utf8ToCp1252 cp1252FromUtf8 toLatin1 toLocal8Bit QStringEncoder QTextCodec strcpy strncpy stpcpy stpncpy " \
        "strcat strncat strlcpy strlcat wcscpy wcsncpy memcpy memmove mempcpy copy_n copy snprintf sprintf", words, " ")
  for (i in words) trigger[words[i]] = 1
}
FNR == 1 && NR > 1 { end_tokens() }
{ read_tokens() }
END { end_tokens() }
AWK
# The shared readings of a line's code and of a file's tokens go first.
scanner="$(cat "$here/cpp_code.awk" "$here/cpp_tokens.awk")"$'\n'"$scanner"

scan() {
  xargs -0 -r awk -v mode="$1" "$scanner"
}

sources() {
  cpp_tree_sources ! -path ./platform/text/aktext.cpp
}

case "${1:-}" in
  --cases)
    cd "$2"
    found=$(sources | scan cases | named_places)
    planted=$(sources | planted_places)
    status=0
    report_planted_differences "$found" "$planted" "planted and not caught:" "caught and not planted:"
    end_planted_cases "$planted" "planted conversions are caught and every other line passes"
    ;;
  *)
    cd "${1:-$here/..}"
    found=$(sources | scan tree)
    report_found "$found" "every text reaches a Windows-1252 field through the writer, or says why it loses no character" \
      "These lines turn a text into Windows-1252 by hand (\"?\" for a character the code page lacks), or copy a" \
      "text into a field, or set a field from a text that is not appkit::Cp1252Text; read a typed text through" \
      "cp1252FromTyped (acceptedCp1252) and store it with putCp1252Field, or give the reason after \"// cp1252:\":"
    ;;
esac

#!/usr/bin/env bash
# Refuses a message that states a figure through printf's own rounding
# rather than through the one writer of the messages' figures
# (appkit::StatedFigure, appkit::StatedText; platform/text/aktext.h).
#
#   tools/stated_figures.sh [source folder]   the tree (CTest runs it as
#                                             stated_figures)
#   tools/stated_figures.sh --cases FOLDER    the check's own planted tree
#                                             (CTest's stated_figures_cases)
#
# A message states the figure the program used: "%.1f" of 100.05 written
# by cfmt reads "100.1", a figure the program never held, where
# StatedFigure writes "100.05". The check reads a call or a statement
# whole, however the code format lays it over lines, from the file's tokens
# (tools/cpp_tokens.awk). A C++ source of the suite is named with a line,
# and the check fails, where
#   - its code calls a printf with a format that holds a fixed-point
#     figure: "%f", "%.1f", "%6.2f", "%lf", "%-8.3F" (the conversions
#     StatedFigure writes; "%g" and "%e" are written as they are by
#     StatedText too; not "%.*f", whose decimals the program works out for
#     each figure), and reads as a message. A printf is the C library's
#     (snprintf, sprintf, asprintf, printf, fprintf, vsnprintf), cfmt and
#     vcfmt, and every function of the tree declared with the printf format
#     attribute ("__attribute__((format(printf, 1, 2)))", "[[gnu::format(
#     printf, 2, 3)]]": BatchFormat), which GCC checks as printf's, but the
#     writer StatedText; its format is the first argument that hands one
#     on: its string literals joined, each literal of a choice ("ok ? "..."
#     : "...""), or the literal a name of the same file holds ("kForm[] =
#     "..."", "kForm{"..."}", "#define FORM "..."", used as kForm,
#     kForm.c_str(), kForm.data());
#   - or a figure is written in the fixed form by another writer, in a
#     statement whose texts read as a message: Qt's 'f' form (QString's
#     arg(v, 0, 'f', 1), QString::number(v, 'f', 1), QLocale's toString(v,
#     'f', 1)), a stream's setprecision, std::to_string of a double or a
#     float (one the file last declared so, a cast to one, a number with a
#     point), which writes six decimals;
#   - or such a figure, written where no message is, goes into a name (a
#     printf's buffer, "snprintf(buf, ...)"; the name a statement gives the
#     result, "const std::string rate = cfmt("%.2f", v)", "text += ...")
#     that a later statement of the same block joins into a message: names
#     it where the format of the printf it is handed to, or else the
#     statement's texts, read as a message (not as the name a text gathers
#     into, "m += ..."); the line of the figure's writer is named.
# A text reads as a message where, with its conversions taken out, one of
# the words of a message's sentence stands in it as a word (Error, Warning,
# cannot, must, should, not, is, are, was, were, has, have, been, removed,
# lie(s), between, outside, out of, range, bound(s), exceed(s), above,
# below, limit, allowed, invalid, too, exists, now, Type, Enter, Please,
# expected), or a range "from ... to ...".
# A table's column ("%6.1f", "Merch Vol %.1f+", "# Stems at Age %5.1f") is
# no message and keeps cfmt: the table's width and decimals are the
# table's; a message that names a figure as a table shows it takes it from
# the table's own writer. The writer itself (platform/text/aktext.cpp),
# tests and the planted trees of the checks are not scanned.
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

# Whether a format's text, its conversions taken out, reads as a message.
function message_text(t) {
  gsub(/%[-+ #0]*[0-9*]*(\.[0-9*]*)?[hlLqjzt]*[A-Za-z%]/, " ", t)
  gsub(/\\[nrt]/, " ", t)
  if (t ~ /(^|[^A-Za-z])[Ff]rom [^ ]+ to([^A-Za-z]|$)/) return 1
  return t ~ /(^|[^A-Za-z])(Error|Warning|error|warning|cannot|must|should|not|is|are|was|were|has|have|been|removed|lie|lies|between|outside|out of|range|bound|bounds|exceed|exceeds|above|below|limit|allowed|invalid|too|exists|now|Type|type|Enter|enter|Please|please|expected)([^A-Za-z]|$)/
}
# Whether a format holds a fixed-point figure; not one whose decimals the
# program works out for each figure and hands on ("%.*f").
function fixed_figure(f) {
  gsub(/%%/, "", f)
  return f ~ /%[-+ #0]*[0-9*]*(\.[0-9]*)?[lL]?[fF]/
}

# The first and last token of the whole statement holding token k.
function whole_statement(k) {
  st_first = stmt_first(k)
  st_last = stmt_last(st_first)
  if (st_last < k) st_last = stmt_last(k)
}

# The text of every literal of the statement holding token k.
function statement_text(k,    t, i) {
  whole_statement(k)
  t = ""
  for (i = st_first; i <= st_last; i++) if (tk[i] == "s") t = t " " tt[i]
  return t
}

# The names the file gives a literal ("kForm[] = "..."", "form{"..."}",
# "#define FORM "...""): held[].
function note_held(    k, t) {
  split("", held)
  for (k = 1; k < nt; k++) {
    if (tk[k] != "w") continue
    if (tpp[k] && is_word(k - 1, "^define$") && tk[k + 1] == "s" && tpp[k + 1] == tpp[k]) {
      held[tt[k]] = ""
      for (t = k + 1; tk[t] == "s" && tpp[t] == tpp[k]; t++) held[tt[k]] = held[tt[k]] tt[t]
      continue
    }
    t = k + 1
    if (is_punct(t, "[") && is_punct(t + 1, "]")) t += 2
    if ((is_punct(t, "=") || is_punct(t, "{") || is_punct(t, "(")) && tk[t + 1] == "s") {
      held[tt[k]] = ""
      for (t = t + 1; tk[t] == "s"; t++) held[tt[k]] = held[tt[k]] tt[t]
    }
  }
}

# The declarations of the file, in order: for each name, the tokens where
# it is declared (decl_at[name, i], decl_count[name]) and whether as a
# double or float (decl_float[name, i]): "double v", "const float& rate",
# "int line".
function note_declarations(    k, b, floating, name, i) {
  split("", decl_count); split("", decl_at); split("", decl_float)
  for (k = 2; k < nt; k++) {
    if (tk[k] != "w" || tk[k + 1] != "p" || !index("=;,){[:(", tt[k + 1])) continue
    b = k - 1
    if (!(tk[b] == "w" || is_punct(b, "*") || is_punct(b, "&") || is_punct(b, ">"))) continue
    if (tk[b] == "w" && tt[b] ~ /^(return|else|case|new|delete|throw|goto|co_return|operator|sizeof)$/) continue
    floating = 0
    for (; b >= 1 && !(tk[b] == "p" && index("(,;{}=", tt[b])); b--)
      if (tk[b] == "w" && tt[b] ~ /^(double|float)$/) floating = 1
    name = tt[k]
    i = ++decl_count[name]
    decl_at[name, i] = k
    decl_float[name, i] = floating
  }
}

# Whether the name at token k was last declared, before k, a double or a
# float.
function floating_name(k,    name, i, found) {
  name = tt[k]
  found = 0
  for (i = 1; i <= decl_count[name] && decl_at[name, i] < k; i++) found = decl_float[name, i]
  return found
}

# The formats the argument from token `from` to `to` may hand on, each
# after a "\n": its literals joined where it is nothing else; each literal
# of a choice ("ok ? "..." : "...""); the literal a name of the file holds
# ("kForm", "kForm.data()", "forms::kForm", "FORM").
function formats_of(from, to,    k, t, all, choice, plain, name) {
  t = ""; all = ""; choice = 0; plain = 1
  for (k = from; k <= to; k++) {
    if (tk[k] == "s") { t = t tt[k]; continue }
    if (tk[k] == "s" || (tk[k] == "p" && (tt[k] == "?" || tt[k] == ":"))) { choice = 1; if (t != "") all = all "\n" t; t = ""; continue }
    plain = 0
    if (t != "") { all = all "\n" t; t = "" }
    if (tk[k] == "w" && (tt[k] in held) && !is_punct(k - 1, ".") && !is_punct(k - 1, "->")) {
      name = tt[k]
      if (k == to || is_punct(k + 1, ".") || is_punct(k + 1, "?") || is_punct(k + 1, ":") || is_punct(k + 1, ")")) all = all "\n" held[name]
    }
  }
  if (t != "") all = all "\n" t
  return all
}

# The formats of the call whose "(" is token `open`: those of its first
# argument that hands one on (fprintf's and snprintf's come after the
# stream or buffer).
function call_formats(open,    n, a, f) {
  n = arguments(open)
  for (a = 1; a <= n; a++) {
    f = formats_of(arg_first[a], arg_last[a])
    if (f != "") return f
  }
  return ""
}

# Whether one of the formats (each after a "\n") holds a fixed figure, and
# whether it reads as a message too (`message`).
function fixed_in(formats, message,    n, i, parts) {
  n = split(formats, parts, "\n")
  for (i = 1; i <= n; i++)
    if (fixed_figure(parts[i]) && (!message || message_text(parts[i]))) return 1
  return 0
}

# Whether the call whose "(" is token `open` writes a figure in the fixed
# form by Qt's rounding: an 'f' among its arguments (arg(v, 0, 'f', 1),
# number(v, 'f', 1), toString(v, 'f', 1)).
function qt_fixed_form(open,    n, a) {
  n = arguments(open)
  for (a = 1; a <= n; a++)
    if (arg_first[a] == arg_last[a] && tk[arg_first[a]] == "c" && tt[arg_first[a]] ~ /^[fF]$/) return 1
  return 0
}

# Whether the argument of std::to_string at "(" `open` is a floating
# figure, which it writes with six decimals: a name the file declares
# double or float, a cast to one, a number with a point.
function floating_argument(open,    k) {
  for (k = open + 1; k < pair[open]; k++) {
    if (tk[k] != "w") continue
    if (tt[k] ~ /^(double|float)$/ || ((tt[k] in decl_count) && !is_punct(k - 1, ".") && !is_punct(k - 1, "->") && floating_name(k))) return 1
    if (tt[k] ~ /^[0-9]*\.[0-9]|^[0-9]+[eE]/) return 1
  }
  return 0
}

# What token k writes: "message" where it states a fixed figure in a
# message itself, "figure" where it writes a fixed figure that a later
# statement may join into one, "" for neither.
function writes_at(k,    t, f) {
  t = tt[k]
  if (!is_punct(k + 1, "(") && t != "setprecision") return ""
  if ((t in printers) && !is_punct(k - 1, ".") && !is_punct(k - 1, "->")) {
    f = call_formats(k + 1)
    if (fixed_in(f, 1)) return "message"
    return fixed_in(f, 0) ? "figure" : ""
  }
  if ((t == "arg" && (is_punct(k - 1, ".") || is_punct(k - 1, "->"))) || (t == "number" && is_punct(k - 1, "::")) ||
      (t == "toString" && (is_punct(k - 1, ".") || is_punct(k - 1, "->") || is_punct(k - 1, "::")))) {
    if (!qt_fixed_form(k + 1)) return ""
    return message_text(statement_text(k)) ? "message" : "figure"
  }
  if (t == "to_string" && floating_argument(k + 1)) return message_text(statement_text(k)) ? "message" : "figure"
  if (t == "setprecision") return message_text(statement_text(k)) ? "message" : "figure"
  return ""
}

# The name a figure written at token k goes into: a printf's buffer
# ("snprintf(buf, ...)"), or the name its statement gives the result
# ("const std::string r = cfmt(...)", "text += QString::number(...)");
# "" for none.
function written_into(k,    b, n) {
  if (tt[k] ~ /^(snprintf|sprintf|vsnprintf|vsprintf)$/) {
    n = arguments(k + 1)
    if (n >= 1 && arg_first[1] == arg_last[1] && tk[arg_first[1]] == "w") return tt[arg_first[1]]
    return ""
  }
  whole_statement(k)
  for (b = st_first; b < k; b++)
    if ((is_punct(b, "=") || is_punct(b, "{") || is_punct(b, "(")) && tk[b - 1] == "w" && b - 1 >= st_first) {
      if (is_punct(b, "(") && !is_word(b - 2, ".")) { if (b - 1 == st_first || tk[b - 2] == "w" || is_punct(b - 2, ">") || is_punct(b - 2, "&")) return tt[b - 1]; continue }
      return tt[b - 1]
    }
  for (b = st_first; b < k; b++) if (is_punct(b, "+") && is_punct(b + 1, "=") && tk[b - 1] == "w") return tt[b - 1]
  return ""
}

# Whether a statement after the one holding token k, within its block,
# joins `name` into a message: names it (not as the name given a new
# value) where the printf call it is handed to, or else the statement's
# texts, read as a message. A statement that gives the name a new value
# ends the search.
function joined_later(k, name,    b, end_at, j, c) {
  whole_statement(k)
  b = st_last
  # The end of the block the statement stands in.
  end_at = nt
  for (j = st_first - 1; j >= 1; j--) {
    if (tk[j] != "p") continue
    if ((tt[j] == "}" || tt[j] == ")" || tt[j] == "]") && pair[j]) { j = pair[j]; continue }
    if (tt[j] == "{" && opens_block(j)) { end_at = pair[j] ? pair[j] : nt; break }
  }
  for (j = b + 1; j < end_at; j++) {
    if (tk[j] != "w" || tt[j] != name || is_punct(j - 1, ".") || is_punct(j - 1, "->") || is_punct(j - 1, "::")) continue
    if (is_punct(j + 1, "=") && !is_punct(j + 2, "=")) return 0
    if (is_punct(j + 1, "+") && is_punct(j + 2, "=")) continue
    c = printf_call_of(j)
    if (c) { if (fixed_in_text(call_formats(c + 1))) return 1; continue }
    if (message_text(statement_text(j))) return 1
  }
  return 0
}

# The printf call (the token of its name) whose arguments hold token k,
# the innermost, or 0.
function printf_call_of(k,    b, first) {
  first = stmt_first(k)
  for (b = k - 1; b >= first; b--) {
    if (tk[b] != "p") continue
    if ((tt[b] == ")" || tt[b] == "]" || tt[b] == "}") && pair[b]) { b = pair[b]; continue }
    if (tt[b] == "(" && tk[b - 1] == "w") return (tt[b - 1] in printers) ? b - 1 : 0
  }
  return 0
}

# Whether one of the formats (each after a "\n") reads as a message.
function fixed_in_text(formats,    n, i, parts) {
  n = split(formats, parts, "\n")
  for (i = 1; i <= n; i++) if (message_text(parts[i])) return 1
  return 0
}

function scan_file(    k, what, into) {
  note_held()
  note_declarations()
  for (k = 1; k <= nt; k++) {
    if (tk[k] != "w" || tpp[k] || !(tt[k] in watched)) continue
    what = writes_at(k)
    if (what == "message") name_token(k)
    else if (what == "figure") {
      into = written_into(k)
      if (into != "" && joined_later(k, into)) name_token(k)
    }
  }
}

# The writers of printf's figures: the C library's, and every function of
# the tree declared with the printf format attribute (cfmt, BatchFormat,
# ...), but the writer itself (StatedText).
BEGIN {
  split("snprintf sprintf vsnprintf vsprintf asprintf fprintf printf cfmt vcfmt", names, " ")
  for (i in names) printers[names[i]] = 1
  n = split(ENVIRON["STATED_FIGURES_PRINTERS"], names, " ")
  for (i = 1; i <= n; i++) if (names[i] != "StatedText") printers[names[i]] = 1
  for (p in printers) watched[p] = 1
  split("arg number toString to_string setprecision", names, " ")
  for (i in names) watched[names[i]] = 1
}
FNR == 1 && NR > 1 { end_tokens() }
{ read_tokens() }
END { end_tokens() }
AWK

# The first reading: the functions declared with the printf format
# attribute ("__attribute__((format(printf, 1, 2)))", "[[gnu::format(printf,
# 1, 2)]]"), which GCC itself checks as printf's.
read -r -d '' learner << 'AWK' || true
function scan_file(    k, s, e, b) {
  for (k = 1; k + 2 <= nt; k++) {
    if (tk[k] != "w" || tt[k] !~ /^(__)?format(__)?$/ || tt[k + 1] != "(" || tt[k + 2] !~ /^(__)?printf(__)?$/) continue
    # The declared function: the first name called in the declaration,
    # the attributes ("[[...]]", "__attribute__((...))") passed over.
    s = stmt_first(k)
    e = stmt_last(s)
    for (b = s; b <= e; b++) {
      if (tk[b] == "p" && tt[b] == "[" && pair[b]) { b = pair[b]; continue }
      if (tk[b] == "w" && tt[b] == "__attribute__" && tt[b + 1] == "(" && pair[b + 1]) { b = pair[b + 1]; continue }
      if (tk[b] == "w" && tt[b + 1] == "(" && tt[b] !~ /^(alignas|decltype|noexcept)$/) { print tt[b]; break }
    }
  }
}
FNR == 1 && NR > 1 { end_tokens() }
{ read_tokens() }
END { end_tokens() }
AWK
# The shared readings of a line's code and of a file's tokens go first.
scanner="$(cat "$here/cpp_code.awk" "$here/cpp_tokens.awk")"$'\n'"$scanner"
learner="$(cat "$here/cpp_code.awk" "$here/cpp_tokens.awk")"$'\n'"$learner"

# The C++ sources of a tree, but for the writer itself, tests and the
# planted trees of the tree's checks.
tree_sources() {
  cpp_tree_sources ! -path ./platform/text/aktext.cpp
}

# The files of the tree whose text matches the pattern $1 (grep's -E), for
# a quick look before the tokens are read: NUL-separated, none when none.
naming() {
  xargs -0 -r grep -lZ -E -- "$1" || [ $? = 123 ]
}

# The two readings: the printf's the tree declares (in the files that
# declare an attribute), then every call, in the files that name a writer.
scan() {
  local printers words p
  printers=$(tree_sources | naming '__attribute__|gnu::format' | xargs -0 -r awk "$learner" | sort -u | tr '\n' ' ')
  words="printf|cfmt|arg|number|toString|to_string|setprecision"
  for p in $printers; do words="$words|$p"; done
  tree_sources | naming "($words)[[:space:]]*\\(" \
    | STATED_FIGURES_PRINTERS="$printers" xargs -0 -r awk -v mode="$1" "$scanner"
}

case "${1:-}" in
  --cases)
    cd "$2"
    found=$(scan cases | named_places)
    planted=$(tree_sources | planted_places)
    status=0
    report_planted_differences "$found" "$planted" "planted and not caught:" "caught and not planted:"
    end_planted_cases "$planted" "planted messages are caught and every other line passes"
    ;;
  *)
    cd "${1:-$here/..}"
    found=$(scan tree)
    report_found "$found" "every message states its figures through StatedFigure or StatedText" \
      "These messages state a figure through printf's rounding (write them with appkit::StatedText," \
      "or the figure with appkit::StatedFigure; platform/text/aktext.h):"
    ;;
esac

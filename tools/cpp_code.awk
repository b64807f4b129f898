# The code of a C or C++ line, for the tree's text checks
# (tools/number_readers.sh, tools/unit_factors.sh, tools/function_length.sh,
# tools/dialog_census.sh, tools/include_circles.sh,
# tools/standard_streams.sh, tools/named_writes.sh, tools/cp1252_writers.sh,
# tools/stated_figures.sh): read before their own awk programs; and the
# words of a reason that say its text is one a person typed.
#
# The code of a line: comments and the insides of strings and characters
# taken out ("..." stays as an empty string). `block` and `raw` carry a
# block comment and a raw string over to the next line; `comment` is the
# text of the line's "//" comment, or "".
function code_of(line,    out, i, n, c, d, rest, k, was) {
  out = ""
  comment = ""
  i = 1
  was = 0
  n = length(line)
  while (i <= n) {
    # Every turn reads on; one that would read the same place again
    # stops the check here rather than loop until a time limit.
    if (i <= was) no_progress(i)
    was = i
    if (block) {
      k = index(substr(line, i), "*/")
      if (!k) return out
      block = 0
      i += k + 1
      out = out " "
      continue
    }
    if (raw != "") {
      k = index(substr(line, i), raw)
      if (!k) return out
      i += k - 1 + length(raw)
      raw = ""
      out = out "\"\""
      continue
    }
    rest = substr(line, i)
    k = match(rest, /\/\/|\/\*|["']/)
    if (!k) return out rest
    out = out substr(rest, 1, k - 1)
    i += k - 1
    c = substr(line, i, 1)
    d = substr(line, i + 1, 1)
    if (c == "/" && d == "/") { comment = substr(line, i + 2); return out }
    if (c == "/" && d == "*") { block = 1; i += 2; continue }
    if (c == "'" && substr(line, i - 1, 1) ~ /[0-9a-fA-F]/ && d ~ /[0-9a-fA-F]/) {
      i++   # a digit separator: 1'000
      continue
    }
    if (c == "\"" && substr(line, i - 1, 1) == "R") {
      k = index(substr(line, i + 1), "(")
      if (k) {
        raw = ")" substr(line, i + 1, k - 1) "\""
        i += k + 1
        continue
      }
    }
    # A string or character literal: skip to its closing quote.
    i++
    while (i <= n && substr(line, i, 1) != c) i += (substr(line, i, 1) == "\\") ? 2 : 1
    i++
    out = out c c
  }
  return out
}

# Names the current line as a hit: "  file:line: text".
function name_hit(    line, name) {
  line = $0
  sub(/^[ \t]+/, "", line)
  name = FILENAME
  sub(/^\.\//, "", name)
  printf "  %s:%d: %s\n", name, FNR, line
}

# Stops the check with status 2, naming the line and the column where a
# loop over the line's text no longer moves on (a fault of the check, not
# of the code read). A check with an END rule ends it at once when
# `code_stuck` is set.
function no_progress(column,    name) {
  name = FILENAME
  sub(/^\.\//, "", name)
  printf "%s:%d: the check stopped reading at column %d of this line: its scanner no longer moves on\n", name, FNR, column > "/dev/stderr"
  code_stuck = 1
  exit 2
}

# The word of a reason that says its text is one a person typed into a
# box, "" where none does (tools/number_readers.sh, tools/cp1252_writers.sh
# refuse such a reason: a box's text goes through its own reader). The
# words of a reason are its letters and digits, a hyphen or an apostrophe
# parting two ("user-typed", "QLineEdit's"). A box's text is said
#   - by a word of typing or of a box by any of its names: typed, entered,
#     keyed, pasted, box, edit, field, entry, spin, combo, input, keyboard,
#     QLineEdit, QPlainTextEdit, QDoubleSpinBox, ...;
#   - by a control's name in either habit of naming one by its kind:
#     "txtRate", "edtAge", "spnCount"; "notesEdit", "rateBox", "ageSpin"
#     ("field" is a record's where `records` is set: the Windows-1252
#     check's texts go into records' fields; an input file, record or line
#     is none);
#   - by a person (user, operator, forester, ...) together with a word of
#     giving a text (wrote, gave, put, chose, filled, ...) or of a window
#     (form, dialog, window, screen, prompt): "the rate the operator wrote
#     on the form". "user" or "type" alone say nothing of a box (a record's
#     type), nor does a person's own ("the user's settings file, written
#     by the program"), nor a window that writes its own text ("a column
#     text the dialog wrote for its number").
function typed_word(reason, records,    n, i, words, w, person, gives, screen) {
  gsub(/[^A-Za-z0-9]+/, " ", reason)
  n = split(reason, words, " ")
  person = ""; gives = 0; screen = 0
  for (i = 1; i <= n; i++) {
    w = words[i]
    if (w ~ /^(txt|edt|ed|spn|spin|cmb|cbo|combo|le|sb|dsb|tb)[A-Z][A-Za-z0-9]*$/) return w
    if (w ~ /^[a-z][a-z0-9]*([A-Z][a-z0-9]*)*(Edit|Box|Spin|Field|Combo|Entry|Input)(s|es)?$/) return w
    w = tolower(w)
    # A record's field is no box where `records` is set.
    if (records && w ~ /^fields?$/) continue
    # Nor is an input file, record or line.
    if (w ~ /^inputs?$/ && tolower(words[i + 1]) ~ /^(file|files|record|records|line|lines|folder|path)$/) continue
    if (w ~ /^(box|boxes|typed|types|typing|entered|enters|entering|keyed|pasted|pastes|pasting|keyboard|edit|edits|edited|editing|field|fields|entry|entries|spin|spinbox|spinner|combo|combobox|textbox|editbox|input|inputs)$/ ||
        w ~ /^q?(line|text|plaintext)edits?$/ || w ~ /^q?(double)?spinbox(es)?$/ || w ~ /^q?combobox(es)?$/) return words[i]
    # A person's own ("the user's settings file") is no person giving it.
    if (w ~ /^(user|users|operator|operators|forester|foresters|person|someone|somebody|human|clerk)$/ && person == "" && words[i + 1] != "s")
      person = words[i]
    if (w ~ /^(wrote|write|writes|written|writing|gave|give|gives|given|put|puts|chose|choose|chooses|chosen|picked|picks|filled|fills|said|says|supplied|supplies)$/) gives = 1
    if (w ~ /^(form|forms|dialog|dialogs|window|windows|screen|prompt)$/) screen = 1
  }
  return (person != "" && (gives || screen)) ? person : ""
}

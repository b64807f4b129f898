#!/usr/bin/env bash
# The census of the numeric boxes: every dialog and form class of the four
# programs (wingrova, bgrova, Chartix, the planner BKF, with the shared
# custom dialogs of platform/customui) that holds a numeric box is on a
# walk, or the check fails naming it.
#
#   tools/dialog_census.sh [source folder]   the tree (CTest runs it as
#                                            dialog_census)
#   tools/dialog_census.sh --list [folder]   the census itself, one class a
#                                            line with where its box is made
#   tools/dialog_census.sh --cases FOLDER    the check's own planted tree
#                                            (CTest's dialog_census_cases)
#
# Found from the code, not from a list:
#   - a dialog or form class is one that derives, at any depth, from
#     appkit's Dialog or Qt's QDialog, defined at a file's level or in
#     another class's body (a window's own dialog); its head is read
#     however it is laid out (over lines, as the code format breaks a long
#     one before or within its base list; after its template, on one line
#     or with the template's parameters over several; with an attribute
#     before its name, "class [[nodiscard]] Name : ..."), and a base named
#     through an alias ("using Base = appkit::Dialog;", "typedef
#     appkit::Dialog Base;") is the class the alias names; a class nested
#     in another that is no dialog itself (a row) holds its boxes for the
#     class around it;
#   - a class holds a numeric box where the code of one of its members
#     (its class body, a member defined inline there, or a definition
#     "Class::member(" in a source) makes or reads one: a slider or plain
#     box (new TessSlider, TessSlider made by make_unique,
#     TessCoefficientBox), a typed number read from an edit (readNumber,
#     acceptTyped, ReadTypedNumber, ReadTypedWholeNumber, the planner's
#     boundedNumber, boundedMoney, entryProblem, boundProblem), a file's
#     reader given what a box holds (ReadFileNumber or ReadFileWholeNumber
#     with a "text(" inside its call), a column-number box (AddColumnEdit,
#     ReadIntField), or Qt's input box reading a number itself
#     (QInputDialog::getDouble, getInt);
#     so does a class whose members call a free function of its program or
#     of the platform that does (at any depth: a dialog's check in a
#     Qt-free source), or a member of its own or of a base class that does
#     (at any depth, through every base and every base of a base: a base's
#     AddSlider calling its BindSlider, a helper written inline in a base's
#     header calling AddSlider of the base's own base), or that names a
#     Qt-free model class (named ...Model, as the forms' models are) that
#     holds one;
#   - a member of any class, a window or not, that opens an input box
#     (inputBox, InputBox, inputText, QInputDialog) or makes a dialog of
#     its own, not of a class ("QDialog box(this);", new QDialog, an
#     appkit::Dialog made there), and reads a number in its own code (or
#     through the members and functions above) is a box of its own,
#     "Class::member", on a walk when a walk of its program names the
#     member (a command such as PlannerMain::HarvestYearCmd);
#   - so is a free function that does, named by its name, on a walk when a
#     walk of its program names it or a member that calls it;
#   - a class with no edit box at all (QLineEdit, addEdit, AddColumnEdit,
#     a slider), itself or in a class it is built on, holds none: a window
#     that reads numbers from files only;
#   - a base class holding a box (the boxes its helpers make for the
#     dialogs built on it) is on a walk when one of the classes built on it
#     is; each class built on it that calls those helpers holds a box of
#     its own and is on a walk only by its own name.
# No class is excused: one whose box reads something other than a figure
# (a date read through the whole-number reader) is on a walk all the same,
# for its Done or OK with no edit keeps every byte (a form row with no box
# rows), and a comment beside it changes nothing.
#
# A walk is a test over every box of a program's dialogs (in a folder named
# tests; its suite or name speaks of a walk, its name of every box:
# DialogWalk.EveryNumericBoxHoldsWhatWasTyped, ...OfTheSettingsWalked) with
# the definitions of its file it reaches: a table of rows it names, the
# function building the table, at any depth. A class is on the walk when
# that code names the class, or the form name the class gives itself
# (setObjectName("frmPolygon")), or its strings name it (a table row
# "InputSpeciesDialog", a form "frmPolygon (cruised)"). Comments, other
# tests of the file, and tables no walk reaches name nothing: a row taken
# out of a table takes its class off the walk, wherever else the file
# speaks of it.
#
# In --cases mode the folder is scanned as a tree, and a class (or an
# input box's member or function) must be named exactly when its
# definition line (a line of its head) ends with "unwalked" in a comment;
# a marked line the census did not read as a head, a member or a function
# fails the run too, so a case the census loses is never passed over.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tools/check_common.sh
source "$here/check_common.sh"

read -r -d '' scanner << 'AWK' || true
# Whether the code makes or reads a numeric box.
function makes_box(code,    w) {
  w = "(^|[^A-Za-z0-9_])"
  if (code ~ /new[ \t]+TessSlider[ \t]*\(/ || code ~ /make_unique[ \t]*<[ \t]*TessSlider[ \t]*>/) return 1
  if (code ~ (w "(TessCoefficientBox|readNumber|acceptTyped|ReadTypedNumber|ReadTypedWholeNumber|boundedNumber|boundedMoney|entryProblem|boundProblem|AddColumnEdit|ReadIntField)[ \t]*\\(")) return 1
  # A file's reader given what a box holds: "ReadFileNumber(text(101))",
  # "ReadFileWholeNumber(edit->text().toStdString())".
  if (code ~ (w "ReadFile(Whole)?Number[ \t]*\\(([^;]*[^A-Za-z0-9_])?[Tt]ext[ \t]*\\(")) return 1
  # Qt's input box that reads a number itself: "QInputDialog::getDouble(".
  if (code ~ /QInputDialog[ \t]*::[ \t]*get(Double|Int)([^A-Za-z0-9_]|$)/) return 1
  return 0
}

# Whether the code makes a dialog of its own, not of a class: "QDialog
# box(this);", "new QDialog(", "std::make_unique<appkit::Dialog>(".
function makes_dialog(code,    d) {
  d = "(QDialog|(appkit::)?Dialog)"
  return code ~ ("(^|[^A-Za-z0-9_:])" d "[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*[({;]") || code ~ ("new[ \t]+" d "[ \t]*[({;]") || code ~ ("make_unique[ \t]*<[ \t]*" d "[ \t]*>")
}

# Whether the code opens an input box (a one-line question answered with
# a text).
function asks_input(code) {
  return code ~ /(^|[^A-Za-z0-9_])([Ii]nputBox|inputText|QInputDialog)([^A-Za-z0-9_]|$)/
}

# The insides of the string literals in the code of a line (comments left
# out), each after a blank; `sblock` carries a block comment over.
function strings_of(line,    out, i, n, c, rest, k, lit, was) {
  out = ""
  i = 1
  was = 0
  n = length(line)
  while (i <= n) {
    if (i <= was) no_progress(i)
    was = i
    if (sblock) {
      k = index(substr(line, i), "*/")
      if (!k) return out
      sblock = 0
      i += k + 1
      continue
    }
    rest = substr(line, i)
    k = match(rest, /\/\/|\/\*|["']/)
    if (!k) return out
    i += k - 1
    c = substr(line, i, 1)
    if (c == "/" && substr(line, i + 1, 1) == "/") return out
    if (c == "/") { sblock = 1; i += 2; continue }
    if (c == "'" && substr(line, i - 1, 1) ~ /[0-9a-fA-F]/ && substr(line, i + 1, 1) ~ /[0-9a-fA-F]/) { i++; continue }
    i++
    lit = ""
    while (i <= n && substr(line, i, 1) != c) {
      lit = lit substr(line, i, 1)
      i += (substr(line, i, 1) == "\\") ? 2 : 1
    }
    i++
    if (c == "\"") out = out " " lit
  }
  return out
}

# The definitions of a test source, each with its code and strings: a
# test (TEST, TEST_F, TEST_P), or a function, table or member named by
# what stands before its first "(", "=", "[", "{" or ";". A definition
# begins on a line at the file's, a namespace's or a class's level and
# ends where its braces close on a line ending in ";" or "}".
function walk_line(code, line,    strs, i, n, ch, t, suite, name) {
  strs = strings_of(line)
  if (!seg && code !~ /^[ \t]*$/ && code !~ /^[ \t]*(#|}|(public|private|protected)[ \t]*:)/) {
    if (code ~ /^[ \t]*namespace([^A-Za-z0-9_]|$)/) pending = "n"
    else if (code ~ /^[ \t]*(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*[^;(]*$/) pending = "c"
    else {
      seg = ++nseg[file]; segat = tdepth; segfile[file, seg] = file
      segname[file, seg] = ""; segroot[file, seg] = 0; segtext[file, seg] = ""
      if (match(code, /TEST(_F|_P)?[ \t]*\([ \t]*[A-Za-z0-9_]+[ \t]*,[ \t]*[A-Za-z0-9_]+/)) {
        t = substr(code, RSTART, RLENGTH); sub(/^[^(]*\([ \t]*/, "", t)
        suite = t; sub(/[ \t]*,.*/, "", suite)
        name = t; sub(/.*,[ \t]*/, "", name)
        segname[file, seg] = "-"
        # A walk over every box: a test of a walk whose name speaks of every box.
        if ((suite ~ /[Ww]alk/ || name ~ /[Ww]alk/) && name ~ /Every[A-Za-z0-9_]*Box/) {
          segroot[file, seg] = 1; walkfile[file] = prog
        }
      }
    }
  }
  if (seg) {
    segtext[file, seg] = segtext[file, seg] " " code " " strs
    if (segname[file, seg] == "") segname[file, seg] = segname_of(segtext[file, seg])
  }
  n = length(code)
  for (i = 1; i <= n; i++) {
    ch = substr(code, i, 1)
    if (ch == "{") { kind[++tdepth] = pending == "" ? "b" : pending; pending = "" }
    else if (ch == "}" && tdepth > 0) tdepth--
  }
  if (seg && tdepth <= segat && code ~ /[;}][ \t]*$/) {
    if (segname[file, seg] == "") segname[file, seg] = "-"
    seg = 0
  }
}

# The name a definition's text gives it ("" while its head is not yet
# whole, "-" when it names nothing).
function segname_of(text,    head) {
  head = text
  sub(/^[ \t]*template[ \t]*<[^>]*>/, "", head)
  if (head !~ /[(=[{;]/) return ""
  sub(/[(=[{;].*/, "", head)
  if (!match(head, /[A-Za-z_][A-Za-z0-9_]*[ \t]*$/)) return "-"
  head = substr(head, RSTART, RLENGTH); sub(/[ \t]*$/, "", head)
  return head
}

# The code and strings of a walk: its tests over every box, and each
# definition of the file they name, at any depth (a table of rows, the
# function that builds it).
function walk_code(f,    text, s, changed, nm) {
  text = ""
  for (s = 1; s <= nseg[f]; s++) { taken[f, s] = segroot[f, s]; if (taken[f, s]) text = text " " segtext[f, s] }
  changed = 1
  while (changed) {
    changed = 0
    for (s = 1; s <= nseg[f]; s++) {
      nm = segname[f, s]
      if (taken[f, s] || nm == "" || nm == "-") continue
      if (mentions(text, nm)) { taken[f, s] = 1; text = text " " segtext[f, s]; changed = 1 }
    }
  }
  return text
}

function mentions(body, word) {
  return (" " body " ") ~ ("[^A-Za-z0-9_]" word "[^A-Za-z0-9_]")
}

# Notes each name the code calls ("AddSlider(", "ui.inputBox("), under
# `key` (a class, a member, a function): called(key, name) then says
# whether its code calls the name.
function note_calls(key, code,    rest, nm) {
  rest = code
  while (match(rest, /[A-Za-z_][A-Za-z0-9_]*[ \t]*\(/)) {
    nm = substr(rest, RSTART, RLENGTH); sub(/[ \t]*\($/, "", nm)
    if (!((key, nm) in callsof)) { callsof[key, nm] = 1; callers[nm] = callers[nm] (nm in callers ? "\035" : "") key }
    rest = substr(rest, RSTART + RLENGTH)
  }
}

function called(key, name) { return (key SUBSEP name) in callsof }

# Reads a line of a class body, keeping the depth of its braces: the name
# of the member defined inline in the body ("void AddRateRow(int id) {
# AddSlider(...); }") whose code the line holds, or "".
function inline_member(code,    head, k, name, n, i, ch, ended) {
  if (cdepth == 1 && imember == "" && ipending == "") {
    head = code; k = index(head, "{")
    if (k) head = substr(head, 1, k - 1)
    if (index(head, "(")) {
      sub(/\(.*/, "", head)
      if (match(head, /[A-Za-z_][A-Za-z0-9_]*[ \t]*$/)) {
        name = substr(head, RSTART, RLENGTH); sub(/[ \t]*$/, "", name)
        # Not a macro (Q_PROPERTY(...)) nor a statement.
        if (name !~ /^[A-Z][A-Z0-9_]*$/ && name !~ /^(return|if|for|while|switch|sizeof|decltype|alignas|alignof|static_assert|noexcept)$/) {
          ipending = name; ipendingat = FNR; ipendingplanted = $0 ~ /\/\/.*unwalked[ \t]*$/
        }
      }
    }
  }
  ended = ""
  n = length(code)
  for (i = 1; i <= n; i++) {
    ch = substr(code, i, 1)
    if (ch == "{") {
      if (cdepth == 1 && ipending != "") {
        imember = ipending; ipending = ""
        if (!((inclass, imember) in memberat)) memberat[inclass, imember] = file ":" ipendingat
        if (ipendingplanted) { plantedmember[inclass, imember] = 1; marks[file ":" ipendingat] = 1 }
      }
      cdepth++
    } else if (ch == "}") {
      cdepth--
      if (cdepth == 1 && imember != "") { ended = imember; imember = "" }
    } else if (ch == ";" && cdepth == 1) ipending = ""
  }
  return imember != "" ? imember : ended
}

# Ends the class whose body the census reads: the class it is nested in
# goes on, at the level of its members, or none.
function end_class() {
  if (nests > 0) {
    inclass = outer[nests--]
    cdepth = 1
  } else inclass = ""
  imember = ""; ipending = ""
}

# Memoised derives_class.
function built_on(c, base,    key) {
  key = c SUBSEP base
  if (!(key in builton)) { depth = 0; builton[key] = derives_class(c, base) }
  return builton[key]
}

FNR == 1 {
  block = 0; raw = ""; cls = ""; func = ""; inclass = ""; member = ""
  sblock = 0; tdepth = 0; seg = 0; pending = ""
  cdepth = 0; imember = ""; ipending = ""; headcode = ""; nests = 0
  file = FILENAME; sub(/^\.\//, "", file)
  istest = file ~ /(^|\/)tests\//
  prog = file; sub(/\/.*/, "", prog)
}
{
  code = code_of($0)
  if (istest) { walk_line(code, $0); next }
  # Attributes out of a head's way: "class [[nodiscard]] Name : ...".
  if (index(code, "[[")) gsub(/\[\[[^]]*\]\][ \t]*/, "", code)
  if (index(code, "alignas")) gsub(/alignas[ \t]*\([^)]*\)[ \t]*/, "", code)
  # A class defined in a class's body, where its members are declared.
  nested = inclass != "" && cdepth == 1 && imember == "" && ipending == ""
  # A class head laid over lines ("class Name\n    : public Base {", as
  # the code format breaks a long one) is read as one line, named by the
  # line of its name; so is a template's, on one line or over several
  # ("template <int N> class ...", "template <typename T,\n typename U>").
  if (headcode != "") {
    code = headcode " " code
    if ($0 ~ /\/\/.*unwalked[ \t]*$/) headmark = FNR
    if (code !~ /[{;]/) { headcode = code; next }
    headcode = ""
  } else {
    headat = FNR; headmark = ($0 ~ /\/\/.*unwalked[ \t]*$/) ? FNR : 0
    if (inclass == "" || nested) {
      h = code; sub(/^[ \t]+/, "", h)
      if (h ~ /^(template[ \t]*<[^>]*>[ \t]*)?(class|struct)[ \t]+[A-Za-z_]/ && h !~ /[{;]/) { headcode = h; next }
      t = h
      if (h ~ /^template[ \t]*</ && gsub(/</, "", t) > gsub(/>/, "", t)) { headcode = h; next }
    }
  }
  if (inclass == "" && match(code, /^using[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*=/)) {
    # An alias of a class at the top level ("using Base = appkit::Dialog;"),
    # followed as the class it names.
    name = substr(code, RSTART, RLENGTH); sub(/^using[ \t]+/, "", name); sub(/[ \t]*=$/, "", name)
    b = substr(code, RSTART + RLENGTH); sub(/;.*/, "", b); gsub(/<[^>]*>/, "", b)
    gsub(/[ \t]/, "", b); sub(/.*::/, "", b)
    if (b != "") aliases[prog ":" name] = b
    next
  }
  if (inclass == "" && code ~ /^typedef[ \t].*[A-Za-z_][A-Za-z0-9_]*[ \t]*;[ \t]*$/ && code !~ /\(/) {
    # Its older spelling: "typedef appkit::Dialog Base;".
    b = code; sub(/^typedef[ \t]+/, "", b); sub(/[ \t]*;[ \t]*$/, "", b); gsub(/<[^>]*>/, "", b)
    name = b; sub(/.*[^A-Za-z0-9_]/, "", name)
    sub(/[ \t]*[A-Za-z_][A-Za-z0-9_]*$/, "", b); gsub(/[ \t]/, "", b); sub(/.*::/, "", b)
    if (b != "" && name != "") aliases[prog ":" name] = b
    next
  }
  h = code
  if (nested) sub(/^[ \t]+/, "", h)
  sub(/^template[ \t]*<[^>]*>[ \t]*/, "", h)
  # A class or struct defined at the top level of a file, or in a class's
  # body, with its bases; one written on one line ("class B : public A
  # {};") too, for a chain of bases goes on through it. A declaration
  # alone ("class A;") defines none.
  if ((inclass == "" || nested) && match(h, /^(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*/) && h !~ /^[^{]*;[ \t]*$/) {
    code = h
    name = substr(code, RSTART, RLENGTH); sub(/^(class|struct)[ \t]+/, "", name)
    if (nested) { outer[++nests] = inclass; nestedin[prog ":" name] = inclass }
    inclass = prog ":" name; classes[inclass] = name
    where[inclass] = file ":" headat
    if (headmark) { planted[inclass] = 1; marks[file ":" headmark] = 1 }
    rest = code; sub(/^[^:{]*/, "", rest)
    if (substr(rest, 1, 1) == ":" && substr(rest, 2, 1) != ":") {
      rest = substr(rest, 2); sub(/\{.*/, "", rest)
      gsub(/<[^>]*>/, "", rest)
      n = split(rest, parts, ",")
      for (i = 1; i <= n; i++) {
        b = parts[i]
        gsub(/(public|private|protected|virtual|final)[ \t]+/, "", b)
        gsub(/[ \t]/, "", b); sub(/.*::/, "", b)
        if (b != "") basenames[inclass] = basenames[inclass] " " b
      }
    }
    t = code
    cdepth = gsub(/\{/, "", t) - gsub(/\}/, "", t)
    imember = ""; ipending = ""
    if (cdepth == 0 && code ~ /\}[ \t]*;[ \t]*$/) end_class()
    next
  }
  sub(/^template[ \t]*<[^>]*>[ \t]*/, "", code)
  if (inclass != "" && code ~ /^};/) { inclass = ""; nests = 0; next }
  lm = inclass != "" ? inline_member(code) : ""
  # A nested class's body has closed: its class's body goes on.
  if (nests > 0 && cdepth <= 0) { end_class(); lm = "" }
  # A definition at the top level: a member "Class::name(" or a free
  # function "name(".
  if (inclass == "" && code ~ /^[A-Za-z_~]/ && code !~ /^(namespace|using|typedef|enum|extern|static_assert|return|if|for|while|switch|template[ \t]*<[^>]*>[ \t]*(class|struct))([^A-Za-z0-9_]|$)/) {
    # The name before the first "(": "Class::member" or "function".
    head = code; sub(/\(.*/, "", head)
    if (index(code, "(") && match(head, /([A-Za-z_][A-Za-z0-9_]*::)*~?[A-Za-z_][A-Za-z0-9_]*[ \t]*$/)) {
      q = substr(head, RSTART, RLENGTH); sub(/[ \t]*$/, "", q)
      if (q ~ /::/) {
        member = q; sub(/.*::~?/, "", member)
        m = q; sub(/::~?[A-Za-z_][A-Za-z0-9_]*$/, "", m); sub(/.*::/, "", m)
        cls = prog ":" m; func = ""
        memberat[cls, member] = file ":" FNR
        if ($0 ~ /\/\/.*unwalked[ \t]*$/) { plantedmember[cls, member] = 1; marks[file ":" FNR] = 1 }
      } else {
        func = prog ":" q; cls = ""; member = ""
        if (!(func in funcat)) funcat[func] = file ":" FNR
        if ($0 ~ /\/\/.*unwalked[ \t]*$/) { plantedfunc[func] = 1; marks[file ":" FNR] = 1 }
      }
    }
  }
  owner = inclass != "" ? inclass : cls
  # The member whose code the line is: defined in a source, or inline in
  # its class's body.
  om = inclass != "" ? lm : member
  if (owner != "") {
    text[owner] = text[owner] " " code
    note_calls("c" SUBSEP owner, code)
    if (om != "") {
      mtext[owner, om] = 1
      note_calls("m" SUBSEP owner SUBSEP om, code)
      if (asks_input(code) || makes_dialog(code)) asking[owner, om] = 1
    }
    if (makes_box(code)) {
      boxed[owner] = 1
      if (!(owner in boxat)) boxat[owner] = file ":" FNR
      if (om != "" && !((owner, om) in boxmember)) { boxmember[owner, om] = 1; boxmemberat[owner, om] = file ":" FNR }
    }
  } else if (func != "") {
    ftext[func] = 1
    note_calls("f" SUBSEP func, code)
    if (asks_input(code) || makes_dialog(code)) fasking[func] = 1
    if (makes_box(code)) { helper[func] = 1; if (!(func in helperat)) helperat[func] = file ":" FNR }
  }
  if (match($0, /setObjectName\((QStringLiteral\()?"frm[A-Za-z0-9_]+/) && owner != "") {
    f = substr($0, RSTART, RLENGTH); sub(/.*"/, "", f); formname[owner] = f
  }
}

# The class a name stands for, seen from program `p`: its own, else the
# shared platform's; "" for a class outside the scan (Qt's, appkit's).
function resolve(p, name) {
  if ((p ":" name) in classes) return p ":" name
  if (("platform:" name) in classes) return "platform:" name
  return ""
}

# Whether class `c` derives from the base named `root` at any depth.
function derives(c, root,    n, i, parts, p, r, found) {
  if (c == "" || depth > 40) return 0
  n = split(basenames[c], parts, " ")
  p = c; sub(/:.*/, "", p)
  found = 0
  for (i = 1; i <= n && !found; i++) {
    if (parts[i] == "") continue
    if (parts[i] == root) { found = 1; break }
    r = resolve(p, parts[i])
    depth++
    if (r != "" && derives(r, root)) found = 1
    depth--
  }
  return found
}

function derives_class(c, base,    n, i, parts, p, r, found) {
  if (c == "" || depth > 40) return 0
  n = split(basenames[c], parts, " ")
  p = c; sub(/:.*/, "", p)
  found = 0
  for (i = 1; i <= n && !found; i++) {
    r = resolve(p, parts[i])
    if (r == "") continue
    if (r == base) { found = 1; break }
    depth++
    if (derives_class(r, base)) found = 1
    depth--
  }
  return found
}

function window_class(c) { return derives(c, "Dialog") || derives(c, "QDialog") }
# A Qt-free class (a form's model): no base from Qt or appkit.
function model_class(c) { return basenames[c] !~ /(^| )(Q[A-Z][A-Za-z]*|Dialog)( |$)/ && !derives(c, "QObject") && !derives(c, "QWidget") && !derives(c, "QMainWindow") && !window_class(c) }

# Whether the class, or a class it is built on, has edit boxes at all (a
# window reading numbers from files only holds no numeric box).
function has_edits(c,    n, i, parts, p, r) {
  if (text[c] ~ /(QLineEdit|addEdit[ \t]*\(|AddColumnEdit[ \t]*\(|TessSlider|TessCoefficientBox)/) return 1
  if (depth > 40) return 0
  n = split(basenames[c], parts, " ")
  p = c; sub(/:.*/, "", p)
  for (i = 1; i <= n; i++) {
    r = resolve(p, parts[i])
    depth++
    if (r != "" && has_edits(r)) { depth--; return 1 }
    depth--
  }
  return 0
}

function walked(c,    p, f) {
  p = c; sub(/:.*/, "", p)
  for (f in walkfile) {
    if (p != "platform" && walkfile[f] != p) continue
    if (mentions(testcode[f], classes[c])) return 1
    if ((c in formname) && mentions(testcode[f], formname[c])) return 1
  }
  return 0
}

# A free function's name without its program ("wingrova:EntryOf" gives
# "EntryOf").
function bare(f) { sub(/^[^:]*:/, "", f); return f }

# Whether code of program `from` ("prog:name") can call the free function
# `f` ("prog:name"): one of its own program's or of the shared platform.
function reaches(from, f,    p, q) {
  p = from; sub(/:.*/, "", p)
  q = f; sub(/:.*/, "", q)
  return q == p || q == "platform"
}

# Whether a walk of the class's program names the member.
function walked_member(c, m,    p, f) {
  p = c; sub(/:.*/, "", p)
  for (f in walkfile) {
    if (p != "platform" && walkfile[f] != p) continue
    if (mentions(testcode[f], m)) return 1
  }
  return 0
}

# The class an alias of program `p` names, through aliases of aliases; the
# name itself where it is no alias.
function unalias(p, name,    k) {
  for (k = 0; k < 10; k++) {
    if ((p ":" name) in aliases) name = aliases[p ":" name]
    else if (("platform:" name) in aliases) name = aliases["platform:" name]
    else break
  }
  return name
}

END {
  if (code_stuck) exit 2
  # Bases named through an alias are the classes the aliases name.
  for (c in basenames) {
    p = c; sub(/:.*/, "", p)
    n = split(basenames[c], parts, " ")
    basenames[c] = ""
    for (i = 1; i <= n; i++) if (parts[i] != "") basenames[c] = basenames[c] " " unalias(p, parts[i])
  }
  for (f in walkfile) testcode[f] = walk_code(f)
  # A class nested in another that is no window of its own (a row, a
  # helper) holds its boxes for the class around it.
  for (c in nestedin) {
    if (window_class(c)) continue
    o = nestedin[c]
    text[o] = text[o] " " text[c]
    if ((c in boxed) && !(o in boxed)) { boxed[o] = 1; boxat[o] = "through " classes[c] }
  }
  # What makes a box through another, from the callers of each name: a
  # free function calling a box-making free function; a member calling
  # such a function, or a box-making member of its own class or of a base
  # ("AddSlider" calling "BindSlider"), at any depth; a class whose code
  # calls either. Each found is taken in turn for its own callers.
  nq = 0
  for (h in helper) queue[++nq] = "f" SUBSEP h
  for (bm in boxmember) queue[++nq] = "m" SUBSEP bm
  for (qi = 1; qi <= nq; qi++) {
    split(queue[qi], qp, SUBSEP)
    if (qp[1] == "f") { h = qp[2]; nm = bare(h); by = nm }
    else { h = ""; bc = qp[2]; nm = qp[3]; by = classes[bc] "::" nm }
    n = split(callers[nm], ks, "\035")
    for (i = 1; i <= n; i++) {
      split(ks[i], kp, SUBSEP)
      if (kp[1] == "f") {
        if (h == "" || (kp[2] in helper) || !reaches(kp[2], h)) continue
        helper[kp[2]] = 1; helperat[kp[2]] = helperat[h]; queue[++nq] = "f" SUBSEP kp[2]
      } else if (kp[1] == "m") {
        om = kp[2] SUBSEP kp[3]
        if (om in boxmember) continue
        if (h != "" ? !reaches(kp[2], h) : (bc != kp[2] && !built_on(kp[2], bc))) continue
        boxmember[om] = 1; boxmemberat[om] = "by " by; queue[++nq] = "m" SUBSEP om
      } else {
        c = kp[2]
        if (c in boxed) continue
        if (h != "" ? !reaches(c, h) : (bc == c || !built_on(c, bc))) continue
        boxed[c] = 1; boxat[c] = h != "" ? "by " nm ", " helperat[h] : "by " by
      }
    }
  }
  # Classes that name a Qt-free class holding a box (a form and its model),
  # until nothing more is found.
  for (o in boxed) if ((o in classes) && classes[o] ~ /Model$/ && model_class(o)) boxedmodel[o] = 1
  changed = 1
  while (changed) {
    changed = 0
    for (c in classes) {
      if (c in boxed) continue
      p = c; sub(/:.*/, "", p)
      for (o in boxedmodel) {
        if (o == c || resolve(p, classes[o]) != o) continue
        if (mentions(text[c], classes[o])) {
          boxed[c] = 1; boxat[c] = "through " classes[o]; changed = 1
          if (classes[c] ~ /Model$/ && model_class(c)) boxedmodel[c] = 1
          break
        }
      }
    }
  }
  for (c in classes) {
    if (!(c in boxed) || !window_class(c) || !has_edits(c)) continue
    listed = walked(c)
    # A base is walked through the classes built on it.
    if (!listed)
      for (d in classes)
        if (d != c && built_on(d, c) && walked(d)) { listed = 1; break }
    if (mode == "list") { printf "%s %s (%s)%s\n", where[c], classes[c], boxat[c], listed ? "" : "  NOT ON A WALK"; continue }
    if (mode == "cases") { if (!listed) print classes[c]; continue }
    if (!listed) printf "  %s: %s holds a numeric box (%s)\n", where[c], classes[c], boxat[c]
  }
  # A member of any class (a main window's command) that asks a number
  # through an input box is a box of its own: walked where a walk of its
  # program names the member.
  for (om in asking) {
    if (!(om in boxmember)) continue
    split(om, omp, SUBSEP)
    name = classes[omp[1]] "::" omp[2]
    if (name == "::" omp[2]) { name = omp[1]; sub(/^[^:]*:/, "", name); name = name "::" omp[2] }
    listed = walked_member(omp[1], omp[2])
    if (mode == "list") { printf "%s %s (an input box, %s)%s\n", memberat[om], name, boxmemberat[om], listed ? "" : "  NOT ON A WALK"; continue }
    if (mode == "cases") { if (!listed) print name; continue }
    if (!listed) printf "  %s: %s asks a number through an input box (%s)\n", memberat[om], name, boxmemberat[om]
  }
  # A free function that asks a number through an input box, or makes a
  # dialog of its own holding a numeric box, is a box of its own: walked
  # where a walk of its program names it or a member calling it.
  for (f in fasking) {
    if (!(f in helper)) continue
    name = bare(f)
    listed = walked_member(f, name)
    for (om in mtext) {
      if (listed) break
      split(om, omp, SUBSEP)
      if (reaches(omp[1], f) && called("m" SUBSEP om, name) && walked_member(omp[1], omp[2])) listed = 1
    }
    if (mode == "list") { printf "%s %s (a box of a free function, %s)%s\n", funcat[f], name, helperat[f], listed ? "" : "  NOT ON A WALK"; continue }
    if (mode == "cases") { if (!listed) print name; continue }
    if (!listed) printf "  %s: %s asks a number through a box of its own (%s)\n", funcat[f], name, helperat[f]
  }
  if (mode == "cases") {
    for (m in marks) print "mark " m
    for (f in plantedfunc) print "planted " bare(f)
    for (c in planted) print "planted " classes[c]
    for (om in plantedmember) {
      split(om, omp, SUBSEP)
      name = omp[1]; sub(/^[^:]*:/, "", name)
      print "planted " name "::" omp[2]
    }
  }
}
AWK
scanner="$(cat "$here/cpp_code.awk")"$'\n'"$scanner"

# The sources of the four programs and the shared custom dialogs.
sources() {
  local d
  for d in wingrova bgrova chartix planner platform; do
    [ -d "$d" ] || continue
    find "$d" \( -name testing -o -name bench \) -prune \
      -o -type f \( -name '*.h' -o -name '*.cpp' \) -print0
  done | sort -z
}

scan() {
  xargs -0 -r awk -v mode="$1" "$scanner"
}

case "${1:-}" in
  --list)
    cd "${2:-$here/..}"
    sources | scan list | sort
    ;;
  --cases)
    cd "$2"
    out=$(sources | scan cases)
    found=$(grep -v -E '^(planted|mark) ' <<< "$out" | sed '/^$/d' | sort || true)
    planted=$(grep '^planted ' <<< "$out" | sed 's/^planted //' | sort || true)
    status=0
    report_planted_differences "$found" "$planted" "planted unwalked and not named:" "named and not planted:"
    # A mark on a line the census did not read as a class's head, a member
    # or a function is a planted case it lost: each mark must be read.
    read_marks=$(grep '^mark ' <<< "$out" | sed 's/^mark //' | sort || true)
    all_marks=$(sources | xargs -0 -r grep -HnE '//.*unwalked[[:space:]]*$' | grep -v '/tests/' \
      | sed -E 's/^(\.\/)?([^:]+:[0-9]+):.*/\2/' | sort || true)
    report_planted_differences "$read_marks" "$all_marks" "planted unwalked and not named (its line was not read):" \
      "read as marked and not marked:"
    end_planted_cases "$planted" "planted unwalked classes, members and functions are named and every other passes"
    ;;
  *)
    cd "${1:-$here/..}"
    found=$(sources | scan tree | sort)
    report_found "$found" "every dialog and form class holding a numeric box is on a walk" \
      "These dialog and form classes hold a numeric box and are on no walk (list each in the walk of" \
      "its program: wingrova/dialogs/tests/dialog_walk_test.cpp, chartix/window/tests/plot_dialog_walk_test.cpp," \
      "planner/sample/tests/forms_walk_test.cpp, bgrova's EveryNumericBoxOfTheSettingsWalked):"
    ;;
esac

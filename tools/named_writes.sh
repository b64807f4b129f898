#!/usr/bin/env bash
# Refuses a write of a named file anywhere but in platform/fileio, the one
# gate that asks the program's record of the files it reads and judges
# links, entries and races, unless the statement says why it may.
#
#   tools/named_writes.sh [source folder]   the tree (CTest runs it as
#                                           named_writes)
#   tools/named_writes.sh --cases FOLDER    the check's own planted tree
#                                           (CTest's named_writes_cases)
#
# The check reads a statement whole, however the code format lays it over
# lines (a call's mode on the line after it), from its tokens: comments and
# the insides of strings are no code. A C++ source of the suite is named
# with a line, and the check fails, where its code writes, replaces or
# takes away a file by its name another way than through fileio
# (WriteFileAtomically, OpenForStreaming, OpenStreamFile):
#   - a mode that writes, wherever it stands: Qt's WriteOnly, ReadWrite,
#     Append, Truncate or NewOnly (of QIODevice, QIODeviceBase, QFile, ...;
#     a QBuffer in memory says so), the C library's O_WRONLY, O_RDWR,
#     O_CREAT, O_TRUNC or O_APPEND, a stream's ios::out, app or trunc;
#     named on the line of the open( call it is given to, else on its own
#     (a mode held in a variable: "const int how = O_WRONLY;");
#   - a stream that writes: ofstream, wofstream, basic_ofstream; an fstream
#     (wfstream, basic_fstream) but where its statement opens it to read
#     only (ios::in, and no mode that writes): its default writes too;
#   - fopen, freopen, fdopen or popen with a mode that writes ("w", "a",
#     "+") or one that is no literal (a variable's mode may); creat,
#     mkfifo, mknod;
#   - a deletion, a rename, a copy or a link by name: remove (of one
#     argument; std::remove of three is the algorithm), unlink, unlinkat,
#     rmdir, rename, renameat, truncate, link, symlink (and their -at
#     forms); std::filesystem's remove, remove_all, rename, copy,
#     copy_file, copy_symlink, create_symlink, create_hard_link,
#     create_directory_symlink, resize_file (as std::filesystem::, or
#     through a name the file gives the namespace); QFile's remove,
#     rename, copy, link, resize and moveToTrash (QFile::remove(name), or
#     on a QFile, QSaveFile or QDir the file declares, or made there), and
#     any removeRecursively, rmdir, rmpath;
#   - Qt writing a file itself: a QSaveFile or a QImageWriter anywhere, a
#     QPdfWriter made on a path, a printer's setOutputFileName (but
#     setOutputFileName(QString()), which writes none), an image or pixmap
#     saved to a path (save( with a first argument that is not the address
#     of a device: "image.save(&buffer, ...)" writes to memory);
#   - a call of a helper that writes where its caller says: a function of
#     the tree holding such a write (named above, or given its reason)
#     whose statement names one of the function's parameters, or calling
#     such a helper with one; found at any depth, and taken for a call in
#     its own file or in a file that includes its header (a helper of
#     foo.cpp through foo.h), so one reason in a helper never excuses its
#     callers;
# unless a comment on a line of the statement, or a line of nothing but a
# comment just above it, gives the reason after "named-write:" (three
# words or more: "// named-write: the service's lock in its private
# folder"). Tests (their folders), platform/fileio and the planted trees
# are not scanned; benches, tools and test support are, and say why.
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
# A call of a free function ("unlink(", "::unlink(", "std::remove("), not
# of a member.
function free_call(k) {
  if (!calls_at(k) || !a_call(k)) return 0
  if (is_punct(k - 1, ".") || is_punct(k - 1, "->")) return 0
  if (is_punct(k - 1, "::")) return !(tk[k - 2] == "w") || tt[k - 2] == "std"
  return 1
}
function member_call(k) { return calls_at(k) && (is_punct(k - 1, ".") || is_punct(k - 1, "->")) }

# The function whose call holds a mode at token k, the innermost (its
# name's token; types and casts, "QIODevice::OpenMode(...)", are passed
# over), or 0 where none does.
function mode_call(k,    b, first) {
  first = stmt_first(k)
  for (b = k - 1; b >= first; b--) {
    if (tk[b] != "p") continue
    if ((tt[b] == ")" || tt[b] == "]" || tt[b] == "}") && pair[b]) { b = pair[b]; continue }
    if (tt[b] == "(" && is_word(b - 1, "^[a-z_][A-Za-z0-9_]*$") && tt[b - 1] !~ /_cast$/) return b - 1
  }
  return 0
}

# Where a mode at token k that writes is named: on the open( call it is
# given to (`opens`, the names of such calls), on its own where it is
# given to none (held in a variable), nowhere where another call takes it
# (a socket's mode).
function mode_named(k, opens,    c) {
  c = mode_call(k)
  if (!c) return k
  return tt[c] ~ opens ? c : 0
}

# The names the file gives std::filesystem ("namespace fs =
# std::filesystem;") and the names it declares a QFile, QSaveFile or QDir.
function note_names(    k, b) {
  for (k = 1; k <= nt; k++) {
    if (tk[k] != "w") continue
    if (tt[k] == "namespace" && tk[k + 1] == "w" && is_punct(k + 2, "=") && has_word(k + 3, stmt_last(k), "filesystem"))
      fsnames[tt[k + 1]] = 1
    if (tt[k] ~ /^(QFile|QSaveFile|QDir|QFileDevice)$/ && !is_punct(k + 1, "::")) {
      b = k + 1
      while (is_punct(b, "*") || is_punct(b, "&")) b++
      if (tk[b] == "w") filenames[tt[b]] = 1
    }
  }
}

# Whether the member call at token k is made on a QFile, QSaveFile or QDir
# the file declares, or one made there ("QFile(name).remove()").
function on_a_file(k,    o) {
  o = k - 2
  if (is_punct(o, ")") && pair[o] && is_word(pair[o] - 1, "^(QFile|QDir|QSaveFile)$")) return 1
  return tk[o] == "w" && (tt[o] in filenames)
}

# The token to name where a write starts at token k (a word), or 0.
function write_at(k,    t, first, last, n, a, c, b) {
  t = tt[k]
  if (!(t in trigger) || tpp[k]) return 0
  # Modes that write, named on the open( call they are given to.
  if (t ~ /^(WriteOnly|ReadWrite|Append|Truncate|NewOnly)$/ && is_punct(k - 1, "::") && is_word(k - 2, "^(Q[A-Za-z]*|OpenModeFlag)$"))
    return mode_named(k, "^open$")
  if (t ~ /^O_(WRONLY|RDWR|CREAT|TRUNC|APPEND)$/)
    return mode_named(k, "^(open|openat|open64|openat64|posix_spawn_file_actions_addopen)$")
  if (t ~ /^(out|app|trunc)$/ && is_punct(k - 1, "::") && is_word(k - 2, "^(ios|ios_base|basic_ios|w?fstream|w?ofstream|basic_fstream|basic_ofstream|w?filebuf|basic_filebuf)$"))
    return mode_named(k, "^open$")
  if (t ~ /^(w?ofstream|basic_ofstream)$/) return k
  if (t ~ /^(w?fstream|basic_fstream)$/) {
    first = stmt_first(k); last = stmt_last(k)
    if (reads_only(first, last)) return 0
    return k
  }
  if (t ~ /^(fopen|fopen64|freopen|freopen64|fdopen|popen)$/ && free_call(k)) {
    n = arguments(k + 1)
    if (n < 2) return k
    a = 2
    if (arg_first[a] == arg_last[a] && tk[arg_first[a]] == "s" && tt[arg_first[a]] !~ /[wa+]/) return 0
    return k
  }
  if (t ~ /^(creat|creat64|mkfifo|mkfifoat|mknod|mknodat|unlink|unlinkat|rmdir|rename|renameat|renameat2|truncate|truncate64|link|linkat|symlink|symlinkat)$/ && free_call(k)) return k
  if (t == "remove" && free_call(k) && arguments(k + 1) == 1) return k
  # std::filesystem's writes, however the namespace is named.
  if (t ~ /^(remove|remove_all|rename|copy|copy_file|copy_symlink|create_symlink|create_hard_link|create_directory_symlink|resize_file)$/ &&
      calls_at(k) && is_punct(k - 1, "::") && tk[k - 2] == "w" && (tt[k - 2] == "filesystem" || (tt[k - 2] in fsnames))) return k
  if (t ~ /^(remove|rename|copy|link|resize|moveToTrash)$/ && calls_at(k)) {
    if (is_punct(k - 1, "::") && is_word(k - 2, "^QFile$")) return k
    if (member_call(k) && on_a_file(k)) return k
  }
  if (t ~ /^(removeRecursively|rmdir|rmpath|moveToTrash)$/ && member_call(k)) return k
  # Qt writing a file itself.
  if (t ~ /^(QSaveFile|QImageWriter)$/) return k
  if (t == "QPdfWriter") {
    b = k + 1
    if (tk[b] == "w") b++
    if ((is_punct(b, "(") || is_punct(b, "{")) && pair[b] && pair[b] > b + 1) return k
    return 0
  }
  if (t == "setOutputFileName" && calls_at(k)) {
    n = arguments(k + 1)
    if (n == 0) return 0
    if (arg_first[1] == arg_last[1] && tk[arg_first[1]] == "s" && tt[arg_first[1]] == "") return 0
    if (tokens_text(arg_first[1], arg_last[1]) ~ /^(QString(\(\)|\{\})|\{\})$/) return 0
    return k
  }
  if (t == "save" && member_call(k)) {
    n = arguments(k + 1)
    if (n == 0 || is_punct(arg_first[1], "&")) return 0
    return k
  }
  return 0
}

# Whether a stream's statement opens it to read only: ios::in and no mode
# that writes.
function reads_only(first, last,    k, in_mode) {
  in_mode = 0
  for (k = first; k <= last; k++) {
    if (tk[k] != "w" || !is_punct(k - 1, "::")) continue
    if (tt[k] == "in") in_mode = 1
    if (tt[k] ~ /^(out|app|trunc)$/) return 0
  }
  return in_mode
}

# Whether token k (a word followed by "(") calls the function rather than
# declaring or defining it ("void Write(...)", "bool Tool::Write(...)").
function a_call(k,    b) {
  b = k - 1
  while (is_punct(b, "::") && tk[b - 1] == "w") b -= 2
  if (b < 1) return 0
  if (tk[b] == "w") return tt[b] ~ /^(return|co_return|else|do|case|throw|new|co_await|co_yield)$/
  if (tk[b] == "p") return tt[b] !~ /^(\*|&|>|~)$/
  return 1
}

# The functions of the file: for a "{" opening a function's body, its name
# (fname[]), the names of its parameters (fnames[], each after a blank),
# and for each token of its body the function (owner[], the innermost).
function find_functions(    k, b, o, name, f) {
  fcount = 0
  split("", owner)
  block_kinds()
  for (k = 1; k <= nt; k++) {
    if (!is_punct(k, "{") || !pair[k] || !opens_block(k)) continue
    b = k - 1
    while (is_word(b, "^(const|noexcept|override|final|mutable|volatile)$") || is_punct(b, "&")) b--
    if (!is_punct(b, ")") || !pair[b]) continue
    o = pair[b]
    if (!is_word(o - 1, "^[A-Za-z_][A-Za-z0-9_]*$")) continue
    name = tt[o - 1]
    if (name ~ /^(if|for|while|switch|catch|return|sizeof|decltype|noexcept|alignof|alignas|static_assert|requires|__attribute__|defined)$/) continue
    fcount++
    fname[fcount] = name
    fnames[fcount] = parameter_names(o)
    # A member: "Class::name(...) {", or defined in its class's body.
    fmember[fcount] = is_punct(o - 2, "::") || outer[k] == "c"
    defined[tfile, name] = 1
    for (f = k + 1; f < pair[k]; f++) owner[f] = fcount
  }
}

# For each "{" of the file, the kind of the block it stands in (outer[]):
# "c" a class's body, "b" any other block, "" the file's level.
function block_kinds(    k, depth, kinds, b, s, kind) {
  depth = 0
  split("", outer)
  for (k = 1; k <= nt; k++) {
    if (tk[k] != "p") continue
    if (tt[k] == "{") {
      outer[k] = depth ? kinds[depth] : ""
      kind = "b"
      if (opens_block(k)) {
        s = stmt_first(k)
        if (is_word(s, "^(template)$") && is_punct(s + 1, "<")) s = template_end(s + 1) + 1
        if (is_word(s, "^(class|struct|union)$")) kind = "c"
      }
      kinds[++depth] = kind
    } else if (tt[k] == "}" && depth > 0) depth--
  }
}

# The names of the parameters of the list opened at token `open` that
# hold a text or a path (a string, a string_view, a char*, a QString, a
# std::filesystem::path, ...), each as " name:position", the position
# counted from 1; " " for none.
function parameter_names(open,    n, a, k, last, words, names, text) {
  n = arguments(open)
  names = ""
  for (a = 1; a <= n; a++) {
    last = 0; words = 0; text = 0
    for (k = arg_first[a]; k <= arg_last[a]; k++) {
      if (is_punct(k, "=")) break
      if (tk[k] == "w") { words++; last = k }
      # A text or a path, not a pointer to one (an error's text given back).
      if ((is_word(k, "^(w?string|u8string|string_view|wstring_view|QString|QStringView|QByteArray|QLatin1String|path|QFileInfo|QDir|QUrl)$") &&
           !is_punct(k + 1, "*")) || (is_word(k, "^(char|wchar_t)$") && is_punct(k + 1, "*"))) text = 1
    }
    if (text && last && words >= 2 && !is_punct(last - 1, "::")) names = names " " tt[last] ":" a
  }
  return names " "
}

# The positions of the parameters (of `names`, as parameter_names gives
# them) that the tokens from `from` to `to` name, each after a blank; ""
# for none. A parameter joined to a folder the function holds itself
# ("root + "/" + name", "dir_ / name") names an entry of that folder, not
# the file: only a parameter that heads its part of the statement counts.
function named_positions(from, to, names,    k, at, rest, found) {
  found = ""
  for (k = from; k <= to; k++) {
    if (tk[k] != "w" || is_punct(k - 1, ".") || is_punct(k - 1, "->") || is_punct(k - 1, "::")) continue
    at = index(names, " " tt[k] ":")
    if (!at || under_a_folder(k, from, names)) continue
    rest = substr(names, at + length(tt[k]) + 2)
    sub(/ .*/, "", rest)
    if (!index(found " ", " " rest " ")) found = found " " rest
  }
  return found
}

# Whether the parameter at token k is joined ("+", "/") to a name before
# it, in its own part of the statement (back to a "(", "," or "="), that
# is no parameter.
function under_a_folder(k, from, names,    b, joined) {
  joined = 0
  for (b = k - 1; b >= from; b--) {
    if (tk[b] == "p" && (tt[b] == ")" || tt[b] == "]") && pair[b]) { b = pair[b]; continue }
    if (tk[b] == "p" && tt[b] ~ /^[(,={]$/) break
    if (tk[b] == "p" && (tt[b] == "+" || tt[b] == "/")) joined = 1
  }
  b++
  return joined && tk[b] == "w" && !index(names, " " tt[b] ":")
}

# The header a file's functions are reached through by other files: its
# own name for a header, the header of the same name for a source.
function header_of(file) {
  sub(/^.*\//, "", file)
  sub(/\.(cpp|cc|c)$/, ".h", file)
  return file
}

# The headers the file includes, by their names, each after a blank.
function note_includes(    k, name) {
  includes = " "
  for (k = 1; k < nt; k++)
    if (tpp[k] && is_punct(k, "#") && is_word(k + 1, "^include$") && tk[k + 2] == "s") {
      name = tt[k + 2]; sub(/^.*\//, "", name)
      includes = includes name " "
    }
}

# A reason that says the statement writes no file ("named-write: writes
# nothing: a probe of the output, closed at once"): its function is no
# helper for it.
function writes_nothing(reason) {
  sub(/^[ \t]+/, "", reason)
  return reason ~ /^writes nothing([^A-Za-z]|$)/ && three_words(reason)
}

# The file read once: each write is named where its statement gives no
# reason; each function whose write, or call of a helper, names one of its
# parameters that hold a text or a path is noted (with the positions of
# those parameters), and each call without its reason kept, to be named at
# the end if the helpers found at any depth take it in.
function read_file(    k, f, names, p, n, a, first, last, w, reason) {
  find_functions()
  note_includes()
  fileincludes[tfile] = includes
  for (k = 1; k <= nt; k++) {
    if (tk[k] != "w") continue
    w = write_at(k)
    if (!w && !(calls_at(k) && a_call(k))) continue
    first = stmt_first(k); last = stmt_last(k)
    reason = stmt_reason(first, last, "named-write:")
    if (w) {
      if (!three_words(reason)) name_token(w)
      if (!(k in owner) || writes_nothing(reason)) continue
      f = owner[k]
      p = named_positions(first, last, fnames[f])
      if (p != "") { writer[fname[f], tfile] = writer[fname[f], tfile] p; wmember[fname[f], tfile] = fmember[f] }
      continue
    }
    if (!three_words(reason)) {
      ncalls++; call_name[ncalls] = tt[k]; call_file[ncalls] = tfile; call_member[ncalls] = member_call(k)
      call_line[ncalls] = tl[k]; call_text[ncalls] = mode == "cases" ? uncaught(srcline[tl[k]]) : srcline[tl[k]]
    }
    if (!(k in owner) || !pair[k + 1]) continue
    f = owner[k]
    names = fnames[f]
    if (names == " ") continue
    # Which parameter of the caller each argument names: " 1>2" for the
    # callee's first argument naming the caller's second parameter.
    n = arguments(k + 1)
    p = ""
    for (a = 1; a <= n; a++) p = p flows(a, named_positions(arg_first[a], arg_last[a], names))
    if (p == "") continue
    nedges++; edge_callee[nedges] = tt[k]; edge_caller[nedges] = fname[f]; edge_file[nedges] = tfile; edge_flow[nedges] = p
    edge_member[nedges] = member_call(k); edge_callermember[nedges] = fmember[f]
  }
}

function flows(a, positions,    n, i, parts, out) {
  n = split(positions, parts, " ")
  out = ""
  for (i = 1; i <= n; i++) out = out " " a ">" parts[i]
  return out
}

# The positions of the parameters through which a helper named `name`
# writes, each after a blank, as a call from `file` reaches it ("" where
# it reaches none): a function of the file itself where the file defines
# one of that name, else one of a file whose header it includes; a call on
# an object ("x.name(", "p->name(") reaches members only.
function helper_positions(name, file, on_object,    key, parts, hf, out) {
  if ((file, name) in defined) {
    key = name SUBSEP file
    if (!(key in writer) || (on_object && !wmember[key])) return ""
    return writer[key]
  }
  out = ""
  for (key in writer) {
    split(key, parts, SUBSEP)
    if (parts[1] != name || (on_object && !wmember[key])) continue
    hf = parts[2]
    if (hf == file || index(fileincludes[file], " " header_of(hf) " ")) out = out writer[key]
  }
  return out
}

function end_learning(    changed, e, p, n, i, flow, parts, key, had) {
  changed = 1
  while (changed) {
    changed = 0
    for (e = 1; e <= nedges; e++) {
      p = helper_positions(edge_callee[e], edge_file[e], edge_member[e])
      if (p == "") continue
      n = split(edge_flow[e], flow, " ")
      for (i = 1; i <= n; i++) {
        split(flow[i], parts, ">")
        if (!index(p " ", " " parts[1] " ")) continue
        key = edge_caller[e] SUBSEP edge_file[e]
        had = (key in writer) ? writer[key] : ""
        if (index(had " ", " " parts[2] " ")) continue
        writer[key] = had " " parts[2]
        wmember[key] = edge_callermember[e]
        changed = 1
      }
    }
  }
  # The calls of the helpers, without their reasons.
  for (e = 1; e <= ncalls; e++) {
    if (helper_positions(call_name[e], call_file[e], call_member[e]) == "") continue
    if ((call_file[e], call_line[e]) in tk_named) continue
    tk_named[call_file[e], call_line[e]] = 1
    printf "  %s:%d: %s\n", call_file[e], call_line[e], call_text[e]
  }
}

function scan_file() {
  split("", fsnames); split("", filenames)
  note_names()
  read_file()
}

BEGIN {
  # The words a write starts at, for a quick look before the rules.
  split("WriteOnly ReadWrite Append Truncate NewOnly O_WRONLY O_RDWR O_CREAT O_TRUNC O_APPEND out app trunc " \
        "ofstream wofstream basic_ofstream fstream wfstream basic_fstream fopen fopen64 freopen freopen64 fdopen popen " \
        "creat creat64 mkfifo mkfifoat mknod mknodat unlink unlinkat rmdir rename renameat renameat2 truncate truncate64 " \
        "link linkat symlink symlinkat remove remove_all copy copy_file copy_symlink create_symlink create_hard_link " \
        "create_directory_symlink resize_file resize moveToTrash removeRecursively rmpath QSaveFile QImageWriter " \
        "QPdfWriter setOutputFileName save", words, " ")
  for (i in words) trigger[words[i]] = 1
}
FNR == 1 && NR > 1 { end_tokens() }
{ read_tokens() }
END {
  end_tokens()
  end_learning()
}
AWK
# The shared readings of a line's code and of a file's tokens go first.
scanner="$(cat "$here/cpp_code.awk" "$here/cpp_tokens.awk")"$'\n'"$scanner"

scan() {
  sources | xargs -0 -r awk -v mode="$1" "$scanner"
}

sources() {
  cpp_tree_sources ! -path './platform/fileio/*'
}

case "${1:-}" in
  --cases)
    cd "$2"
    found=$(scan cases | named_places)
    planted=$(sources | planted_places)
    status=0
    report_planted_differences "$found" "$planted" "planted and not caught:" "caught and not planted:"
    end_planted_cases "$planted" "planted writes of named files are caught and every other line passes"
    ;;
  *)
    cd "${1:-$here/..}"
    found=$(scan tree)
    report_found "$found" "every write of a named file goes through platform/fileio, or says why it may not" \
      "These lines write, replace or take away a file by its name past platform/fileio, which asks the" \
      "program's record and judges links and races; write through fileio (WriteFileAtomically," \
      "OpenForStreaming), or give the reason after \"// named-write:\" on the statement:"
    ;;
esac

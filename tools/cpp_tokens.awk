# The tokens of a C or C++ file, for the tree's text checks that read a call,
# a declaration or a statement whole, however the code format lays it over
# lines (tools/named_writes.sh, tools/cp1252_writers.sh,
# tools/stated_figures.sh): read before their own awk programs, after
# tools/cpp_code.awk.
#
# Each line of the file is read into the tokens with `read_tokens()`; when
# the file is whole (the check's own "FNR == 1 && NR > 1" and END rules)
# the check calls `end_tokens()`, which pairs the brackets, reads its
# tokens with its own `scan_file()`, and clears them for the next file:
#   nt          the number of tokens
#   tk[k]       the kind of token k: "w" a word or a number, "s" a string
#               literal (tt[k] is its text between the quotes; a prefix,
#               u8"..." or R"(...)", is no token of its own), "c" a
#               character literal, "p" punctuation ("::", "->", "<<", ">>",
#               or one character)
#   tt[k]       its text
#   tl[k]       its line
#   tpp[k]      the number of the preprocessor directive token k stands in
#               (its lines continued by "\" too), 0 outside one
#   pair[k]     for a bracket ( [ { ) ] }, the token of the one that closes
#               or opens it (0 when the file leaves it open)
#   lcomment[l] the text after "//" on line l ("" for none)
#   codeless[l] 1 when line l holds no code (blank, or comments only)
#   srcline[l]  the text of line l, its indent taken off
#   tfile       the file's name, without "./"

function tk_add(kind, text) { nt++; tk[nt] = kind; tt[nt] = text; tl[nt] = FNR; tpp[nt] = tk_pp }

# Reads the current line ($0) into the tokens.
function read_tokens(    line, i, len, c, d, k, rest, w, seen, was) {
  line = $0
  if (FNR == 1) { tfile = FILENAME; sub(/^\.\//, "", tfile) }
  rest = line
  sub(/^[ \t]+/, "", rest)
  srcline[FNR] = rest
  lcomment[FNR] = ""
  len = length(line)
  if (!tk_block && tk_raw == "" && !tk_pp && line ~ /^[ \t]*#/) tk_pp = ++tk_directives
  seen = 0
  i = 1
  was = 0
  while (i <= len) {
    if (i <= was) no_progress(i)
    was = i
    if (tk_block) {
      k = index(substr(line, i), "*/")
      if (!k) { i = len + 1; break }
      tk_block = 0
      i += k + 1
      continue
    }
    if (tk_raw != "") {
      k = index(substr(line, i), tk_raw)
      if (!k) { tk_rawtext = tk_rawtext substr(line, i) "\n"; i = len + 1; seen = 1; break }
      tk_rawtext = tk_rawtext substr(line, i, k - 1)
      tt[tk_rawat] = tk_rawtext
      i += k - 1 + length(tk_raw)
      tk_raw = ""
      seen = 1
      continue
    }
    c = substr(line, i, 1)
    d = substr(line, i + 1, 1)
    if (c == " " || c == "\t" || c == "\r") { i++; continue }
    if (c == "/" && d == "/") { lcomment[FNR] = substr(line, i + 2); break }
    if (c == "/" && d == "*") { tk_block = 1; i += 2; continue }
    if (c == "\\" && i == len) { i++; continue }
    seen = 1
    if (c == "\"" || c == "'") {
      k = i + 1
      while (k <= len && substr(line, k, 1) != c) k += (substr(line, k, 1) == "\\") ? 2 : 1
      tk_add(c == "\"" ? "s" : "c", substr(line, i + 1, k - i - 1))
      i = k + 1
      continue
    }
    rest = substr(line, i)
    if (match(rest, /^[A-Za-z_][A-Za-z0-9_]*/)) {
      w = substr(rest, 1, RLENGTH)
      # A literal's prefix: u8"...", L'x', R"d(...)d".
      if (substr(rest, RLENGTH + 1, 1) ~ /["']/ && w ~ /^(u8|u|U|L|R|u8R|uR|UR|LR)$/) {
        i += RLENGTH
        if (w ~ /R$/ && substr(rest, RLENGTH + 1, 1) == "\"") {
          k = index(substr(line, i + 1), "(")
          if (k) {
            tk_raw = ")" substr(line, i + 1, k - 1) "\""
            tk_add("s", "")
            tk_rawat = nt
            tk_rawtext = ""
            i += k + 1
          }
        }
        continue
      }
      tk_add("w", w)
      i += RLENGTH
      continue
    }
    if (match(rest, /^\.?[0-9]([A-Za-z0-9_.]|'[A-Za-z0-9]|[eEpP][-+])*/)) {
      tk_add("w", substr(rest, 1, RLENGTH))
      i += RLENGTH
      continue
    }
    if (c == ":" && d == ":") { tk_add("p", "::"); i += 2; continue }
    if (c == "-" && d == ">") { tk_add("p", "->"); i += 2; continue }
    if ((c == "<" || c == ">") && d == c) { tk_add("p", c c); i += 2; continue }
    tk_add("p", c)
    i++
  }
  codeless[FNR] = !seen
  # A preprocessor line goes on while it ends in "\".
  if (tk_pp && line !~ /\\[ \t]*$/) tk_pp = 0
}

# Pairs the brackets of the file: pair[open] = close and back.
function pair_brackets(    k, depth, stack) {
  depth = 0
  for (k = 1; k <= nt; k++) {
    pair[k] = 0
    if (tk[k] != "p") continue
    if (tt[k] == "(" || tt[k] == "[" || tt[k] == "{") stack[++depth] = k
    else if (tt[k] == ")" || tt[k] == "]" || tt[k] == "}") {
      if (depth > 0) { pair[k] = stack[depth]; pair[stack[depth]] = k; depth-- }
    }
  }
}

# Whether the "{" at token k opens a block (a body of a function, a
# class, a namespace, a control statement, a lambda) rather than an
# initializer ("QFile f{name}", "kForm[]{"..."}", "= {1, 2}"); read once a
# brace.
function opens_block(k,    b, s, r) {
  if (k in tk_block_of) return tk_block_of[k]
  r = 0
  b = k - 1
  if (k <= 1 || tk[b] == "p" && (tt[b] == ")" || tt[b] == "{" || tt[b] == "}" || tt[b] == ";" || tt[b] == ":")) r = 1
  else if (tk[b] == "w" && tt[b] ~ /^(else|do|try|const|override|final|noexcept|mutable|namespace)$/) r = 1
  else if (tk[b] == "w") {
    # A class, namespace or enum head: a keyword at its statement's start.
    for (s = b; s > 1; s--) {
      if (tk[s - 1] == "p" && tt[s - 1] ~ /^[;{}]$/) break
      if (tk[s - 1] == "p" && tt[s - 1] == ")" && pair[s - 1]) s = pair[s - 1] + 1
    }
    for (; s <= b; s++) {
      if (tk[s] == "w" && tt[s] ~ /^(class|struct|union|enum|namespace|extern)$/) { r = 1; break }
      if (tk[s] == "p" && tt[s] ~ /^[=(]$/) break
    }
  }
  tk_block_of[k] = r
  return r
}

# The first token of the statement of each token (tk_first[]), read in one
# pass: a statement starts after a ";", the "{" of a block or a "}" that
# closes one; a bracket's insides belong to the statement around them (a
# ";" inside one, as in a for's head, starting a statement of its own
# there), and the statement around them goes on after they close; a
# preprocessor directive is a statement of its own.
function statement_starts(    k, t, depth, start, outer) {
  start = 1
  depth = 0
  for (k = 1; k <= nt; k++) {
    if (tpp[k]) {
      tk_first[k] = (k > 1 && tpp[k - 1] == tpp[k]) ? tk_first[k - 1] : k
      tk_last[tk_first[k]] = k
      continue
    }
    if (k > 1 && tpp[k - 1]) start = k
    tk_first[k] = start
    tk_last[start] = k
    if (tk[k] != "p") continue
    t = tt[k]
    if (t == "(" || t == "[" || (t == "{" && !opens_block(k))) outer[++depth] = start
    else if (t == ")" || t == "]" || (t == "}" && pair[k] && !opens_block(pair[k]))) { if (depth > 0) start = outer[depth--] }
    else if (t == ";" || t == "{" || t == "}") start = k + 1
  }
}

# The first token of the statement holding token k: back to a ";", the
# "{" of a block or a "}" that closes one, over brackets that close on the
# way, out of the brackets it stands in; a preprocessor line is a
# statement of its own.
function stmt_first(k) {
  return tk_first[k]
}

# The last token of the statement holding token k: its ";", the "{" that
# opens a block after it, or the last token before the next statement;
# with the statement's brackets, the whole statement around them.
function stmt_last(k) {
  return tk_last[tk_first[k]]
}

# The arguments of the bracket list opened at token `open`: their number
# (0 for "()"), the first and last token of each in arg_first[] and
# arg_last[].
function arguments(open,    shut, k, count) {
  shut = pair[open]
  if (!shut) shut = nt + 1
  if (shut == open + 1) return 0
  count = 1
  arg_first[1] = open + 1
  for (k = open + 1; k < shut; k++) {
    if (tk[k] != "p") continue
    if ((tt[k] == "(" || tt[k] == "[" || tt[k] == "{") && pair[k]) { k = pair[k]; continue }
    # A template's "<" holds commas of its own: "std::map<int, int>(...)".
    if (tt[k] == "<" && k > open + 1 && tk[k - 1] == "w" && tt[k - 1] !~ /^[0-9]/) { k = template_end(k); continue }
    if (tt[k] == ",") { arg_last[count] = k - 1; count++; arg_first[count] = k + 1 }
  }
  arg_last[count] = shut - 1
  return count
}

# The ">" that closes the template argument list opened at token `lt`, or
# `lt` itself where it reads as "less than".
function template_end(lt,    k, depth) {
  depth = 0
  for (k = lt; k <= nt; k++) {
    if (tk[k] != "p") continue
    if (tt[k] == "<") depth++
    else if (tt[k] == ">") { depth--; if (depth == 0) return k }
    else if (tt[k] == ">>") { depth -= 2; if (depth <= 0) return k }
    else if ((tt[k] == "(" || tt[k] == "[") && pair[k]) k = pair[k]
    else if (tt[k] ~ /^[;{}]$/ || tt[k] == "&" && tt[k + 1] == "&" || tt[k] == "|") return lt
  }
  return lt
}

# The tokens from `from` to `to` as one text, a blank between two words.
function tokens_text(from, to,    k, t) {
  t = ""
  for (k = from; k <= to; k++) {
    if (t != "" && tk[k] == "w" && tk[k - 1] == "w") t = t " "
    t = t (tk[k] == "s" ? "\"" tt[k] "\"" : tk[k] == "c" ? "'" tt[k] "'" : tt[k])
  }
  return t
}

# Whether a word of the tokens from `from` to `to` is `word`.
function has_word(from, to, word,    k) {
  for (k = from; k <= to; k++) if (tk[k] == "w" && tt[k] == word) return 1
  return 0
}

# The reason a statement gives after `marker` ("named-write:"): the text
# after the marker in the "//" comment of one of its lines (from the line
# of token `from` to that of `to`), or of a line of nothing but a comment
# just above it; "" when none gives one.
function stmt_reason(from, to, marker,    l, k, first, key, found) {
  key = from SUBSEP to SUBSEP marker
  if (key in tk_reasons) return tk_reasons[key]
  found = ""
  first = tl[from]
  for (l = first; l <= tl[to] && found == ""; l++) {
    k = index(lcomment[l], marker)
    if (k) found = substr(lcomment[l], k + length(marker))
  }
  for (l = first - 1; l >= 1 && codeless[l] && lcomment[l] != "" && found == ""; l--) {
    k = index(lcomment[l], marker)
    if (k) found = substr(lcomment[l], k + length(marker))
  }
  tk_reasons[key] = found
  return found
}

# A reason of three words or more.
function three_words(text,    words) {
  gsub(/[^A-Za-z0-9' -]/, " ", text)
  return split(text, words, /[ \t]+/) - (text ~ /^[ \t]/) - (text ~ /[ \t]$/) >= 3
}

# Names the line of token k: "  file:line: text" (once a line).
function name_token(k) {
  if ((tfile, tl[k]) in tk_named) return
  tk_named[tfile, tl[k]] = 1
  printf "  %s:%d: %s\n", tfile, tl[k], (mode == "cases" ? uncaught(srcline[tl[k]]) : srcline[tl[k]])
}

# A planted line without its mark.
function uncaught(text) {
  sub(/[ \t]*\/\/[ \t]*caught[ \t]*$/, "", text)
  return text
}

# Reads the whole file with the check's scan_file(), then clears it.
function end_tokens() {
  if (tfile != "") {
    pair_brackets()
    statement_starts()
    scan_file()
  }
  split("", tk); split("", tt); split("", tl); split("", tpp); split("", pair)
  split("", lcomment); split("", codeless); split("", srcline)
  split("", tk_block_of); split("", tk_first); split("", tk_last); split("", tk_reasons)
  nt = 0; tk_block = 0; tk_raw = ""; tk_pp = 0; tfile = ""
}

# The code of a C or C++ line, for the tree's text checks
# (tools/number_readers.sh, tools/unit_factors.sh): read before their own
# awk programs.
#
# The code of a line: comments and the insides of strings and characters
# taken out ("..." stays as an empty string). `block` and `raw` carry a
# block comment and a raw string over to the next line; `comment` is the
# text of the line's "//" comment, or "".
function code_of(line,    out, i, n, c, d, rest, k) {
  out = ""
  comment = ""
  i = 1
  n = length(line)
  while (i <= n) {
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

# The code of a C or C++ line, for the tree's text checks
# (tools/number_readers.sh, tools/unit_factors.sh, tools/function_length.sh,
# tools/dialog_census.sh, tools/include_circles.sh,
# tools/standard_streams.sh, tools/named_writes.sh): read before their own
# awk programs.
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

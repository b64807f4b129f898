#!/usr/bin/env bash
# Refuses a write of a named file anywhere but in platform/fileio, the one
# gate that asks the program's record of the files it reads and judges
# links, entries and races, unless the line says why it may.
#
#   tools/named_writes.sh [source folder]   the tree (CTest runs it as
#                                           named_writes)
#   tools/named_writes.sh --cases FOLDER    the check's own planted tree
#                                           (CTest's named_writes_cases)
#
# A C++ source of the suite is named with its line, and the check fails,
# where its code (not a comment, not a string) writes a file by its name
# another way than through fileio (WriteFileAtomically, OpenForStreaming,
# OpenStreamFile):
#   - a device opened to write (open( with QIODevice::WriteOnly, ReadWrite,
#     Append or Truncate: a QFile; a QBuffer in memory says so), a
#     QSaveFile anywhere;
#   - a std::ofstream, or a std::fstream opened with ios::out, app or trunc;
#   - fopen, freopen or fdopen with a mode that writes ("w", "a", "+");
#   - open, openat or creat with O_CREAT or O_TRUNC;
#   - a QImage or QPixmap saved to a path (save( with a first argument
#     that is not the address of a device: "image.save(&buffer, ...)"
#     writes to memory), a QPdfWriter made on a path;
# unless a comment on the same line gives the reason after "named-write:"
# (three words or more: "// named-write: the service's lock in its private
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
function word(code, name) {
  return code ~ ("(^|[^A-Za-z0-9_])" name "([^A-Za-z0-9_]|$)")
}

# Whether the code of the line (strings emptied) or, for a mode string,
# the line itself writes a named file.
function writes(code, line) {
  if (code ~ /^[ \t]*#[ \t]*include/) return 0
  if (code ~ /(\.|->)open[ \t]*\(/ && code ~ /(QIODevice|QFile|QSaveFile)::(WriteOnly|ReadWrite|Append|Truncate)/) return 1
  if (word(code, "QSaveFile")) return 1
  if (word(code, "ofstream")) return 1
  if (word(code, "fstream") && code ~ /ios(_base)?::(out|app|trunc)/) return 1
  if (word(code, "O_CREAT") || word(code, "O_TRUNC")) return 1
  if (code ~ /(^|[^A-Za-z0-9_])(fopen|freopen|fdopen)[ \t]*\(/ &&
      line ~ /(fopen|freopen|fdopen)[ \t]*\([^,]*,[ \t]*"[^"]*[wa+]/) return 1
  if (code ~ /(\.|->)save[ \t]*\([ \t]*[^&) \t]/) return 1
  if (word(code, "QPdfWriter") && code ~ /QPdfWriter[ \t]*([A-Za-z_][A-Za-z0-9_]*)?[ \t]*[({][ \t]*[^)} \t]/) return 1
  return 0
}

# A reason of three words or more after "named-write:" in the line's comment.
function reasoned(text,    words) {
  if (!match(text, /named-write:/)) return 0
  text = substr(text, RSTART + RLENGTH)
  gsub(/[^A-Za-z0-9' -]/, " ", text)
  return split(text, words, /[ \t]+/) - (text ~ /^[ \t]/) - (text ~ /[ \t]$/) >= 3
}

FNR == 1 { block = 0; raw = "" }
{
  code = code_of($0)
  if (writes(code, $0) && !reasoned(comment)) name_hit()
}
AWK
# The shared reading of a line's code goes first.
scanner="$(cat "$here/cpp_code.awk")"$'\n'"$scanner"

scan() {
  xargs -0 -r awk "$scanner"
}

sources() {
  cpp_tree_sources ! -path './platform/fileio/*'
}

case "${1:-}" in
  --cases)
    cd "$2"
    found=$(sources | scan | named_places)
    planted=$(sources | planted_places)
    status=0
    report_planted_differences "$found" "$planted" "planted and not caught:" "caught and not planted:"
    end_planted_cases "$planted" "planted writes of named files are caught and every other line passes"
    ;;
  *)
    cd "${1:-$here/..}"
    found=$(sources | scan)
    report_found "$found" "every write of a named file goes through platform/fileio, or says why it may not" \
      "These lines write a file by its name past platform/fileio, which asks the program's record and judges" \
      "links and races; write through fileio (WriteFileAtomically, OpenForStreaming), or give the reason after" \
      "\"// named-write:\":"
    ;;
esac

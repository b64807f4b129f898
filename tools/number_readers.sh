#!/usr/bin/env bash
# Refuses a conversion of text to a number anywhere but the shared readers
# (platform/appkit/aktext.cpp).
#
#   tools/number_readers.sh [source folder]   the tree (CTest runs it as
#                                             number_readers)
#   tools/number_readers.sh --files FILE...   only these files
#   tools/number_readers.sh --cases FOLDER    the check's own planted tree
#                                             (CTest's number_readers_cases)
#
# A number from a file or a box is read through ReadFileNumber,
# ReadFileWholeNumber or ReadTypedNumber, whose outcome says whether the
# whole text was one number; the C library's and Qt's conversions take the
# number at the start and drop the rest, or depend on the locale. A C++
# source of the suite is named with its line, and the check fails, where
# its code (not a comment, not a string) calls
#   - atoi, atol, atoll, atof, the strto* family (strtol, strtoul, strtoll,
#     strtoull, strtod, strtof, strtold, strtoimax, strtoumax), their wide
#     kin (wcstol ...), and the scanf family (sscanf, fscanf, scanf and
#     their v-forms);
#   - std::stoi and its kin (stol, stoll, stoul, stoull, stof, stod, stold)
#     and from_chars;
#   - a Qt conversion to a number: .toInt(, ->toDouble(, QString::toLong
#     ... (toShort, toUShort, toInt, toUInt, toLong, toULong, toLongLong,
#     toULongLong, toFloat, toDouble), QString's, QStringView's,
#     QByteArray's, QLocale's and QVariant's alike (a QVariant holding a
#     number the program stored reads it with value<int>()).
# A line may keep its call when a comment on the same line gives the reason
# after "number-reader:", in two words or more ("// number-reader: the
# kernel's own /proc text"); a marker without a reason does not pass.
# Tests (folders named tests) and the planted tree are not scanned.
#
# In --cases mode the folder is scanned as a tree, and a line must be
# named exactly when it ends with the comment "// caught".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

read -r -d '' scanner << 'AWK' || true
# Whether the code of a line converts text to a number.
function converts(code,    w) {
  w = "(^|[^A-Za-z0-9_])"
  if (code ~ (w "(std::|::)?(ato(i|l|ll|f)|strto(l|ul|ll|ull|d|f|ld|imax|umax|q|uq)|wcsto(l|ul|ll|ull|d|f|ld|imax|umax))[ \t]*\\(")) return 1
  if (code ~ (w "(std::|::)?v?[fs]?w?scanf(_s)?[ \t]*\\(")) return 1
  if (code ~ (w "(std::)?(sto(i|l|ll|ul|ull|f|d|ld)|from_chars)[ \t]*[(<]")) return 1
  if (code ~ /(\.|->|::)[ \t]*to(Short|UShort|Int|UInt|Long|ULong|LongLong|ULongLong|Float|Double)([^A-Za-z0-9_]|$)/) return 1
  return 0
}

# Whether the line's comment gives a reason: "number-reader:" and two
# words or more after it.
function excused(text,    k, why) {
  if (mode == "cases") sub(/[ \t]*\/\/[ \t]*caught[ \t]*$/, "", text)
  k = index(text, "number-reader:")
  if (!k) return 0
  why = substr(text, k + length("number-reader:"))
  return why ~ /[A-Za-z][A-Za-z'.\/-]*[ \t]+[^ \t]*[A-Za-z]/
}

FNR == 1 { block = 0; raw = "" }
{
  code = code_of($0)
  if (converts(code) && !excused(comment)) name_hit()
}
AWK
# The shared reading of a line's code goes first.
scanner="$(cat "$here/cpp_code.awk")"$'\n'"$scanner"

scan() {
  xargs -0 -r awk -v mode="$1" "$scanner"
}

# The C++ sources of a tree, but for the shared readers, tests and the
# planted trees of the tree's checks.
tree_sources() {
  find . \( -path ./build -o -path ./.git -o -name tests -o -path ./cmake/layer_cases \
            -o -name '*_cases' \) -prune \
    -o -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) \
       ! -path ./platform/appkit/aktext.cpp -print0 \
    | sort -z
}

report() {
  if [ -n "$1" ]; then
    echo "These lines turn text into a number outside the shared readers of platform/appkit/aktext.h"
    echo "(use ReadFileNumber, ReadFileWholeNumber or ReadTypedNumber, or give the reason on the line"
    echo "after \"// number-reader:\"):"
    echo "$1"
    exit 1
  fi
  echo "every number is read through the shared readers or with its reason"
}

case "${1:-}" in
  --files)
    shift
    report "$( (for f in "$@"; do printf '%s\0' "$f"; done) | scan tree)"
    ;;
  --cases)
    cd "$2"
    found=$(tree_sources | scan cases | sed -E 's/^  ([^:]+:[0-9]+):.*/\1/')
    planted=$(tree_sources | xargs -0 -r grep -HnE '// caught$' | sed -E 's/^\.\/([^:]+:[0-9]+):.*/\1/' || true)
    missed=$(comm -13 <(sort <<< "$found") <(sort <<< "$planted") | sed '/^$/d')
    extra=$(comm -23 <(sort <<< "$found") <(sort <<< "$planted") | sed '/^$/d')
    status=0
    if [ -n "$missed" ]; then echo "planted and not caught:"; sed 's/^/  /' <<< "$missed"; status=1; fi
    if [ -n "$extra" ]; then echo "caught and not planted:"; sed 's/^/  /' <<< "$extra"; status=1; fi
    if [ "$status" = 0 ]; then
      echo "the $(wc -l <<< "$planted") planted lines are caught and every other line passes"
    fi
    exit "$status"
    ;;
  *)
    cd "${1:-$here/..}"
    report "$(tree_sources | scan tree)"
    ;;
esac

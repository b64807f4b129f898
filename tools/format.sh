#!/usr/bin/env bash
# The code format of .clang-format, on every C and C++ file git knows.
#
#   tools/format.sh check   names each file that does not match and fails
#                           (CI runs it before the tests)
#   tools/format.sh apply   formats those files in place; running it again
#                           changes nothing
#
# CLANG_FORMAT names the program (default: clang-format; tools/deps.sh
# installs it). Another major version of clang-format may lay some lines
# out differently: the format is that of the version .clang-format names.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-check}"
export CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$CLANG_FORMAT" > /dev/null; then
  echo "tools/format.sh: $CLANG_FORMAT is not installed (tools/deps.sh installs it)" >&2
  exit 2
fi

# The files that differ from their formatted form, one a line.
unformatted() {
  git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' \
    | xargs -0 -r -n 20 -P "$(nproc)" sh -c '
        for f in "$@"; do
          "$CLANG_FORMAT" --style=file "$f" | cmp -s "$f" - || printf "%s\n" "$f"
        done' sh \
    | sort
}

case "$mode" in
  check)
    bad="$(unformatted)"
    if [ -n "$bad" ]; then
      n="$(printf '%s\n' "$bad" | wc -l)"
      echo "These $n file(s) do not match the code format (.clang-format; tools/format.sh apply formats them):"
      printf '%s\n' "$bad" | sed 's/^/  /'
      exit 1
    fi
    echo "Every C and C++ file matches the code format ($("$CLANG_FORMAT" --version))."
    ;;
  apply)
    # clang-format settles a few layouts (aligned comments after a joined
    # line) only on a second pass: repeat until nothing changes.
    for pass in 1 2 3 4; do
      bad="$(unformatted)"
      [ -n "$bad" ] || exit 0
      printf '%s\n' "$bad" | tr '\n' '\0' | xargs -0 -n 20 -P "$(nproc)" "$CLANG_FORMAT" --style=file -i
    done
    bad="$(unformatted)"
    if [ -n "$bad" ]; then
      echo "clang-format does not settle on these files:"; printf '%s\n' "$bad" | sed 's/^/  /'; exit 1
    fi
    ;;
  *)
    echo "usage: tools/format.sh check|apply" >&2
    exit 2
    ;;
esac

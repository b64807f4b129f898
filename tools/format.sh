#!/usr/bin/env bash
# The code format of .clang-format, on every C and C++ file git knows.
#
#   tools/format.sh check   names each file that does not match and fails
#                           (CI runs it before the tests)
#   tools/format.sh apply   formats those files in place; running it again
#                           changes nothing
#   ... --changed [BASE]    either, on the files changed since BASE only
#                           (default HEAD: the work not yet committed, new
#                           files included; a branch such as main: what this
#                           branch changed since it left it, and the work
#                           not yet committed) - seconds instead of minutes
#
# CLANG_FORMAT names the program (default: clang-format; tools/deps.sh
# installs it), each run given 40 files. It runs as many at once as
# CMAKE_BUILD_PARALLEL_LEVEL allows, the builds' job limit (default: one
# per processor). Another major version of clang-format may lay some lines
# out differently: the format is that of the version .clang-format names.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-check}"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then jobs="$(nproc)"; fi
changed=""
base=""
if [ "${2:-}" = "--changed" ]; then
  changed=1
  base="${3:-HEAD}"
  if ! git rev-parse --verify -q "$base^{commit}" > /dev/null; then
    echo "tools/format.sh: $base is no commit or branch" >&2
    exit 2
  fi
elif [ -n "${2:-}" ]; then
  mode=usage
fi
export CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$CLANG_FORMAT" > /dev/null; then
  echo "tools/format.sh: $CLANG_FORMAT is not installed (tools/deps.sh installs it)" >&2
  exit 2
fi

# The C and C++ files to look at, each ended by a NUL: every file git
# knows, or with --changed those changed since the base (where this branch
# left it) and those not yet added; files deleted since are not there.
candidates() {
  local patterns=('*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
  if [ -z "$changed" ]; then
    git ls-files -z -- "${patterns[@]}"
    return
  fi
  local from
  from="$(git merge-base "$base" HEAD)"
  { git diff -z --name-only --diff-filter=d "$from" -- "${patterns[@]}"
    git ls-files -z --others --exclude-standard -- "${patterns[@]}"; } | sort -zu
}

# The files that differ from their formatted form, one a line: one
# clang-format for each batch of 40 files, which names each place a file
# differs (--dry-run); a batch clang-format cannot read is named whole.
unformatted() {
  # shellcheck disable=SC2016  # the inner script's own words, expanded by its own shell
  candidates \
    | xargs -0 -r -n 40 -P "$jobs" sh -c '
        out=$("$CLANG_FORMAT" --style=file --dry-run "$@" 2>&1) || { for f in "$@"; do printf "%s\n" "$f"; done; exit 0; }
        printf "%s\n" "$out" | sed -n "s/^\(.*\):[0-9][0-9]*:[0-9][0-9]*: warning: code should be clang-formatted.*/\1/p" | uniq \
          | while IFS= read -r f; do printf "%s\n" "$f"; done' sh \
    | sort -u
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
    what="Every C and C++ file"
    [ -z "$changed" ] || what="Every C and C++ file changed since $base"
    echo "$what matches the code format ($("$CLANG_FORMAT" --version))."
    ;;
  apply)
    # clang-format settles a few layouts (aligned comments after a joined
    # line) only on a second pass: repeat until nothing changes.
    for _ in 1 2 3 4; do
      bad="$(unformatted)"
      [ -n "$bad" ] || exit 0
      printf '%s\n' "$bad" | tr '\n' '\0' | xargs -0 -n 20 -P "$jobs" "$CLANG_FORMAT" --style=file -i
    done
    bad="$(unformatted)"
    if [ -n "$bad" ]; then
      echo "clang-format does not settle on these files:"; printf '%s\n' "$bad" | sed 's/^/  /'; exit 1
    fi
    ;;
  *)
    echo "usage: tools/format.sh check|apply [--changed [BASE]]" >&2
    exit 2
    ;;
esac

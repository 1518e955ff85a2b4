#!/usr/bin/env bash
# Runs one command as a user would and checks how it ends: its exit code, a
# pattern in what it printed (standard output and error together), and
# optionally the files it left. "@WORK@" in any argument is a fresh scratch
# folder, removed afterwards.
#
# Usage: expect.sh [--stdin TEXT] [--absent FILE] [--contains FILE PATTERN]...
#                  CODE PATTERN -- COMMAND [ARG...]
# PATTERN is an extended regular expression (grep -E); "-" checks nothing.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expand() { printf '%s' "${1//@WORK@/$work}"; }

stdin=
absent=()
contains=()
while [[ $1 == --* ]]; do
    case $1 in
        --stdin) stdin=$2; shift 2 ;;
        --absent) absent+=("$(expand "$2")"); shift 2 ;;
        --contains) contains+=("$(expand "$2")" "$3"); shift 3 ;;
        *) echo "expect.sh: unknown option $1"; exit 2 ;;
    esac
done
code=$1
pattern=$2
[[ $3 == -- ]] || { echo "expect.sh: -- must come before the command"; exit 2; }
shift 3
command=()
for arg in "$@"; do
    command+=("$(expand "$arg")")
done

set +e
printf '%b' "$stdin" | "${command[@]}" >"$work/.output" 2>&1
actual=$?
set -e
echo "\$ ${command[*]}"
cat "$work/.output"
echo "(exit $actual)"
failed=0
if ((actual != code)); then
    echo "FAIL: exit code $actual, expected $code"
    failed=1
fi
if ((actual >= 128)); then
    echo "FAIL: ended by a signal"
    failed=1
fi
if [[ $pattern != - ]] && ! grep -qE -- "$pattern" "$work/.output"; then
    echo "FAIL: the output does not match: $pattern"
    failed=1
fi
for file in "${absent[@]}"; do
    if [[ -e $file ]]; then
        echo "FAIL: $file was written"
        failed=1
    fi
done
for ((i = 0; i < ${#contains[@]}; i += 2)); do
    if ! grep -qE -- "${contains[i + 1]}" "${contains[i]}" 2>/dev/null; then
        echo "FAIL: ${contains[i]} does not contain: ${contains[i + 1]}"
        failed=1
    fi
done
exit $failed

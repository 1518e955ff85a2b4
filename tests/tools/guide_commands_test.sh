#!/usr/bin/env bash
# Runs every command of the authors' guide as written, from a folder that looks
# like the repository's root (its data/ and tests/, a released/stories.json that
# is the bundled story), with `stories` the tool under test. A command on the
# bundled story must pass (exit 0); one on a broken fixture of tests/ may fail
# its check (exit 1); none may be refused (exit 2) or crash.
#
#   guide_commands_test.sh TOOL REPOSITORY WORK
set -u
tool=$1
repo=$2
work=$3
guide="$repo/docs/authoring.md"

rm -rf "$work"
mkdir -p "$work/bin" "$work/root/released"
ln -s "$tool" "$work/bin/stories"
ln -s "$repo/data" "$work/root/data"
ln -s "$repo/tests" "$work/root/tests"
cp "$repo/data/Stories/stories.json" "$work/root/released/stories.json"

# The commands: "$ stories ..." lines, and the lines of the CI block.
mapfile -t commands < <(awk '
  /^```/ { inblock = !inblock; ci = 0; next }
  /^## A check for CI/ { inci = 1 }
  /^## / && !/^## A check for CI/ { inci = 0 }
  inblock && /^\$ stories / { sub(/^\$ /, ""); print; next }
  inblock && inci && /^stories / { print }
' "$guide")

if [ "${#commands[@]}" -lt 8 ]; then
  echo "FAIL: found only ${#commands[@]} commands in $guide"
  exit 1
fi

failed=0
for command in "${commands[@]}"; do
  (cd "$work/root" && PATH="$work/bin:$PATH" bash -o pipefail -c "$command" \
     >"$work/out.txt" 2>"$work/err.txt")
  code=$?
  allowed="0"
  case "$command" in
    *tests/*) allowed="0 1" ;;
  esac
  # head closes the pipe early: the tool then ends by SIGPIPE, which is fine.
  case "$command" in
    *"| head"*) [ "$code" -eq 141 ] && code=0 ;;
  esac
  if [[ " $allowed " != *" $code "* ]]; then
    echo "FAIL: exit $code (expected $allowed): $command"
    head -c 2000 "$work/out.txt"
    head -c 2000 "$work/err.txt"
    failed=1
  else
    echo "ok ($code): $command"
  fi
done
[ "$failed" -eq 0 ] && rm -rf "$work"
exit "$failed"

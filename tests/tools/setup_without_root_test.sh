#!/usr/bin/env bash
# scripts/setup.sh run by a user who is neither root nor has sudo, with a package
# missing: it must not try to install, must print the apt-get command to run as
# root (naming the missing package), and must fail.
# Usage: setup_without_root_test.sh PATH/TO/scripts/setup.sh
set -euo pipefail
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A PATH of only what the script needs: no sudo, no apt-get, a dpkg-query that
# knows no package, an id that is not root.
bin="$work/bin"
mkdir "$bin"
for tool in bash grep; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
done
printf '#!%s\nexit 1\n' "$(command -v bash)" >"$bin/dpkg-query"
printf '#!%s\necho 1000\n' "$(command -v bash)" >"$bin/id"
chmod +x "$bin/dpkg-query" "$bin/id"

set +e
PATH="$bin" "$bin/bash" "$setup" >"$work/out" 2>&1
code=$?
set -e
cat "$work/out"
if ((code == 0)); then
    echo "FAIL: setup.sh succeeded without a way to install"
    exit 1
fi
grep -q "command not found" "$work/out" && { echo "FAIL: a command was missing"; exit 1; }
grep -q "as root" "$work/out" || { echo "FAIL: it does not say to run as root"; exit 1; }
grep -qE "^  apt-get update && apt-get install .*libgtest-dev" "$work/out" ||
    { echo "FAIL: no apt-get command naming the missing packages"; exit 1; }
echo "setup.sh says what to run as root"

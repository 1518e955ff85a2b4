#!/usr/bin/env bash
# Draws every window template of the window table with `stories render` and
# fails when one does not draw, leaves no picture, or names a component kind the
# game does not know.
#   render_windows_test.sh STORIES WORKDIR TEMPLATE...
set -u
tool=$1
work=$2
shift 2
mkdir -p "$work"
failed=0
for template in "$@"; do
    out="$work/$(basename "$template").png"
    rm -f "$out"
    if ! log=$("$tool" render "$template" --out "$out" 2>&1); then
        echo "FAIL $template: render ended with an error"
        echo "$log"
        failed=1
        continue
    fi
    if [ ! -s "$out" ] || [ "$(head -c 4 "$out" | tail -c 3)" != "PNG" ]; then
        echo "FAIL $template: no PNG picture at $out"
        failed=1
        continue
    fi
    if grep -q "unknown component kind" <<<"$log"; then
        echo "FAIL $template: a component kind the game does not know"
        grep "unknown component kind" <<<"$log"
        failed=1
        continue
    fi
    echo "ok $template"
done
exit $failed

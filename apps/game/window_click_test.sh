#!/usr/bin/env bash
# Opens stories-game in a virtual X display, clicks the gallery's button through
# SDL's event queue, and checks that the click was handled and a frame was drawn.
# Usage: window_click_test.sh PATH/TO/stories-game DATA_DIR
set -euo pipefail
game=$1
assets=$2
if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is missing (scripts/setup.sh installs it)"
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The software renderer keeps the check independent of the machine's OpenGL.
SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1080x1920x24" \
    "$game" --assets "$assets" --data "$work" --gallery --size 540x960 --frames 30 --click 150,375 \
    --screenshot "$work/shot.png"
grep -q "Gallery: the button was clicked" "$work/stories.log" || {
    echo "the click was not handled:"
    cat "$work/stories.log"
    exit 1
}
test -s "$work/shot.png" || { echo "no screenshot was written"; exit 1; }
echo "window opened, click handled, frame drawn"

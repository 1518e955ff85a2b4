#!/usr/bin/env bash
# The game in a real window on a virtual X display, played as a player plays it,
# with the mouse and keys of the X server (xdotool): the loading screen, the
# terms of a first start (a click accepts them), the home window, a click on
# Start that plays the story up to its first phrase (clicks take the narration
# before it), Escape back to the home window and Escape there quitting. Then a
# second start resumed with Start and ended with the window's close button,
# which writes the progress first.
# Usage: window_play_test.sh PATH/TO/stories-game DATA_DIR
# Exit 77 (a skipped test) when the virtual display or its tools are missing.
set -euo pipefail
game=$1
assets=$2

if [[ -z "${STORIES_ON_XVFB:-}" ]]; then
    for tool in xvfb-run xdotool python3; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIPPED: $tool is missing (scripts/setup.sh installs it)"
            exit 77
        fi
    done
    exec xvfb-run -a -s "-screen 0 1080x1920x24" env STORIES_ON_XVFB=1 bash "$0" "$@"
fi

work=$(mktemp -d)
pid=
cleanup() {
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# What the game logs, as it logs it (its log file is written in blocks).
log=$work/console.log

fail() {
    echo "FAILED: $*"
    echo "--- the game's log:"
    tail -60 "$log" 2>/dev/null || true
    exit 1
}

# The software renderer keeps the check independent of the machine's OpenGL.
start_game() {
    SDL_RENDER_DRIVER=software "$game" --assets "$assets" --data "$work" --size 540x960 \
        2>"$log" &
    pid=$!
    window=
    for ((i = 0; i < 100; i++)); do
        window=$(xdotool search --name '^Stories$' 2>/dev/null | head -1 || true)
        [[ -n "$window" ]] && break
        sleep 0.1
    done
    [[ -n "$window" ]] || fail "no window named Stories opened"
}

count() { grep -c -- "$1" "$log" 2>/dev/null || true; }

# Waits until the log has `times` lines with the text (default 1).
wait_for() {
    local text=$1 times=${2:-1}
    for ((i = 0; i < 300; i++)); do
        (($(count "$text") >= times)) && return 0
        kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for \"$text\""
        sleep 0.1
    done
    fail "no \"$text\" in the log after 30 seconds"
}

# A left click at a point of the 540 x 960 window, origin top left.
click() { timeout 5 xdotool mousemove --window "$window" "$1" "$2" click 1; }
# (A focus --sync could wait for ever on a display without a window manager.)
key() {
    timeout 5 xdotool windowfocus "$window" 2>/dev/null || true
    sleep 0.2
    timeout 5 xdotool key --window "$window" "$1"
}

# What a window manager sends when its close button is clicked.
close_window() {
    python3 - "$1" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.POINTER(Event)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1])
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, event.xclient.window, 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
EOF
}

wait_exit() {
    for ((i = 0; i < 100; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the game did not end: $1"
    local code=0
    wait "$pid" || code=$?
    pid=
    ((code == 0)) || fail "the game ended with $code: $1"
}

# Where the buttons are drawn in a 540 x 960 window.
accept=(270 735)  # the terms' "Accept and play"
start=(270 782)   # the home window's Start / Continue
middle=(270 480)

# --- a first start, played to the first phrase, left with Escape ----------------
start_game
wait_for "Window shown: ILoadingScreenModel"
wait_for "Window shown: ITermsOfUseScreenModel"
sleep 1
click "${accept[@]}"
wait_for "Window shown: IStoryInfoModel"
sleep 1.5
click "${start[@]}"
wait_for "Change node: platform_start"
# Each narration text takes a tap once it is typed; then the first phrase.
for ((n = 0; n < 40 && $(count "Window shown: IDialogViewModel") == 0; n++)); do
    sleep 1
    click "${middle[@]}"
done
wait_for "Window shown: IDialogViewModel"
echo "the first phrase is shown"
key Escape
wait_for "Window shown: IStoryInfoModel" 2
echo "Escape left the story for the home window"
sleep 1.5
key Escape
wait_exit "Escape on the home window"
grep -q "Application quit!" "$log" || fail "Escape on the home window did not quit"
echo "Escape on the home window quit"

# --- the next start: Continue, then the close button ------------------------------
start_game
wait_for "Window shown: IStoryInfoModel"
(($(count "Window shown: ITermsOfUseScreenModel") == 0)) || fail "the terms were asked again"
sleep 1.5
click "${start[@]}"
wait_for "Change node: "
sleep 1
close_window "$window"
wait_exit "the close button"
# Written on the way out (or when the window lost the focus before).
grep -q "The progress was saved: " "$log" || fail "closing wrote no progress"
grep -q "Application quit!" "$log" && fail "the close button went through the back button"
python3 -c "import json, sys; json.load(open(sys.argv[1]))" "$work/GameState_1.json" ||
    fail "no save file readable after closing"
echo "window opened, played, left and closed with the progress saved"

#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game on the
# bundled data. Extra arguments go to the game (see `stories-game --help`).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target stories-game
exec build/release/apps/game/stories-game --assets "$PWD/data" "$@"

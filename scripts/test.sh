#!/usr/bin/env bash
# Installs what is missing, builds the debug preset and runs the whole test suite.
# With --release, builds and runs the suite of the release preset (the one the
# game is played with) instead; with --sanitize, the suite under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=debug
case "${1:-}" in
  "") ;;
  --release) preset=release ;;
  --sanitize) preset=sanitize ;;
  *)
    echo "usage: scripts/test.sh [--release | --sanitize]" >&2
    exit 2
    ;;
esac

bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"

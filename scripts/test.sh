#!/usr/bin/env bash
# Installs what is missing, builds the debug preset and runs the whole test suite.
# With --sanitize, builds and runs the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer instead.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=debug
if [[ "${1:-}" == "--sanitize" ]]; then
  preset=sanitize
fi

bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"

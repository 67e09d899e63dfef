#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${ILVEX_BUILD_DIR:-$root/build}"
jobs="${ILVEX_JOBS:-$(nproc)}"

"$root/scripts/build.sh"
# GUI and host tests need a display; a virtual one is used when none is present. It is as large
# and deep as a desktop's, and never resets between clients: a reset while one test's process
# disconnects and the next connects breaks that next connection.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure
else
    ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure
fi

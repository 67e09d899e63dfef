#!/usr/bin/env bash
# Installs what is missing, builds, and starts the instrument as a Standalone application.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${ILVEX_BUILD_DIR:-$root/build}"

"$root/scripts/build.sh"
exec "$build_dir/deliverables/vst3/IlvexInstrument_artefacts/Release/Standalone/Keltro Ilvex"

#!/usr/bin/env bash
# Builds the concurrency tests with ThreadSanitizer and runs them: the audio thread rendering
# while the editor changes parameters, plays the keyboard and drains the keyboard's MIDI mirror,
# preset saves and deletes while the background scan runs, host automation reaching the GUI
# controls, and the editor opened and closed while the audio thread renders and automates.
# Any race fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${ILVEX_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${ILVEX_JOBS:-$(nproc)}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DILVEX_TSAN=ON -DILVEX_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" -j "$jobs" --target ilvex_plugin_tests ilvex_presets_tests ilvex_engine_tests ilvex_gui_toolkit_tests ilvex_gui_extra_tests ilvex_gui_editor_tests

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
export HOME="$build_dir/test-home" XDG_CONFIG_HOME="$build_dir/test-home/.config"
mkdir -p "$HOME"
"$build_dir/tests/ilvex_plugin_tests" --gtest_filter='Concurrency.*:IlvexFixture.*'
"$build_dir/tests/ilvex_presets_tests" --gtest_filter='PresetManager*'
"$build_dir/tests/ilvex_engine_tests" --gtest_filter='*Thread*:*Concurren*:*Serial*'
# GUI tests need a display; a virtual one is used when none is present.
gui=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    gui=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")
fi
"${gui[@]}" "$build_dir/tests/gui/ilvex_gui_toolkit_tests" --gtest_filter='ConcurrentParameterChange.*:MidiMirrorConnection.DrainedOnTheMessageThreadWhileTheAudioThreadRenders'
"${gui[@]}" "$build_dir/tests/gui/ilvex_gui_extra_tests" --gtest_filter='ConcurrentParameterChange.*:HelpersFixture.Slots*'
"${gui[@]}" "$build_dir/tests/gui/ilvex_gui_editor_tests" --gtest_filter='RealEditorFixture.OpenedAndClosed*:RealEditorFixture.FilterState*:InstrumentEditorFixture.*:LiveDisplaysFixture.ChangesFromAnotherThreadReachTheDisplaysOnlyOnTheTimer'

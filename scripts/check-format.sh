#!/usr/bin/env bash
# Checks that the lines a branch changes follow .clang-format. Compares against the merge base
# with $ILVEX_FORMAT_BASE (default: main, else origin/main); prints the fix-up diff and fails
# when clang-format would change anything. `git clang-format <base>` applies the same changes.
set -euo pipefail
cd "$(dirname "$0")/.."

base_ref="${ILVEX_FORMAT_BASE:-}"
if [ -z "$base_ref" ]; then
    for candidate in main origin/main; do
        if git rev-parse --verify -q "$candidate" >/dev/null; then
            base_ref="$candidate"
            break
        fi
    done
fi
if [ -z "$base_ref" ]; then
    echo "check-format: no main branch to compare with; set ILVEX_FORMAT_BASE" >&2
    exit 2
fi
base="$(git merge-base HEAD "$base_ref")"

# Committed and uncommitted changes alike. A clang-format that fails (an unreadable style, a file
# it cannot parse) fails the check too.
status=0
output="$(git clang-format --diff --extensions h,cpp "$base" -- 2>&1)" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 1 ] || grep -q '^error:' <<<"$output"; then
    echo "$output" >&2
    echo "check-format: clang-format failed" >&2
    exit 2
fi
case "$output" in
    "" | "no modified files to format" | "clang-format did not modify any files")
        echo "check-format: changed lines since $(git rev-parse --short "$base") follow .clang-format"
        ;;
    *)
        echo "$output"
        echo "check-format: the lines above do not follow .clang-format; run: git clang-format $base" >&2
        exit 1
        ;;
esac

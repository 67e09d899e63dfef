#!/usr/bin/env bash
# Checks that scripts/install-deps.sh installs every Debian package a finished build used: the
# headers each object was compiled from (ninja's dependency log), the libraries it linked, the
# compilers and tools it ran, and the programs the test command runs. Each file is mapped to the
# package owning it (dpkg -S); a package passes when the install list names it or brings it in
# as a dependency. A file that no package owns fails too: it was installed by hand.
#
# Usage: scripts/check-packages.sh [build folder]. Exits 77 (skipped) without dpkg or ninja.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$(cd "${1:-${ILVEX_BUILD_DIR:-$root/build}}" && pwd)"

if ! command -v dpkg-query >/dev/null || ! command -v ninja >/dev/null || [ ! -f "$build_dir/build.ninja" ]; then
    echo "Skipped: needs dpkg, ninja and a Ninja build in $build_dir."
    exit 77
fi

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }

used_files() {
    # Headers: absolute paths only; relative ones lie in the build tree.
    ninja -C "$build_dir" -t deps | sed -n 's|^    \(/.*\)|\1|p'

    # Libraries: full paths, and -lname as the compiler resolves it.
    local compiler token
    compiler="$(cache_value CMAKE_CXX_COMPILER)"
    for token in $(sed -n 's/^  LINK_LIBRARIES = //p' "$build_dir/build.ninja" | tr ' ' '\n' | sort -u); do
        case "$token" in
            /*.so | /*.so.* | /*.a) echo "$token" ;;
            -l*) realpath -s "$("$compiler" -print-file-name="lib${token#-l}.so")" ;;
        esac
    done

    # Programs: the compilers and build tools CMake found, JUCE's code generator, and what the
    # test command runs.
    local program
    for program in "$compiler" "$(cache_value CMAKE_C_COMPILER)" "$(cache_value CMAKE_MAKE_PROGRAM)" \
        "$(cache_value PKG_CONFIG_EXECUTABLE)" "$(cache_value CCACHE_PROGRAM)" "$(cache_value CMAKE_COMMAND)" \
        "$(grep -o '[^ ]*/juceaide' "$build_dir/build.ninja" | head -n 1)" \
        "$(command -v ctest)" "$(command -v xvfb-run)" "$(command -v Xvfb)" "$(command -v xauth)"; do
        [ -n "$program" ] && [ -e "$program" ] && realpath "$program"
    done
}

files="$(used_files | grep -v -e "^$root/" -e "^$build_dir/" | sort -u)"

# "package[, package]: path" for every file. dpkg knows a file by the path its package
# installed, which on a merged /usr may be the /lib or /bin twin of the path the build saw.
twin_of() { sed -e 's|^/usr/lib/|/lib/|;t' -e 's|^/lib/|/usr/lib/|;s|^/usr/bin/|/bin/|'; }
owners="$(xargs -r dpkg-query -S <<<"$files" 2>/dev/null | grep -v '^diversion' || true)"
unmatched="$(comm -23 <(echo "$files") <(sed 's/.*: //' <<<"$owners" | sort -u))"
if [ -n "$unmatched" ]; then
    twin_owners="$(twin_of <<<"$unmatched" | xargs -r dpkg-query -S 2>/dev/null | grep -v '^diversion' || true)"
    owners+=$'\n'"$(twin_of <<<"$twin_owners")"
    unmatched="$(comm -23 <(echo "$files") <(sed 's/.*: //' <<<"$owners" | sort -u))"
fi

# Every package the install list brings: the listed ones and, through their Depends and
# Pre-Depends, everything apt installs with them (virtual packages through their providers).
installed="$(dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Provides}\t${Pre-Depends}, ${Depends}\n' | grep '^ii')"
brought="$(awk -F'\t' -v listed="$("$root/scripts/install-deps.sh" --list | tr '\n' ' ')" '
    function names(text, out,    parts, n, i, name) {
        n = split(text, parts, /[,|]/)
        for (i = 1; i <= n; i++) {
            name = parts[i]
            sub(/\(.*\)/, "", name); gsub(/[ \t]/, "", name); sub(/:.*/, "", name)
            if (name != "") out[name] = 1
        }
    }
    {
        installed[$2] = 1
        depends[$2] = $4
        split("", provided); names($3, provided)
        for (v in provided) providers[v] = providers[v] " " $2
    }
    END {
        n = split(listed, queue, " ")
        for (i = 1; i <= n; i++) seen[queue[i]] = 1
        for (head = 1; head <= n; head++) {
            split("", next_names); names(depends[queue[head]], next_names)
            for (name in next_names) {
                candidates = installed[name] ? name : providers[name]
                m = split(candidates, list, " ")
                for (j = 1; j <= m; j++)
                    if (!(list[j] in seen)) { seen[list[j]] = 1; queue[++n] = list[j] }
            }
        }
        for (name in seen) print name
    }' <<<"$installed")"

missing=0
for package in $(sed -n 's/: .*//p' <<<"$owners" | tr ',' '\n' | sed 's/[ ]//g; s/:.*//' | sort -u); do
    if ! grep -qx "$package" <<<"$brought"; then
        example="$(grep -F "$package" <<<"$owners" | head -n 1 | sed 's/.*: //' || true)"
        echo "Not installed by scripts/install-deps.sh: $package (the build uses $example)"
        missing=1
    fi
done
while IFS= read -r file; do
    [ -z "$file" ] && continue
    echo "Belongs to no Debian package (installed by hand?): $file"
    missing=1
done <<<"$unmatched"

if [ "$missing" -ne 0 ]; then
    echo "Add the packages above to scripts/install-deps.sh and have CMake look for them."
    exit 1
fi
echo "Every package the build uses is installed by scripts/install-deps.sh ($(wc -l <<<"$files") files checked)."

#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and the sample data set, and starts the game
# with the sample data folder as its working folder, beside the local test realm. Extra arguments
# go to the game; --viewer first starts the model viewer on the example viewer.ini instead.
set -euo pipefail
viewer=0
if [ "${1:-}" = "--viewer" ]; then
    viewer=1
    shift
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_SANITIZE=OFF -DVESK_TESTS=OFF
cmake --build "$build" --target vesk sampledata vesk_test_realm

# The game's per-user folder, found as the game finds it: a relative XDG_DATA_HOME is ignored.
data_home="${XDG_DATA_HOME:-}"
if [ "${data_home#/}" = "$data_home" ]; then
    data_home="$HOME/.local/share"
fi
per_user="$data_home/Quillfen Interactive/VESK"
mkdir -p "$per_user"
# The game's defaults fill the desktop; a first run asks for a window instead. A settings file
# that is already there (the player's own) is left alone.
if [ ! -e "$per_user/settings.ini" ]; then
    printf '\r\n[GRAPHICS]\r\nFullScreen=0\r\nUseDesktopRes=0\r\n' > "$per_user/settings.ini"
fi

# The local test realm runs beside the game and stops when the game exits.
"$build/vesk_test_realm" > "$build/test_realm.log" 2>&1 &
realm=$!
trap 'kill "$realm" 2>/dev/null || true; wait "$realm" 2>/dev/null || true' EXIT

if [ "$viewer" = 1 ]; then
    # A copy of the sample data (a few megabytes) with the example viewer.ini, in a folder of its
    # own: the sample folder itself keeps starting the front end.
    rm -rf "$build/viewer"
    cp -r "$build/sampledata" "$build/viewer"
    cp "$build/sampledata/examples/viewer.ini" "$build/viewer/viewer.ini"
    cd "$build/viewer"
else
    cd "$build/sampledata"
fi
"$build/vesk" "$@"

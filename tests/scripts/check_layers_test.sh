#!/usr/bin/env bash
# The layering check passes on the tree as it stands and fails on each kind of wrong include.
set -euo pipefail
top=$1
check=$top/scripts/check-layers
"$check" "$top" >/dev/null || { echo "the tree as it stands fails the check"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
# file to add the include to, the include
while read -r file include; do
    rm -rf "$work/src" && cp -r "$top/src" "$work/src"
    echo "#include $include" >>"$work/src/$file"
    if "$check" "$work" >/dev/null; then
        echo "not caught: $include in $file"
        failures=1
    fi
done <<'CASES'
platform/display.cpp "core/game.h"
core/step.cpp "flow/flow.h"
screens/main_menu.cpp "competition/run_up.h"
record/record_file.cpp "screens/title_panel.h"
competition/flight.cpp "flow/flow.h"
results/final_results.cpp "hosts/headless/runner.h"
flow/flow.cpp "picture/picture.h"
hosts/sdl/sdl_host.cpp "hosts/headless/runner.h"
hosts/headless/runner.cpp "hosts/sdl/sdl_host.h"
hosts/headless/runner.cpp "competition/run_up.h"
picture/picture.cpp "flow/flow.h"
picture/scaling.cpp "replay/replay.h"
input/input_map.cpp "picture/picture.h"
json/json.cpp "hosts/headless/runner.h"
time_of_day/time_of_day.cpp "core/game.h"
command_line/command_line.cpp "platform/host.h"
replay/replay.cpp "picture/picture.h"
replay/replay.cpp "hosts/headless/runner.h"
flow/flow.cpp "replay/replay_player.h"
replay/replay_player.cpp "hosts/headless/runner.h"
replay/replay_player.cpp "competition/run_up.h"
hosts/headless/runner.cpp <SDL2/SDL.h>
platform/clock.cpp <png.h>
hosts/sdl/sdl_host.cpp <emscripten.h>
disk/disk_posix.cpp "platform/clock.h"
disk/disk_posix.cpp "record/record.h"
platform/clock.cpp "disk/disk.h"
flow/flow.cpp "disk/disk.h"
record/record_file.cpp <unistd.h>
record/record_file.cpp <sys/stat.h>
core/step.cpp <windows.h>
flow/flow.cpp <fcntl.h>
hosts/board/verify.cpp "hosts/headless/runner.h"
hosts/sdl/submit.cpp "hosts/board/verify.h"
hosts/headless/runner.cpp <httplib.h>
record/record_file.cpp <sqlite3.h>
replay/replay.cpp <pqxx/pqxx>
replay/replay.cpp <png.h>
input/key_feed.cpp <unistd.h>
hosts/board/verify.cpp <curl/curl.h>
CASES
exit $failures

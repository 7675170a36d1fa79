#!/usr/bin/env bash
# The plain XShm program that measures the floor of the window's cost plays a replay to its end in an X
# server, at the game's pace, and logs the throw the runner found in the same replay.
# Usage: xshm_floor_test.sh FLOOR HEADLESS RECORD_FILE SCRIPT
set -euo pipefail
floor=$1 headless=$2 record=$3 script=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$record" "$work/vm.enk"
"$headless" --dir "$work" --record "$work/game.vmr" --trace "$work/trace" "$script" >/dev/null
expected=$(sed -n 's/.*"event":"throw".*"distance":\([^,]*\),.*/\1/p' "$work/trace" | head -1)
[[ -n $expected ]] || { echo "the script throws no javelin"; exit 1; }
xvfb-run -a -s "-screen 0 1280x1024x24" "$floor" "$work/game.vmr" --measure-log "$work/log" --size 640x480
logged=$(sed -n 's/.*"distance":\([^,]*\),.*/\1/p' "$work/log" | head -1)
[[ $(printf '%.2f' "$expected") == "$logged" ]] ||
    { echo "the floor logged the throw as ${logged:-nothing}, the runner as $expected"; exit 1; }
grep -q '"step":"runUpLoop"' "$work/log" || { echo "the floor logged no run-up"; exit 1; }
echo "the floor played the replay: the throw of $logged m"

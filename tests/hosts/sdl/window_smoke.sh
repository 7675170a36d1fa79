#!/usr/bin/env bash
# The real window under Xvfb, driven by xdotool: the game starts, takes keys, shows the same picture as
# the runner (its Print Screen file against the runner's snap of the same moment), sleeps while it waits
# for a key, and "Lopetus" ends it with status 0.
# Usage: window_smoke.sh GAME HEADLESS RECORD_FILE
set -euo pipefail

# The part that runs inside the X server: window_smoke.sh --in-x GAME WORKDIR (holding runner.png, the
# runner's picture of the main menu)
run_in_x() {
    local game=$1 work=$2
    cd "$work"
    # Under the sanitizers, leak checking stays off for the window: the system's X, D-Bus and GL
    # libraries keep allocations to the end, and the game's own code is leak-checked by the other tests.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$game" >game.out 2>&1 &
    local pid=$!
    local wid
    wid=$(timeout 20 xdotool search --sync --name 'Vartemaani' | head -n 1)
    sleep 1
    xdotool key --window "$wid" space   # past the warning screen
    # The main menu's picture: Print Screen takes the picture shown when the window reads the key, which
    # may still be the warning screen if both keys are read together. Take pictures until one equals the
    # runner's, for at most 20 seconds, rather than trusting a fixed pause.
    local shot="" n=0 tries
    for tries in $(seq 40); do
        n=$((n + 1))
        xdotool key --window "$wid" Print
        shot=$(printf 'vartemaani-%04d.png' "$n")
        for _ in $(seq 50); do [[ -s $shot ]] && break; sleep 0.1; done
        [[ -s $shot ]] || { echo "Print Screen saved no picture"; kill "$pid"; exit 1; }
        if cmp -s "$shot" runner.png; then break; fi
        shot=""
        sleep 0.4
    done
    [[ -n $shot ]] || { echo "the window's picture differs from the runner's"; kill "$pid"; exit 1; }
    echo "the window showed the runner's picture at attempt $tries"
    # While the menu only waits for a key, the game sleeps: well under a tenth of a core.
    local before after
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep 3
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    echo "cpu ticks while waiting: $((after - before))"
    if (( after - before > 30 )); then echo "the game keeps the processor busy while it waits"; exit 1; fi
    kill -0 "$pid" 2>/dev/null || { echo "the game ended by itself"; cat game.out; exit 1; }
    for _ in 1 2 3 4; do xdotool key --window "$wid" Down; sleep 0.2; done
    # "Lopetus": the game may close its window between the key's press and its release.
    xdotool key --window "$wid" space 2>/dev/null || true
    local status=0
    timeout 20 tail --pid="$pid" -f /dev/null || { echo "the game did not end on Lopetus"; kill "$pid"; exit 1; }
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || { echo "exit status $status"; cat game.out; exit 1; }
}
if [[ "${1:-}" == "--in-x" ]]; then
    run_in_x "$2" "$3"
    exit 0
fi

game=$1 headless=$2 record=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$record" "$work/vm.enk"
printf 'key SPACE\nshot %s/runner.png\nidle 1\n' "$work" > "$work/script"
"$headless" --dir "$work" "$work/script"
[[ -s $work/runner.png ]] || { echo "the runner made no picture of the main menu"; exit 1; }
xvfb-run -a -s "-screen 0 1280x960x24" bash "$0" --in-x "$game" "$work"
echo "window smoke test passed"

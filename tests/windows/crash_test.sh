#!/usr/bin/env bash
# A short kill test of the Windows runner under Wine: four human players set a new record with every
# throw, and the runner is killed (SIGKILL to the Wine process: the Windows program stops dead) at a
# random moment of the run, again and again. After each kill the record file must be whole: the Linux
# runner starts on it without the tamper warning and it names one of the run's holders, and the next
# start of the Windows runner takes any temporary file the killed run left away.
# Usage: crash_test.sh WINDOWS_RUNNER LINUX_RUNNER KILLS
set -euo pipefail
windows=$1 linux=$2 kills=$3

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wineboot --init >/dev/null 2>&1

# The record to beat: 1 m, with its two integrity values.
printf '"Alku",1,-40,17\r\n' >"$work/start"
# Four human players ("O" layout), six rounds; then fourteen throws, each longer than the last.
{
    printf 'key SPACE\nkey DOWN\nkey SPACE\nkey DOWN x2\n'
    for p in 1 2 3 4; do
        ((p == 1)) || printf 'key DOWN\n'
        printf 'key SPACE\ntype Heittaja %d\nkey ENTER\nidle 1\nkey i\nkey o\n' "$p"
    done
    printf 'key DOWN x2\nkey SPACE\nkey DOWN x2\nkey RIGHT x3\nkey UP x2\nkey SPACE\n'
    for ((steps = 20; steps <= 46; steps += 2)); do
        keys=""
        for ((i = 0; i < steps; i += 2)); do keys+=kj; done
        printf 'type %s\nkey a\nidle 25\nkey s\nidle 5\nkey SPACE\n' "$keys"
    done
} >"$work/script"
printf 'key SPACE\n' >"$work/start-up"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

fail() {
    echo "crash test under Wine: $*"
    ls -la "$work/dir"
    cat "$work/dir/vm.enk"
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/wine_answers.sh"
mkdir "$work/dir"
dir=$(windows_path "$work/dir")
script=$(windows_path "$work/script")
start_up=$(windows_path "$work/start-up")
check_trace=$(windows_path "$work/check-trace")

# Starts the Windows runner on the record left, to see that it starts: true when it did, false when the
# runner itself failed. Just after a kill Wine sometimes fails to start a program at all (the runner
# then writes no trace); that start is tried again, up to five times.
windows_runner_starts() {
    local try status
    for try in 1 2 3 4 5; do
        rm -f "$work/check-trace"
        status=0
        wine "$windows" --dir "$dir" --max-seconds 5 --trace "$check_trace" "$start_up" >/dev/null 2>&1 || status=$?
        if [[ -s $work/check-trace ]]; then
            ((try == 1)) || wine_retries=$((wine_retries + 1))
            return "$status"
        fi
        sleep 0.5
    done
    fail "Wine did not start the Windows runner in five tries"
}

# A whole run: how long it takes, and that it sets records.
cp "$work/start" "$work/dir/vm.enk"
began=$(now_ms)
trace=$(windows_path "$work/trace")
wine "$windows" --dir "$dir" --seed 1 --trace "$trace" "$script" >/dev/null
duration=$(($(now_ms) - began + 1))
records=$(grep -c '"event":"record"' "$work/trace" || true)
((records >= 10)) || fail "the run set only $records records"

RANDOM=1999
leftovers=0 wine_retries=0
for ((k = 1; k <= kills; k++)); do
    cp "$work/start" "$work/dir/vm.enk"
    wine "$windows" --dir "$dir" --seed 1 "$script" >/dev/null 2>&1 &
    pid=$!
    wait_ms=$(((RANDOM * 32768 + RANDOM) % duration))
    sleep "$((wait_ms / 1000)).$(printf %03d $((wait_ms % 1000)))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    compgen -G "$work/dir/vm.enk.new-*" >/dev/null && leftovers=$((leftovers + 1))
    grep -qE '^"(Alku|Heittaja [1-4])",' "$work/dir/vm.enk" || fail "kill $k: the record file holds no holder of the run"
    "$linux" --dir "$work/dir" --max-seconds 5 --trace "$work/start-trace" "$work/start-up" >/dev/null 2>&1 ||
        fail "kill $k: the game does not start on the record left"
    grep -q '"name":"runWarningScreen"' "$work/start-trace" || fail "kill $k: the record left shows the tamper warning"
    windows_runner_starts || fail "kill $k: the Windows runner does not start on the record left"
    if compgen -G "$work/dir/vm.enk.new-*" >/dev/null; then fail "kill $k: a temporary file outlived the next start"; fi
done
echo "crash test under Wine: $kills kills in runs of $duration ms with $records records each: every record file" \
    "whole; $leftovers left a temporary file, each taken away by the next start; Wine failed $wine_retries" \
    "starts, each tried again"

#!/usr/bin/env bash
# The window as a player started from the desktop's menu meets it, under Xvfb: a missing record file and a
# changed one are told in message boxes that name the file (no terminal shows standard error), and the
# tamper warning's box puts the delivered record back and starts the game again.
# Usage: window_player.sh GAME DESKTOP_ENTRY RECORD_FILE
set -euo pipefail
game=$1 entry=$2 delivered=$3
work=$(mktemp -d)
pid=""
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
    echo "window player test: $*"
    [[ -f $work/game.err ]] && cat "$work/game.err"
    exit 1
}

# Waits (at most 10 s) for a window whose title begins with TITLE; its id in $box.
wait_window() {
    box=""
    for _ in $(seq 100); do
        box=$(xwininfo -root -tree | awk -v title="\"$1" 'index($0, title) {print $1; exit}')
        [[ -n $box ]] && return 0
        sleep 0.1
    done
    fail "no window titled $1"
}

# The desktop entry's command, run as the menu runs it: no terminal, in the player's home, the program
# found in DIR (with the installed layout: a delivered record file in DIR/../share/vartemaani, or none).
start_from_menu() {
    local dir=$1 command
    command=$(sed -n 's/^Exec=//p' "$entry")
    [[ $command == vartemaani\ * ]] || fail "the desktop entry's command is not the game's: $command"
    HOME=$work/home XDG_DATA_HOME="" XDG_CONFIG_HOME="" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "$dir/${command%% *}" ${command#* } </dev/null >"$work/game.out" 2>"$work/game.err" &
    pid=$!
}

# An installed layout of the game in $work/$1: bin/vartemaani, and the delivered record file when $2 is yes.
install_copy() {
    mkdir -p "$work/$1/bin"
    cp "$game" "$work/$1/bin/vartemaani"
    if [[ $2 == yes ]]; then
        mkdir -p "$work/$1/share/vartemaani"
        cp "$delivered" "$work/$1/share/vartemaani/vm.enk"
    fi
}

# No record file anywhere: the box names the file, and closing it ends the game with its error number.
install_copy broken no
start_from_menu "$work/broken/bin"
wait_window "Vartemaani - 99: vm.enk puuttuu / vm.enk is missing"
xdotool key --window "$box" Return
timeout 10 tail --pid="$pid" -f /dev/null || fail "closing the message box did not end the game"
status=0
wait "$pid" || status=$?
pid=""
[[ $status -eq 53 ]] || fail "the missing record file ended with status $status"
echo "a missing record file: a message box named it; status 53 once it was closed"

# A record file changed by hand: the box offers the delivered record, Return takes it, the old file is
# kept as vm.enk.bak and the game starts again with its warning screen.
install_copy good yes
folder=$work/home/.local/share/vartemaani
mkdir -p "$folder"
printf '"Anna",99.5,1,2\r\n' >"$folder/vm.enk"
start_from_menu "$work/good/bin"
wait_window "Vartemaani - 99: vm.enk on muutettu / vm.enk was changed"
xdotool key --window "$box" Return
for _ in $(seq 100); do cmp -s "$folder/vm.enk" "$delivered" && break; sleep 0.1; done
cmp -s "$folder/vm.enk" "$delivered" || fail "the delivered record was not put back"
[[ $(cat "$folder/vm.enk.bak") == $'"Anna",99.5,1,2\r' ]] || fail "the changed record was not kept as vm.enk.bak"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the game did not start again"
xwininfo -root -tree | grep -q '"Vartemaani - 99: vm.enk on muutettu' && fail "the tamper warning's box came again"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[[ $status -eq 143 ]] || fail "the game started again ended on SIGTERM with status $status"
echo "a changed record file: the box put the delivered record back (the old one in vm.enk.bak) and the game started again"

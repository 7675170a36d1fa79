#!/usr/bin/env bash
# The window as a player meets it beyond the game, under Xvfb and openbox: a missing record file, a cut
# one and a changed one started from the desktop's menu are told in message boxes that name the file (no
# terminal shows standard error); the tamper warning's box and the cut record's put the delivered record
# back (keeping both backups and the last game's replay) and start the game again; a stop signal, or a
# kill, ends a game whose box is up and takes the box away; minimising the window during a computer athlete's run-up freezes it on the same frame (no call of
# the game to its host passes, its clock stands still, the title says "(tauko)") and restoring it goes on,
# the throw not flagged slow; the Pause key does the same, and an expose meanwhile draws the picture again; the cursor hides after two still seconds and
# in full screen (read by XFixes); the window opens where it was left, and centred when that place is on
# no screen.
# Usage: window_player.sh GAME DESKTOP_ENTRY RECORD_FILE CURSOR_SHOWN_PY
set -euo pipefail
game=$(realpath "$1") entry=$(realpath "$2") delivered=$(realpath "$3") cursor_shown=$(realpath "$4")
work=$(mktemp -d)
pid=""
wm=""
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; [[ -n $wm ]] && kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
    echo "window player test: $*"
    [[ -f game.err ]] && cat game.err
    exit 1
}
. "$(dirname "${BASH_SOURCE[0]}")/window_helpers.sh"
cd "$work"

# Waits (at most 20 s) for a window whose title begins with TITLE; its id in $box.
wait_window() {
    box=""
    for _ in $(seq 200); do
        box=$(xwininfo -root -tree | awk -v title="\"$1" 'index($0, title) && !found {print $1; found = 1}')
        [[ -n $box ]] && return 0
        sleep 0.1
    done
    fail "no window titled $1"
}

# Presses the key $1 in the box until the shell test in $2 holds (at most 20 s): a box that has just
# appeared may not take keys yet.
press_key_until() {
    for _ in $(seq 40); do
        xdotool key --window "$box" "$1" 2>/dev/null || true
        sleep 0.5
        eval "$2" && return 0
    done
    fail "$1 in the message box did not do what it says: $2"
}

# The desktop entry's command, run as the menu runs it: no terminal, in the player's home, the program
# found in DIR (with the installed layout: a delivered record file in DIR/../share/vartemaani, or none).
start_from_menu() {
    local dir=$1 command
    command=$(sed -n 's/^Exec=//p' "$entry")
    [[ $command == vartemaani\ * ]] || fail "the desktop entry's command is not the game's: $command"
    HOME=$work/home XDG_DATA_HOME="" XDG_CONFIG_HOME="" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "$dir/${command%% *}" ${command#* } </dev/null >game.out 2>game.err &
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

# No record file anywhere: the box names the file, and closing it (Escape: "Sulje / Close") ends the game
# with its error number.
install_copy broken no
start_from_menu "$work/broken/bin"
wait_window "vm.enk puuttuu / is missing"
press_key_until Escape '! kill -0 "$pid" 2>/dev/null'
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
wait_window "vm.enk on muutettu / was changed"
press_key_until Return 'cmp -s "$folder/vm.enk" "$delivered"'
[[ $(cat "$folder/vm.enk.bak") == $'"Anna",99.5,1,2\r' ]] || fail "the changed record was not kept as vm.enk.bak"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the game did not start again"
[[ $(xwininfo -root -tree | grep -c '"vm.enk on muutettu' || true) -eq 0 ]] || fail "the tamper warning's box came again"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[[ $status -eq 143 ]] || fail "the game started again ended on SIGTERM with status $status"
echo "a changed record file: the box put the delivered record back (the old one in vm.enk.bak) and the game started again"

# A record file cut short, and the last game's replay from before: the box's "Palauta ennätys" puts the
# delivered record back (the cut file kept as vm.enk.bak, the earlier backup as vm.enk.bak.1) and the
# game starts again in a new window; the start that stopped left the replay alone.
printf '"Ukko",74.12\r\n' >"$folder/vm.enk"
printf 'an earlier backup\r\n' >"$folder/vm.enk.bak"
printf 'the last game\n' >"$folder/last-game.vmr"
start_from_menu "$work/good/bin"
wait_window "vm.enk on vajaa / is cut short"
press_key_until Return 'cmp -s "$folder/vm.enk" "$delivered"'
[[ $(cat "$folder/vm.enk.bak") == $'"Ukko",74.12\r' ]] || fail "the cut record was not kept as vm.enk.bak"
[[ $(cat "$folder/vm.enk.bak.1") == $'an earlier backup\r' ]] || fail "the earlier backup was not kept as vm.enk.bak.1"
[[ $(cat "$folder/last-game.vmr") == "the last game" ]] || fail "the start that stopped replaced last-game.vmr"
wait_window "Vartemaani - 99"
kill -0 "$pid" 2>/dev/null || fail "the game did not start again"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[[ $status -eq 143 ]] || fail "the game started again after the cut record ended on SIGTERM with status $status"
echo "a cut record file: the box put the delivered record back, kept both backups and the last game, and the game started again"

# Started from a terminal in the program's own folder (where an update or an uninstall would take a
# record), the game runs in the data folder instead, and says so.
rm -f "$folder/vm.enk"
(cd "$work/good/bin" && HOME=$work/home XDG_DATA_HOME="" XDG_CONFIG_HOME="" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec ./vartemaani </dev/null >"$work/game.out" 2>"$work/game.err") &
pid=$!
wait_window "Vartemaani - 99"
cmp -s "$folder/vm.enk" "$delivered" || fail "started in its own folder, the game did not make the data folder"
[[ ! -e $work/good/bin/vm.enk ]] || fail "the game put a record file beside the program"
grep -q "the program's own folder: the game runs in the data folder" "$work/game.err" || fail "the game did not say where it runs"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[[ $status -eq 143 ]] || fail "the game started in its own folder ended on SIGTERM with status $status"
echo "started in the program's own folder: the game ran in the data folder"

# A box up ends with its game: SIGTERM and SIGINT end the game at once with their status and take the
# box away; a game killed outright takes its box with it too.
box_count() { xwininfo -root -tree | grep -c '"vm.enk puuttuu' || true; }
for signal in TERM INT KILL; do
    rm -f "$folder/vm.enk"
    start_from_menu "$work/broken/bin"
    wait_window "vm.enk puuttuu / is missing"
    kill -"$signal" "$pid"
    status=0
    timeout 10 tail --pid="$pid" -f /dev/null || fail "SIG$signal did not end the game while its box was up"
    wait "$pid" || status=$?
    pid=""
    case $signal in
        TERM) [[ $status -eq 143 ]] || fail "SIGTERM with the box up ended the game with status $status" ;;
        INT) [[ $status -eq 130 ]] || fail "SIGINT with the box up ended the game with status $status" ;;
        KILL) [[ $status -eq 137 ]] || fail "SIGKILL ended the game with status $status" ;;
    esac
    gone=no
    for _ in $(seq 50); do [[ $(box_count) -eq 0 ]] && { gone=yes; break; }; sleep 0.1; done
    [[ $gone == yes ]] || fail "the box outlived its game ended by SIG$signal"
done
echo "a box up: SIGTERM (143) and SIGINT (130) ended the game and took its box away; a killed game took its box too"

# --- The pause and the cursor, in a game of the current folder with a window manager ---
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
mkdir -p "$work/play"
cd "$work/play"
cp "$delivered" vm.enk

# Waits (at most 20 s) until the window's title is TITLE.
wait_title() {
    for _ in $(seq 200); do
        [[ $(xdotool getwindowname "$wid") == "$1" ]] && return 0
        sleep 0.1
    done
    fail "the title never became $1 (it is $(xdotool getwindowname "$wid"))"
}
# F12's picture as it stands, once written whole; the game's call to its host it was taken in, in $call.
shots=0
shot_call() {
    shots=$((shots + 1))
    xdotool key --window "$wid" F12
    wait_line '"screenshot":' "$shots"
    call=$(grep '"screenshot":' game.log | sed -n "${shots}p" | sed 's/.*"hostCall":\([0-9]*\).*/\1/')
    # The file is named at once and written on a thread: done when standard error says so.
    local name
    name=$(printf 'vartemaani-%04d.png' "$shots")
    local written=no
    for _ in $(seq 100); do grep -q "saved as $name" game.err && { written=yes; break; }; sleep 0.1; done
    [[ $written == yes ]] || fail "F12 did not write $name"
    # The window's title says so where the player looks, for two seconds.
    wait_title "Kuva tallennettu: $name"
}

# A game killed while its box is up leaves nothing that holds the keyboard: under the window manager the
# next window started is the one with the focus.
rm -f "$folder/vm.enk"
start_from_menu "$work/broken/bin"
wait_window "vm.enk puuttuu / is missing"
kill -KILL "$pid"
wait "$pid" || true
pid=""
start_game
focused=no
for _ in $(seq 100); do [[ $(xdotool getactivewindow 2>/dev/null) == "$wid" ]] && { focused=yes; break; }; sleep 0.1; done
[[ $focused == yes ]] || fail "after a game killed with its box up the next window has no focus ($(xdotool getactivewindow))"
echo "a game killed with its box up: the next window has the keyboard"
# One computer athlete named Kone, one round, the competition started: the computer runs up by itself.
keys space
wait_line '"step":"runMainMenu"'
keys Down space Left Left Left Down Down space
xdotool type --window "$wid" --delay 100 'Kone'
keys Return
sleep 0.5
keys k 3 Up space
wait_line '"step":"runMainMenu"' 2
keys Down Down Left Left Up Up space
wait_line '"step":"runUpLoop"'

# Minimised in the run-up: nothing of the game runs, however long, and the title says so.
xdotool windowminimize "$wid"
wait_title "Vartemaani - 99 (tauko)"
shot_call
first_call=$call
sleep 3
shot_call
[[ $call -eq $first_call ]] || fail "the game went on while minimised: from call $first_call to $call"
grep -q '"step":"flightLoop"' game.log && fail "the throw went on while minimised"
cmp -s vartemaani-0001.png vartemaani-0002.png || fail "the picture changed while minimised"
# Restored, it goes on from the same frame, and the throw is not flagged slow for the pause.
xdotool windowmap "$wid"
xdotool windowactivate "$wid" 2>/dev/null || true
wait_title "Vartemaani - 99"
wait_line '"step":"finishThrow"'
grep -q '"slow":false' game.log || fail "the throw was flagged slow: $(grep '"distance"' game.log)"
echo "minimised in the run-up: call $first_call and its picture stood for 3 s, then the throw went on (not slow)"

# The Pause key pauses and resumes in the same way.
keys space
wait_line '"step":"runFinalResults"'
keys Pause
wait_title "Vartemaani - 99 (tauko)"
shot_call
first_call=$call
sleep 1
keys space                       # lost: a paused PC takes no keys
shot_call
[[ $call -eq $first_call ]] || fail "the game went on while paused by the Pause key"
# Exposed while paused (xrefresh covers the whole screen in red for a moment; the X server keeps no
# copy of covered windows, -bs), the window shows the picture again.
import -window "$wid" before.png
xrefresh -solid red
sleep 0.5
import -window "$wid" after.png
[[ $(convert before.png -format '%[fx:maxima]' info:) != 0 ]] || fail "the paused window shows nothing"
compare -metric AE before.png after.png null: 2>/dev/null || fail "an expose while paused did not draw the picture again"
keys Pause
wait_title "Vartemaani - 99"
keys space
wait_line '"step":"runMainMenu"' 3
echo "the Pause key: the game stood at call $first_call, a key typed meanwhile was lost, and it went on"

# The cursor: shown over the window after a move, hidden after two still seconds, shown on the next move.
xdotool mousemove --window "$wid" 100 100
sleep 0.5
[[ $(python3 "$cursor_shown") == shown ]] || fail "no cursor after the mouse moved"
sleep 2.5
[[ $(python3 "$cursor_shown") == hidden ]] || fail "the cursor still shows after two still seconds"
xdotool mousemove --window "$wid" 150 120
sleep 0.5
[[ $(python3 "$cursor_shown") == shown ]] || fail "the cursor did not come back when the mouse moved"
kill -TERM "$pid"
wait "$pid" || true
pid=""
# In full screen it never shows, not even right after a move.
start_game --fullscreen
sleep 1
xdotool getwindowgeometry "$wid" | grep -q 'Geometry: 1280x1024' ||
    fail "--fullscreen did not fill the screen: $(xdotool getwindowgeometry "$wid")"
xdotool mousemove 300 300
sleep 0.3
[[ $(python3 "$cursor_shown") == hidden ]] || fail "the cursor shows in full screen"
grep -qx 'fullscreen=no' config/vartemaani/window.conf || fail "--fullscreen changed the remembered setting"
kill -TERM "$pid"
wait "$pid" || true
pid=""
echo "the cursor: hidden after two still seconds and back on a move; hidden in full screen"

# The place: moved, the window opens there again; on a display there is not, centred.
setting() { sed -n "s/^$1=//p" config/vartemaani/window.conf; }
run_and_stop() {
    start_game
    sleep 0.5
    [[ $# -eq 0 ]] || xdotool windowmove "$wid" "$@"
    sleep 0.5
    kill -TERM "$pid"
    wait "$pid" || true
    pid=""
}
run_and_stop 100 80
moved_x=$(setting x) moved_y=$(setting y)
[[ $(setting display) == 0 && -n $moved_x && $moved_x -lt 200 ]] || fail "the moved window's place was not kept: $(cat config/vartemaani/window.conf)"
run_and_stop
[[ $(setting x) == "$moved_x" && $(setting y) == "$moved_y" ]] ||
    fail "the window did not open where it was left ($moved_x, $moved_y): $(setting x), $(setting y)"
sed -i 's/^display=0$/display=3/' config/vartemaani/window.conf
run_and_stop
[[ $(setting display) == 0 && $(setting x) -gt 250 ]] || fail "a place on a display that is gone was taken: $(setting x)"
echo "the place: kept at ($moved_x, $moved_y) and opened there again; centred when its display was gone"

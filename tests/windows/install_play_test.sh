#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own: installed silently (/S) for the player
# without administrator rights, with its Start-menu entry; the installed game started as that entry starts
# it, in a window under Xvfb, played with real key events to the main menu, where its F12 picture equals
# the Linux runner's picture of the same moment, and ended by "Lopetus". The player's data folder then
# holds the delivered record and the last game's replay, which the Linux runner plays to the same end.
# A record file cut short stops the installed game on its error line with a message box naming the file.
# The silent uninstaller removes the program and its entry and leaves the player's record.
# Usage: install_play_test.sh INSTALLER HEADLESS RECORD_FILE
set -euo pipefail

fail() {
    echo "$*"
    [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null
    [[ -f ${work:-}/game.err ]] && cat "$work/game.err"
    [[ -f ${work:-}/game.out ]] && cat "$work/game.out"
    exit 1
}

# Waits (at most 20 s) until the window's log names the step.
wait_step() {
    for _ in $(seq 400); do
        grep -qF "\"step\":\"$1\"" "$work/game.log" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "the window's log never said $1"
}

play_in_x() {
    # The Start-menu entry's program and argument.
    WINEDEBUG=-all wine "$programs/vartemaani.exe" --data-folder --measure-log "$(winepath -w "$work/game.log")" \
        >"$work/game.out" 2>"$work/game.err" &
    pid=$!
    wid=$(timeout 30 xdotool search --sync --onlyvisible --name 'Vartemaani' | head -n 1) || true
    [[ -n $wid ]] || fail "the installed game's window did not open"
    wait_step runWarningScreen
    xdotool key --window "$wid" space
    wait_step runMainMenu
    local tries shot
    for tries in $(seq 40); do
        xdotool key --window "$wid" F12
        shot=$data/$(printf 'vartemaani-%04d.png' "$tries")
        for _ in $(seq 50); do [[ -s $shot ]] && grep -q "saved as ${shot##*/}" "$work/game.err" && break; sleep 0.1; done
        cmp -s "$shot" "$work/menu.png" && break
        sleep 0.4
    done
    cmp -s "$shot" "$work/menu.png" || fail "the window's F12 picture differs from the Linux runner's"
    echo "F12 under Wine: the Linux runner's picture of the main menu (attempt $tries)"
    xdotool key --window "$wid" Down Down Down Down
    xdotool key --window "$wid" space 2>/dev/null || true  # the window may close before the release
    timeout 20 tail --pid="$pid" -f /dev/null || fail "the game did not end on Lopetus"
    local status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "the game ended with status $status"
}

# The record cut short: the game started from the menu stops with the error line, and a message box
# (a window of its own, whose title names the file) says what to do.
error_in_x() {
    WINEDEBUG=-all wine "$programs/vartemaani.exe" --data-folder >"$work/game.out" 2>"$work/game.err" &
    pid=$!
    local box=""
    for _ in $(seq 300); do
        box=$(xdotool search --onlyvisible --name 'vm.enk on vajaa' 2>/dev/null | head -n 1) || true
        [[ -n $box ]] && break
        sleep 0.1
    done
    [[ -n $box ]] || fail "no message box named the record file"
    grep -q 'Error 62 at pgm-ctr: 104' "$work/game.err" || fail "standard error has no error line"
    xdotool key --window "$box" Return
    timeout 20 tail --pid="$pid" -f /dev/null || fail "the game did not end after its message box"
    local status=0
    wait "$pid" || status=$?
    [[ $status -eq 62 ]] || fail "the error ended with status $status, not 62"
}

if [[ ${1:-} == --in-x ]]; then
    work=$2 programs=$3 data=$4
    export WINEPREFIX=$work/prefix
    ${5:-play}_in_x
    exit 0
fi

installer=$1 headless=$2 record=$3
work=$(mktemp -d)
trap 'WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1

wine "$installer" /S
wineserver -w  # the installer's own processes are done
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')")
programs=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')")/Programs/Vartemaani99
startMenu="$appdata/Microsoft/Windows/Start Menu/Programs"
data=$appdata/vartemaani
for f in vartemaani.exe vartemaani-headless.exe SDL2.dll vm.enk uninstall.exe licences/SDL2.txt; do
    [[ -f $programs/$f ]] || fail "the installer put no $f in $programs"
done
[[ -f "$startMenu/Vartemaani - 99.lnk" ]] || fail "no Start-menu entry"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vartemaani99' /v UninstallString \
    2>/dev/null | grep -q uninstall.exe || fail "the uninstaller is not registered for the player"
echo "installed silently into $programs, with its Start-menu entry"

# The Linux runner's picture of the main menu.
mkdir "$work/runner"
cp "$record" "$work/runner/vm.enk"
printf 'key SPACE\nshot %s\n' "$work/menu.png" >"$work/runner/script"
"$headless" --dir "$work/runner" "$work/runner/script"

# Wine's programs started without a display end first: the window's must find the X server.
wineserver -w
xvfb-run -a -s "-screen 0 1280x960x24" bash "$0" --in-x "$work" "$programs" "$data"
cmp -s "$data/vm.enk" "$record" || fail "the first start did not copy the delivered record into $data"
[[ -f $data/last-game.vmr ]] || fail "no last-game.vmr in the data folder"
"$headless" --replay "$data/last-game.vmr" --trace "$work/replay.jsonl" >/dev/null ||
    fail "the Linux runner did not play the Windows window's replay"
tail -n 1 "$work/replay.jsonl" | grep -q '"reason":"quit"' || fail "the replay did not end on Lopetus"
echo "the installed game made its data folder, and its replay plays on the Linux runner to Lopetus"

printf '"Ukko' >"$data/vm.enk"
wineserver -w
xvfb-run -a -s "-screen 0 1280x960x24" bash "$0" --in-x "$work" "$programs" "$data" error
echo "a record cut short: the error line, a message box naming the file, status 62"
cp "$record" "$data/vm.enk"

wine "$programs/uninstall.exe" /S
for _ in $(seq 100); do [[ -e $programs ]] || break; sleep 0.2; done  # it finishes from a copy of itself
wineserver -w
[[ ! -e $programs ]] || fail "the uninstaller left $programs: $(ls "$programs")"
[[ ! -e "$startMenu/Vartemaani - 99.lnk" ]] || fail "the uninstaller left the Start-menu entry"
cmp -s "$data/vm.enk" "$record" || fail "the uninstaller took the player's record"
echo "uninstalled silently: the program and its entry gone, the player's record kept"

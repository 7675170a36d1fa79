#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own: installed silently (/S) for the player
# without administrator rights, with its Start-menu entry; the installed game started as that entry starts
# it, in a window under Xvfb, played with real key events to the main menu, where its F12 picture equals
# the Linux runner's picture of the same moment, and ended by "Lopetus". The player's data folder then
# holds the delivered record and the last game's replay, which the Linux runner plays to the same end.
# The window's icon is the program's own 32-pixel image. While the game runs the installer refuses to
# start. A record file cut short stops the installed game on its error line with a message box naming the
# file, whose "Palauta ennätys" puts the delivered record back and starts the game again. Where the data
# folder cannot be made, a box says so and the game does not start (nothing is written beside the
# program). The console program prints --version in cmd and gives its status. The uninstall entry names
# the publisher, the size and the home page; every program and the installer carry a version resource.
# The zip, unpacked into a folder with spaces, plays as a portable game with its data beside it and
# %APPDATA% untouched. The silent uninstaller removes the program and its entry and leaves the player's
# record.
# Usage: install_play_test.sh INSTALLER HEADLESS RECORD_FILE ICON_32_PNG
set -euo pipefail

fail() {
    echo "$*"
    [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null
    [[ -f ${work:-}/game.err ]] && cat "$work/game.err"
    [[ -f ${work:-}/game.out ]] && cat "$work/game.out"
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/wine_answers.sh"

# Waits (at most 20 s) until the window's log names the step.
wait_step() {
    for _ in $(seq 400); do
        grep -qF "\"step\":\"$1\"" "$work/game.log" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "the window's log never said $1"
}

# Plays from the window's start to Lopetus: past the warning, at the main menu F12 (its picture the
# Linux runner's, saved into $shots), then Lopetus; the game must end with 0.
play_to_the_end() {
    local tries shot
    wait_step runWarningScreen
    xdotool key --window "$wid" space
    wait_step runMainMenu
    for tries in $(seq 40); do
        xdotool key --window "$wid" F12
        shot=$shots/$(printf 'vartemaani-%04d.png' "$tries")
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
    pid=""
    [[ $status -eq 0 ]] || fail "the game ended with status $status"
}

# Waits (at most 30 s) for a window whose name matches; its id in $wid.
wait_window() {
    wid=""
    for _ in $(seq 300); do
        wid=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [[ -n $wid ]] && return 0
        sleep 0.1
    done
    fail "no window named $1"
}

# The window's icon as X has it (_NET_WM_ICON): the 32 x 32 image must be the program's own 32-pixel
# image, not one scaled down from a larger one.
check_icon() {
    xprop -id "$wid" -notype 32c _NET_WM_ICON | python3 -c '
import subprocess, sys
numbers = [int(n) for n in sys.stdin.read().split("=", 1)[1].replace(",", " ").split()]
images, at = {}, 0
while at + 2 <= len(numbers):
    w, h = numbers[at], numbers[at + 1]
    images[(w, h)] = numbers[at + 2:at + 2 + w * h]
    at += 2 + w * h
if (32, 32) not in images:
    sys.exit("the window has no 32 x 32 icon: %s" % sorted(images))
rgba = subprocess.run(["convert", sys.argv[1], "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
want = [rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2] for i in range(0, len(rgba), 4)]
have = [p & 0xFFFFFFFF for p in images[(32, 32)]]
# Fully clear pixels may carry any colour.
differ = sum(1 for a, b in zip(have, want) if a != b and not (a >> 24 == 0 and b >> 24 == 0))
if differ:
    sys.exit("the 32 x 32 icon differs from the 32-pixel image drawn for it in %d pixels" % differ)
print("the window icon: the 32 x 32 image drawn for it, among %s" % sorted(images))
' "$icon32" || fail "the window's icon is not the program's own"
}

play_in_x() {
    # The Start-menu entry's program and argument.
    local log
    log=$(windows_path "$work/game.log")
    WINEDEBUG=-all wine "$programs/vartemaani.exe" --data-folder --measure-log "$log" \
        >"$work/game.out" 2>"$work/game.err" &
    pid=$!
    wid=$(timeout 30 xdotool search --sync --onlyvisible --name 'Vartemaani' | head -n 1) || true
    [[ -n $wid ]] || fail "the installed game's window did not open"
    wait_step runWarningScreen
    check_icon
    # The installer will not start over a running game (silently: it ends with a failure, nothing done).
    local status=0
    WINEDEBUG=-all wine "$installer" /S >/dev/null 2>&1 || status=$?
    [[ $status -ne 0 ]] || fail "the installer ran while the game was running"
    echo "while the game runs the installer ends at once with status $status"
    shots=$data play_to_the_end
}

# The unpacked zip, started by a double click: a portable game, its data in the folder data beside it.
portable_in_x() {
    local log
    log=$(windows_path "$work/game.log")
    (cd "$portable" && WINEDEBUG=-all wine ./vartemaani.exe --measure-log "$log" \
        >"$work/game.out" 2>"$work/game.err") &
    pid=$!
    wid=$(timeout 30 xdotool search --sync --onlyvisible --name 'Vartemaani' | head -n 1) || true
    [[ -n $wid ]] || fail "the portable game's window did not open"
    shots=$portable/data play_to_the_end
}

# The data folder cannot be made (a file stands at its name): a box says so, and once it is closed the
# game ends with 73 without starting anywhere else.
no_folder_in_x() {
    WINEDEBUG=-all wine "$programs/vartemaani.exe" --data-folder >"$work/game.out" 2>"$work/game.err" &
    pid=$!
    wait_window 'Ei kansiota / No data folder'
    xdotool key --window "$wid" Return
    timeout 20 tail --pid="$pid" -f /dev/null || fail "the game did not end after the data folder's box"
    local status=0
    wait "$pid" || status=$?
    pid=""
    [[ $status -eq 73 ]] || fail "an unusable data folder ended the game with status $status, not 73"
}

# The record cut short: the game started from the menu stops with the error line, and a message box
# (a window of its own, whose title names the file) says what happened; its "Palauta ennätys" (Return)
# puts the delivered record back, keeping the cut file as vm.enk.bak, and the game starts again.
error_in_x() {
    local log
    log=$(windows_path "$work/game.log")
    WINEDEBUG=-all wine "$programs/vartemaani.exe" --data-folder --measure-log "$log" \
        >"$work/game.out" 2>"$work/game.err" &
    pid=$!
    wait_window 'vm.enk on vajaa'
    grep -q 'Error 62 at pgm-ctr: 104' "$work/game.err" || fail "standard error has no error line"
    local box=$wid first
    first=$(xdotool search --name '^Vartemaani - 99$' 2>/dev/null | head -n 1) || true
    for _ in $(seq 40); do
        xdotool key --window "$box" Return 2>/dev/null || true
        sleep 0.5
        cmp -s "$data/vm.enk" "$record" && break
    done
    cmp -s "$data/vm.enk" "$record" || fail "the box's button did not put the delivered record back"
    [[ $(cat "$data/vm.enk.bak") == '"Ukko' ]] || fail "the cut record was not kept as vm.enk.bak"
    : >"$work/game.log"  # the new game's steps only
    # The game starts again in a new window, once the old one (on its error line) is gone.
    local again=""
    for _ in $(seq 300); do
        again=$(xdotool search --onlyvisible --name '^Vartemaani - 99$' 2>/dev/null | grep -vx "$first" | head -n 1) || true
        [[ -n $again ]] && break
        sleep 0.1
    done
    [[ -n $again ]] || fail "the game did not start again in a new window"
    wid=$again
    shots=$data play_to_the_end
}

if [[ ${1:-} == --in-x ]]; then
    work=$2 programs=$3 data=$4 installer=$5 record=$6 icon32=$7 portable=$8
    export WINEPREFIX=$work/prefix
    ${9}_in_x
    exit 0
fi

installer=$(realpath "$1") headless=$2 record=$(realpath "$3") icon32=$(realpath "$4")
work=$(mktemp -d)
trap 'WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wineboot --init >/dev/null 2>&1

wine "$installer" /S
wineserver -w  # the installer's own processes are done
appdata=$(folder_of APPDATA)
programs=$(folder_of LOCALAPPDATA)/Programs/Vartemaani99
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

# The uninstall entry as the list of programs shows it.
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vartemaani99'
entry_value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name {$1 = ""; $2 = ""; sub(/^ +/, ""); print}'; }
[[ $(entry_value Publisher) == "The Vartemaani - 99 developers" ]] || fail "the uninstall entry's Publisher is '$(entry_value Publisher)'"
[[ $(entry_value URLInfoAbout) == https://* ]] || fail "the uninstall entry's URLInfoAbout is '$(entry_value URLInfoAbout)'"
size=$(($(entry_value EstimatedSize)))  # reg prints a DWORD in hexadecimal
kib=$(du -sk --apparent-size "$programs" | cut -f1)
(( size > kib / 2 && size < kib * 2 )) || fail "the uninstall entry's EstimatedSize $size KiB is not the $kib KiB installed"
profile=$(folder_of USERPROFILE)
[[ ! -e "$profile/Desktop/Vartemaani - 99.lnk" ]] ||
    fail "a silent install made a desktop shortcut no one chose"
echo "the uninstall entry: Publisher, URLInfoAbout, EstimatedSize $size KiB ($kib KiB installed); no desktop shortcut unasked"

# Every program and the installer say who made them and what file they are.
for program in "$programs/vartemaani.exe" "$programs/vartemaani.com" "$programs/vartemaani-headless.exe" "$installer"; do
    strings=$(wrestool -x --raw --type=16 "$program" 2>/dev/null | iconv -f UTF-16LE -t UTF-8 2>/dev/null | tr -c '[:print:]' '\n')
    for field in CompanyName LegalCopyright OriginalFilename FileVersion ProductName; do
        grep -q "$field" <<<"$strings" || fail "${program##*/} has no $field in its version resource"
    done
done
echo "version resources with CompanyName, LegalCopyright and OriginalFilename on the three programs and the installer"

# From a console: cmd.exe finds vartemaani.com for "vartemaani", which prints its version and gives its
# status to the caller.
console=$(cd "$programs" && wine cmd /c 'vartemaani --version & echo status=%errorlevel%' 2>/dev/null | tr -d '\r' || true)
[[ $console == *"vartemaani 1."* && $console == *"status=0"* ]] || fail "vartemaani --version in cmd printed: $console"
console=$(cd "$programs" && wine cmd /c 'vartemaani --no-such-option & echo status=%errorlevel%' 2>&1 | tr -d '\r' || true)
[[ $console == *"unknown option --no-such-option"* && $console == *"status=2"* ]] ||
    fail "a wrong option in cmd printed: $console"
[[ $console != *$'\e'* ]] || fail "terminal escapes reached the console"
# --help describes Windows: its folders, and no option this build has not.
console=$(cd "$programs" && wine cmd /c 'vartemaani --help' 2>/dev/null | tr -d '\r' || true)
[[ $console == *'%APPDATA%\vartemaani\window.conf'* && $console == *"Start menu"* ]] ||
    fail "--help does not describe Windows: $console"
[[ $console != *XDG* && $console != *--submit* && $console != *"desktop menu"* ]] ||
    fail "--help describes Linux or --submit: $console"
echo "in cmd: vartemaani --version prints its version with status 0; a wrong option says so with status 2;" \
    "--help describes Windows"


# Runs one part of the test in a window under Xvfb.
in_x() {
    # Wine's programs started without a display end first: the window's must find the X server.
    wineserver -w
    xvfb-run -a -s "-screen 0 1280x960x24" bash "$0" --in-x "$work" "$programs" "$data" "$installer" "$record" \
        "$icon32" "${portable:-}" "$1"
}
in_x play
cmp -s "$data/vm.enk" "$record" || fail "the first start did not copy the delivered record into $data"
[[ -f $data/last-game.vmr ]] || fail "no last-game.vmr in the data folder"
"$headless" --replay "$data/last-game.vmr" --trace "$work/replay.jsonl" >/dev/null ||
    fail "the Linux runner did not play the Windows window's replay"
tail -n 1 "$work/replay.jsonl" | grep -q '"reason":"quit"' || fail "the replay did not end on Lopetus"
echo "the installed game made its data folder, and its replay plays on the Linux runner to Lopetus"

printf '"Ukko' >"$data/vm.enk"
in_x error
echo "a record cut short: the error line, a message box naming the file; its button put the delivered record back and the game played again"

# No data folder to be had: nothing may be written beside the program instead.
mv "$data" "$data.kept"
printf 'a file in the way\n' >"$data"
before=$(cd "$programs" && find . -printf '%p %s %T@\n' | sort)
in_x no_folder
after=$(cd "$programs" && find . -printf '%p %s %T@\n' | sort)
[[ $before == "$after" ]] || fail "the game wrote beside the program: $(diff <(echo "$before") <(echo "$after"))"
rm "$data"
mv "$data.kept" "$data"
echo "a data folder that cannot be made: a box said so, status 73, nothing written beside the program"

# The zip, unpacked into a folder with spaces in its name, as a portable game.
portable="$work/Omat pelit/Vartemaani 99"
mkdir -p "$portable"
zip=${installer%-setup.exe}.zip
unzip -q "$zip" -d "$work/unzipped"
mv "$work/unzipped"/*/* "$portable/"
[[ -f $portable/portable.txt ]] || fail "the zip holds no portable.txt"
kept=$(cd "$data" && find . -printf '%p %s %T@\n' | sort)
in_x portable
[[ -f $portable/data/vm.enk && -f $portable/data/last-game.vmr ]] || fail "the portable game kept no record and replay beside it"
cmp -s "$portable/data/vm.enk" "$record" || fail "the portable game's record is not the delivered one"
[[ $(cd "$data" && find . -printf '%p %s %T@\n' | sort) == "$kept" ]] || fail "the portable game touched $data"
echo "the zip as a portable game: its record, replay and pictures in its data folder, %APPDATA% untouched"

wine "$programs/uninstall.exe" /S
for _ in $(seq 100); do [[ -e $programs ]] || break; sleep 0.2; done  # it finishes from a copy of itself
wineserver -w
[[ ! -e $programs ]] || fail "the uninstaller left $programs: $(ls "$programs")"
[[ ! -e "$startMenu/Vartemaani - 99.lnk" ]] || fail "the uninstaller left the Start-menu entry"
cmp -s "$data/vm.enk" "$record" || fail "the uninstaller took the player's record"
echo "uninstalled silently: the program and its entry gone, the player's record kept"

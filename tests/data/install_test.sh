#!/usr/bin/env bash
# The install: `cmake --install` into a temporary prefix puts exactly the expected files there, the menu
# entry and the metadata validate, the icons have their sizes, and the installed game started as the menu
# entry starts it makes the player's data folder with the delivered record file and keeps the game's
# replay there, which the installed runner plays again. With the board built (board), its installed server
# and manual page are there too, and the server starts on a fresh SQLite board, answers and stops cleanly.
# Usage: install_test.sh BUILD_DIR VERSION board|no-board
set -euo pipefail
build=$1 version=$2 board=$3
work=$(mktemp -d)
server=  # the installed board, while it runs
trap '[[ -z $server ]] || kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install test: $*"; exit 1; }

expected="bin/vartemaani
bin/vartemaani-headless
share/applications/vartemaani.desktop
share/doc/vartemaani/README.md
share/doc/vartemaani/changelog.gz
share/doc/vartemaani/copyright
share/doc/vartemaani/docs/board.md
share/doc/vartemaani/docs/ceremony.png
share/doc/vartemaani/docs/menu.png
share/doc/vartemaani/docs/page.md
share/doc/vartemaani/docs/record-file.md
share/doc/vartemaani/docs/runner.md
share/doc/vartemaani/docs/settings.png
share/doc/vartemaani/docs/throw.gif
share/doc/vartemaani/docs/throw.png
share/doc/vartemaani/docs/warning.png
share/doc/vartemaani/docs/windows.md
share/icons/hicolor/128x128/apps/vartemaani.png
share/icons/hicolor/16x16/apps/vartemaani.png
share/icons/hicolor/256x256/apps/vartemaani.png
share/icons/hicolor/32x32/apps/vartemaani.png
share/icons/hicolor/48x48/apps/vartemaani.png
share/icons/hicolor/64x64/apps/vartemaani.png
share/man/man6/vartemaani-headless.6.gz
share/man/man6/vartemaani.6.gz
share/metainfo/vartemaani.metainfo.xml
share/vartemaani/vm.enk"
if [[ $board == board ]]; then
    expected=$(printf '%s\nbin/vartemaani-board\nlib/systemd/system/vartemaani-board.service\nshare/doc/vartemaani/examples/vartemaani-board.nginx.conf\nshare/man/man6/vartemaani-board.6.gz\n' "$expected" | LC_ALL=C sort)
fi
actual=$(cd "$prefix" && find . -type f | sed 's#^\./##' | LC_ALL=C sort)
[[ "$actual" == "$expected" ]] || fail "installed files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"

# Each icon is the size its folder names (the PNG header's width and height).
for size in 16 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/vartemaani.png
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [[ "$dims" == "${size}x${size}" ]] || fail "the ${size}x${size} icon is $dims"
done

# The copyright file gives both licences, the fonts' with its author.
copyright=$prefix/share/doc/vartemaani/copyright
grep -q '^License: Expat$' "$copyright" || fail "no MIT licence text in the copyright file"
grep -q '^License: CC-BY-SA-4.0-Int$' "$copyright" || fail "no fonts' licence text in the copyright file"
grep -q 'Copyright: 2015-2016 VileR' "$copyright" || fail "the fonts' author is not named"
grep -q "release version=\"$version\"" "$prefix/share/metainfo/vartemaani.metainfo.xml" ||
    fail "the metadata's release is not version $version"
zcat "$prefix/share/man/man6/vartemaani.6.gz" | grep -q '^\.TH VARTEMAANI 6' || fail "the manual page is not one"
if [[ $board == board ]]; then
    zcat "$prefix/share/man/man6/vartemaani-board.6.gz" | grep -q '^\.TH VARTEMAANI-BOARD 6' ||
        fail "the board's manual page is not one"
fi

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/vartemaani.desktop" || fail "the menu entry does not validate"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/vartemaani.metainfo.xml" >/dev/null ||
        fail "the metadata does not validate"
fi

# Started as the menu entry starts it, with no display to show it on but SDL's own dummy one: the data
# folder is made with the delivered record file, and ending the game (as the desktop's stop does) keeps
# its replay there.
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/vartemaani.desktop")
[[ "$exec_line" == "vartemaani --data-folder" ]] || fail "the menu entry starts '$exec_line'"
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && HOME=$work/home XDG_DATA_HOME= SDL_VIDEODRIVER=dummy PATH=$prefix/bin:$PATH \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" timeout -s TERM 3 $exec_line >/dev/null 2>&1) || true
data=$work/home/.local/share/vartemaani
cmp -s "$data/vm.enk" "$prefix/share/vartemaani/vm.enk" || fail "no delivered record file in the data folder"
[[ -s $data/last-game.vmr ]] || fail "the last game's replay is not in the data folder"
[[ -z "$(ls -A "$work/elsewhere")" ]] || fail "the game wrote into the folder it was started from"
"$prefix/bin/vartemaani-headless" --replay "$data/last-game.vmr" --trace "$work/trace.jsonl" ||
    fail "the installed runner refused the window's replay"
grep -q '"reason":"window"' "$work/trace.jsonl" || fail "the replay did not end as the window did"

# A second start never overwrites the player's record file.
printf '"Testi",1,-40,17\r\n' >"$data/vm.enk"
(cd "$work/elsewhere" && HOME=$work/home SDL_VIDEODRIVER=dummy PATH=$prefix/bin:$PATH \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" timeout -s TERM 2 $exec_line >/dev/null 2>&1) || true
[[ "$(cat "$data/vm.enk")" == $'"Testi",1,-40,17\r' ]] || fail "the player's record file was overwritten"

# The installed board starts on a fresh SQLite board in a folder it makes, on a free port it prints, lists
# its empty board over HTTP and stops cleanly on SIGTERM.
if [[ $board == board ]]; then
    "$prefix/bin/vartemaani-board" --data "$work/board" --port 0 >"$work/board.out" 2>&1 &
    server=$!
    for _ in $(seq 100); do
        grep -q 'listening on' "$work/board.out" && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    port=$(sed -n 's#^vartemaani-board: listening on http://127\.0\.0\.1:\([0-9]*\)/$#\1#p' "$work/board.out")
    [[ -n $port ]] || fail "the installed board did not start: $(cat "$work/board.out")"
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET /api/records HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
    answer=$(cat <&3)
    exec 3<&-
    kill -TERM "$server"
    status=0
    wait "$server" || status=$?
    server=
    [[ $answer == "HTTP/1.1 200 "* && $answer == *'{"records":[],"throws":[]}'* ]] ||
        fail "the installed board answered: $answer"
    [[ $status -eq 0 ]] || fail "the installed board ended with status $status on SIGTERM: $(cat "$work/board.out")"
    [[ -s $work/board/board.sqlite3 ]] || fail "the installed board made no board.sqlite3"
fi
echo "install test passed"

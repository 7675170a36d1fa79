#!/usr/bin/env bash
# The real window under Xvfb, played as a player would with keys from xdotool: the settings (one human
# player, one round), one throw, the ceremony and "Lopetus". The window's F12 and Print Screen pictures of
# the main menu and of the turn start equal the runner's pictures of the same moments; F10 changes the
# scaling without reaching the game and the window remembers it; the game sleeps while it waits for a key.
# The window's replay of that game, played on the runner, gives the same throw and the pictures the
# window showed; played in the window with --replay, it comes to the same end. Then a missing record file:
# with no terminal, the window stays on the error line behind a message box that names the file, until the
# box is closed. SIGINT, SIGTERM and SIGHUP end the game with 128 + their number.
# Usage: window_smoke.sh GAME HEADLESS RECORD_FILE
set -euo pipefail

fail() {
    echo "$*"
    [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null
    [[ -f game.err ]] && cat game.err
    exit 1
}

. "$(dirname "${BASH_SOURCE[0]}")/window_helpers.sh"

# Waits until the game has entered the step (its name as the log writes it) COUNT times (default 1).
wait_step() { wait_line "\"step\":\"$1\"" "${2:-1}"; }

shots=0 shot=""
# Takes a picture with F12, its file in $shot.
take_picture() {
    shots=$((shots + 1))
    shot=$(printf 'vartemaani-%04d.png' "$shots")
    xdotool key --window "$wid" "${1:-F12}"
    # The file is named at once and written on a thread: done when standard error says so.
    for _ in $(seq 50); do grep -q "saved as $shot" game.err && break; sleep 0.1; done
    grep -q "saved as $shot" game.err || fail "${1:-F12} saved no picture"
}

# Takes pictures with the key until one equals the runner's FILE, for at most 20 seconds: a picture is
# that of the moment the window reads the key, which may come before the screen is drawn.
expect_picture() {
    local key=$1 expected=$2
    for tries in $(seq 40); do
        take_picture "$key"
        cmp -s "$shot" "$expected" && { echo "$key: the window showed $expected (attempt $tries)"; return 0; }
        sleep 0.4
    done
    fail "the window's picture differs from $expected"
}

run_in_x() {
    cd "$work/game"
    start_game --record game.vmr
    # The window's class is the game's, by which a desktop finds its menu entry and icon.
    xdotool search --class '^vartemaani$' | grep -qx "$wid" || fail "the window's class is not vartemaani"
    wait_step runWarningScreen
    keys space                      # past the warning screen
    wait_step runMainMenu
    expect_picture Print ../menu.png

    # F10 twice, then once more round to the sharp scaling: the game never sees it (the picture of the
    # menu stays the runner's), and the window writes each choice to its settings at once.
    keys F10
    grep -qx 'scaling=blocks' config/vartemaani/window.conf || fail "F10 did not choose whole blocks"
    # The title says the new scaling for two seconds, then is the game's name again.
    local title=""
    for _ in $(seq 20); do title=$(xdotool getwindowname "$wid"); [[ $title == Skaalaus:* ]] && break; sleep 0.1; done
    [[ $title == "Skaalaus: vain kokonaiset lohkot" ]] || fail "F10's title said '$title'"
    for _ in $(seq 50); do title=$(xdotool getwindowname "$wid"); [[ $title == "Vartemaani - 99" ]] && break; sleep 0.1; done
    [[ $title == "Vartemaani - 99" ]] || fail "F10's notice stayed in the title: '$title'"
    keys F10 F10
    grep -qx 'scaling=sharp' config/vartemaani/window.conf || fail "F10 did not come round to sharp"

    # While the menu only waits for a key, the game sleeps: well under a tenth of a core.
    local before after
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep 3
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    echo "cpu ticks while waiting: $((after - before))"
    (( after - before <= 30 )) || fail "the game keeps the processor busy while it waits"

    # The settings: one human player named Väinö with the V layout, then one round.
    keys Down space Left Left Left Down Down space
    xdotool type --window "$wid" --delay 100 'Väinö'
    keys Return
    sleep 0.5
    keys i v Up space               # a human, the V layout, "Takaisin"
    wait_step runMainMenu
    keys Down Down Left Left        # one round
    expect_picture F12 ../settings.png
    keys Up Up space                # "Aloita peli"
    wait_step runUpLoop
    expect_picture F12 ../turn.png

    # The throw: the run-up on the two keys, the angle up, the release.
    local i
    for i in $(seq 20); do xdotool key --window "$wid" a s; done
    keys Left
    sleep 0.6
    keys Right
    wait_step finishThrow
    grep -q '"distance":' game.log || fail "no throw was made"
    sleep 0.5
    take_picture
    local result_shot=$shot
    keys space                      # past the result: the ceremony
    wait_step runFinalResults
    sleep 0.5
    take_picture
    local ceremony_shot=$shot
    keys space                      # back to the main menu
    wait_step runMainMenu 3         # (after the start and after the settings)
    keys Down Down Down Down
    # "Lopetus": the game may close its window between the key's press and its release.
    xdotool key --window "$wid" space 2>/dev/null || true
    timeout 20 tail --pid="$pid" -f /dev/null || fail "the game did not end on Lopetus"
    local status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "exit status $status"
    # The window's size (640 x 480 on this 1280 x 960 screen) is remembered with its scaling.
    grep -qx 'width=640' config/vartemaani/window.conf && grep -qx 'height=480' config/vartemaani/window.conf &&
        grep -qx 'fullscreen=no' config/vartemaani/window.conf || fail "the window's size was not remembered"
    grep -o '"step":"[A-Za-z]*"' game.log | tr '\n' ' ' | grep -q \
        'runSettingsScreen.*showCompetitionScreen.*runUpLoop.*flightLoop.*finishThrow.*runFinalResults.*runMainMenu' ||
        fail "the game did not go through the settings, a throw and the ceremony"
    echo "a whole game played: $(grep -o '"distance":[0-9.]*' game.log)"

    # The replay on the runner: the same throw to the hundredth, the same end, and at each of the window's
    # screenshots (the game's call to its host it was taken in, from the window's log) the very same picture.
    local shot_at=() name call
    while read -r name call; do
        [[ -f $name ]] && shot_at+=(--shot-at "$call:replay-$name")
    done < <(sed -nE 's/^\{"screenshot":"([^"]+)","hostCall":([0-9]+)\}$/\1 \2/p' game.log)
    (( ${#shot_at[@]} >= 2 * 5 )) || fail "the window's log does not name its screenshots' moments"
    "$headless" --replay game.vmr --trace replay.jsonl "${shot_at[@]}" >/dev/null ||
        fail "the runner did not play the window's replay"
    # (the window's log writes the distance in hundredths, the trace every digit of the float)
    local window replayed
    window=$(grep -o '"distance":[0-9.]*,"slow":[a-z]*,"runFrames":[0-9]*,"flightFrames":[0-9]*' game.log)
    replayed=$(grep '"event":"throw"' replay.jsonl |
        sed -E 's/.*"distance":([0-9.]+),.*"slow":([a-z]+),.*"runFrames":([0-9]+),"flightFrames":([0-9]+).*/\1 \2 \3 \4/' |
        awk '{printf "\"distance\":%.2f,\"slow\":%s,\"runFrames\":%d,\"flightFrames\":%d\n", $1, $2, $3, $4}')
    [[ -n $window && $window == "$replayed" ]] || fail "the replay's throw ($replayed) is not the window's ($window)"
    tail -n 1 replay.jsonl | grep -q '"reason":"quit"' || fail "the replay did not end on Lopetus"
    local compared=0
    for name in vartemaani-*.png; do
        cmp -s "$name" "replay-$name" || fail "the replay's picture at the window's $name differs"
        compared=$((compared + 1))
    done
    [[ -f replay-$result_shot && -f replay-$ceremony_shot ]] || fail "the replay gave no result or ceremony picture"
    echo "the replay: the same throw, and the window's $compared pictures at the same moments"

    # The window plays the same replay itself, at four times its pace: to its recorded end (a game that
    # turned out otherwise would be refused, status 2), held there on the runner's last picture, and the
    # player's record file is left as it was.
    cp vm.enk record-before
    "$headless" --replay game.vmr --shot-at 999999999:replay-end.png >/dev/null || fail "no end picture"
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" XDG_CONFIG_HOME="$PWD/config" \
        "$game" --replay game.vmr >game.out 2>game.err &
    pid=$!
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name 'Vartemaani' | head -n 1)
    [[ -n $wid ]] || fail "the replay's window did not open"
    keys Right Right
    expect_picture F12 replay-end.png
    xdotool key --window "$wid" space 2>/dev/null || true
    timeout 20 tail --pid="$pid" -f /dev/null || fail "the replay's window did not close on a key"
    status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "the window's replay ended with status $status"
    cmp -s vm.enk record-before || fail "the window's replay changed the player's record file"
    echo "the window played its replay to the end, the record file untouched"

    # No record file, no terminal: the window stays on the error line, and a message box says in words
    # what happened; the program ends when the box is closed.
    cd "$work/missing"
    start_game
    local box=""
    for _ in $(seq 100); do
        box=$(xwininfo -root -tree | awk '/"vm.enk puuttuu \/ is missing/ {print $1; exit}')
        [[ -n $box ]] && break
        sleep 0.1
    done
    [[ -n $box ]] || fail "no message box named the missing record file"
    kill -0 "$pid" 2>/dev/null || fail "the window closed on the error line by itself"
    grep -q "vm.enk was not found in $PWD" game.err || fail "standard error does not name the file and folder"
    # A box just shown may not take keys yet: Escape (its "Sulje / Close") again until the program has ended.
    for _ in $(seq 40); do
        xdotool key --window "$box" Escape 2>/dev/null || true
        sleep 0.5
        kill -0 "$pid" 2>/dev/null || break
    done
    kill -0 "$pid" 2>/dev/null && fail "closing the message box did not end the program"
    status=0
    wait "$pid" || status=$?
    [[ $status -eq 53 ]] || fail "the missing record file ended with status $status"
    echo "the error line stayed behind a message box naming the file until it was closed (status $status)"

    cd "$work/game"
    # A signal ends the game through its own end, with the conventional status 128 + the signal's number
    # (the program exits; the signal does not kill it).
    local sig how
    for sig in INT TERM HUP; do
        how=$(end_by_signal "$sig" "$game")
        [[ $how == "exit $((128 + $(kill -l "$sig")))" ]] || { echo "SIG$sig: $how"; cat game.out; exit 1; }
        echo "SIG$sig: $how"
    done
}

# Starts GAME, sends it signal SIG once its window is there, and says how it ended: "exit N" or "killed N".
end_by_signal() {
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" XDG_CONFIG_HOME="$PWD/config" perl -e '
        my ($sig, $game) = @ARGV;
        my $pid = fork() // die "fork: $!";
        if ($pid == 0) { open(STDOUT, ">", "game.out"); open(STDERR, ">&", \*STDOUT); exec($game) or exit 127; }
        if (system("timeout 20 xdotool search --sync --name Vartemaani >/dev/null") != 0) {
            kill("KILL", $pid); waitpid($pid, 0); print "no window\n"; exit;
        }
        kill($sig, $pid);
        waitpid($pid, 0);
        print(($? & 127) ? "killed " . ($? & 127) . "\n" : "exit " . ($? >> 8) . "\n");
    ' "$@"
}

if [[ "${1:-}" == "--in-x" ]]; then
    game=$2 headless=$3 work=$4
    run_in_x
    exit 0
fi

game=$1 headless=$2 record=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/game" "$work/missing" "$work/runner"
cp "$record" "$work/game/vm.enk"
cp "$record" "$work/runner/vm.enk"
# The runner's pictures of the same moments, as the window's screenshots save them.
cat > "$work/runner/script" <<EOF
key SPACE
shot $work/menu.png
key DOWN
key SPACE
key LEFT x3
key DOWN x2
key SPACE
type Väinö
key ENTER
idle 1
key i
key v
key UP
key SPACE
key DOWN x2
key LEFT x2
shot $work/settings.png
key UP x2
key SPACE
idle 3
shot $work/turn.png
EOF
"$headless" --dir "$work/runner" "$work/runner/script"
for p in menu settings turn; do [[ -s $work/$p.png ]] || { echo "the runner made no $p.png"; exit 1; }; done
xvfb-run -a -s "-screen 0 1280x960x24" bash "$0" --in-x "$game" "$headless" "$work"
echo "window smoke test passed"

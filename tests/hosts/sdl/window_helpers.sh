# The helpers of the window's tests under Xvfb, sourced by them: the game started in the current folder
# with its measuring log, keys sent to its window, waits for lines of its log. The test sets $game and
# defines fail.

# The game in the current folder, its measuring log in game.log, its window's id in $wid.
start_game() {
    # Under the sanitizers, leak checking stays off for the window: the system's X, D-Bus and GL
    # libraries keep allocations to the end, and the game's own code is leak-checked by the other tests.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" XDG_CONFIG_HOME="$PWD/config" \
        "$game" --measure-log game.log "$@" >game.out 2>game.err &
    pid=$!
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vartemaani - 99$' | head -n 1) || true
    [[ -n $wid ]] || fail "the window did not open"
}

keys() {
    local k
    for k in "$@"; do xdotool key --window "$wid" "$k"; sleep 0.15; done
}

# Waits (at most 20 s) until the window's log has COUNT lines (default 1) with the text.
wait_line() {
    local count=${2:-1}
    for _ in $(seq 400); do
        (( $(grep -cF "$1" game.log 2>/dev/null || true) >= count )) && return 0
        sleep 0.05
    done
    fail "the window's log never said $1 ($count times)"
}

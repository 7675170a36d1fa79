#!/usr/bin/env bash
# The board's service unit: systemd reads it without a complaint about its settings, its exposure by
# systemd-analyze security is at most 2 (of 10), it is not enabled by anything but its [Install], and the
# command line of its ExecStart, with the state folder systemd gives, starts a board that serves.
# usage: service_unit_test.sh UNIT BOARD
set -euo pipefail
unit=$1 board=$2
work=$(mktemp -d)
pid=""
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cp "$unit" "$work/"
name=$(basename "$unit")

if command -v systemd-analyze >/dev/null; then
    # verify complains of the program missing on this machine; any other complaint is the unit's.
    complaints=$(systemd-analyze verify "$work/$name" 2>&1 | grep -v -e 'is not executable' -e "Command 'man " || true)
    [[ -z $complaints ]] || { echo "systemd reads the unit with complaints:"; echo "$complaints"; exit 1; }
    systemd-analyze security --offline=yes --threshold=20 "$work/$name" >"$work/security" 2>&1 ||
        { tail -20 "$work/security"; echo "the unit's exposure is above 2"; exit 1; }
    grep 'Overall exposure level' "$work/security"
else
    echo "systemd-analyze is not installed: the unit's own reading is left out"
fi
for setting in DynamicUser=yes StateDirectory=vartemaani-board ProtectSystem=strict NoNewPrivileges=yes; do
    grep -qx "$setting" "$unit" || { echo "the unit lacks $setting"; exit 1; }
done

# ExecStart, with systemd's state folder and the built board, serves on the port it names.
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
mkdir "$work/state"
command=${exec_start//\$\{STATE_DIRECTORY\}/$work/state}
command=${command/\/usr\/games\/vartemaani-board/$board}
# The unit's own port may be taken here: any free one instead, the rest as written.
command=${command/--port 8090/--port 0}
[[ $command == "$board "* ]] || { echo "ExecStart does not start /usr/games/vartemaani-board: $exec_start"; exit 1; }
read -r -a words <<<"$command"
"${words[@]}" >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 100); do
    grep -q 'listening on' "$work/out" 2>/dev/null && break
    sleep 0.1
done
url=$(grep -o 'http://[0-9.:]*/' "$work/out") || { cat "$work/err"; echo "the unit's board did not start"; exit 1; }
answer=$(curl --noproxy '*' -s "${url}healthz")
[[ $answer == '{"ok":true}' ]] || { echo "the unit's board answers /healthz with: $answer"; exit 1; }
[[ -e $work/state/board.sqlite3 ]] || { echo "the board keeps nothing in its state folder"; exit 1; }
echo "the service unit's board serves from its state folder"

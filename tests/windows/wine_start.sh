#!/bin/sh
# Runs a Windows program of the tests under Wine: `wine_start.sh WINE PROGRAM [ARGUMENT ...]`, what CTest
# starts each Windows test with. Under a heavy load Wine now and then fails to start a program at all: it
# exits at once with a failure, the program having printed nothing. Such a start is tried again, twice at
# most; a program that printed anything has run, and its status stands whatever it is.
wine=$1
shift
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
tries=1
while :; do
    "$wine" "$@" >"$out" 2>"$err"
    status=$?
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$tries" -ge 3 ]; then break; fi
    echo "wine_start: Wine started nothing of $1 (status $status): starting it again" >&2
    tries=$((tries + 1))
done
cat "$out"
cat "$err" >&2
exit "$status"

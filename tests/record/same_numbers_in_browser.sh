#!/usr/bin/env bash
# The record file's numbers read alike by the native build and the browser's (another C library, run by
# node): the same single for every text of the number probe, and the nearest one wherever it is known.
# Usage: same_numbers_in_browser.sh NATIVE_PROBE BROWSER_PROBE.js
set -euo pipefail
native=$1 browser=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$native" --list > "$work/native"
node "$browser" --list > "$work/browser"
if ! cmp -s "$work/native" "$work/browser"; then
    echo "the browser build reads some numbers of the record file otherwise (native <, browser >):"
    diff "$work/native" "$work/browser" | head -20
    exit 1
fi
echo "record numbers: the browser build reads all $(wc -l < "$work/native") texts as the native build does"

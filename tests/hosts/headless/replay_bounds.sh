#!/usr/bin/env bash
# Replay files that announce or hold far more than a game: the runner refuses each with one line and
# status 2, under a limit of about 1 GB of address space, without reading or keeping what they announce.
# Usage: replay_bounds.sh RUNNER
set -euo pipefail
runner=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A replay of format 2 with no record file and no seed, ended by Lopetus, announcing $1 calls in $2 bytes
# of which it holds none; its checksum fits, so that only the sizes can refuse it.
/usr/bin/python3 - <<'PY'
import struct, zlib
def replay(count, length, pad):
    body = b"VMREPLAY" + struct.pack("<HH", 2, 3) + b"1.3" + struct.pack("<H", 1)
    body += b"\0" + b"\0" + struct.pack("<Bii", 0, 0, 0) + struct.pack("<QQ", count, length) + pad
    return body + struct.pack("<I", zlib.crc32(body))
open("calls-4gib.vmr", "wb").write(replay(1 << 28, 4 << 30, b"\x03" * 82))
open("count-huge.vmr", "wb").write(replay(1 << 62, 82, b"\x03" * 82))
# The first format's start, announcing 4 GiB of compressed calls.
open("format1-4gib.vmr", "wb").write(b"VMREPLAY" + struct.pack("<HH", 1, 3) + b"1.3" + b"\0\0" +
    struct.pack("<Bii", 0, 0, 0) + struct.pack("<QQQ", 1 << 28, 4 << 30, 4 << 30) + b"\0" * 80)
PY
ls -l calls-4gib.vmr count-huge.vmr | awk '{print $9 ": " $5 " bytes"}'
# A file of 1 GiB beginning as a replay (sparse: it costs no disk).
printf 'VMREPLAY\002\000' >big.vmr
truncate -s 1G big.vmr

failures=0
check() {  # file, what the one line must say
    local status=0
    (ulimit -v 1000000 && "$runner" --replay "$1" --trace t.jsonl) >out 2>err || status=$?
    if [[ $status -ne 2 || $(wc -l <err) -ne 1 ]] || ! grep -q "is refused: .*$2" err || [[ -e t.jsonl ]]; then
        echo "$1: status $status, standard error:"; cat err
        failures=1
    else
        echo "$1: $(cat err)"
    fi
}
check calls-4gib.vmr "damaged: its parts do not add up"
check count-huge.vmr "damaged"
check format1-4gib.vmr "a replay of format 1, recorded by version 1.3"
check big.vmr "longer than a replay may be"
exit $failures

#!/usr/bin/env python3
"""The board against strangers who would stall it, on 127.0.0.1 (scripts/bench-board --strangers runs it):
thousands of idle connections and hundreds that trickle a header a byte every few seconds, open at once,
while a reader reads the lists on a new connection each time: the reads' p50, p99 and slowest, the board's
resident memory idle and at its highest; then an endless chunked body and a gzip bomb, each refused
without being read whole, and the memory after them.

usage: board_strangers.py BOARD [--idle N] [--trickling N] [--every S] [--seconds S]"""
import argparse
import pathlib
import shutil
import statistics
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests/hosts/board"))
from board_processes import (Board, Strangers, endless_chunked, gzip_bomb, open_file_limit, post_raw,  # noqa: E402
                             read_latencies, resident_mb)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p / 100 * len(ordered)))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("board")
    parser.add_argument("--idle", type=int, default=10000)
    parser.add_argument("--trickling", type=int, default=500)
    parser.add_argument("--every", type=float, default=3.0)
    parser.add_argument("--seconds", type=float, default=12)
    args = parser.parse_args()
    files = open_file_limit(args.idle + args.trickling + 1000)
    if files < args.idle + args.trickling + 100:
        sys.exit(f"this process may open only {files} files: raise the limit (ulimit -n)")
    work = pathlib.Path(tempfile.mkdtemp(prefix="vm-board-strangers-"))
    board = Board(args.board, ["--data", str(work / "data")], ["--quiet"])
    try:
        port = int(board.url.rsplit(":", 1)[1])
        url = board.url + "/api/records?limit=10"
        calm, _ = read_latencies(url, 3)
        idle_mb = resident_mb(board.process.pid)
        start = time.monotonic()
        strangers = Strangers(port, args.idle, args.trickling, args.every)
        opened = time.monotonic() - start
        peak = [resident_mb(board.process.pid)]
        stop = threading.Event()

        def watch():
            while not stop.wait(0.25):
                peak.append(resident_mb(board.process.pid))

        watcher = threading.Thread(target=watch)
        watcher.start()
        try:
            latencies, statuses = read_latencies(url, args.seconds)
        finally:
            stop.set()
            watcher.join()
            cut = strangers.cut
            strangers.close()
        print(f"reads alone: p50 {statistics.median(calm):.2f} ms, p99 {percentile(calm, 99):.2f} ms ({len(calm)} reads)")
        print(f"{args.idle} idle and {args.trickling} trickling connections (a byte every {args.every:g} s), opened in "
              f"{opened:.1f} s; reads meanwhile for {args.seconds:g} s: p50 {statistics.median(latencies):.2f} ms, "
              f"p99 {percentile(latencies, 99):.2f} ms, slowest {max(latencies):.2f} ms, answers {statuses}; "
              f"trickling connections cut at their deadline: {cut}")
        print(f"resident memory: idle {idle_mb:.1f} MB, highest among them {max(peak):.1f} MB "
              f"(+{max(peak) - idle_mb:.1f} MB)")
        before = resident_mb(board.process.pid)
        t = time.monotonic()
        answer, sent = endless_chunked(port, 256 << 20)
        print(f"a chunked body of up to 256 MiB: {answer!r} after {sent / (1 << 20):.1f} MiB sent, "
              f"{time.monotonic() - t:.2f} s; memory {before:.1f} -> {resident_mb(board.process.pid):.1f} MB")
        bomb = gzip_bomb()
        t = time.monotonic()
        answer = post_raw(port, {"Content-Type": "application/octet-stream", "Content-Encoding": "gzip"}, bomb)
        print(f"a gzip body of {len(bomb) / 1024:.0f} KiB inflating to 512 MiB: {answer!r} in "
              f"{(time.monotonic() - t) * 1000:.1f} ms; memory {resident_mb(board.process.pid):.1f} MB")
    finally:
        board.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

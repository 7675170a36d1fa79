#!/usr/bin/env python3
"""The record board under load on 127.0.0.1 (scripts/bench-board runs it): how many replays a board plays
again per second and per core, and how long its reads take (p50, p99) while replays keep arriving.

usage: board_load.py BOARD HEADLESS RECORD_FILE COMPETITION_SCRIPT [--seconds S] [--workers N]"""
import argparse
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests/hosts/board"))
from board_processes import Board, record_games  # noqa: E402


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p / 100 * len(ordered)))]


def keep_sending(board, bodies, stop, counts):
    """Submissions one after another until stop, counted by their answer."""
    i = 0
    while not stop.is_set():
        status, _ = board.post(bodies[i % len(bodies)], timeout=60)
        counts[status] = counts.get(status, 0) + 1
        i += 1


def keep_reading(board, stop, latencies):
    while not stop.is_set():
        start = time.perf_counter()
        board.get("/api/records?limit=10")
        latencies.append(time.perf_counter() - start)


def run_load(board, bodies, senders, readers, seconds):
    """senders and readers side by side for seconds: the answers counted, the reads' latencies."""
    stop = threading.Event()
    counts, latencies = {}, []
    threads = [threading.Thread(target=keep_sending, args=(board, bodies, stop, counts)) for _ in range(senders)]
    threads += [threading.Thread(target=keep_reading, args=(board, stop, latencies)) for _ in range(readers)]
    start = time.perf_counter()
    for t in threads:
        t.start()
    time.sleep(seconds)
    stop.set()
    for t in threads:
        t.join()
    return counts, latencies, time.perf_counter() - start


def verified_per_second(board, body, senders, seconds):
    counts, _, elapsed = run_load(board, [body], senders, 0, seconds)
    return sum(n for status, n in counts.items() if status in (200, 201, 422)) / elapsed, counts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("board")
    parser.add_argument("headless")
    parser.add_argument("record")
    parser.add_argument("competition")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--workers", type=int, default=2)
    args = parser.parse_args()
    work = pathlib.Path(tempfile.mkdtemp(prefix="vm-board-load-"))
    try:
        human = record_games(args.headless, args.record, work / "games", [("Anna", 17, 1)])[0].read_bytes()
        run = work / "competition"
        run.mkdir()
        shutil.copy(args.record, run / "vm.enk")
        subprocess.run([args.headless, "--dir", str(run), "--record", str(run / "game.vmr"), args.competition],
                       check=True, stdout=subprocess.DEVNULL)
        competition = (run / "game.vmr").read_bytes()

        one = Board(args.board, ["--data", str(work / "one")], ["--workers", "1"])
        for what, body in (("one human throw", human), ("four players, six rounds", competition)):
            rate, _ = verified_per_second(one, body, 2, args.seconds)
            print(f"verified per second per core, {what} ({len(body)} bytes): {rate:.1f}")
        one.stop()

        board = Board(args.board, ["--data", str(work / "loaded")], ["--workers", str(args.workers)])
        _, idle, _ = run_load(board, [human], 0, 4, args.seconds / 2)
        print(f"reads alone, 4 readers: p50 {1000 * percentile(idle, 50):.2f} ms, p99 "
              f"{1000 * percentile(idle, 99):.2f} ms ({len(idle)} reads)")
        senders = 4 * args.workers
        counts, loaded, elapsed = run_load(board, [human, competition], senders, 4, args.seconds)
        verified = sum(n for status, n in counts.items() if status in (200, 201, 422))
        print(f"under {senders} senders and {args.workers} workers: {verified / elapsed:.1f} replays verified a "
              f"second ({verified / elapsed / args.workers:.1f} per worker), answers {dict(sorted(counts.items()))}")
        print(f"reads under that load, 4 readers: p50 {1000 * percentile(loaded, 50):.2f} ms, p99 "
              f"{1000 * percentile(loaded, 99):.2f} ms ({len(loaded)} reads, mean "
              f"{1000 * statistics.mean(loaded):.2f} ms)")
        board.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

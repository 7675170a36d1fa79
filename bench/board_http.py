#!/usr/bin/env python3
"""The board's reads against nginx serving the same bytes from a file, in one run on 127.0.0.1 (scripts/bench-board
runs it): wrk at 1, 16 and 128 keep-alive connections against GET /api/records?limit=10 of a board holding
a few throws and of one holding many, and against nginx with as many workers as the board has threads;
the rates, p50 and p99 and the board's rate as a share of nginx's, and the board's resident memory.

usage: board_http.py BOARD [--throws N ...] [--threads T] [--seconds S]"""
import argparse
import os
import pathlib
import random
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests/hosts/board"))
from board_processes import Board, free_port  # noqa: E402

NAMES = ["Anna", "Bertta", "Cecilia", "Daavid", "Eemeli", "Faarao", "Gideon", "Heikki", "Iivari", "Jussi"]


def fill(folder, throws):
    """A board's SQLite file given that many throws, of some ten thousand names, in replays of ten."""
    db = sqlite3.connect(folder / "board.sqlite3")
    rng = random.Random(7)
    day = "2026-12-24T10:00:00Z"
    replays = [(f"{i:064x}", b"r", day) for i in range((throws + 9) // 10)]
    db.executemany("INSERT INTO replays (id, body, received) VALUES (?, ?, ?)", replays)
    rows = ((f"{i // 10:064x}", i % 10, f"{NAMES[i % 10]} {rng.randrange(1000)}", rng.randrange(1000, 9000),
             int(rng.random() < 0.1), 1, day) for i in range(throws))
    db.executemany("INSERT INTO throws (replay_id, seq, name, distance_cm, slow, round, received) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)", rows)
    db.execute("DELETE FROM best_throws")
    db.execute("INSERT INTO best_throws (name, distance_cm, received, replay_id, seq) "
               "SELECT name, distance_cm, received, replay_id, seq FROM ("
               " SELECT name, distance_cm, received, replay_id, seq, ROW_NUMBER() OVER ("
               "  PARTITION BY name ORDER BY distance_cm DESC, received, replay_id, seq) AS place"
               " FROM throws WHERE slow = 0 AND hidden IS NULL) WHERE place = 1")
    db.execute("UPDATE board_version SET version = version + 1")
    db.commit()
    db.close()


def wrk(url, connections, seconds):
    """Requests a second, p50 and p99 in milliseconds."""
    out = subprocess.run(["wrk", "-t", str(min(4, connections)), "-c", str(connections), "-d", f"{int(seconds)}s",
                          "--latency", url], capture_output=True, text=True, check=True).stdout

    def ms(label):
        m = re.search(rf"^\s+{label}\s+([\d.]+)(us|ms|s)\s*$", out, re.M)
        value, unit = float(m.group(1)), m.group(2)
        return value / 1000 if unit == "us" else value * 1000 if unit == "s" else value

    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    if errors:
        raise RuntimeError(f"{url}: {errors.group(1)} answers were errors")
    return float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1)), ms("50%"), ms("99%")


def resident_mb(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0


class Nginx:
    """nginx serving one file at /api/records from a folder of its own, with `workers` workers."""

    def __init__(self, folder, body, workers):
        folder.mkdir()
        os.chmod(folder, 0o755)
        (folder / "records.json").write_bytes(body)
        self.port = free_port()
        conf = folder / "nginx.conf"
        conf.write_text(f"""
worker_processes {workers};
daemon off;
pid {folder}/nginx.pid;
error_log stderr error;
events {{ worker_connections 4096; }}
http {{
    access_log off;
    keepalive_requests 1000000;
    client_body_temp_path {folder}/body; proxy_temp_path {folder}/proxy; fastcgi_temp_path {folder}/fcgi;
    uwsgi_temp_path {folder}/uwsgi; scgi_temp_path {folder}/scgi;
    server {{
        listen 127.0.0.1:{self.port};
        root {folder};
        location = /api/records {{ default_type application/json; try_files /records.json =404; }}
    }}
}}
""")
        self.process = subprocess.Popen(["/usr/sbin/nginx", "-c", str(conf), "-p", str(folder)])
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("nginx did not start")

    def stop(self):
        self.process.send_signal(signal.SIGQUIT)
        self.process.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("board")
    parser.add_argument("--throws", type=int, nargs="+", default=[10, 1000000])
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--seconds", type=int, default=10)
    args = parser.parse_args()
    work = pathlib.Path(tempfile.mkdtemp(prefix="vm-board-http-"))
    os.chmod(work, 0o755)  # nginx's workers may run as another user
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    try:
        print(f"GET /api/records?limit=10, wrk {args.seconds:g} s each; the board with --threads {args.threads}, "
              f"nginx with {args.threads} workers serving the same bytes from a file")
        print(f"{'throws':>8} {'conns':>5} | {'board/s':>9} {'p50 ms':>7} {'p99 ms':>7} | {'nginx/s':>9} "
              f"{'p50 ms':>7} {'p99 ms':>7} | share  board RSS")
        for throws in args.throws:
            data = work / f"data-{throws}"
            Board(args.board, ["--data", str(data)]).stop()  # the schema made
            fill(data, throws)
            # --quiet: the access log goes to a pipe nobody reads here; its cost is the operator's choice.
            board = Board(args.board, ["--data", str(data)], ["--threads", str(args.threads), "--quiet"])
            nginx = None
            try:
                url = board.url + "/api/records?limit=10"
                body = opener.open(url).read()
                nginx = Nginx(work / f"nginx-{throws}", body, args.threads)
                idle = resident_mb(board.process.pid)
                for connections in (1, 16, 128):
                    b = wrk(url, connections, args.seconds)
                    n = wrk(f"http://127.0.0.1:{nginx.port}/api/records", connections, args.seconds)
                    print(f"{throws:>8} {connections:>5} | {b[0]:>9.0f} {b[1]:>7.3f} {b[2]:>7.3f} | {n[0]:>9.0f} "
                          f"{n[1]:>7.3f} {n[2]:>7.3f} | {b[0] / n[0]:5.2f}  {resident_mb(board.process.pid):.1f} MB"
                          f" (idle {idle:.1f})", flush=True)
            finally:
                board.stop()
                if nginx:
                    nginx.stop()
        print(f"the answer: {len(body)} bytes")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

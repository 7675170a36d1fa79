#!/usr/bin/env python3
"""The record board as its players and operators meet it: games recorded on the runner are sent by the
window's --submit and over HTTP, verified and listed; boards on SQLite and on PostgreSQL give the same board;
two board processes on one PostgreSQL both see every record; a board killed in the middle of submissions
loses none it acknowledged; the store's tests pass on PostgreSQL too, and so do the rooms' tests of board
processes sharing one.

usage: board_processes_test.py BOARD HEADLESS WINDOW STORE_TESTS RECORD_FILE ROOM_TESTS"""
import http.client
import json
import os
import pathlib
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from board_processes import (Board, Postgres, Strangers, endless_chunked, gzip_bomb, open_file_limit,  # noqa: E402
                             post_raw, read_latencies, record_games, resident_mb)
from room_processes import run_room_processes  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED:", message)


def without_dates(board_json):
    """The board as its lines say it, without the day each arrived (two boards may straddle midnight)."""
    return {part: [{k: v for k, v in line.items() if k != "date"} for line in lines]
            for part, lines in board_json.items()}


def submit_by_window(window, board, replay, work):
    """vartemaani --submit FILE, with window.conf naming the board."""
    config = work / "config"
    (config / "vartemaani").mkdir(parents=True, exist_ok=True)
    (config / "vartemaani" / "window.conf").write_text(f"scaling=sharp\nboard={board.url}/\n")
    env = dict(os.environ, XDG_CONFIG_HOME=str(config))
    return subprocess.run([window, "--submit", str(replay)], env=env, capture_output=True, text=True)


def submitted_and_listed(programs, replays, work):
    """A game sent by the window is stored and listed; the same game again is the same one entry."""
    board = Board(programs["board"], ["--data", str(work / "sqlite-one")])
    try:
        sent = submit_by_window(programs["window"], board, replays[0], work)
        check(sent.returncode == 0 and "Tulos lähetetty." in sent.stdout and "sijasi: 1." in sent.stdout,
              f"--submit said {sent.returncode}: {sent.stdout}{sent.stderr}")
        again = submit_by_window(programs["window"], board, replays[0], work)
        check(again.returncode == 0 and "Tulos oli jo listalla." in again.stdout, f"the second --submit: {again.stdout}")
        listed = board.records()
        check(len(listed["records"]) == 1 and listed["records"][0]["name"] == "Anna",
              f"the board after one game: {listed}")
        served = board.get("/api/replays/" + listed["records"][0]["replay"])
        check(served == replays[0].read_bytes(), "the served replay is not the file sent")
        refused = submit_by_window(programs["window"], board, work / "no-such-file.vmr", work)
        check(refused.returncode == 2 and "no such file" in refused.stderr, f"a missing file: {refused.stderr}")
    finally:
        board.stop()


def send_all(board, replays):
    statuses = [board.post(r.read_bytes())[0] for r in replays]
    check(all(s == 201 for s in statuses), f"the submissions' statuses: {statuses}")


def same_board_on_both_engines(programs, replays, work, pg):
    """Two boards on one PostgreSQL, sent half the games each, and a board on SQLite sent them all: the
    same board everywhere."""
    connection = pg.create_database("shared")
    sqlite_board = Board(programs["board"], ["--data", str(work / "sqlite-all")])
    first = Board(programs["board"], ["--database", connection])
    second = Board(programs["board"], ["--database", connection])
    try:
        send_all(sqlite_board, replays)
        send_all(first, replays[0::2])
        send_all(second, replays[1::2])
        status, _ = first.post(replays[1].read_bytes())  # sent to the other process before: one entry
        check(status == 200, f"a game sent to both processes: {status}")
        expected = without_dates(sqlite_board.records())
        # Each process renews its answers from the database within a second of another's change.
        for name, board in (("first", first), ("second", second)):
            deadline = time.monotonic() + 5
            while without_dates(board.records()) != expected and time.monotonic() < deadline:
                time.sleep(0.1)
            check(without_dates(board.records()) == expected,
                  f"the {name} PostgreSQL board differs from SQLite's: {board.records()} {expected}")
        check(len(expected["throws"]) == len(replays), f"every game's throw is listed: {expected}")
    finally:
        for board in (sqlite_board, first, second):
            board.stop()


def nothing_acknowledged_is_lost(programs, replays, store_args, rounds=3):
    """The board killed at a random moment while games arrive one after another: each game it answered
    201 or 200 for is on the board when it starts again."""
    acknowledged = set()
    pending = list(replays)
    kills_in_flight = 0
    killed = []
    for _ in range(rounds):
        board = Board(programs["board"], store_args)
        stop, answered = threading.Event(), threading.Semaphore(0)

        def sender():
            while pending and not stop.is_set():
                body = pending[0].read_bytes()
                try:
                    status, answer = board.post(body, timeout=10)
                except (OSError, http.client.HTTPException):
                    return  # the board went in the middle of it: not acknowledged
                if status in (200, 201):
                    acknowledged.add(answer["id"])
                answered.release()
                pending.pop(0)

        thread = threading.Thread(target=sender)
        thread.start()
        # However slow or fast the machine is, the kill comes after a few answers, amid the ones that follow
        # (a game is answered in a few milliseconds: a kill timed in milliseconds could come after the last).
        for _ in range(random.randint(1, 6)):
            answered.acquire(timeout=30)
        time.sleep(random.uniform(0.0, 0.003))
        kills_in_flight += bool(pending)
        killed.append(board.process.pid)
        board.kill()
        stop.set()
        thread.join()
    # A kill in the middle of a replay leaves its private folder, as this one stands for.
    temporary = pathlib.Path(tempfile.gettempdir())
    (temporary / f"vartemaani-replay-{killed[0]}-0badf00d").mkdir()
    (temporary / f"vartemaani-replay-{killed[0]}-0badf00d" / "vm.enk").write_bytes(b"record")
    board = Board(programs["board"], store_args)
    try:
        # The private folders the killed boards were playing replays in went with the next start.
        left = [p.name for pid in killed for p in temporary.glob(f"vartemaani-replay-{pid}-*")]
        check(not left, f"the killed boards' private folders are left: {left}")
        stored = {line["replay"] for line in board.records(100)["throws"]}
        check(acknowledged <= stored, f"acknowledged but lost: {acknowledged - stored}")
        check(len(acknowledged) > 0, "no submission was acknowledged before the kills")
        check(kills_in_flight > 0, "every kill came after the last submission")
        print(f"killed {rounds} times, {kills_in_flight} of them amid submissions: {len(acknowledged)} of "
              f"{len(replays)} games acknowledged, all kept")
    finally:
        board.stop()


def the_operators_commands(programs, replays, work):
    """--version; a second board on a taken port stops with status 1; --backup copies a serving board into
    a file another board serves the same lists from; --hide keeps a replay's throws off a serving board's
    lists within a second, with its reason, and --unhide puts them back; each request is a line of the log."""
    version = subprocess.run([programs["board"], "--version"], capture_output=True, text=True)
    check(version.returncode == 0 and re.fullmatch(r"vartemaani-board \d+\.\d+(\.\d+)?\n", version.stdout),
          f"--version: {version.returncode} {version.stdout!r}")
    data = work / "operated"
    board = Board(programs["board"], ["--data", str(data)])
    try:
        port = board.url.rsplit(":", 1)[1]
        second = subprocess.run([programs["board"], "--data", str(work / "second"), "--port", port],
                                capture_output=True, text=True, timeout=30)
        check(second.returncode == 1 and "cannot listen" in second.stderr,
              f"a second board on a taken port: {second.returncode} {second.stderr}")
        send_all(board, replays)
        listed = board.records()
        copy = work / "copy.sqlite3"
        backup = subprocess.run([programs["board"], "--data", str(data), "--backup", str(copy)],
                                capture_output=True, text=True, timeout=60)
        check(backup.returncode == 0, f"--backup: {backup.stderr}")
        restored = work / "restored"
        restored.mkdir()
        copy.rename(restored / "board.sqlite3")
        again = Board(programs["board"], ["--data", str(restored)])
        try:
            check(again.records() == listed, f"the copy lists another board: {again.records()} {listed}")
        finally:
            again.stop()

        best = listed["records"][0]
        hidden = subprocess.run([programs["board"], "--data", str(data), "--hide", best["replay"], "--reason",
                                 "played with a changed game"], capture_output=True, text=True, timeout=60)
        check(hidden.returncode == 0 and "kept off the lists" in hidden.stdout, f"--hide: {hidden.stdout}{hidden.stderr}")
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and any(r["replay"] == best["replay"] for r in board.records()["throws"]):
            time.sleep(0.1)
        check(all(r["replay"] != best["replay"] for r in board.records()["throws"]),
              "the hidden replay's throws are still listed")
        shown = subprocess.run([programs["board"], "--data", str(data), "--unhide", best["replay"]],
                               capture_output=True, text=True, timeout=60)
        check(shown.returncode == 0, f"--unhide: {shown.stderr}")
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and board.records() != listed:
            time.sleep(0.1)
        check(board.records() == listed, "--unhide did not put the throws back")
        unknown = subprocess.run([programs["board"], "--data", str(data), "--unhide", "0" * 64],
                                 capture_output=True, text=True, timeout=60)
        check(unknown.returncode == 1, f"--unhide of no replay: {unknown.returncode}")
    finally:
        board.stop()
    check(re.search(r'^access 127\.0\.0\.1 "GET /api/records\?limit=100" 200 \d+ [\d.]+ms$', board.errors, re.M),
          f"no access line for the reads: {board.errors[-2000:]}")


def the_database_going_away(programs, replays, pg):
    """PostgreSQL stopped under a board: submissions and the health check are answered 503 without the
    database's address, the lists stay, the log says why; once it is back the board reaches it by itself."""
    connection = pg.create_database("goes_away")
    board = Board(programs["board"], ["--database", connection])
    try:
        send_all(board, replays[:1])
        listed = board.records()
        pg.pause()
        status, body = board.post(replays[1].read_bytes())
        check(status == 503 and "not answering" in body.get("refused", ""), f"a submission while it is down: {status} {body}")
        check(str(pg.folder) not in json.dumps(body) and str(pg.port) not in json.dumps(body),
              f"the answer names the database: {body}")
        health, text = board.status("/healthz")
        check(health == 503, f"/healthz while it is down: {health} {text}")
        check(board.records() == listed, "the lists went with the database")
        pg.resume()
        deadline = time.monotonic() + 20
        status = 0
        while time.monotonic() < deadline and status != 201:
            status, body = board.post(replays[1].read_bytes())
            time.sleep(0.2)
        check(status == 201, f"the board did not reach the database again: {status} {body}")
        check(board.status("/healthz")[0] == 200, "/healthz after the database came back")
    finally:
        board.stop()
    check("the store failed" in board.errors, f"the log does not say why: {board.errors[-2000:]}")


def strangers_stall_nobody(programs, work):
    """A thousand idle connections and a hundred trickling ones open while a reader reads: every read is
    answered; an endless chunked body is refused 413 long before its end, a gzip bomb 415 unread, and the
    board's memory stays within tens of MB of what it was."""
    open_file_limit(2000)
    board = Board(programs["board"], ["--data", str(work / "strangers")], ["--quiet"])
    try:
        port = int(board.url.rsplit(":", 1)[1])
        before = resident_mb(board.process.pid)
        strangers = Strangers(port, 1000, 100, every=0.5)
        try:
            _, statuses = read_latencies(board.url + "/api/records", 2)
        finally:
            strangers.close()
        check(list(statuses) == [200], f"the reads among strangers: {statuses}")
        answer, sent = endless_chunked(port, 256 << 20)
        check(answer.startswith("HTTP/1.1 413") and sent < (64 << 20), f"an endless body: {answer!r} after {sent} bytes")
        answer = post_raw(port, {"Content-Type": "application/octet-stream", "Content-Encoding": "gzip"}, gzip_bomb())
        check(answer.startswith("HTTP/1.1 415"), f"a gzip bomb: {answer!r}")
        grown = resident_mb(board.process.pid) - before
        check(grown < 60, f"the board grew by {grown:.0f} MB")
    finally:
        board.stop()


def store_tests_on_postgres(store_tests, pg):
    """The store's own tests, each on a fresh PostgreSQL database."""
    listed = subprocess.run([store_tests, "--gtest_list_tests", "--gtest_filter=Engines/StoreTest.*"],
                            capture_output=True, text=True, check=True,
                            env=dict(os.environ, VM_BOARD_TEST_DATABASE=pg.connection("postgres"))).stdout
    suite, cases = "", []
    for line in listed.splitlines():
        if not line.startswith(" "):
            suite = line.strip()
        elif line.strip().split()[0].endswith("/postgresql"):
            cases.append(suite + line.strip().split()[0])
    check(len(cases) > 0, "no store test on PostgreSQL")
    for i, case in enumerate(cases):
        env = dict(os.environ, VM_BOARD_TEST_DATABASE=pg.create_database(f"store{i}"))
        run = subprocess.run([store_tests, "--gtest_filter=" + case], env=env, capture_output=True, text=True)
        check(run.returncode == 0, f"{case} on PostgreSQL:\n{run.stdout[-3000:]}")


def main():
    board, headless, window, store_tests, record_file, room_tests = sys.argv[1:7]
    programs = {"board": board, "window": window}
    with tempfile.TemporaryDirectory(prefix="vartemaani-board-test-") as folder:
        work = pathlib.Path(folder)
        names = ["Anna", "Bertta", "Cecilia", "Äijä <b>", "Anna"]
        games = [(name, 12 + i, 100 + i) for i, name in enumerate(names)]
        replays = record_games(headless, record_file, work / "games", games)
        many = record_games(headless, record_file, work / "many", [("Kalle", 14, 1000 + i) for i in range(80)])
        submitted_and_listed(programs, replays, work)
        the_operators_commands(programs, replays, work)
        strangers_stall_nobody(programs, work)
        nothing_acknowledged_is_lost(programs, many[:40], ["--data", str(work / "killed")])
        pg = Postgres()
        try:
            same_board_on_both_engines(programs, replays, work, pg)
            the_database_going_away(programs, replays, pg)
            nothing_acknowledged_is_lost(programs, many[40:], ["--database", pg.create_database("killed")])
            store_tests_on_postgres(store_tests, pg)
            wrong = run_room_processes(room_tests, pg)
            check(not wrong, wrong)
        finally:
            pg.stop()
    if failures:
        print(f"{len(failures)} board process checks failed")
        return 1
    print("board processes: every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The record board as its players and operators meet it: games recorded on the runner are sent by the
window's --submit and over HTTP, verified and listed; boards on SQLite and on PostgreSQL give the same board;
two board processes on one PostgreSQL both see every record; a board killed in the middle of submissions
loses none it acknowledged; the store's tests pass on PostgreSQL too.

usage: board_processes_test.py BOARD HEADLESS WINDOW STORE_TESTS RECORD_FILE"""
import http.client
import os
import pathlib
import random
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from board_processes import Board, Postgres, record_games  # noqa: E402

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
        check(sent.returncode == 0, f"--submit said {sent.returncode}: {sent.stdout}{sent.stderr}")
        again = submit_by_window(programs["window"], board, replays[0], work)
        check(again.returncode == 0 and "already had" in again.stdout, f"the second --submit: {again.stdout}")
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
    for _ in range(rounds):
        board = Board(programs["board"], store_args)
        stop, answered = threading.Event(), threading.Event()

        def sender():
            while pending and not stop.is_set():
                body = pending[0].read_bytes()
                try:
                    status, answer = board.post(body, timeout=10)
                except (OSError, http.client.HTTPException):
                    return  # the board went in the middle of it: not acknowledged
                if status in (200, 201):
                    acknowledged.add(answer["id"])
                answered.set()
                pending.pop(0)

        thread = threading.Thread(target=sender)
        thread.start()
        # However slow a loaded machine is, the kill comes after a first answer, amid the ones that follow.
        answered.wait(30)
        time.sleep(random.uniform(0.0, 0.08))
        kills_in_flight += bool(pending)
        board.kill()
        stop.set()
        thread.join()
    board = Board(programs["board"], store_args)
    try:
        stored = {line["replay"] for line in board.records(100)["throws"]}
        check(acknowledged <= stored, f"acknowledged but lost: {acknowledged - stored}")
        check(len(acknowledged) > 0, "no submission was acknowledged before the kills")
        check(kills_in_flight > 0, "every kill came after the last submission")
        print(f"killed {rounds} times, {kills_in_flight} of them amid submissions: {len(acknowledged)} of "
              f"{len(replays)} games acknowledged, all kept")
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
    board, headless, window, store_tests, record_file = sys.argv[1:6]
    programs = {"board": board, "window": window}
    with tempfile.TemporaryDirectory(prefix="vartemaani-board-test-") as folder:
        work = pathlib.Path(folder)
        names = ["Anna", "Bertta", "Cecilia", "Äijä <b>", "Anna"]
        games = [(name, 12 + i, 100 + i) for i, name in enumerate(names)]
        replays = record_games(headless, record_file, work / "games", games)
        many = record_games(headless, record_file, work / "many", [("Kalle", 14, 1000 + i) for i in range(80)])
        submitted_and_listed(programs, replays, work)
        nothing_acknowledged_is_lost(programs, many[:40], ["--data", str(work / "killed")])
        pg = Postgres()
        try:
            same_board_on_both_engines(programs, replays, work, pg)
            nothing_acknowledged_is_lost(programs, many[40:], ["--database", pg.create_database("killed")])
            store_tests_on_postgres(store_tests, pg)
        finally:
            pg.stop()
    if failures:
        print(f"{len(failures)} board process checks failed")
        return 1
    print("board processes: every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

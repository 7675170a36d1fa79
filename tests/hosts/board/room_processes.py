#!/usr/bin/env python3
"""The rooms' tests of board processes sharing one PostgreSQL (RoomProcesses in test_rooms, which start the
built board programs themselves) on a fresh database of a PostgreSQL started here; none may be skipped.
The board processes' test runs them in the Release build, scripts/test again under ThreadSanitizer.

usage: room_processes.py TEST_ROOMS"""
import os
import pathlib
import re
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from board_processes import Postgres  # noqa: E402


def run_room_processes(room_tests, pg, database="rooms"):
    """What is wrong with the run, or "" when every test ran and passed."""
    env = dict(os.environ, VM_BOARD_TEST_DATABASE=pg.create_database(database))
    run = subprocess.run([room_tests, "--gtest_filter=RoomProcesses.*"], env=env, capture_output=True, text=True,
                         timeout=400)
    ran = re.search(r"\[  PASSED  \] (\d+) test", run.stdout)
    if run.returncode == 0 and ran and int(ran.group(1)) > 0 and "SKIPPED" not in run.stdout:
        return ""
    errors = "\n".join(line for line in run.stderr.splitlines() if not line.startswith("access"))
    return f"the rooms of board processes on PostgreSQL:\n{run.stdout[-3000:]}{errors[-4000:]}"


def main():
    pg = Postgres()
    try:
        wrong = run_room_processes(sys.argv[1], pg)
    finally:
        pg.stop()
    if wrong:
        print("FAILED:", wrong)
        return 1
    print("room processes: every test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

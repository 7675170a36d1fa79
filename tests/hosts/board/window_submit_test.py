#!/usr/bin/env python3
"""A game recorded in the real window and sent to the board with vartemaani --submit: played under an X
server with keys from xdotool at a person's pace (one human player, one round, one throw, "Lopetus"), its
replay sent to a board on SQLite, which lists the throw at the very distance the runner's --replay of the
same file gives.

usage (in an X server, as xvfb-run gives one): window_submit_test.py GAME HEADLESS BOARD RECORD_FILE"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from board_processes import Board  # noqa: E402

NAME = "Ikkuna"


def fail(message):
    print("FAILED:", message)
    sys.exit(1)


class Window:
    """The game in its window, its steps read from its measuring log."""

    def __init__(self, game, folder, env):
        self.folder = folder
        self.log = folder / "game.log"
        self.process = subprocess.Popen([game, "--record", "game.vmr", "--measure-log", str(self.log)], cwd=folder,
                                        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        found = subprocess.run(["timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                                "Vartemaani"], capture_output=True, text=True).stdout.split()
        if not found:
            fail("the window did not open")
        self.id = found[0]

    def keys(self, *names, pause=0.15):
        for name in names:
            subprocess.run(["xdotool", "key", "--window", self.id, name], check=False)
            time.sleep(pause)

    def wait_step(self, step, count=1):
        for _ in range(400):
            text = self.log.read_text() if self.log.exists() else ""
            if text.count('"step":"%s"' % step) >= count:
                return
            time.sleep(0.05)
        fail("the window never entered %s (%d times)" % (step, count))

    def run_up(self, steps=17):
        """The run-up keys every 62 ms (some 16 a second), the angle, and the throw a moment later."""
        start = time.monotonic()
        for n, key in enumerate(["a", "s"] * steps + ["Left"]):
            time.sleep(max(0.0, start + n * 0.062 - time.monotonic()))
            subprocess.run(["xdotool", "key", "--window", self.id, key], check=False)
        time.sleep(0.17)
        self.keys("Right")


def play(window):
    window.wait_step("runWarningScreen")
    window.keys("space")
    window.wait_step("runMainMenu")
    window.keys("Down", "space", "Left", "Left", "Left", "Down", "Down", "space")
    subprocess.run(["xdotool", "type", "--window", window.id, "--delay", "100", NAME], check=True)
    window.keys("Return")
    time.sleep(0.5)
    window.keys("i", "v", "Up", "space")
    window.wait_step("runMainMenu", 2)
    window.keys("Down", "Down", "Left", "Left", "Up", "Up", "space")
    window.wait_step("runUpLoop")
    time.sleep(0.5)
    window.run_up()
    window.wait_step("finishThrow")
    time.sleep(0.5)
    window.keys("space")
    window.wait_step("runFinalResults")
    time.sleep(0.5)
    window.keys("space")
    window.wait_step("runMainMenu", 3)
    window.keys("Down", "Down", "Down", "Down")
    subprocess.run(["xdotool", "key", "--window", window.id, "space"], stderr=subprocess.DEVNULL, check=False)
    if window.process.wait(timeout=20) != 0:
        fail("the game ended with %d: %s" % (window.process.returncode, window.process.stderr.read()))


def replayed_throw(headless, replay, folder):
    folder.mkdir()
    trace = folder / "replay.jsonl"
    subprocess.run([headless, "--replay", str(replay), "--dir", str(folder), "--trace", str(trace)], check=True)
    throws = [json.loads(line) for line in trace.read_text().splitlines() if '"event":"throw"' in line]
    if len(throws) != 1:
        fail("the runner's replay holds %d throws" % len(throws))
    return throws[0]


def main():
    game, headless, board_program, record_file = sys.argv[1:5]
    work = pathlib.Path(tempfile.mkdtemp(prefix="vm-window-submit-"))
    board = Board(board_program, ["--data", str(work / "board")])
    try:
        (work / "game").mkdir()
        shutil.copy(record_file, work / "game" / "vm.enk")
        (work / "config" / "vartemaani").mkdir(parents=True)
        (work / "config" / "vartemaani" / "window.conf").write_text("board=%s\n" % board.url)
        # Leak checking stays off for the window, as in the window's own tests: X's libraries keep theirs.
        env = dict(os.environ, XDG_CONFIG_HOME=str(work / "config"),
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        play(Window(game, work / "game", env))
        replay = work / "game" / "game.vmr"
        if "board=" + board.url not in (work / "config" / "vartemaani" / "window.conf").read_text():
            fail("the window forgot the board's address when it saved its settings")
        sent = subprocess.run([game, "--submit", str(replay)], env=env, capture_output=True, text=True)
        if sent.returncode != 0:
            fail("--submit: %s%s" % (sent.stdout, sent.stderr))
        thrown = replayed_throw(headless, replay, work / "replayed")
        listed = [line for line in board.records()["throws"] if line["name"] == NAME]
        if len(listed) != 1 or round(listed[0]["distance"] * 100) != round(thrown["distance"] * 100):
            fail("the board lists %s where the runner's replay threw %s" % (listed, thrown["distance"]))
        print("the window's game is on the board: %s %.2f m, as the runner plays its replay" %
              (NAME, listed[0]["distance"]))
    finally:
        board.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""An online room played by two real windows under an X server: the first opens the room on a board
(vartemaani --room), the second joins by the page's link the first printed (vartemaani --join
http://HOST:PORT/#room=ROOM). Two players, one round: player 1 throws with keys sent to the first window
only, player 2 with keys sent to the second only. Both windows end with the same replay file, which the
runner plays to the two throws.

usage (in an X server, as xvfb-run gives one): room_window_test.py GAME HEADLESS BOARD RECORD_FILE"""
import json
import os
import pathlib
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from board_processes import Board  # noqa: E402


SHOWN = []  # the windows' ids, for pictures of them when a check fails


def fail(message):
    if os.environ.get("ROOM_SHOTS"):  # a folder for the windows' pictures at the failure
        for i, w in enumerate(SHOWN):
            subprocess.run(["xdotool", "windowraise", w], check=False)
            time.sleep(0.3)
            subprocess.run(["timeout", "5", "import", "-window", "root", "%s/window%d.png" % (os.environ["ROOM_SHOTS"], i)],
                           check=False)
    print("FAILED:", message)
    sys.exit(1)


class RoomWindow:
    """One window in the room: its printed lines read as they come, its keys sent to it alone. What it
    finds wrong it raises as an AssertionError."""

    def __init__(self, game, folder, env, args, known_windows):
        self.folder = folder
        self.lines = queue.Queue()
        self.seen = []
        self.mark = 0  # lines before it were matched already
        self.process = subprocess.Popen([game, "--record", "room.vmr", *args], cwd=folder, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        self.id = None
        for _ in range(200):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "^vartemaani$"],
                                   capture_output=True, text=True).stdout.split()
            fresh = [w for w in found if w not in known_windows]
            if fresh:
                self.id = fresh[0]
                break
            time.sleep(0.1)
        if not self.id:
            raise AssertionError("the window did not open: " + " | ".join(self.seen))
        SHOWN.append(self.id)

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def wait_line(self, pattern, seconds=30):
        """The first line printed since the last one matched that matches the pattern."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            for i in range(self.mark, len(self.seen)):
                if re.search(pattern, self.seen[i]):
                    self.mark = i + 1
                    return self.seen[i]
            self.mark = len(self.seen)
            try:
                self.seen.append(self.lines.get(timeout=0.1))
            except queue.Empty:
                continue
        raise AssertionError("the window never printed %r; it printed: %s" % (pattern, " | ".join(self.seen[-8:])))

    def focus(self):
        """The keyboard to this window (the X server has no window manager to do it)."""
        subprocess.run(["xdotool", "windowfocus", "--sync", self.id], check=False)
        time.sleep(0.2)

    def keys(self, *names, pause=0.15):
        self.focus()
        for name in names:
            subprocess.run(["xdotool", "key", "--window", self.id, name], check=False)
            time.sleep(pause)

    def throw(self, steps=17):
        """The run-up keys every 62 ms (some 16 a second), the angle, the throw, SPACE past the result."""
        self.focus()
        start = time.monotonic()
        for n, key in enumerate(["a", "s"] * steps + ["Left"]):
            time.sleep(max(0.0, start + n * 0.062 - time.monotonic()))
            subprocess.run(["xdotool", "key", "--window", self.id, key], check=False)
        time.sleep(0.17)
        self.keys("Right")
        time.sleep(3)  # the flight
        self.keys("space")


def main():
    game, headless, board_program, record_file = sys.argv[1:5]
    work = pathlib.Path(tempfile.mkdtemp(prefix="vm-room-window-"))
    board = Board(board_program, ["--data", str(work / "board")])
    windows = []
    try:
        for name in ("a", "b"):
            (work / name).mkdir()
            shutil.copy(record_file, work / name / "vm.enk")
        env = dict(os.environ, XDG_CONFIG_HOME=str(work / "config"),
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        address = board.url.replace("http://", "ws://") + "/api/room"
        a = RoomWindow(game, work / "a", env, ["--room", address], [])
        windows.append(a)
        a.wait_line(r"others join with: vartemaani --join ws://\S+#[0-9a-f]{32}$")
        # The second window joins by the page's link, as a friend sent it from a browser would.
        link = a.wait_line(r"or in a browser: http://\S+/#room=[0-9a-f]{32}$").split(": ")[-1]
        b = RoomWindow(game, work / "b", env, ["--join", link], [a.id])
        windows.append(b)
        b.wait_line(r"this window's seat 1")
        a.wait_line(r"seats here here free free")
        time.sleep(1.5)
        # The creator's window: past the warning, two players, one round, the game's start.
        a.keys("space")
        time.sleep(1)
        a.keys("Down", "space", "Left", "Left", "Down", "space")
        time.sleep(0.5)
        a.keys("Down", "Down", "Left", "Left", "Left", "Left", "Left", "Up", "Up", "space")
        time.sleep(1)
        b.wait_line(r"turn 0")
        a.throw()
        a.wait_line(r"turn 1")  # the first window now follows the second's throw
        b.throw()
        b.wait_line(r"turn 0")  # the ceremony runs on the creator's window again
        time.sleep(1)
        a.keys("space")
        time.sleep(1)
        a.keys("Down", "Down", "Down", "Down", "space")
        for w in windows:
            try:
                w.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                fail("a window did not end with the game")
            if w.process.returncode != 0:
                fail("a window ended with %d: %s" % (w.process.returncode, w.process.stderr.read()))
        replays = [(work / n / "room.vmr").read_bytes() for n in ("a", "b")]
        if replays[0] != replays[1]:
            fail("the two windows' replays differ (%d and %d bytes)" % (len(replays[0]), len(replays[1])))
        trace = work / "trace.jsonl"
        subprocess.run([headless, "--replay", str(work / "a" / "room.vmr"), "--trace", str(trace)], check=True,
                       stdout=subprocess.DEVNULL)
        throws = [json.loads(line) for line in trace.read_text().splitlines() if '"event":"throw"' in line]
        if [t["player"] for t in throws] != [1, 2]:
            fail("the runner plays the room's replay to the throws %s" % throws)
        live = [re.search(r"(\d+) of them played in this window", w.wait_line("calls, ")).group(1) for w in windows]
        if any(int(n) < 100 for n in live):
            fail("a window ran too little of the game itself: %s calls" % live)
        print("two windows played one room's game: one replay of %d bytes, throws %.2f m and %.2f m; calls run "
              "live in each window: %s" % (len(replays[0]), throws[0]["distance"], throws[1]["distance"], live))
    except AssertionError as e:  # a window's own check
        fail(str(e))
    finally:
        for w in windows:
            if w.process.poll() is None:
                w.process.kill()
        board.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

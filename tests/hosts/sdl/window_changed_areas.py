#!/usr/bin/python3
# The window after a throw shows exactly the picture it shows when drawn whole: a human's run-up, angle and
# flight are drawn and sent only where each picture changed, and any part left behind or drawn wrong by
# those partial pictures would show as a difference from the same picture drawn again whole (F10 three
# times comes back to the same scaling, each time drawing all of it). Checked at a size where the sharp
# scaling blends (rows and columns shared by two of the mode's pixels) and at a whole multiple, under
# openbox.
#
# usage: window_changed_areas.py GAME RECORD_FILE  (runs Xvfb with openbox itself)
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy
from PIL import Image

SIZES = [(1000, 700), (1280, 960)]


def fail(message):
    print("window_changed_areas: " + message)
    sys.exit(1)


def run(*command):
    return subprocess.run(command, check=False, capture_output=True, text=True)


class Game:
    def __init__(self, game, work, size):
        self.work = work
        config = os.path.join(work, "config", "vartemaani")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "window.conf"), "w") as f:
            f.write(f"scaling=sharp\nwidth={size[0]}\nheight={size[1]}\nfullscreen=no\n")
        log = os.path.join(work, "game.log")
        if os.path.exists(log):
            os.remove(log)
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))
        self.proc = subprocess.Popen([game, "--measure-log", log], cwd=work, env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        found = run("timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", "Vartemaani")
        if not found.stdout.split():
            fail("the window did not open")
        self.wid = found.stdout.split()[0]

    def key(self, *names, pause=0.15):
        for name in names:
            run("xdotool", "key", "--window", self.wid, name)
            time.sleep(pause)

    def log_count(self, text):
        try:
            with open(os.path.join(self.work, "game.log")) as f:
                return f.read().count(text)
        except FileNotFoundError:
            return 0

    def wait_log(self, text, count=1):
        for _ in range(600):
            if self.log_count(text) >= count:
                return
            time.sleep(0.05)
        fail(f"the window's log never said {text}")

    def capture(self):
        """The window's pixels once it has shown them twice alike."""
        path = os.path.join(self.work, "window.png")
        last = None
        for _ in range(100):
            time.sleep(0.1)
            if run("import", "-window", self.wid, "png:" + path).returncode != 0:
                continue
            now = numpy.asarray(Image.open(path).convert("RGB"))
            if last is not None and now.shape == last.shape and (now == last).all():
                return now
            last = now
        fail("the window did not settle")

    def end(self):
        self.proc.kill()
        self.proc.wait()


def check(game_path, work, size):
    game = Game(game_path, work, size)
    try:
        game.wait_log('"step":"runWarningScreen"')
        time.sleep(0.5)
        game.key("space")
        game.wait_log('"step":"runMainMenu"')
        # One human player with the V layout, one round, "Aloita peli".
        game.key("Down", "space", "Left", "Left", "Left", "Down", "Down", "space")
        run("xdotool", "type", "--window", game.wid, "--delay", "100", "Testi")
        game.key("Return", pause=0.5)
        game.key("i", "v", "Up", "space", "Down", "Down", "Left", "Left", "Up", "Up", "space")
        game.wait_log('"step":"runUpLoop"')
        run("xdotool", "key", "--window", game.wid, "--delay", "120", *(["a", "s"] * 12))
        game.key("Left", pause=0.45)
        game.key("Right")
        game.wait_log('"step":"finishThrow"')
        time.sleep(1.0)
        drawn_in_parts = game.capture()
        game.key("F10", "F10", "F10", pause=0.3)  # back to sharp, drawn whole each time
        drawn_whole = game.capture()
    finally:
        game.end()
    if drawn_in_parts.shape != drawn_whole.shape:
        fail(f"{size}: the window changed its size from {drawn_in_parts.shape} to {drawn_whole.shape}")
    differ = (drawn_in_parts != drawn_whole).any(axis=2)
    if differ.any():
        ys, xs = numpy.nonzero(differ)
        fail(f"{size[0]}x{size[1]}: {int(differ.sum())} pixels differ from the picture drawn whole, "
             f"between {xs.min()},{ys.min()} and {xs.max()},{ys.max()}")
    print(f"{size[0]}x{size[1]}: the thrown picture equals the one drawn whole "
          f"({drawn_whole.shape[1]}x{drawn_whole.shape[0]})")


def in_x(game_path, record):
    work = tempfile.mkdtemp(prefix="window-changed-areas-")
    openbox = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    try:
        for size in SIZES:
            shutil.copy(record, os.path.join(work, "vm.enk"))
            check(game_path, work, size)
    finally:
        openbox.kill()
        openbox.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--in-x":
        in_x(*sys.argv[2:])
        return
    if len(sys.argv) != 3:
        sys.exit("usage: window_changed_areas.py GAME RECORD_FILE")
    game, record = (os.path.abspath(a) for a in sys.argv[1:])
    sys.exit(subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", sys.executable,
                             os.path.abspath(__file__), "--in-x", game, record]).returncode)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Replays in the page, in headless Chromium: a game played on the page is kept as last-game.vmr in the
browser's storage, which the runner plays again to the same end, and the page itself (from its address,
?replay=NAME) and the window (--replay, under Xvfb) play to the same steps; a replay recorded by the runner, with a throw, plays on the page to the
same throw; a damaged one is refused with its reason; the player's record file is never touched.

Usage: replay_page_test.py --page DIR --runner VARTEMAANI_HEADLESS [--window VARTEMAANI] [--record vm.enk]
       [unittest options]
Uses page_test.py's Chromium and server; where Chromium cannot start, every test is skipped."""

import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_test  # noqa: E402
from page_test import events, press, start_browser, wait_until  # noqa: E402

ARGS = None

# Past the warning, then down to "Lopetus" in the main menu.
QUIT_KEYS = ["SPACE", "DOWN", "DOWN", "DOWN", "DOWN", "SPACE"]
# One human throw recorded by the runner: the tour of the stored scenarios.
TOUR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../scenarios/tour.script")


def page_file(driver, path):
    """A file of the page's file system, as bytes (None when it is not there)."""
    text = driver.execute_script(
        "try { const b = FS.readFile(arguments[0]); let s = '';"
        "  for (let i = 0; i < b.length; ++i) s += String.fromCharCode(b[i]); return btoa(s); }"
        "catch (e) { return null; }", path)
    return None if text is None else base64.b64decode(text)


def replay_on_runner(replay_file):
    """The runner's trace of a replay: its events, or an AssertionError with the runner's refusal."""
    trace = replay_file + ".jsonl"
    result = subprocess.run([ARGS.runner, "--replay", replay_file, "--trace", trace], capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError("the runner refused %s: %s" % (replay_file, result.stderr))
    with open(trace, encoding="utf-8") as f:
        return [json.loads(line) for line in f]


def steps_in_window(replay_file):
    """The steps of the window's --replay of the file under Xvfb, four times faster, from its measuring
    log; its exit status once a key closes the last picture it holds (a refused replay holds none)."""
    log, work = replay_file + ".log", tempfile.mkdtemp(prefix="window-", dir=page_test.WORK)
    script = """
        XDG_CONFIG_HOME="$3" ASAN_OPTIONS=detect_leaks=0 "$1" --replay "$2" --measure-log "$4" >/dev/null 2>&1 &
        pid=$!
        wid=$(timeout 20 xdotool search --sync --onlyvisible --name Vartemaani | head -n 1)
        [ -n "$wid" ] && xdotool key --window "$wid" Right Right
        for _ in $(seq 300); do grep -q runMainMenu "$4" 2>/dev/null && break; sleep 0.1; done
        sleep 3
        [ -n "$wid" ] && xdotool key --window "$wid" a
        timeout 20 tail --pid=$pid -f /dev/null || kill $pid
        wait $pid
    """
    result = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "bash", "-c", script, "window",
                             ARGS.window, replay_file, work, log], capture_output=True, text=True, timeout=90)
    with open(log, encoding="utf-8") as f:
        logged = [json.loads(line) for line in f if line.strip()]
    return [e["step"] for e in logged if "step" in e], result.returncode


def watch(driver, server, name):
    """Opens the page on the replay beside it, four times faster; the replay's end event."""
    driver.get(server.url + "?replay=" + name)
    wait_until(lambda: events(driver, "watching") or events(driver, "replayEnd"), "the page did not take the replay")
    press(driver, "RIGHT", "RIGHT")
    (end,) = wait_until(lambda: events(driver, "replayEnd"), "the replay did not end", timeout=60)
    return end


class ReplayPageTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="page-", dir=page_test.WORK)
        shutil.copytree(ARGS.page, self.folder, dirs_exist_ok=True)
        self.server = page_test.served(self, self.folder)
        self.driver = start_browser()
        self.addCleanup(self.driver.quit)

    def test_the_pages_game_is_kept_and_plays_alike_on_the_runner_and_the_page(self):
        d = self.driver
        d.get(self.server.url)
        wait_until(lambda: page_test.game_started(d), "the game did not start")
        press(d, *QUIT_KEYS)
        wait_until(lambda: events(d, "end"), "the game did not end on Lopetus")
        (kept,) = wait_until(lambda: events(d, "lastGame"), "the page kept no replay of its game")
        self.assertTrue(kept["stored"], "the replay did not reach the browser's storage")
        replay = page_file(d, "/record/last-game.vmr")
        record = page_file(d, "/record/vm.enk")
        self.assertIsNotNone(replay)
        page_steps = [e["name"] for e in events(d, "step")]
        with open(os.path.join(self.folder, "game.vmr"), "wb") as f:
            f.write(replay)

        trace = replay_on_runner(os.path.join(self.folder, "game.vmr"))
        self.assertEqual(trace[-1], {"event": "end", "reason": "quit"}, "the runner played it to Lopetus")

        end = watch(d, self.server, "game.vmr")
        self.assertEqual(end["refusal"], "", "the page refused its own game")
        self.assertEqual([e["name"] for e in events(d, "step")], page_steps)
        self.assertEqual(page_file(d, "/record/vm.enk"), record, "the replay touched the player's record")
        self.assertEqual(page_file(d, "/record/last-game.vmr"), replay, "watching is no game to keep")

        if not ARGS.window or not shutil.which("xvfb-run") or not shutil.which("xdotool"):
            self.skipTest("no window to play the page's replay in (--window, xvfb-run, xdotool)")
        window_steps, status = steps_in_window(os.path.join(self.folder, "game.vmr"))
        self.assertEqual(status, 0, "the window did not play the page's replay to its end")
        self.assertEqual(window_steps, page_steps)

    def test_a_runners_replay_plays_to_its_throw_and_a_damaged_one_is_refused(self):
        d = self.driver
        work = tempfile.mkdtemp(prefix="runner-", dir=page_test.WORK)
        shutil.copy(ARGS.record, os.path.join(work, "vm.enk"))
        replay_file = os.path.join(self.folder, "tour.vmr")
        subprocess.run([ARGS.runner, "--dir", work, "--record", replay_file, TOUR], check=True, capture_output=True)
        throws = [e for e in replay_on_runner(replay_file) if e["event"] == "throw"]
        self.assertEqual(len(throws), 1)

        end = watch(d, self.server, "tour.vmr")
        self.assertEqual(end["refusal"], "")
        (throw,) = events(d, "throw")
        self.assertEqual((throw["name"], throw["runFrames"], throw["flightFrames"]),
                         (throws[0]["name"], throws[0]["runFrames"], throws[0]["flightFrames"]))
        self.assertAlmostEqual(throw["distance"], throws[0]["distance"], places=4)

        with open(replay_file, "rb") as f:
            damaged = bytearray(f.read())
        damaged[len(damaged) // 2] ^= 0x10
        with open(os.path.join(self.folder, "damaged.vmr"), "wb") as f:
            f.write(damaged)
        end = watch(d, self.server, "damaged.vmr")
        self.assertIn("cut short or damaged", end["refusal"])
        self.assertEqual(events(d, "step"), [], "a refused replay plays nothing")


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True)
    parser.add_argument("--runner", required=True)
    parser.add_argument("--record", default=os.path.join(os.path.dirname(__file__), "../../../data/vm.enk"))
    parser.add_argument("--window", help="vartemaani, to play the page's replay in the window too")
    ARGS, rest = parser.parse_known_args()
    ARGS.page, ARGS.runner, ARGS.record = map(os.path.abspath, (ARGS.page, ARGS.runner, ARGS.record))
    ARGS.window = ARGS.window and os.path.abspath(ARGS.window)
    page_test.ARGS = ARGS
    page_test.WORK = tempfile.mkdtemp(prefix="vm-replay-page-test-")
    result = unittest.main(argv=[sys.argv[0], "-v"] + rest, exit=False).result
    ok = result.wasSuccessful()
    if ok and result.skipped and len(result.skipped) == result.testsRun:
        print("browser tests SKIPPED: " + result.skipped[0][1])
    if ok:
        shutil.rmtree(page_test.WORK, ignore_errors=True)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()

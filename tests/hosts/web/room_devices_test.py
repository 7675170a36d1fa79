#!/usr/bin/python3
"""An online room played by three kinds of device at once, 100 ms apart (each reaches the board through a
relay that holds every chunk 50 ms each way): a page in headless Chromium opens the room with "Pelaa
verkossa" on the board that serves the page, a second page takes a seat by the room's link, and a
window (under the X server xvfb-run gives) takes the third seat by the same link. Three human players, each
throw made with keys sent to its own seat's device only; all three devices end with the same replay, which
the runner plays to the throws the pages saw. In a second game the creator's browser is killed during its
own run-up: the next seat's page takes the game over and finishes the throw, the creator's browser, started
again on its profile, takes its seat back by the same link and runs the ceremony, and strangers with the
link and no seat who try to throw or pass the turn are refused while the game goes on to one replay on all
three devices.

usage (in an X server): room_devices_test.py --page DIR --board PROGRAM --window PROGRAM --runner HEADLESS
       --record FILE [unittest options]"""
import argparse
import json
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import websocket

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "board"))
import page_test  # noqa: E402
from board_processes import Board  # noqa: E402
from page_test import (at_a_persons_pace, browser_processes, events, game_started, last_game, press,  # noqa: E402
                       runner_trace, start_browser, steps, strike, wait_until)
from room_window_test import RoomWindow  # noqa: E402

ARGS = None
RELAY = HERE.parent.parent.parent / "bench" / "delay_relay.py"
HALF_DELAY_MS = 50

# From the warning screen: three players (the delivered names, human, all with the same keys), one round,
# the game's start.
SET_UP = ["SPACE", "DOWN", "SPACE", "LEFT", "DOWN", "SPACE", "DOWN", "DOWN"] + ["LEFT"] * 6 + ["UP", "UP", "SPACE"]
STEPS = 12  # pairs of run-up steps in a throw: some 15-20 m, well short of the line


def paced(steps, release):
    """A throw's keys in the delivered players' "O" layout at a person's pace, each with the moment to
    strike it: the run-up's pairs of steps (K and J), then (release) the angle (A) raised for 0.45 s and
    the throw (S)."""
    return at_a_persons_pace(steps, ("k", "j"), "a" if release else None, "s", hold=0.45)


def throw_of(event):
    """What a throw's event tells of it: the player, the round, the distance (in hundredths of a metre, the
    page's and the runner's own printing of the same single aside) and its frames running and flying."""
    return (event["player"], event["round"], round(event["distance"], 2), event["runFrames"], event["flightFrames"])


class PageSeat:
    """One browser in the room: its page's room events, its keys sent to it alone."""

    def __init__(self, profile=None):
        self.driver = start_browser(profile=profile)
        self.profile = self.driver.vm_profile

    def open(self, url):
        self.driver.get(url)
        wait_until(lambda: game_started(self.driver), "the page's game did not start at " + url, timeout=30)

    def room(self, state=None):
        # (nothing while the page loads anew)
        told = self.driver.execute_script(
            "return typeof vmPage === 'object' ? vmPage.events.filter((e) => e.event === 'room') : []")
        return [e for e in told if state is None or e.get("state") == state]

    def wait_room(self, state, condition=lambda e: True, what="", timeout=30):
        return wait_until(lambda: next((e for e in reversed(self.room(state)) if condition(e)), None),
                          "the page never told the room's %s %s; it told: %s" % (state, what, self.room()[-6:]),
                          timeout)

    def seats(self):
        said = self.room("seats")
        return said[-1]["seats"] if said else None

    def turn(self):
        said = self.room("turn")
        return said[-1]["seat"] if said else None

    def wait_turn(self, seat, timeout=30):
        wait_until(lambda: self.turn() == seat, "the page never saw the turn go to seat %d (it saw %s)"
                   % (seat, self.room("turn")[-4:]), timeout)

    def wait_step(self, name, timeout=30):
        """Until the page's game is in the step `name`."""
        wait_until(lambda: steps(self.driver)[-1:] == [name], "the page's game never entered %s (its steps: %s)"
                   % (name, steps(self.driver)[-5:]), timeout)
        time.sleep(0.3)  # the screen drawn, its keys awaited

    def set_up(self):
        """The creator's page: past the warning screen, three players, one round, the game's start."""
        self.wait_step("runWarningScreen")
        self.keys(*SET_UP)

    def close(self):
        """The creator's page: past the ceremony to the main menu, then "Lopetus"."""
        self.wait_step("runFinalResults")
        # The ceremony's countdown reads no key: SPACE again until the main menu shows, each a while after
        # the one before.
        for _ in range(10):
            time.sleep(1.5)
            if steps(self.driver)[-1] != "runFinalResults":
                break
            self.keys("SPACE")
        self.wait_step("runMainMenu")
        self.keys("DOWN", "DOWN", "DOWN", "DOWN", "SPACE")

    def focus(self):
        self.driver.execute_script("document.getElementById('screen').focus()")

    def keys(self, *names, pause=0.15):
        self.focus()
        press(self.driver, *names, pause=pause)

    def run_up(self, steps=STEPS, release=True):
        """The run-up keys every 62 ms (some 16 a second), as a person strikes them, then the angle and the
        throw."""
        self.focus()
        strike(self.driver, paced(steps, release))

    def release(self):
        """The angle and the throw, on a run-up another device began."""
        self.focus()
        strike(self.driver, paced(0, True))

    def throw(self, steps=STEPS):
        """The whole throw, and once the distance is shown SPACE, past it."""
        thrown = len(self.throws())
        self.run_up(steps)
        self.past_the_distance(thrown)

    def past_the_distance(self, thrown):
        self.wait_throws(thrown + 1)
        time.sleep(0.5)
        self.keys("SPACE")

    def wait_throws(self, count):
        """Until the page has shown `count` throws' distances."""
        wait_until(lambda: len(self.throws()) >= count, "the page never showed throw %d's distance" % count, 30)

    def throws(self):
        return [throw_of(e) for e in events(self.driver, "throw")]

    def replay(self):
        return last_game(self.driver)

    def wait_seat_kept(self, room):
        """Until the browser has written the seat the page keeps for the room to its profile on disk, as a
        browser does a few seconds after the page stored it: a device killed later comes back with it."""
        kept = json.loads(self.driver.execute_script("return localStorage.getItem(arguments[0])", "vm-room-" + room))
        folder = pathlib.Path(self.profile) / "Default" / "Local Storage"

        def written():
            return any(kept["secret"].encode() in f.read_bytes() for f in folder.rglob("*") if f.is_file())
        wait_until(written, "the browser never wrote the room's seat to its profile", 20)
        return kept

    def kill(self):
        """The browser killed at once, as a device that crashed or was switched off: no closing word."""
        for pid in browser_processes(self.driver):
            if pid != str(self.driver.service.process.pid):
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except OSError:
                    pass
        self.quit()

    def quit(self):
        try:
            self.driver.quit()
        except Exception:  # the browser was killed already
            self.driver.service.stop()


class WindowSeat(RoomWindow):
    """The window in the room, as its lines tell the seats and the turn."""

    def state(self):
        """The seats' states and the turn the window told last."""
        while not self.lines.empty():
            self.seen.append(self.lines.get())
        for line in reversed(self.seen):
            told = re.search(r"seats (\w+) (\w+) (\w+) (\w+), turn (-?\d+)$", line)
            if told:
                return list(told.groups()[:4]), int(told.group(5))
        return None, None

    def wait_state(self, seats=None, turn=None, timeout=30):
        wait_until(lambda: (seats is None or self.state()[0] == seats) and (turn is None or self.state()[1] == turn),
                   "the window never told seats %s, turn %s (it told %s)" % (seats, turn, self.state()), timeout)

    def wait_turn(self, seat, timeout=30):
        self.wait_state(turn=seat, timeout=timeout)

    def throw(self, shown, steps=STEPS):
        """The whole throw, and SPACE past the distance once shown() has seen it (the window tells no
        distance; a key struck before it would wait in the game's keyboard queue for a later screen)."""
        self.focus()
        for key, at in paced(steps, True):
            time.sleep(max(0.0, at - time.monotonic()))
            subprocess.run(["xdotool", "key", "--window", self.id, key], check=False)
        shown()
        time.sleep(0.5)
        self.keys("space")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()

    def finish(self, test):
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            test.fail("the window did not end with the room's game")
        test.assertEqual(self.process.returncode, 0, self.process.stderr.read())
        return (self.folder / "room.vmr").read_bytes()


def stranger(address, room, message):
    """A bare connection that watches the room by its link (room None: that says no hello at all) and
    then sends `message`: what the room said to it, and whether the connection was closed after."""
    s = websocket.create_connection(address, timeout=10)
    try:
        if room:
            s.send("watch " + room)
        said = []
        sent = False
        while True:
            if not sent and (not room or any(w.startswith("welcome ") for w in said)):
                if isinstance(message, bytes):
                    s.send_binary(message)
                else:
                    s.send(message)
                sent = True
            try:
                heard = s.recv()
            except websocket.WebSocketConnectionClosedException:
                return said, True
            if isinstance(heard, str):
                said.append(heard)
                if heard.startswith("refused "):
                    try:
                        return said, s.recv() in ("", b"")
                    except websocket.WebSocketConnectionClosedException:
                        return said, True
    finally:
        s.close()


class RoomDevicesTest(unittest.TestCase):
    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="vm-room-devices-"))
        self.addCleanup(shutil.rmtree, self.work, True)
        page_test.WORK = str(self.work)
        self.board = Board(ARGS.board, ["--data", str(self.work / "board")], ["--page", ARGS.page])
        self.addCleanup(self.board.stop)
        # Every device reaches the board through a relay that holds each chunk 50 ms each way: 100 ms
        # between any two devices, the page's files and the room's messages alike.
        relay = subprocess.Popen([sys.executable, str(RELAY), "0", "127.0.0.1", self.board.url.rsplit(":", 1)[1],
                                  str(HALF_DELAY_MS)], stdout=subprocess.PIPE, text=True)
        self.addCleanup(relay.wait)
        self.addCleanup(relay.kill)
        self.url = "http://127.0.0.1:%d" % int(relay.stdout.readline())
        relay.stdout.close()
        self.env = dict(os.environ, XDG_CONFIG_HOME=str(self.work / "config"),
                        ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")

    def page(self, profile=None):
        seat = PageSeat(profile)
        self.addCleanup(seat.quit)
        return seat

    def window(self, link, name="window"):
        folder = self.work / name
        folder.mkdir()
        shutil.copy(ARGS.record, folder / "vm.enk")
        w = WindowSeat(ARGS.window, folder, self.env, ["--join", link], [])
        self.addCleanup(w.stop)
        return w

    def open_room(self):
        """The creator's page opens a room, a second page and the window take seats by its link."""
        creator = self.page()
        creator.open(self.url + "/")
        creator.driver.find_element("id", "room-create").click()
        welcome = creator.wait_room("welcome", lambda e: e["seat"] == 0)
        link = welcome["link"]
        self.assertRegex(link, r"^%s/#room=[0-9a-f]{32}$" % re.escape(self.url))
        self.assertEqual(link.split("=")[1], welcome["room"])
        guest = self.page()
        guest.open(link)
        self.assertEqual(guest.wait_room("welcome")["seat"], 1)
        window = self.window(link)
        window.wait_line(r"this window's seat 2")
        creator.wait_room("seats", lambda e: e["seats"] == ["here", "here", "here", "free"], "with three seats taken")
        return creator, guest, window, welcome["room"]

    def check_one_game(self, replays, pages):
        """Every device's replay the same file; the runner plays it to the throws the pages saw."""
        self.assertEqual(len(set(replays)), 1, "the devices' replays differ: %s bytes" % [len(r) for r in replays])
        played = runner_trace(replays[0], self.work)
        throws = [throw_of(e) for e in played if e.get("event") == "throw"]
        self.assertEqual([t[0] for t in throws], [1, 2, 3], throws)
        for page in pages:
            self.assertEqual(page.throws()[-3:], throws, "a page saw other throws than the runner plays")
        return throws

    def test_three_devices_play_one_game_each_throw_on_its_own_device(self):
        creator, guest, window, _ = self.open_room()
        creator.set_up()
        for seat, device in enumerate((creator, guest)):
            for other in (creator, guest, window):
                other.wait_turn(seat)
            # the thrower's own page runs the game, the other follows
            device.wait_room("turn", lambda e: e["seat"] == seat and e["live"], "live for its own throw")
            other = guest if device is creator else creator
            self.assertFalse(other.room("turn")[-1]["live"], "a page ran another's throw")
            device.throw()
        for other in (creator, guest, window):
            other.wait_turn(2)
        window.throw(lambda: guest.wait_throws(3))
        creator.wait_turn(0)  # the ceremony runs on the creator's page again
        creator.close()
        for page in (creator, guest):
            end = page.wait_room("end")
            self.assertEqual(end["lost"], "", "a page lost the room")
        replays = [creator.replay(), guest.replay(), window.finish(self)]
        throws = self.check_one_game(replays, [creator, guest])
        live = int(re.search(r"(\d+) of them played in this window", window.wait_line("calls, ")).group(1))
        self.assertGreater(live, 100, "the window ran too little of the game itself")
        print("three devices, one replay of %d bytes: throws %s m; %d calls live in the window"
              % (len(replays[0]), [t[2] for t in throws], live))

    def test_the_creator_killed_and_back_strangers_refused_the_game_goes_on(self):
        creator, guest, window, room = self.open_room()
        creator.set_up()
        for device in (creator, guest, window):
            device.wait_turn(0)
        self.assertEqual(creator.wait_seat_kept(room)["seat"], 0)
        # The creator's browser dies halfway through player 1's run-up; the next seat's page takes the
        # game over from the last call the room has and finishes the throw.
        creator.run_up(6, release=False)
        profile = creator.profile
        creator.kill()
        guest.wait_room("turn", lambda e: e["seat"] == 1 and e["live"], "going live")
        window.wait_state(["away", "here", "here", "free"], 1)
        thrown = len(guest.throws())
        guest.release()  # player 1's throw, finished on the guest's page
        guest.past_the_distance(thrown)
        # The creator's browser, started again on its profile, opens the same link and takes its seat back.
        creator = self.page(profile)
        creator.open(guest.room("welcome")[-1]["link"])
        self.assertEqual(creator.wait_room("welcome")["seat"], 0)
        window.wait_state(["back", "here", "here", "free"])
        guest.wait_turn(1)
        # Strangers with the link, no seat and no turn: refused and cut off, the game going on.
        address = self.board.url.replace("http://", "ws://") + "/api/room"
        tries = [("a watcher's calls", room, b"C" + bytes(8) + b"\x01\x02\x03", "not-your-turn"),
                 ("a watcher passing the turn", room, "pass 2 0", "not-your-turn"),
                 ("calls with no hello", None, b"C" + bytes(8) + b"\x01", "no-room")]
        for what, in_room, message, why in tries:
            said, closed = stranger(address, in_room, message)
            self.assertEqual(said[-1], "refused " + why, what)
            self.assertTrue(closed, what + ": the connection stayed open")
        guest.throw()
        window.wait_turn(2)
        window.throw(lambda: guest.wait_throws(3))
        # the ceremony on the creator's page, its seat back and the lead again
        creator.wait_room("turn", lambda e: e["seat"] == 0 and e["live"], "live for the ceremony")
        creator.close()
        for page in (creator, guest):
            self.assertEqual(page.wait_room("end")["lost"], "", "a page lost the room")
        replays = [creator.replay(), guest.replay(), window.finish(self)]
        throws = self.check_one_game(replays, [creator, guest])
        print("the creator killed and back: one replay of %d bytes on the three devices, throws %s m"
              % (len(replays[0]), [t[2] for t in throws]))


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--page", "--board", "--window", "--runner", "--record"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    for name in ("page", "board", "window", "runner", "record"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    page_test.ARGS = ARGS
    program = unittest.main(argv=[sys.argv[0], "-v"] + rest, exit=False)
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Online rooms in the page, in headless Chromium: the page served by a record board (vartemaani-board
--page), "Pelaa verkossa" on one page opens a room, a second page opens its link and takes the next seat;
a game of two players and one round, each throw made on its own page (keys sent to that page only), the
guest page closed and opened again by its link taking its seat back and playing the whole stream again;
both pages end with the same replay as their last game, which the runner plays to the same throws and the
board takes; the page's game never pauses for a hidden tab; a refused link and a board gone are told.

usage: room_page_test.py --page FOLDER --board-js SOURCE --board PROGRAM --runner HEADLESS"""
import argparse
import os
import pathlib
import shutil
import sys
import tempfile
import time
import unittest

import websocket
from selenium.webdriver.support.ui import Select

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "board"))
import page_test  # noqa: E402
from board_processes import Board, free_port  # noqa: E402
from page_test import (at_a_persons_pace, events, game_started, last_game, press, runner_trace,  # noqa: E402
                       start_browser, strike, wait_for_step, wait_until)

ARGS = None


def run_up_at_a_persons_pace(driver):
    """The "O" layout of the default players: J and K in turn, the angle (A), the throw (S)."""
    strike(driver, at_a_persons_pace(17, ("j", "k"), "a", "s"))


def room_events(driver, state):
    return [e for e in events(driver, "room") if e["state"] == state]


def last_seats(driver):
    told = room_events(driver, "seats")
    return told[-1]["seats"] if told else None


def turn_now(driver):
    told = room_events(driver, "turn")
    return (told[-1]["seat"], told[-1]["live"]) if told else None


def room_text(driver, element):
    return driver.find_element("id", element).text


def open_room_page(driver, url):
    """Opens the page at url and waits until it has a seat (or watches): the room's welcome."""
    driver.get(url)
    return wait_until(lambda: room_events(driver, "welcome") and room_events(driver, "welcome")[0],
                      "the page at %s was not welcomed into the room" % url)


def bind_choices(driver):
    """The room panel's choice of a seat for each player row, rows 1 to 4."""
    return driver.find_elements("css selector", "#room-bind select")


def fake_hidden(driver, hidden):
    """The tab hidden or shown again, as the browser tells a page when the player switches tabs."""
    driver.execute_script(
        "Object.defineProperty(document, 'hidden', {value: arguments[0], configurable: true});"
        "document.dispatchEvent(new Event('visibilitychange'));", hidden)


def page_with_board(work, board_js, url):
    """A copy of the page's folder with its board script pointed at the board that serves it."""
    page = work / "page"
    shutil.copytree(ARGS.page, page)
    source = pathlib.Path(board_js).read_text(encoding="utf-8")
    page_test.write_served(page_test.served_path(str(page), "board.js"),
                           source.replace("@VM_BOARD_URL@", url + "/").encode("utf-8"))
    return page


class RoomPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="vm-room-page-"))
        page_test.WORK = str(cls.work)
        port = free_port()
        cls.page = page_with_board(cls.work, ARGS.board_js, "http://127.0.0.1:%d" % port)
        cls.board = Board(ARGS.board, ["--data", str(cls.work / "board")], ["--port", str(port), "--page", str(cls.page)])

    @classmethod
    def tearDownClass(cls):
        cls.board.stop()
        shutil.rmtree(cls.work, ignore_errors=True)

    def browser(self):
        driver = start_browser()
        self.addCleanup(driver.quit)
        return driver

    def test_two_pages_play_one_game_each_throw_on_its_own_page(self):
        a, b = self.browser(), self.browser()
        # "Pelaa verkossa" on a page that plays on its own: the page opens a room and takes its first seat.
        # The creator's page speaks English, the guest's Finnish: the room's game speaks the creator's
        # language on both, each page's own words its player's.
        a.get(self.board.url + "/?lang=en")
        wait_until(lambda: game_started(a), "the game did not start")
        a.execute_script("window.vmOldPage = true")
        a.find_element("id", "room-create").click()
        wait_until(lambda: a.execute_script("return typeof vmOldPage === 'undefined'")
                   and room_events(a, "welcome"), "Pelaa verkossa opened no room")
        created = room_events(a, "welcome")[0]
        self.assertEqual(created["seat"], 0)
        self.assertRegex(created["room"], r"^[0-9a-f]{32}$")
        self.assertRegex(created["code"], r"^[A-Z0-9]{8}$")
        self.assertEqual(created["link"], self.board.url + "/#room=" + created["room"])
        self.assertEqual(a.find_element("id", "room-link").get_attribute("value"), created["link"])
        self.assertEqual(room_text(a, "room-code"), created["code"])
        # The creator's game never pauses: a hidden tab keeps the clock running.
        fake_hidden(a, True)
        time.sleep(0.3)
        fake_hidden(a, False)
        self.assertEqual(a.execute_script("return vmPage.pausedSeconds()"), 0, "the room's game paused when hidden")

        guest = open_room_page(b, created["link"])
        self.assertEqual((guest["seat"], guest["room"], guest["code"]), (1, created["room"], created["code"]))
        wait_until(lambda: last_seats(a) == ["here", "here", "free", "free"], "the creator does not see the guest")
        self.assertIn("seat 2: here", room_text(a, "room-seats"))
        self.assertIn("(tämä laite)", room_text(b, "room-seats").splitlines()[1])
        self.assertEqual(turn_now(b), (0, False))
        self.assertIn("tämä laite seuraa", room_text(b, "room-state"))
        if os.path.exists(page_test.AXE):  # the room's panel as accessible as the rest of the page
            a.vm_axe_path = page_test.AXE
            self.assertEqual(page_test.axe_violations(a), [], "axe-core on the room's page")

        # The creator sets two players and one round and starts; the creator's throw on the creator's page.
        press(a, "SPACE")
        wait_for_step(a, "runMainMenu")
        press(a, "DOWN", "SPACE", "LEFT", "LEFT", "DOWN", "SPACE", pause=0.15)
        press(a, "DOWN", "DOWN", "LEFT", "LEFT", "LEFT", "LEFT", "LEFT", "UP", "UP", "SPACE", pause=0.15)
        wait_for_step(a, "runUpLoop")
        wait_for_step(b, "runUpLoop")  # the guest follows the creator's game
        self.assertEqual(turn_now(a), (0, True))
        run_up_at_a_persons_pace(a)
        (first,) = wait_until(lambda: events(a, "throw"), "the creator's throw did not end", timeout=20)
        self.assertEqual(first["player"], 1)
        self.assertGreater(first["distance"], 10)
        wait_until(lambda: events(b, "throw"), "the guest did not see the creator's throw")

        # The guest's page closed and its link opened again: the seat is away, then back, and the page plays
        # the whole stream again up to the creator's waiting game.
        b.get("about:blank")
        wait_until(lambda: last_seats(a) == ["here", "away", "free", "free"], "the guest's seat is not away")
        again = open_room_page(b, created["link"])
        self.assertEqual(again["seat"], 1, "the guest did not take its seat back")
        wait_until(lambda: last_seats(a) == ["here", "back", "free", "free"], "the guest's seat is not back")
        replayed = wait_until(lambda: events(b, "throw"), "the guest did not play the stream again")
        self.assertEqual((replayed[0]["player"], replayed[0]["distance"]), (1, first["distance"]))

        # Past the result the turn goes to the guest's page for player 2's throw, made there.
        press(a, "SPACE")
        wait_until(lambda: turn_now(b) == (1, True), "the guest's page does not run its player's throw")
        wait_until(lambda: turn_now(a) == (1, False), "the creator's page does not follow the guest's throw")
        self.assertIn("sinun vuorosi", room_text(b, "room-state"))
        wait_for_step(b, "runUpLoop", 2)
        run_up_at_a_persons_pace(b)
        # The thrower's tab hidden as the javelin flies: the flight goes on to its end all the same.
        fake_hidden(b, True)
        wait_until(lambda: len(events(b, "throw")) == 2, "the guest's throw did not end", timeout=20)
        fake_hidden(b, False)
        second = events(b, "throw")[1]
        self.assertEqual(second["player"], 2)
        self.assertGreater(second["distance"], 10)
        wait_until(lambda: len(events(a, "throw")) == 2, "the creator did not see the guest's throw")
        press(b, "SPACE")
        # The ceremony and the menus on the creator's page again; "Lopetus" ends the game on both.
        wait_until(lambda: turn_now(a) == (0, True), "the turn did not come back to the creator")
        wait_for_step(a, "runFinalResults")
        press(a, "SPACE")
        wait_for_step(a, "runMainMenu", 2)
        press(a, "DOWN", "DOWN", "DOWN", "DOWN", "SPACE", pause=0.15)
        for d in (a, b):
            (end,) = wait_until(lambda: room_events(d, "end"), "the room's game did not end on a page")
            self.assertEqual(end["lost"], "")
            self.assertIn({a: "has ended", b: "päättyi"}[d], room_text(d, "room-state"))
        self.assertEqual([(t["player"], t["distance"]) for t in events(a, "throw")],
                         [(t["player"], t["distance"]) for t in events(b, "throw")])
        # One replay on both pages, as their last game; the runner plays it to the same two throws.
        replays = [last_game(d) for d in (a, b)]
        self.assertEqual(replays[0], replays[1], "the two pages' replays differ")
        played = runner_trace(replays[0], self.work)
        thrown = [(e["player"], round(e["distance"], 4)) for e in played if e.get("event") == "throw"]
        self.assertEqual((replays[0][:8], replays[0][8:10]), (b"VMREPLAY", b"\x03\x00"), "not the English game's replay")
        self.assertEqual(thrown, [(1, round(first["distance"], 4)), (2, round(second["distance"], 4))])
        # The board plays it again to its end: its players were never set up, so it lists no throw of it.
        status, answer = self.board.post(replays[0])
        self.assertEqual((status, answer.get("code")), (422, "no-human-throw"), answer)
        # The page plays on its own again: the room is no longer in its address, nor its seat kept.
        self.assertEqual(b.execute_script("return location.hash"), "")
        self.assertIsNone(b.execute_script("return localStorage.getItem(arguments[0])", "vm-room-" + created["room"]))

    def test_rows_bound_to_seats_and_the_throwers_page_closed_mid_throw_the_creator_takes_over(self):
        a, b = self.browser(), self.browser()
        a.get(self.board.url + "/")
        wait_until(lambda: game_started(a), "the game did not start")
        a.find_element("id", "room-create").click()
        created = wait_until(lambda: room_events(a, "welcome") and room_events(a, "welcome")[0], "no room opened")
        open_room_page(b, created["link"])
        wait_until(lambda: last_seats(a) == ["here", "here", "free", "free"], "the creator does not see the guest")
        # The creator binds row 1 to the guest's seat and row 2 to its own; the guest's page shows it, and
        # may not change it.
        self.assertTrue(all(c.is_enabled() for c in bind_choices(a)), "the creator cannot bind the rows")
        self.assertFalse(any(c.is_enabled() for c in bind_choices(b)), "the guest may bind the rows")
        Select(bind_choices(a)[0]).select_by_value("1")
        Select(bind_choices(a)[1]).select_by_value("0")
        for d in (a, b):
            wait_until(lambda: room_events(d, "bind") and room_events(d, "bind")[-1]["seats"] == [1, 0, 2, 3],
                       "a page was not told the binding")
            self.assertEqual([c.get_attribute("value") for c in bind_choices(d)], ["1", "0", "2", "3"])
        press(a, "SPACE")
        wait_for_step(a, "runMainMenu")
        press(a, "DOWN", "SPACE", "LEFT", "LEFT", "DOWN", "SPACE", pause=0.15)
        press(a, "DOWN", "DOWN", "LEFT", "LEFT", "LEFT", "LEFT", "LEFT", "UP", "UP", "SPACE", pause=0.15)
        # Player 1's run-up runs on the guest's page, as bound; it is closed after a few steps.
        wait_until(lambda: turn_now(b) == (1, True), "the guest's page does not run player 1's throw")
        self.assertEqual(turn_now(a), (1, False))
        wait_for_step(b, "runUpLoop")
        press(b, "j", "k", "j", "k")
        b.get("about:blank")
        # The room gives the game to the creator's page, which goes on with the throw and says so.
        wait_until(lambda: turn_now(a) == (0, True), "the creator's page did not take the game over")
        (told,) = wait_until(lambda: room_events(a, "takeOver"), "the take-over was not told")
        self.assertEqual((told["from"], told["to"]), (1, 0))
        self.assertEqual(room_text(a, "room-notice"), "Paikka 2 putosi pois: paikka 1 jatkaa peliä")
        if os.environ.get("ROOM_SHOTS"):  # a folder for a picture of the page at the take-over
            a.save_screenshot(os.path.join(os.environ["ROOM_SHOTS"], "take-over.png"))
        self.assertEqual(last_seats(a), ["here", "away", "free", "free"])
        (taken,) = wait_until(lambda: events(a, "throw"), "the throw taken over did not end", timeout=30)
        self.assertEqual(taken["player"], 1)
        wait_until(lambda: not a.find_element("id", "room-notice").is_displayed(), "the notice stays", timeout=8)

    def hub(self, hello):
        """A device of the test's own in the room, over a plain WebSocket: its welcome's words."""
        socket = websocket.create_connection(self.board.url.replace("http://", "ws://") + "/api/room", timeout=10)
        self.addCleanup(socket.close)
        socket.send(hello)
        while True:
            words = socket.recv()
            if isinstance(words, str) and words.startswith(("welcome ", "refused ")):
                return words.split(" ")

    def test_a_full_room_is_watched_and_a_room_the_page_cannot_have_is_told(self):
        d = self.browser()
        room = self.hub("create")[1]
        # Seat 1 is free: a link naming it with a secret of its own takes nothing.
        refused = [
            ("#room=" + "0" * 32, "no-room", "Huonetta ei ole"),
            ("#room=ABCDEFGH", "no-room", "Huonetta ei ole"),
            ("#room=%s/1/%s" % (room, "f" * 32), "not-your-seat", "Paikka ei ole tämän laitteen"),
        ]
        for fragment, word, words in refused:
            with self.subTest(fragment=fragment):
                d.get("about:blank")
                d.get(self.board.url + "/" + fragment)
                (end,) = wait_until(lambda: room_events(d, "end"), "the page did not give the room up")
                self.assertEqual(end["lost"], "the room refused: " + word)
                self.assertIn(words, room_text(d, "room-state"))
                # It would be refused again: loaded again, the page plays on its own.
                self.assertEqual(d.execute_script("return location.hash"), "")
        # The other three seats taken: the link watches the room.
        for _ in range(3):
            self.assertEqual(self.hub("seat " + room)[0], "welcome")
        d.get("about:blank")
        watching = open_room_page(d, self.board.url + "/#room=" + room)
        self.assertEqual((watching["seat"], watching["room"]), (-1, room))
        self.assertIn("tämä laite katsoo", room_text(d, "room-me"))
        # A link whose fragment is no room's words plays on its own, and sends nothing.
        d.get("about:blank")
        d.get(self.board.url + "/#room=%3Cb%3E%20create")
        wait_until(lambda: game_started(d), "the page did not play on its own")
        self.assertEqual(events(d, "room"), [])
        self.assertTrue(d.find_element("id", "room-create").is_displayed())

    def test_the_board_gone_is_told(self):
        board = Board(ARGS.board, ["--data", str(self.work / "gone")], ["--page", str(self.page)])
        try:
            d = self.browser()
            d.get(board.url + "/")
            wait_until(lambda: game_started(d), "the game did not start")
            d.find_element("id", "room-create").click()
            wait_until(lambda: room_events(d, "welcome"), "no room opened")
        finally:
            board.process.kill()
            board.process.wait()
        (end,) = wait_until(lambda: room_events(d, "end"), "the page did not notice the room gone")
        self.assertEqual(end["lost"], "the connection to the room was lost")
        self.assertIn("Yhteys huoneeseen katkesi", room_text(d, "room-state"))
        # Loaded again, the page comes back to its seat by the room in its address.
        again = wait_until(lambda: d.find_element("id", "again").is_displayed() and d.find_element("id", "again"),
                           "the page offers no way back")
        self.assertEqual(again.text, "Palaa huoneeseen")
        self.assertTrue(d.execute_script("return location.hash").startswith("#room="))


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--page", "--board-js", "--board", "--runner"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    for name in ("page", "board_js", "board", "runner"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    page_test.ARGS = ARGS
    program = unittest.main(argv=[sys.argv[0], "-v"] + rest, exit=False)
    result = program.result
    if result.wasSuccessful() and result.skipped and len(result.skipped) == result.testsRun:
        print("browser tests SKIPPED: " + result.skipped[0][1])
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The record board in the page, in headless Chromium: the page built with a board's address and served by
that board (vartemaani-board --page, the page and its board one origin) runs under the board's
Content-Security-Policy without a violation, its WebAssembly sent compressed; it lists the board's best
throws, names as plain text, each with "Katso" to watch its replay in the page; back at the main menu after
a competition with a human throw, "Lähetä tulos" sends the page's replay so far, the board lists the throw
the page saw, the runner plays the replay sent to the main menu, "Lopetus" offers the whole game again, and
its "Katso" plays that throw again in the page to the same distance.

usage: board_page_test.py --page FOLDER --board-js SOURCE --board PROGRAM --runner HEADLESS --record FILE"""
import argparse
import os
import pathlib
import shutil
import sys
import tempfile
import unittest
import urllib.parse

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "board"))
import page_test  # noqa: E402
from board_processes import Board, free_port, record_games  # noqa: E402
from page_test import (LAST_GAME, PLAN, at_a_persons_pace, events, last_game, play_in_page, press,  # noqa: E402
                       runner_trace, start_browser, strike, wait_for_step, wait_until)

ARGS = None


class BoardPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="vm-board-page-"))
        page_test.WORK = str(cls.work)
        games = [("Anna", 15, 1), ("<b>Bertta</b>", 17, 2), ("Kalle", 16, 3)]
        cls.replays = record_games(ARGS.runner, ARGS.record, cls.work / "games", games)
        # The page's folder with its board script pointed at the board that serves it, as scripts/board
        # builds and serves it.
        port = free_port()
        url = f"http://127.0.0.1:{port}"
        page = cls.work / "page"
        shutil.copytree(ARGS.page, page)
        source = pathlib.Path(ARGS.board_js).read_text(encoding="utf-8")
        page_test.write_served(page_test.served_path(str(page), "board.js"),
                               source.replace("@VM_BOARD_URL@", url + "/").encode("utf-8"))
        cls.board = Board(ARGS.board, ["--data", str(cls.work / "board")], ["--port", str(port), "--page", str(page)])
        for replay in cls.replays[:2]:
            cls.board.post(replay.read_bytes())
        cls.server = cls.board

    @classmethod
    def tearDownClass(cls):
        cls.board.stop()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.driver = start_browser()
        self.addCleanup(self.driver.quit)

    def board_lines(self):
        return self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#board-list li'), (li) => ({"
            "  text: li.querySelector('span').textContent, watch: li.querySelector('a').href,"
            "  label: li.querySelector('a').textContent, markup: li.querySelectorAll('b').length}))")

    def open_page(self):
        self.driver.get(self.server.url)
        wait_until(lambda: page_test.game_started(self.driver), "the game did not start")

    def test_the_page_runs_under_the_boards_policy_its_webassembly_compressed(self):
        self.open_page()
        violations = [entry["message"] for entry in self.driver.get_log("browser")
                      if "Content Security Policy" in entry["message"] or "Refused to" in entry["message"]]
        self.assertEqual(violations, [], "the page broke its own policy")
        index = self.board.head("/", {"Accept-Encoding": "gzip, br"})
        self.assertIn("script-src 'self'", index.get("Content-Security-Policy", ""))
        self.assertEqual(index.get("Cache-Control"), "no-cache")
        wasm = [name for name in os.listdir(ARGS.page) if name.endswith(".wasm")]
        self.assertTrue(wasm, "the page holds no .wasm")
        for coding in ("br", "gzip"):
            answer = self.board.head("/" + wasm[0], {"Accept-Encoding": coding})
            self.assertEqual(answer.get("Content-Encoding"), coding, answer)
            self.assertEqual(answer.get("Content-Type"), "application/wasm")
            self.assertEqual(answer.get("Vary"), "Accept-Encoding")

    def test_the_board_lists_its_best_throws_as_text_each_with_its_replay_to_watch(self):
        self.open_page()
        expected = self.board.records(10)["records"]
        lines = wait_until(lambda: len(self.board_lines()) == len(expected) and self.board_lines(),
                           "the page did not list the board")
        for line, record in zip(lines, expected):
            self.assertEqual(line["text"].split(" (")[0], "%s %.2f m" % (record["name"], record["distance"]))
            self.assertEqual(line["markup"], 0, "a name became markup: %s" % line)
            self.assertEqual(line["label"], "Katso")
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(line["watch"]).query)
            self.assertEqual(query["replay"], [self.board.url + "/api/replays/" + record["replay"]])
            self.assertTrue(line["watch"].startswith(self.server.url), line["watch"])
        self.assertIn("<b>Bertta</b>", [l["text"].split(" ")[0] for l in lines])
        self.assertFalse(self.driver.find_element("id", "board-submit").is_displayed(),
                         "Lähetä tulos before any game")

    def test_after_a_game_the_player_sends_it_and_the_board_lists_it(self):
        d = self.driver
        self.open_page()
        # A page that keeps its last game's replay sends its own; one that keeps none yet is given one of
        # the runner's in its storage, where the page keeps the last game.
        page_records = d.execute_script("return typeof vmReplayView !== 'undefined'")
        if not page_records:
            d.execute_script("Module.FS.writeFile(arguments[1], new Uint8Array(arguments[0]))",
                             list(self.replays[2].read_bytes()), LAST_GAME)
        name = page_test.NAME if page_records else "Kalle"
        before = self.board.records(10)
        play_in_page(self, d, [move for move in PLAN if move[0] != "snap"], {})
        strike(d, at_a_persons_pace(17, ("a", "s"), "LEFT", "RIGHT"))  # the "V" layout's run-up
        (throw,) = wait_until(lambda: events(d, "throw"), "the throw did not end", timeout=20)
        press(d, "SPACE")
        wait_for_step(d, "runFinalResults")
        self.assertFalse(d.find_element("id", "board-submit").is_displayed(), "offered before the ceremony")
        press(d, "SPACE")
        wait_for_step(d, "runMainMenu", 2)
        # Back at the main menu after the ceremony, the game still running: offered with the replay so far.
        button = wait_until(lambda: d.find_element("id", "board-submit").is_displayed()
                            and d.find_element("id", "board-submit"), "no Lähetä tulos after the ceremony")
        self.assertEqual(events(d, "end"), [], "the game ended")
        self.assertEqual(self.board.records(10), before, "something was sent without the player asking")
        self.assertEqual(button.text, "Lähetä tulos")
        button.click()
        status = wait_until(lambda: d.find_element("id", "board-status").text.startswith("Tulos lähetetty")
                            and d.find_element("id", "board-status").text, "the board did not take the game")
        self.assertIn(name, status)
        self.assertRegex(status, r"sijasi: \d+\.", "the player is not told the throw's place")
        wait_until(lambda: any(name in l["text"] for l in self.board_lines()), "the list does not show the game sent")
        # "Etsi nimellä": the name's own throws, found by the name in capitals (one name, however written).
        d.find_element("id", "board-name").send_keys(name.upper())
        d.find_element("id", "board-find").click()
        own = wait_until(lambda: d.find_element("id", "board-found").text, "the name's throws were not found")
        self.assertIn(name, own)
        self.assertIn("sija", d.find_element("id", "board-found-status").text)
        listed = [r for r in self.board.records(10)["throws"] if r["name"] == name]
        self.assertEqual(len(listed), 1, listed)
        if not page_records:
            return
        # The runner plays the replay sent to its end, the main menu after the ceremony, with the same throw.
        played = runner_trace(last_game(d), self.work)
        steps = [e["name"] for e in played if e.get("event") == "step"]
        self.assertEqual((steps[-1], steps.count("runFinalResults")), ("runMainMenu", 1), steps)
        thrown = [(e["name"], round(e["distance"], 2)) for e in played if e.get("event") == "throw"]
        self.assertEqual(thrown, [(throw["name"], round(throw["distance"], 2))])
        # "Lopetus" still offers the whole game, which holds the same throw: the board knows it already. The
        # player clicks the picture to give the game the keys back from the name's field.
        d.find_element("id", "stage").click()
        press(d, "DOWN", "DOWN", "DOWN", "DOWN", "SPACE")
        wait_until(lambda: events(d, "end"), "Lopetus did not end the game")
        button = wait_until(lambda: d.find_element("id", "board-submit").is_displayed()
                            and d.find_element("id", "board-submit"), "no Lähetä tulos after Lopetus")
        button.click()
        again = wait_until(lambda: "kopio" in d.find_element("id", "board-status").text
                           and d.find_element("id", "board-status").text, "the whole game's throw was not the one sent")
        self.assertIn(name, again)
        # The page's own game: the board found the throw the page saw, and its "Katso" plays that throw again
        # in the page, fetched from the board, to the same distance.
        self.assertAlmostEqual(listed[0]["distance"], throw["distance"], places=2)
        watch = [l["watch"] for l in self.board_lines() if l["text"].startswith(name + " ")]
        self.assertEqual(len(watch), 1, self.board_lines())
        d.get(watch[0])
        wait_until(lambda: page_test.game_started(d) or events(d, "watching"), "the replay did not load")
        wait_until(lambda: events(d, "watching"), "the page is not watching the board's replay")
        (again,) = wait_until(lambda: events(d, "throw"), "the watched replay threw nothing", timeout=30)
        self.assertEqual((again["name"], again["distance"]), (throw["name"], throw["distance"]))


    def test_a_refused_game_is_told_in_finnish(self):
        d = self.driver
        self.open_page()
        damaged = bytearray(self.replays[0].read_bytes())
        damaged[len(damaged) // 2] ^= 0x10
        d.execute_script("Module.FS.writeFile(arguments[1], new Uint8Array(arguments[0])); vmBoard.offer()",
                         list(damaged), LAST_GAME)
        button = wait_until(lambda: d.find_element("id", "board-submit").is_displayed()
                            and d.find_element("id", "board-submit"), "no Lähetä tulos")
        button.click()
        status = wait_until(lambda: d.find_element("id", "board-status").text.startswith("Lista ei")
                            and d.find_element("id", "board-status").text, "the refusal was not told")
        self.assertIn("Tiedosto ei ole tämän pelin uusinta", status)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--page", "--board-js", "--board", "--runner", "--record"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    for name in ("page", "board_js", "board", "runner", "record"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    page_test.ARGS = ARGS
    program = unittest.main(argv=[sys.argv[0], "-v"] + rest, exit=False)
    result = program.result
    if result.wasSuccessful() and result.skipped and len(result.skipped) == result.testsRun:
        print("browser tests SKIPPED: " + result.skipped[0][1])
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()

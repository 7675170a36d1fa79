#!/usr/bin/python3
"""The game's page without a keyboard, in headless Chromium through ChromeDriver: a new player's game on a
phone's touch screen alone in Chromium's mobile emulation (touches sent by DevTools' Input.dispatchTouchEvent:
the settings with a name typed into the page's name field with ä and ö, a human run-up of two alternating
thumbs, the throw that sets a record, the record found after a reload, the canvas against the headless
runner's pictures, no scroll, zoom or selection), the controls' places in portrait and landscape, a game
controller through a stand-in for navigator.getGamepads, and keys of one's own set in the page's panel.

Usage: controls_test.py --page DIR --runner VARTEMAANI_HEADLESS [--record vm.enk] [unittest options]
It shares page_test.py's server, browser and picture helpers; where Chromium cannot start, every test is
skipped with the reason."""

import argparse
import os
import shutil
import sys
import tempfile
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_test as pt  # noqa: E402

PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
PHONE_LANDSCAPE = dict(PHONE, width=844, height=390)


def emulate_phone(driver, metrics=PHONE):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})


def touch(driver, kind, points):
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})


def control(driver, name):
    """The centre and size of the shown control that types the key `name` (CSS pixels), or None."""
    return driver.execute_script(
        "const b = Array.from(document.querySelectorAll('button.control'))"
        "  .find((b) => b.dataset.key === arguments[0] && b.offsetParent !== null);"
        "if (!b) return null; const r = b.getBoundingClientRect();"
        "return {x: r.x + r.width / 2, y: r.y + r.height / 2, width: r.width, height: r.height};", name)


def shown_controls(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('button.control')).filter((b) => b.offsetParent !== null)"
        "  .map((b) => b.dataset.key)")


def shown_labels(driver):
    """The shown controls' words, as a player reads them."""
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('button.control')).filter((b) => b.offsetParent !== null)"
        "  .map((b) => b.querySelector('.label').textContent)")


def tap(driver, name, pause=0.08):
    """A finger on the control named `name`, lifted at once, as soon as the control shows."""
    where = pt.wait_until(lambda: control(driver, name), "no control %s shows (shown: %s)" % (name, shown_controls(driver)))
    touch(driver, "touchStart", [{"x": where["x"], "y": where["y"], "id": 1}])
    touch(driver, "touchEnd", [])
    time.sleep(pause)


def page_still(driver):
    """The page neither scrolled, zoomed nor selected anything."""
    return driver.execute_script(
        "return {scrollX: scrollX, scrollY: scrollY, scale: visualViewport.scale, selected: String(getSelection())}")


# The run-up of the "V" layout on two thumbs, played as a player watching the athlete plays it: the left
# thumb on "a", the right one on "s", each landing while the other is still down, 20 presses a second in
# all (10 for each thumb; a loaded machine's round trips to the browser let some 15 through); the angle ("LEFT") once the athlete has run 25 pixels, the throw ("RIGHT") some
# 30 pixels before the throwing line at 150 (a quarter of a second at the end's speed, for the time the
# picture takes to read). This gives some 78 to 100 m, past the delivered 74.12 m.
STEP_SECONDS = 1 / 20
ANGLE_AT, THROW_AT = 30, 118

# The athlete's x on the field: the middle of its head's pixels (colour 12) in row 280 of the 640 x 480
# picture, read from that row of the canvas (a mode pixel's colour stands unblended inside it); 0 before
# the athlete shows. One row, not the whole picture, so that reading it leaves the thumbs their pace.
ATHLETE_X = """
const screen = document.getElementById('screen');
const y = Math.floor(280.5 * screen.height / 480);
const row = screen.getContext('2d').getImageData(0, y, screen.width, 1).data;
let sum = 0, n = 0;
for (let x = 0; x < screen.width; ++x)
  if (row[4 * x] === 255 && row[4 * x + 1] === 85 && row[4 * x + 2] === 85) { sum += x; ++n; }
return n ? (sum / n + 0.5) * 640 / screen.width : 0;
"""


def athlete_x(driver):
    return driver.execute_script(ATHLETE_X)


def run_up_on_two_thumbs(driver):
    a, s, angle, throw = (pt.wait_until(lambda n=n: control(driver, n), "no run-up control " + n)
                          for n in ("a", "s", "LEFT", "RIGHT"))
    thumbs = [{"x": a["x"], "y": a["y"], "id": 1}, {"x": s["x"], "y": s["y"], "id": 2}]
    angle_started, left_down = False, False
    start = time.monotonic()
    for i in range(80):
        time.sleep(max(0.0, start + i * STEP_SECONDS - time.monotonic()))
        if i % 2 == 0:
            touch(driver, "touchStart", [thumbs[0]])
            left_down = True
        else:
            # The right thumb lands while the left one is still down; then both let go.
            touch(driver, "touchStart", [thumbs[0], thumbs[1]] if left_down else [thumbs[1]])
            touch(driver, "touchEnd", [])
            left_down = False
        x = athlete_x(driver)
        if not angle_started and x >= ANGLE_AT or angle_started and x >= THROW_AT:
            if left_down:
                touch(driver, "touchEnd", [])
                left_down = False
            where = throw if angle_started else angle
            touch(driver, "touchStart", [{"x": where["x"], "y": where["y"], "id": 3}])
            touch(driver, "touchEnd", [])
            if angle_started:
                return i + 1
            angle_started = True
    raise AssertionError("the athlete never came near the throwing line")


def play_on_touch(test, driver, plan, pictures):
    for move in plan:
        if move[0] == "key":
            tap(driver, move[1])
        elif move[0] == "type":
            field = pt.wait_until(lambda: driver.execute_script(
                "const f = document.getElementById('name-entry'); return f.offsetParent !== null && f"),
                "the name field did not show")
            test.assertEqual(driver.switch_to.active_element, field, "the name field has no focus")
            driver.execute_cdp_cmd("Input.insertText", {"text": move[1]})
        elif move[0] == "idle":
            time.sleep(0.4)
        else:
            pt.wait_for_picture(test, driver, pictures[move[1]], move[1])


# A stand-in for the Gamepad API: one pad of the standard layout whose buttons and stick the test sets.
FAKE_GAMEPADS = """
window.vmTestPad = {index: 0, id: "test pad", connected: true, mapping: "standard", axes: [0, 0, 0, 0],
                    buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
window.vmTestPads = [];  // connected by the test
navigator.getGamepads = () => window.vmTestPads;
"""

# The standard layout's buttons.
PAD_A, PAD_B, PAD_X, PAD_Y, PAD_LB, PAD_RB, PAD_BACK, PAD_START = 0, 1, 2, 3, 4, 5, 8, 9
PAD_UP, PAD_DOWN, PAD_LEFT = 12, 13, 14


def pad_press(driver, button, hold=0.07):
    driver.execute_script("vmTestPad.buttons[arguments[0]].pressed = true", button)
    time.sleep(hold)
    driver.execute_script("vmTestPad.buttons[arguments[0]].pressed = false", button)
    time.sleep(hold)


def after_steps(steps, each):
    """The single-precision sum of `steps` additions of `each`, as the game adds them."""
    import numpy
    v = numpy.float32(0)
    for _ in range(steps):
        v = numpy.float32(float(v) + each)
    return float(v)


class ControlsTest(unittest.TestCase):
    def setUp(self):
        self.driver = pt.start_browser()
        self.addCleanup(self.driver.quit)

    def test_a_new_player_plays_on_a_touch_screen_alone_and_finds_the_record_after_a_reload(self):
        d = self.driver
        directory = pt.run_runner(pt.runner_script(pt.PLAN), pt.delivered_record())
        pictures = {name: pt.runner_picture(directory, name + ".png") for name in ("menu", "competition")}
        emulate_phone(d)
        pt.open_page(d)
        self.assertEqual(shown_controls(d), ["SPACE"], "the warning screen takes SPACE")
        self.assertEqual(shown_labels(d), ["Jatka"], "the warning's button says what it does")
        play_on_touch(self, d, pt.PLAN, pictures)

        # Every control the run-up shows is a target of 44 CSS pixels at least.
        for name in ("a", "s", "LEFT", "RIGHT"):
            where = pt.wait_until(lambda: control(d, name), "no run-up control " + name)
            self.assertGreaterEqual(min(where["width"], where["height"]), 44, (name, where))
        presses = run_up_on_two_thumbs(d)
        (throw,) = pt.wait_until(lambda: pt.events(d, "throw"), "the throw did not end", timeout=20)
        self.assertEqual(throw["name"], pt.NAME)
        self.assertFalse(throw["slow"], "the page did not keep the game's pace: %s" % throw)
        self.assertFalse(throw["overrun"], throw)
        print("\ntouch run-up: %d presses, %d frames, speed %.2f, angle %.2f, %.2f m" %
              (presses, throw["runFrames"], throw["runSpeed"], throw["releaseAngle"], throw["distance"]))
        self.assertEqual(throw["runSpeed"], after_steps(presses, 0.06), "a press was lost or counted twice")
        self.assertGreater(throw["distance"], 74.12, throw)
        (record,) = pt.wait_until(lambda: pt.events(d, "record"), "the record was not saved")
        self.assertEqual((record["holder"], record["stored"]), (pt.NAME, True))

        tap(d, "SPACE")
        pt.wait_for_step(d, "runFinalResults")
        tap(d, "SPACE")
        pt.wait_for_step(d, "runMainMenu", 2)
        self.assertEqual(page_still(d), {"scrollX": 0, "scrollY": 0, "scale": 1, "selected": ""})

        pt.wait_for_reload(d, d.refresh)
        record_file = pt.stored_record(d)
        self.assertTrue(record_file.startswith(b'"\x8eij\x94 J\x84n\x94",'), record_file)
        tap(d, "SPACE")
        pt.wait_for_picture(self, d, pt.menu_picture(record_file), "menu after the reload")
        # "Lopetus": the panel opens by itself with "Pelaa uudelleen".
        for name in ("DOWN", "DOWN", "DOWN", "DOWN", "SPACE"):
            tap(d, name)
        pt.wait_until(lambda: pt.events(d, "end"), "Lopetus did not end the game")
        pt.wait_until(lambda: d.find_element("id", "again").is_displayed(), "no play-again control at the end")

    def test_an_english_player_reads_every_button_in_english_and_throws_by_touch_alone(self):
        d = self.driver
        emulate_phone(d)
        d.get(pt.SERVER.url + "?lang=en")
        pt.wait_until(lambda: pt.game_started(d), "the game did not start")
        self.assertEqual(d.execute_script("return document.documentElement.lang"), "en")
        self.assertEqual(d.find_element("id", "touch-fullscreen").text, "Full screen")
        steps = [
            # (what the screen shows, the buttons' words then, the key tapped)
            ("warning", ["Go on"], "SPACE"),
            ("menu", ["Down", "Choose"], "DOWN"),
            ("menu", ["Up", "Down", "Choose"], "SPACE"),
            ("settings", ["Up", "Down", "Fewer", "More"], "LEFT"),
            ("settings", ["Up", "Down", "Fewer", "More"], "LEFT"),
            ("settings", ["Up", "Down", "Fewer", "More"], "LEFT"),
            ("settings", ["Up", "Down", "Fewer", "More"], "DOWN"),
            ("settings", ["Up", "Down", "Choose"], "DOWN"),
            ("settings", ["Up", "Down", "Choose"], "SPACE"),
        ]
        for what, words, key in steps:
            pt.wait_until(lambda: shown_labels(d) == words, "%s: the buttons say %s, not %s" % (what, shown_labels(d), words))
            tap(d, key)
        pt.wait_until(lambda: shown_labels(d) == ["Done"], "the name entry offers %s" % shown_labels(d))
        d.execute_cdp_cmd("Input.insertText", {"text": "Ann"})
        tap(d, "ENTER")
        pt.wait_until(lambda: shown_labels(d) == ["Computer", "Human"], "the first question offers %s" % shown_labels(d))
        tap(d, "h")
        pt.wait_until(lambda: shown_labels(d) == ["Left", "Right"], "the hand question offers %s" % shown_labels(d))
        tap(d, "l")
        for key in ("UP", "SPACE"):  # "Back", then "Start the game"
            pt.wait_until(lambda: control(d, key), "no %s after the questions (%s)" % (key, shown_labels(d)))
            tap(d, key)
        pt.wait_until(lambda: "MAIN MENU" in d.find_element("id", "screen-text").get_attribute("textContent") or
                      d.execute_script("return vmControls.prompt().kind") == "runup", "the screen is not in English")
        tap(d, "SPACE")
        # The run-up: the two step buttons say "Run", that they go in turn, and which key each is.
        pt.wait_until(lambda: shown_labels(d) == ["Angle", "Run", "Throw", "Run"], "the run-up offers %s" % shown_labels(d))
        hints = d.execute_script("return Array.from(document.querySelectorAll('button.control[data-meaning=step]'), "
                                 "(b) => b.dataset.hint + ' ' + b.querySelector('.key').textContent)")
        self.assertEqual(hints, ["in turn a", "in turn s"])
        run_up_on_two_thumbs(d)
        (throw,) = pt.wait_until(lambda: pt.events(d, "throw"), "the throw did not end", timeout=20)
        self.assertEqual((throw["name"], throw["control"]), ("Ann", 1))
        self.assertGreater(throw["distance"], 0, throw)
        pt.wait_until(lambda: shown_labels(d) == ["Go on"], "the result offers %s" % shown_labels(d))
        d.save_screenshot(os.path.join(pt.WORK, "english-result.png"))

    def test_the_controls_stand_beside_the_picture_in_landscape_and_under_it_in_portrait(self):
        d = self.driver
        emulate_phone(d)
        pt.open_page(d)
        tap(d, "SPACE")
        pt.wait_for_step(d, "runMainMenu")
        for metrics, layout in ((PHONE_LANDSCAPE, "beside"), (PHONE, "under")):
            with self.subTest(layout=layout):
                d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
                # Placed by the host for the picture's area as the page now lays it out.
                def settled():
                    placed, g = pt.events(d, "placed"), pt.page_geometry(d)
                    return (placed and abs(placed[-1]["areaWidth"] - g["area"][2]) < 1 and
                            abs(placed[-1]["areaHeight"] - g["area"][3]) < 1 and g["area"][2] < metrics["width"] + 1 and
                            d.execute_script("return innerWidth") == metrics["width"] and control(d, "DOWN"))
                pt.wait_until(settled, "the picture was not placed for the %s layout" % layout)
                g = pt.page_geometry(d)
                x, y, w, h = g["canvas"]
                # On the first item only Down and Choose do something: no Up, no ENTER.
                self.assertEqual(shown_controls(d), ["DOWN", "SPACE"])
                self.assertEqual(shown_labels(d), ["Alas", "Valitse"])
                boxes = [control(d, n) for n in ("DOWN", "SPACE")]
                for b in boxes:
                    self.assertGreaterEqual(min(b["width"], b["height"]), 44, b)
                    inside = x <= b["x"] <= x + w and y <= b["y"] <= y + h
                    self.assertFalse(inside, "a control stands on the picture: %s in %s" % (b, g))
                    if layout == "under":
                        self.assertGreater(b["y"], y + h, b)
                    else:
                        self.assertTrue(b["x"] < x or b["x"] > x + w, b)
                # The picture takes the whole width in portrait and the whole height in landscape.
                if layout == "under":
                    self.assertGreater(w, metrics["width"] - 20, g)
                else:
                    self.assertGreater(h, metrics["height"] - 20, g)
                # The panel is folded behind "?", which shows it.
                self.assertFalse(d.find_element("id", "info").is_displayed())
        help_button = d.find_element("css selector", "button[aria-label='?']")
        where = help_button.rect
        touch(d, "touchStart", [{"x": where["x"] + where["width"] / 2, "y": where["y"] + where["height"] / 2, "id": 1}])
        touch(d, "touchEnd", [])
        pt.wait_until(lambda: d.find_element("id", "info").is_displayed(), "the panel did not show")
        # "Koko näyttö" takes the picture with its controls to full screen.
        where = d.find_element("id", "touch-fullscreen").rect
        touch(d, "touchStart", [{"x": where["x"] + where["width"] / 2, "y": where["y"] + where["height"] / 2, "id": 1}])
        touch(d, "touchEnd", [])
        pt.wait_until(lambda: d.execute_script("return document.fullscreenElement && document.fullscreenElement.id") == "play",
                      "the picture and its controls did not go to full screen")

    def test_a_game_controller_alone_sets_up_a_human_and_plays_a_run_up_and_its_poll_stops_when_it_goes(self):
        d = self.driver
        d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FAKE_GAMEPADS})
        pt.open_page(d)
        self.assertFalse(d.execute_script("return vmControls.polling()"), "a poll runs with no pad connected")
        d.execute_script("vmTestPads = [vmTestPad]; dispatchEvent(new Event('gamepadconnected'))")
        pt.wait_until(lambda: d.execute_script("return vmControls.polling()"), "the pad is not read")
        pad_press(d, PAD_A)  # past the warning
        pt.wait_for_step(d, "runMainMenu")
        # The stick down and up again: the menu's cursor back on "Aloita peli".
        for axis in (1, -1):
            d.execute_script("vmTestPad.axes[1] = arguments[0]", axis)
            time.sleep(0.1)
            d.execute_script("vmTestPad.axes[1] = 0")
            time.sleep(0.1)
        # "Aseta pelaajat": one player, named by Start alone, a human ("i" is B) of the "V" layout (A).
        for button in (PAD_DOWN, PAD_A, PAD_LEFT, PAD_LEFT, PAD_LEFT, PAD_DOWN, PAD_DOWN, PAD_A, PAD_START):
            pad_press(d, button)
        asked = "const p = vmControls.prompt(); return p.kind === 'question' && p.text"
        pt.wait_until(lambda: d.execute_script(asked) == "Kone vai ihmispelaaja?",
                      "the settings did not ask the first question")
        # The line beside the picture says which button answers what.
        pt.wait_until(lambda: "A Kone" in d.find_element("id", "pad-help").text and
                      "B Ihminen" in d.find_element("id", "pad-help").text, "the controller's line does not show")
        pad_press(d, PAD_B)
        pt.wait_until(lambda: d.execute_script(asked) == "Valitse kätisyytesi.",
                      "the settings did not ask for the hand")
        pad_press(d, PAD_A)
        pt.wait_until(lambda: d.execute_script("return vmControls.prompt().kind") == "menu",
                      "the settings did not take the hand")
        for button in (PAD_UP, PAD_A, PAD_A):  # "Takaisin", "Aloita peli"
            pad_press(d, button)
        pt.wait_for_step(d, "runUpLoop")
        # The "V" layout: the shoulder buttons step (a and s), X starts the angle (Left), Y throws (Right).
        for i in range(16):
            pad_press(d, PAD_LB if i % 2 == 0 else PAD_RB)
        pad_press(d, PAD_X)
        time.sleep(0.3)
        pad_press(d, PAD_Y)
        (throw,) = pt.wait_until(lambda: pt.events(d, "throw"), "the throw did not end", timeout=20)
        self.assertEqual((throw["player"], throw["control"], throw["name"]), (1, 1, ""))
        self.assertEqual(throw["runSpeed"], after_steps(16, 0.06), throw)
        self.assertGreater(throw["releaseAngle"], 0, throw)
        self.assertFalse(throw["overrun"], throw)
        d.execute_script("vmTestPads = []")
        pt.wait_until(lambda: not d.execute_script("return vmControls.polling()"), "the poll goes on with no pad")

    def test_keys_of_ones_own_set_in_the_panel_are_kept_and_typed(self):
        d = self.driver
        d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FAKE_GAMEPADS})
        pt.open_page(d)
        d.find_element("css selector", "#keys-panel summary").click()
        text = d.find_element("id", "keys-text")
        text.send_keys("q = SPACE\nthis is no binding\npad:back = SPACE\n")
        d.find_element("id", "keys-save").click()
        self.assertEqual(d.find_element("id", "keys-problems").text, "rivi 2: ei muotoa NÄPPÄIN = KOHDE")
        # Kept in the page's storage: a reload finds them and they apply.
        pt.wait_for_reload(d, d.refresh)
        self.assertIn("q = SPACE", d.find_element("id", "keys-text").get_attribute("value"))
        d.find_element("id", "screen").click()
        ActionChains(d).send_keys("q").perform()
        pt.wait_for_step(d, "runMainMenu")
        # The controller's Back button does what it was given: SPACE on "Aloita peli".
        d.execute_script("vmTestPads = [vmTestPad]; dispatchEvent(new Event('gamepadconnected'))")
        pad_press(d, PAD_BACK)
        pt.wait_for_step(d, "showCompetitionScreen")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, help="the folder of the page's static files")
    parser.add_argument("--runner", required=True, help="vartemaani-headless")
    parser.add_argument("--record", default=os.path.join(os.path.dirname(__file__), "../../../data/vm.enk"))
    args, rest = parser.parse_known_args()
    args.page, args.runner, args.record = map(os.path.abspath, (args.page, args.runner, args.record))
    args.web_script = None
    pt.ARGS = args
    pt.WORK = tempfile.mkdtemp(prefix="vm-controls-test-")
    pt.SERVER = pt.PageServer(args.page)
    program = unittest.main(argv=[sys.argv[0], "-v"] + rest, exit=False)
    pt.SERVER.close()
    result = program.result
    ok = result.wasSuccessful()
    if ok and result.skipped and len(result.skipped) == result.testsRun:
        print("browser tests SKIPPED: " + result.skipped[0][1])
    if ok:
        shutil.rmtree(pt.WORK, ignore_errors=True)
    else:
        print("pictures and profiles of the failed run are kept in " + pt.WORK)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""The page in the two browser engines besides Chromium: WebKit (Debian's WebKitGTK MiniBrowser through
WebKitWebDriver and Selenium, under an Xvfb of the test's own) and Firefox ESR (over its WebDriver BiDi, from
puppeteer-core in tools/browser-audit). In each, once: the warning screen and the main menu equal the
headless runner's pictures, a whole game by keys (a new player's settings with a typed name, a throw that
beats the record, the ceremony, "Lopetus"), the record kept after a reload, a whole game by touch on the
page's controls, and the page offline after one visit where the engine has service workers. An engine
that cannot start here is skipped, saying why.

Usage: engines_test.py --page DIR --runner VARTEMAANI_HEADLESS [--record vm.enk] [unittest options]"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_test as pt  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
BRIDGE = os.path.join(HERE, "../../../tools/browser-audit/firefox_bridge.mjs")
MINIBROWSER = ["/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser", "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser"]


# --- Two engines behind one small driver: open a page, run a script in it, press keys ---

class WebKit:
    """WebKitGTK's MiniBrowser through its WebDriver, in an X server of its own."""

    name = "WebKit"
    KEYS = None  # Selenium's key names, filled in at start

    def __init__(self, work):
        warnings.simplefilter("ignore", DeprecationWarning)  # Debian's Selenium warns of its own WebKit class
        from selenium import webdriver
        from selenium.common.exceptions import WebDriverException
        from selenium.webdriver.common.keys import Keys
        from selenium.webdriver.webkitgtk.options import Options
        driver = shutil.which("WebKitWebDriver")
        browser = next((b for b in MINIBROWSER if os.path.exists(b)), None)
        xvfb = shutil.which("Xvfb")
        if not driver or not browser or not xvfb:
            raise unittest.SkipTest("WebKit cannot start here: WebKitWebDriver, MiniBrowser or Xvfb is missing")
        self.keys = {"SPACE": Keys.SPACE, "ENTER": Keys.ENTER, "ESC": Keys.ESCAPE, "UP": Keys.ARROW_UP,
                     "DOWN": Keys.ARROW_DOWN, "LEFT": Keys.ARROW_LEFT, "RIGHT": Keys.ARROW_RIGHT}
        # An X server of its own: it names its display on the descriptor given, once it takes clients.
        read, write = os.pipe()
        self.x = subprocess.Popen([xvfb, "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                  pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            display = f.readline().strip()
        if not display:
            self.x.kill()
            raise unittest.SkipTest("WebKit cannot start here: Xvfb did not start")
        os.environ["DISPLAY"] = ":" + display
        options = Options()
        options.binary_location = browser
        options.add_argument("--automation")
        options.add_argument("--geometry=1280x900")
        try:
            self.d = webdriver.WebKitGTK(executable_path=driver, options=options)
        except WebDriverException as e:
            self.x.kill()
            raise unittest.SkipTest("WebKit cannot start here: " + e.msg.splitlines()[0])
        self.d.set_script_timeout(30)

    def get(self, url):
        self.d.get(url)

    def js(self, body, *args):
        return self.d.execute_script(body, *args)

    def press(self, names):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.d).send_keys(*[self.keys.get(n, n) for n in names]).perform()

    def type(self, text):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.d).send_keys(text).perform()

    def quit(self):
        try:
            self.d.quit()
        finally:
            self.x.terminate()
            self.x.wait(timeout=10)


class Firefox:
    """Firefox ESR over WebDriver BiDi, through tools/browser-audit's bridge."""

    name = "Firefox"
    KEYS = {"SPACE": " ", "ENTER": "Enter", "ESC": "Escape", "UP": "ArrowUp", "DOWN": "ArrowDown",
            "LEFT": "ArrowLeft", "RIGHT": "ArrowRight"}

    def __init__(self, work):
        firefox = os.environ.get("VM_FIREFOX") or shutil.which("firefox-esr") or shutil.which("firefox")
        node = shutil.which("node")
        modules = os.path.join(os.path.dirname(BRIDGE), "node_modules", "puppeteer-core")
        if not firefox or not node or not os.path.isdir(modules):
            raise unittest.SkipTest("Firefox cannot start here: firefox-esr, node or puppeteer-core "
                                    "(scripts/install-deps --tests --web) is missing")
        profile = tempfile.mkdtemp(prefix="firefox-", dir=work)
        self.p = subprocess.Popen([node, BRIDGE, firefox, profile], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        first = self.p.stdout.readline()
        answer = json.loads(first) if first else {"error": "the bridge ended"}
        if "error" in answer:
            self.p.kill()
            raise unittest.SkipTest("Firefox cannot start here: " + answer["error"])

    def call(self, **command):
        self.p.stdin.write(json.dumps(command) + "\n")
        self.p.stdin.flush()
        line = self.p.stdout.readline()
        if not line:
            raise AssertionError("the Firefox bridge ended")
        answer = json.loads(line)
        if "error" in answer:
            raise AssertionError("Firefox: " + answer["error"])
        return answer["ok"]

    def get(self, url):
        self.call(op="goto", url=url)

    def js(self, body, *args):
        return self.call(op="eval", body=body, args=list(args))

    def press(self, names):
        self.call(op="keys", keys=[self.KEYS.get(n, n) for n in names])

    def type(self, text):
        self.call(op="text", text=text)

    def quit(self):
        try:
            self.p.stdin.write(json.dumps({"op": "quit"}) + "\n")
            self.p.stdin.close()
        except OSError:
            pass
        try:
            self.p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()
        self.p.stdout.close()


# --- The game, played the same way in each engine ---

def started(b):
    return b.js("return typeof vmPage === 'object' && typeof vmOldPage === 'undefined' &&"
                " vmPage.events.some((e) => e.event === 'step')")


def steps(b):
    return b.js("return vmPage.events.filter((e) => e.event === 'step').map((e) => e.name)")


def events(b, kind):
    return b.js("return vmPage.events.filter((e) => e.event === arguments[0])", kind)


def wait_for_step(b, name, count=1, timeout=20):
    pt.wait_until(lambda: steps(b).count(name) >= count, "%s: the game never entered %s" % (b.name, name), timeout)


def canvas_picture(b):
    import base64
    import io
    from PIL import Image
    url = b.js("return vmPage.pictureAddress()")
    return Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))).convert("RGB")


def wait_for_picture(test, b, picture, what, timeout=15):
    deadline = time.monotonic() + timeout
    while True:
        canvas = canvas_picture(b)
        if pt.same_picture(picture, canvas):
            return
        if time.monotonic() > deadline:
            stem = os.path.join(pt.WORK, "%s-%s" % (b.name, what.replace(" ", "-")))
            canvas.save(stem + "-canvas.png")
            picture.save(stem + "-runner.png")
            test.fail("%s: the canvas at %s is not the runner's picture: see %s-*.png" % (b.name, what, stem))
        time.sleep(0.1)


def reload(b):
    b.js("window.vmOldPage = true; location.reload()")
    pt.wait_until(lambda: started(b), "%s: the game did not start again" % b.name)


def play_by_keys(test, b, plan, pictures):
    for move in plan:
        if move[0] == "key":
            b.press([move[1]])
            time.sleep(0.06)
        elif move[0] == "type":
            for ch in move[1]:
                b.type(ch)
                time.sleep(0.06)
        elif move[0] == "idle":
            time.sleep(0.4)
        else:
            wait_for_picture(test, b, pictures[move[1]], move[1])


TOUCH = """
const b = Array.from(document.querySelectorAll('button.control'))
  .find((b) => b.dataset.key === arguments[0] && b.offsetParent !== null);
if (!b) return false;
const r = b.getBoundingClientRect();
const at = {bubbles: true, cancelable: true, pointerType: 'touch', isPrimary: true, pointerId: 7,
            clientX: r.x + r.width / 2, clientY: r.y + r.height / 2};
b.dispatchEvent(new PointerEvent('pointerdown', at));
b.dispatchEvent(new PointerEvent('pointerup', at));
return true;
"""


def tap(b, name):
    """A finger on the page's control that types `name`, once it shows."""
    pt.wait_until(lambda: b.js(TOUCH, name), "%s: no control %s shows" % (b.name, name))
    time.sleep(0.08)


def play_by_touch(test, b, plan, pictures):
    for move in plan:
        if move[0] == "key":
            tap(b, move[1])
        elif move[0] == "type":
            pt.wait_until(lambda: b.js("const f = document.getElementById('name-entry');"
                                       "return f.offsetParent !== null && document.activeElement === f"),
                          "%s: the name field did not show with the focus" % b.name)
            b.js("const f = document.getElementById('name-entry'); f.value = arguments[0];"
                 "f.dispatchEvent(new Event('input', {bubbles: true}))", move[1])
        elif move[0] == "idle":
            time.sleep(0.4)
        else:
            wait_for_picture(test, b, pictures[move[1]], move[1])


TOUCH_ALL = """
for (const name of arguments[0]) {
  const b = Array.from(document.querySelectorAll('button.control'))
    .find((b) => b.dataset.key === name && b.offsetParent !== null);
  if (!b) return name;
  const at = {bubbles: true, cancelable: true, pointerType: 'touch', isPrimary: true, pointerId: 7};
  b.dispatchEvent(new PointerEvent('pointerdown', at));
  b.dispatchEvent(new PointerEvent('pointerup', at));
}
return '';
"""


def throw_by(press_group):
    """The "V" layout's run-up of the Chromium tests, whose keys go in groups that keep the game's keyboard
    queue neither empty nor overflowing: the angle at once, 50 steps, the throw."""
    start = time.monotonic()
    for n, group in enumerate(pt.RUN_UP_GROUPS):
        time.sleep(max(0.0, start + n * pt.GROUP_SECONDS - time.monotonic()))
        press_group(group)


def tap_all(b, names):
    missing = b.js(TOUCH_ALL, names)
    if missing:
        raise AssertionError("%s: no control %s shows in the run-up" % (b.name, missing))


ENGINES = {"webkit": WebKit, "firefox": Firefox}


class EngineGame:
    """One engine's run: set by the subclass below."""

    engine = None

    def setUp(self):
        self.b = self.engine(pt.WORK)
        self.addCleanup(self.b.quit)

    def test_pictures_a_game_by_keys_and_by_touch_the_record_kept_and_offline(self):
        b = self.b
        directory = pt.run_runner("snap warning.png\n" + pt.runner_script(pt.PLAN), pt.delivered_record())
        pictures = {name: pt.runner_picture(directory, name + ".png") for name in ("warning", "menu", "competition")}
        server = pt.served(self, pt.page_copy())
        b.get(server.url)
        pt.wait_until(lambda: started(b), "%s: the game did not start" % b.name)
        wait_for_picture(self, b, pictures["warning"], "warning")
        b.js("document.getElementById('screen').focus()")

        # A whole game by keys: one new player, one round, a throw past the record, the ceremony, "Lopetus".
        play_by_keys(self, b, pt.PLAN, pictures)
        wait_for_step(b, "runUpLoop")
        throw_by(b.press)
        (throw,) = pt.wait_until(lambda: events(b, "throw"), "%s: the throw did not end" % b.name, timeout=25)
        self.assertEqual(throw["name"], pt.NAME)
        self.assertGreater(throw["distance"], 74.12, throw)
        print("\n%s: the throw by keys %.2f m" % (b.name, throw["distance"]))
        try:
            (record,) = pt.wait_until(lambda: events(b, "record"), "the record was not saved", timeout=40)
        except AssertionError:
            raise AssertionError("%s: the record was not saved; the steps %s, the page's notice %r" % (
                b.name, steps(b)[-6:], b.js("return document.getElementById('notice').textContent")))
        self.assertTrue(record["stored"], record)
        wait_for_step(b, "finishThrow")
        time.sleep(0.3)
        for key, step in (("SPACE", "runFinalResults"), ("SPACE", "runMainMenu")):
            b.press([key])
            wait_for_step(b, step, 2 if step == "runMainMenu" else 1)
        b.press(["DOWN", "DOWN", "DOWN", "DOWN", "SPACE"])
        pt.wait_until(lambda: events(b, "end"), "%s: Lopetus did not end the game" % b.name)

        # The record after a reload: the runner's menu with the record file the page stored.
        reload(b)
        stored = bytes(b.js("return Array.from(Module.FS.readFile('/record/vm.enk'))"))
        self.assertTrue(stored.startswith(b'"\x8eij\x94 J\x84n\x94",'), stored)
        b.js("document.getElementById('screen').focus()")
        b.press(["SPACE"])
        wait_for_picture(self, b, pt.menu_picture(stored), "menu after the reload")

        # A whole game by touch on the page's controls, from the warning screen on, with the same record.
        reload(b)
        touch_directory = pt.run_runner(pt.runner_script(pt.PLAN), stored)
        touch_pictures = {n: pt.runner_picture(touch_directory, n + ".png") for n in ("menu", "competition")}
        b.js("document.dispatchEvent(new PointerEvent('pointerdown', {pointerType: 'touch', bubbles: true}))")
        pt.wait_until(lambda: b.js("return document.body.classList.contains('touch')"),
                      "%s: the first touch did not bring the touch controls" % b.name)
        play_by_touch(self, b, pt.PLAN, touch_pictures)
        wait_for_step(b, "runUpLoop")
        pt.wait_until(lambda: b.js("return document.body.dataset.controls === 'runup'"),
                      "%s: no run-up controls" % b.name)
        throw_by(lambda group: tap_all(b, group))
        (touch_throw,) = pt.wait_until(lambda: events(b, "throw"), "%s: the touch throw did not end" % b.name,
                                       timeout=25)
        self.assertGreater(touch_throw["distance"], 0, touch_throw)
        print("%s: the throw by touch %.2f m" % (b.name, touch_throw["distance"]))
        wait_for_step(b, "finishThrow")
        time.sleep(0.3)
        tap(b, "SPACE")
        wait_for_step(b, "runFinalResults")
        tap(b, "SPACE")
        wait_for_step(b, "runMainMenu", 2)
        for key in ("DOWN", "DOWN", "DOWN", "DOWN", "SPACE"):
            tap(b, key)
        pt.wait_until(lambda: events(b, "end"), "%s: Lopetus by touch did not end the game" % b.name)

        # Offline after one visit, where the engine keeps service workers.
        if not b.js("return 'serviceWorker' in navigator"):
            print("\n%s: no service workers here, the offline start is not tried" % b.name)
            return
        pt.wait_until(lambda: b.js("return navigator.serviceWorker.controller !== null"),
                      "%s: no service worker took the page" % b.name, timeout=30)
        server.close()
        reload(b)
        b.js("document.getElementById('screen').focus()")
        b.press(["SPACE"])
        wait_for_step(b, "runMainMenu")
        print("%s: started offline after one visit" % b.name)


class WebKitTest(EngineGame, unittest.TestCase):
    engine = WebKit


class FirefoxTest(EngineGame, unittest.TestCase):
    engine = Firefox


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, help="the folder of the page's static files")
    parser.add_argument("--runner", required=True, help="vartemaani-headless")
    parser.add_argument("--record", default=os.path.join(HERE, "../../../data/vm.enk"))
    args, rest = parser.parse_known_args()
    args.page, args.runner, args.record = map(os.path.abspath, (args.page, args.runner, args.record))
    args.web_script = args.compare_page = None
    pt.ARGS = args
    pt.WORK = tempfile.mkdtemp(prefix="vm-engines-test-")
    program = unittest.main(argv=[sys.argv[0], "-v"] + rest, exit=False)
    result = program.result
    for test, reason in result.skipped:
        print("SKIPPED %s: %s" % (test.id().split(".")[-2], reason))
    ok = result.wasSuccessful()
    if ok:
        shutil.rmtree(pt.WORK, ignore_errors=True)
    else:
        print("pictures and profiles of the failed run are kept in " + pt.WORK)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()

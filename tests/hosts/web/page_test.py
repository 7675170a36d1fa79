#!/usr/bin/python3
"""The game's page in headless Chromium, driven with real key events through ChromeDriver: a new player's
game (settings with a name typed with ä and ö, a human throw that sets a record, the ceremony, "Lopetus"),
the canvas against the headless runner's pictures of the same moments, the record still there after a
reload, the record file's failures explained under the picture and the reset control, a hidden tab that
stops the game's clock, the page taking no file from outside its own folder, the picture's place and
sharpness in tabs of several sizes and pixel densities, scripts/web serving the page on a port, each way the
page can fail to start named on it, the page offline after one visit and taking a new build, Tab out of the
picture and the menu's text for screen readers, and the processor time of the renderer while the main menu
waits and of the renderer and the GPU process during a throw (printed; --compare-page measures another
build's page beside it).

Usage: page_test.py --page DIR --runner VARTEMAANI_HEADLESS [--record vm.enk] [--web-script scripts/web]
       [--compare-page DIR] [unittest options]
Chromium and ChromeDriver are found on the PATH, or named by VM_CHROMIUM and VM_CHROMEDRIVER. Where
Chromium cannot start, every test is skipped with the reason."""

import argparse
import base64
import functools
import gzip
import http.server
import io
import json
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request

import numpy
from PIL import Image, ImageChops
from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

TICK = 65536 / 1193180  # seconds of one PC timer tick
ARGS = None  # the command line: --page, --runner, --record
WORK = None  # a directory of this run's own

# --- The page's files on a static server of the test's own ---


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tools"))
import serve_page  # noqa: E402  the page's own server: compressed forms, cache headers


class PageServer:
    """Serves the page's folder under /game/ on the loopback by the page's serving rules and notes every
    path asked for, with the bytes of each answer's body."""

    PREFIX = "/game/"

    def __init__(self, folder, port=0, slow_wasm=False):
        """slow_wasm: the WebAssembly file sent in small pieces over about a second, as a slow line would."""
        self.requests = []
        self.sent = []  # (path, bytes of the body sent)
        server = self

        class Handler(serve_page.PageHandler):
            page_dir = os.path.abspath(folder)
            prefix = PageServer.PREFIX
            etags = {}

            def answer(self, send_body):
                server.requests.append(self.path)
                self.body_bytes = 0
                super().answer(send_body)
                server.sent.append((self.path, self.body_bytes))

            def send_file(self, source):
                slow = slow_wasm and self.path.endswith(".wasm")
                while piece := source.read(8192 if slow else 1 << 16):
                    self.wfile.write(piece)
                    self.body_bytes += len(piece)
                    if slow:
                        self.wfile.flush()
                        time.sleep(0.03)

        self.httpd = serve_page.PageServer(("127.0.0.1", port), Handler)
        self.url = "http://127.0.0.1:%d%s" % (self.httpd.server_address[1], self.PREFIX)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None


SERVER = None


def served_name(folder, name):
    """The name a file of the page has in the built folder: with its contents' hash (page.1a2b3c4d5e6f.js)
    or, for index.html and the service worker, its own."""
    stem, ext = os.path.splitext(name)
    directory, base = os.path.split(stem)
    if os.path.exists(os.path.join(folder, name)):
        return name
    found = [f for f in os.listdir(os.path.join(folder, directory or "."))
             if f.startswith(base + ".") and f.endswith(ext) and
             all(c in "0123456789abcdef" for c in f[len(base) + 1:-len(ext)]) and len(f) > len(base + ext) + 8]
    if len(found) != 1:
        raise AssertionError("the page's folder has no one file for %s: %s" % (name, found))
    return os.path.join(directory, found[0]) if directory else found[0]


def served_path(folder, name):
    return os.path.join(folder, served_name(folder, name))


def write_served(path, data):
    """Writes a file of a page's copy; its compressed forms, now out of date, go."""
    with open(path, "wb") as f:
        f.write(data)
    for suffix in (".gz", ".br"):
        if os.path.exists(path + suffix):
            os.remove(path + suffix)


def page_copy(change=None):
    """A copy of the page's folder of the test's own, changed by change(folder) if given."""
    folder = tempfile.mkdtemp(prefix="page-", dir=WORK)
    shutil.copytree(ARGS.page, folder, dirs_exist_ok=True)
    if change:
        change(folder)
    return folder


def served(test, folder, port=0, slow_wasm=False):
    """A PageServer of the folder for the rest of the test."""
    server = PageServer(folder, port, slow_wasm)
    test.addCleanup(server.close)
    return server

# --- Chromium ---


def find_program(variable, name):
    return os.environ.get(variable) or shutil.which(name) or ""


def start_browser(scripts=True, profile=None):
    """A fresh Chromium with a profile of its own (or the folder `profile`, a browser started again), or
    SkipTest when Chromium cannot start here; scripts False turns JavaScript off for every page."""
    chromium = find_program("VM_CHROMIUM", "chromium")
    driver_path = find_program("VM_CHROMEDRIVER", "chromedriver")
    if not chromium or not driver_path:
        raise unittest.SkipTest("Chromium cannot start here: chromium or chromedriver is not installed")
    # ChromeDriver and Chromium find each other by the name localhost, which /etc/hosts gives (a bare root
    # made by debootstrap has none).
    try:
        socket.getaddrinfo("localhost", None)
    except OSError:
        raise unittest.SkipTest("Chromium cannot start here: the name localhost is not found (no /etc/hosts)")
    profile = profile or tempfile.mkdtemp(prefix="profile-", dir=WORK)
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
             "--window-size=1320,1200"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    for flag in flags:
        options.add_argument(flag)
    if not scripts:
        options.add_experimental_option("prefs", {"profile.managed_default_content_settings.javascript": 2})
    # every request the browser sends, and what the page's console says (a policy's refusals among it)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    try:
        driver = webdriver.Chrome(service=Service(driver_path), options=options)
    except WebDriverException as e:
        raise unittest.SkipTest("Chromium cannot start here: " + e.msg.splitlines()[0])
    driver.vm_profile = profile
    return driver


def game_started(driver):
    return driver.execute_script(
        "return typeof vmPage === 'object' && typeof vmOldPage === 'undefined' && vmPage.events.some((e) => e.event === 'step')")


def requested_urls(driver, page):
    """The address of every request sent for the page at address `page` (its own address included) since
    the last call, from the browser's DevTools log; data URLs, which load nothing, left out, and so are the
    requests of the browser's own pages (the new tab page before the first address)."""
    urls = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] != "Network.requestWillBeSent":
            continue
        params = message["params"]
        url = params["request"]["url"]
        if params.get("documentURL", "").startswith(page) and not url.startswith("data:"):
            urls.append(url)
    return urls


def open_page(driver):
    driver.get(SERVER.url)
    wait_until(lambda: game_started(driver), "the game did not start")


def wait_for_reload(driver, reload):
    """Marks the page, has it reloaded (a click, say) and waits until the new page's game has started."""
    driver.execute_script("window.vmOldPage = true")
    reload()
    wait_until(lambda: game_started(driver), "the game did not start again")


def wait_until(condition, what, timeout=15):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(what)
        time.sleep(0.05)


def events(driver, kind=None):
    log = driver.execute_script("return vmPage.events")
    return [e for e in log if kind is None or e["event"] == kind]


def steps(driver):
    return [e["name"] for e in events(driver, "step")]


def wait_for_step(driver, name, count=1, timeout=15):
    wait_until(lambda: steps(driver).count(name) >= count, "the game never entered %s" % name, timeout)


def explanation(driver, kind):
    """The Finnish and English texts under the picture once they explain `kind` of trouble."""
    box = wait_until(lambda: driver.execute_script(
        "const b = document.getElementById('explanation');"
        "return !b.hidden && b.dataset.kind === arguments[0] &&"
        "       [b.querySelector('[lang=fi]').textContent, b.querySelector('[lang=en]').textContent];", kind),
        "no explanation of the kind " + kind)
    return box


def status_line(driver):
    """The status line over the picture's place: shown, its failure's name and its text."""
    return driver.execute_script(
        "const s = document.getElementById('status');"
        "return [!s.hidden, s.dataset.failure || '', s.textContent];")


def stored_record(driver):
    return bytes(driver.execute_script("return Array.from(Module.FS.readFile('/record/vm.enk'))"))


LAST_GAME = "/record/last-game.vmr"  # the page's last game's replay, which it offers to send


def last_game(driver):
    """The page's last game's replay file."""
    return bytes(driver.execute_script("return Array.from(Module.FS.readFile(arguments[0]))", LAST_GAME))


def runner_trace(replay, folder):
    """The events the runner (--runner) traces playing the replay file's bytes, written into folder."""
    replay_file, trace = pathlib.Path(folder) / "played.vmr", pathlib.Path(folder) / "played.trace"
    replay_file.write_bytes(replay)
    subprocess.run([ARGS.runner, "--replay", str(replay_file), "--trace", str(trace)], check=True,
                   stdout=subprocess.DEVNULL)
    return [json.loads(line) for line in trace.read_text(encoding="utf-8").splitlines()]


def store_record(driver, data):
    """Puts a record file into the browser's storage, as if the game had saved it."""
    driver.execute_async_script(
        "const done = arguments[1]; Module.FS.writeFile('/record/vm.enk', new Uint8Array(arguments[0]));"
        "Module.FS.syncfs(false, (e) => done(!e));", list(data))


# --- Keys ---

SELENIUM_KEYS = {"SPACE": Keys.SPACE, "ENTER": Keys.ENTER, "ESC": Keys.ESCAPE, "UP": Keys.ARROW_UP,
                 "DOWN": Keys.ARROW_DOWN, "LEFT": Keys.ARROW_LEFT, "RIGHT": Keys.ARROW_RIGHT}


def press(driver, *names, pause=0.06):
    """Each key pressed as a player presses it, given a moment to reach the game."""
    for name in names:
        ActionChains(driver).send_keys(SELENIUM_KEYS.get(name, name)).perform()
        time.sleep(pause)


def at_a_persons_pace(steps, step_keys, angle=None, throw=None, hold=0.17):
    """A throw's keys, each with the moment to strike it, as a person strikes them: `steps` pairs of the
    run-up's two step keys every 62 ms (some 16 keys a second), then, when an angle key is given, the angle
    and `hold` seconds later the throw."""
    start = time.monotonic()
    keys = [(key, start + n * 0.062) for n, key in enumerate(list(step_keys) * steps)]
    if angle:
        at = start + len(keys) * 0.062
        keys += [(angle, at), (throw, at + hold)]
    return keys


def strike(driver, keys):
    """Each key of at_a_persons_pace's list at its moment."""
    for key, at in keys:
        time.sleep(max(0.0, at - time.monotonic()))
        press(driver, key, pause=0)


def type_text(driver, text, pause=0.06):
    for ch in text:
        ActionChains(driver).send_keys(ch).perform()
        time.sleep(pause)


# --- Pictures ---


def canvas_picture(driver):
    """The picture the page shows, one pixel for each of the mode's, read back from the canvas's renderer."""
    url = driver.execute_script("return vmPage.pictureAddress()")
    return Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))).convert("RGB")


def enlarged(picture, canvas):
    """The runner's picture enlarged to the canvas by whole factors, one block of pixels for each pixel;
    None when the canvas is no whole multiple of it."""
    (cw, ch), (pw, ph) = canvas.size, picture.size
    if cw % pw or ch % ph:
        return None
    return picture.resize((cw, ch), Image.NEAREST)


def same_picture(picture, canvas):
    expected = enlarged(picture, canvas)
    return expected is not None and ImageChops.difference(expected, canvas).getbbox() is None


def wait_for_picture(test, driver, picture, what, timeout=10):
    """Waits until the canvas shows the picture; on failure both pictures are kept for a look."""
    deadline = time.monotonic() + timeout
    while True:
        canvas = canvas_picture(driver)
        if same_picture(picture, canvas):
            return canvas
        if time.monotonic() > deadline:
            stem = os.path.join(WORK, what.replace(" ", "-"))
            canvas.save(stem + "-canvas.png")
            picture.save(stem + "-runner.png")
            test.fail("the canvas at %s is not the runner's picture (%dx%d against %dx%d): see %s-*.png" %
                      (what, canvas.width, canvas.height, picture.width, picture.height, stem))
        time.sleep(0.1)


def run_runner(script, record, **options):
    """Runs the headless runner on a script in a directory of its own holding the record file; returns the
    directory (the script's relative snap files are written there)."""
    directory = tempfile.mkdtemp(prefix="runner-", dir=WORK)
    with open(os.path.join(directory, "vm.enk"), "wb") as f:
        f.write(record)
    script_file = os.path.join(directory, "script")
    with open(script_file, "w", encoding="utf-8") as f:
        f.write(script)
    command = [ARGS.runner, "--dir", directory]
    for name, value in options.items():
        command += ["--" + name.replace("_", "-"), str(value)]
    result = subprocess.run(command + [script_file], cwd=directory, capture_output=True, text=True)
    if result.returncode not in (0, 62):
        raise AssertionError("the runner failed: " + result.stderr)
    return directory


def runner_picture(directory, name):
    return Image.open(os.path.join(directory, name)).convert("RGB")


@functools.lru_cache(maxsize=None)
def delivered_record():
    with open(ARGS.record, "rb") as f:
        return f.read()


def menu_picture(record):
    """The runner's picture of the main menu, right after the warning screen, for a record file."""
    directory = run_runner("key SPACE\nsnap menu.png\nidle 1\n", record)
    return runner_picture(directory, "menu.png")


def placement(driver):
    """The canvas's pixels, its size on the page and the size of the picture's area (CSS pixels)."""
    return driver.execute_script(
        "const c = document.getElementById('screen'), a = document.getElementById('stage').getBoundingClientRect();"
        "return {width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight,"
        "        areaWidth: a.width, areaHeight: a.height, ratio: devicePixelRatio};")


def page_geometry(driver):
    """The canvas's and the picture area's rectangles on the page (CSS pixels) and the device pixel ratio."""
    return driver.execute_script(
        "const r = (id) => { const b = document.getElementById(id).getBoundingClientRect();"
        "                    return [b.x, b.y, b.width, b.height]; };"
        "return {canvas: r('screen'), area: r('stage'), ratio: devicePixelRatio};")


def screenshot(driver):
    """What the tab shows, in device pixels."""
    return Image.open(io.BytesIO(driver.get_screenshot_as_png())).convert("RGB")


def footprints(count, size):
    """For each of `count` device pixels showing `size` mode pixels, the first and last mode pixel under it
    or under its neighbours on either side: the mode pixels a smooth scaling may blend into it."""
    p = numpy.arange(count)
    first = numpy.floor((p - 1) * size / count).clip(0, size - 1).astype(int)
    last = (numpy.ceil((p + 2) * size / count) - 1).clip(0, size - 1).astype(int)
    return first, last


def blend_bounds(picture, width, height):
    """The least and greatest value of each colour the mode pixels near each device pixel have, for the
    picture shown width x height device pixels large."""
    source = numpy.asarray(picture, dtype=numpy.int16)
    bounds = []
    for reduce in (numpy.min, numpy.max):
        first, last = footprints(width, picture.width)
        columns = numpy.minimum(first[:, None] + numpy.arange((last - first).max() + 1), last[:, None])
        across = reduce(source[:, columns, :], axis=2)
        first, last = footprints(height, picture.height)
        rows = numpy.minimum(first[:, None] + numpy.arange((last - first).max() + 1), last[:, None])
        bounds.append(reduce(across[rows, :, :], axis=1))
    return bounds


def sharpness(shot, rect, picture):
    """How the picture stands in a screenshot at rect (x, y, width, height in device pixels): the device
    pixels inside a mode pixel (its neighbours on both sides within it too), how many of them differ from
    it, and how many pixels at the edges between mode pixels are no blend of the mode pixels there. Even,
    sharp pixels have each mode pixel's colour all through it and a blend only right at its edges; a
    picture smoothed, moved or of uneven blocks has other colours inside."""
    x, y, width, height = rect
    shown = numpy.asarray(shot, dtype=numpy.int16)[y:y + height, x:x + width, :]
    least, greatest = blend_bounds(picture, width, height)
    inside = (least == greatest).all(axis=2)
    wrong = ((shown < least - 2) | (shown > greatest + 2)).any(axis=2)
    return int(inside.sum()), int((wrong & inside).sum()), int((wrong & ~inside).sum())


# --- The renderer's processor time ---


def browser_processes(driver):
    """The descendants of the driver's ChromeDriver (the browser and its children) with their command
    lines, which Chromium rewrites for its children (blanks for NULs)."""
    parents, commands = {}, {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                parents[pid] = f.read().rsplit(")", 1)[1].split()[1]
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                commands[pid] = f.read()
        except OSError:
            continue
    family = {str(driver.service.process.pid)}
    grown = True
    while grown:
        children = {pid for pid, parent in parents.items() if parent in family} - family
        family |= children
        grown = bool(children)
    return {pid: commands.get(pid, b"") for pid in family}


def thread_cpu_seconds(pids):
    """The processor time each thread of the processes has used so far, by process and thread: the
    scheduler's nanoseconds where the system keeps them, else the clock ticks of user and system time."""
    seconds = {}
    for pid in pids:
        try:
            threads = os.listdir("/proc/%s/task" % pid)
        except OSError:
            continue  # ended meanwhile
        for tid in threads:
            task = "/proc/%s/task/%s/" % (pid, tid)
            try:
                with open(task + "schedstat") as f:
                    seconds[pid, tid] = int(f.read().split()[0]) / 1e9
                continue
            except (OSError, ValueError, IndexError):
                pass
            try:
                with open(task + "stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                seconds[pid, tid] = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime, stime
            except OSError:
                pass
    return seconds


def cpu_while(pids, action):
    """The processor time each process uses while action() runs, counted as cpu_used counts it, and the
    seconds it ran."""
    before = thread_cpu_seconds(pids)
    start = time.monotonic()
    action()
    elapsed = time.monotonic() - start
    used = dict.fromkeys(pids, 0.0)
    for (pid, tid), now in thread_cpu_seconds(pids).items():
        used[pid] += now - before.get((pid, tid), 0.0)
    return used, elapsed


def cpu_used(pids, seconds):
    """The processor time each process uses in the next `seconds`: what its threads used meanwhile, the
    whole time of a thread started meanwhile (a thread or a process that ends meanwhile is not counted)."""
    before = thread_cpu_seconds(pids)
    time.sleep(seconds)
    used = dict.fromkeys(pids, 0.0)
    for (pid, tid), now in thread_cpu_seconds(pids).items():
        used[pid] += now - before.get((pid, tid), 0.0)
    return used


# --- The scripted game: one plan of keys, played by the runner and in the page alike ---

NAME = "Äijö Jänö"
PLAN = [
    ("key", "SPACE"),                                     # past the warning screen
    ("snap", "menu"),
    ("key", "DOWN"), ("key", "SPACE"),                    # "Aseta pelaajat"
    ("key", "LEFT"), ("key", "LEFT"), ("key", "LEFT"),    # one player
    ("key", "DOWN"), ("key", "DOWN"), ("key", "SPACE"),   # the first player's name
    ("type", NAME), ("key", "ENTER"),
    ("idle",), ("key", "i"), ("key", "v"),                # a human with the "V" layout
    ("key", "UP"), ("key", "SPACE"),                      # "Takaisin"
    ("key", "DOWN"), ("key", "DOWN"), ("key", "LEFT"), ("key", "LEFT"),  # one round
    ("key", "UP"), ("key", "UP"), ("key", "SPACE"),       # "Aloita peli"
    ("idle",),
    ("snap", "competition"),
]


def runner_script(plan):
    lines = []
    for move in plan:
        if move[0] == "key":
            lines.append("key " + move[1])
        elif move[0] == "type":
            lines.append("type " + move[1])
        elif move[0] == "idle":
            lines.append("idle 1")
        else:
            lines.append("snap %s.png" % move[1])
    return "\n".join(lines + ["idle 1"]) + "\n"


def play_in_page(test, driver, plan, pictures):
    for move in plan:
        if move[0] == "key":
            press(driver, move[1])
        elif move[0] == "type":
            type_text(driver, move[1])
        elif move[0] == "idle":
            time.sleep(0.4)  # the screen polls and finds nothing, as the runner's "idle 1" has it
        else:
            wait_for_picture(test, driver, pictures[move[1]], move[1])


# The "V" layout's run-up: the angle started at once, 50 alternating steps (3 pixels a frame at the end)
# and the throw right behind them: about 116 m when every frame reads a key. The keys go in groups of 12,
# each a little before the frames (one key each, 12 frames in 0.247 s) have read the group before, so that
# the keyboard queue (15 keys) neither runs dry nor overflows; late groups only leave frames without a
# key, and the run-up has room for some 20 of them before the throwing line.
STEPS = ["a", "s"] * 25
RUN_UP_GROUPS = [["LEFT"] + STEPS[:11], STEPS[11:23], STEPS[23:35], STEPS[35:47], STEPS[47:] + ["RIGHT"]]
GROUP_SECONDS = 0.235


def throw_in_page(driver, groups=RUN_UP_GROUPS):
    start = time.monotonic()
    for n, group in enumerate(groups):
        time.sleep(max(0.0, start + n * GROUP_SECONDS - time.monotonic()))
        ActionChains(driver).send_keys(*[SELENIUM_KEYS.get(k, k) for k in group]).perform()


# The same throw in the "O" layout of the default players: the angle with A, the run-up J and K, the throw S.
O_STEPS = ["j", "k"] * 25
O_RUN_UP_GROUPS = [["a"] + O_STEPS[:11], O_STEPS[11:23], O_STEPS[23:35], O_STEPS[35:47], O_STEPS[47:] + ["s"]]


def throw_cpu(url):
    """The first two players' throws of a competition of the default players in the page at `url`, each from
    its first key to its distance: for each, the throw's report and the share of one core that the renderer
    processes, the GPU process and the whole browser used meanwhile. The first throw also pays for the
    browser compiling the game's busiest code anew (in the renderer's worker threads); the second shows
    what every throw after it costs."""
    d = start_browser()
    try:
        d.get(url)
        wait_until(lambda: game_started(d), "the game did not start")
        press(d, "SPACE")
        wait_for_step(d, "runMainMenu")
        press(d, "SPACE")  # "Aloita peli"
        figures = []
        for player in (1, 2):
            wait_for_step(d, "runUpLoop", player)
            time.sleep(0.5)
            family = browser_processes(d)
            def throw():
                throw_in_page(d, O_RUN_UP_GROUPS)
                # Looked for inside the page, rather than asked for through the driver again and again.
                d.set_script_timeout(20)
                d.execute_async_script(
                    "const count = arguments[0], done = arguments[1];"
                    "const look = setInterval(() => {"
                    "  if (vmPage.events.filter((e) => e.event === 'throw').length >= count) {"
                    "    clearInterval(look); done(); } }, 100);", player)
            used, elapsed = cpu_while(family, throw)
            def share(kind):
                return sum(used[pid] for pid, command in family.items() if kind in command) / elapsed
            figures.append((events(d, "throw")[player - 1], share(b"--type=renderer"), share(b"--type=gpu-process"),
                            sum(used.values()) / elapsed))
            wait_for_step(d, "finishThrow", player)
            time.sleep(0.5)  # the distance shown, the game waits for SPACE
            press(d, "SPACE")  # the turn passes on
        return figures
    finally:
        d.quit()


def setUpModule():
    global SERVER, COMPARE_SERVER
    SERVER = PageServer(ARGS.page)
    if ARGS.compare_page:
        COMPARE_SERVER = PageServer(ARGS.compare_page)


def tearDownModule():
    SERVER.close()
    if COMPARE_SERVER:
        COMPARE_SERVER.close()


COMPARE_SERVER = None


class PageTest(unittest.TestCase):
    def setUp(self):
        self.driver = start_browser()
        self.addCleanup(self.driver.quit)

    def test_a_new_player_plays_a_game_and_finds_the_record_after_a_reload(self):
        d = self.driver
        directory = run_runner(runner_script(PLAN), delivered_record())
        pictures = {name: runner_picture(directory, name + ".png") for name in ("menu", "competition")}
        open_page(d)
        self.assertEqual(d.switch_to.active_element.get_attribute("id"), "screen", "the canvas has the focus")
        play_in_page(self, d, PLAN, pictures)

        # A human throw that beats the delivered record (74.12 m) on a machine that kept the pace.
        throw_in_page(d)
        (throw,) = wait_until(lambda: events(d, "throw"), "the throw did not end", timeout=20)
        self.assertEqual(throw["name"], NAME)
        self.assertFalse(throw["slow"], "the page did not keep the game's pace: %s" % throw)
        self.assertFalse(throw["overrun"], throw)
        self.assertGreater(throw["distance"], 74.12, throw)
        (record,) = wait_until(lambda: events(d, "record"), "the record was not saved")
        self.assertEqual((record["holder"], record["distance"], record["stored"]), (NAME, throw["distance"], True))
        # A record of the player's own: the browser was asked to keep the page's storage.
        wait_until(lambda: events(d, "persist"), "the page did not ask the browser to keep its storage")

        # The pace of the 18.2 Hz clock: 8 run-up frames per 3 ticks, 3 flight frames per tick.
        times = {e["name"]: e["time"] / 1000 for e in events(d, "step")}
        run_up_ticks = (times["flightLoop"] - times["runUpLoop"]) / TICK
        flight_ticks = (times["finishThrow"] - times["flightLoop"]) / TICK
        print("\nrun-up: %d frames in %.1f ticks (%.2f per 3 ticks), flight: %d frames in %.1f ticks (%.2f per tick)" %
              (throw["runFrames"], run_up_ticks, 3 * throw["runFrames"] / run_up_ticks, throw["flightFrames"],
               flight_ticks, throw["flightFrames"] / flight_ticks))
        # A tick's worth of frames may fall either side of each end of the measured times, and a busy
        # machine may wake the page a tick late now and then; a wait that overslept every time would
        # lose a third of the frames or more.
        paces = ((throw["runFrames"], run_up_ticks * 8 / 3), (throw["flightFrames"], flight_ticks * 3))
        for frames, expected in paces:
            self.assertLessEqual(abs(frames - expected), 6 + 0.05 * expected)

        # SPACE: the one-round competition is over, the ceremony; SPACE back to the menu, and "Lopetus".
        press(d, "SPACE")
        wait_for_step(d, "runFinalResults")
        press(d, "SPACE")
        wait_for_step(d, "runMainMenu", 2)
        press(d, "DOWN", "DOWN", "DOWN", "DOWN", "SPACE")
        wait_until(lambda: events(d, "end"), "Lopetus did not end the game")
        self.assertEqual(events(d, "end")[0]["exitStatus"], 0)
        self.assertTrue(d.find_element("id", "again").is_displayed(), "no play-again control at the end")

        # The record is in the browser's storage: after a reload the main menu shows it as the runner
        # shows it with that record file.
        wait_for_reload(d, d.find_element("id", "again").click)
        wait_until(lambda: events(d, "persist"), "the page did not ask again to keep the storage of a record")
        record_file = stored_record(d)
        self.assertTrue(record_file.startswith(b'"\x8eij\x94 J\x84n\x94",'), record_file)
        press(d, "SPACE")
        wait_for_picture(self, d, menu_picture(record_file), "menu after the reload")

    def test_a_cut_short_record_file_stops_the_game_with_its_error_line_on_the_canvas(self):
        d = self.driver
        cut_short = b'"Ukko Heittonen",74.12'
        open_page(d)
        store_record(d, cut_short)
        wait_for_reload(d, d.refresh)
        wait_until(lambda: events(d, "end"), "the game did not stop")
        self.assertEqual(events(d, "end")[0]["exitStatus"], 62)
        directory = run_runner("", cut_short, snap_end="end.png")
        wait_for_picture(self, d, runner_picture(directory, "end.png"), "error line")
        self.assertTrue(d.find_element("id", "again").is_displayed())
        # Under the picture, in Finnish and in English: what happened, to which file, and what to do.
        finnish, english = explanation(d, "reading")
        for text in (finnish, english):
            self.assertIn("62", text)
            self.assertIn("vm.enk", text)
            self.assertIn("Palauta ennätys", text)
        self.assertIn("loppuu kesken", finnish)
        self.assertIn("ends too early", english)

    def test_a_tampered_record_file_shows_the_warning_and_the_reset_brings_back_the_delivered_one(self):
        d = self.driver
        open_page(d)
        store_record(d, b'"Ukko Heittonen",99.99,23,1311\r\n')
        wait_for_reload(d, d.refresh)
        wait_for_step(d, "runTamperWarning")
        # The warning streams on the canvas: its picture changes from tick to tick.
        first = canvas_picture(d)
        wait_until(lambda: ImageChops.difference(first, canvas_picture(d)).getbbox() is not None,
                   "the tamper warning does not stream")
        finnish, english = explanation(d, "tampered")
        self.assertIn("muutettu käsin", finnish)
        self.assertIn("edited by hand", english)
        for text in (finnish, english):
            self.assertIn("vm.enk", text)
            self.assertIn("Palauta ennätys", text)
        # "Palauta ennätys", confirmed: the delivered record, and the game starts with it.
        def reset():
            d.find_element("id", "reset").click()
            d.switch_to.alert.accept()
        wait_for_reload(d, reset)
        self.assertEqual(stored_record(d), delivered_record())
        press(d, "SPACE")
        wait_for_picture(self, d, menu_picture(delivered_record()), "menu after the reset")

    def test_a_hidden_tab_stops_the_clock_and_the_page_takes_no_file_from_elsewhere(self):
        d = self.driver
        open_page(d)
        first = d.current_window_handle
        press(d, "SPACE")
        wait_for_step(d, "runMainMenu")
        before = d.execute_script("return vmPage.pausedSeconds()")
        d.switch_to.new_window("tab")
        time.sleep(1.0)
        d.close()
        d.switch_to.window(first)
        paused = d.execute_script("return vmPage.pausedSeconds()") - before
        self.assertGreater(paused, 0.8, "the hidden tab's time reached the game's clock")
        self.assertLess(paused, 3.0)
        press(d, "DOWN", "DOWN", "DOWN", "SPACE")  # "Ohjeet": the game goes on where it was
        wait_for_step(d, "runInstructionsScreen")

        # Every request the browser sent went to the page's own folder, and every one reached it.
        requested = requested_urls(d, SERVER.url)
        for url in requested:
            self.assertTrue(url.startswith(SERVER.url), url)
        self.assertIn(SERVER.url + served_name(ARGS.page, "vartemaani.wasm"), requested)
        self.assertIn(SERVER.url + served_name(ARGS.page, "vm.enk"), requested)
        for path in SERVER.requests:
            self.assertTrue(path.startswith(PageServer.PREFIX), path)
        resources = d.execute_script("return performance.getEntriesByType('resource').map((r) => r.name)")
        for name in resources + [d.current_url]:
            self.assertTrue(name.startswith(SERVER.url), name)

    def test_scripts_web_serves_the_page_on_the_port_it_is_given_and_names_its_address(self):
        if not ARGS.web_script:
            self.skipTest("no --web-script given")
        with socket.socket() as s:  # a port free right now
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        server = subprocess.Popen([ARGS.web_script, "--port", str(port)], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True, start_new_session=True)
        printed = []
        reader = threading.Thread(target=lambda: printed.extend(server.stdout), daemon=True)
        reader.start()
        def stop():
            server.terminate()
            server.wait(timeout=10)
            reader.join(timeout=10)
            server.stdout.close()
        self.addCleanup(stop)
        address = "http://127.0.0.1:%d/" % port
        # The script builds the page first (an up-to-date build is quick), then serves: the port is what
        # tells that it serves, and the line saying so is out by then.
        def listening():
            if server.poll() is not None:
                raise AssertionError("scripts/web ended: " + "".join(printed))
            with socket.socket() as s:
                return s.connect_ex(("127.0.0.1", port)) == 0
        wait_until(listening, "scripts/web never listened on its port", timeout=600)
        line = "Serving the game on %s (Ctrl+C stops)\n" % address
        wait_until(lambda: line in printed, "scripts/web did not say where it serves: " + "".join(printed), timeout=10)
        d = self.driver
        d.get(address)
        wait_until(lambda: game_started(d), "the game did not start from scripts/web's address")
        press(d, "SPACE")
        wait_for_step(d, "runMainMenu")
        requested = requested_urls(d, address)
        self.assertIn(address + served_name(ARGS.page, "vartemaani.wasm"), requested)
        for url in requested:
            self.assertTrue(url.startswith(address), url)

    def test_the_game_has_the_focus_and_its_keys_never_move_the_page(self):
        d = self.driver
        open_page(d)
        d.execute_script("window.vmOldPage = true; window.vmKeys = [];"
                         "addEventListener('keydown', (e) => vmKeys.push([e.key, e.defaultPrevented]));")
        # The warning screen reads only SPACE and ESC: these keys reach it and change nothing else.
        keys = [Keys.ARROW_DOWN, Keys.ARROW_UP, Keys.PAGE_DOWN, Keys.END, Keys.BACKSPACE] + \
               [getattr(Keys, "F%d" % n) for n in range(1, 11)]
        for key in keys:
            ActionChains(d).send_keys(key).perform()
        press(d, "SPACE")
        wait_for_step(d, "runMainMenu")
        pressed = d.execute_script("return vmKeys")
        self.assertEqual(len(pressed), len(keys) + 1)
        for key, prevented in pressed:
            self.assertTrue(prevented, "the browser kept " + key)
        self.assertTrue(d.execute_script("return window.vmOldPage === true && scrollX === 0 && scrollY === 0"),
                        "the page moved or reloaded")
        self.assertEqual(d.switch_to.active_element.get_attribute("id"), "screen")

        # The picture follows the tab's size.
        before = placement(d)
        self.assertPlaced(before)
        d.set_window_size(1000, 700)
        wait_until(lambda: placement(d) != before, "the picture kept its place in a smaller tab")
        self.assertPlaced(placement(d))

        # A click on the panel takes the focus away, a click on the picture brings it back.
        d.find_element("css selector", "#info h2").click()
        self.assertNotEqual(d.switch_to.active_element.get_attribute("id"), "screen")
        d.find_element("id", "stage").click()
        self.assertEqual(d.switch_to.active_element.get_attribute("id"), "screen")

        # F11, the button and a double click switch the picture's area to full screen and back.
        def full_screen():
            return d.execute_script("return document.fullscreenElement && document.fullscreenElement.id")
        ActionChains(d).send_keys(Keys.F11).perform()
        wait_until(lambda: full_screen() == "stage", "F11 did not switch to full screen")
        ActionChains(d).send_keys(Keys.F11).perform()
        wait_until(lambda: full_screen() is None, "F11 did not switch back")
        d.find_element("id", "fullscreen").click()
        wait_until(lambda: full_screen() == "stage", "the button did not switch to full screen")
        self.assertEqual(d.switch_to.active_element.get_attribute("id"), "screen")
        ActionChains(d).double_click(d.find_element("id", "stage")).perform()
        wait_until(lambda: full_screen() is None, "a double click did not switch back")

    def assertPlaced(self, p):
        """The picture in 4:3 inside its area, the canvas that rectangle in device pixels (the page blends
        the picture to that size itself, and the browser shows the canvas one to one)."""
        # In 4:3 as CSS pixels read whole show it (a canvas of an odd number of device pixels at 2 per CSS
        # pixel is a half pixel more or less).
        self.assertLessEqual(abs(p["cssWidth"] * 3 - p["cssHeight"] * 4), 4, p)
        self.assertEqual(p["width"] * 3, p["height"] * 4, p)
        self.assertLessEqual(p["cssWidth"], p["areaWidth"], p)
        self.assertLessEqual(p["cssHeight"], p["areaHeight"], p)
        for canvas, css in ((p["width"], p["cssWidth"]), (p["height"], p["cssHeight"])):
            self.assertLessEqual(abs(canvas - css * p["ratio"]), p["ratio"], p)  # CSS sizes read whole

    # Tab sizes (CSS pixels) and device pixel ratios: a laptop, a wide tab, a full HD screen, a screen of
    # two device pixels per CSS pixel, and one of 1.25.
    TABS = [(800, 600, 1), (1280, 720, 1), (1920, 1080, 1), (1024, 768, 2), (1366, 768, 1.25)]

    def test_the_picture_stands_centred_on_black_with_even_sharp_pixels_in_every_tab(self):
        d = self.driver
        picture = menu_picture(delivered_record())
        open_page(d)
        press(d, "SPACE")
        wait_for_picture(self, d, picture, "menu")
        for width, height, ratio in self.TABS:
            with self.subTest(tab="%dx%d at %g" % (width, height, ratio)):
                placed_before = len(events(d, "placed"))
                d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                  {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})
                # Placed again by the host for the new area and pixels, and the page laid out so.
                def settled():
                    placed = events(d, "placed")[placed_before:]
                    p, g = placement(d), page_geometry(d)
                    return (placed and placed[-1]["ratio"] == ratio and placed[-1]["areaWidth"] == width and
                            g["ratio"] == ratio and g["area"][2] == width and
                            abs(g["canvas"][2] - p["cssWidth"]) < 1 and abs(g["canvas"][3] - p["cssHeight"]) < 1 and
                            (p, g))
                p, g = wait_until(settled, "the picture was not placed again")
                self.assertPlaced(p)
                self.assertTrue(same_picture(picture, canvas_picture(d)), "the canvas lost the picture")

                shot = screenshot(d)
                self.assertEqual(shot.size, (round(width * ratio), round(height * ratio)))
                (cx, cy, cw, ch), (ax, ay, aw, ah) = [[v * ratio for v in r] for r in (g["canvas"], g["area"])]
                # Centred in its area, as large as a 4:3 rectangle there can be (whole 4 x 3 steps).
                self.assertLessEqual(abs((cx - ax) - (ax + aw - cx - cw)), 1, g)
                self.assertLessEqual(abs((cy - ay) - (ay + ah - cy - ch)), 1, g)
                self.assertLess(min(aw - cw, ah - ch), 5, g)
                rect = [round(v) for v in (cx, cy, cw, ch)]
                # Black all around the picture.
                around = numpy.asarray(shot)[int(ay):int(ay + ah), int(ax):int(ax + aw), :].copy()
                around[rect[1] - int(ay):rect[1] + rect[3] - int(ay), rect[0] - int(ax):rect[0] + rect[2] - int(ax)] = 0
                self.assertFalse(around.any(), "the page around the picture is not black")
                inside, wrong_inside, wrong_edges = sharpness(shot, rect, picture)
                print("\n%dx%d tab at %g device pixels per CSS pixel: the picture %dx%d device pixels at (%d, %d), "
                      "from a canvas of %dx%d; %d pixels inside mode pixels, %d of them off, %d edge pixels off" %
                      (width, height, ratio, rect[2], rect[3], rect[0], rect[1], p["width"], p["height"],
                       inside, wrong_inside, wrong_edges))
                if wrong_inside or wrong_edges:
                    stem = os.path.join(WORK, "tab-%dx%d-%g" % (width, height, ratio))
                    shot.save(stem + ".png")
                    self.fail("the picture's pixels are not even and sharp: see " + stem + ".png")

    def test_the_waiting_main_menu_leaves_the_processor_alone(self):
        d = self.driver
        open_page(d)
        press(d, "SPACE")
        wait_for_step(d, "runMainMenu")
        time.sleep(0.5)
        family = browser_processes(d)
        renderers = [pid for pid, command in family.items() if b"--type=renderer" in command]
        self.assertTrue(renderers, "no renderer process found")
        seconds = 3.0
        by_process = cpu_used(family, seconds)
        used, all_used = sum(by_process[pid] for pid in renderers), sum(by_process.values())
        print("\nrenderer CPU while the main menu waits: %.2f %% of one core (%d process(es), %.0f s); "
              "the whole browser's: %.2f %%" % (100 * used / seconds, len(renderers), seconds, 100 * all_used / seconds))
        # A busy loop takes the whole core; a page that wakes only for the clock's ticks and the keys takes
        # a small fraction of this.
        self.assertLess(used / seconds, 0.03)


def without(name):
    def change(folder):
        path = served_path(folder, name)
        for suffix in ("", ".gz", ".br"):
            if os.path.exists(path + suffix):
                os.remove(path + suffix)
    return change


def replaced(name, data):
    return lambda folder: write_served(served_path(folder, name), data)


def menu_text(record):
    """The runner's text of the main menu's cells, as the page gives it to screen readers: each row's
    printed characters without the blanks at its ends, the empty rows left out."""
    directory = run_runner("key SPACE\ntext menu.txt\nidle 1\n", record)
    with open(os.path.join(directory, "menu.txt"), encoding="utf-8") as f:
        rows = f.read().split("\n\n", 1)[0].split("\n")
    return "".join(row.strip(" ") + "\n" for row in rows if row.strip(" "))


class PageAppTest(unittest.TestCase):
    """The page as an app: how it fails, offline, its keyboard and its screen reader's text."""

    # What is wrong in the page's files or in the browser (a script run before the page's own), the failure
    # named and a word its line holds.
    FAILURES = [
        ("no WebAssembly file", without("vartemaani.wasm"), None, "noFile", "vartemaani.wasm"),
        ("no game script", without("vartemaani.js"), None, "noFile", "vartemaani.js"),
        ("no page script", without("page.js"), None, "noFile", "page.js"),
        ("no status script", without("page_status.js"), None, "noFile", "page_status.js"),
        ("a broken WebAssembly file", replaced("vartemaani.wasm", b"\0asm\1\0\0\0broken"), None, "aborted",
         "Peli pysähtyi virheeseen"),
        ("a game script that fails", replaced("vartemaani.js", b"throw new Error('rikki');"), None, "pageError",
         "rikki"),
        ("a browser without WebAssembly", None, "delete window.WebAssembly;", "noWebAssembly", "WebAssemblyä"),
    ]

    def test_each_failure_to_start_names_itself_on_the_page(self):
        for what, change, browser_script, failure, word in self.FAILURES:
            with self.subTest(what):
                server = served(self, page_copy(change))
                d = start_browser()
                self.addCleanup(d.quit)
                if browser_script:
                    d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": browser_script})
                d.get(server.url)
                shown, name, text = wait_until(lambda: status_line(d)[1] and status_line(d), "no failure shown")
                self.assertEqual((shown, name), (True, failure), text)
                self.assertIn(word, text)
                self.assertIn("sivu", text.lower())  # what to do: the page to reload, or to open elsewhere

    # What a browser may lack, taken away before the page's scripts run: the page plays on, and says what
    # the player misses where it misses something (the notice's kind, or None where nothing is missed).
    LACKS = [
        ("no Gamepad API", "delete Navigator.prototype.getGamepads;", None),
        ("no storage manager", "delete Navigator.prototype.storage;", None),
        ("no service workers", "delete Navigator.prototype.serviceWorker;", None),
        ("no IndexedDB", "Object.defineProperty(window, 'indexedDB', {value: undefined});", "noStorage"),
        ("no local storage", "Object.defineProperty(window, 'localStorage', {get() { throw new DOMException('no', 'SecurityError'); }});",
         None),
        ("no Fullscreen API", "delete Element.prototype.requestFullscreen;", "noFullScreen"),
    ]

    def test_what_a_browser_lacks_leaves_the_game_playing_and_is_said(self):
        for what, browser_script, notice in self.LACKS:
            with self.subTest(what):
                d = start_browser()
                self.addCleanup(d.quit)
                d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": browser_script})
                d.get(SERVER.url)
                wait_until(lambda: game_started(d), "the game did not start")
                press(d, "SPACE")
                wait_for_step(d, "runMainMenu")
                d.find_element("id", "fullscreen").click()
                self.assertEqual(status_line(d)[:2], [False, ""])
                shown = d.execute_script("const n = document.getElementById('notice');"
                                         "return n.hidden ? null : [n.dataset.kind, n.textContent];")
                self.assertEqual(shown and shown[0], notice, shown)
                if notice:
                    self.assertIn("selain", shown[1].lower())
                if notice is None and d.execute_script("return !!document.fullscreenElement"):
                    d.execute_script("document.exitFullscreen()")

    def test_a_slow_load_shows_its_progress_until_the_first_picture(self):
        server = served(self, ARGS.page, slow_wasm=True)
        d = start_browser()
        self.addCleanup(d.quit)
        d.get(server.url)
        seen = []
        def started():
            line = status_line(d)
            if line[0] and line[2] not in seen:
                seen.append(line[2])
            return game_started(d)
        wait_until(started, "the game did not start")
        shares = [int(text.split()[1]) for text in seen if text.startswith("Ladataan… ") and text.endswith(" %")]
        self.assertTrue(any(0 < share < 100 for share in shares), seen)
        self.assertEqual(shares, sorted(shares), seen)
        wait_until(lambda: not status_line(d)[0], "the loading line stayed after the first picture")

    def test_a_page_opened_as_a_file_or_without_scripts_says_so(self):
        d = start_browser()
        self.addCleanup(d.quit)
        d.get("file://" + os.path.join(ARGS.page, "index.html"))
        shown, name, text = wait_until(lambda: status_line(d)[1] and status_line(d), "no failure shown")
        self.assertEqual((shown, name), (True, "fileAddress"), text)
        self.assertIn("file:", text)

        d = start_browser(scripts=False)
        self.addCleanup(d.quit)
        d.get(SERVER.url)
        line = d.find_element("css selector", "noscript p, p.status")
        self.assertTrue(line.is_displayed())
        self.assertIn("JavaScript", line.text)

    def test_the_page_starts_offline_after_one_visit_and_takes_a_new_build(self):
        folder = page_copy()
        server = served(self, folder)
        port = server.httpd.server_address[1]
        d = start_browser()
        self.addCleanup(d.quit)
        d.get(server.url)
        wait_until(lambda: game_started(d), "the game did not start")
        self.assertFalse(status_line(d)[0], "the loading line stayed after the first picture")
        wait_until(lambda: d.execute_script("return navigator.serviceWorker.controller !== null"),
                   "no service worker took the page")
        server.close()  # offline: nothing answers on the page's address
        wait_for_reload(d, d.refresh)
        press(d, "SPACE")
        wait_for_step(d, "runMainMenu")

        # A new build: another index.html and so another name in the service worker.
        def rewrite(name, old, new):
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            self.assertIn(old, text)
            write_served(path, text.replace(old, new).encode("utf-8"))
        rewrite("index.html", "<title>Vartemaani - 99</title>", "<title>Vartemaani - 99 (uusi)</title>")
        rewrite("service_worker.js", 'const CACHE = "vartemaani-', 'const CACHE = "vartemaani-new-')
        served(self, folder, port)
        wait_for_reload(d, d.refresh)
        wait_until(lambda: any(e["updated"] for e in events(d, "worker")), "the new build's worker did not take over")
        self.assertTrue(d.find_element("id", "notice").is_displayed())
        wait_for_reload(d, d.refresh)
        self.assertEqual(d.title, "Vartemaani - 99 (uusi)")
        caches = d.execute_async_script("caches.keys().then(arguments[0])")
        self.assertEqual(len(caches), 1, caches)
        self.assertTrue(caches[0].startswith("vartemaani-new-"), caches)

    def test_tab_reaches_the_controls_and_the_menu_reaches_screen_readers(self):
        d = start_browser()
        self.addCleanup(d.quit)
        d.get(SERVER.url)
        wait_until(lambda: game_started(d), "the game did not start")
        press(d, "SPACE")
        wait_for_step(d, "runMainMenu")
        # The menu's text cells, as the runner has them, in the live region.
        expected = menu_text(delivered_record())
        self.assertIn("Aloita peli", expected)
        region = d.find_element("id", "screen-text")
        self.assertEqual(region.get_attribute("aria-live"), "polite")
        wait_until(lambda: region.get_attribute("textContent") == expected,
                   "the live region does not hold the menu's text: %r" % region.get_attribute("textContent"))

        def focused():
            return d.switch_to.active_element.get_attribute("id")
        self.assertEqual(focused(), "screen")
        self.assertNotIn("ring", d.find_element("id", "screen").get_attribute("class") or "")
        ActionChains(d).send_keys(Keys.TAB).perform()
        self.assertEqual(focused(), "fullscreen")
        ActionChains(d).send_keys(Keys.TAB).perform()
        self.assertEqual(focused(), "reset")
        ActionChains(d).key_down(Keys.SHIFT).send_keys(Keys.TAB, Keys.TAB).key_up(Keys.SHIFT).perform()
        self.assertEqual(focused(), "screen")
        self.assertIn("ring", d.find_element("id", "screen").get_attribute("class"))
        self.assertNotEqual(d.find_element("id", "screen").value_of_css_property("outline-style"), "none")
        for button in d.find_elements("css selector", "button"):
            if button.is_displayed():
                self.assertTrue(button.accessible_name.strip(), button.get_attribute("id"))
        self.assertTrue(d.find_element("id", "screen").accessible_name.strip())


def fetch(url, headers=None):
    """GET url: the status, the headers (names in lower case) and the body."""
    request = urllib.request.Request(url, headers=headers or {})
    try:
        with urllib.request.urlopen(request, timeout=10) as response:
            return response.status, {k.lower(): v for k, v in response.headers.items()}, response.read()
    except urllib.error.HTTPError as e:
        return e.code, {k.lower(): v for k, v in e.headers.items()}, e.read()


def best_form_bytes(folder):
    """The bytes of every file of the page's folder in its smallest form (brotli where it was made)."""
    total = 0
    for root, _, files in os.walk(folder):
        for name in files:
            if name.endswith((".gz", ".br")):
                continue
            path = os.path.join(root, name)
            total += min(os.path.getsize(p) for p in (path, path + ".br", path + ".gz") if os.path.exists(p))
    return total


class PageServingTest(unittest.TestCase):
    """The page's files as the page's server sends them, and what a first visit costs."""

    def test_each_file_goes_compressed_by_what_the_browser_takes_with_its_cache_rule(self):
        page = ARGS.page
        wasm, script = served_name(page, "vartemaani.wasm"), served_name(page, "page.js")
        with open(os.path.join(page, wasm), "rb") as f:
            wasm_bytes = f.read()
        # (name, Accept-Encoding, status, coding sent, the cache rule)
        cases = [
            (wasm, "gzip, deflate, br", 200, "br", "immutable"),
            (wasm, "gzip", 200, "gzip", "immutable"),
            (wasm, "br;q=0, gzip;q=0.5", 200, "gzip", "immutable"),
            (wasm, "", 200, None, "immutable"),
            (wasm, "identity", 200, None, "immutable"),
            (script, "br", 200, "br", "immutable"),
            ("", "br", 200, "br", "no-cache"),
            ("index.html", "gzip", 200, "gzip", "no-cache"),
            ("service_worker.js", "br", 200, "br", "no-cache"),
            (wasm + ".br", "br", 404, None, None),
            ("../" + wasm, "", 404, None, None),
            ("%2e%2e/page_test.py", "", 404, None, None),
            ("nothing.js", "", 404, None, None),
        ]
        for name, accepted, status, coding, rule in cases:
            with self.subTest(name=name, accepted=accepted):
                code, headers, body = fetch(SERVER.url + name, {"Accept-Encoding": accepted})
                self.assertEqual(code, status)
                if status != 200:
                    continue
                self.assertEqual(headers.get("content-encoding"), coding)
                self.assertEqual(headers.get("vary"), "Accept-Encoding")
                self.assertEqual(int(headers["content-length"]), len(body))
                if rule == "immutable":
                    self.assertEqual(headers["cache-control"], "public, max-age=31536000, immutable")
                else:
                    self.assertEqual(headers["cache-control"], "no-cache")
                    self.assertTrue(headers.get("etag"))
                    again, later, nothing = fetch(SERVER.url + name, {"Accept-Encoding": accepted,
                                                                      "If-None-Match": headers["etag"]})
                    self.assertEqual((again, nothing), (304, b""))
                if name == wasm and coding != "br":  # the same bytes whichever way they travel
                    self.assertEqual(gzip.decompress(body) if coding else body, wasm_bytes)

    def test_a_first_visit_fetches_each_file_once_and_compressed(self):
        server = served(self, ARGS.page)
        d = start_browser()
        self.addCleanup(d.quit)
        d.get(server.url)
        wait_until(lambda: game_started(d), "the game did not start")
        # The service worker has cached every file of the page.
        d.set_script_timeout(30)
        cached = d.execute_async_script(
            "const done = arguments[0];"
            "navigator.serviceWorker.ready.then(async () => {"
            "  const names = await caches.keys();"
            "  done(names.length ? (await (await caches.open(names[0])).keys()).length : 0); });")
        with open(os.path.join(ARGS.page, "service_worker.js"), encoding="utf-8") as f:
            listed = f.read().split("const FILES = [", 1)[1].split("]", 1)[0].count('"') // 2
        self.assertEqual(cached, listed)
        press(d, "SPACE")
        wait_for_step(d, "runMainMenu")
        sent = sum(size for _, size in server.sent)
        whole = best_form_bytes(ARGS.page)
        bodies = [path for path, size in server.sent if size > 0]
        print("\nfirst visit: %d bytes of bodies in %d answers (%d with a body) for %d bytes of the page's files "
              "at their smallest" % (sent, len(server.sent), len(bodies), whole))
        self.assertEqual(sorted(bodies), sorted(set(bodies)), "a file was sent twice")
        self.assertLessEqual(sent, whole * 1.03)


AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../tools/browser-audit/node_modules/axe-core/axe.min.js")

# The forms of the page a player meets: (name, CSS width, height, a phone's touch screen).
FORMS = [("desktop", 1280, 800, False), ("phone portrait", 390, 844, True), ("phone landscape", 844, 390, True)]


def as_form(driver, width, height, touch):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 2 if touch else 1, "mobile": touch})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5 if touch else 1})


def axe_violations(driver):
    """axe-core's violations on the page as it stands: each rule's id and the elements it names."""
    if not os.path.exists(driver.vm_axe_path):
        raise unittest.SkipTest("axe-core is not installed: scripts/install-deps --tests --web installs it")
    with open(driver.vm_axe_path, encoding="utf-8") as f:
        driver.execute_script(f.read())
    driver.set_script_timeout(60)
    result = driver.execute_async_script(
        "const done = arguments[0];"
        "axe.run(document, {resultTypes: ['violations']}).then((r) => done(r.violations.map((v) =>"
        "  [v.id, v.nodes.map((n) => n.target.join(' '))])), (e) => done([['axe failed', [String(e)]]]));")
    return result


class PageFormsTest(unittest.TestCase):
    """The page as a desktop, a phone held upright and one turned: axe-core finds nothing at the menu, in a
    run-up and with each panel open; the picture takes the width of an upright phone with the controls right
    under it, and nothing that opens moves or shrinks the picture."""

    def setUp(self):
        self.driver = start_browser()
        self.driver.vm_axe_path = AXE
        self.addCleanup(self.driver.quit)

    def canvas_rect(self):
        return self.driver.execute_script(
            "const b = document.getElementById('screen').getBoundingClientRect(); return [b.x, b.y, b.width, b.height];")

    def assertNoViolation(self, where):
        violations = axe_violations(self.driver)
        self.assertEqual(violations, [], "axe-core at " + where)

    def open_panel(self, touch):
        """Opens the panel under the picture ("?" where it is folded) and its keys."""
        d = self.driver
        if touch:
            d.find_element("id", "help").click()
        d.find_element("css selector", "#keys-panel summary").click()

    def test_every_form_is_accessible_and_no_panel_moves_the_picture(self):
        d = self.driver
        for name, width, height, touch in FORMS:
            with self.subTest(form=name):
                as_form(d, width, height, touch)
                d.get(SERVER.url)
                wait_until(lambda: game_started(d), "the game did not start")
                self.assertNoViolation(name + ", the warning screen")
                press(d, "SPACE")
                wait_for_step(d, "runMainMenu")
                time.sleep(0.3)
                self.assertNoViolation(name + ", the main menu")
                before = wait_until(lambda: events(d, "placed") and self.canvas_rect(), "the picture was not placed")
                if touch:
                    # An upright phone: the picture across the width, the first control right under it.
                    x, y, w, h = before
                    if height > width:
                        self.assertGreaterEqual(w, width - 4, before)
                        top = d.execute_script(
                            "return Math.min(...Array.from(document.querySelectorAll('.pad .control'),"
                            "                  (b) => b.getBoundingClientRect().top))")
                        self.assertLess(top - (y + h), 24, "the controls are not right under the picture")
                self.open_panel(touch)
                wait_until(lambda: d.switch_to.active_element.get_attribute("id") == "keys-text",
                           "the keys panel opened without the focus in its text", timeout=3)
                self.assertNoViolation(name + ", the keys panel open")
                self.assertEqual(self.canvas_rect(), before, "opening the panel moved the picture")
                # Closed again, the keys go to the game: SPACE starts the competition.
                d.find_element("css selector", "#keys-panel summary").click()
                wait_until(lambda: d.switch_to.active_element.get_attribute("id") == "screen",
                           "closing the keys panel left the focus on %r" % d.switch_to.active_element.get_attribute("id"),
                           timeout=3)
                if touch:
                    d.find_element("id", "help").click()
                press(d, "SPACE")
                wait_for_step(d, "runUpLoop")
                time.sleep(0.5)
                self.assertNoViolation(name + ", a run-up")
                if touch and height > width:
                    self.assertTrue(d.find_element("id", "turn-hint").is_displayed(), "no hint to turn the phone")
                self.assertEqual(self.canvas_rect(), before, "the run-up moved the picture")

    def test_saved_keys_go_to_the_game_and_their_problems_are_finnish(self):
        d = self.driver
        open_page(d)
        press(d, "SPACE")
        wait_for_step(d, "runMainMenu")
        d.find_element("css selector", "#keys-panel summary").click()
        text = d.find_element("id", "keys-text")
        # (lines, the problems shown, where the focus goes after "Tallenna näppäimet")
        cases = [
            ("q = a\nrubbish\nz = NOWHERE\npad:nose = a\nöö = a\n",
             "rivi 2: ei muotoa NÄPPÄIN = KOHDE\nrivi 3: tuntematon kohde \u201cNOWHERE\u201d\n"
             "rivi 4: tuntematon ohjaimen painike \u201cnose\u201d\nrivi 5: tuntematon näppäin \u201cöö\u201d",
             "keys-text"),
            ("q = a\n", "", "screen"),
        ]
        for lines, problems, focus in cases:
            with self.subTest(lines=lines):
                text.clear()
                text.send_keys(lines)
                d.find_element("id", "keys-save").click()
                shown = d.find_element("id", "keys-problems")
                self.assertEqual(shown.get_attribute("textContent"), problems)
                self.assertEqual(shown.is_displayed(), problems != "")
                self.assertEqual(d.switch_to.active_element.get_attribute("id"), focus)
        # The focus on the picture: SPACE is the game's ("Aloita peli"), not "Tallenna" pressed again.
        saved = d.execute_script("return localStorage.getItem('vartemaani-keys')")
        press(d, "SPACE")
        wait_for_step(d, "runUpLoop")
        self.assertEqual(d.execute_script("return localStorage.getItem('vartemaani-keys')"), saved)


class ThrowCpuTest(unittest.TestCase):
    def test_a_throw_keeps_the_pace_and_its_processor_time_is_printed(self):
        pages = [("this page", SERVER.url)]
        if COMPARE_SERVER:
            pages.append(("the page of " + ARGS.compare_page, COMPARE_SERVER.url))
        for name, url in pages:
            for which, (throw, renderer, gpu, browser) in zip(("first", "second"), throw_cpu(url)):
                print("\n%s, during the %s throw (%.2f m): renderer %.2f %% of one core, GPU process %.2f %%, "
                      "together %.2f %%; the whole browser's %.2f %%" %
                      (name, which, throw["distance"], 100 * renderer, 100 * gpu, 100 * (renderer + gpu),
                       100 * browser))
                self.assertFalse(throw["slow"], "%s did not keep the game's pace: %s" % (name, throw))
                self.assertGreater(throw["runFrames"], 0, throw)


def main():
    global ARGS, WORK
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, help="the folder of the page's static files")
    parser.add_argument("--runner", required=True, help="vartemaani-headless")
    parser.add_argument("--web-script", help="scripts/web, to check that it serves the page on a port")
    parser.add_argument("--compare-page", help="another build's page folder, whose throw's processor time is "
                        "measured and printed beside this page's")
    parser.add_argument("--record", default=os.path.join(os.path.dirname(__file__), "../../../data/vm.enk"))
    ARGS, rest = parser.parse_known_args()
    ARGS.page, ARGS.runner, ARGS.record = map(os.path.abspath, (ARGS.page, ARGS.runner, ARGS.record))
    ARGS.web_script = ARGS.web_script and os.path.abspath(ARGS.web_script)
    ARGS.compare_page = ARGS.compare_page and os.path.abspath(ARGS.compare_page)
    WORK = tempfile.mkdtemp(prefix="vm-page-test-")
    program = unittest.main(argv=[sys.argv[0], "-v"] + rest, exit=False)
    result = program.result
    ok = result.wasSuccessful()
    if ok and result.skipped and len(result.skipped) == result.testsRun:
        print("browser tests SKIPPED: " + result.skipped[0][1])
    if ok:
        shutil.rmtree(WORK, ignore_errors=True)
    else:
        print("pictures and profiles of the failed run are kept in " + WORK)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()

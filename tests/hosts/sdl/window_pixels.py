#!/usr/bin/python3
# The window's pixels as the X server shows them, under a window manager, at the window sizes players use
# and in full screen: for each of the three scalings of F10, every pixel of the window is checked against
# the runner's picture of the same screen (the mode's own pixels), and the F12 picture against it too.
#
# - sharp 4:3: the largest 4:3 rectangle, black around it; wherever a window pixel lies wholly inside one
#   mode pixel it is exactly that pixel's VGA colour, elsewhere a blend of its neighbours only; every edge
#   between two mode pixels stands where 4:3 puts it (within a fraction of a pixel), so all pixels are
#   equally big; a whole multiple of the mode is shown with no blending at all;
# - whole blocks: every mode pixel an equal whole block, nearest to the mode's 4:3 pixel shape, no blend;
# - nearest: the 4:3 rectangle, every pixel exactly one of the picture's colours;
# - F12: the 4:3 picture of whole equal blocks, its pixels square by its pHYs chunk.
#
# usage: window_pixels.py GAME HEADLESS RECORD_FILE  (runs Xvfb with openbox itself; prints the figures)
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy
from PIL import Image

SIZES = [(640, 480), (800, 600), (1280, 720), (1280, 960), (1920, 1080), "full screen"]
EDGE_ERROR_MAX = 0.2  # window pixels: how far the sharp scaling may put an edge from its 4:3 place


def fail(message):
    print("window_pixels: " + message)
    sys.exit(1)


def run(*command, **kw):
    return subprocess.run(command, check=False, capture_output=True, text=True, **kw)


def xdotool(*args):
    return run("xdotool", *args).stdout.strip()


class Picture:
    """Pixels as an array of (r, g, b); a window's pixels off the screen are unknown and not checked."""

    def __init__(self, image, size=None, at=(0, 0)):
        screen = numpy.asarray(image.convert("RGB"), dtype=numpy.int16)
        if size is None:
            size = (screen.shape[1], screen.shape[0])
        # The window of `size` at `at` on the screen.
        self.width, self.height = size
        self.arr = numpy.zeros((self.height, self.width, 3), dtype=numpy.int16)
        self.known = numpy.zeros((self.height, self.width), dtype=bool)
        x0, y0 = max(0, at[0]), max(0, at[1])
        x1, y1 = min(screen.shape[1], at[0] + self.width), min(screen.shape[0], at[1] + self.height)
        if x1 > x0 and y1 > y0:
            self.arr[y0 - at[1]:y1 - at[1], x0 - at[0]:x1 - at[0]] = screen[y0:y1, x0:x1]
            self.known[y0 - at[1]:y1 - at[1], x0 - at[0]:x1 - at[0]] = True


def spans(out_size, src_size, reach=1.0):
    """For each window pixel across the rectangle: the mode pixels that the window pixels within `reach`
    of its centre (by default its footprint widened by half a pixel on either side, for the filter's
    own centre) touch, first and last, and where its centre falls."""
    s = src_size / out_size
    result = []
    for x in range(out_size):
        u = (x + 0.5) * s
        lo = max(0, int((u - reach * s) // 1))
        hi = min(src_size - 1, int((u + reach * s - 1e-9) // 1))
        result.append((lo, hi, min(src_size - 1, int(u))))
    return result


def first_bad(mask, rx=0, ry=0):
    """The first (x, y) where mask is set, offset by the rectangle's place; None when there is none."""
    where = numpy.argwhere(mask)
    return None if len(where) == 0 else (int(where[0][1]) + rx, int(where[0][0]) + ry)


def check_border(win, rect):
    rx, ry, rw, rh = rect
    outside = numpy.ones((win.height, win.width), dtype=bool)
    outside[ry:ry + rh, rx:rx + rw] = False
    bad = first_bad(outside & win.known & win.arr.any(axis=2))
    if bad:
        return f"pixel {bad} outside the picture is {tuple(win.arr[bad[1], bad[0]])}, not black"
    return None


def check_exact_blocks(win, src, rect):
    """Every window pixel exactly the mode pixel under it: whole equal blocks, no blending."""
    rx, ry, rw, rh = rect
    if rw % src.width or rh % src.height:
        return f"{rw}x{rh} is no whole multiple of {src.width}x{src.height}"
    bw, bh = rw // src.width, rh // src.height
    expected = numpy.repeat(numpy.repeat(src.arr, bh, axis=0), bw, axis=1)
    inside, known = win.arr[ry:ry + rh, rx:rx + rw], win.known[ry:ry + rh, rx:rx + rw]
    bad = first_bad((inside != expected).any(axis=2) & known)
    if bad:
        x, y = bad
        return (f"pixel ({rx + x},{ry + y}) is {tuple(inside[y, x])}, its block's colour is "
                f"{tuple(expected[y, x])}")
    return None


def check_sharp(win, src, rect):
    """Exact colours inside the mode pixels, blends of neighbours only at their edges. Returns the problem
    or None, and the number of blended pixels."""
    rx, ry, rw, rh = rect
    cols, rows = numpy.array(spans(rw, src.width)), numpy.array(spans(rh, src.height))
    xlo, xhi, ylo, yhi = cols[:, 0], cols[:, 1], rows[:, 0], rows[:, 1]
    inside, known = win.arr[ry:ry + rh, rx:rx + rw], win.known[ry:ry + rh, rx:rx + rw]
    pure = (ylo == yhi)[:, None] & (xlo == xhi)[None, :]
    centre = src.arr[ylo][:, xlo]
    bad = first_bad((inside != centre).any(axis=2) & pure & known)
    if bad:
        x, y = bad
        return f"pixel ({rx + x},{ry + y}) inside one mode pixel is {tuple(inside[y, x])}, not {tuple(centre[y, x])}", 0
    # Every pixel between the darkest and the lightest of the mode pixels it touches, channel by channel.
    low = numpy.full(inside.shape, 255, dtype=numpy.int16)
    high = numpy.zeros(inside.shape, dtype=numpy.int16)
    equal = numpy.zeros(pure.shape, dtype=bool)
    for dy in range(3):
        for dx in range(3):
            near = src.arr[numpy.minimum(ylo + dy, yhi)][:, numpy.minimum(xlo + dx, xhi)]
            low, high = numpy.minimum(low, near), numpy.maximum(high, near)
            equal |= (inside == near).all(axis=2)
    bad = first_bad(((inside < low - 1) | (inside > high + 1)).any(axis=2) & known)
    if bad:
        x, y = bad
        return (f"pixel ({rx + x},{ry + y}) {tuple(inside[y, x])} is no blend of its neighbours "
                f"(from {tuple(low[y, x])} to {tuple(high[y, x])})"), 0
    return None, int((~equal & known).sum())


def edge_errors(win, src, rect):
    """Where the edges between two different mode pixels stand in the window, against their 4:3 place:
    across pure rows for the columns' edges and down pure columns for the rows' edges. The largest
    distance, in window pixels, and the number of edges measured."""
    rx, ry, rw, rh = rect
    worst, measured = 0.0, 0

    def measure(pixels, known, source, out_size, offset):
        # pixels, known: the window's pixels along the edge's direction; source: the mode's pixels along it.
        nonlocal worst, measured
        line = [tuple(p) if k else None for p, k in zip(pixels.tolist(), known.tolist())]
        source = [tuple(p) for p in source.tolist()]
        scale = out_size / len(source)
        # The window's pixels from one before the edge's place to two after it lie inside the two mode
        # pixels either side of the edge (a mode pixel is at least one window pixel).
        for k in range(1, len(source) - 2):
            a, b = source[k], source[k + 1]
            if a == b or source[k - 1] != a or source[k + 2] != b:
                continue
            c = max(range(3), key=lambda i: abs(a[i] - b[i]))
            if abs(a[c] - b[c]) < 64:
                continue
            ideal = (k + 1) * scale
            x0, x1 = int(ideal) - 1, int(ideal) + 2
            if x0 < 0 or x1 > out_size:
                continue
            # Each window pixel's share of the left colour: their sum is the edge's distance from x0.
            if any(line[offset + x] is None for x in range(x0, x1)):
                continue
            share = 0.0
            for x in range(x0, x1):
                f = (line[offset + x][c] - b[c]) / (a[c] - b[c])
                share += min(1.0, max(0.0, f))
            worst = max(worst, abs(x0 + share - ideal))
            measured += 1

    # Lines measured along: those whose own footprint (one window pixel) lies inside one mode pixel.
    cols, rows = spans(rw, src.width, 0.5), spans(rh, src.height, 0.5)
    for y in range(0, rh, 7):  # (7 is no period of any scale here)
        if rows[y][0] == rows[y][1]:
            measure(win.arr[ry + y], win.known[ry + y], src.arr[rows[y][0]], rw, rx)
    for x in range(0, rw, 7):
        if cols[x][0] == cols[x][1]:
            measure(win.arr[:, rx + x], win.known[:, rx + x], src.arr[:, cols[x][0]], rh, ry)
    return worst, measured


def four_three(width, height):
    """The largest 4:3 rectangle in the window, in its middle; the neighbours a rounding could give."""
    if width * 3 >= height * 4:
        rw, rh = (height * 4) // 3, height
    else:
        rw, rh = width, (width * 3) // 4
    candidates = []
    for w in (rw, rw + 1, rw - 1):
        for h in (rh, rh + 1, rh - 1):
            for x in {(width - w) // 2, (width - w + 1) // 2}:
                for y in {(height - h) // 2, (height - h + 1) // 2}:
                    if x >= 0 and y >= 0 and x + w <= width and y + h <= height:
                        candidates.append((x, y, w, h))
    return candidates


def block_shape_error(src, bw, bh):
    """How far a block's shape is from the mode pixel's shape in 4:3, as a ratio (0: the same)."""
    target = (3 * src.width) / (4 * src.height)  # the mode pixel's height over its width
    return abs(math.log((bh / bw) / target))


def fair_blocks(src, width, height, bw, bh):
    """Whether bw x bh are blocks a player asking for whole blocks should get: the largest of those
    within a tenth of the mode pixel's shape, or when there is none the nearest shape that fits."""
    fitting = [(w, h) for w in range(1, width // src.width + 1) for h in range(1, height // src.height + 1)]
    close = [(w, h) for w, h in fitting if block_shape_error(src, w, h) <= math.log(1.1) + 1e-9]
    if close:
        return bw * bh == max(w * h for w, h in close) and (bw, bh) in close
    return block_shape_error(src, bw, bh) <= min(block_shape_error(src, w, h) for w, h in fitting) + 1e-9


def whole_block_rects(src, width, height):
    """Every centred rectangle of whole blocks that fits, the largest first."""
    rects = []
    for bw in range(1, width // src.width + 1):
        for bh in range(1, height // src.height + 1):
            rw, rh = bw * src.width, bh * src.height
            for x in {(width - rw) // 2, (width - rw + 1) // 2}:
                for y in {(height - rh) // 2, (height - rh + 1) // 2}:
                    rects.append((x, y, rw, rh))
    return sorted(rects, key=lambda r: -r[2] * r[3])


def colours(win, rect):
    rx, ry, rw, rh = rect
    inside = win.arr[ry:ry + rh, rx:rx + rw][win.known[ry:ry + rh, rx:rx + rw]].astype(numpy.int32)
    packed = numpy.unique((inside[:, 0] << 16) | (inside[:, 1] << 8) | inside[:, 2])
    return {(int(v) >> 16, (int(v) >> 8) & 255, int(v) & 255) for v in packed}


def check_window(win, src, way):
    """The window's picture in one way of scaling; a line of figures, or fail."""
    if way == "blocks":
        candidates = whole_block_rects(src, win.width, win.height)
    else:
        candidates = four_three(win.width, win.height)
        # A whole multiple of the 4:3 picture a little smaller than the window (a frame, a panel) is
        # shown as it is rather than blended.
        if way == "sharp":
            candidates += [r for r in whole_block_rects(src, win.width, win.height)
                           if r[2] * 3 == r[3] * 4 and r[2] * 32 >= candidates[0][2] * 31]
    problems = []
    for rect in candidates:
        problem = check_border(win, rect)
        if problem:
            problems.append(problem)
            continue
        rx, ry, rw, rh = rect
        if way == "blocks" or (way == "sharp" and rw % src.width == 0 and rh % src.height == 0):
            problem = check_exact_blocks(win, src, rect)
            if problem:
                problems.append(problem)
                continue
            bw, bh = rw // src.width, rh // src.height
            if way == "blocks" and not fair_blocks(src, win.width, win.height, bw, bh):
                fail(f"blocks at {win.width}x{win.height}: {bw}x{bh} is not the block of the nearest shape")
            return f"{rw}x{rh} at ({rx},{ry}), blocks {bw}x{bh}, no blending"
        if way == "nearest":
            extra = colours(win, rect) - colours(src, (0, 0, src.width, src.height))
            if extra:
                problems.append(f"{len(extra)} colours not in the picture, such as {sorted(extra)[0]}")
                continue
            worst, measured = edge_errors(win, src, rect)
            return f"{rw}x{rh} at ({rx},{ry}), only the picture's colours, edges off by up to {worst:.2f} px"
        problem, blended = check_sharp(win, src, rect)
        if problem:
            problems.append(problem)
            continue
        worst, measured = edge_errors(win, src, rect)
        if measured == 0:
            problems.append("no edge to measure")
            continue
        if worst > EDGE_ERROR_MAX:
            problems.append(f"an edge stands {worst:.2f} px from its 4:3 place ({measured} measured)")
            continue
        return (f"{rw}x{rh} at ({rx},{ry}), {blended} blended pixels at the edges, {measured} edges within "
                f"{worst:.2f} px of their 4:3 place")
    if os.environ.get("WINDOW_PIXELS_KEEP"):
        Image.fromarray(win.arr.astype(numpy.uint8)).save(os.environ["WINDOW_PIXELS_KEEP"])
    fail(f"{way} at {win.width}x{win.height}: " + "; ".join(sorted(set(problems))[:3]))


def check_screenshot(path, src):
    image = Image.open(path)
    aspect = image.info.get("aspect") or image.info.get("dpi")
    shot = Picture(image)
    if shot.width * 3 != shot.height * 4:
        fail(f"F12 saved {shot.width}x{shot.height}, not 4:3")
    if check_exact_blocks(shot, src, (0, 0, shot.width, shot.height)):
        fail(f"F12's {shot.width}x{shot.height} picture is not the mode's pixels in equal whole blocks")
    if aspect is None or aspect[0] != aspect[1]:
        fail(f"F12's picture does not say its pixels are square (pHYs: {aspect})")
    return f"{shot.width}x{shot.height}, blocks {shot.width // src.width}x{shot.height // src.height}, square pixels"


class Game:
    def __init__(self, game, work):
        self.work = work
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))
        self.err = open(os.path.join(work, "game.err"), "w+")
        self.proc = subprocess.Popen([game, "--measure-log", "game.log"], cwd=work, env=env,
                                     stdout=subprocess.DEVNULL, stderr=self.err)
        found = run("timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", "Vartemaani")
        if not found.stdout.split():
            fail("the window did not open")
        self.wid = found.stdout.split()[0]
        self.shots = 0

    def key(self, *names):
        for name in names:
            xdotool("key", "--window", self.wid, name)
            time.sleep(0.15)

    def log_has(self, text, count=1):
        for _ in range(400):
            try:
                with open(os.path.join(self.work, "game.log")) as f:
                    if f.read().count(text) >= count:
                        return
            except FileNotFoundError:
                pass
            time.sleep(0.05)
        fail(f"the window's log never said {text}")

    def geometry(self):
        """The window's inside: its place on the screen and its size."""
        info = run("xwininfo", "-id", self.wid).stdout
        field = lambda name: int(next(l.split(":")[1] for l in info.splitlines() if l.strip().startswith(name)))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y")), (field("Width"), field("Height"))

    def size(self):
        return self.geometry()[1]

    def capture(self, expected_size=None):
        """The window's pixels once the window has its size and has shown them twice alike, taken from
        the screen (a window bigger than the room the window manager leaves is partly off it)."""
        path = os.path.join(self.work, "screen.png")
        last = None
        for _ in range(100):
            time.sleep(0.1)
            at, size = self.geometry()
            if expected_size and size != expected_size:
                continue
            if run("import", "-window", "root", "png:" + path).returncode != 0:
                continue
            with open(path, "rb") as f:
                now = f.read()
            if now == last:
                return Picture(Image.open(path), size, at)
            last = now
        fail(f"the window did not settle at {expected_size}")

    def screenshot(self):
        self.shots += 1
        name = f"vartemaani-{self.shots:04d}.png"
        xdotool("key", "--window", self.wid, "F12")
        for _ in range(100):
            self.err.seek(0)
            if f"saved as {name}" in self.err.read():
                return os.path.join(self.work, name)
            time.sleep(0.05)
        fail("F12 saved no picture")

    def end(self):
        self.proc.kill()
        self.proc.wait()


def in_x(game_path, headless, record):
    work = tempfile.mkdtemp(prefix="window-pixels-")
    try:
        shutil.copy(record, os.path.join(work, "vm.enk"))
        os.mkdir(os.path.join(work, "runner"))
        shutil.copy(record, os.path.join(work, "runner", "vm.enk"))
        # The runner's pictures of the screens looked at: the warning (320x200), the main menu (640x200)
        # and the turn start of a human player (640x480).
        script = os.path.join(work, "runner", "script")
        with open(script, "w") as f:
            f.write("idle 1\nsnap ../warning.png\nkey SPACE\nidle 1\nsnap ../menu.png\n"
                    "key DOWN\nkey SPACE\nkey LEFT x3\nkey DOWN x2\nkey SPACE\ntype Testi\nkey ENTER\nidle 1\n"
                    "key i\nkey v\nkey UP\nkey SPACE\nkey DOWN x2\nkey LEFT x2\nkey UP x2\nkey SPACE\nidle 3\n"
                    "snap ../turn.png\n")
        r = run(headless, "--dir", os.path.join(work, "runner"), script)
        if r.returncode not in (0, 3) and not os.path.exists(os.path.join(work, "turn.png")):
            fail("the runner did not make its pictures: " + r.stderr)
        pictures = {name: Picture(Image.open(os.path.join(work, name + ".png")))
                    for name in ("warning", "menu", "turn")}

        openbox = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        game = Game(game_path, work)
        try:
            game.log_has('"step":"runWarningScreen"')
            screens = [("warning", [])]
            screens.append(("menu", ["space"]))
            # One human player named Testi with the V layout, one round, "Aloita peli".
            screens.append(("turn", ["Down", "space", "Left", "Left", "Left", "Down", "Down", "space",
                                     "type:Testi", "Return", "i", "v", "Up", "space", "Down", "Down", "Left",
                                     "Left", "Up", "Up", "space"]))
            for name, keys in screens:
                src = pictures[name]
                for k in keys:
                    if k.startswith("type:"):
                        xdotool("type", "--window", game.wid, "--delay", "100", k[5:])
                    else:
                        game.key(k)
                if name == "turn":
                    game.log_has('"step":"runUpLoop"')
                elif name == "menu":
                    game.log_has('"step":"runMainMenu"')
                print(f"{name} ({src.width}x{src.height}):")
                for size in SIZES:
                    if size == "full screen":
                        game.key("alt+Return")
                        want = tuple(int(v) for v in xdotool("getdisplaygeometry").split())
                    else:
                        run("xdotool", "windowsize", game.wid, str(size[0]), str(size[1]))
                        time.sleep(0.3)
                        want = game.size()
                    for way in ("sharp", "blocks", "nearest"):
                        win = game.capture(want)
                        figures = check_window(win, src, way)
                        label = size if size == "full screen" else f"{size[0]}x{size[1]}"
                        got = "" if label == f"{win.width}x{win.height}" else f" (the window {win.width}x{win.height})"
                        hidden = int((~win.known).sum())
                        if hidden:
                            got += f" ({hidden} of its pixels off the screen, behind the frame)"
                        print(f"  {label}{got} {way}: {figures}")
                        game.key("F10")
                    if size == "full screen":
                        game.key("alt+Return")
                        time.sleep(0.3)
                print(f"  F12: {check_screenshot(game.screenshot(), src)}")
        finally:
            game.end()
            openbox.kill()
            openbox.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--in-x":
        in_x(*sys.argv[2:])
        print("window pixels checked")
        return
    if len(sys.argv) != 4:
        sys.exit("usage: window_pixels.py GAME HEADLESS RECORD_FILE")
    game, headless, record = (os.path.abspath(a) for a in sys.argv[1:])
    sys.exit(subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", sys.executable,
                             os.path.abspath(__file__), "--in-x", game, headless, record]).returncode)


if __name__ == "__main__":
    main()

// The page around the game: the canvas and its sharp 4:3 scaling, the focus, full screen, the record
// file in the browser's persistent storage, the clock that stands still while the tab is hidden, the
// sleeps the game's waits turn into, and the controls under the picture (touch and game controllers are
// controls.js's). The game calls it as vmPage.
"use strict";

const vmPage = (() => {
  const RECORD_DIR = "/record";
  const RECORD_FILE = RECORD_DIR + "/vm.enk";
  const DELIVERED_RECORD = "vm.enk";  // the record file delivered with the game, in this folder

  const stage = document.getElementById("stage");
  const screen = document.getElementById("screen");
  const screenContext = screen.getContext("2d");
  // The current mode's picture, one canvas pixel for each of its pixels.
  const picture = document.createElement("canvas");
  picture.width = screen.width;
  picture.height = screen.height;
  const pictureContext = picture.getContext("2d");

  const events = [];  // what the game reported (steps, throws, saved records, its end) and the picture's places
  let pausedMs = 0;
  let hiddenSince = document.hidden ? performance.now() : null;
  let sleeper = null;  // the game's current sleep: {resolve, wakeOnKey, milliseconds, timer}

  function logEvent(event) {
    event.time = performance.now();
    events.push(event);
  }

  function showNotice(text) {
    const notice = document.getElementById("notice");
    notice.textContent = text;
    notice.hidden = false;
  }

  // --- The picture ---

  // Where the picture stands and how large the canvas is comes from the game's host, by the window's
  // rule: the canvas holds the picture enlarged by whole factors without smoothing, and the browser
  // scales that (smoothly) to the 4:3 rectangle, one to one when the rectangle is a whole multiple.
  function placePicture(width, height, cssWidth, cssHeight) {
    if (screen.width !== width || screen.height !== height) {
      screen.width = width;
      screen.height = height;
    }
    screen.style.width = cssWidth + "px";
    screen.style.height = cssHeight + "px";
    draw();
    logEvent({ event: "placed", width, height, cssWidth, cssHeight, ratio: devicePixelRatio,
               areaWidth: stage.clientWidth, areaHeight: stage.clientHeight });
  }

  function draw() {
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(picture, 0, 0, screen.width, screen.height);
  }

  // A page zoomed or moved to a screen of another pixel density keeps its CSS size, and the browser
  // need not tell it with a resize; the picture is placed again in the new device pixels all the same.
  function watchPixelRatio() {
    matchMedia("(resolution: " + devicePixelRatio + "dppx)").addEventListener("change", () => {
      window.dispatchEvent(new Event("resize"));
      watchPixelRatio();
    }, { once: true });
  }
  watchPixelRatio();

  function showPicture(rgba, width, height) {
    if (picture.width !== width || picture.height !== height) {
      picture.width = width;
      picture.height = height;
    }
    pictureContext.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    draw();
  }

  // --- Sleeping, keys and the hidden tab ---

  function wake() {
    if (!sleeper) return;
    clearTimeout(sleeper.timer);
    const resolve = sleeper.resolve;
    sleeper = null;
    resolve();
  }

  function armTimer() {
    if (sleeper && !document.hidden && sleeper.milliseconds >= 0)
      sleeper.timer = setTimeout(wake, sleeper.milliseconds);
  }

  function sleep(milliseconds, wakeOnKey) {
    return new Promise((resolve) => {
      sleeper = { resolve, wakeOnKey, milliseconds, timer: undefined };
      armTimer();
    });
  }

  function keyArrived() {
    if (sleeper && sleeper.wakeOnKey) wake();
  }

  // A hidden tab is a stopped PC: no timer runs, and the time it stays hidden never reaches the game's
  // clock. Shown again, the game looks at its clock and goes on where it was.
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) {
      hiddenSince = performance.now();
      if (sleeper) clearTimeout(sleeper.timer);
    } else {
      if (hiddenSince !== null) pausedMs += performance.now() - hiddenSince;
      hiddenSince = null;
      wake();
    }
  });

  function pausedSeconds() {
    const hidden = hiddenSince === null ? 0 : performance.now() - hiddenSince;
    return (pausedMs + hidden) / 1000;
  }

  // --- Full screen and focus ---

  function toggleFullScreen() {
    const target = vmControls.fullScreenElement() || stage;  // with the touch controls, when they show
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (target.requestFullscreen) target.requestFullscreen().catch(() => {});
  }

  function focusGame() {
    screen.focus({ preventScroll: true });
  }

  document.addEventListener("fullscreenchange", focusGame);
  stage.addEventListener("click", focusGame);
  stage.addEventListener("dblclick", toggleFullScreen);
  for (const id of ["fullscreen", "touch-fullscreen"]) {
    document.getElementById(id).addEventListener("click", () => {
      toggleFullScreen();
      focusGame();
    });
  }

  // --- The record file in the browser's storage ---

  function fileSystem() {
    return Module.FS;
  }

  function exists(path) {
    try {
      fileSystem().stat(path);
      return true;
    } catch (e) {
      return false;
    }
  }

  async function deliveredRecord() {
    const response = await fetch(DELIVERED_RECORD, { cache: "no-store" });
    if (!response.ok) throw new Error("the delivered record file is missing");
    return new Uint8Array(await response.arrayBuffer());
  }

  // Writes the file system's changes into the browser's storage: one IndexedDB transaction, which a
  // closed tab either finishes or leaves undone, so the stored record is the old one or the new one.
  function syncToStorage() {
    return new Promise((resolve) => fileSystem().syncfs(false, (error) => resolve(!error)));
  }

  // Before the game starts: the stored record file, or on a first visit the delivered one.
  function mountRecordStorage() {
    const FS = fileSystem();
    FS.mkdir(RECORD_DIR);
    FS.mount(FS.filesystems.IDBFS, {}, RECORD_DIR);
    Module.addRunDependency("record");
    FS.syncfs(true, async (error) => {
      if (error) showNotice("Selain ei säilytä ennätystä: se katoaa, kun sivu suljetaan.");
      if (!exists(RECORD_FILE)) {
        try {
          FS.writeFile(RECORD_FILE, await deliveredRecord());
          await syncToStorage();
        } catch (e) {
          console.error("vartemaani: " + e.message);
        }
      }
      Module.removeRunDependency("record");
    });
  }

  async function storeRecord(holder, distance) {
    const stored = await syncToStorage();
    logEvent({ event: "record", holder, distance, stored });
    if (!stored) showNotice("Ennätystä ei saatu tallennettua selaimeen.");
  }

  // The "reset record" control: the delivered record file in place of the stored one, then the game
  // starts again with it.
  document.getElementById("reset").addEventListener("click", async () => {
    if (!window.confirm("Palautetaanko alkuperäinen ennätys? Nykyinen ennätys häviää.")) {
      focusGame();
      return;
    }
    const FS = fileSystem();
    try {
      FS.writeFile(RECORD_FILE + ".reset", await deliveredRecord());
      FS.rename(RECORD_FILE + ".reset", RECORD_FILE);
      await syncToStorage();
    } catch (e) {
      console.error("vartemaani: " + e.message);
    }
    location.reload();
  });

  // --- The game's end ---

  function gameEnded(exitStatus) {
    logEvent({ event: "end", exitStatus });
    const again = document.getElementById("again");
    again.hidden = false;
    again.focus();
  }
  document.getElementById("again").addEventListener("click", () => location.reload());

  // --- Start ---

  window.Module = {
    preRun: [mountRecordStorage],
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  };
  focusGame();

  return { events, logEvent, showPicture, placePicture, sleep, keyArrived, pausedSeconds, toggleFullScreen, focusGame,
           storeRecord, gameEnded };
})();

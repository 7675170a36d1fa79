// The page around the game: the canvas and where the picture stands on it, the screen's text for screen
// readers, the focus, full screen, the record file in the browser's persistent storage, the clock that
// stands still while the tab is hidden, the sleeps the game's waits turn into, the controls under the
// picture (touch and game controllers are controls.js's), and the loading of the game itself. The game
// calls it as vmPage; vmPage.onEvent(listener) hears every event the page logs (the game's steps, throws,
// records and end).
"use strict";

const vmPage = (() => {
  const RECORD_DIR = "/record";
  const RECORD_FILE = RECORD_DIR + "/vm.enk";
  const DELIVERED_RECORD = "vm.enk";  // the record file delivered with the game, in this folder

  const stage = document.getElementById("stage");
  const screen = document.getElementById("screen");
  // Desynchronized: the browser takes the canvas's pixels as they are put, without a copy per frame.
  const screenContext = screen.getContext("2d", { alpha: false, desynchronized: true });

  const events = [];  // what the game reported (steps, throws, saved records, its end) and the picture's places
  const listeners = [];
  let pausedMs = 0;
  let hiddenSince = document.hidden ? performance.now() : null;
  let sleeper = null;  // the game's current sleep: {resolve, wakeOnKey, milliseconds, timer}

  function logEvent(event) {
    event.time = performance.now();
    events.push(event);
    for (const listener of listeners) listener(event);
  }

  function onEvent(listener) {
    listeners.push(listener);
  }

  // The page's notices under the picture, in Finnish and English; what a browser lacks is said here, and
  // the page goes on without it. On a phone the folded panel opens to show one.
  const NOTICES = {
    noStorage: ["Selain ei säilytä ennätystä: se katoaa, kun sivu suljetaan.",
                "The browser keeps no record: it is lost when the page is closed."],
    notStored: ["Ennätystä ei saatu tallennettua selaimeen.", "The record could not be stored in the browser."],
    newVersion: ["Pelistä on uusi versio: se tulee käyttöön, kun sivu ladataan uudelleen.",
                 "There is a new version of the game: it is used once the page is loaded again."],
    noFullScreen: ["Tämä selain ei näytä peliä koko näytöllä. Puhelimessa peli täyttää näytön, kun sen lisää " +
                   "kotivalikkoon.", "This browser does not show the game in full screen. On a phone the game " +
                   "fills the screen once it is added to the home screen."],
  };

  function showNotice(kind) {
    const notice = document.getElementById("notice");
    notice.textContent = NOTICES[kind][language() === "en" ? 1 : 0];
    notice.dataset.kind = kind;
    notice.hidden = false;
    if (document.body.classList.contains("touch") && typeof vmControls === "object") vmControls.openInfo();
  }

  // --- The picture ---

  // The canvas is the picture's 4:3 rectangle in device pixels, which the browser shows one to one: the
  // game's host has scaled the picture sharply to it by the window's rule (whole blocks, a blend only
  // where the rectangle cuts a block), and puts only the areas that changed.
  function placePicture(width, height, ratio) {
    if (screen.width !== width || screen.height !== height) {
      screen.width = width;
      screen.height = height;
    }
    const cssWidth = width / ratio, cssHeight = height / ratio;
    screen.style.width = cssWidth + "px";
    screen.style.height = cssHeight + "px";
    logEvent({ event: "placed", width, height, cssWidth, cssHeight, ratio,
               areaWidth: stage.clientWidth, areaHeight: stage.clientHeight });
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

  let modePicture = null;  // where the mode's picture is in the game's memory: {address, width, height}

  // The area `left`, `top`, `width` x `height` of the canvas's pixels at `address` in the game's memory,
  // rows of canvasWidth pixels; `mode` is the mode's picture they were scaled from.
  function showArea(heap, address, canvasWidth, left, top, width, height, mode, modeWidth, modeHeight) {
    const rows = new Uint8ClampedArray(heap.buffer, address + top * canvasWidth * 4, height * canvasWidth * 4);
    screenContext.putImageData(new ImageData(rows, canvasWidth, height), 0, top, left, 0, width, height);
    modePicture = { address: mode, width: modeWidth, height: modeHeight };
    vmStatus.loaded();
  }

  // The mode's picture the canvas shows, one pixel for each of the mode's, as a PNG data address.
  function pictureAddress() {
    const { address, width, height } = modePicture;
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, address, width * height * 4);  // the game's memory now
    canvas.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
    return canvas.toDataURL("image/png");
  }

  // The text of the game's text and menu screens, read out by screen readers as it changes.
  function showText(text) {
    document.getElementById("screen-text").textContent = text;
  }

  // --- Sleeping, keys and the hidden tab ---

  let neverPauses = false;  // a game of an online room: the other devices would wait for a paused one

  function wake() {
    if (!sleeper) return;
    clearTimeout(sleeper.timer);
    const resolve = sleeper.resolve;
    sleeper = null;
    resolve();
  }

  // A game that never pauses sleeps on a worker's timer while its tab is hidden (timer_worker.js), or on
  // the page's own where the browser gives it no worker.
  const TIMER_WORKER = "timer_worker.js";
  let timerWorker = null, timerId = 0;
  function startTimerWorker() {
    try {
      timerWorker = new Worker(TIMER_WORKER);
      timerWorker.onmessage = (event) => { if (sleeper && sleeper.workerId === event.data) wake(); };
      timerWorker.onerror = () => { timerWorker = null; };
    } catch (e) {
      timerWorker = null;
    }
  }

  function armTimer() {
    if (!sleeper || sleeper.milliseconds < 0) return;
    if (document.hidden && neverPauses && timerWorker) {
      sleeper.workerId = ++timerId;
      timerWorker.postMessage({ id: timerId, milliseconds: sleeper.milliseconds });
    } else if (!document.hidden || neverPauses) {
      sleeper.timer = setTimeout(wake, sleeper.milliseconds);
    }
  }

  // wakeOnKey: a key ends the sleep; wakeOnRoom: a message from the online room does.
  function sleep(milliseconds, wakeOnKey, wakeOnRoom = false) {
    return new Promise((resolve) => {
      sleeper = { resolve, wakeOnKey, wakeOnRoom, milliseconds, timer: undefined };
      armTimer();
    });
  }

  function keyArrived() {
    if (sleeper && sleeper.wakeOnKey) wake();
  }

  function roomArrived() {
    if (sleeper && sleeper.wakeOnRoom) wake();
  }

  // A hidden tab is a stopped PC: no timer runs, and the time it stays hidden never reaches the game's
  // clock. Shown again, the game looks at its clock and goes on where it was. A game of an online room
  // never stops so.
  document.addEventListener("visibilitychange", () => {
    if (neverPauses) return;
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

  // From here on the clock runs and the sleeps end whether the tab is shown or not; the time it stood
  // still before stays as it was.
  function neverPause() {
    if (hiddenSince !== null) pausedMs += performance.now() - hiddenSince;
    hiddenSince = null;
    neverPauses = true;
    if (typeof Worker === "function") startTimerWorker();
  }

  // --- Full screen and focus ---

  function toggleFullScreen() {
    const target = vmControls.fullScreenElement() || stage;  // with the touch controls, when they show
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (target.requestFullscreen) target.requestFullscreen().catch(() => {});
    else showNotice("noFullScreen");
  }

  function focusGame() {
    screen.focus({ preventScroll: true });
  }

  // The picture reached with Tab (or Shift+Tab) from the page's controls shows a ring while it has the
  // focus; focused by the page itself or by a click it shows none, as the player is looking at it.
  let tabbing = false;
  addEventListener("keydown", (e) => { tabbing = e.key === "Tab"; }, true);
  addEventListener("mousedown", () => { tabbing = false; }, true);
  screen.addEventListener("focus", () => screen.classList.toggle("ring", tabbing));
  screen.addEventListener("blur", () => screen.classList.remove("ring"));

  document.addEventListener("fullscreenchange", focusGame);
  // A control of the panel clicked with the pointer hands the keys back to the game after it: SPACE and
  // ENTER are the game's, and never press the control again.
  document.getElementById("controls").addEventListener("click", (e) => {
    if (e.detail > 0 && e.target.closest("button")) setTimeout(focusGame);
  });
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

  // The delivered record file, fetched once a visit however often it is wanted: its name carries its
  // contents' hash, so the browser's cache never holds another file under it.
  let delivered = null;
  function deliveredRecord() {
    if (!delivered) {
      delivered = fetch(DELIVERED_RECORD).then(async (response) => {
        if (!response.ok) throw new Error("the delivered record file is missing");
        return new Uint8Array(await response.arrayBuffer());
      });
      delivered.catch(() => { delivered = null; });  // a failed fetch is tried again the next time
    }
    return delivered;
  }

  // Writes the file system's changes into the browser's storage: one IndexedDB transaction, which a
  // closed tab either finishes or leaves undone, so the stored record is the old one or the new one.
  // A browser without IndexedDB (or one that refuses it to the page) keeps the record folder in memory
  // only: the game plays, and the page says that the record goes with the page.
  let storageKept = true;
  function syncToStorage() {
    if (!storageKept) return Promise.resolve(false);
    return new Promise((resolve) => fileSystem().syncfs(false, (error) => resolve(!error)));
  }

  // Before the game starts: the stored record file, or on a first visit the delivered one.
  function mountRecordStorage() {
    const FS = fileSystem();
    FS.mkdir(RECORD_DIR);
    storageKept = typeof indexedDB === "object" && indexedDB !== null;
    if (storageKept) FS.mount(FS.filesystems.IDBFS, {}, RECORD_DIR);
    Module.addRunDependency("record");
    const fill = storageKept ? (done) => FS.syncfs(true, done) : (done) => done(new Error("no IndexedDB"));
    fill(async (error) => {
      if (error) showNotice("noStorage");
      if (!exists(RECORD_FILE)) {
        try {
          FS.writeFile(RECORD_FILE, await deliveredRecord());
          await syncToStorage();
        } catch (e) {
          console.error("vartemaani: " + e.message);
        }
      }
      Module.removeRunDependency("record");
      if (!error) keepStorageOfAnOwnRecord();
    });
  }

  // A record of the player's own from an earlier visit is worth keeping as much as a new one.
  async function keepStorageOfAnOwnRecord() {
    try {
      const stored = fileSystem().readFile(RECORD_FILE), delivered = await deliveredRecord();
      if (stored.length !== delivered.length || stored.some((byte, i) => byte !== delivered[i])) askToKeepStorage();
    } catch (e) {
      console.error("vartemaani: " + e.message);
    }
  }

  async function storeRecord(holder, distance) {
    const stored = await syncToStorage();
    logEvent({ event: "record", holder, distance, stored });
    if (!stored) showNotice("notStored");
    else askToKeepStorage();
  }

  // A record of the player's own is worth keeping: the browser is asked, once, not to drop the page's
  // storage when it runs short of space. Whether it agreed goes into the event log.
  let keepAsked = false;
  async function askToKeepStorage() {
    if (keepAsked || !(navigator.storage && navigator.storage.persist)) return;
    keepAsked = true;
    let kept = false;
    try {
      kept = await navigator.storage.persisted() || await navigator.storage.persist();
    } catch (e) {
      console.error("vartemaani: " + e.message);
    }
    logEvent({ event: "persist", kept });
  }

  // The "reset record" control: the delivered record file in place of the stored one, then the game
  // starts again with it.
  document.getElementById("reset").addEventListener("click", async () => {
    if (!window.confirm("Palautetaanko alkuperäinen ennätys? Nykyinen ennätys häviää.")) {
      focusGame();
      return;
    }
    if (!window.Module || !Module.FS) {  // the game never loaded: there is no storage to reach yet
      location.reload();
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

  // --- The language (vmStatus says which): the page's own words, and the chooser that reloads in another ---

  const LANGUAGE_STORAGE = "vartemaani-language";
  const language = vmStatus.language;

  // The page's own words in the language: each element with data-en says it in English; the Finnish is
  // kept as the element's own text.
  function translatePage(code) {
    document.documentElement.lang = code;
    for (const element of document.querySelectorAll("[data-en]")) {
      if (!("fi" in element.dataset)) element.dataset.fi = element.textContent;
      element.textContent = code === "en" ? element.dataset.en : element.dataset.fi;
    }
    for (const element of document.querySelectorAll("[data-en-label]")) {
      if (!("fiLabel" in element.dataset)) element.dataset.fiLabel = element.getAttribute("aria-label") || "";
      element.setAttribute("aria-label", code === "en" ? element.dataset.enLabel : element.dataset.fiLabel);
    }
  }

  const chooser = document.getElementById("language");
  if (chooser) {
    chooser.value = language();
    chooser.addEventListener("change", () => {
      try {
        localStorage.setItem(LANGUAGE_STORAGE, chooser.value);
      } catch (e) {
        // kept in the address alone
      }
      const address = new URL(location.href);
      address.searchParams.set("lang", chooser.value);
      location.assign(address.href);
    });
  }
  translatePage(language());

  // --- The game's end ---

  // The record file's trouble, told under the picture: the game's own screen shows only its error line
  // or its warning.
  onEvent((event) => {
    if (event.event === "step" && event.name === "runTamperWarning") vmStatus.explainTamperedRecord();
  });

  function gameStopped(errorNumber, place) {
    vmStatus.explainRecordError(errorNumber, place);
  }

  function gameEnded(exitStatus) {
    logEvent({ event: "end", exitStatus });
    const again = document.getElementById("again");
    again.hidden = false;
    again.focus();
  }
  document.getElementById("again").addEventListener("click", () => location.reload());

  // --- Start: the game's WebAssembly fetched with its progress shown, then the game's script ---

  const GAME_SCRIPT = "vartemaani.js";
  const GAME_WASM = "vartemaani.wasm";
  // The WebAssembly's own size, written in by the build: a server that sends it compressed names only the
  // compressed size in its Content-Length.
  const GAME_WASM_BYTES = Number("@VM_WASM_BYTES@") || 0;

  async function fetchWasm() {
    const response = await fetch(GAME_WASM);
    if (!response.ok || !response.body) throw new Error(GAME_WASM + ": " + response.status);
    const compressed = Boolean(response.headers.get("Content-Encoding"));
    const total = GAME_WASM_BYTES || (compressed ? 0 : Number(response.headers.get("Content-Length")) || 0);
    const reader = response.body.getReader();
    const parts = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      received += value.length;
      vmStatus.loading(received, total);
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  function loadGameScript() {
    const script = document.createElement("script");
    script.src = GAME_SCRIPT;
    script.onerror = () => vmFileMissing(GAME_SCRIPT);
    document.body.appendChild(script);
  }

  async function start() {
    if (!vmStatus.canStart()) return;
    window.Module = {
      preRun: [mountRecordStorage, vmReplayView.prepare],
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      onAbort: (what) => vmStatus.fail("aborted", String(what)),
    };
    try {
      window.Module.wasmBinary = await fetchWasm();
    } catch (e) {
      console.error("vartemaani: " + e.message);
      vmFileMissing(GAME_WASM);
      return;
    }
    loadGameScript();
  }

  // --- The page as an app: its files kept by the service worker for the next visit, offline too ---

  // The worker is registered once the game's first picture is up: by then the page has fetched its files,
  // and the worker takes them from the browser's cache instead of fetching them again beside the page.
  function keepFilesForOffline() {
    if (!("serviceWorker" in navigator) || location.protocol === "file:") return;
    if (!vmStatus.hasLoaded()) {
      vmStatus.onLoaded(keepFilesForOffline);
      return;
    }
    const updating = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      logEvent({ event: "worker", updated: updating });
      if (updating) showNotice("newVersion");
    });
    navigator.serviceWorker.register("service_worker.js").catch((e) => console.error("vartemaani: " + e.message));
  }

  focusGame();
  start();
  keepFilesForOffline();

  return { events, logEvent, onEvent, showArea, placePicture, showText, pictureAddress, sleep, keyArrived,
           roomArrived, wakeGame: wake, pausedSeconds, neverPause, toggleFullScreen, focusGame, storeRecord,
           gameStopped, gameEnded, showNotice, language };
})();

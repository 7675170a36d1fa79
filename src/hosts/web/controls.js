// The page's controls besides its keyboard: touch buttons beside or under the picture, one for each key
// the game's announced prompt takes, named by what it does in the game's language with the key small
// beside it; the name field that opens a phone's own keyboard; game controllers read through the Gamepad
// API while one is connected, with a line beside the picture saying which button does what; and the keys
// of one's own, kept in the page's storage. Every control ends in a key typed for the game. The host
// calls it as vmControls.
"use strict";

const vmControls = (() => {
  const KEYS_STORAGE = "vartemaani-keys";
  const PAD_BUTTONS = 17;  // the standard layout's buttons; 12 to 15 are the D-pad, which the left stick is too
  const STICK = { press: 0.5, release: 0.25 };
  const GLYPHS = { UP: "\u25b2", DOWN: "\u25bc", LEFT: "\u25c0", RIGHT: "\u25b6" };

  const body = document.body;
  const padLeft = document.getElementById("pad-left");
  const padRight = document.getElementById("pad-right");
  const nameField = document.getElementById("name-entry");
  const keysText = document.getElementById("keys-text");
  const keysProblems = document.getElementById("keys-problems");

  let host = 0;  // the game's host, once it runs
  // What the game waits for, as the host tells it (page_prompt.h): the kind, the keys with their meanings
  // and labels in the game's language, and the controller's help line.
  let prompt = { kind: "nothing", step: "", player: 0, computer: false, hand: 0, text: "", keys: [], pad: "", language: "fi" };
  let shownLayout = "";
  let typedName = "";
  let polling = false;  // a game controller is connected and read

  // The host's exports are called directly: the game sleeps in the middle of its own loop meanwhile, which
  // Module.ccall would take for a call of its own that went to sleep.
  function withText(text, use) {
    const pointer = Module.allocateUTF8(text);
    try {
      return use(pointer);
    } finally {
      Module._free(pointer);
    }
  }
  function typeKey(name) { if (host) withText(name, (p) => Module._vm_control_key(host, p)); }
  function typeText(text) { if (host) withText(text, (p) => Module._vm_control_text(host, p)); }

  // --- Which controls the prompt needs: one button for each key it takes, named by what it does ---

  const BROWSING = ["previous", "next", "less", "more"];
  const FIRST = (keys, meaning) => keys.filter((k) => k.meaning === meaning).slice(0, 1);

  // The buttons of each side and the kind of the layout (which page.css arranges): the arrows that do
  // something on the left and the choice on the right; the answers; the run-up under the thumbs, the
  // angle above the first step key and the throw above the second; one "go on".
  function layoutFor(p) {
    const keys = p.keys || [];
    switch (p.kind) {
      case "menu":
        return { left: keys.filter((k) => BROWSING.includes(k.meaning)), right: FIRST(keys, "choose"), kind: "arrows" };
      case "question":
        return { left: [], right: keys, kind: "answers" };
      case "name":
        return { left: [], right: FIRST(keys, "done"), kind: "name" };
      case "goon":
        return { left: [], right: FIRST(keys, "goon"), kind: "space" };
      case "runup": {
        if (p.computer) return { left: [], right: [], kind: "none" };
        const steps = keys.filter((k) => k.meaning === "step");
        const angle = FIRST(keys, "angle"), thrown = FIRST(keys, "throw");
        return { left: angle.concat(steps.slice(0, 1)), right: thrown.concat(steps.slice(1, 2)), kind: "runup" };
      }
      default:
        // Any other prompt (nothing awaited, the endless warning, or a kind the page does not know yet):
        // a button for every key it takes, which is none for the first two.
        return { left: [], right: keys.filter((k) => k.key !== ""), kind: keys.length ? "space" : "none" };
    }
  }

  // The word says what the button does, the key it types stands small beside it.
  function button(k, inTurn) {
    const b = document.createElement("button");
    b.type = "button";
    b.className = "control";
    b.dataset.key = k.key;
    b.dataset.meaning = k.meaning;
    if (!k.now) b.classList.add("later");
    const shownKey = GLYPHS[k.key] || k.key;
    b.setAttribute("aria-label", k.label + " " + k.key);  // the visible words first, as they show
    const label = document.createElement("span");
    label.className = "label";
    label.textContent = k.label;
    const key = document.createElement("small");
    key.className = "key";
    key.textContent = shownKey;
    b.append(label, " ", key);
    // The two step buttons alternate: each says so.
    if (k.meaning === "step" && inTurn) b.dataset.hint = inTurn;
    // A press reaches the game as the finger lands; each finger is a press of its own.
    b.addEventListener("pointerdown", (e) => {
      e.preventDefault();
      b.classList.add("down");
      typeKey(k.key);
    });
    for (const end of ["pointerup", "pointercancel", "pointerleave"])
      b.addEventListener(end, () => b.classList.remove("down"));
    // No click follows the touch: it would land on whatever the press brought up under the finger.
    b.addEventListener("touchstart", (e) => e.preventDefault(), { passive: false });
    // Activated without a pointer (a screen reader, the keyboard): still the key.
    b.addEventListener("click", (e) => { if (e.detail === 0) typeKey(k.key); });
    return b;
  }

  const IN_TURN = { fi: "vuorotellen", en: "in turn" };

  function fill(side, keys, kind) {
    const inTurn = IN_TURN[prompt.language] || IN_TURN.fi;
    side.replaceChildren(...keys.map((k) => button(k, inTurn)));
    side.dataset.kind = kind;
  }

  // The "?" panel's line for this screen: each key by what it does, its key and its controller button.
  const HELP = {
    fi: { touch: "Kosketus: painikkeet kuvan vierellä.", key: "näppäin", button: "ohjain" },
    en: { touch: "Touch: the buttons beside the picture.", key: "key", button: "controller" },
  };
  function describe(p) {
    const words = HELP[p.language] || HELP.fi;
    const items = (p.keys || []).filter((k) => k.key !== "").map((k) =>
      k.label + ": " + words.key + " " + k.key + (k.button ? ", " + words.button + " " + k.button : ""));
    return items.length ? words.touch + " " + items.join("; ") + "." : "";
  }

  function render() {
    const layout = layoutFor(prompt);
    const touch = body.classList.contains("touch");
    const key = JSON.stringify(layout) + touch + prompt.language;
    const help = document.getElementById("prompt-help");
    if (help) help.textContent = describe(prompt);
    const padLine = document.getElementById("pad-help");
    if (padLine) {
      padLine.textContent = prompt.pad || "";
      padLine.hidden = !polling || !prompt.pad;
    }
    if (key === shownLayout) return;
    shownLayout = key;
    body.dataset.controls = layout.kind;  // the page's layout follows what the controls are for
    fill(padLeft, layout.left, layout.kind);
    fill(padRight, layout.right, layout.kind);
    showNameField(layout.kind === "name" && touch);
  }

  // --- The name field: the phone's own keyboard, its text typed key by key ---

  function showNameField(show) {
    if (show === !nameField.hidden) return;
    nameField.hidden = !show;
    nameField.value = typedName = "";
    if (show) {
      padRight.prepend(nameField);
      nameField.focus({ preventScroll: true });
    } else {
      nameField.blur();
      document.getElementById("controls-home").append(nameField);
      vmPage.focusGame();
    }
  }

  // The text as it stands against the text typed so far: characters added at its end are typed, one taken
  // away is a BACKSPACE; any other change types the difference from where the two part.
  nameField.addEventListener("input", () => {
    const now = nameField.value;
    let same = 0;
    while (same < now.length && same < typedName.length && now[same] === typedName[same]) ++same;
    for (let i = typedName.length; i > same; --i) typeKey("BACKSPACE");
    if (now.length > same) typeText(now.slice(same));
    typedName = now;
  });
  nameField.addEventListener("keydown", (e) => {
    if (e.key === "Enter") {
      e.preventDefault();
      typeKey("ENTER");
    }
  });

  // --- Touch: the controls show once the first touch comes (or on a coarse pointer) ---

  function useTouch() {
    if (body.classList.contains("touch")) return;
    body.classList.add("touch");
    render();
    placeAgain();
  }

  // The picture's area changed without the tab changing size: the host places the picture again.
  function placeAgain() { window.dispatchEvent(new Event("resize")); }

  if (matchMedia("(pointer: coarse)").matches) useTouch();
  document.addEventListener("pointerdown", (e) => { if (e.pointerType === "touch") useTouch(); }, true);
  // Nothing under play scrolls, zooms or selects: no long-press menu, no pinch, no double-tap zoom.
  for (const type of ["contextmenu", "selectstart", "dblclick", "gesturestart"])
    document.getElementById("play").addEventListener(type, (e) => e.preventDefault());
  // One finger never scrolls the page under play; two may zoom it.
  document.addEventListener("touchmove", (e) => {
    if (e.touches.length === 1 && !e.target.closest("#info")) e.preventDefault();
  }, { passive: false });

  // The panel lies over the page: the picture keeps its place. Closed, the keys go to the game again.
  function showInfo(open) {
    if (body.classList.contains("info-open") === open) return;
    body.classList.toggle("info-open", open);
    document.getElementById("help").setAttribute("aria-expanded", String(open));
    if (!open) vmPage.focusGame();
  }
  document.getElementById("help").addEventListener("click", () => showInfo(!body.classList.contains("info-open")));

  // --- Game controllers: read at each animation frame, only while one is connected ---

  const held = new Map();  // the buttons each pad held at the last look

  function connectedPads() {
    return Array.from(navigator.getGamepads ? navigator.getGamepads() : []).filter((p) => p && p.connected);
  }

  function pressedButtons(pad, before) {
    const now = [];
    for (let i = 0; i < PAD_BUTTONS; ++i) {
      const b = pad.buttons[i];
      now[i] = !!b && (b.pressed || b.value > 0.5);
    }
    // The left stick: pushed past half its way a direction presses, and lets go back under a quarter.
    const [x = 0, y = 0] = pad.axes;
    const stick = [[12, -y], [13, y], [14, -x], [15, x]];
    for (const [i, v] of stick) now[i] = now[i] || v > STICK.press || (before[i] && v > STICK.release);
    return now;
  }

  function pollPads() {
    const pads = connectedPads();
    if (pads.length === 0) {
      polling = false;
      held.clear();
      render();
      return;
    }
    for (const pad of pads) {
      const before = held.get(pad.index) || [];
      const now = pressedButtons(pad, before);
      now.forEach((down, i) => { if (down && !before[i] && host) Module._vm_pad_button(host, i); });
      held.set(pad.index, now);
    }
    requestAnimationFrame(pollPads);
  }

  function startPolling() {
    if (polling || connectedPads().length === 0) return;
    polling = true;
    render();  // the controller's line shows once a pad is there
    requestAnimationFrame(pollPads);
  }
  addEventListener("gamepadconnected", startPolling);

  // --- Keys of one's own: "[keys]" lines kept in the page's storage ---

  function storedKeys() {
    try {
      return localStorage.getItem(KEYS_STORAGE) || "";
    } catch (e) {
      return "";
    }
  }

  function applyKeys(lines) {
    const problems = host ? vmStatus.keyProblems(withText(lines, (p) => Module.UTF8ToString(Module._vm_set_keys(host, p))))
                          : "";
    keysProblems.textContent = problems;
    keysProblems.hidden = problems === "";
    return problems;
  }

  // Saved, the keys go to the game at once (SPACE presses no "Tallenna" again); lines with problems keep
  // the focus in the text to mend them.
  document.getElementById("keys-save").addEventListener("click", () => {
    let kept = true;
    try {
      localStorage.setItem(KEYS_STORAGE, keysText.value);
    } catch (e) {
      kept = false;
    }
    const problems = applyKeys(keysText.value);
    if (!kept) {
      keysProblems.textContent = (problems ? problems + "\n" : "") +
          "Selain ei säilytä näppäimiä: ne ovat käytössä, kunnes sivu suljetaan.";
      keysProblems.hidden = false;
    }
    if (problems) keysText.focus();
    else vmPage.focusGame();
  });

  // The panel opened takes the keys into its text; closed, they go to the game, never to its heading
  // (where SPACE would close it again).
  document.getElementById("keys-panel").addEventListener("toggle", (e) => {
    if (e.target.open) keysText.focus({ preventScroll: false });
    else vmPage.focusGame();
  });

  // --- The host's side ---

  // The game's host is running: the stored keys apply, and a pad already connected is read.
  function attach(gameHost) {
    host = gameHost;
    // The panel opens by itself where it has something to say: the tamper warning's explanation, and the
    // game's end with its "Pelaa uudelleen".
    vmPage.onEvent((e) => {
      if (e.event === "end" || (e.event === "step" && e.name === "runTamperWarning")) showInfo(true);
    });
    keysText.value = storedKeys();
    // After the host's start-up call returns: the host takes calls only between its own.
    Promise.resolve().then(() => {
      applyKeys(keysText.value);
      startPolling();
    });
  }

  function show(announced) {
    prompt = announced;
    render();
  }

  // In full screen, the picture together with its touch controls.
  function fullScreenElement() {
    return body.classList.contains("touch") ? document.getElementById("play") : null;
  }

  return { attach, show, fullScreenElement, polling: () => polling, prompt: () => prompt, openInfo: () => showInfo(true) };
})();

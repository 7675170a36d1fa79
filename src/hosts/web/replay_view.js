// The page's replays: a replay to watch instead of a game, from the page's address (?replay=NAME, a file
// beside the page or any address, such as a record board's) or a file opened or dropped on the page; and
// the last game's replay, kept by the game beside the record file in the browser's storage, offered for
// download. The game calls it as vmReplayView; the page starts it through prepare() before the game runs.
"use strict";

const vmReplayView = (() => {
  const WATCHED = "/watch.vmr";              // where the game looks for a replay to watch
  const LAST_GAME = "/record/last-game.vmr"; // the game's own, in the browser's storage
  const PENDING = "vmReplayPending";         // a replay opened or dropped, carried over the page's reload
  const LONGEST = 16 << 20;                  // the longest replay the game reads

  function notice(text) {
    const line = document.getElementById("notice");
    line.textContent = text;
    line.hidden = false;
  }

  function toBase64(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  function fromBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // The replay the page was given: opened or dropped before the reload, else named in the address.
  async function replayBytes() {
    const pending = sessionStorage.getItem(PENDING);
    if (pending !== null) {
      sessionStorage.removeItem(PENDING);
      return fromBase64(pending);
    }
    const name = new URLSearchParams(location.search).get("replay");
    if (!name) return null;
    const response = await fetch(new URL(name, location.href), { cache: "no-store" });
    if (!response.ok) throw new Error(name + ": " + response.status);
    return new Uint8Array(await response.arrayBuffer());
  }

  // Before the game starts: the replay to watch put where the game looks for it.
  function prepare() {
    Module.addRunDependency("replay");
    replayBytes().then((bytes) => {
      if (bytes && bytes.length > LONGEST) throw new Error("the replay is longer than 16 MiB");
      if (bytes) FS.writeFile(WATCHED, bytes);
      if (bytes) vmPage.logEvent({ event: "watching", bytes: bytes.length });
    }).catch((e) => {
      console.error("vartemaani: " + e.message);
      notice("Uusintaa ei saatu ladattua: " + e.message);
    }).finally(() => Module.removeRunDependency("replay"));
  }

  // A replay file opened or dropped: the page starts again to watch it.
  async function watchFile(file) {
    if (!file) return;
    if (file.size > LONGEST) {
      notice("Tiedosto on liian pitkä uusinnaksi.");
      return;
    }
    try {
      sessionStorage.setItem(PENDING, toBase64(new Uint8Array(await file.arrayBuffer())));
    } catch (e) {
      notice("Uusintaa ei voitu avata: " + e.message);
      return;
    }
    location.reload();
  }

  document.getElementById("replay-file").addEventListener("change", (event) => watchFile(event.target.files[0]));
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    watchFile(event.dataTransfer.files[0]);
  });

  // The last game's replay as a download, once the game has kept one.
  document.getElementById("last-game").addEventListener("click", () => {
    let bytes;
    try {
      bytes = FS.readFile(LAST_GAME);
    } catch (e) {
      notice("Tallennettua peliä ei vielä ole.");
      return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = "last-game.vmr";
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  });

  // The game kept its last replay in the file system: into the browser's storage with it.
  function lastGameKept() {
    return new Promise((resolve) => FS.syncfs(false, (error) => {
      vmPage.logEvent({ event: "lastGame", stored: !error });
      resolve();
    }));
  }

  // The watched replay came to its end, was stopped, or was refused (with its reason).
  function ended(refusal) {
    vmPage.logEvent({ event: "replayEnd", refusal });
    if (refusal) notice("Uusintaa ei voi katsoa: " + refusal);
    // "Pelaa" starts the page again as the game, without the replay in its address.
    history.replaceState(null, "", location.pathname);
    const play = document.getElementById("again");
    play.textContent = "Pelaa";
    play.hidden = false;
  }

  return { prepare, lastGameKept, ended };
})();

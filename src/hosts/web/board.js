// The record board in the page: "Lähetä tulos" under the canvas once a game has ended, and the board's
// best throws, each with "Katso", which plays its replay in the page. It is there only when the page was
// built with a board's address (scripts/web --board URL); nothing is sent unless the player clicks.
"use strict";

const vmBoard = (() => {
  const BOARD = "@VM_BOARD_URL@".replace(/\/+$/, "");  // filled in by the build; empty: no board
  const LAST_GAME = "/record/last-game.vmr";  // the page's replay of its last game, in its storage
  const LIMIT = 10;
  if (!BOARD || BOARD.startsWith("@")) return null;

  const section = document.createElement("section");
  section.id = "board";
  section.setAttribute("aria-label", "Ennätyslista");
  section.innerHTML =
    '<p><button id="board-submit" type="button" hidden>Lähetä tulos</button></p>' +
    '<p id="board-status" role="status"></p>' +
    "<h2>Ennätyslista</h2>" +
    '<ol id="board-list"></ol>' +
    '<p><button id="board-refresh" type="button">Päivitä lista</button></p>';
  document.getElementById("info").before(section);
  const submitButton = document.getElementById("board-submit");
  const status = document.getElementById("board-status");
  const list = document.getElementById("board-list");

  function say(text) {
    status.textContent = text;  // the board's words are text, never markup
  }

  function metres(distance) {
    return Number(distance).toFixed(2) + " m";
  }

  // The page's address with the replay to watch: the page plays a replay named by ?replay=.
  function watchAddress(id) {
    const url = new URL(location.href);
    url.search = "?replay=" + encodeURIComponent(BOARD + "/api/replays/" + id);
    return url.href;
  }

  function listLine(line) {
    const item = document.createElement("li");
    const text = document.createElement("span");
    text.textContent = line.name + " " + metres(line.distance) + " (" + line.date + ") ";
    const watch = document.createElement("a");
    watch.textContent = "Katso";
    watch.href = watchAddress(line.replay);
    item.append(text, watch);
    return item;
  }

  async function showBoard() {
    try {
      const response = await fetch(BOARD + "/api/records?limit=" + LIMIT, { cache: "no-store" });
      if (!response.ok) throw new Error(String(response.status));
      const board = await response.json();
      list.replaceChildren(...board.records.map(listLine));
      if (board.records.length === 0) say("Listalla ei ole vielä tuloksia.");
    } catch (e) {
      say("Ennätyslistaa ei saatu: " + e.message);
    }
  }

  function lastGame() {
    try {
      return Module.FS.readFile(LAST_GAME);
    } catch (e) {
      return null;
    }
  }

  // Offered once a game with a human throw has ended ("Lopetus", or ESC in a run-up) and its replay is in
  // the page's storage.
  function offer() {
    if (lastGame()) submitButton.hidden = false;
  }

  async function submit() {
    const replay = lastGame();
    if (!replay) return say("Viimeisen pelin tallennetta ei löydy.");
    submitButton.disabled = true;
    say("Lähetetään...");
    try {
      const response = await fetch(BOARD + "/api/replays", {
        method: "POST", body: replay, headers: { "Content-Type": "application/octet-stream" } });
      const answer = await response.json();
      if (response.ok) {
        const best = answer.throws.map((t) => t.name + " " + metres(t.distance)).join(", ");
        say((answer.stored ? "Tulos lähetetty: " : "Tulos oli jo listalla: ") + best);
        submitButton.hidden = true;
      } else {
        say("Lista ei hyväksynyt tulosta: " + (answer.refused || response.status));
      }
    } catch (e) {
      say("Tulosta ei saatu lähetettyä: " + e.message);
    }
    submitButton.disabled = false;
    showBoard();
  }

  submitButton.addEventListener("click", submit);
  document.getElementById("board-refresh").addEventListener("click", showBoard);

  // The game's events as the page hears them: a human's throw, then the game's end, when the page has
  // kept the replay of the game just played as the last game.
  let humanThrew = false;
  vmPage.onEvent((event) => {
    if (event.event === "throw" && event.control === 1) humanThrew = true;
    if (event.event === "end" && humanThrew) setTimeout(offer);
  });

  showBoard();
  return { showBoard, submit, offer };
})();

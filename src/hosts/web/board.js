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
  section.setAttribute("aria-label", vmStatus.say("Ennätyslista", "Record board"));
  section.innerHTML =
    '<p><button id="board-submit" type="button" hidden>' + vmStatus.say("Lähetä tulos", "Send the result") + '</button></p>' +
    '<p id="board-status" role="status"></p>' +
    "<h2>" + vmStatus.say("Ennätyslista", "Record board") + "</h2>" +
    '<ol id="board-list"></ol>' +
    '<p><button id="board-refresh" type="button">' + vmStatus.say("Päivitä lista", "Refresh the list") + '</button></p>';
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
    watch.textContent = vmStatus.say("Katso", "Watch");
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
      if (board.records.length === 0) say(vmStatus.say("Listalla ei ole vielä tuloksia.", "The board holds no results yet."));
    } catch (e) {
      say(vmStatus.say("Ennätyslistaa ei saatu: ", "The board could not be read: ") + e.message);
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
    if (!replay) return say(vmStatus.say("Viimeisen pelin tallennetta ei löydy.", "The last game's replay is not there."));
    submitButton.disabled = true;
    say(vmStatus.say("Lähetetään...", "Sending..."));
    try {
      const response = await fetch(BOARD + "/api/replays", {
        method: "POST", body: replay, headers: { "Content-Type": "application/octet-stream" } });
      const answer = await response.json();
      if (response.ok) {
        const best = answer.throws.map((t) => t.name + " " + metres(t.distance)).join(", ");
        say((answer.stored ? vmStatus.say("Tulos lähetetty: ", "Result sent: ")
                           : vmStatus.say("Tulos oli jo listalla: ", "The result was on the board already: ")) + best);
        submitButton.hidden = true;
      } else {
        say(vmStatus.say("Lista ei hyväksynyt tulosta: ", "The board refused the result: ") + (answer.refused || response.status));
      }
    } catch (e) {
      say(vmStatus.say("Tulosta ei saatu lähetettyä: ", "The result could not be sent: ") + e.message);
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

// The record board in the page: "Lähetä tulos" under the canvas once a game has ended, with the place of
// each throw the board stored or the board's reason in Finnish; the board's best throws, each with
// "Katso", which plays its replay in the page; and "Etsi nimellä", a name's own throws. It is there only
// when the page was built with a board's address (scripts/web --board URL); nothing is sent unless the
// player clicks.
"use strict";

const vmBoard = (() => {
  const BOARD = "@VM_BOARD_URL@".replace(/\/+$/, "");  // filled in by the build; empty: no board
  const LAST_GAME = "/record/last-game.vmr";  // the page's replay of its last game, in its storage
  const LIMIT = 10;
  if (!BOARD || BOARD.startsWith("@")) return null;

  // In the panel under the picture, after its controls: the panel scrolls, the picture keeps its size. The
  // list folds behind its heading (folded on phones, open elsewhere).
  const section = document.createElement("section");
  section.id = "board";
  section.setAttribute("aria-label", "Ennätyslista");
  section.innerHTML =
    '<p><button id="board-submit" type="button" hidden>Lähetä tulos</button></p>' +
    '<p id="board-status" role="status"></p>' +
    '<details id="board-fold"><summary><h2>Ennätyslista</h2></summary>' +
    '<ol id="board-list"></ol>' +
    '<p><button id="board-refresh" type="button">Päivitä lista</button></p>' +
    '<form id="board-search"><label>Nimi <input id="board-name" type="text" maxlength="18" autocomplete="off"></label> ' +
    '<button id="board-find" type="submit">Etsi nimellä</button></form>' +
    '<p id="board-found-status" role="status"></p>' +
    '<ol id="board-found"></ol></details>';
  document.getElementById("controls").after(section);
  document.getElementById("board-fold").open = !document.body.classList.contains("touch");
  const submitButton = document.getElementById("board-submit");
  const status = document.getElementById("board-status");
  const list = document.getElementById("board-list");
  const found = document.getElementById("board-found");
  const foundStatus = document.getElementById("board-found-status");

  // The board's answers that carry no words of their own, by their HTTP status.
  const STATUS_WORDS = {
    400: "Taulu ei ota pyyntöä vastaan sellaisenaan.",
    404: "Sellaista ei ole taululla.",
    405: "Taulu ei ota pyyntöä vastaan sellaisenaan.",
    413: "Uusinta on suurempi kuin yksikään peli.",
    415: "Lähetä uusinta tiedostona.",
    429: "Liian monta uusintaa samasta osoitteesta: odota minuutti.",
    503: "Taulu on kiireinen: yritä hetken päästä uudelleen.",
  };

  // The board's reason in Finnish: its own words, or the status's.
  function reason(answer, httpStatus) {
    return (answer && answer.fi) || STATUS_WORDS[httpStatus] || "Taulu ei hyväksynyt pyyntöä (" + httpStatus + ").";
  }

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
    text.textContent = line.name + " " + metres(line.distance) + " (" + line.date + ")" + (line.slow ? " hidas" : "") + " ";
    const watch = document.createElement("a");
    watch.textContent = "Katso";
    watch.href = watchAddress(line.replay);
    item.append(text, watch);
    return item;
  }

  async function showBoard() {
    try {
      const response = await fetch(BOARD + "/api/records?limit=" + LIMIT, { cache: "no-store" });
      const board = await response.json();
      if (!response.ok) throw new Error(reason(board, response.status));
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

  // One throw of a submission as the player reads it: its place and its name's best, or why it is not there.
  function throwWords(t) {
    const head = t.name + " " + metres(t.distance) + ": ";
    if (!t.stored) return head + (t.fi || "ei listalla.");
    if (t.slow) return head + "tallennettu, mutta hidas: ei ennätyslistalle.";
    let words = head + "sijasi: " + t.rank + ".";
    if (t.best !== null && t.bestRank !== null) words += " Nimen paras " + metres(t.best) + ", ennätyslistan " + t.bestRank + ".";
    return words;
  }

  async function findName(event) {
    event.preventDefault();
    const name = document.getElementById("board-name").value;
    if (!name) return;
    try {
      const response = await fetch(BOARD + "/api/records?limit=100&name=" + encodeURIComponent(name), { cache: "no-store" });
      const answer = await response.json();
      if (!response.ok) throw new Error(reason(answer, response.status));
      found.replaceChildren(...answer.throws.map(listLine));
      foundStatus.textContent = answer.throws.length === 0 ? "Nimellä ei ole heittoja listalla." :
        answer.rank ? "Nimen sija ennätyslistalla: " + answer.rank + "." : "Nimellä ei ole riviä ennätyslistalla.";
    } catch (e) {
      foundStatus.textContent = "Hakua ei saatu tehtyä: " + e.message;
    }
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
        say((answer.stored ? "Tulos lähetetty. " : "Tulos oli jo listalla. ") + answer.throws.map(throwWords).join(" "));
        submitButton.hidden = true;
      } else if (answer && answer.throws) {
        say("Lista ei hyväksynyt tulosta. " + answer.throws.map(throwWords).join(" "));
      } else {
        say("Lista ei hyväksynyt tulosta: " + reason(answer, response.status));
      }
    } catch (e) {
      say("Tulosta ei saatu lähetettyä: " + e.message);
    }
    submitButton.disabled = false;
    showBoard();
  }

  submitButton.addEventListener("click", submit);
  document.getElementById("board-refresh").addEventListener("click", showBoard);
  document.getElementById("board-search").addEventListener("submit", findName);

  // The game's events as the page hears them: a human's throw, then the game's end, when the page has
  // kept the replay of the game just played as the last game.
  let humanThrew = false;
  vmPage.onEvent((event) => {
    if (event.event === "throw" && event.control === 1) humanThrew = true;
    if (event.event === "end" && humanThrew) setTimeout(offer);
  });

  showBoard();
  return { showBoard, submit, offer, findName };
})();

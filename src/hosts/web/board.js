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
  // The page's words in its language; the board's own refusals come in both, as "fi" and "en".
  const english = vmStatus.language() === "en";
  const say2 = vmStatus.say;

  // In the panel under the picture, after its controls: the panel scrolls, the picture keeps its size. The
  // list folds behind its heading (folded on phones, open elsewhere).
  const section = document.createElement("section");
  section.id = "board";
  section.setAttribute("aria-label", say2("Ennätyslista", "Record board"));
  section.innerHTML =
    '<p><button id="board-submit" type="button" hidden>' + say2("Lähetä tulos", "Send the result") + '</button></p>' +
    '<p id="board-status" role="status"></p>' +
    '<details id="board-fold"><summary><h2>' + say2("Ennätyslista", "Record board") + '</h2></summary>' +
    '<ol id="board-list"></ol>' +
    '<p><button id="board-refresh" type="button">' + say2("Päivitä lista", "Refresh the list") + '</button></p>' +
    '<form id="board-search"><label>' + say2("Nimi", "Name") +
    ' <input id="board-name" type="text" maxlength="18" autocomplete="off"></label> ' +
    '<button id="board-find" type="submit">' + say2("Etsi nimellä", "Find by name") + '</button></form>' +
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
    400: say2("Taulu ei ota pyyntöä vastaan sellaisenaan.", "The board does not take the request as it is."),
    404: say2("Sellaista ei ole taululla.", "The board has no such thing."),
    405: say2("Taulu ei ota pyyntöä vastaan sellaisenaan.", "The board does not take the request as it is."),
    413: say2("Uusinta on suurempi kuin yksikään peli.", "The replay is larger than any game."),
    415: say2("Lähetä uusinta tiedostona.", "Send the replay as a file."),
    429: say2("Liian monta uusintaa samasta osoitteesta: odota minuutti.", "Too many replays from one address: wait a minute."),
    503: say2("Taulu on kiireinen: yritä hetken päästä uudelleen.", "The board is busy: try again in a moment."),
  };

  // The board's reason in Finnish: its own words, or the status's.
  function reason(answer, httpStatus) {
    return (answer && (english ? answer.en : answer.fi)) || STATUS_WORDS[httpStatus] ||
      say2("Taulu ei hyväksynyt pyyntöä (", "The board refused the request (") + httpStatus + ").";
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
    text.textContent = line.name + " " + metres(line.distance) + " (" + line.date + ")" + (line.slow ? say2(" hidas", " slow") : "") + " ";
    const watch = document.createElement("a");
    watch.textContent = say2("Katso", "Watch");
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
      if (board.records.length === 0) say(say2("Listalla ei ole vielä tuloksia.", "The board holds no results yet."));
    } catch (e) {
      say(say2("Ennätyslistaa ei saatu: ", "The board could not be read: ") + e.message);
    }
  }

  function lastGame() {
    try {
      return Module.FS.readFile(LAST_GAME);
    } catch (e) {
      return null;
    }
  }

  // Offered once a game with a human throw has come back to the main menu after a competition's final
  // results, or has ended ("Lopetus", or ESC in a run-up), and its replay is in the page's storage.
  function offer() {
    if (lastGame()) submitButton.hidden = false;
  }

  // One throw of a submission as the player reads it: its place and its name's best, or why it is not there.
  function throwWords(t) {
    const head = t.name + " " + metres(t.distance) + ": ";
    if (!t.stored) return head + ((english ? t.en : t.fi) || say2("ei listalla.", "not on the board."));
    if (t.slow) return head + say2("tallennettu, mutta hidas: ei ennätyslistalle.", "kept, but slow: not for the board.");
    let words = head + say2("sijasi: ", "your place: ") + t.rank + ".";
    if (t.best !== null && t.bestRank !== null)
      words += say2(" Nimen paras ", " The name's best ") + metres(t.best) + say2(", ennätyslistan ", ", on the board ") + t.bestRank + ".";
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
      foundStatus.textContent = answer.throws.length === 0 ? say2("Nimellä ei ole heittoja listalla.", "The name has no throws on the board.") :
        answer.rank ? say2("Nimen sija ennätyslistalla: ", "The name's place on the board: ") + answer.rank + "." :
        say2("Nimellä ei ole riviä ennätyslistalla.", "The name has no line on the board.");
    } catch (e) {
      foundStatus.textContent = say2("Hakua ei saatu tehtyä: ", "The search failed: ") + e.message;
    }
  }

  async function submit() {
    const replay = lastGame();
    if (!replay) return say(say2("Viimeisen pelin tallennetta ei löydy.", "The last game's replay is not there."));
    submitButton.disabled = true;
    say(say2("Lähetetään...", "Sending..."));
    try {
      const response = await fetch(BOARD + "/api/replays", {
        method: "POST", body: replay, headers: { "Content-Type": "application/octet-stream" } });
      const answer = await response.json();
      if (response.ok) {
        say((answer.stored ? say2("Tulos lähetetty. ", "Result sent. ") : say2("Tulos oli jo listalla. ", "The result was on the board already. ")) +
            answer.throws.map(throwWords).join(" "));
        submitButton.hidden = true;
      } else if (answer && answer.throws) {
        say(say2("Lista ei hyväksynyt tulosta. ", "The board refused the result. ") + answer.throws.map(throwWords).join(" "));
      } else {
        say(say2("Lista ei hyväksynyt tulosta: ", "The board refused the result: ") + reason(answer, response.status));
      }
    } catch (e) {
      say(say2("Tulosta ei saatu lähetettyä: ", "The result could not be sent: ") + e.message);
    }
    submitButton.disabled = false;
    showBoard();
  }

  submitButton.addEventListener("click", submit);
  document.getElementById("board-refresh").addEventListener("click", showBoard);
  document.getElementById("board-search").addEventListener("submit", findName);

  // The game's events as the page hears them: a human's throw, then the replay kept as the last game's
  // (the replay so far at the main menu after a competition, or the whole game's at its end).
  let humanThrew = false;
  vmPage.onEvent((event) => {
    if (event.event === "throw" && event.control === 1) humanThrew = true;
    if ((event.event === "lastGame" || event.event === "end") && humanThrew) setTimeout(offer);
  });

  showBoard();
  return { showBoard, submit, offer, findName };
})();

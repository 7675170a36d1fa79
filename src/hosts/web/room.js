// The online room in the page: "Pelaa verkossa" opens a room on the board that serves the page, and a
// link with #room=ROOM (or the room's 8-letter code) takes a seat in one, or watches a full one. The
// room's messages go between the board's WebSocket and the game (which plays the room's game live or from
// the room's stream, page_room.cpp); the page shows the link to copy, the code, each seat's state and
// whose seat runs the game, and says why the room was lost. Each room's seat and its secret stay in the
// browser's local storage, so the same link opened again takes the seat back. The game calls it as vmRoom.
"use strict";

const vmRoom = (() => {
  const say2 = vmStatus.say;
  const CREATE = "vm-room-create";  // session storage: a new room is to be opened once the page has loaded
  const STORED = "vm-room-";        // local storage: a room's seat and secret, under the room's id
  // A room's id (32 hexadecimal digits), its code and a seat's secret are letters and digits; nothing else
  // from the address ever goes into a message to the room.
  const WORD = /^[0-9A-Za-z]{1,64}$/;
  const ROOM_ID = /^[0-9a-f]{32}$/;
  const KEPT_MS = 24 * 3600 * 1000;  // a seat kept longer than a day belongs to a room long closed
  const page = document.getElementById("room");
  const createButton = document.getElementById("room-create");

  function stored(room) {
    try {
      const kept = JSON.parse(localStorage.getItem(STORED + room) || "null");
      if (kept && Number.isInteger(kept.seat) && kept.seat >= 0 && kept.seat < 4 && WORD.test(kept.secret))
        return kept;
    } catch (e) {
      // no storage, or not ours: no seat kept
    }
    return null;
  }

  // The room whose code is `code`, among those this browser keeps a seat of.
  function storedByCode(code) {
    try {
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (!key.startsWith(STORED)) continue;
        const kept = stored(key.slice(STORED.length));
        if (kept && kept.code === code) return key.slice(STORED.length);
      }
    } catch (e) {
      // no storage
    }
    return null;
  }

  function keep(room, value) {
    try {
      if (value) localStorage.setItem(STORED + room, JSON.stringify({ ...value, at: Date.now() }));
      else localStorage.removeItem(STORED + room);
    } catch (e) {
      // a browser without storage takes no seat back on its own; the link with the secret still does
    }
  }

  // The seats of rooms long closed are let go.
  function forgetOldSeats() {
    try {
      const old = [];
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (!key.startsWith(STORED)) continue;
        const kept = JSON.parse(localStorage.getItem(key) || "null");
        if (!kept || !(Date.now() - kept.at < KEPT_MS)) old.push(key);
      }
      for (const key of old) localStorage.removeItem(key);
    } catch (e) {
      // no storage, or an entry not ours to read
    }
  }
  forgetOldSeats();

  // What the page is asked to do: the hellos to try in turn (a later one when the room refuses the one
  // before for a reason it answers), or null when the page plays no room.
  function asked() {
    let create = false;
    try {
      create = sessionStorage.getItem(CREATE) === "1";
      sessionStorage.removeItem(CREATE);
    } catch (e) {
      // no storage: no room asked for by the button
    }
    // The room's game speaks the creator's language on every device.
    if (create) return [{ words: "create " + vmStatus.language(), creates: true }];
    const found = /^#room=([^/]*)(?:\/([0-3])\/(.*))?$/.exec(location.hash);
    if (!found || !WORD.test(found[1])) return null;
    const room = found[1];
    if (found[2] !== undefined) {
      if (!WORD.test(found[3])) return null;
      return [{ words: "back " + room + " " + found[2] + " " + found[3] }];
    }
    const hellos = [];
    const id = ROOM_ID.test(room) ? room : storedByCode(room);
    const kept = id && stored(id);
    if (kept) hellos.push({ words: "back " + id + " " + kept.seat + " " + kept.secret, forget: id });
    hellos.push({ words: "seat " + room }, { words: "watch " + room });
    return hellos;
  }

  const hellos = location.protocol === "file:" ? null : asked();
  let socket = null;
  let gameRoom = 0;     // the game's side of the room (its inbox), while the game plays it
  let welcomed = false;
  let refusal = "";     // the room's word when it refused this device
  let tried = 0;        // the hello of hellos in use

  function address() {
    return (location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/api/room";
  }

  // A message to the game's inbox: the bytes copied into the game's memory for the call.
  function toGame(bytes, text) {
    if (!gameRoom) return;
    const pointer = Module._malloc(Math.max(1, bytes.length));
    try {
      HEAPU8.set(bytes, pointer);
      Module._vm_room_heard(gameRoom, pointer, bytes.length, text ? 1 : 0);
    } finally {
      Module._free(pointer);
    }
    vmPage.roomArrived();
  }

  function closeGame(why) {
    if (!gameRoom) return;
    const pointer = Module.allocateUTF8(why);
    try {
      Module._vm_room_closed(gameRoom, pointer);
    } finally {
      Module._free(pointer);
    }
    // Whatever the game sleeps for (a key, a tick), it learns at once that the room is lost here.
    vmPage.wakeGame();
  }

  function connect() {
    const hello = hellos[tried];
    socket = new WebSocket(address());
    socket.binaryType = "arraybuffer";
    const mine = socket;
    socket.onopen = () => mine.send(hello.words);
    socket.onmessage = (event) => {
      if (mine !== socket) return;
      if (typeof event.data === "string") {
        const words = event.data.split(" ");
        if (words[0] === "refused") {
          refusal = words[1] || "";
          // Before the welcome some refusals have another hello to try: a seat this browser kept that is
          // no longer its own (then a free seat), or a full room (then watching).
          const next = !welcomed && tried + 1 < hellos.length &&
            ((hello.forget && refusal === "not-your-seat") || refusal === "full");
          if (next) {
            if (hello.forget) keep(hello.forget, null);
            socket = null;
            mine.close();
            ++tried;
            refusal = "";
            connect();
            return;
          }
        }
        if (words[0] === "welcome") welcomed = true;
        toGame(new TextEncoder().encode(event.data), true);
      } else {
        toGame(new Uint8Array(event.data), false);
      }
    };
    socket.onclose = () => {
      if (mine !== socket) return;
      socket = null;
      closeGame(refusal ? "the room refused: " + refusal
                : welcomed ? "the connection to the room was lost"
                : "the room could not be reached at " + address());
    };
  }

  // The game starts to play the room: its inbox hears the room from here on.
  function open(room) {
    gameRoom = room;
    if (createButton) createButton.hidden = true;
    page.hidden = false;
    document.getElementById("room-turn").hidden = false;
    showLine("room-state", say2("Yhdistetään huoneeseen…", "Joining the room…"));
    connect();
  }

  // The game's messages to the room, in order; none once the connection is gone (the game learns it
  // from its inbox).
  function send(bytes, text) {
    if (!socket || socket.readyState !== WebSocket.OPEN) return;
    socket.send(text ? new TextDecoder().decode(bytes) : bytes.slice());
  }

  // Waits until what was sent has left the page, up to `milliseconds`: true when it has.
  async function drain(milliseconds) {
    const until = performance.now() + milliseconds;
    while (socket && socket.readyState === WebSocket.OPEN && socket.bufferedAmount > 0) {
      if (performance.now() > until) return false;
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    return !socket || socket.bufferedAmount === 0;
  }

  // --- What the page shows and tells ---

  let me = { room: "", code: "", seat: -1, link: "" };
  let seats = ["free", "free", "free", "free"];
  let turn = { seat: -1, live: false };

  function showLine(id, text) {
    document.getElementById(id).textContent = text;  // the room's words are text, never markup
  }

  function seatName(seat) {
    return say2("paikka ", "seat ") + (seat + 1);
  }

  const SEAT_WORDS = new Map([
    ["free", ["vapaa", "free"]], ["here", ["paikalla", "here"]], ["away", ["poissa", "away"]],
    ["back", ["palannut", "back"]],
  ]);

  function showSeats() {
    const items = seats.map((state, i) => {
      const item = document.createElement("li");
      item.dataset.state = state;
      const words = SEAT_WORDS.get(state) || [state, state];
      item.textContent = seatName(i) + ": " + say2(words[0], words[1]) +
        (i === me.seat ? say2(" (tämä laite)", " (this device)") : "");
      return item;
    });
    document.getElementById("room-seats").replaceChildren(...items);
  }

  // Whose seat runs the game, in the panel, and in short beside "?" where the panel is folded (phones).
  function showTurn() {
    let text, short;
    if (turn.live) {
      text = say2("Peli pyörii tällä laitteella: sinun vuorosi.", "The game runs on this device: your turn.");
      short = say2("Sinun vuorosi", "Your turn");
    } else if (turn.seat < 0) {
      text = say2("Peli odottaa: yhdelläkään paikalla ei ole laitetta.", "The game waits: no seat has a device.");
      short = say2("Odottaa laitetta", "Waiting for a device");
    } else {
      text = say2("Peli pyörii paikan ", "The game runs on seat ") + (turn.seat + 1) +
             say2(" laitteella; tämä laite seuraa.", "'s device; this device follows.");
      short = say2("Paikka ", "Seat ") + (turn.seat + 1) + say2(" pelaa", " plays");
    }
    showLine("room-state", text);
    showLine("room-turn", short);
  }

  // The room's link: the page's address with the room's id in the fragment, without this page's query
  // (its language is this player's own: each device's page speaks its player's).
  function roomLink(room) {
    return location.origin + location.pathname + "#room=" + room;
  }

  function welcome(room, code, seat, secret) {
    me = { room, code, seat, link: roomLink(room) };
    if (seat >= 0) keep(room, { seat, secret, code });
    // The page's own address names the room: loaded again, it takes its seat back.
    history.replaceState(null, "", "#room=" + room);
    const link = document.getElementById("room-link");
    link.value = me.link;
    showLine("room-code", code);
    showLine("room-me", seat >= 0 ? say2("Tämän laitteen paikka: ", "This device's seat: ") + (seat + 1)
                                  : say2("Huone on täynnä: tämä laite katsoo.", "The room is full: this device watches."));
    showSeats();
    showBind();
    vmPage.logEvent({ event: "room", state: "welcome", room, code, seat, link: me.link });
    if (seat === 0 && typeof vmControls === "object" && document.body.classList.contains("touch")) vmControls.openInfo();
  }

  // A game taken over from a device that dropped is said over the picture for a few seconds. The room
  // says the new turn and the dropped seat's state in either order: a turn that moved from a seat is
  // told once that seat is away, if it comes soon.
  const TAKE_OVER_MS = 4000;
  let moved = null;  // {from, to, at}: the turn's last move from one seat to another
  let noticeTimer;

  function tellTakeOver() {
    if (!moved || seats[moved.from] !== "away" || turn.seat !== moved.to || performance.now() - moved.at > 3000)
      return;
    const { from, to } = moved;
    moved = null;
    const notice = document.getElementById("room-notice");
    notice.textContent = say2("Paikka " + (from + 1) + " putosi pois: paikka " + (to + 1) + " jatkaa peliä",
                              "Seat " + (from + 1) + " dropped: seat " + (to + 1) + " goes on with the game");
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.hidden = true; }, TAKE_OVER_MS);
    vmPage.logEvent({ event: "room", state: "takeOver", from, to });
  }

  // The seat of each player row (row k on seat k until the lead binds them): the lead's page chooses
  // them, every page shows them. A row on a seat with no device throws on the lead's.
  const ROWS = 4;
  let bound = [0, 1, 2, 3];
  const bindLine = document.getElementById("room-bind");
  const rowChoices = [];
  for (let row = 0; row < ROWS; ++row) {
    const label = document.createElement("label");
    const choice = document.createElement("select");
    choice.dataset.row = String(row);
    for (let seat = 0; seat < 4; ++seat) choice.add(new Option(String(seat + 1), String(seat)));
    choice.value = String(row);
    choice.addEventListener("change", () => {
      sendBind();
      vmPage.focusGame();  // the keys are the game's again: SPACE and the arrows would change the choice
    });
    label.append(" " + say2("rivi ", "row ") + (row + 1) + ": ", choice);
    bindLine.append(label);
    rowChoices.push(choice);
  }

  function leadSeat() {
    return seats.findIndex((state) => state === "here" || state === "back");
  }

  // Only the lead may bind: the room cuts off any other device that tries.
  function showBind() {
    const mine = me.seat >= 0 && me.seat === leadSeat() && gameRoom !== 0;
    rowChoices.forEach((choice, row) => {
      choice.value = String(bound[row]);
      choice.disabled = !mine;
    });
  }

  function sendBind() {
    if (!socket || socket.readyState !== WebSocket.OPEN || me.seat !== leadSeat()) return showBind();
    socket.send("bind " + rowChoices.map((choice) => choice.value).join(" "));
  }

  function bindChanged(words) {
    const told = words ? words.split(" ").map(Number) : [];
    bound = rowChoices.map((_, row) => row < told.length ? told[row] : row);
    showBind();
    vmPage.logEvent({ event: "room", state: "bind", seats: bound.slice() });
  }

  function seatsChanged(states) {
    seats = states.split(" ");
    showSeats();
    showBind();
    vmPage.logEvent({ event: "room", state: "seats", seats: seats.slice() });
    tellTakeOver();
  }

  function turnChanged(seat, live) {
    if (turn.seat >= 0 && seat >= 0 && seat !== turn.seat) moved = { from: turn.seat, to: seat, at: performance.now() };
    turn = { seat, live };
    tellTakeOver();
    // The touch controls stand dimmed while another device runs the game: they type nothing then.
    document.body.classList.toggle("room-follows", !live);
    showTurn();
    vmPage.logEvent({ event: "room", state: "turn", seat, live });
  }

  // Why the room was lost, in the page's words.
  const REFUSALS = {
    "full": ["Huone on täynnä.", "The room is full."],
    "no-room": ["Huonetta ei ole: se on suljettu, tai linkki on väärä.", "There is no such room: it was closed, or the link is wrong."],
    "not-your-seat": ["Paikka ei ole tämän laitteen.", "The seat is not this device's."],
    "replaced": ["Tämä paikka avattiin toisessa ikkunassa tai laitteessa.", "This seat was opened in another window or device."],
    "too-many-tries": ["Liian monta yritystä tästä osoitteesta: odota hetki.", "Too many tries from this address: wait a while."],
    "closed-idle": ["Huone suljettiin, kun siinä ei tapahtunut mitään.", "The room was closed as nothing happened in it."],
    "too-fast": ["Laite lähetti liian nopeasti.", "The device sent too fast."],
  };

  function lostWords(why) {
    const refused = /^the room refused: (\S*)$/.exec(why);
    if (refused) {
      const words = Object.prototype.hasOwnProperty.call(REFUSALS, refused[1]) ? REFUSALS[refused[1]] : null;
      return words ? say2(words[0], words[1])
                   : say2("Huone ei hyväksynyt tätä laitetta (", "The room refused this device (") + refused[1] + ").";
    }
    if (why.startsWith("the room could not be reached"))
      return say2("Huoneeseen ei saatu yhteyttä: tämä palvelin ei tarjoa huoneita, tai verkko ei toimi.",
                  "The room could not be reached: this server offers no rooms, or the network is down.");
    if (why === "the connection to the room was lost")
      return say2("Yhteys huoneeseen katkesi. Avaa linkki uudelleen palataksesi paikallesi.",
                  "The connection to the room was lost. Open the link again to take your seat back.");
    return say2("Peli ei voi jatkua tällä laitteella: ", "The game cannot go on on this device: ") + why;
  }

  // The room's game ended here (lost empty) or the room was lost to this device.
  function ended(why) {
    gameRoom = 0;
    showBind();
    document.body.classList.remove("room-follows");
    const mine = socket;
    socket = null;
    if (mine) mine.close();
    vmPage.logEvent({ event: "room", state: "end", lost: why });
    if (why) {
      showLine("room-state", lostWords(why));
      showLine("room-turn", say2("Huone menetetty", "Room lost"));
      // A connection lost comes back to its seat when the page loads again; a room that refused the page
      // would refuse it again, so the page then plays on its own.
      if (why === "the connection to the room was lost" && me.room)
        document.getElementById("again").textContent = say2("Palaa huoneeseen", "Back to the room");
      else history.replaceState(null, "", location.pathname + location.search);
      return;
    }
    showLine("room-state", say2("Huoneen peli päättyi.", "The room's game has ended."));
    showLine("room-turn", say2("Peli päättyi", "Game over"));
    // The game is over: loaded again the page plays on its own, and the seat is no longer kept.
    if (me.room) keep(me.room, null);
    history.replaceState(null, "", location.pathname + location.search);
  }

  // "Pelaa verkossa": the page loads again and opens a room.
  if (createButton) {
    createButton.hidden = location.protocol === "file:" || hellos !== null;
    createButton.addEventListener("click", () => {
      try {
        sessionStorage.setItem(CREATE, "1");
      } catch (e) {
        vmPage.logEvent({ event: "room", state: "end", lost: "no session storage" });
        return;
      }
      history.replaceState(null, "", location.pathname + location.search);
      location.reload();
    });
  }
  // A page the player leaves leaves the room (its seat is away; the link takes it back): a page the
  // browser keeps in its back-and-forward cache would otherwise hold the seat without playing. Shown from
  // that cache again, it loads anew and comes back.
  addEventListener("pagehide", () => {
    if (socket) socket.close();
  });
  addEventListener("pageshow", (event) => {
    if (event.persisted && hellos) location.reload();
  });
  // A room's link opened in a tab that shows the page already changes only the address's fragment: the
  // page loads again to follow it.
  addEventListener("hashchange", () => {
    if (location.hash.startsWith("#room=")) location.reload();
  });
  document.getElementById("room-copy").addEventListener("click", async () => {
    const link = document.getElementById("room-link");
    try {
      await navigator.clipboard.writeText(link.value);
      showLine("room-copied", say2("Linkki kopioitu.", "Link copied."));
    } catch (e) {
      link.select();  // the player copies it by hand
      showLine("room-copied", say2("Kopioi valittu linkki.", "Copy the selected link."));
    }
  });

  return { asked: () => hellos !== null, creates: () => hellos !== null && hellos[0].creates === true,
           open, send, drain, welcome, seatsChanged, turnChanged, bindChanged, ended, lostWords };
})();

// The page's status line over the picture's place and the explanations under the picture: "Ladataan…"
// with the WebAssembly's progress until the first picture, each way the page can fail to start named in
// the page's language, and the record file's trouble in Finnish and English. It also says which language
// the page speaks (?lang=en, or the one chosen before, else Finnish), for every script of the page. The
// page calls it as vmStatus.
"use strict";

const vmStatus = (() => {
  const line = document.getElementById("status");
  const RECORD = "vm.enk";
  const RESET = "\u201cPalauta ennätys\u201d";
  const LANGUAGE_STORAGE = "vartemaani-language";
  const LANGUAGES = ["fi", "en"];

  // The page's language: ?lang=en in the address, else the one chosen before, else Finnish.
  function language() {
    const asked = new URLSearchParams(location.search).get("lang");
    if (LANGUAGES.includes(asked)) return asked;
    try {
      const kept = localStorage.getItem(LANGUAGE_STORAGE);
      if (LANGUAGES.includes(kept)) return kept;
    } catch (e) {
      // no storage: Finnish
    }
    return "fi";
  }
  const english = language() === "en";
  // The text in the page's language.
  function say(finnish, inEnglish) { return english ? inEnglish : finnish; }

  // What stopped the page from starting, by its name on the line's data-failure.
  const FAILURES = {
    noWebAssembly: () => say("Tämä selain ei osaa WebAssemblyä, jota peli tarvitsee. Avaa sivu uudemmalla selaimella.",
                             "This browser has no WebAssembly, which the game needs. Open the page in a newer browser."),
    fileAddress: () => say("Sivu on avattu suoraan tiedostona (file:), eikä selain anna sen ladata peliä. " +
                           "Avaa sivu verkkopalvelimelta, esimerkiksi komennolla scripts/web osoitteesta " +
                           "http://127.0.0.1:8080/.",
                           "The page was opened as a file (file:), and the browser does not let it load the " +
                           "game. Open it from a web server, for example scripts/web's http://127.0.0.1:8080/."),
    aborted: (what) => say("Peli pysähtyi virheeseen (" + what + "). Lataa sivu uudelleen.",
                           "The game stopped at an error (" + what + "). Load the page again."),
    pageError: (what) => say("Sivulla tapahtui virhe (" + what + "). Lataa sivu uudelleen.",
                             "The page met an error (" + what + "). Load the page again."),
  };

  let failed = false, loaded = false;

  function show(text) {
    line.textContent = text;
    line.hidden = false;
  }

  // The first failure names the cause; what fails after it only follows from it (and goes to the console).
  function fail(kind, detail) {
    console.error("vartemaani: " + kind + (detail ? ": " + detail : ""));
    if (failed || line.dataset.failure) return;  // a missing file (index.html's vmFileMissing) came first
    failed = true;
    line.dataset.failure = kind;
    line.classList.add("failure");
    show(FAILURES[kind](detail));
  }

  function loading(received, total) {
    if (failed || loaded || line.dataset.failure) return;
    const loadingWord = say("Ladataan… ", "Loading… ");
    show(total > 0 ? loadingWord + Math.floor(100 * received / total) + " %"
                   : loadingWord + Math.round(received / 1024) + say(" kt", " KB"));
  }

  // The first picture is on the canvas.
  const whenLoaded = [];
  function becameLoaded() {
    if (loaded) return;  // once: even an unchanged attribute set anew makes the browser look at the page again
    loaded = true;
    document.body.classList.add("loaded");  // the title and logo of the loading screen go
    if (!failed && !line.dataset.failure) line.hidden = true;
    for (const listener of whenLoaded.splice(0)) setTimeout(listener);
  }

  function onLoaded(listener) {
    if (loaded) setTimeout(listener);
    else whenLoaded.push(listener);
  }

  // Whether the page can start the game at all; the line names the reason when it cannot.
  function canStart() {
    if (location.protocol === "file:") fail("fileAddress");
    else if (typeof WebAssembly !== "object") fail("noWebAssembly");
    return !failed && !line.dataset.failure;
  }

  window.addEventListener("error", (e) => fail("pageError", e.message));
  window.addEventListener("unhandledrejection", (e) => fail("pageError", String(e.reason)));

  // --- The record file's trouble, under the picture ---

  function explain(kind, finnish, english) {
    const box = document.getElementById("explanation");
    box.dataset.kind = kind;
    box.querySelector("[lang=fi]").textContent = finnish;
    box.querySelector("[lang=en]").textContent = english;
    box.hidden = false;
  }

  function explainTamperedRecord() {
    explain("tampered",
            "Ennätystiedostoa " + RECORD + " on muutettu käsin: sen tarkistusluvut eivät sovi nimeen ja " +
            "tulokseen, joten peli näyttää varoitusta eikä käynnisty. Tiedosto on tämän sivun " +
            "tallennustilassa selaimessa. " + RESET + " palauttaa pelin mukana tulleen ennätyksen " +
            "(nykyinen ennätys häviää) ja käynnistää pelin uudelleen.",
            "The record file " + RECORD + " was edited by hand: its check values do not fit the name and " +
            "the distance, so the game shows a warning instead of starting. The file is in this page's " +
            "storage in the browser. " + RESET + " (reset the record) puts the record delivered with the " +
            "game back (the current record is lost) and starts the game again.");
  }

  // A stop at start-up (places 1xx) read the record file; one during a game (2xx) saved a new record.
  function explainRecordError(errorNumber, place) {
    const saving = place >= 200;
    if (saving) {
      explain("saving",
              "Peli pysähtyi (virhe " + errorNumber + "): uutta ennätystä ei saatu tallennettua " +
              "tiedostoon " + RECORD + " tämän sivun tallennustilaan selaimessa. Vanha ennätys on tallessa. " +
              "Lataa sivu uudelleen; jos virhe toistuu, selaimen tallennustila voi olla täynnä.",
              "The game stopped (error " + errorNumber + "): the new record could not be saved to the file " +
              RECORD + " in this page's storage in the browser. The old record is kept. Reload the page; " +
              "if it happens again, the browser's storage may be full.");
      return;
    }
    const where = ["tämän sivun tallennustila", "this page's storage in the browser"];
    const [finnish, english] =
        errorNumber === 53 ? ["ennätystiedostoa " + RECORD + " ei löydy " + where[0] + "sta selaimessa.",
                              "the record file " + RECORD + " is missing from " + where[1] + "."]
      : errorNumber === 62 ? ["ennätystiedosto " + RECORD + " " + where[0] + "ssa selaimessa loppuu kesken " +
                              "(se on katkennut).",
                              "the record file " + RECORD + " in " + where[1] + " ends too early (it is cut short)."]
      : ["ennätystiedostoa " + RECORD + " " + where[0] + "ssa selaimessa ei saatu luettua.",
         "the record file " + RECORD + " in " + where[1] + " could not be read."];
    explain("reading",
            "Peli pysähtyi (virhe " + errorNumber + "): " + finnish + " " + RESET + " palauttaa pelin " +
            "mukana tulleen ennätyksen ja käynnistää pelin uudelleen.",
            "The game stopped (error " + errorNumber + "): " + english + " " + RESET + " (reset the record) " +
            "puts the record delivered with the game back and starts the game again.");
  }

  // --- The keys panel's problems, in the page's words ---

  // The game's key lines name each problem in fixed English words ("line 6: not KEY = TARGET"); the page
  // in Finnish says them in Finnish, by these patterns. A problem of another form is shown as it came.
  const KEY_PROBLEMS = [
    [/^line (\d+): not KEY = TARGET$/, (n) => "rivi " + n + ": ei muotoa NÄPPÄIN = KOHDE"],
    [/^line (\d+): unknown target "(.*)"$/, (n, what) => "rivi " + n + ": tuntematon kohde \u201c" + what + "\u201d"],
    [/^line (\d+): unknown button "(.*)"$/, (n, what) => "rivi " + n + ": tuntematon ohjaimen painike \u201c" + what + "\u201d"],
    [/^line (\d+): unknown key "(.*)"$/, (n, what) => "rivi " + n + ": tuntematon näppäin \u201c" + what + "\u201d"],
  ];

  function keyProblems(text) {
    if (english) return text.replace(/\n$/, "");
    return text.split("\n").filter((l) => l !== "").map((problem) => {
      for (const [form, say] of KEY_PROBLEMS) {
        const m = form.exec(problem);
        if (m) return say(...m.slice(1));
      }
      return problem;
    }).join("\n");
  }

  return { fail, loading, loaded: becameLoaded, keyProblems, hasLoaded: () => loaded, onLoaded, canStart,
           explainTamperedRecord, explainRecordError, language, say };
})();

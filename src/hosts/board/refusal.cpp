// The refusals' codes and the player's words for each, in Finnish and in English.
#include "hosts/board/refusal.h"

#include "json/json.h"

namespace {

struct Words {
    RefusalCode code;
    const char* name;
    const char* finnish;  // %1, %2 stand for the refusal's words in order
    const char* english;
};

const Words kWords[] = {
    {RefusalCode::Unreadable, "unreadable", "Tiedosto ei ole tämän pelin uusinta, tai se on vioittunut.",
     "The file is no replay of this game, or it is damaged."},
    {RefusalCode::OtherVersion, "other-version", "Uusinta on pelin versiosta %1, jota taulu ei tunne.",
     "The replay is of version %1 of the game, which the board does not know."},
    {RefusalCode::DoesNotPlay, "does-not-play", "Uusinta ei pelaudu uudelleen samoin kuin se nauhoitettiin.",
     "The replay does not play again as it was recorded."},
    {RefusalCode::TooLongToPlay, "too-long-to-play", "Uusinnan pelaaminen uudelleen kestää liian kauan.",
     "The replay takes too long to play again."},
    {RefusalCode::NoHumanThrow, "no-human-throw", "Uusinnassa ei ole yhtään ihmispelaajan heittoa.",
     "The replay holds no throw of a human player."},
    {RefusalCode::TooFast, "too-fast", "Askeleet tulevat nopeammin kuin ihminen niitä lyö.",
     "The steps come faster than a person strikes them."},
    {RefusalCode::ClockBack, "clock-back", "Uusinnan kello käy takaperin.", "The replay's clock runs backwards."},
    {RefusalCode::Copy, "copy", "Heitto on kopio: sen heitti ensin %1 (%2).",
     "The throw is a copy: %1 threw it first (%2)."},
    {RefusalCode::NameEmpty, "name-empty", "Nimi on tyhjä.", "The name is empty."},
    {RefusalCode::NameControl, "name-control", "Nimessä on ohjausmerkki.", "The name holds a control character."},
    {RefusalCode::NameBlanks, "name-blanks",
     "Nimen \"%1\" välilyönnit eivät kelpaa: ei alkuun, loppuun eikä kahta peräkkäin, eikä muuta välilyönniltä "
     "näyttävää merkkiä.",
     "The name \"%1\" has blanks it may not have: none at its ends, never two in a row, nothing else that shows "
     "as a blank."},
    {RefusalCode::NameTooLong, "name-too-long", "Nimi \"%1\" on pidempi kuin 18 merkkiä.",
     "The name \"%1\" is longer than 18 characters."},
    {RefusalCode::NameLookAlike, "name-look-alike", "Nimi \"%1\" näyttää samalta kuin toisen pelaajan nimi \"%2\".",
     "The name \"%1\" looks like another player's name, \"%2\"."},
    {RefusalCode::NoBody, "no-body", "Pyynnössä ei ole uusintaa.", "The request holds no replay."},
    {RefusalCode::TooLarge, "too-large", "Uusinta on suurempi kuin yksikään peli.",
     "The replay is larger than any game."},
    {RefusalCode::NotOctetStream, "not-octet-stream", "Lähetä uusinta tiedostona (application/octet-stream).",
     "Send the replay as a file (application/octet-stream)."},
    {RefusalCode::TooMany, "too-many", "Liian monta uusintaa samasta osoitteesta: odota minuutti.",
     "Too many replays from one address: wait a minute."},
    {RefusalCode::Busy, "busy", "Taulu on kiireinen: yritä hetken päästä uudelleen.",
     "The board is busy: try again shortly."},
    {RefusalCode::NoSuchReplay, "no-such-replay", "Sellaista uusintaa ei ole.", "There is no such replay."},
    {RefusalCode::NoSuchAddress, "no-such-address", "Sellaista osoitetta ei ole.", "There is no such address."},
    {RefusalCode::BadRequest, "bad-request", "Taulu ei ota pyyntöä vastaan sellaisenaan.",
     "The board does not take the request as it is."},
    {RefusalCode::Failed, "failed", "Taulussa tapahtui virhe.", "The board failed."},
};

const Words& wordsOf(RefusalCode code) {
    for (const Words& w : kWords)
        if (w.code == code) return w;
    return kWords[std::size(kWords) - 1];
}

std::string filled(const char* text, const std::vector<std::string>& words) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
            const std::size_t i = static_cast<std::size_t>(p[1] - '1');
            if (i < words.size()) out += words[i];
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

const char* refusalCodeName(RefusalCode code) { return wordsOf(code).name; }
std::string refusalFinnish(const Refusal& refusal) { return filled(wordsOf(refusal.code).finnish, refusal.words); }
std::string refusalEnglish(const Refusal& refusal) { return filled(wordsOf(refusal.code).english, refusal.words); }

RefusalCode refusalOfStatus(int status) {
    switch (status) {
        case 404: return RefusalCode::NoSuchAddress;
        case 413: return RefusalCode::TooLarge;
        case 415: return RefusalCode::NotOctetStream;
        default: return RefusalCode::BadRequest;
    }
}

std::string refusalFields(const Refusal& r) {
    return "\"refused\":" + jsonString(r.detail) + ",\"code\":" + jsonString(refusalCodeName(r.code)) +
           ",\"fi\":" + jsonString(refusalFinnish(r)) + ",\"en\":" + jsonString(refusalEnglish(r));
}

std::string refusalJson(const Refusal& refusal) { return "{" + refusalFields(refusal) + "}"; }

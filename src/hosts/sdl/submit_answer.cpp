// The board's JSON answer read with nlohmann::json and put in the player's words.
#include "hosts/sdl/submit_answer.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

using nlohmann::json;

// The text with each control character (C0, DEL, C1) and each byte that is no UTF-8 shown as \xNN.
std::string plain(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (c < 0x20 || c == 0x7F || c1) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c1 ? static_cast<unsigned char>(text[++i]) : c);
            out += code;
        } else {
            out += text[i];
        }
    }
    // json's own reading has checked the answer's UTF-8; a body that is no JSON is only shown by its size.
    return out;
}

std::string textOf(const json& j, const char* key) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_string()) return {};
    return plain(j[key].get<std::string>());
}

std::string metres(const json& j, const char* key) {
    if (!j.contains(key) || !j[key].is_number()) return "?";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f m", j[key].get<double>());
    return text;
}

std::string place(const json& j, const char* key) {
    if (!j.contains(key) || !j[key].is_number_integer()) return {};
    return std::to_string(j[key].get<long long>());
}

std::string throwWords(const json& t) {
    std::string line = "  " + textOf(t, "name") + " " + metres(t, "distance") + ": ";
    if (!t.value("stored", false)) {
        const std::string fi = textOf(t, "fi");
        return line + (fi.empty() ? "ei listalla." : fi) + "\n";
    }
    if (t.value("slow", false)) return line + "tallennettu, mutta hidas: ei ennätyslistalle.\n";
    line += "sijasi: " + place(t, "rank") + ".";
    if (!place(t, "bestRank").empty())
        line += " Nimen paras " + metres(t, "best") + ", ennätyslistan " + place(t, "bestRank") + ".";
    return line + "\n";
}

const char* statusWords(long status) {
    switch (status) {
        case 413: return "Uusinta on suurempi kuin yksikään peli.";
        case 415: return "Lähetä uusinta tiedostona.";
        case 429: return "Liian monta uusintaa samasta osoitteesta: odota minuutti.";
        case 503: return "Taulu on kiireinen: yritä hetken päästä uudelleen.";
        default: return "Taulu ei hyväksynyt pyyntöä.";
    }
}

}  // namespace

std::string submitAnswerWords(long status, const std::string& body) {
    const json answer = json::parse(body, nullptr, false);
    const bool taken = status == 200 || status == 201;
    if (answer.is_discarded() || !answer.is_object()) {
        return std::string(taken ? "Taulu otti tuloksen, mutta sen vastausta ei voi lukea" : statusWords(status)) +
               " (" + std::to_string(status) + ", " + std::to_string(body.size()) + " tavua).\n";
    }
    std::string out;
    if (taken) {
        out = answer.value("stored", false) ? "Tulos lähetetty.\n" : "Tulos oli jo listalla.\n";
    } else {
        const std::string fi = textOf(answer, "fi");
        out = "Lista ei hyväksynyt tulosta: " + (fi.empty() ? std::string(statusWords(status)) : fi) + "\n";
        const std::string detail = textOf(answer, "refused");
        if (!detail.empty()) out += "  (" + detail + ")\n";
    }
    if (answer.contains("throws") && answer["throws"].is_array())
        for (const json& t : answer["throws"])
            if (t.is_object()) out += throwWords(t);
    return out;
}

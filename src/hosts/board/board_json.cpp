// The board's JSON answers, from the runner's JSON pieces.
#include "hosts/board/board_json.h"

#include "json/json.h"

namespace {

std::string throwJson(const BoardThrow& t) {
    return "{\"name\":" + jsonString(t.name) + ",\"distance\":" + jsonDistance(t.distanceCm) +
           ",\"date\":" + jsonString(t.date) + ",\"replay\":" + jsonString(t.replayId) +
           ",\"round\":" + std::to_string(t.round) + ",\"slow\":" + jsonBool(t.slow) + "}";
}

template <typename T, typename F>
std::string jsonList(const std::vector<T>& items, F each) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + each(items[i]);
    return out + "]";
}

std::string place(int rank) { return rank > 0 ? std::to_string(rank) : "null"; }

std::string outcomeJson(const ThrowOutcome& o) {
    const VerifiedThrow& t = o.verified;
    std::string out = "{\"name\":" + jsonString(t.name) + ",\"distance\":" + jsonDistance(t.distanceCm) +
                      ",\"round\":" + std::to_string(t.round) + ",\"slow\":" + jsonBool(t.slow) +
                      ",\"stored\":" + jsonBool(!o.refusal);
    if (o.refusal) return out + "," + refusalFields(*o.refusal) + "}";
    return out + ",\"rank\":" + place(o.rank) + ",\"best\":" + (o.nameBest > 0 ? jsonDistance(o.nameBest) : "null") +
           ",\"bestRank\":" + place(o.nameRank) + "}";
}

}  // namespace

std::string jsonDistance(int distanceCm) {
    const std::string cents = std::to_string(distanceCm % 100);
    return std::to_string(distanceCm / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

std::string boardJson(const std::vector<BoardThrow>& records, const std::vector<BoardThrow>& throws) {
    return "{\"records\":" + jsonList(records, throwJson) + ",\"throws\":" + jsonList(throws, throwJson) + "}";
}

std::string namedJson(const std::string& name, int nameRank, const std::vector<BoardThrow>& throws) {
    return "{\"name\":" + jsonString(name) + ",\"rank\":" + place(nameRank) +
           ",\"throws\":" + jsonList(throws, throwJson) + "}";
}

std::string submissionJson(const std::string& id, const Submission& s) {
    std::string out = "{\"id\":" + jsonString(id) + ",\"stored\":" + jsonBool(s.fresh && s.stored() > 0) +
                      ",\"throws\":" + jsonList(s.throws, outcomeJson);
    if (s.stored() == 0)
        for (const ThrowOutcome& o : s.throws)
            if (o.refusal) return out + "," + refusalFields(*o.refusal) + "}";
    return out + "}";
}

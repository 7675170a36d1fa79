// The board's JSON answers, from the runner's JSON pieces.
#include "hosts/board/board_json.h"

#include "json/json.h"

namespace {

std::string throwJson(const BoardThrow& t) {
    return "{\"name\":" + jsonString(t.name) + ",\"distance\":" + jsonDistance(t.distanceCm) +
           ",\"date\":" + jsonString(t.date) + ",\"replay\":" + jsonString(t.replayId) +
           ",\"slow\":" + jsonBool(t.slow) + "}";
}

template <typename T, typename F>
std::string jsonList(const std::vector<T>& items, F each) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + each(items[i]);
    return out + "]";
}

}  // namespace

std::string jsonDistance(int distanceCm) {
    const std::string cents = std::to_string(distanceCm % 100);
    return std::to_string(distanceCm / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

std::string boardJson(const std::vector<BoardThrow>& records, const std::vector<BoardThrow>& throws) {
    return "{\"records\":" + jsonList(records, throwJson) + ",\"throws\":" + jsonList(throws, throwJson) + "}";
}

std::string storedJson(const std::string& id, bool fresh, const std::vector<VerifiedThrow>& throws) {
    const auto each = [](const VerifiedThrow& t) {
        return "{\"name\":" + jsonString(t.name) + ",\"distance\":" + jsonDistance(t.distanceCm) +
               ",\"round\":" + std::to_string(t.round) + ",\"slow\":" + jsonBool(t.slow) + "}";
    };
    return "{\"id\":" + jsonString(id) + ",\"stored\":" + jsonBool(fresh) + ",\"throws\":" + jsonList(throws, each) +
           "}";
}

std::string refusalJson(const std::string& reason) { return "{\"refused\":" + jsonString(reason) + "}"; }

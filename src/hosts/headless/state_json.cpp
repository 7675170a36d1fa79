// The whole GameState as JSON, field by field from the one list of its fields.
#include "hosts/headless/state_json.h"

#include <array>
#include <type_traits>
#include <variant>

#include "json/json.h"

namespace {

std::string jsonList(const std::array<float, 6>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + jsonFloat(values[i]);
    return out + "]";
}

// One member, "name":value, of an object whose fields are listed as member pointers.
template <typename Record, typename Pointer>
std::string member(const char* name, const Record& record, const Pointer& field) {
    const std::string value = std::visit(
        [&](auto pointer) {
            const auto& v = record.*pointer;
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, float>) return jsonFloat(v);
            else if constexpr (std::is_same_v<V, std::string>) return jsonText(v);
            else return jsonList(v);
        },
        field);
    return jsonString(name) + ":" + value;
}

std::string slotJson(const PlayerSlot& slot) {
    std::string out;
    for (const SlotField& f : kSlotFields) out += (out.empty() ? "{" : ",") + member(f.name, slot, f.field);
    return out + "}";
}

}  // namespace

std::string stateJson(const GameState& s) {
    std::string out = "{\"slots\":[";
    for (std::size_t k = 0; k < s.slots.size(); ++k) out += (k ? "," : "") + slotJson(s.slots[k]);
    out += "]";
    for (const StateField& f : kStateFields) out += "," + member(f.name, s, f.field);
    return out + "}";
}

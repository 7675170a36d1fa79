// The game's prompt as the page's controls read it.
#include "hosts/web/page_prompt.h"

#include <optional>

#include "core/step.h"
#include "json/json.h"
#include "platform/cp437.h"

namespace {

const char* kindName(PromptKind kind) {
    switch (kind) {
        case PromptKind::Nothing: return "nothing";
        case PromptKind::Menu: return "menu";
        case PromptKind::Question: return "question";
        case PromptKind::Name: return "name";
        case PromptKind::RunUp: return "runup";
        case PromptKind::GoOn: return "goon";
        case PromptKind::Endless: return "endless";
    }
    return "nothing";
}

}  // namespace

const char* meaningName(KeyMeaning meaning) {
    switch (meaning) {
        case KeyMeaning::Previous: return "previous";
        case KeyMeaning::Next: return "next";
        case KeyMeaning::Less: return "less";
        case KeyMeaning::More: return "more";
        case KeyMeaning::Choose: return "choose";
        case KeyMeaning::GoOn: return "goon";
        case KeyMeaning::Answer: return "answer";
        case KeyMeaning::Type: return "type";
        case KeyMeaning::Erase: return "erase";
        case KeyMeaning::Clear: return "clear";
        case KeyMeaning::Done: return "done";
        case KeyMeaning::Step: return "step";
        case KeyMeaning::Angle: return "angle";
        case KeyMeaning::Throw: return "throw";
        case KeyMeaning::Leave: return "leave";
    }
    return "";
}

std::string promptJson(const Prompt& p, const InputMap& map, const NameChooser& chooser, Language language) {
    std::string out = std::string("{\"kind\":\"") + kindName(p.kind) + "\",\"step\":" + jsonString(stepName(p.step)) +
                      ",\"player\":" + std::to_string(p.player) + ",\"computer\":" + jsonBool(p.computer) +
                      ",\"hand\":" + std::to_string(p.hand) + ",\"length\":" + std::to_string(p.length) +
                      ",\"text\":" + jsonString(toUtf8(p.text)) + ",\"keys\":[";
    for (std::size_t i = 0; i < p.keys.size(); ++i) {
        const PromptKey& k = p.keys[i];
        const std::optional<PadButton> button = p.kind == PromptKind::Name ? std::nullopt : map.buttonFor(k, p);
        out += std::string(i ? "," : "") + "{\"key\":" + jsonString(keyNameOf(k.key)) + ",\"meaning\":\"" +
               meaningName(k.meaning) + "\",\"label\":" + jsonString(toUtf8(k.label)) + ",\"now\":" + jsonBool(k.now) +
               ",\"button\":" + jsonString(button ? padButtonLabel(*button) : "") + "}";
    }
    out += "],\"pad\":" + jsonString(padHelp(map, chooser, p, language)) + ",\"language\":\"" + languageCode(language) +
           "\"}";
    return out;
}

// The one input mapping: key names, controller buttons, keys of one's own and the play context.
#include "input/input_map.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

#include "core/words.h"

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

namespace sc = scanCodes;

struct NamedKey {
    const char* name;
    int code;  // the character's code, or -1 for a scan code key
    int scan;
};

// A table laid out by hand.
// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {"SPACE", 32, 0},        {"ESC", 27, 0},          {"ENTER", 13, 0},        {"BACKSPACE", 8, 0},
    {"TAB", 9, 0},           {"UP", -1, sc::kUp},     {"DOWN", -1, sc::kDown}, {"LEFT", -1, sc::kLeft},
    {"RIGHT", -1, sc::kRight}, {"HOME", -1, sc::kHome}, {"END", -1, sc::kEnd}, {"PGUP", -1, sc::kPageUp},
    {"PGDN", -1, sc::kPageDown}, {"INS", -1, sc::kInsert}, {"DEL", -1, sc::kDelete},
    {"F1", -1, sc::function(1)}, {"F2", -1, sc::function(2)}, {"F3", -1, sc::function(3)},
    {"F4", -1, sc::function(4)}, {"F5", -1, sc::function(5)}, {"F6", -1, sc::function(6)},
    {"F7", -1, sc::function(7)}, {"F8", -1, sc::function(8)}, {"F9", -1, sc::function(9)},
    {"F10", -1, sc::function(10)}, {"F11", -1, sc::function(11)}, {"F12", -1, sc::function(12)},
};
// clang-format on

// A table laid out by hand.
// clang-format off
constexpr const char* kPadButtonNames[kPadButtons] = {
    "a",     "b",     "x",         "y",          "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger",
    "back",  "start", "leftstick", "rightstick", "dpup",         "dpdown",        "dpleft",      "dpright",
    "guide",
};
// clang-format on

struct NamedTarget {
    const char* name;
    KeyMeaning meaning;
    int index;
};
constexpr NamedTarget kMeaningTargets[] = {
    {"RUNLEFT", KeyMeaning::Step, 0},   {"RUNRIGHT", KeyMeaning::Step, 1},     {"ANGLE", KeyMeaning::Angle, 0},
    {"THROW", KeyMeaning::Throw, 0},    {"PREVIOUS", KeyMeaning::Previous, 0}, {"NEXT", KeyMeaning::Next, 0},
    {"LESS", KeyMeaning::Less, 0},      {"MORE", KeyMeaning::More, 0},         {"CHOOSE", KeyMeaning::Choose, 0},
    {"GOON", KeyMeaning::GoOn, 0},      {"ANSWER1", KeyMeaning::Answer, 0},    {"ANSWER2", KeyMeaning::Answer, 1},
    {"ANSWER3", KeyMeaning::Answer, 2}, {"LEAVE", KeyMeaning::Leave, 0},
};

constexpr const char* kPadButtonLabels[kPadButtons] = {
    "A", "B", "X", "Y", "LB", "RB", "LT", "RT", "Back", "Start", "L3", "R3", "Up", "Down", "Left", "Right", "Guide",
};

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A byte code 0 to 255 after "code:" or "scan:".
std::optional<int> byteCode(std::string_view s) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < 0 || v > 255) return std::nullopt;
    return v;
}

InputTarget keyTarget(std::string keyString) {
    InputTarget t;
    t.kind = InputTarget::Kind::Key;
    t.keyString = std::move(keyString);
    return t;
}

InputTarget meaningTarget(KeyMeaning meaning, int index = 0) {
    InputTarget t;
    t.kind = InputTarget::Kind::Meaning;
    t.meaning = meaning;
    t.index = index;
    return t;
}

// The right side of a "[keys]" line.
std::optional<InputTarget> targetNamed(std::string_view name) {
    const std::string u = upper(name);
    if (u == "NONE") return InputTarget{};
    for (const NamedTarget& t : kMeaningTargets)
        if (u == t.name) return meaningTarget(t.meaning, t.index);
    if (auto key = keyStringOfName(name)) return keyTarget(std::move(*key));
    return std::nullopt;
}

std::string resolve(const InputTarget& target, const Prompt& prompt) {
    switch (target.kind) {
        case InputTarget::Kind::Nothing: return "";
        case InputTarget::Kind::Key: return target.keyString;
        case InputTarget::Kind::Meaning: return promptKeyFor(prompt, target.meaning, target.index);
    }
    return "";
}

}  // namespace

std::optional<std::string> keyStringOfName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // A single character stands for itself, letters in the case written.
    if (decodeUtf8(name, 0).length == name.size()) {
        const std::string c = cp437(name);
        if (c.size() != 1) return std::nullopt;
        return c;
    }
    const std::string u = upper(name);
    if (u.starts_with("CODE:")) {
        const auto n = byteCode(name.substr(5));
        if (!n) return std::nullopt;
        return std::string(1, static_cast<char>(*n));
    }
    if (u.starts_with("SCAN:")) {
        const auto n = byteCode(name.substr(5));
        if (!n) return std::nullopt;
        return keys::scan(*n);
    }
    for (const NamedKey& k : kNamedKeys) {
        if (u == k.name) return k.code >= 0 ? std::string(1, static_cast<char>(k.code)) : keys::scan(k.scan);
    }
    return std::nullopt;
}

std::string keyNameOf(const std::string& keyString) {
    if (keyString.empty()) return "";
    for (const NamedKey& k : kNamedKeys) {
        if (k.code >= 0 ? keyString == std::string(1, static_cast<char>(k.code)) : keyString == keys::scan(k.scan))
            return k.name;
    }
    if (keyString.size() == 2 && keyString[0] == '\0')
        return "scan:" + std::to_string(static_cast<uint8_t>(keyString[1]));
    const auto code = static_cast<uint8_t>(keyString[0]);
    if (keyString.size() == 1 && (code < 32 || code == 127)) return "code:" + std::to_string(code);
    return toUtf8(keyString);
}

const char* padButtonName(PadButton button) { return kPadButtonNames[static_cast<int>(button)]; }

std::optional<PadButton> padButtonNamed(std::string_view name) {
    const std::string lower = [&] {
        std::string l(name);
        for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return l;
    }();
    for (int i = 0; i < kPadButtons; ++i)
        if (lower == kPadButtonNames[i]) return static_cast<PadButton>(i);
    return std::nullopt;
}

const char* padButtonLabel(PadButton button) { return kPadButtonLabels[static_cast<int>(button)]; }

std::string promptKeyFor(const Prompt& prompt, KeyMeaning meaning, int index) {
    for (const PromptKey& k : prompt.keys) {
        if (k.meaning != meaning || k.key.empty()) continue;
        if (index-- == 0) return k.key;
    }
    return "";
}

InputMap::InputMap() {
    using M = KeyMeaning;
    auto button = [this](PadButton b) -> std::vector<InputTarget>& { return buttons_[static_cast<int>(b)]; };
    button(PadButton::Up) = {meaningTarget(M::Previous)};
    button(PadButton::Down) = {meaningTarget(M::Next)};
    button(PadButton::Left) = {meaningTarget(M::Less)};
    button(PadButton::Right) = {meaningTarget(M::More)};
    button(PadButton::A) = {meaningTarget(M::Choose), meaningTarget(M::GoOn), meaningTarget(M::Answer, 0)};
    button(PadButton::B) = {meaningTarget(M::Answer, 1), meaningTarget(M::Leave), meaningTarget(M::GoOn, 1)};
    button(PadButton::X) = {meaningTarget(M::Answer, 2), meaningTarget(M::Angle)};
    button(PadButton::Y) = {meaningTarget(M::Throw)};
    button(PadButton::LeftShoulder) = {meaningTarget(M::Step, 0)};
    button(PadButton::LeftTrigger) = {meaningTarget(M::Step, 0)};
    button(PadButton::RightShoulder) = {meaningTarget(M::Step, 1)};
    button(PadButton::RightTrigger) = {meaningTarget(M::Step, 1)};
}

std::vector<std::string> InputMap::bind(std::string_view lines, int firstLine) {
    std::vector<std::string> problems;
    for (int number = firstLine; !lines.empty(); ++number) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = trim(lines.substr(0, end));
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        auto fail = [&](const std::string& why) { problems.push_back("line " + std::to_string(number) + ": " + why); };
        // The first '=' after the key's first character: "= = a" binds the key '='.
        const std::size_t equals = line.find('=', 1);
        if (equals == std::string_view::npos) {
            fail("not KEY = TARGET");
            continue;
        }
        const std::string_view key = trim(line.substr(0, equals)), target = trim(line.substr(equals + 1));
        const std::optional<InputTarget> bound = targetNamed(target);
        if (!bound) {
            fail("unknown target \"" + std::string(target) + "\"");
            continue;
        }
        if (upper(key).starts_with("PAD:")) {
            const std::optional<PadButton> b = padButtonNamed(key.substr(4));
            if (!b) {
                fail("unknown button \"" + std::string(key.substr(4)) + "\"");
                continue;
            }
            buttons_[static_cast<int>(*b)] = {*bound};
        } else if (const std::optional<std::string> typed = keyStringOfName(key)) {
            keys_[*typed] = *bound;
        } else {
            fail("unknown key \"" + std::string(key) + "\"");
        }
    }
    return problems;
}

std::string InputMap::forKey(const std::string& keyString, const Prompt& prompt) const {
    if (prompt.kind == PromptKind::Name) return keyString;
    const auto bound = keys_.find(keyString);
    return bound == keys_.end() ? keyString : resolve(bound->second, prompt);
}

std::string InputMap::forButton(PadButton button, const Prompt& prompt) const {
    for (const InputTarget& target : buttons_[static_cast<int>(button)]) {
        if (std::string key = resolve(target, prompt); !key.empty()) return key;
    }
    return "";
}

std::optional<PadButton> InputMap::buttonFor(const PromptKey& key, const Prompt& prompt) const {
    if (key.key.empty()) return std::nullopt;
    for (int b = 0; b < kPadButtons; ++b) {
        if (forButton(static_cast<PadButton>(b), prompt) == key.key) return static_cast<PadButton>(b);
    }
    return std::nullopt;
}

const std::string& NameChooser::letters() {
    static const std::string kLetters = cp437("ABCDEFGHIJKLMNOPQRSTUVWXYZÅÄÖabcdefghijklmnopqrstuvwxyzåäö0123456789-.");
    return kLetters;
}

char NameChooser::letter() const { return letters()[at_]; }

std::string NameChooser::press(PadButton button) {
    const std::size_t n = letters().size();
    switch (button) {
        case PadButton::Up: at_ = (at_ + n - 1) % n; return "";
        case PadButton::Down: at_ = (at_ + 1) % n; return "";
        case PadButton::A:
        case PadButton::Right: return std::string(1, letter());
        case PadButton::B:
        case PadButton::Left: return keys::kBackspace;
        case PadButton::X: return keys::kSpace;
        case PadButton::Y: return keys::kEsc;
        case PadButton::Start: return keys::kEnter;
        default: return "";
    }
}

std::string padHelp(const InputMap& map, const NameChooser& chooser, const Prompt& prompt, Language language) {
    auto say = [language](Word w) { return toUtf8(word(language, w)); };
    std::vector<std::pair<std::string, std::string>> items;  // (buttons, what they do)
    if (prompt.kind == PromptKind::Name) {
        items = {{"Up/Down", say(Word::SayLetter) + " " + toUtf8(std::string(1, chooser.letter()))},
                 {"A", say(Word::SayType)},
                 {"B", say(Word::SayErase)},
                 {"X", say(Word::SayBlank)},
                 {"Y", say(Word::SayClear)},
                 {"Start", say(Word::SayDone)}};
    } else {
        for (const PromptKey& k : prompt.keys) {
            const std::optional<PadButton> b = map.buttonFor(k, prompt);
            if (!b) continue;
            std::string label = toUtf8(k.label);
            if (k.meaning == KeyMeaning::Step) label += " " + say(Word::SayInTurn);
            bool joined = false;
            for (auto& [buttons, what] : items) {
                if (what != label) continue;
                buttons += std::string("/") + padButtonLabel(*b);
                joined = true;
            }
            if (!joined) items.emplace_back(padButtonLabel(*b), label);
        }
    }
    if (items.empty()) return "";
    std::string help = say(Word::SayController) + ":";
    for (std::size_t i = 0; i < items.size(); ++i)
        help += (i ? " \u00b7 " : " ") + items[i].first + " " + items[i].second;
    return help;
}

std::string padPress(const InputMap& map, NameChooser& chooser, PadButton button, const Prompt& prompt) {
    if (prompt.kind == PromptKind::Name) return chooser.press(button);
    return map.forButton(button, prompt);
}

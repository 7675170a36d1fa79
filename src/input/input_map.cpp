// The one input mapping: key names, controller buttons, keys of one's own and the play context.
#include "input/input_map.h"

#include <cctype>
#include <charconv>
#include <cmath>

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

struct NamedAction {
    const char* name;
    RunUpAction action;
};
constexpr NamedAction kRunUpActions[] = {
    {"RUNLEFT", RunUpAction::LeftStep},
    {"RUNRIGHT", RunUpAction::RightStep},
    {"ANGLE", RunUpAction::Angle},
    {"THROW", RunUpAction::Throw},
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

InputTarget keyTarget(std::string keyString, bool escOnly = false) {
    InputTarget t;
    t.kind = InputTarget::Kind::Key;
    t.keyString = std::move(keyString);
    t.escOnly = escOnly;
    return t;
}

InputTarget runUpTarget(RunUpAction action) {
    InputTarget t;
    t.kind = InputTarget::Kind::RunUp;
    t.action = action;
    return t;
}

// The right side of a "[keys]" line.
std::optional<InputTarget> targetNamed(std::string_view name) {
    const std::string u = upper(name);
    if (u == "NONE") return InputTarget{};
    for (const NamedAction& a : kRunUpActions)
        if (u == a.name) return runUpTarget(a.action);
    if (auto key = keyStringOfName(name)) return keyTarget(std::move(*key));
    return std::nullopt;
}

// Only the warning screen and a keyboard-driven run-up take ESC; elsewhere a button's ESC would only be
// read and dropped, or (in a name) clear the line typed so far.
bool takesEsc(Step step) { return step == Step::WarningScreen || step == Step::RunUp; }

// In the settings' questions, which take nothing but their answers, A, B and X give the first, second
// and third answer in the order the screen lists them ("K/I", "V/O", "1-3"), so that a controller alone
// can answer them.
std::string questionAnswer(PadButton button, PlayContext::Question question) {
    static constexpr const char* kAnswers[][3] = {{"", "", ""}, {"k", "i", ""}, {"v", "o", ""}, {"1", "2", "3"}};
    const int index = button == PadButton::A ? 0 : button == PadButton::B ? 1 : button == PadButton::X ? 2 : -1;
    return index < 0 ? "" : kAnswers[static_cast<int>(question)][index];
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

std::string runUpKeyString(RunUpAction action, int hand) {
    const bool v = hand == 1;
    switch (action) {
        case RunUpAction::LeftStep: return v ? "a" : "j";
        case RunUpAction::RightStep: return v ? "s" : "k";
        case RunUpAction::Angle: return v ? keys::kLeft : "a";
        case RunUpAction::Throw: return v ? keys::kRight : "s";
    }
    return "";
}

InputMap::InputMap() {
    auto button = [this](PadButton b) -> InputTarget& { return buttons_[static_cast<int>(b)]; };
    button(PadButton::Up) = keyTarget(keys::kUp);
    button(PadButton::Down) = keyTarget(keys::kDown);
    button(PadButton::Left) = keyTarget(keys::kLeft);
    button(PadButton::Right) = keyTarget(keys::kRight);
    button(PadButton::A) = keyTarget(keys::kSpace);
    button(PadButton::B) = keyTarget(keys::kEsc, true);
    button(PadButton::Start) = keyTarget(keys::kEnter);
    button(PadButton::LeftShoulder) = runUpTarget(RunUpAction::LeftStep);
    button(PadButton::LeftTrigger) = runUpTarget(RunUpAction::LeftStep);
    button(PadButton::RightShoulder) = runUpTarget(RunUpAction::RightStep);
    button(PadButton::RightTrigger) = runUpTarget(RunUpAction::RightStep);
    button(PadButton::X) = runUpTarget(RunUpAction::Angle);
    button(PadButton::Y) = runUpTarget(RunUpAction::Throw);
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
            buttons_[static_cast<int>(*b)] = *bound;
        } else if (const std::optional<std::string> typed = keyStringOfName(key)) {
            keys_[*typed] = *bound;
        } else {
            fail("unknown key \"" + std::string(key) + "\"");
        }
    }
    return problems;
}

std::string InputMap::resolve(const InputTarget& target, const PlayContext& context) const {
    switch (target.kind) {
        case InputTarget::Kind::Nothing: return "";
        case InputTarget::Kind::Key: return target.escOnly && !takesEsc(context.step) ? "" : target.keyString;
        case InputTarget::Kind::RunUp:
            return context.step == Step::RunUp ? runUpKeyString(target.action, context.hand) : "";
    }
    return "";
}

std::string InputMap::forKey(const std::string& keyString, const PlayContext& context) const {
    if (context.nameEntry) return keyString;
    const auto bound = keys_.find(keyString);
    return bound == keys_.end() ? keyString : resolve(bound->second, context);
}

std::string InputMap::forButton(PadButton button, const PlayContext& context) const {
    if (context.question != PlayContext::Question::None) {
        if (std::string answer = questionAnswer(button, context.question); !answer.empty()) return answer;
    }
    return resolve(buttons_[static_cast<int>(button)], context);
}

void PlayWatch::stepEntered(Step step) {
    // A name entry ends with the settings screen drawn again: it is over at the poll that follows.
    context_.step = step;
    context_.question = PlayContext::Question::None;
    if (step == Step::RunUp && state_) {
        context_.hand = std::lround(state_->currentHand) == 1 ? 1 : 2;
        const int player = static_cast<int>(state_->currentPlayer);
        context_.computerThrows = player >= 1 && player <= 4 && state_->player(player).control == kComputer;
    }
}

void PlayWatch::keyboardRead(bool lineWait) {
    if (lineWait) {
        context_.nameEntry = true;
    } else if (context_.nameEntry) {
        // The name is in: the settings screen is drawn again and its first poll asks the first question.
        context_.nameEntry = false;
        if (context_.step == Step::Settings) context_.question = PlayContext::Question::Control;
    }
}

void PlayWatch::keyGiven(const std::string& k) {
    using Q = PlayContext::Question;
    switch (context_.question) {
        case Q::Control:
            if (k == "i") context_.question = Q::Hand;
            if (k == "k") context_.question = Q::Difficulty;
            break;
        case Q::Hand:
            if (k == "v" || k == "o") context_.question = Q::None;
            break;
        case Q::Difficulty:
            if (k == "1" || k == "2" || k == "3") context_.question = Q::None;
            break;
        case Q::None: break;
    }
}

// What the game says it waits for: every prompt of a whole game, its keys, their meanings and labels.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "flow/flow.h"
#include "platform/cp437.h"
#include "record/record.h"
#include "support/fake_host.h"
#include "support/headless_fixture.h"

namespace {

using K = KeyMeaning;
using Keys = std::vector<std::string>;

const std::string kUp = keys::kUp, kDown = keys::kDown, kLeft = keys::kLeft, kRight = keys::kRight;
const std::string kEsc = keys::kEsc, kEnter = keys::kEnter, kBack = keys::kBackspace;

// A prompt's keys as "key=meaning:label" items, for a readable comparison; the key shown by name.
std::string keyName(const std::string& k) {
    if (k == kUp) return "UP";
    if (k == kDown) return "DOWN";
    if (k == kLeft) return "LEFT";
    if (k == kRight) return "RIGHT";
    if (k == kEsc) return "ESC";
    if (k == kEnter) return "ENTER";
    if (k == kBack) return "BACKSPACE";
    if (k == " ") return "SPACE";
    return k;
}

const char* meaningName(K m) {
    switch (m) {
        case K::Previous: return "previous";
        case K::Next: return "next";
        case K::Less: return "less";
        case K::More: return "more";
        case K::Choose: return "choose";
        case K::GoOn: return "goon";
        case K::Answer: return "answer";
        case K::Type: return "type";
        case K::Erase: return "erase";
        case K::Clear: return "clear";
        case K::Done: return "done";
        case K::Step: return "step";
        case K::Angle: return "angle";
        case K::Throw: return "throw";
        case K::Leave: return "leave";
    }
    return "?";
}

std::string described(const Prompt& p) {
    std::string s;
    for (const PromptKey& k : p.keys) {
        if (!s.empty()) s += ' ';
        s += keyName(k.key) + "=" + meaningName(k.meaning) + ":" + k.label + (k.now ? "" : "(later)");
    }
    return s;
}

// The keys from the start to the main menu, to the settings with the cursor on player 1, and a name.
const Keys kToMenu = {" "};
const Keys kToSettings = kToMenu + Keys{kDown, " "};
const Keys kToName = kToSettings + Keys{kDown, kDown, " "};
const Keys kNamed = kToName + Keys{"A", kEnter, ""};
const Keys kToRunUp = kToMenu + Keys{" "};
// From the settings with the cursor on player 1: down to "Takaisin" (the cursor wraps round), back to the
// main menu and its first item, and the competition begins.
const Keys kBackToStart = {kDown, kDown, kDown, kDown, kDown, " ", " "};

struct Case {
    const char* what;
    Language language;
    Keys keys;  // until the run stops, waiting at the prompt checked
    PromptKind kind;
    Step step;
    int player;
    std::string keysSaid;   // UTF-8
    std::string text = "";  // UTF-8, when it is worth checking
};

class Prompts : public testing::TestWithParam<Case> {};

TEST_P(Prompts, TheGameSaysWhichKeysItTakesAndWhatTheyDo) {
    const Case& c = GetParam();
    FakeHost host;
    host.keys.assign(c.keys.begin(), c.keys.end());
    Game g(host, host);
    g.directory = recordDirectory();
    g.language = c.language;
    runGame(g);
    ASSERT_FALSE(host.prompts.empty());
    const Prompt& p = host.prompts.back();
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.step, c.step);
    EXPECT_EQ(p.player, c.player);
    EXPECT_EQ(described(p), cp437(c.keysSaid));
    if (!c.text.empty()) {
        EXPECT_EQ(p.text, cp437(c.text));
    }
    EXPECT_EQ(p, g.announced);
}

const Case kCases[] = {
    {"warning", Language::Finnish, {""}, PromptKind::GoOn, Step::WarningScreen, 0, "SPACE=goon:Jatka ESC=goon:Jatka"},
    {"menu first item", Language::Finnish, kToMenu + Keys{""}, PromptKind::Menu, Step::MainMenu, 0,
     "DOWN=next:Alas SPACE=choose:Valitse", "Aloita peli"},
    {"menu rounds", Language::Finnish, kToMenu + Keys{kDown, kDown, ""}, PromptKind::Menu, Step::MainMenu, 0,
     "UP=previous:Ylös DOWN=next:Alas LEFT=less:Vähemmän RIGHT=more:Enemmän"},
    {"menu rounds at most", Language::Finnish, kToMenu + Keys{kDown, kDown, kRight, kRight, kRight, ""},
     PromptKind::Menu, Step::MainMenu, 0, "UP=previous:Ylös DOWN=next:Alas LEFT=less:Vähemmän"},
    {"menu rounds at least", Language::Finnish, kToMenu + Keys{kDown, kDown, kLeft, kLeft, ""}, PromptKind::Menu,
     Step::MainMenu, 0, "UP=previous:Ylös DOWN=next:Alas RIGHT=more:Enemmän"},
    {"menu last item", Language::Finnish, kToMenu + Keys{kDown, kDown, kDown, kDown, kDown, ""}, PromptKind::Menu,
     Step::MainMenu, 0, "UP=previous:Ylös SPACE=choose:Valitse", "Lopetus"},
    {"instructions", Language::Finnish, kToMenu + Keys{kDown, kDown, kDown, " ", ""}, PromptKind::GoOn,
     Step::Instructions, 0, "SPACE=goon:Jatka"},
    {"settings count", Language::Finnish, kToSettings + Keys{""}, PromptKind::Menu, Step::Settings, 0,
     "UP=previous:Ylös DOWN=next:Alas LEFT=less:Vähemmän RIGHT=more:Enemmän"},
    {"settings back", Language::Finnish, kToSettings + Keys{kDown, ""}, PromptKind::Menu, Step::Settings, 0,
     "UP=previous:Ylös DOWN=next:Alas SPACE=choose:Valitse", "Takaisin"},
    {"settings player", Language::Finnish, kToSettings + Keys{kUp, ""}, PromptKind::Menu, Step::Settings, 0,
     "UP=previous:Ylös DOWN=next:Alas SPACE=choose:Valitse", "Jussi Orko"},
    {"name", Language::Finnish, kToName + Keys{"A", ""}, PromptKind::Name, Step::Settings, 1,
     "=type:Kirjoita BACKSPACE=erase:Pyyhi LEFT=erase:Pyyhi ESC=clear:Tyhjennä ENTER=done:Valmis"},
    {"control question", Language::Finnish, kNamed, PromptKind::Question, Step::Settings, 1,
     "k=answer:Kone i=answer:Ihminen", "Kone vai ihmispelaaja?"},
    {"hand question", Language::Finnish, kNamed + Keys{"i", ""}, PromptKind::Question, Step::Settings, 1,
     "v=answer:Vasen o=answer:Oikea", "Valitse kätisyytesi."},
    {"level question", Language::Finnish, kNamed + Keys{"k", ""}, PromptKind::Question, Step::Settings, 1,
     "1=answer:Taso 1 2=answer:Taso 2 3=answer:Taso 3", "Koneen vaikeustaso (1-3)"},
    {"control question in English", Language::English, kNamed, PromptKind::Question, Step::Settings, 1,
     "c=answer:Computer h=answer:Human", "Computer or human?"},
    {"hand question in English", Language::English, kNamed + Keys{"h", ""}, PromptKind::Question, Step::Settings, 1,
     "l=answer:Left r=answer:Right", "Choose your hand."},
    {"run-up, layout O", Language::Finnish, kToRunUp + Keys{""}, PromptKind::RunUp, Step::RunUp, 1,
     "j=step:Vauhti k=step:Vauhti a=angle:Kulma s=throw:Heitto ESC=leave:Lopeta"},
    {"run-up after a step", Language::Finnish, kToRunUp + Keys{"k", ""}, PromptKind::RunUp, Step::RunUp, 1,
     "j=step:Vauhti k=step:Vauhti(later) a=angle:Kulma s=throw:Heitto ESC=leave:Lopeta"},
    {"run-up with the angle rising", Language::Finnish, kToRunUp + Keys{"k", "j", "a", ""}, PromptKind::RunUp,
     Step::RunUp, 1, "j=step:Vauhti(later) k=step:Vauhti a=angle:Kulma(later) s=throw:Heitto ESC=leave:Lopeta"},
    {"run-up, layout V in English", Language::English, kNamed + Keys{"h", "l"} + kBackToStart + Keys{""},
     PromptKind::RunUp, Step::RunUp, 1, "a=step:Run s=step:Run LEFT=angle:Angle RIGHT=throw:Throw ESC=leave:Quit"},
    {"throw result", Language::Finnish, kToRunUp + Keys{"s", ""}, PromptKind::GoOn, Step::ThrowResult, 1,
     "SPACE=goon:Jatka"},
    {"next thrower", Language::Finnish, kToRunUp + Keys{"s", " ", ""}, PromptKind::RunUp, Step::RunUp, 2,
     "j=step:Vauhti k=step:Vauhti a=angle:Kulma s=throw:Heitto ESC=leave:Lopeta"},
    {"ceremony", Language::English,
     kToMenu + Keys{kDown, kDown, kLeft, kLeft, kUp, kUp, " "} + Keys{"s", " ", "s", " ", "s", " ", "s", " ", ""},
     PromptKind::GoOn, Step::FinalResults, 0, "SPACE=goon:Go on"},
};

INSTANTIATE_TEST_SUITE_P(EveryStep, Prompts, testing::ValuesIn(kCases), [](const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

// A computer athlete's run-up names the thrower and takes no key; the flight after it none either.
TEST(Prompts, AComputersRunUpTakesNoKey) {
    FakeHost host;
    host.keys.assign(kNamed.begin(), kNamed.end());
    for (const std::string& k : Keys{"k", "1"} + kBackToStart) host.keys.push_back(k);
    for (int i = 0; i < 400; ++i) host.keys.push_back("");
    Game g(host, host);
    g.directory = recordDirectory();
    runGame(g);
    bool computerRunUp = false;
    for (const Prompt& p : host.prompts) {
        if (p.kind == PromptKind::RunUp && p.player == 1) {
            EXPECT_TRUE(p.computer);
            EXPECT_TRUE(p.keys.empty());
            computerRunUp = true;
        }
        if (p.step == Step::Flight) {
            EXPECT_EQ(p.kind, PromptKind::Nothing);
        }
    }
    EXPECT_TRUE(computerRunUp);
    EXPECT_EQ(host.throws.size(), 1u);  // the computer threw, and the result waits for SPACE
    EXPECT_EQ(host.prompts.back().kind, PromptKind::GoOn);
}

// A prompt is said once: the menu's many empty polls and the run-up's frames announce nothing new.
TEST(Prompts, EachPromptIsSaidOnceUntilItChanges) {
    FakeHost host;
    host.keys.assign(kToRunUp.begin(), kToRunUp.end());
    for (int i = 0; i < 30; ++i) host.keys.push_back("");
    Game g(host, host);
    g.directory = recordDirectory();
    runGame(g);
    for (std::size_t i = 1; i < host.prompts.size(); ++i) EXPECT_FALSE(host.prompts[i] == host.prompts[i - 1]);
    ASSERT_GE(host.prompts.size(), 2u);
    EXPECT_EQ(host.prompts.back().kind, PromptKind::RunUp);
    // A listener starts with nothing awaited at the start-up, so the first word is the warning step's.
    std::vector<std::pair<PromptKind, Step>> said;
    for (const Prompt& p : host.prompts) said.emplace_back(p.kind, p.step);
    using P = PromptKind;
    EXPECT_EQ(said, (std::vector<std::pair<PromptKind, Step>>{{P::Nothing, Step::WarningScreen},
                                                              {P::GoOn, Step::WarningScreen},
                                                              {P::Nothing, Step::StartUpDefaults},
                                                              {P::Nothing, Step::MainMenu},
                                                              {P::Menu, Step::MainMenu},
                                                              {P::Nothing, Step::CompetitionScreen},
                                                              {P::Nothing, Step::RunUp},
                                                              {P::RunUp, Step::RunUp}}));
}

// The tamper warning says that it takes no key, ever.
TEST(Prompts, TheTamperWarningWaitsForever) {
    struct StoppingClock : FakeHost {
        int reads = 0;
        double clockSeconds() override {
            if (++reads > 20) throw HostStop{HostEnd::TimeLimit};
            return FakeHost::clockSeconds();
        }
    } host;
    Game g(host, host);
    try {
        runTamperWarning(g);
    } catch (const HostStop&) {
    }
    ASSERT_EQ(host.prompts.size(), 1u);
    EXPECT_EQ(host.prompts[0].kind, PromptKind::Endless);
    EXPECT_TRUE(host.prompts[0].keys.empty());
    EXPECT_EQ(host.prompts[0].text, cp437("ÄLÄ NÄPELÖI ENNÄTYS TIEDOSTOJA!!!"));
}

}  // namespace

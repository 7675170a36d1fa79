// Games played by a controller alone: every button mapped from the prompt the game announced at that
// moment, names typed with the letter chooser. Nothing but the announcements tells the pad where it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "input/input_map.h"
#include "platform/cp437.h"
#include "support/fake_host.h"
#include "support/test_files.h"

namespace {

using B = PadButton;
using Pump = std::vector<PadButton>;  // the buttons pressed between two keyboard reads

// A machine with only a game controller: each keyboard read takes the next pump of presses, mapped at
// the prompt the game has announced by then. When the pumps are used up, a player who reads the prompt
// plays on: steps with the step button that counts now, the angle and the throw, A to go on; the run
// ends when the game is back at a menu.
class PadHost : public FakeHost {
public:
    std::deque<Pump> pumps;
    bool playOn = false;
    int runUpReads = 0;
    Prompt prompt;

    void keyboardRead(KeyQueue& queue, KeyRead) override {
        Pump pump;
        if (!pumps.empty()) {
            pump = pumps.front();
            pumps.pop_front();
        } else if (playOn) {
            pump = play();
        } else {
            throw HostStop{HostEnd::ScriptUsedUp};
        }
        for (PadButton b : pump) queue.push(padPress(map_, chooser_, b, prompt));
    }
    void onPrompt(const Prompt& p) override {
        FakeHost::onPrompt(p);
        if (p.kind == PromptKind::RunUp && !(prompt.kind == PromptKind::RunUp && prompt.player == p.player))
            runUpReads = 0;
        prompt = p;
    }

private:
    Pump play() {
        switch (prompt.kind) {
            case PromptKind::GoOn: return {B::A};
            case PromptKind::Menu: throw HostStop{HostEnd::ScriptUsedUp};
            case PromptKind::RunUp: {
                if (prompt.computer) return {};
                const int n = runUpReads++;
                if (n == 40) return {B::X};
                if (n == 60) return {B::Y};
                if (n > 40) return {};
                // The step button whose key counts now, as the prompt says.
                for (const PromptKey& k : prompt.keys)
                    if (k.meaning == KeyMeaning::Step && k.now) return {*map_.buttonFor(k, prompt)};
                return {};
            }
            default: return {};
        }
    }
    InputMap map_;
    NameChooser chooser_;
};

// From the warning to player 1's name being typed.
const std::vector<Pump> kToFirstName = {{B::A}, {B::Down}, {B::A}, {B::Down}, {B::Down}, {B::A}};

// The sequence that once left a controller-only player stuck at the first question: the name ended with
// Start while another press came in the same pump or the next, or none came at all.
TEST(PadGame, TheQuestionsAfterANameAreAnsweredByThePad) {
    struct Case {
        const char* what;
        std::vector<Pump> end;  // from the name's last letter to the first question
    } const cases[] = {
        {"Start and Down in one pump", {{B::Start, B::Down}}},
        {"Down in the pump after Start", {{B::Start}, {B::Down}}},
        {"Start and A in one pump", {{B::Start, B::A}}},
        {"Start alone", {{B::Start}}},
    };
    for (Language language : kLanguages) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + languageCode(language));
            PadHost host;
            for (const Pump& p : kToFirstName) host.pumps.push_back(p);
            host.pumps.push_back({B::Down});  // the chooser from A to B
            host.pumps.push_back({B::A});     // types it
            for (const Pump& p : c.end) host.pumps.push_back(p);
            host.pumps.push_back({});
            host.pumps.push_back({B::B});  // human
            host.pumps.push_back({B::A});  // the first layout, "V"
            Game g(host, host);
            g.directory = recordDirectory();
            g.language = language;
            runGame(g);
            EXPECT_EQ(g.state.player(1).control, kHuman);
            EXPECT_EQ(g.state.player(1).hand, kLayoutV);
            EXPECT_EQ(g.state.player(1).name.substr(0, 1), "B");
            EXPECT_EQ(g.announced.kind, PromptKind::Menu);  // the questions are over
        }
    }
}

// A whole game by the pad alone: two players set up (a human named with the chooser, a computer athlete of
// level 2), one round, both throws, the ceremony, back to the main menu.
TEST(PadGame, AWholeGameByAControllerAlone) {
    for (Language language : kLanguages) {
        SCOPED_TRACE(languageCode(language));
        PadHost host;
        const std::vector<Pump> menus = {
            {B::A},    {B::Down}, {B::A},  // warning, "Aseta pelaajat"
            {B::Left}, {B::Left},          // four players down to two
            {B::Down}, {B::Down}, {B::A},  // player 1's name
            {B::Y},    {B::Down}, {B::Down},  {B::A},     {B::Up}, {B::A},  {B::X},
            {B::Up},   {B::A},    {B::Start}, {},                                    // "CB A"
            {B::B},    {B::B},                                                       // human, layout "O"
            {B::Down}, {B::A},    {B::A},     {B::Start}, {},                        // player 2 is "A"
            {B::A},    {B::B},                                                       // computer, level 2
            {B::Up},   {B::Up},   {B::A},                                            // "Takaisin"
            {B::Down}, {B::Down}, {B::Left},  {B::Left},  {B::Up}, {B::Up}, {B::A},  // one round, start
        };
        for (const Pump& p : menus) host.pumps.push_back(p);
        host.playOn = true;
        Game g(host, host);
        g.directory = recordDirectory();
        g.language = language;
        runGame(g);
        const GameState& s = g.state;
        EXPECT_EQ(s.playerCount, 2);
        EXPECT_EQ(s.player(1).name, "CB A");
        EXPECT_EQ(s.player(1).control, kHuman);
        EXPECT_EQ(s.player(1).hand, kLayoutO);
        EXPECT_EQ(s.player(2).name, "A");
        EXPECT_EQ(s.player(2).control, kComputer);
        EXPECT_EQ(s.player(2).difficulty, 2);
        ASSERT_EQ(host.throws.size(), 2u);
        EXPECT_EQ(host.throws[0].player, 1);
        EXPECT_GT(host.throws[0].distance, 10);  // a run-up of real steps, an angle and a throw
        EXPECT_EQ(host.throws[1].player, 2);
        EXPECT_NE(std::find(host.steps.begin(), host.steps.end(), Step::FinalResults), host.steps.end());
        EXPECT_EQ(host.steps.back(), Step::MainMenu);
    }
}

}  // namespace

// A minimal machine and listener for unit tests, in one: a virtual clock that advances at every reading,
// and a list of keystrokes handed out one per keyboard read ("" = a read that finds nothing). When the
// keys are used up the next keyboard read ends the run, as the runner's script does. As the game's
// listener it collects the steps entered, the prompts announced, the throws reported and the records saved. Build a game on it
// with Game g(host, host).
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/events.h"
#include "platform/host.h"
#include "platform/keyboard.h"

// Key lists for FakeHost::keys, one after the other.
inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class FakeHost : public Host, public Events {
public:
    double seconds = 43200;  // the time of day
    double secondsPerClockRead = 0.001;
    double secondsPerKeyRead = 0.001;
    std::deque<std::string> keys;  // "" hands over an empty read
    int idleCalls = 0;
    std::vector<Step> steps;
    std::vector<Prompt> prompts;
    std::vector<ThrowReport> throws;
    std::vector<std::pair<std::string, float>> recordsSaved;  // (holder, distance)

    void keyboardRead(KeyQueue& queue, KeyRead) override {
        advance(secondsPerKeyRead);
        if (keys.empty()) throw HostStop{HostEnd::ScriptUsedUp};
        std::string k = std::move(keys.front());
        keys.pop_front();
        if (!k.empty()) queue.push(std::move(k));
    }
    double clockSeconds() override {
        advance(secondsPerClockRead);
        return seconds;
    }
    void idle(double) override { ++idleCalls; }
    void onStep(Step step) override { steps.push_back(step); }
    void onPrompt(const Prompt& prompt) override { prompts.push_back(prompt); }
    void onThrow(const ThrowReport& report) override { throws.push_back(report); }
    void onRecordSaved(const std::string& holder, float distance) override {
        recordsSaved.emplace_back(holder, distance);
    }

private:
    void advance(double s) {
        seconds += s;
        if (seconds >= 86400) seconds -= 86400;
    }
};

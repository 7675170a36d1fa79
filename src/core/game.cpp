// The prompt's announcement: each purpose the game reads keys for is told once, when it begins or changes.
#include "core/game.h"

#include <utility>

void announce(Game& g, const Prompt& prompt) {
    if (prompt == g.announced) return;
    g.announced = prompt;  // assigned, not built: a run-up's prompt of the same keys takes no new memory
    g.events.onPrompt(g.announced);
}

Prompt goOnPrompt(const Game& g, Step step, std::initializer_list<std::string> keys, int player) {
    Prompt p(PromptKind::GoOn, step, player);
    p.text = g.say(Word::PromptGoOn);
    for (const std::string& key : keys) p.keys.push_back(promptKey(g, key, KeyMeaning::GoOn, Word::SayGoOn));
    return p;
}

PromptKey promptKey(const Game& g, std::string key, KeyMeaning meaning, Word label, bool now) {
    return PromptKey{std::move(key), meaning, g.say(label), now};
}

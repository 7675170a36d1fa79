// The keystrokes waiting for the game's next keyboard read.
#include "input/key_feed.h"

#include "platform/keyboard.h"

bool KeyFeed::add(std::string key) {
    if (key.empty() || keys_.size() >= KeyQueue::kCapacity) return false;
    keys_.push_back(std::move(key));
    return true;
}

void KeyFeed::moveInto(KeyQueue& queue) {
    while (!keys_.empty()) {
        queue.push(std::move(keys_.front()));
        keys_.pop_front();
    }
}

// The keystrokes a host has taken from its window or page and not yet handed to the game: held in order,
// as many as the game's queue could hold, and moved into the queue at the game's next keyboard read.
#pragma once

#include <deque>
#include <string>

class KeyQueue;

class KeyFeed {
public:
    // Holds a keystroke (a key string of the keyboard); one beyond a full queue's worth is dropped, as a
    // PC drops a keystroke its full buffer has no room for. False when it was dropped.
    bool add(std::string key);
    // Moves every held keystroke into the game's queue, the oldest first (a full queue drops the rest).
    void moveInto(KeyQueue& queue);
    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }

private:
    std::deque<std::string> keys_;
};

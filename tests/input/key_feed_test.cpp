// The keystrokes waiting for the game: handed over in order, no more held than a full queue holds.
#include "input/key_feed.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"

TEST(KeyFeed, HandsOverInOrderAndDropsBeyondAFullQueue) {
    KeyFeed feed;
    EXPECT_FALSE(feed.add(""));  // no keystroke
    for (size_t i = 0; i < KeyQueue::kCapacity; ++i) EXPECT_TRUE(feed.add(std::string(1, static_cast<char>('a' + i))));
    EXPECT_FALSE(feed.add("z"));  // one past a full queue's worth
    EXPECT_EQ(feed.size(), KeyQueue::kCapacity);

    KeyQueue queue;
    queue.push("x");  // already in the game's queue: the feed's come after it, the last one dropped
    feed.moveInto(queue);
    EXPECT_TRUE(feed.empty());
    EXPECT_EQ(queue.pop(), "x");
    for (size_t i = 0; i + 1 < KeyQueue::kCapacity; ++i)
        EXPECT_EQ(queue.pop(), std::string(1, static_cast<char>('a' + i)));
    EXPECT_TRUE(queue.empty());
}

// The runner's pictures at chosen calls of the game to its host: the "N:FILE" form of --shot-at, and each
// picture that of the display as the game left it when it made that call, or at the end past the last.
#include "hosts/headless/shot_taker.h"

#include <gtest/gtest.h>

#include "picture/picture.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "support/fake_host.h"

TEST(ShotAt, ParsesCallAndFile) {
    const struct {
        const char* text;
        bool ok;
        uint64_t call;
        const char* file;
    } cases[] = {
        {"38:vartemaani-0001.png", true, 38, "vartemaani-0001.png"},
        {"1:a:b.png", true, 1, "a:b.png"},  // the first colon ends the number
        {"18446744073709551615:x.png", true, 18446744073709551615ull, "x.png"},
        {"18446744073709551616:x.png", false, 0, ""},  // past the largest call number
        {"0:x.png", false, 0, ""},                     // calls count from 1
        {":x.png", false, 0, ""},
        {"5:", false, 0, ""},
        {"5", false, 0, ""},
        {"-5:x.png", false, 0, ""},
        {"+5:x.png", false, 0, ""},
        {" 5:x.png", false, 0, ""},
        {"5x:x.png", false, 0, ""},
    };
    for (const auto& c : cases) {
        ShotAt shot;
        EXPECT_EQ(parseShotAt(c.text, shot), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(shot.call, c.call) << c.text;
        EXPECT_EQ(shot.file, c.file) << c.text;
    }
}

// The game's display as the picture shows it now.
std::vector<uint32_t> pictureNow(const Display& d) {
    std::vector<uint32_t> argb;
    renderPicture(d, argb);
    return argb;
}

TEST(ShotTaker, EachPictureIsTheDisplayAtItsCall) {
    FakeHost inner;
    inner.keys = {"", ""};
    ShotTaker host(inner, {{2, "two.png"}, {4, "four.png"}, {4, "four-again.png"}, {9, "end.png"}});
    Display display;
    host.attachDisplay(display);
    KeyQueue queue;

    display.setScreenMode(ScreenMode::Menu640x200);
    host.clockSeconds();  // call 1
    display.fillBox(0, 0, 9, 9, 4);
    const auto atTwo = pictureNow(display);
    host.keyboardRead(queue, KeyRead::Poll);  // call 2: the red box
    display.fillBox(20, 0, 29, 9, 2);
    host.idle(0);  // call 3
    display.setScreenMode(ScreenMode::Field640x480);
    display.fillBox(0, 0, 639, 479, 1);
    const auto atFour = pictureNow(display);
    host.clockSeconds();  // call 4: the blue field, wanted twice
    display.fillBox(0, 0, 639, 479, 14);
    EXPECT_EQ(host.taken().size(), 3u);  // nothing yet of the end
    host.shutdown();                     // 9 is past the last call: the end's picture
    const auto atEnd = pictureNow(display);

    const auto& taken = host.taken();
    ASSERT_EQ(taken.size(), 4u);
    const struct {
        const char* file;
        const std::vector<uint32_t>* argb;
        int width, height;
    } expected[] = {
        {"two.png", &atTwo, 640, 200},
        {"four.png", &atFour, 640, 480},
        {"four-again.png", &atFour, 640, 480},
        {"end.png", &atEnd, 640, 480},
    };
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].file, expected[i].file);
        EXPECT_TRUE(taken[i].argb == *expected[i].argb) << expected[i].file;
        EXPECT_EQ(taken[i].size.width, expected[i].width) << expected[i].file;
        EXPECT_EQ(taken[i].size.height, expected[i].height) << expected[i].file;
    }
    EXPECT_FALSE(atTwo == atFour);
    EXPECT_FALSE(atFour == atEnd);
}

TEST(ShotTaker, ACallThatEndsTheRunStillCountsAndShowsItsPicture) {
    FakeHost inner;  // no keys: the first keyboard read ends the run
    ShotTaker host(inner, {{1, "stop.png"}, {2, "end.png"}});
    Display display;
    host.attachDisplay(display);
    display.setScreenMode(ScreenMode::Low320x200);
    KeyQueue queue;
    EXPECT_THROW(host.keyboardRead(queue, KeyRead::Poll), HostStop);
    host.shutdown();
    ASSERT_EQ(host.taken().size(), 2u);
    EXPECT_EQ(host.taken()[0].file, "stop.png");
    EXPECT_EQ(host.taken()[1].file, "end.png");
}

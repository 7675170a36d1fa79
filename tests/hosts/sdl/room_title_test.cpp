// An online room said in the window's title: the seats with a device, this window's, whose turn it is,
// in the room's language; and the notice of a game taken over from a device that dropped.
#include <gtest/gtest.h>

#include "hosts/sdl/room_window.h"

namespace {

TEST(RoomTitle, SaysTheSeatsWithADeviceAndWhoseTurnItIs) {
    const struct {
        std::array<std::string, 4> seats;
        int holder, own;
        Language language;
        const char* line;
    } cases[] = {
        {{"here", "free", "free", "free"},
         0,
         0,
         Language::Finnish,
         "huone K7QX2M9P \u00b7 1 t\u00e4\u00e4ll\u00e4 (sin\u00e4) \u00b7 vuoro: 1"},
        {{"away", "here", "back", "free"},
         1,
         2,
         Language::Finnish,
         "huone K7QX2M9P \u00b7 1 poissa \u00b7 2 t\u00e4\u00e4ll\u00e4 \u00b7 3 palasi (sin\u00e4) \u00b7 vuoro: 2"},
        {{"here", "here", "free", "here"},
         3,
         1,
         Language::English,
         "room K7QX2M9P \u00b7 1 here \u00b7 2 here (you) \u00b7 4 here \u00b7 turn: 4"},
        // A watcher (no seat) while no seat has a device.
        {{"away", "away", "free", "free"},
         -1,
         -1,
         Language::English,
         "room K7QX2M9P \u00b7 1 away \u00b7 2 away \u00b7 turn: -"},
    };
    for (const auto& c : cases) EXPECT_EQ(roomTitleLine("K7QX2M9P", c.seats, c.holder, c.own, c.language), c.line);
}

TEST(RoomTitle, ATakeOverNamesBothSeats) {
    EXPECT_EQ(roomTakeOverNotice(1, 0, Language::Finnish), "Paikka 1 putosi pois: paikka 2 jatkaa peli\u00e4");
    EXPECT_EQ(roomTakeOverNotice(0, 2, Language::English), "Seat 3 dropped: seat 1 goes on with the game");
}

}  // namespace

// The room links the window reads: the board's ws:// address and the page's http:// link, each naming a
// room, a seat to take back or nothing (a room to open), and what each asks the room for; hostile or
// mistyped links refused before anything reaches the network.
#include <gtest/gtest.h>

#include "hosts/sdl/room_window.h"

namespace {

const std::string kRoom = "0123456789abcdef0123456789ABCDEF";

}  // namespace

TEST(RoomLink, EachFormNamesItsAddressAndItsHello) {
    const struct {
        std::string text, address, hello, pageLink;
    } cases[] = {
        // the board's own address, as --room and --join have always taken it
        {"ws://127.0.0.1:8090/api/room", "ws://127.0.0.1:8090/api/room", "create en", "http://127.0.0.1:8090/#room=R"},
        {"ws://board.example:9/api/room#" + kRoom, "ws://board.example:9/api/room", "seat " + kRoom,
         "http://board.example:9/#room=R"},
        {"ws://h:1/api/room#KLMNPQRS", "ws://h:1/api/room", "seat KLMNPQRS", "http://h:1/#room=R"},
        {"ws://h:1/api/room#" + kRoom + "/2/s3cr3t", "ws://h:1/api/room", "back " + kRoom + " 2 s3cr3t",
         "http://h:1/#room=R"},
        // the page's link: the page's board keeps its rooms at /api/room, whatever page the link names
        {"http://127.0.0.1:8090/", "ws://127.0.0.1:8090/api/room", "create en", "http://127.0.0.1:8090/#room=R"},
        {"http://127.0.0.1:8090", "ws://127.0.0.1:8090/api/room", "create en", "http://127.0.0.1:8090/#room=R"},
        {"http://127.0.0.1:8090/#room=" + kRoom, "ws://127.0.0.1:8090/api/room", "seat " + kRoom,
         "http://127.0.0.1:8090/#room=R"},
        {"HTTP://Board.Example/index.html?lang=en#room=KLMNPQRS", "ws://Board.Example/api/room", "seat KLMNPQRS",
         "http://Board.Example/#room=R"},
        {"http://h:8090/#room=" + kRoom + "/0/00ff", "ws://h:8090/api/room", "back " + kRoom + " 0 00ff",
         "http://h:8090/#room=R"},
        {"http://h:8090?x=1#room=" + kRoom + "/3/a", "ws://h:8090/api/room", "back " + kRoom + " 3 a",
         "http://h:8090/#room=R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        const auto link = parseRoomLink(c.text, problem);
        ASSERT_TRUE(link) << problem;
        EXPECT_EQ(link->address, c.address);
        EXPECT_EQ(roomHello(*link, Language::English), c.hello);
        EXPECT_EQ(roomPageLink(*link, "R"), c.pageLink);
        // the link the window prints for the page is read back to the same room, on the same board
        const auto again = parseRoomLink(roomPageLink(*link, kRoom), problem);
        ASSERT_TRUE(again) << problem;
        EXPECT_EQ(again->address.substr(0, again->address.find("/api/")),
                  link->address.substr(0, link->address.find('/', 5)));
        EXPECT_EQ(roomHello(*again, Language::English), "seat " + kRoom);
    }
}

TEST(RoomLink, LinksThatNameNoRoomOrNoPlainBoardAreRefusedWithTheReason) {
    const struct {
        std::string text, why;
    } cases[] = {
        {"https://board.example/#room=" + kRoom, "without TLS"},
        {"wss://board.example/api/room#" + kRoom, "without TLS"},
        {"ftp://h/#room=" + kRoom, "http://HOST:PORT/#room=ROOM"},
        {kRoom, "http://HOST:PORT/#room=ROOM"},
        {"board.example:8090/#room=" + kRoom, "http://HOST:PORT/#room=ROOM"},
        {"http:///#room=" + kRoom, "http://HOST:PORT/#room=ROOM"},
        {"ws://", "http://HOST:PORT/#room=ROOM"},
        {"http://user@h/#room=" + kRoom, "http://HOST:PORT/#room=ROOM"},
        {"http://h\r\nX-Evil: 1/#room=" + kRoom, "http://HOST:PORT/#room=ROOM"},
        {"http://h/#" + kRoom, "#room=ROOM"},
        {"http://h/#seat=" + kRoom, "#room=ROOM"},
        {"http://h/#room=", "letters and digits"},
        {"http://h/#room=ab cd", "letters and digits"},
        {"http://h/#room=ab%0Aquit", "letters and digits"},
        {"ws://h/api/room#" + kRoom + "\nwatch", "letters and digits"},
        {"http://h/#room=" + std::string(65, 'a'), "letters and digits"},
        {"http://h/#room=" + kRoom + "/4/s", "#ROOM/SEAT/SECRET"},
        {"http://h/#room=" + kRoom + "/1", "#ROOM/SEAT/SECRET"},
        {"http://h/#room=" + kRoom + "/1/", "#ROOM/SEAT/SECRET"},
        {"http://h/#room=" + kRoom + "/12/s", "#ROOM/SEAT/SECRET"},
        {"http://h/#room=" + kRoom + "/1/s e", "#ROOM/SEAT/SECRET"},
        {"ws://h/api/room#" + kRoom + "/1/a/b", "#ROOM/SEAT/SECRET"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        EXPECT_FALSE(parseRoomLink(c.text, problem));
        EXPECT_NE(problem.find(c.why), std::string::npos) << problem;
    }
}

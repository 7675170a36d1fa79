// The board's command line read in-process: both spellings of an option, the defaults, the database from
// the environment, and every refusal with its reason.
#include <gtest/gtest.h>

#include "hosts/board/board_command.h"

namespace {

// The parts of a command a case looks at, in one text.
std::string described(const BoardCommand& c) {
    if (c.help) return "help";
    if (!c.refusal.empty()) return "refused: " + c.refusal;
    const BoardConfig& k = c.config;
    return "data=" + c.data + " database=" + c.database + " host=" + k.host + " port=" + std::to_string(k.port) +
           " workers=" + std::to_string(k.workers) + " queue=" + std::to_string(k.queueLength) +
           " body=" + std::to_string(k.maxBody) + " rate=" + std::to_string(static_cast<int>(k.submitsPerMinute)) +
           "/" + std::to_string(static_cast<int>(k.submitBurst)) +
           (k.roomPeerAddress.empty() ? "" : " rooms=" + k.roomPeerAddress);
}

TEST(BoardCommand, EachCommandLineGivesItsSettingsOrItsRefusal) {
    const struct {
        std::vector<std::string> arguments;
        const char* environment;  // VARTEMAANI_BOARD_DATABASE, or none
        std::string expected;
    } cases[] = {
        {{"--data", "d"},
         nullptr,
         "data=d database= host=127.0.0.1 port=8090 workers=3 queue=6 body=2097152 rate=12/6"},
        {{"--data=d", "--port=0", "--workers", "5", "--queue=1", "--host", "0.0.0.0"},
         nullptr,
         "data=d database= host=0.0.0.0 port=0 workers=5 queue=1 body=2097152 rate=12/6"},
        {{"--database", "dbname=x", "--max-body=4096", "--submits-per-minute", "2", "--burst=3"},
         nullptr,
         "data= database=dbname=x host=127.0.0.1 port=8090 workers=3 queue=6 body=4096 rate=2/3"},
        {{},
         "host=pg dbname=b",
         "data= database=host=pg dbname=b host=127.0.0.1 port=8090 workers=3 queue=6 body=2097152 rate=12/6"},
        {{"-h"}, nullptr, "help"},
        {{"--data", "d", "--help"}, nullptr, "help"},
        {{}, nullptr, "refused: give either --data DIR or --database CONNECTION"},
        {{"--data", "d"}, "dbname=x", "refused: give either --data DIR or --database CONNECTION"},
        {{"--bogus"}, nullptr, "refused: unknown argument --bogus"},
        {{"--data"}, nullptr, "refused: --data needs a value"},
        {{"--data="}, nullptr, "refused: --data needs a value, not an empty text"},
        {{"--data", "d", "--port", "65536"}, nullptr, "refused: --port takes a whole number from 0 to 65535"},
        {{"--data", "d", "--workers=2x"}, nullptr, "refused: --workers takes a whole number from 1 to 256"},
        {{"--data", "d", "--max-body", "10"},
         nullptr,
         "refused: --max-body takes a whole number from 1024 to 67108864"},
        {{"--help=yes"}, nullptr, "refused: --help takes no value"},
        {{"--database", "dbname=x", "--room-peer-address", "ws://10.0.0.5:8091"},
         nullptr,
         "data= database=dbname=x host=127.0.0.1 port=8090 workers=3 queue=6 body=2097152 rate=12/6 "
         "rooms=ws://10.0.0.5:8091"},
        {{"--database", "dbname=x", "--room-peer-address=ws://[fd00::5]:8091"},
         nullptr,
         "data= database=dbname=x host=127.0.0.1 port=8090 workers=3 queue=6 body=2097152 rate=12/6 "
         "rooms=ws://[fd00::5]:8091"},
        {{"--data", "d", "--room-peer-address", "ws://10.0.0.5:8091"},
         nullptr,
         "refused: --room-peer-address goes with --database: a board on SQLite shares its rooms with nobody"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c.arguments) line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(described(parseBoardCommand(c.arguments, c.environment, 3)), c.expected);
    }
}

TEST(BoardCommand, ARoomPeerAddressIsWsHostAndPort) {
    for (const char* bad : {"http://10.0.0.5:8091", "ws://10.0.0.5", "ws://10.0.0.5:0", "ws://10.0.0.5:99999",
                            "ws://:8091", "ws://a@b:8091", "ws://[fd00::5:8091", "ws://[nohost]:8091",
                            "ws://10.0.0.5:8091/api/room", "ws://10.0.0.5:80x"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(described(parseBoardCommand({"--database", "dbname=x", "--room-peer-address", bad}, nullptr, 3)),
                  "refused: --room-peer-address takes ws://HOST:PORT, where the other board processes reach this one");
    }
}

TEST(BoardCommand, WorkersDefaultToTheCoresAndTwoWhenTheyAreUnknown) {
    EXPECT_EQ(parseBoardCommand({"--data", "d"}, nullptr, 8).config.workers, 8);
    EXPECT_EQ(parseBoardCommand({"--data", "d"}, nullptr, 0).config.workers, 2);
    EXPECT_EQ(parseBoardCommand({"--data", "d"}, nullptr, 0).config.queueLength, 4u);
}

}  // namespace

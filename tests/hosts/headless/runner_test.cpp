// The runner's outputs: the trace lines, the state JSON, the text grid, the pictures, and how a run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <variant>
#include <vector>

#include "hosts/headless/state_json.h"
#include "hosts/headless/text_grid.h"
#include "hosts/headless/trace.h"
#include "json/json.h"
#include "picture/png_writer.h"
#include "platform/cp437.h"
#include "support/headless_fixture.h"
#include "support/json_read.h"

namespace {

const std::set<std::string> kReasons = {"quit", "esc", "window", "script", "time", "error"};

float asFloat(const JsonValue& v) {
    EXPECT_EQ(v.kind, JsonValue::Kind::Number);
    return static_cast<float>(v.number);
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(Trace, EveryLineIsOneJsonObjectAndTheEndComesLast) {
    const RunnerResult r = runScript("key SPACE\nkey DOWN\nkey UP\n");
    ASSERT_GE(r.trace.size(), 4u);
    for (std::size_t i = 0; i < r.trace.size(); ++i) {
        const JsonValue v = parseJson(r.trace[i]);
        ASSERT_EQ(v.kind, JsonValue::Kind::Object) << r.trace[i];
        const std::string event = v["event"].text;
        if (i + 1 < r.trace.size()) {
            EXPECT_NE(event, "end") << r.trace[i];
        } else {
            EXPECT_EQ(event, "end");
            EXPECT_EQ(kReasons.count(v["reason"].text), 1u) << r.trace[i];
            EXPECT_EQ(v["reason"].text, endReasonName(r.outcome));
        }
        if (event == "step") {
            EXPECT_EQ(v.members.size(), 2u) << r.trace[i];
        }
    }
}

TEST(Trace, ThrowAndRecordLinesCarryEveryValueExactly) {
    Trace trace;
    ThrowReport t;
    t.player = 3;
    t.round = 2;
    t.name = cp437("Äijä \"Iso\" \\");
    t.control = 1;
    t.distance = 55.35f;
    t.releaseAngle = 1.2f;
    t.runSpeed = 7.5f;
    t.slow = false;
    t.overrun = true;
    t.runFrames = 120;
    t.flightFrames = 84;
    trace.onThrow(t);
    trace.onRecordSaved(cp437("Äijä"), 90.01f);
    trace.onStep(Step::RunUp);
    ASSERT_EQ(trace.lines().size(), 3u);
    EXPECT_EQ(trace.lines()[0],
              "{\"event\":\"throw\",\"player\":3,\"round\":2,\"name\":\"Äijä \\\"Iso\\\" \\\\\",\"control\":1,"
              "\"distance\":55.3499985,\"releaseAngle\":1.20000005,\"runSpeed\":7.5,\"slow\":false,\"overrun\":true,"
              "\"runFrames\":120,\"flightFrames\":84}");
    EXPECT_EQ(trace.lines()[1], "{\"event\":\"record\",\"holder\":\"Äijä\",\"distance\":90.0100021}");
    EXPECT_EQ(trace.lines()[2], "{\"event\":\"step\",\"name\":\"runUpLoop\"}");
    EXPECT_EQ(parseJson(trace.lines()[0])["name"].text, "Äijä \"Iso\" \\");
    EXPECT_TRUE(sameBits(asFloat(parseJson(trace.lines()[0])["distance"]), 55.35f));
}

TEST(Json, StringsEscapeQuotesBackslashesAndControlCharacters) {
    EXPECT_EQ(jsonString("a\"b\\c\n\t\x01\x1f"), "\"a\\\"b\\\\c\\n\\t\\u0001\\u001f\"");
    EXPECT_EQ(parseJson(jsonString("a\"b\\c\n\t\x01")).text, "a\"b\\c\n\t\x01");
    // Game texts: code page 437 shown in UTF-8, control codes kept as codes.
    EXPECT_EQ(jsonText(cp437("Kärkkäinen") + keys::kEsc), "\"Kärkkäinen\\u001b\"");
    EXPECT_EQ(jsonText(keys::kDown), "\"\\u0000P\"");
    EXPECT_EQ(jsonFloat(0.1f), "0.100000001");
    EXPECT_EQ(jsonFloat(-3), "-3");
    EXPECT_EQ(jsonFloat(1e-7f), "1.00000001e-07");
}

// The list of fields covers the whole record: sorted by their place in it, the fields follow each other
// with no room left between them but what the alignment of the next one needs.
template <typename Record, typename Field, std::size_t N>
void expectFieldsTile(const Field (&fields)[N], std::size_t firstOffset) {
    Record r;
    struct Span {
        std::size_t offset, size, align;
        const char* name;
    };
    std::vector<Span> spans;
    for (const auto& f : fields) {
        std::visit(
            [&](auto pointer) {
                const auto& member = r.*pointer;
                const auto offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&member) -
                                                             reinterpret_cast<const char*>(&r));
                spans.push_back({offset, sizeof member, alignof(std::decay_t<decltype(member)>), f.name});
            },
            f.field);
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.offset < b.offset; });
    std::size_t end = firstOffset;
    for (const Span& s : spans) {
        EXPECT_EQ(s.offset, (end + s.align - 1) / s.align * s.align) << "a field is missing before " << s.name;
        end = s.offset + s.size;
    }
    EXPECT_EQ((end + alignof(Record) - 1) / alignof(Record) * alignof(Record), sizeof(Record))
        << "a field is missing at the end";
}

TEST(StateJson, TheListOfFieldsHoldsEveryField) {
    expectFieldsTile<GameState>(kStateFields, sizeof(GameState::slots));
    expectFieldsTile<PlayerSlot>(kSlotFields, 0);
}

TEST(StateJson, EveryFieldReadsBackUnderItsOwnNameToTheSameValue) {
    GameState s;
    // A different awkward value in every field, so that a field written under another's name shows.
    int n = 0;
    for (const StateField& f : kStateFields) {
        ++n;
        if (auto number = std::get_if<float GameState::*>(&f.field)) {
            s.** number = static_cast<float>(n / 3.0 + 40000.0 * (n % 4));
        } else {
            s.*std::get<std::string GameState::*>(f.field) =
                cp437("Teksti ") + std::to_string(n) + cp437(" ÅÄÖ \"x\" \\");
        }
    }
    s.nextTick = 86399.9453f;
    s.recordCheckA = 1.17549435e-38f;
    s.key = keys::kUp;
    for (int k = 1; k <= 4; ++k) {
        PlayerSlot& p = s.player(k);
        p.name = cp437("Pelaaja ") + std::to_string(k) + cp437(" ÅÄÖ \"x\"");
        p.control = static_cast<float>(k % 3);
        p.hand = static_cast<float>(k % 2 + 1);
        p.difficulty = static_cast<float>(k - 1);
        for (int r = 1; r <= 6; ++r) p.result(r) = static_cast<float>(k * 10 + r / 7.0);
        p.bestRound = static_cast<float>(k + 1);
        p.boardBest = static_cast<float>(k * 1.01);
        p.finalBest = static_cast<float>(k * 2.02);
    }

    const JsonValue v = parseJson(stateJson(s));
    ASSERT_EQ(v.kind, JsonValue::Kind::Object);
    EXPECT_EQ(v.members.size(), std::size(kStateFields) + 1);  // every field and the slots
    for (const StateField& f : kStateFields) {
        if (auto number = std::get_if<float GameState::*>(&f.field)) {
            EXPECT_TRUE(sameBits(asFloat(v[f.name]), s.**number)) << f.name << " " << v[f.name].numberText;
        } else {
            EXPECT_EQ(cp437(v[f.name].text), s.*std::get<std::string GameState::*>(f.field)) << f.name;
        }
    }
    EXPECT_EQ(v["key"].text, keys::kUp);  // code 0 and the scan code, as the game holds it
    ASSERT_EQ(v["slots"].items.size(), 4u);
    for (int k = 1; k <= 4; ++k) {
        const PlayerSlot& p = s.player(k);
        const JsonValue& j = v["slots"][k - 1];
        EXPECT_EQ(j.members.size(), 8u);
        EXPECT_EQ(j["name"].text, "Pelaaja " + std::to_string(k) + " ÅÄÖ \"x\"");
        EXPECT_TRUE(sameBits(asFloat(j["control"]), p.control));
        EXPECT_TRUE(sameBits(asFloat(j["hand"]), p.hand));
        EXPECT_TRUE(sameBits(asFloat(j["difficulty"]), p.difficulty));
        EXPECT_TRUE(sameBits(asFloat(j["bestRound"]), p.bestRound));
        EXPECT_TRUE(sameBits(asFloat(j["boardBest"]), p.boardBest));
        EXPECT_TRUE(sameBits(asFloat(j["finalBest"]), p.finalBest));
        ASSERT_EQ(j["results"].items.size(), 6u);
        for (int r = 1; r <= 6; ++r) EXPECT_TRUE(sameBits(asFloat(j["results"][r - 1]), p.result(r))) << k << "/" << r;
    }
}

TEST(TextGrid, CharactersThenABlankLineThenColours) {
    Display d;
    d.setScreenMode(ScreenMode::Menu640x200);
    d.setColour(14);
    d.moveCursor(2, 3);
    d.printText(cp437("Hyvä"));
    d.setColour(10);
    d.moveCursor(25, 79);
    d.printText("#");

    const std::string grid = textGrid(d);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < grid.size();) {
        const std::size_t end = grid.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "every line ends with a line feed";
        lines.push_back(grid.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines[0], std::string(80, ' '));
    EXPECT_EQ(lines[1], "  Hyvä" + std::string(74, ' '));
    EXPECT_EQ(lines[24], std::string(78, ' ') + "# ");
    EXPECT_EQ(lines[25], "");
    EXPECT_EQ(lines[26], std::string(80, '.'));
    EXPECT_EQ(lines[27], "..eeee" + std::string(74, '.'));
    EXPECT_EQ(lines[50], std::string(78, '.') + "a.");

    EXPECT_EQ(textRow(d, 2), "  Hyvä");
    EXPECT_EQ(cellColour(d, 2, 3), 14);
    EXPECT_EQ(cellColour(d, 2, 2), -1);
    EXPECT_EQ(lastPrintedLine(d), std::string(78, ' ') + "#");
}

TEST(Pictures, GraphicsModesPixelForPixelInTheVgaPalette) {
    const std::filesystem::path dir = freshDirectory();
    Display d;
    d.setScreenMode(ScreenMode::Low320x200);
    d.fillBox(10, 20, 19, 29, 12);
    ASSERT_TRUE(writePicture(d, dir / "low.png"));
    PngImage img;
    ASSERT_TRUE(readPng(dir / "low.png", img));
    EXPECT_EQ(img.width, 320);
    EXPECT_EQ(img.height, 200);
    for (int y = 0; y < 200; y += 7) {
        for (int x = 0; x < 320; x += 3) ASSERT_EQ(img.at(x, y), kVgaPalette[d.pixel(x, y)]) << x << "," << y;
    }
    EXPECT_EQ(img.at(15, 25), 0xFF5555u);
    EXPECT_EQ(img.at(9, 25), 0x000000u);

    d.setScreenMode(ScreenMode::Field640x480);
    ASSERT_TRUE(writePicture(d, dir / "field.png"));
    ASSERT_TRUE(readPng(dir / "field.png", img));
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 480);
}

TEST(Pictures, TheTextModeIsRenderedFromItsCellsWithThe8x16Font) {
    const std::filesystem::path dir = freshDirectory();
    Display d;
    ASSERT_EQ(d.mode(), ScreenMode::Text);
    d.setColour(12);
    d.moveCursor(2, 1);
    d.printText("\xdb");  // the full block
    ASSERT_TRUE(writePicture(d, dir / "text.png"));
    PngImage img;
    ASSERT_TRUE(readPng(dir / "text.png", img));
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 400);
    EXPECT_EQ(img.at(3, 16 + 8), 0xFF5555u);
    EXPECT_EQ(img.at(3, 8), 0x000000u);           // row 1: nothing printed
    EXPECT_EQ(img.at(8 + 3, 16 + 8), 0x000000u);  // the cell beside it
}

TEST(RunEnds, TheTimeLimitAndTheUsedUpScriptEachEndTheRunWithTheirReason) {
    RunnerOptions o;
    o.maxSeconds = 0.0005;  // the first clock reading of the start-up is already past it
    RunnerResult r = runScript("key SPACE\n", o);
    EXPECT_TRUE(r.outcome.endedWith(HostEnd::TimeLimit));
    EXPECT_EQ(r.outcome.exitStatus(), 0);
    EXPECT_EQ(r.trace.back(), "{\"event\":\"end\",\"reason\":\"time\"}");

    // The warning screen waits for its key: an empty script is used up there.
    r = runScript("");
    EXPECT_TRUE(r.outcome.endedWith(HostEnd::ScriptUsedUp));
    EXPECT_EQ(r.trace.back(), "{\"event\":\"end\",\"reason\":\"script\"}");
    EXPECT_TRUE(r.errorLine.empty());
}

TEST(RunEnds, LopetusEndsTheRunAsTheProgramsOwnEnd) {
    const RunnerResult r = runScript("key SPACE\nkey DOWN x4\nkey SPACE\n");
    EXPECT_TRUE(r.outcome.endedWith(GameEnd::Quit));
    EXPECT_EQ(r.outcome.exitStatus(), 0);
    EXPECT_EQ(r.state.cursor, 5);
    EXPECT_EQ(r.trace.back(), "{\"event\":\"end\",\"reason\":\"quit\"}");
    EXPECT_EQ(r.display.mode(), ScreenMode::Text);
}

TEST(RunEnds, TheEndFilesAreWrittenWhateverEndedTheRun) {
    const std::filesystem::path dir = freshDirectory();
    RunnerOptions o;
    o.snapEnd = dir / "end.png";
    o.textEnd = dir / "end.txt";
    o.trace = dir / "trace.jsonl";
    o.state = dir / "state.json";
    const RunnerResult r = runScript("key SPACE\n", o);
    PngImage img;
    EXPECT_TRUE(readPng(o.snapEnd, img));
    EXPECT_EQ(readFileText(o.textEnd), textGrid(r.display));
    std::string joined;
    for (const auto& l : r.trace) joined += l + "\n";
    EXPECT_EQ(readFileText(o.trace), joined);
    EXPECT_EQ(readFileText(o.state), stateJson(r.state) + "\n");
    EXPECT_TRUE(r.writeErrors.empty());
}

TEST(RunEnds, SameScriptSameOptionsSameGame) {
    RunnerOptions o;
    o.seed = 7;
    const std::string script = "key SPACE\nkey DOWN x2\nkey RIGHT\nidle 30\nkey LEFT x3\nkey UP\n";
    const RunnerResult a = runScript(script, o);
    const RunnerResult b = runScript(script, o);
    EXPECT_EQ(a.trace, b.trace);
    EXPECT_EQ(stateJson(a.state), stateJson(b.state));
    EXPECT_EQ(a.display.pixels(), b.display.pixels());
    EXPECT_EQ(textGrid(a.display), textGrid(b.display));
}

namespace {

// One player, a computer athlete of difficulty 2, one round: the computer's throw is all the game draws
// from the random generator.
const char* const kComputerThrowScript =
    "key SPACE\n"
    "key DOWN\nkey SPACE\n"     // Aseta pelaajat
    "key LEFT x3\n"             // one player
    "key DOWN x2\nkey SPACE\n"  // player 1's name
    "type Kone\nkey ENTER\n"
    "idle 1\nkey k\nkey 2\n"      // computer, difficulty 2
    "key UP\nkey SPACE\n"         // Takaisin
    "key DOWN x2\nkey LEFT x2\n"  // one round
    "key UP x2\nkey SPACE\n"      // Aloita peli
    "idle 3000\n";

std::string throwLine(const RunnerResult& r) {
    for (const auto& line : r.trace) {
        if (line.rfind("{\"event\":\"throw\"", 0) == 0) return line;
    }
    ADD_FAILURE() << "no throw in the trace";
    return {};
}

}  // namespace

TEST(RunnerRandom, TheSeedAndTheReplayedValuesDecideTheComputersThrow) {
    RunnerOptions seeded;
    seeded.seed = 1;
    const std::string one = throwLine(runScript(kComputerThrowScript, seeded));
    EXPECT_EQ(throwLine(runScript(kComputerThrowScript, seeded)), one);
    seeded.seed = 2;
    EXPECT_NE(throwLine(runScript(kComputerThrowScript, seeded)), one);

    RunnerOptions replayed;
    replayed.randomValues = std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    const std::string fromValues = throwLine(runScript(kComputerThrowScript, replayed));
    replayed.seed = 2;  // the replayed values stand in for the generator, whatever the seed
    EXPECT_EQ(throwLine(runScript(kComputerThrowScript, replayed)), fromValues);
    replayed.randomValues = std::vector<double>{0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1, 0.05, 0.95};
    EXPECT_NE(throwLine(runScript(kComputerThrowScript, replayed)), fromValues);
    EXPECT_NE(fromValues.find("\"name\":\"Kone\",\"control\":2"), std::string::npos) << fromValues;
}

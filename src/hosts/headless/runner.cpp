// The runner: builds a game on the headless host, runs it from its first start-up step, and writes
// what the run asked for (the end picture and text grid, the trace, the final state).
#include "hosts/headless/runner.h"

#include <png.h>

#include <cstdio>
#include <fstream>

#include "hosts/headless/headless_host.h"
#include "hosts/headless/json.h"
#include "hosts/headless/script.h"
#include "platform/cp437.h"
#include "platform/picture.h"
#include "platform/program_stop.h"

namespace {

const TextCell& cellAt(const Display& display, int row, int column) {
    return display.cells()[static_cast<size_t>(row) * display.geometry().columns + column];
}

// One text row (0-based) of the last characters printed, code page 437, a blank where none was.
std::string printedRow(const Display& display, int row) {
    std::string line;
    for (int column = 0; column < display.geometry().columns; ++column) {
        const TextCell& c = cellAt(display, row, column);
        line += c.printed ? static_cast<char>(c.ch) : ' ';
    }
    return line;
}

bool writeFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

void appendSlot(std::string& out, const PlayerSlot& p) {
    out += "{\"name\":" + jsonText(p.name);
    out += ",\"control\":" + jsonFloat(p.control);
    out += ",\"hand\":" + jsonFloat(p.hand);
    out += ",\"difficulty\":" + jsonFloat(p.difficulty);
    out += ",\"results\":[";
    for (std::size_t r = 0; r < p.results.size(); ++r) out += (r ? "," : "") + jsonFloat(p.results[r]);
    out += "],\"bestRound\":" + jsonFloat(p.bestRound);
    out += ",\"boardBest\":" + jsonFloat(p.boardBest);
    out += ",\"finalBest\":" + jsonFloat(p.finalBest);
    out += "}";
}

}  // namespace

bool writePicture(const Display& display, const std::filesystem::path& file) {
    const PictureSize size = pictureSize(display.mode());
    if (size.width == 0 || size.height == 0) return false;
    std::vector<uint32_t> argb;
    renderPicture(display, argb);
    std::vector<uint8_t> row(static_cast<size_t>(size.width) * 3);  // one row of 8-bit RGB
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, size.width, size.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size.height; ++y) {
        const uint32_t* in = &argb[static_cast<size_t>(y) * size.width];
        for (int x = 0; x < size.width; ++x) {
            row[3 * x] = static_cast<uint8_t>(in[x] >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(in[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

std::string textGrid(const Display& display) {
    const ModeGeometry& g = display.geometry();
    std::string chars, colours;
    for (int row = 0; row < g.rows; ++row) {
        chars += toUtf8(printedRow(display, row)) + "\n";
        for (int column = 0; column < g.columns; ++column) {
            const TextCell& c = cellAt(display, row, column);
            colours += c.printed ? "0123456789abcdef"[c.colour & 15] : '.';
        }
        colours += "\n";
    }
    return chars + "\n" + colours;
}

bool writeTextGrid(const Display& display, const std::filesystem::path& file) {
    return writeFile(file, textGrid(display));
}

std::string lastPrintedLine(const Display& display) {
    const ModeGeometry& g = display.geometry();
    for (int row = g.rows - 1; row >= 0; --row) {
        bool any = false;
        for (int column = 0; column < g.columns; ++column) any = any || cellAt(display, row, column).printed;
        if (!any) continue;
        std::string line = printedRow(display, row);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return toUtf8(line);
    }
    return {};
}

std::string stateJson(const GameState& s) {
    std::string o = "{\"slots\":[";
    for (std::size_t k = 0; k < s.slots.size(); ++k) {
        if (k) o += ",";
        appendSlot(o, s.slots[k]);
    }
    o += "]";
    auto num = [&](const char* name, float v) { o += std::string(",\"") + name + "\":" + jsonFloat(v); };
    auto text = [&](const char* name, const std::string& v) {
        o += std::string(",\"") + name + "\":" + jsonText(v);
    };
    num("playerCount", s.playerCount);
    num("roundSetting", s.roundSetting);
    num("currentRound", s.currentRound);
    num("currentPlayer", s.currentPlayer);
    text("currentName", s.currentName);
    num("currentHand", s.currentHand);
    num("athleteX", s.athleteX);
    num("javelinY", s.javelinY);
    num("javelinTilt", s.javelinTilt);
    num("runSpeed", s.runSpeed);
    num("angle", s.angle);
    num("angleRising", s.angleRising);
    num("releaseAngle", s.releaseAngle);
    num("legSwing", s.legSwing);
    num("legSwingUp", s.legSwingUp);
    num("stepKeyA", s.stepKeyA);
    num("stepKeyB", s.stepKeyB);
    num("distance", s.distance);
    num("slowFlag", s.slowFlag);
    num("computerTurn", s.computerTurn);
    num("tickPhase", s.tickPhase);
    num("nextTick", s.nextTick);
    num("aiPaceRoll", s.aiPaceRoll);
    num("aiStopBias", s.aiStopBias);
    num("athleteColour", s.athleteColour);
    text("recordHolder", s.recordHolder);
    num("recordDistance", s.recordDistance);
    num("recordCheckA", s.recordCheckA);
    num("recordCheckB", s.recordCheckB);
    num("cursor", s.cursor);
    text("key", s.key);
    num("nameEdited", s.nameEdited);
    num("editedPlayer", s.editedPlayer);
    num("warnColour", s.warnColour);
    num("warnDeadline", s.warnDeadline);
    num("resultsTop", s.resultsTop);
    num("resultsThreshold", s.resultsThreshold);
    num("resultsRow", s.resultsRow);
    o += "}";
    return o;
}

RunnerResult runHeadless(const RunnerOptions& options) {
    RunnerResult result;
    result.dir = options.dir;
    Script script = parseScript(options.script, options.scriptDir);
    if (!script.problems.empty()) {
        result.problems = std::move(script.problems);
        result.outcome = {EndReason::Error, 2, 0, 0};
        return result;
    }

    HeadlessHost host(options, std::move(script));
    Game game(host);
    game.directory = options.dir;
    if (options.seed) game.random.fixSeed(*options.seed);
    if (options.randomValues) game.random.replay(*options.randomValues);

    result.outcome = runGame(game);
    host.shutdown();

    std::string end = std::string("{\"event\":\"end\",\"reason\":\"") + endReasonName(result.outcome.reason) + "\"";
    if (result.outcome.reason == EndReason::Error) end += ",\"code\":" + std::to_string(result.outcome.errorNumber);
    host.traceLine(end + "}");

    result.state = game.state;
    result.display = game.display;
    result.trace = host.trace();
    result.writeErrors = host.writeErrors();
    if (result.outcome.exitStatus != 0) {
        result.errorLine = lastPrintedLine(game.display);
        if (result.errorLine.empty()) {
            result.errorLine = fatalErrorLine(result.outcome.errorNumber, result.outcome.place);
        }
    }

    auto note = [&](bool ok, const std::filesystem::path& file) {
        if (!ok) result.writeErrors.push_back("cannot write " + file.string());
    };
    if (!options.snapEnd.empty()) note(writePicture(game.display, options.snapEnd), options.snapEnd);
    if (!options.textEnd.empty()) note(writeTextGrid(game.display, options.textEnd), options.textEnd);
    if (!options.trace.empty()) note(writeFile(options.trace, joinLines(result.trace)), options.trace);
    if (!options.state.empty()) note(writeFile(options.state, stateJson(game.state) + "\n"), options.state);
    return result;
}

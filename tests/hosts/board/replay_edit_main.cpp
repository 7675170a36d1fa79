// board_replay_edit: the tests' replay editor by hand, to try the board as a cheater would.
//   board_replay_edit IN OUT EDIT...
// EDIT: --stretch-waits TICKS (every wait of a human run-up ends so many ticks late), --late-waits TICKS N
// (only the first N), --jump-between TICKS, --jump-at-release TICKS, --clock-back SECONDS, --queue N (the
// run-up's first N reads' keys handed over at once), --name TEXT, --name-bytes HEX, --version TEXT,
// --record-file FILE (or "none").
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "replay_editor.h"
#include "support/test_files.h"

namespace {

int usage() {
    std::fputs(
        "usage: board_replay_edit IN OUT [--stretch-waits TICKS | --late-waits TICKS N | --jump-between TICKS |\n"
        "  --jump-at-release TICKS | --clock-back SECONDS | --queue N | --name TEXT | --name-bytes HEX |\n"
        "  --version TEXT | --record-file FILE|none]\n",
        stderr);
    return 2;
}

std::string fromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return usage();
    try {
        std::string bytes = readFileText(argv[1]);
        const std::string edit = argv[3], value = argv[4];
        if (edit == "--stretch-waits") bytes = bentReplay(bytes, stretchedWaits(std::stod(value)));
        else if (edit == "--late-waits" && argc > 5)
            bytes = bentReplay(bytes, stretchedWaits(std::stod(value), std::stoi(argv[5])));
        else if (edit == "--jump-between") bytes = bentReplay(bytes, jumpsBetweenWaits(std::stod(value)));
        else if (edit == "--jump-at-release") bytes = bentReplay(bytes, jumpAtTheRelease(std::stod(value)));
        else if (edit == "--clock-back") bytes = bentReplay(bytes, clockBack(std::stod(value)));
        else if (edit == "--queue") bytes = bentReplay(bytes, queuedAtTheRunUp(std::stoi(value)));
        else if (edit == "--name" || edit == "--name-bytes") {
            ReplayBend b;
            if (edit == "--name") b.name = value;
            else b.nameBytes = fromHex(value);
            bytes = bentReplay(bytes, b);
        } else if (edit == "--version") bytes = withVersionField(bytes, value);
        else if (edit == "--record-file")
            bytes =
                withRecordFile(bytes, value == "none" ? std::nullopt : std::optional<std::string>(readFileText(value)));
        else return usage();
        std::ofstream out(argv[2], std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "board_replay_edit: %s\n", e.what());
        return 1;
    }
    return 0;
}

// The keyboard queue, pollKey and the edited line of inputLine.
#include "platform/keyboard.h"

#include <limits>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/host.h"

std::string keys::scan(int scanCode) {
    std::string s(2, '\0');
    s[1] = static_cast<char>(scanCode);
    return s;
}

std::vector<std::string> keyStringsForText(std::string_view utf8) {
    std::vector<std::string> strings;
    for (char c : cp437(utf8)) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) continue;
        strings.emplace_back(1, c);
    }
    return strings;
}

bool KeyQueue::push(std::string keyString) {
    if (keyString.empty() || keys_.size() >= kCapacity) return false;
    keys_.push_back(std::move(keyString));
    return true;
}

std::string KeyQueue::pop() {
    if (keys_.empty()) return {};
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

}  // namespace

std::string Keyboard::pollKey() {
    host_.keyboardRead(queue_, KeyRead::Poll);
    if (!queue_.empty()) {
        lastPollEmpty_ = false;
        return queue_.pop();
    }
    // Two empty polls in a row with no clock reading between them: the game does nothing but wait
    // for a key, so the host may sleep until one comes. A frame loop reads the clock every frame.
    if (lastPollEmpty_ && clock_.reads() == clockReadsAtLastPoll_) host_.idle(kForever);
    lastPollEmpty_ = true;
    clockReadsAtLastPoll_ = clock_.reads();
    return {};
}

std::string Keyboard::waitKey() {
    for (;;) {
        host_.keyboardRead(queue_, KeyRead::LineWait);
        if (!queue_.empty()) return queue_.pop();
        host_.idle(kForever);
    }
}

namespace {

// The parsing rule of inputLine: leading blanks, the quoted form and the comma.
std::string parseInputLine(const std::string& typed) {
    std::size_t i = 0;
    while (i < typed.size() && (typed[i] == ' ' || typed[i] == '\t' || typed[i] == '\n')) ++i;
    if (i < typed.size() && typed[i] == '"') {
        const std::size_t close = typed.find('"', i + 1);
        return typed.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
    }
    const std::size_t comma = typed.find(',', i);
    return typed.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
}

// Erases the last echoed character: one cell back, a blank there, and the cursor back onto it.
void eraseLastCell(Display& d) {
    const int columns = d.geometry().columns;
    int row = d.cursorRow();
    int column = d.cursorColumn();
    if (d.scrollPending()) {
        column = columns;  // the character is still on this row: the scroll has not happened yet
    } else if (column > 1) {
        --column;
    } else if (row > 1) {
        --row;
        column = columns;
    }
    d.moveCursor(row, column);
    d.printText(" ");
    d.moveCursor(row, column);
}

}  // namespace

std::string inputLine(Display& d, Keyboard& keyboard) {
    d.printText("? ");
    std::string typed;
    for (;;) {
        d.invertCursorCell();
        const std::string key = keyboard.waitKey();
        d.invertCursorCell();
        if (key == keys::kEnter) break;
        if (key == keys::kBackspace || key == keys::kLeft) {
            if (!typed.empty()) {
                typed.pop_back();
                eraseLastCell(d);
            }
        } else if (key == keys::kEsc) {
            while (!typed.empty()) {
                typed.pop_back();
                eraseLastCell(d);
            }
        } else if (typed.size() < static_cast<std::size_t>(kInputLineCapacity)) {
            typed += key[0];  // a key without a character adds code 0, shown as a blank
            d.printText(std::string(1, key[0]));
        }
    }
    return parseInputLine(typed);
}

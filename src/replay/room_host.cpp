// The room's game on one device: the room's messages heard, the game's calls answered live or from the
// stream, the turn passed at the start of each throw.
#include "replay/room_host.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace {

std::optional<long long> wholeNumber(std::string_view word) {
    if (word.empty() || word.size() > 18) return std::nullopt;
    long long value = 0;
    std::size_t i = word[0] == '-' ? 1 : 0;
    if (i == word.size()) return std::nullopt;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return std::nullopt;
        value = value * 10 + (word[i] - '0');
    }
    return word[0] == '-' ? -value : value;
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::vector<std::string_view> roomMessageWords(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t blank = std::min(text.find(' ', at), text.size());
        out.push_back(text.substr(at, blank - at));
        at = blank + 1;
    }
    return out;
}

std::string roomCreateMessage(Language language) { return std::string("create ") + languageCode(language); }

std::string roomBindMessage(const std::vector<int>& seats) {
    std::string m = "bind";
    for (int seat : seats) m += " " + std::to_string(seat);
    return m;
}

std::string roomCallsMessage(uint64_t from, const ReplayCalls& calls) {
    std::string m(1, 'C');
    for (int i = 0; i < 8; ++i) m += static_cast<char>((from >> (8 * i)) & 0xff);
    return m + calls.bytes();
}

std::string roomRecordMessage(const std::optional<std::string>& file) {
    return file ? std::string("R\1") + *file : std::string("R\0", 2);
}

bool RoomInbox::hear(std::string_view message, bool text) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    const bool ok = text ? heardText(message) : heardBinary(message);
    if (!ok && !closed_) {
        closed_ = true;
        why_ = "the room sent a message this game does not know";
    }
    changed_.notify_all();
    return ok;
}

bool RoomInbox::heardText(std::string_view message) {
    const std::vector<std::string_view> w = roomMessageWords(message);
    if (w[0] == "welcome" && w.size() == 6) {
        const auto seat = wholeNumber(w[3]);
        const auto language = languageOfCode(w[5]);
        if (!seat || *seat < -1 || *seat >= kRoomSeatCount || !language) return false;
        welcome_ = Welcome{std::string(w[1]), std::string(w[2]), std::string(w[4]), static_cast<int>(*seat), *language};
        return true;
    }
    if (w[0] == "turn" && w.size() == 3) {
        const auto seat = wholeNumber(w[1]);
        const auto from = wholeNumber(w[2]);
        if (!seat || !from || *seat < -1 || *seat >= kRoomSeatCount || *from < 0) return false;
        holder_ = static_cast<int>(*seat);
        holderFrom_ = static_cast<uint64_t>(*from);
        return true;
    }
    if (w[0] == "seats" && w.size() == kRoomSeatCount + 1) {
        for (int i = 0; i < kRoomSeatCount; ++i) {
            if (w[i + 1] != "free" && w[i + 1] != "here" && w[i + 1] != "away" && w[i + 1] != "back") return false;
            seats_[i] = std::string(w[i + 1]);
        }
        seatsHeard_ = true;
        return true;
    }
    if (w[0] == "bind" && w.size() >= 2 && w.size() <= 5) {
        std::vector<int> bind;
        for (std::size_t i = 1; i < w.size(); ++i) {
            const auto seat = wholeNumber(w[i]);
            if (!seat || *seat < 0 || *seat >= kRoomSeatCount) return false;
            bind.push_back(static_cast<int>(*seat));
        }
        bind_ = bind;
        return true;
    }
    if (w[0] == "refused" && w.size() == 2) {
        closed_ = true;
        why_ = "the room refused: " + std::string(w[1]);
        return true;
    }
    return false;
}

bool RoomInbox::heardBinary(std::string_view message) {
    if (message.size() >= 2 && message[0] == 'R') {
        haveRecord_ = true;
        if (message[1] == '\1') record_ = std::string(message.substr(2));
        else record_.reset();
        return true;
    }
    if (message.size() < 10 || message[0] != 'C') return false;
    uint64_t from = 0;
    for (int i = 0; i < 8; ++i) from |= uint64_t{static_cast<unsigned char>(message[1 + i])} << (8 * i);
    if (from != calls_.size()) return false;  // the stream is heard in order, every call once
    std::string problem;
    const auto calls = ReplayCalls::fromBytes(std::string(message.substr(9)), kRoomCallLimit - calls_.size(), problem);
    if (!calls) return false;
    ReplayCallReader reader(*calls);
    HostCall call;
    while (!reader.atEnd())
        if (reader.next(call)) calls_.push_back(call);
        else return false;
    return true;
}

void RoomInbox::close(const std::string& why) {
    std::lock_guard lock(mutex_);
    if (!closed_) {
        closed_ = true;
        why_ = why;
    }
    changed_.notify_all();
}

std::optional<RoomInbox::Welcome> RoomInbox::welcome(double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    if (timeoutSeconds > 0)
        changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return welcome_ || closed_; });
    if (closed_ && !welcome_) return std::nullopt;
    return welcome_;
}

bool RoomInbox::record(std::optional<std::string>& file, double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    if (timeoutSeconds > 0)
        changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return haveRecord_ || closed_; });
    if (!haveRecord_) return false;
    file = record_;
    return true;
}

void RoomInbox::passed(int seat, uint64_t from) {
    std::lock_guard lock(mutex_);
    holder_ = seat;
    holderFrom_ = from;
}

void RoomInbox::addOwn(const HostCall& call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
}

void RoomInbox::setRecord(std::optional<std::string> file) {
    std::lock_guard lock(mutex_);
    haveRecord_ = true;
    record_ = std::move(file);
    changed_.notify_all();
}

RoomInbox::Next RoomInbox::next(uint64_t index, int seat, double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    Next n;
    const auto ready = [&] {
        if (index < calls_.size()) n.what = Next::What::Call;
        else if (seat >= 0 && holder_ == seat && holderFrom_ <= index && index == calls_.size())
            n.what = Next::What::Live;
        else if (closed_) n.what = Next::What::Closed;
        else return false;
        return true;
    };
    if (timeoutSeconds > 0) changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), ready);
    else ready();
    if (n.what == Next::What::Call) n.call = calls_[index];
    return n;
}

std::string RoomInbox::why() const {
    std::lock_guard lock(mutex_);
    return why_;
}
bool RoomInbox::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}
int RoomInbox::holder() const {
    std::lock_guard lock(mutex_);
    return holder_;
}
uint64_t RoomInbox::received() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
}
std::array<std::string, kRoomSeatCount> RoomInbox::seats() const {
    std::lock_guard lock(mutex_);
    return seats_;
}
bool RoomInbox::seatsHeard() const {
    std::lock_guard lock(mutex_);
    return seatsHeard_;
}
std::vector<int> RoomInbox::bind() const {
    std::lock_guard lock(mutex_);
    return bind_;
}

RoomHost::RoomHost(Host& local, RoomInbox& inbox, RoomSender& sender, int seat, Events& listener,
                   std::function<void()> whileWaiting, bool oneThread)
    : local_(local),
      inbox_(inbox),
      sender_(sender),
      seat_(seat),
      listener_(listener),
      whileWaiting_(std::move(whileWaiting)),
      oneThread_(oneThread) {}

void RoomHost::attachDisplay(const Display& display) {
    Host::attachDisplay(display);
    local_.attachDisplay(display);
}

int RoomHost::leadSeat() const {
    const auto seats = inbox_.seats();
    for (int i = 0; i < kRoomSeatCount; ++i)
        if (seats[i] == "here" || seats[i] == "back") return i;
    return seat_;
}

// The seat of a player row: as the lead bound it, or else each row on its own seat in the order the seats
// were taken; the lead's when that seat has no device now.
int RoomHost::seatOfPlayer(int player) const {
    const std::vector<int> bind = inbox_.bind();
    const int seat = player - 1 < static_cast<int>(bind.size()) ? bind[player - 1] : (player - 1) % kRoomSeatCount;
    const auto seats = inbox_.seats();
    return seats[seat] == "here" || seats[seat] == "back" ? seat : leadSeat();
}

void RoomHost::onStep(Step step) {
    listener_.onStep(step);
    if (!live_ || !state_) return;
    int to = 0;  // set by every case that goes on
    switch (step) {
        case Step::RunUp: {
            // The throw runs on the thrower's device; a computer athlete's on the lead's.
            const int player = static_cast<int>(state_->currentPlayer);
            to = player < 1 || player > kRoomSeatCount || state_->player(player).control == kComputer
                     ? leadSeat()
                     : seatOfPlayer(player);
            break;
        }
        case Step::CompetitionScreen:
        case Step::Flight:
        case Step::ThrowResult: return;  // the throw's device keeps the turn to its result
        default: to = leadSeat();
    }
    if (to != seat_) passTo_ = to;
    else passTo_.reset();
}

std::optional<HostCall> RoomHost::follow(HostCall::Kind kind) {
    // A device that runs the game and has lost the room (its connection cut, or closed by the room for
    // its silence) stops here: the room has given the game to another device, and what this one plays
    // reaches nobody.
    if (live_ && inbox_.closed()) throw RoomLost{inbox_.why()};
    if (passTo_) {
        flush();
        inbox_.passed(*passTo_, made_);
        sender_.send("pass " + std::to_string(*passTo_) + " " + std::to_string(made_), true);
        passTo_.reset();
        live_ = false;
    }
    while (!live_) {
        // What the room has now; when it has nothing yet, the device is told at once that it waits (the
        // window shows its picture then), and then waits a moment: in the inbox, or on a device of one
        // thread in whileWaiting alone, which lets the room's messages in.
        RoomInbox::Next n = inbox_.next(made_, seat_, 0);
        if (n.what == RoomInbox::Next::What::Nothing) {
            if (whileWaiting_) whileWaiting_();
            n = inbox_.next(made_, seat_, oneThread_ && whileWaiting_ ? 0 : whileWaiting_ ? 0.002 : 0.02);
        }
        switch (n.what) {
            case RoomInbox::Next::What::Call:
                if (n.call.kind != kind)
                    throw RoomLost{"call " + std::to_string(made_ + 1) + " of the room is " + callName(n.call.kind) +
                                   " where this game makes " + callName(kind)};
                return n.call;
            case RoomInbox::Next::What::Live: {
                live_ = true;
                // The game's clock goes on from its last reading at this device's pace.
                anchorLocal_ = local_.clockSeconds();
                anchorRoom_ = lastReading_ < 0 ? anchorLocal_ : lastReading_;
                pendingFrom_ = made_;
                break;
            }
            case RoomInbox::Next::What::Closed: throw RoomLost{inbox_.why()};
            case RoomInbox::Next::What::Nothing: break;
        }
    }
    return std::nullopt;
}

void RoomHost::record(const HostCall& call, bool here) {
    calls_.append(call);
    if (answered_) answered_(made_, here);
    ++made_;
    if (call.kind == HostCall::Kind::Clock) lastReading_ = call.value;
    if (!here) {
        ++followedCalls_;
        return;
    }
    ++liveCalls_;
    inbox_.addOwn(call);
    pending_.append(call);
    if (pending_.bytes().size() > 16384) flush();
}

void RoomHost::flush() {
    if (pending_.count() == 0) return;
    sender_.send(roomCallsMessage(pendingFrom_, pending_), false);
    pendingFrom_ += pending_.count();
    pending_ = ReplayCalls{};
    lastSent_ = steadySeconds();
}

void RoomHost::keyboardRead(KeyQueue& queue, KeyRead kind) {
    HostCall c;
    c.kind = keyCallKind(kind);
    if (const auto call = follow(c.kind)) {
        if (call->stop) throw HostStop{*call->stop};
        for (const std::string& key : call->keys) queue.push(key);
        record(*call, false);
        return;
    }
    // A host only adds keystrokes at the end of the queue: the new ones are those after the ones there.
    const std::size_t before = queue.size();
    local_.keyboardRead(queue, kind);
    for (std::size_t i = before; i < queue.size(); ++i) c.keys.push_back(queue.at(i));
    record(c, true);
}

double RoomHost::clockSeconds() {
    HostCall c;
    c.kind = HostCall::Kind::Clock;
    if (const auto call = follow(c.kind)) {
        if (call->stop) throw HostStop{*call->stop};
        if (!(call->value >= 0 && call->value < kSecondsPerDay))
            throw RoomLost{"the room's clock reading is no time of day"};
        record(*call, false);
        return call->value;
    }
    double passed = local_.clockSeconds() - anchorLocal_;
    if (passed < 0) passed += kSecondsPerDay;  // this device's midnight came in between
    c.value = std::fmod(anchorRoom_ + passed, kSecondsPerDay);
    record(c, true);
    return c.value;
}

double RoomHost::toLocal(double roomSeconds) const {
    if (!std::isfinite(roomSeconds)) return roomSeconds;  // a wait for a key, with no moment to it
    return std::fmod(anchorLocal_ + (roomSeconds - anchorRoom_) + kSecondsPerDay, kSecondsPerDay);
}

void RoomHost::idle(double clockDeadline) {
    HostCall c;
    c.kind = HostCall::Kind::Idle;
    c.value = clockDeadline;
    if (const auto call = follow(c.kind)) {
        if (call->stop) throw HostStop{*call->stop};
        if (std::memcmp(&call->value, &clockDeadline, sizeof clockDeadline) != 0)
            throw RoomLost{"call " + std::to_string(made_ + 1) + ": the game waits for another moment than the room's"};
        record(*call, false);
        return;
    }
    record(c, true);
    // The watchers see the game a moment behind: what was played goes out at every wait (before it, so
    // that it travels while this device waits), at most 50 times a second; always before a wait for a
    // key, which may last as long as the player likes.
    if (!std::isfinite(clockDeadline) || steadySeconds() - lastSent_ >= 0.02) flush();
    local_.idle(toLocal(clockDeadline));
}

void RoomHost::shutdown() {
    if (live_) flush();
    local_.shutdown();
}

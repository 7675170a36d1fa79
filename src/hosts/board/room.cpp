// The rooms' hub: seats with their secrets, the stream of calls, the turn, watchers, idle rooms closed.
#include "hosts/board/room.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "core/words.h"
#include "replay/replay_calls.h"
#include "replay/room_host.h"

namespace {

// The short codes' letters: no 0/O or 1/I/L to mistake for each other when read aloud or typed.
constexpr std::string_view kCodeLetters = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
constexpr std::size_t kCodeLength = 8;
constexpr std::size_t kIdBytes = 16;  // 128 bits: a room's link cannot be guessed
constexpr std::size_t kSecretBytes = 16;

std::string opensslRandom(std::size_t n) {
    std::string bytes(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("no secure random bytes");
    return bytes;
}

std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// A small whole number written plainly (no sign, no leading zeros beyond "0").
std::optional<uint64_t> number(std::string_view word) {
    if (word.empty() || word.size() > 19 || (word.size() > 1 && word[0] == '0')) return std::nullopt;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::optional<int> seatNumber(std::string_view word) {
    const auto n = number(word);
    if (!n || *n >= static_cast<uint64_t>(kRoomSeats)) return std::nullopt;
    return static_cast<int>(*n);
}

bool sameSecret(const std::string& a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string callsMessage(uint64_t from, std::string_view calls) {
    std::string m(1, 'C');
    for (int i = 0; i < 8; ++i) m += static_cast<char>((from >> (8 * i)) & 0xff);
    m += calls;
    return m;
}

double secondsBetween(RoomHub::Clock::time_point a, RoomHub::Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

}  // namespace

const char* seatStateName(SeatState state) {
    switch (state) {
        case SeatState::Free: return "free";
        case SeatState::Here: return "here";
        case SeatState::Away: return "away";
        case SeatState::Back: return "back";
    }
    return "free";
}

struct RoomHub::Seat {
    SeatState state = SeatState::Free;
    std::string secret;
    RoomPeer* peer = nullptr;
};

struct RoomHub::Room {
    std::string id, code;
    std::string language;  // the code of the game's language
    std::array<Seat, kRoomSeats> seats;
    std::vector<RoomPeer*> watchers;
    std::optional<std::string> record;
    std::vector<std::pair<uint64_t, std::string>> chunks;  // each accepted chunk of calls, from its index
    uint64_t calls = 0;
    std::size_t bytes = 0;
    bool ended = false;     // the stream's last call ended the run
    int holder = 0;         // the seat whose device runs the game, -1 while no seat is here
    std::vector<int> bind;  // the seat of each player row
    Clock::time_point lastHeard, emptySince;
    bool empty = false;
};

struct RoomHub::Member {
    std::string room;  // empty until the device joined one
    int seat = -1;     // -1: a watcher
    RoomAllowance allowance;
};

bool RoomAllowance::take(const RoomLimits& limits, std::chrono::steady_clock::time_point now) {
    tokens = std::min(limits.messageBurst, tokens + secondsBetween(at, now) * limits.messagesPerSecond);
    at = now;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
}

RoomHub::RoomHub(RoomLimits limits, std::function<std::string(std::size_t)> randomBytes)
    : limits_(limits),
      randomBytes_(randomBytes ? std::move(randomBytes) : opensslRandom),
      lookups_(limits.lookupsPerMinute, limits.lookupBurst) {}

RoomHub::~RoomHub() = default;

std::size_t RoomHub::rooms() const {
    std::lock_guard lock(mutex_);
    return rooms_.size();
}

std::string RoomHub::fresh(std::size_t bytes) { return hex(randomBytes_(bytes)); }

RoomHub::Room* RoomHub::find(std::string_view name) {
    if (name.size() == kCodeLength) {
        const auto code = codes_.find(name);
        if (code == codes_.end()) return nullptr;
        name = code->second;
    }
    const auto it = rooms_.find(name);
    return it == rooms_.end() ? nullptr : it->second.get();
}

std::vector<std::pair<std::string, std::string>> RoomHub::roomNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& [id, room] : rooms_) names.emplace_back(id, room->code);
    return names;
}

void RoomHub::share(RoomSharing sharing) {
    std::lock_guard lock(mutex_);
    sharing_ = std::move(sharing);
}

RoomHeard RoomHub::text(RoomPeer& peer, std::string_view message, Clock::time_point now) {
    std::vector<std::function<void()>> later;
    RoomHeard heard;
    {
        std::lock_guard lock(mutex_);
        heard = heardText(peer, message, now);
        later.swap(later_);
    }
    for (auto& f : later) f();
    return heard;
}

RoomHeard RoomHub::heardText(RoomPeer& peer, std::string_view message, Clock::time_point now) {
    auto [it, added] = members_.try_emplace(&peer, Member{"", -1, RoomAllowance::full(limits_, now)});
    Member& m = it->second;
    if (!m.allowance.take(limits_, now)) {
        refuse(peer, "too-fast", now);
    } else if (message.size() > limits_.textMessage) {
        refuse(peer, "too-long", now);
    } else if (const std::vector<std::string_view> w = roomMessageWords(message); !m.room.empty()) {
        inRoom(peer, m, w, now);
    } else if (elsewhere(peer, w, now)) {
        return RoomHeard::Elsewhere;
    } else {
        join(peer, w, now);
    }
    return RoomHeard::Done;
}

// A seat, a seat again or watching, in a room this process does not hold, while other processes may:
// the connection leaves the hub. An address out of tries is refused here, before anyone is asked.
bool RoomHub::elsewhere(RoomPeer& peer, const std::vector<std::string_view>& w, Clock::time_point now) {
    if (!sharing_.opened) return false;
    const bool asks = ((w[0] == "seat" || w[0] == "watch") && w.size() == 2) || (w[0] == "back" && w.size() == 4);
    if (!asks || find(w[1]) || !lookups_.holds(peer.address(), now)) return false;
    members_.erase(&peer);
    return true;
}

void RoomHub::missed(RoomPeer& peer, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (!lookups_.take(peer.address(), now)) return refuse(peer, "too-many-tries", now);
    refuse(peer, "no-room", now);
}

void RoomHub::opened(const std::string& id, bool findable) {
    std::lock_guard lock(mutex_);
    const auto it = rooms_.find(id);
    if (it == rooms_.end()) return;  // closed meanwhile
    Room& r = *it->second;
    if (!findable) {
        close(r, "try-again");
        codes_.erase(r.code);
        rooms_.erase(it);
        return;
    }
    if (RoomPeer* creator = r.seats[0].peer; creator && r.seats[0].state == SeatState::Here) welcome(r, *creator, 0);
}

// Every device of the room refused: the room is closing.
void RoomHub::close(Room& r, const std::string& why) {
    std::vector<RoomPeer*> peers = r.watchers;
    for (auto& s : r.seats)
        if (s.peer) peers.push_back(s.peer);
    for (RoomPeer* p : peers) {
        members_.erase(p);
        p->refuse(why);
    }
}

void RoomHub::join(RoomPeer& peer, const std::vector<std::string_view>& w, Clock::time_point now) {
    Member& m = members_.at(&peer);
    if (w[0] == "create" && (w.size() == 1 || w.size() == 2)) {
        // The room's game speaks its creator's language on every device: a key means the same there.
        const auto language = w.size() == 2 ? languageOfCode(w[1]) : std::optional<Language>(Language::Finnish);
        if (!language) return refuse(peer, "unknown", now);
        if (rooms_.size() >= limits_.rooms) return refuse(peer, "full", now);
        auto room = std::make_unique<Room>();
        room->language = languageCode(*language);
        do room->id = fresh(kIdBytes);
        while (rooms_.count(room->id));
        do {
            room->code.clear();
            while (room->code.size() < kCodeLength)
                for (unsigned char c : randomBytes_(kCodeLength))  // each letter as likely as the others
                    if (c < 248 && room->code.size() < kCodeLength) room->code += kCodeLetters[c % 31];
        } while (codes_.count(room->code));
        room->lastHeard = now;
        Room& r = *room;
        codes_[r.code] = r.id;
        rooms_[r.id] = std::move(room);
        m.room = r.id;
        m.seat = 0;
        r.seats[0] = {SeatState::Here, fresh(kSecretBytes), &peer};
        // Shared with other processes, the creator is welcomed once they can find the room by its link.
        if (sharing_.opened)
            later_.push_back([this, id = r.id, code = r.code] {
                sharing_.opened(id, code, [this, id](bool findable) { opened(id, findable); });
            });
        else welcome(r, peer, 0);
        return;
    }
    const bool seat = w[0] == "seat" && w.size() == 2, watch = w[0] == "watch" && w.size() == 2,
               back = w[0] == "back" && w.size() == 4;
    if (!seat && !watch && !back) return refuse(peer, "unknown", now);
    Room* r = find(w[1]);
    if (!r) {
        // Names that fit no room are counted by address, so that codes cannot be tried one by one.
        if (!lookups_.take(peer.address(), now)) return refuse(peer, "too-many-tries", now);
        return refuse(peer, "no-room", now);
    }
    r->lastHeard = now;
    if (watch) {
        if (r->watchers.size() >= limits_.watchers) return refuse(peer, "full", now);
        r->watchers.push_back(&peer);
        m.room = r->id;
        m.seat = -1;
        welcome(*r, peer, -1);
        return;
    }
    int k = -1;
    if (seat) {
        for (int i = 0; i < kRoomSeats && k < 0; ++i)
            if (r->seats[i].state == SeatState::Free) k = i;
        if (k < 0) return refuse(peer, "full", now);
        r->seats[k] = {SeatState::Here, fresh(kSecretBytes), &peer};
    } else {
        const auto n = seatNumber(w[2]);
        if (!n || r->seats[*n].state == SeatState::Free || !sameSecret(r->seats[*n].secret, w[3])) {
            if (!lookups_.take(peer.address(), now)) return refuse(peer, "too-many-tries", now);
            return refuse(peer, "not-your-seat", now);
        }
        k = *n;
        Seat& s = r->seats[k];
        if (s.peer) {  // the same seat from a new connection: the old one is gone for good
            RoomPeer* old = s.peer;
            members_.erase(old);
            s.peer = nullptr;
            old->refuse("replaced");
        }
        s.peer = &peer;
        s.state = SeatState::Back;
    }
    m.room = r->id;
    m.seat = k;
    r->empty = false;
    welcome(*r, peer, k);
    if (r->holder < 0) giveTurn(*r, k);
}

void RoomHub::welcome(Room& r, RoomPeer& peer, int seat) {
    peer.sendText("welcome " + r.id + " " + r.code + " " + std::to_string(seat) + " " +
                  (seat < 0 ? std::string("-") : r.seats[seat].secret) + " " + r.language);
    if (r.record) peer.sendBinary("R" + *r.record);
    for (const auto& [from, calls] : r.chunks) peer.sendBinary(callsMessage(from, calls));
    if (!r.bind.empty()) {
        std::string b = "bind";
        for (int s : r.bind) b += " " + std::to_string(s);
        peer.sendText(b);
    }
    peer.sendText("turn " + std::to_string(r.holder) + " " + std::to_string(r.calls));
    tellSeats(r);
}

void RoomHub::inRoom(RoomPeer& peer, Member& m, const std::vector<std::string_view>& w, Clock::time_point now) {
    Room& r = *rooms_.at(m.room);
    if (w[0] == "pass" && w.size() == 3) {
        const auto seat = seatNumber(w[1]);
        const auto from = number(w[2]);
        if (m.seat < 0 || m.seat != r.holder) return refuse(peer, "not-your-turn", now);
        if (!seat || !from || *from != r.calls) return refuse(peer, "bad-pass", now);
        r.lastHeard = now;
        giveTurn(r, *seat);
        return;
    }
    if (w[0] == "bind" && w.size() >= 2 && w.size() <= 5) {
        int lead = -1;
        for (int i = 0; i < kRoomSeats && lead < 0; ++i)
            if (r.seats[i].peer) lead = i;
        if (m.seat < 0 || m.seat != lead) return refuse(peer, "not-the-lead", now);
        std::vector<int> bind;
        for (std::size_t i = 1; i < w.size(); ++i) {
            const auto s = seatNumber(w[i]);
            if (!s) return refuse(peer, "bad-bind", now);
            bind.push_back(*s);
        }
        r.bind = bind;
        r.lastHeard = now;
        std::string b = "bind";
        for (int s : bind) b += " " + std::to_string(s);
        tellAll(r, b);
        return;
    }
    refuse(peer, "unknown", now);
}

void RoomHub::binary(RoomPeer& peer, std::string_view message, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const auto it = members_.find(&peer);
    if (it == members_.end() || it->second.room.empty()) return refuse(peer, "no-room", now);
    Member& m = it->second;
    if (!m.allowance.take(limits_, now)) return refuse(peer, "too-fast", now);
    if (message.size() > limits_.binaryMessage) return refuse(peer, "too-long", now);
    Room& r = *rooms_.at(m.room);
    // Only the device whose turn it is adds to the stream: a watcher, a stranger or a seat out of its turn
    // is refused and cut off.
    if (m.seat < 0 || m.seat != r.holder) return refuse(peer, "not-your-turn", now);
    if (!message.empty() && message[0] == 'R') {
        // 'R', then 0 (the game starts with no record file) or 1 and the file's bytes.
        const bool none = message.size() == 2 && message[1] == '\0';
        const bool file = message.size() >= 2 && message[1] == '\1' && message.size() - 2 <= limits_.recordFile;
        if (m.seat != 0 || r.calls > 0 || r.record || !(none || file)) return refuse(peer, "bad-record", now);
        r.record = std::string(message.substr(1));
        r.lastHeard = now;
        for (auto& s : r.seats)
            if (s.peer && s.peer != &peer) s.peer->sendBinary(std::string(message));
        for (RoomPeer* w : r.watchers) w->sendBinary(std::string(message));
        return;
    }
    if (message.size() < 10 || message[0] != 'C') return refuse(peer, "bad-calls", now);
    uint64_t from = 0;
    for (int i = 0; i < 8; ++i) from |= uint64_t{static_cast<unsigned char>(message[1 + i])} << (8 * i);
    if (from != r.calls || r.ended || !r.record) return refuse(peer, "bad-calls", now);
    std::string problem;
    const std::string_view calls = message.substr(9);
    if (r.bytes + calls.size() > limits_.streamBytes) return refuse(peer, "stream-full", now);
    const auto parsed = ReplayCalls::fromBytes(std::string(calls), limits_.streamCalls - r.calls, problem);
    if (!parsed || parsed->count() == 0) return refuse(peer, "bad-calls", now);
    r.calls += parsed->count();
    r.bytes += calls.size();
    r.ended = parsed->hostEnd().has_value();
    r.chunks.emplace_back(from, std::string(calls));
    r.lastHeard = now;
    for (auto& s : r.seats)
        if (s.peer && s.peer != &peer) s.peer->sendBinary(std::string(message));
    for (RoomPeer* w : r.watchers) w->sendBinary(std::string(message));
}

void RoomHub::giveTurn(Room& r, int seat) {
    // A seat without its device cannot run the game: the turn goes to the first seat that has one.
    if (seat < 0 || !r.seats[seat].peer) {
        seat = -1;
        for (int i = 0; i < kRoomSeats && seat < 0; ++i)
            if (r.seats[i].peer) seat = i;
    }
    r.holder = seat;
    tellAll(r, "turn " + std::to_string(seat) + " " + std::to_string(r.calls));
}

void RoomHub::tellSeats(Room& r) {
    std::string s = "seats";
    for (const Seat& seat : r.seats) s += std::string(" ") + seatStateName(seat.state);
    tellAll(r, s);
}

void RoomHub::tellAll(Room& r, const std::string& text) {
    for (auto& s : r.seats)
        if (s.peer) s.peer->sendText(text);
    for (RoomPeer* w : r.watchers) w->sendText(text);
}

void RoomHub::closed(RoomPeer& peer, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    leave(peer, now);
}

void RoomHub::leave(RoomPeer& peer, Clock::time_point now) {
    const auto it = members_.find(&peer);
    if (it == members_.end()) return;
    const Member m = it->second;
    members_.erase(it);
    if (m.room.empty()) return;
    Room& r = *rooms_.at(m.room);
    if (m.seat < 0) {
        std::erase(r.watchers, &peer);
    } else {
        r.seats[m.seat].peer = nullptr;
        r.seats[m.seat].state = SeatState::Away;
        if (r.holder == m.seat) giveTurn(r, -1);  // another device takes the game over from the last call
        tellSeats(r);
    }
    if (std::none_of(r.seats.begin(), r.seats.end(), [](const Seat& s) { return s.peer; }) && !r.empty) {
        r.empty = true;
        r.emptySince = now;
    }
}

void RoomHub::refuse(RoomPeer& peer, const std::string& why, Clock::time_point now) {
    leave(peer, now);
    peer.refuse(why);
}

void RoomHub::sweep(Clock::time_point now) {
    std::vector<std::string> gone;
    {
        std::lock_guard lock(mutex_);
        gone = sweepRooms(now);
    }
    if (sharing_.closed)
        for (const std::string& id : gone) sharing_.closed(id);
}

std::vector<std::string> RoomHub::sweepRooms(Clock::time_point now) {
    std::vector<std::string> closed;
    for (auto it = rooms_.begin(); it != rooms_.end();) {
        Room& r = *it->second;
        const bool idle = now - r.lastHeard > limits_.idle;
        const bool gone = r.empty && now - r.emptySince > limits_.empty;
        if (!idle && !gone) {
            ++it;
            continue;
        }
        close(r, "closed-idle");
        closed.push_back(r.id);
        codes_.erase(r.code);
        it = rooms_.erase(it);
    }
    return closed;
}

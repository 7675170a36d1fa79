// The rooms' WebSocket connections: Beast's websocket stream on Asio, one session for each device; a
// connection for a room another board process holds is passed on to that process's rooms.
#include "hosts/board/room_socket.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <utility>  // Asio's awaitable.hpp uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <charconv>
#include <chrono>
#include <deque>
#include <optional>

#include "hosts/board/board_server.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

constexpr int64_t kProofSeconds = 60;  // how long a device header's proof stands
// Messages a passed connection may send before the owner's process has answered: its device waits for
// the welcome, so a few are plenty.
constexpr std::size_t kEarlyMessages = 8;

std::string hexOf(const unsigned char* bytes, std::size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15]};
    return out;
}

std::string proof(const std::string& key, const std::string& address, int64_t seconds) {
    const std::string said = "vartemaani-room-device " + address + " " + std::to_string(seconds);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(said.data()),
         said.size(), mac, &length);
    return hexOf(mac, length);
}

// An address as the rooms count it: an IP address written plainly, or nothing.
std::optional<std::string> plainAddress(std::string_view text) {
    beast::error_code ec;
    const auto a = net::ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    return a.to_string();
}

int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string_view headerOf(const WebSocketRequest& request, std::string_view name) {
    const auto it = request.find(name);
    return it == request.end() ? std::string_view() : std::string_view(it->value());
}

}  // namespace

std::string roomDeviceHeader(const std::string& key, const std::string& address, int64_t seconds) {
    return address + " " + std::to_string(seconds) + " " + proof(key, address, seconds);
}

std::optional<std::string> provenRoomDevice(std::string_view header, const std::string& key, int64_t seconds) {
    if (key.empty() || header.size() > 200) return std::nullopt;
    const std::vector<std::string_view> w = roomMessageWords(header);
    if (w.size() != 3) return std::nullopt;
    int64_t made = 0;
    const auto [end, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), made);
    if (ec != std::errc{} || end != w[1].data() + w[1].size()) return std::nullopt;
    if (made < seconds - kProofSeconds || made > seconds + kProofSeconds) return std::nullopt;
    const std::string address(w[0]);
    const std::string expected = proof(key, address, made);
    if (w[2].size() != expected.size() || CRYPTO_memcmp(w[2].data(), expected.data(), expected.size()) != 0)
        return std::nullopt;
    return plainAddress(address);
}

bool roomPeerAddressParts(const std::string& address, std::string& host, std::string& port) {
    const std::string scheme = "ws://";
    if (address.rfind(scheme, 0) != 0) return false;
    std::string rest = address.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (host.front() == '[') {
        if (host.back() != ']' || !plainAddress(host.substr(1, host.size() - 2))) return false;
        host = host.substr(1, host.size() - 2);
    } else if (host.find_first_of(":/[]@?#") != std::string::npos) {
        return false;
    }
    int n = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    return !port.empty() && ec == std::errc{} && end == port.data() + port.size() && n > 0 && n < 65536;
}

namespace {

class Session : public RoomPeer, public std::enable_shared_from_this<Session> {
public:
    Session(beast::tcp_stream stream, RoomHub& hub, int idleSeconds, std::shared_ptr<const RoomRouting> routing,
            const WebSocketRequest* request)
        : ws_(std::move(stream)), hub_(hub), routing_(std::move(routing)), idleSeconds_(idleSeconds) {
        beast::get_lowest_layer(ws_).expires_never();  // the websocket's own timeouts from here on
        beast::error_code ec;
        const auto remote = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
        address_ = ec ? "?" : remote.address().to_string();
        if (request && routing_) {
            // A board process passing its device on names the device; anyone else saying so is not heard.
            if (const auto device =
                    provenRoomDevice(headerOf(*request, kRoomDeviceHeader), routing_->key, secondsNow()))
                address_ = *device;
            else address_ = clientAddress(address_, headerOf(*request, "X-Forwarded-For"), routing_->trustedProxy);
        }
        ws_.set_option(timeouts(idleSeconds));
        ws_.read_message_max(bound() + 16);
    }
    ~Session() override { leave(); }

    // Accepts the handshake of the upgrade request the HTTP server has read.
    void start(const WebSocketRequest& request) {
        ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->read();
        });
    }

    void sendText(std::string message) override { queue(std::move(message), true, false); }
    void sendBinary(std::string message) override { queue(std::move(message), false, false); }
    void refuse(const std::string& why) override { queue("refused " + why, true, true); }
    std::string address() const override { return address_; }

private:
    enum class Mode { Hub, Looking, Passing };

    static websocket::stream_base::timeout timeouts(int idleSeconds) {
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = std::chrono::seconds(10);
        timeout.idle_timeout = std::chrono::seconds(idleSeconds);
        timeout.keep_alive_pings = true;
        return timeout;
    }
    std::size_t bound() const { return std::max(hub_.limits().binaryMessage, hub_.limits().textMessage); }

    void read() {
        ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->leave();
            std::string message = beast::buffers_to_string(self->in_.data());
            self->in_.consume(self->in_.size());
            if (!self->closing_) self->heard(std::move(message), self->ws_.got_text());
            self->read();
        });
    }

    void heard(std::string message, bool text) {
        if (mode_ == Mode::Hub) {
            if (!text) return hub_.binary(*this, message);
            if (hub_.text(*this, message) == RoomHeard::Elsewhere) lookUp(std::move(message));
            return;
        }
        // Passed on: bounded and counted here as the hub would, before the owner sees it.
        const RoomLimits& limits = hub_.limits();
        if (!allowance_.take(limits, std::chrono::steady_clock::now())) return refuse("too-fast");
        if (message.size() > (text ? limits.textMessage : limits.binaryMessage)) return refuse("too-long");
        if (mode_ == Mode::Looking) {
            if (early_.size() >= kEarlyMessages) return refuse("too-fast");
            early_.push_back({std::move(message), text, false});
            return;
        }
        sendUp(std::move(message), text);
    }

    // The room is none of this process's: where is it?
    void lookUp(std::string first) {
        if (!routing_ || !routing_->lookUp) return hub_.missed(*this);
        mode_ = Mode::Looking;
        allowance_ = RoomAllowance::full(hub_.limits(), std::chrono::steady_clock::now());
        const std::string name(roomMessageWords(first).at(1));
        early_.push_back({std::move(first), true, false});
        const auto executor = ws_.get_executor();
        routing_->lookUp(name, [self = shared_from_this(), executor](std::optional<OpenRoom> room, bool failed) {
            net::post(executor, [self, room = std::move(room), failed] { self->found(room, failed); });
        });
    }

    void found(const std::optional<OpenRoom>& room, bool failed) {
        if (closing_ || left_) return;
        if (failed) return refuse("try-again");
        std::string host, port;
        if (!room || room->owner == routing_->self || !roomPeerAddressParts(room->owner, host, port)) {
            if (room) routing_->forget(*room);  // a room this process no longer holds, or nowhere to reach
            return hub_.missed(*this);
        }
        room_ = *room;
        up_.emplace(ws_.get_executor());
        up_->set_option(timeouts(idleSeconds_));
        up_->read_message_max(bound() + 16);
        up_->set_option(
            websocket::stream_base::decorator([header = roomDeviceHeader(routing_->key, address_, secondsNow())](
                                                  websocket::request_type& r) { r.set(kRoomDeviceHeader, header); }));
        auto resolver = std::make_shared<tcp::resolver>(ws_.get_executor());
        resolver->async_resolve(
            host, port,
            [self = shared_from_this(), resolver, target = host + ":" + port](beast::error_code ec,
                                                                              tcp::resolver::results_type at) {
                if (ec || self->gone()) return self->ownerGone();
                beast::get_lowest_layer(*self->up_).expires_after(std::chrono::seconds(5));
                beast::get_lowest_layer(*self->up_)
                    .async_connect(at, [self, target](beast::error_code ec, const tcp::endpoint&) {
                        if (ec || self->gone()) return self->ownerGone();
                        beast::get_lowest_layer(*self->up_).expires_never();
                        beast::get_lowest_layer(*self->up_).socket().set_option(tcp::no_delay(true));
                        self->up_->async_handshake(target, "/api/room", [self](beast::error_code ec) {
                            if (ec || self->gone()) return self->ownerGone();
                            self->passing();
                        });
                    });
            });
    }

    bool gone() const { return closing_ || left_; }

    // The owner's process does not answer: its room is forgotten, and the device told there is none.
    void ownerGone() {
        if (gone()) return closeUp();
        routing_->forget(room_);
        closeUp();
        hub_.missed(*this);
    }

    void passing() {
        mode_ = Mode::Passing;
        while (!early_.empty()) {
            sendUp(std::move(early_.front().bytes), early_.front().text);
            early_.pop_front();
        }
        readUp();
    }

    void readUp() {
        up_->async_read(upIn_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                // The owner closed (its refusal passed on before) or went: so does the device's connection.
                const auto code = ec == websocket::error::closed
                                      ? static_cast<websocket::close_code>(self->up_->reason().code)
                                      : websocket::close_code::going_away;
                return self->closeAfterQueued(code);
            }
            std::string message = beast::buffers_to_string(self->upIn_.data());
            self->upIn_.consume(self->upIn_.size());
            self->queue(std::move(message), self->up_->got_text(), false);
            self->readUp();
        });
    }

    void sendUp(std::string message, bool text) {
        upOut_.push_back({std::move(message), text, false});
        if (!upWriting_) writeUp();
    }
    void writeUp() {
        upWriting_ = true;
        up_->text(upOut_.front().text);
        up_->async_write(net::buffer(upOut_.front().bytes),
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             self->upWriting_ = false;
                             if (ec) return;  // the read that fails with it says the owner is gone
                             self->upOut_.pop_front();
                             if (!self->upOut_.empty()) self->writeUp();
                         });
    }
    void closeUp() {
        if (!up_ || upClosed_) return;
        upClosed_ = true;
        beast::error_code ignored;
        beast::get_lowest_layer(*up_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(*up_).close();
    }

    void leave() {
        if (left_) return;
        left_ = true;
        hub_.closed(*this);
        if (up_)
            net::post(ws_.get_executor(), [self = weak_from_this()] {
                if (const auto s = self.lock()) s->closeUp();
            });
    }

    // Messages go out one at a time, in order; a refusal is the last, then the connection is closed.
    void queue(std::string message, bool text, bool last) {
        net::post(ws_.get_executor(), [self = shared_from_this(), message = std::move(message), text, last]() mutable {
            if (self->closing_) return;
            self->out_.push_back({std::move(message), text, false});
            if (last) self->closeAfterQueued(websocket::close_code::policy_error);
            else if (!self->writing_) self->write();
        });
    }
    void closeAfterQueued(websocket::close_code code) {
        if (closing_) return;
        closing_ = true;
        out_.push_back({"", false, true, code});
        if (!writing_) write();
    }

    void write() {
        writing_ = true;
        if (out_.front().close) {
            const auto code = out_.front().code;
            out_.clear();
            leave();
            ws_.async_close(code, [self = shared_from_this()](beast::error_code) { self->closeUp(); });
            return;
        }
        ws_.text(out_.front().text);
        ws_.async_write(net::buffer(out_.front().bytes),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            self->writing_ = false;
                            if (ec) return;  // the read that fails with it says the device is gone
                            self->out_.pop_front();
                            if (!self->out_.empty()) self->write();
                        });
    }

    struct Out {
        std::string bytes;
        bool text;
        bool close;  // no message: the connection is closed with the code
        websocket::close_code code = websocket::close_code::normal;
    };
    websocket::stream<beast::tcp_stream> ws_;
    RoomHub& hub_;
    std::shared_ptr<const RoomRouting> routing_;
    int idleSeconds_;
    std::string address_;
    beast::flat_buffer in_;
    std::deque<Out> out_;
    bool writing_ = false, closing_ = false, left_ = false;
    // Passed on to the room's owner.
    Mode mode_ = Mode::Hub;
    RoomAllowance allowance_;
    std::deque<Out> early_;  // heard while the owner is found and reached
    OpenRoom room_;
    std::optional<websocket::stream<beast::tcp_stream>> up_;
    beast::flat_buffer upIn_;
    std::deque<Out> upOut_;
    bool upWriting_ = false, upClosed_ = false;
};

}  // namespace

void serveRoomConnection(RoomHub& hub, beast::tcp_stream stream, WebSocketRequest request,
                         std::shared_ptr<const RoomRouting> routing, int idleSeconds) {
    auto session = std::make_shared<Session>(std::move(stream), hub, idleSeconds, std::move(routing), &request);
    session->start(std::move(request));
}

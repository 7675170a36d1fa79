// The rooms' WebSocket connections: Beast's websocket stream on Asio, one session for each device.
#include "hosts/board/room_socket.h"

#include <utility>  // Asio's awaitable.hpp uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <optional>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

class Session : public RoomPeer, public std::enable_shared_from_this<Session> {
public:
    Session(beast::tcp_stream stream, RoomHub& hub, int idleSeconds, const RoomLimits& limits)
        : ws_(std::move(stream)), hub_(hub) {
        beast::get_lowest_layer(ws_).expires_never();  // the websocket's own timeouts from here on
        beast::error_code ec;
        const auto remote = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
        address_ = ec ? "?" : remote.address().to_string();
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = std::chrono::seconds(10);
        timeout.idle_timeout = std::chrono::seconds(idleSeconds);
        timeout.keep_alive_pings = true;
        ws_.set_option(timeout);
        ws_.read_message_max(std::max(limits.binaryMessage, limits.textMessage) + 16);
    }
    ~Session() override { leave(); }

    // Accepts the handshake: read here, or the upgrade request the HTTP server has read already.
    void start(std::optional<WebSocketRequest> request) {
        const auto accepted = [self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->read();
        };
        if (request) ws_.async_accept(*request, accepted);
        else ws_.async_accept(accepted);
    }

    void sendText(std::string message) override { queue(std::move(message), true, false); }
    void sendBinary(std::string message) override { queue(std::move(message), false, false); }
    void refuse(const std::string& why) override { queue("refused " + why, true, true); }
    std::string address() const override { return address_; }

private:
    void read() {
        ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->leave();
            const std::string message = beast::buffers_to_string(self->in_.data());
            self->in_.consume(self->in_.size());
            if (!self->closing_) {
                if (self->ws_.got_text()) self->hub_.text(*self, message);
                else self->hub_.binary(*self, message);
            }
            self->read();
        });
    }

    void leave() {
        if (left_) return;
        left_ = true;
        hub_.closed(*this);
    }

    // Messages go out one at a time, in order; a refusal is the last, then the connection is closed.
    void queue(std::string message, bool text, bool last) {
        net::post(ws_.get_executor(), [self = shared_from_this(), message = std::move(message), text, last]() mutable {
            if (self->closing_) return;
            if (last) self->closing_ = true;
            self->out_.push_back({std::move(message), text, last});
            if (self->out_.size() == 1) self->write();
        });
    }

    void write() {
        ws_.text(out_.front().text);
        ws_.async_write(
            net::buffer(out_.front().bytes), [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec) return;  // the read that fails with it says the device is gone
                const bool last = self->out_.front().last;
                self->out_.pop_front();
                if (last) {
                    self->leave();
                    self->ws_.async_close(websocket::close_code::policy_error, [self](beast::error_code) {});
                } else if (!self->out_.empty()) {
                    self->write();
                }
            });
    }

    struct Out {
        std::string bytes;
        bool text;
        bool last;
    };
    websocket::stream<beast::tcp_stream> ws_;
    RoomHub& hub_;
    std::string address_;
    beast::flat_buffer in_;
    std::deque<Out> out_;
    bool closing_ = false, left_ = false;
};

}  // namespace

void serveRoomConnection(RoomHub& hub, beast::tcp_stream stream, WebSocketRequest request, int idleSeconds) {
    std::make_shared<Session>(std::move(stream), hub, idleSeconds, hub.limits())->start(std::move(request));
}

struct RoomSocketServer::Impl {
    Impl(RoomHub& h, RoomSocketConfig c) : hub(h), config(std::move(c)), acceptor(io), sweeper(io) {}

    void accept() {
        acceptor.async_accept(net::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
            if (ec) return;
            std::make_shared<Session>(beast::tcp_stream(std::move(socket)), hub, config.idleSeconds, hub.limits())
                ->start(std::nullopt);
            accept();
        });
    }
    void sweep() {
        sweeper.expires_after(std::chrono::seconds(1));
        sweeper.async_wait([this](beast::error_code ec) {
            if (ec) return;
            hub.sweep();
            sweep();
        });
    }

    RoomHub& hub;
    RoomSocketConfig config;
    net::io_context io;
    tcp::acceptor acceptor;
    net::steady_timer sweeper;
};

RoomSocketServer::RoomSocketServer(RoomHub& hub, RoomSocketConfig config)
    : impl_(std::make_unique<Impl>(hub, std::move(config))) {}

RoomSocketServer::~RoomSocketServer() = default;

int RoomSocketServer::bind() {
    beast::error_code ec;
    const auto address = net::ip::make_address(impl_->config.host, ec);
    if (ec) return -1;
    const tcp::endpoint at(address, static_cast<unsigned short>(impl_->config.port));
    auto& a = impl_->acceptor;
    a.open(at.protocol(), ec);
    if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(at, ec);
    if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
    if (ec) return -1;
    return a.local_endpoint().port();
}

void RoomSocketServer::run() {
    impl_->accept();
    impl_->sweep();
    impl_->io.run();
}

void RoomSocketServer::stop() { impl_->io.stop(); }

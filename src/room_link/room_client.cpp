// The room's WebSocket client: a synchronous handshake, then reads and writes on the connection's thread.
#include "room_link/room_client.h"

#include <utility>  // Asio's awaitable.hpp uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

std::optional<RoomAddress> parseRoomAddress(const std::string& url, std::string& problem) {
    const std::string scheme = "ws://";
    if (url.rfind(scheme, 0) != 0) {
        problem = "a room's address begins with ws://";
        return std::nullopt;
    }
    RoomAddress a;
    const std::string rest = url.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    const std::string hostPort = rest.substr(0, slash);
    a.path = slash == std::string::npos ? "/" : rest.substr(slash);
    const std::size_t colon = hostPort.rfind(':');
    a.host = hostPort.substr(0, colon);
    if (colon != std::string::npos) a.port = hostPort.substr(colon + 1);
    if (a.host.empty() || a.port.empty() || a.port.find_first_not_of("0123456789") != std::string::npos) {
        problem = "a room's address is ws://HOST:PORT/...";
        return std::nullopt;
    }
    return a;
}

struct RoomConnection::Impl {
    explicit Impl(RoomInbox& i) : inbox(i), ws(io) {}

    void read() {
        ws.async_read(in, [this](beast::error_code ec, std::size_t) {
            if (ec) {
                inbox.close(ec == websocket::error::closed ? "the room closed the connection"
                                                           : "the connection to the room was lost: " + ec.message());
                return;
            }
            inbox.hear(beast::buffers_to_string(in.data()), ws.got_text());
            in.consume(in.size());
            read();
        });
    }
    void write() {
        ws.text(out.front().second);
        ws.async_write(net::buffer(out.front().first), [this](beast::error_code ec, std::size_t) {
            if (ec) return;
            out.pop_front();
            --unsent;
            if (!out.empty()) write();
        });
    }

    RoomInbox& inbox;
    net::io_context io;
    websocket::stream<tcp::socket> ws;
    beast::flat_buffer in;
    std::deque<std::pair<std::string, bool>> out;
    std::atomic<long> unsent{0};  // messages sent and not yet written
    std::thread thread;
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work;
};

RoomConnection::RoomConnection(RoomInbox& inbox) : impl_(std::make_unique<Impl>(inbox)) {}

RoomConnection::~RoomConnection() {
    abort();
    if (impl_->thread.joinable()) impl_->thread.join();
}

bool RoomConnection::open(const RoomAddress& address, std::string& problem) {
    Impl& i = *impl_;
    try {
        tcp::resolver resolver(i.io);
        net::connect(i.ws.next_layer(), resolver.resolve(address.host, address.port));
        i.ws.next_layer().set_option(tcp::no_delay(true));
        i.ws.read_message_max(std::size_t{1} << 20);
        i.ws.handshake(address.host + ":" + address.port, address.path);
    } catch (const std::exception& e) {
        problem = std::string("cannot reach the room: ") + e.what();
        i.inbox.close(problem);
        return false;
    }
    i.work.emplace(i.io.get_executor());
    i.read();
    i.thread = std::thread([&i] { i.io.run(); });
    return true;
}

void RoomConnection::send(std::string message, bool text) {
    Impl& i = *impl_;
    ++i.unsent;
    net::post(i.io, [&i, message = std::move(message), text]() mutable {
        i.out.emplace_back(std::move(message), text);
        if (i.out.size() == 1) i.write();
    });
}

bool RoomConnection::waitSent(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (impl_->unsent > 0) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void RoomConnection::abort() {
    Impl& i = *impl_;
    net::post(i.io, [&i] {
        beast::error_code ec;
        i.ws.next_layer().shutdown(tcp::socket::shutdown_both, ec);
        i.ws.next_layer().close(ec);
        i.work.reset();
    });
    if (!i.thread.joinable()) i.io.stop();
}

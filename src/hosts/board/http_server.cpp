// The HTTP server's connections: each a chain of asynchronous reads and writes on a strand of its own.
#include "hosts/board/http_server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include "hosts/board/http_upgrade.h"
#include "hosts/board/refusal.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t kHeaderLimit = 8192;      // a request's line and headers together
constexpr std::size_t kBufferLimit = 16384;     // bytes read ahead of the request in hand (pipelined ones)
constexpr std::size_t kDrainLimit = 256 << 10;  // read and dropped after a refusal, so the refusal arrives
constexpr auto kDrainTime = std::chrono::seconds(2);

bool sameLetters(std::string_view a, std::string_view b) { return beast::iequals(a, b); }

// "Mon, 04 Jan 2027 07:37:14 GMT", made once a second on each thread.
const std::string& httpDate() {
    thread_local std::time_t second = 0;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    if (now != second) {
        std::tm tm{};
        gmtime_r(&now, &tm);
        char buffer[64];
        std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S GMT", &tm);
        text = buffer;
        second = now;
    }
    return text;
}

std::shared_ptr<const std::string> shared(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

}  // namespace

std::string_view HttpRequest::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (sameLetters(n, name)) return v;
    return {};
}

bool HttpRequest::queryValue(std::string_view name, std::string& value) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const std::size_t eq = pair.find('=');
        if (pair.substr(0, eq) == name) {
            value = eq == std::string_view::npos ? std::string() : std::string(pair.substr(eq + 1));
            return true;
        }
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return false;
}

HttpAnswer HttpAnswer::text(int status, std::string body, std::string contentType) {
    HttpAnswer a;
    a.status = status;
    a.headers.emplace_back("Content-Type", std::move(contentType));
    a.body = shared(std::move(body));
    return a;
}

struct Route {
    std::string method, path, name;
    HttpHandler handler;
    std::size_t maxBody = 0;
    bool prefix = false;
    std::string tooLarge;
};

struct HttpServer::Impl {
    explicit Impl(HttpServerConfig c) : config(std::move(c)) {
        // One io_context for each thread, each connection on one of them: no thread waits on another's
        // queue, and a connection's handlers never run at once (each context is its own strand).
        for (int i = 0; i < std::max(1, config.threads); ++i) ios.push_back(std::make_unique<net::io_context>(1));
        acceptor.emplace(*ios[0]);
        acceptPause.emplace(*ios[0]);
    }

    void accept();
    const Route* find(const std::string& method, const std::string& path, std::string& allowed) const;
    const WebSocketHandler* webSocket(const std::string& path) const;
    void answered(const HttpAnswered& a) const {
        if (listener) listener(a);
    }

    HttpServerConfig config;
    std::atomic<std::size_t> open{0};
    std::atomic<bool> stopping{false};
    std::vector<Route> routes;
    std::vector<std::pair<std::string, WebSocketHandler>> webSockets;
    std::string common;  // the headers of every answer, as sent
    std::function<void(const HttpAnswered&)> listener;
    // Destroyed before the counts above: the connections they still hold count themselves out.
    std::vector<std::unique_ptr<net::io_context>> ios;
    std::optional<tcp::acceptor> acceptor;
    std::optional<net::steady_timer> acceptPause;
    std::size_t nextContext = 0;
};

namespace {

// One connection, from its accept to its close.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(HttpServer::Impl& server, tcp::socket socket, std::string peer)
        : server_(server), stream_(std::move(socket)), buffer_(kBufferLimit) {
        request_.peer = std::move(peer);
        ++server_.open;
    }
    ~Session() { --server_.open; }

    void start() { waitForRequest(); }

private:
    using Parser = http::request_parser<http::string_body>;

    // A connection between requests waits for a first byte within its idle time, holding only a small
    // buffer: thousands of open connections that send nothing cost little.
    void waitForRequest() {
        if (buffer_.size() > 0) return readHeader();
        stream_.expires_after(server_.config.idleDeadline);
        stream_.async_read_some(buffer_.prepare(1024),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec) return self->close();
                                    self->buffer_.commit(n);
                                    self->readHeader();
                                });
    }

    void readHeader() {
        started_ = std::chrono::steady_clock::now();
        parser_.emplace();
        parser_->header_limit(kHeaderLimit);
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());  // each route's, once the header is read
        stream_.expires_after(server_.config.requestDeadline);           // for the whole request, header and body
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
    }

    void onHeader(beast::error_code ec) {
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == net::error::eof ||
            ec == net::error::connection_reset || ec == net::error::operation_aborted)
            return close();
        request_.route = "-";
        request_.method.clear();
        request_.path.clear();
        request_.query.clear();
        request_.headers.clear();
        request_.body.clear();
        if (ec) return refuse(400, "the request's header is not HTTP/1.1 as the board reads it");
        const auto& header = parser_->get();
        request_.method = std::string(header.method_string());
        const std::string_view target = header.target();
        const std::size_t mark = target.find('?');
        request_.path = std::string(target.substr(0, mark));
        if (mark != std::string_view::npos) request_.query = std::string(target.substr(mark + 1));
        for (const auto& field : header) request_.headers.emplace_back(field.name_string(), field.value());
        keepAlive_ = parser_->keep_alive();
        http10_ = header.version() < 11;
        head_ = header.method() == http::verb::head;

        if (beast::websocket::is_upgrade(header)) {
            if (const WebSocketHandler* hook = server_.webSocket(request_.path)) {
                stream_.expires_never();
                request_.route = "websocket";
                server_.answered({&request_, 101, 0, std::chrono::steady_clock::now() - started_});
                (*hook)(std::move(stream_), parser_->release());
                return;
            }
        }
        std::string allowed;
        const Route* route = server_.find(head_ ? "GET" : request_.method, request_.path, allowed);
        if (!route && !allowed.empty()) {
            HttpAnswer a = HttpAnswer::text(
                405, refusalJson(Refusal{RefusalCode::BadRequest, "that method is not served here", {}}),
                "application/json");
            a.headers.emplace_back("Allow", allowed);
            return send(std::move(a), parser_->is_done() ? keepAlive_ : false);
        }
        if (!route) return refuse(404, "no such address", parser_->is_done());
        request_.route = route->name;
        const auto coding = header[http::field::content_encoding];
        if (!coding.empty() && !sameLetters(coding, "identity"))
            return refuse(415, "the board takes bodies as they are, without a Content-Encoding");
        const auto transfer = header[http::field::transfer_encoding];
        if (!transfer.empty() && !sameLetters(transfer, "chunked"))
            return refuse(400, "the only Transfer-Encoding the board reads is chunked");
        if (parser_->content_length() && *parser_->content_length() > route->maxBody)
            return refuse(413, route->tooLarge);
        if (parser_->is_done()) return dispatch(*route);
        if (route->maxBody == 0) return refuse(413, "this address takes no body");
        parser_->body_limit(route->maxBody);
        if (sameLetters(header[http::field::expect], "100-continue")) {
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            net::async_write(stream_, net::buffer(kContinue),
                             [self = shared_from_this(), route](beast::error_code ec, std::size_t) {
                                 if (ec) return self->close();
                                 self->readBody(*route);
                             });
            return;
        }
        readBody(*route);
    }

    void readBody(const Route& route) {
        http::async_read(
            stream_, buffer_, *parser_, [self = shared_from_this(), &route](beast::error_code ec, std::size_t) {
                if (ec == http::error::body_limit) return self->refuse(413, route.tooLarge);
                if (ec == beast::error::timeout || ec == net::error::eof || ec == http::error::end_of_stream ||
                    ec == net::error::connection_reset || ec == net::error::operation_aborted)
                    return self->close();
                if (ec) return self->refuse(400, "the request's body is not framed as HTTP/1.1 frames it");
                self->dispatch(route);
            });
    }

    void dispatch(const Route& route) {
        request_.body = std::move(parser_->get().body());
        parser_.reset();
        // The handler may answer at once or from another thread; either way the answer is sent on this
        // connection's strand.
        route.handler(request_, [self = shared_from_this()](HttpAnswer answer) {
            net::dispatch(self->stream_.get_executor(), [self, answer = std::move(answer)]() mutable {
                self->send(std::move(answer), self->keepAlive_);
            });
        });
    }

    // A refusal before any handler: the connection is closed after it unless the request was read whole.
    void refuse(int status, const std::string& reason, bool readWhole = false) {
        send(HttpAnswer::text(status, refusalJson(Refusal{refusalOfStatus(status), reason, {}}), "application/json"),
             readWhole && keepAlive_);
    }

    // The answer's header written out here, once, and sent with the body it shares: no copy of the body.
    void send(HttpAnswer answer, bool keepAlive) {
        parser_.reset();
        answer_ = std::move(answer);
        if (!answer_.body) answer_.body = shared("");
        std::string& h = header_;
        h.clear();
        h += "HTTP/1.1 ";
        h += std::to_string(answer_.status);
        h += ' ';
        h += http::obsolete_reason(static_cast<http::status>(answer_.status));
        h += "\r\nDate: ";
        h += httpDate();
        h += "\r\n";
        h += server_.common;
        for (const auto& [name, value] : answer_.headers) {
            h += name;
            h += ": ";
            h += value;
            h += "\r\n";
        }
        if (!keepAlive) h += "Connection: close\r\n";
        else if (http10_) h += "Connection: keep-alive\r\n";
        if (answer_.status != 304 && answer_.status != 204) {
            h += "Content-Length: ";
            h += std::to_string(answer_.body->size());
            h += "\r\n";
        }
        h += "\r\n";
        closeAfter_ = !keepAlive;
        const bool withBody = !head_ && answer_.status != 304 && answer_.status != 204;
        const std::array<net::const_buffer, 2> buffers{net::buffer(h),
                                                       withBody ? net::buffer(*answer_.body) : net::const_buffer()};
        // Counted as the answer goes out, so that whoever has the answer finds it counted.
        server_.answered({&request_, answer_.status, withBody ? answer_.body->size() : 0,
                          std::chrono::steady_clock::now() - started_});
        stream_.expires_after(server_.config.writeDeadline);
        net::async_write(stream_, buffers,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onWritten(ec); });
    }

    void onWritten(beast::error_code ec) {
        answer_ = {};
        head_ = false;
        if (ec) return close();
        if (closeAfter_ || server_.stopping) return drainAndClose();
        waitForRequest();
    }

    // After a refusal the sender may still be sending: what arrives is read and dropped for a moment, so
    // that the refusal is not lost to a reset, then the connection closes.
    void drainAndClose() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        buffer_.clear();
        stream_.expires_after(kDrainTime);
        drain();
    }
    void drain() {
        if (drained_ >= kDrainLimit) return close();
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec) return self->close();
                                    self->drained_ += n;
                                    self->buffer_.consume(self->buffer_.size());
                                    self->drain();
                                });
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

    HttpServer::Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    HttpRequest request_;
    HttpAnswer answer_;
    std::string header_;
    std::chrono::steady_clock::time_point started_;
    bool keepAlive_ = true;
    bool head_ = false;
    bool http10_ = false;
    bool closeAfter_ = false;
    std::size_t drained_ = 0;
};

}  // namespace

void HttpServer::Impl::accept() {
    net::io_context& next = *ios[nextContext++ % ios.size()];
    acceptor->async_accept(next, [this](beast::error_code ec, tcp::socket socket) {
        if (stopping) return;
        if (ec) {
            // Out of file descriptors or the like: try again shortly instead of spinning.
            acceptPause->expires_after(std::chrono::milliseconds(50));
            acceptPause->async_wait([this](beast::error_code) {
                if (!stopping) accept();
            });
            return;
        }
        if (open >= config.maxConnections) {
            beast::error_code ignored;
            socket.close(ignored);
        } else {
            beast::error_code peerError;
            const auto peer = socket.remote_endpoint(peerError);
            if (!peerError) {
                socket.set_option(tcp::no_delay(true), peerError);
                std::make_shared<Session>(*this, std::move(socket), peer.address().to_string())->start();
            }
        }
        accept();
    });
}

const Route* HttpServer::Impl::find(const std::string& method, const std::string& path, std::string& allowed) const {
    for (const Route& r : routes) {
        const bool at = r.prefix ? path.starts_with(r.path) : path == r.path;
        if (!at) continue;
        if (r.method == method) return &r;
        if (allowed.find(r.method) == std::string::npos) {
            allowed += (allowed.empty() ? "" : ", ") + r.method;
            if (r.method == "GET") allowed += ", HEAD";
        }
    }
    return nullptr;
}

const WebSocketHandler* HttpServer::Impl::webSocket(const std::string& path) const {
    for (const auto& [p, h] : webSockets)
        if (p == path) return &h;
    return nullptr;
}

HttpServer::HttpServer(HttpServerConfig config) : impl_(std::make_shared<Impl>(std::move(config))) {}

HttpServer::~HttpServer() { stop(); }

void HttpServer::route(std::string method, std::string path, std::string name, HttpHandler handler, std::size_t maxBody,
                       bool prefix, std::string tooLarge) {
    impl_->routes.push_back({std::move(method), std::move(path), std::move(name), std::move(handler), maxBody, prefix,
                             std::move(tooLarge)});
}

void HttpServer::onAnswered(std::function<void(const HttpAnswered&)> listener) {
    impl_->listener = std::move(listener);
}

void HttpServer::addHeaderToAll(std::string name, std::string value) { impl_->common += name + ": " + value + "\r\n"; }

void onWebSocket(HttpServer& server, const std::string& path, WebSocketHandler handler) {
    server.impl()->webSockets.emplace_back(path, std::move(handler));
    // A plain request to the path is told to upgrade.
    server.route("GET", path, "websocket", [](const HttpRequest&, HttpReply reply) {
        HttpAnswer a =
            HttpAnswer::text(426, refusalJson(Refusal{RefusalCode::BadRequest, "this address speaks WebSocket", {}}),
                             "application/json");
        a.headers.emplace_back("Upgrade", "websocket");
        reply(std::move(a));
    });
}

int HttpServer::bind(std::string& why) {
    beast::error_code ec;
    const auto address = net::ip::make_address(impl_->config.host, ec);
    if (ec) {
        why = "not an address: " + impl_->config.host;
        return -1;
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(impl_->config.port));
    tcp::acceptor& a = *impl_->acceptor;
    a.open(endpoint.protocol(), ec);
    // SO_REUSEADDR only lets a restarted board take its port over from connections still closing; a port
    // another process listens on stays refused (no SO_REUSEPORT).
    if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(endpoint, ec);
    if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        why = ec.message();
        beast::error_code ignored;
        a.close(ignored);
        return -1;
    }
    return a.local_endpoint().port();
}

void HttpServer::run() {
    // Each context runs until stop(), with or without connections.
    std::vector<net::executor_work_guard<net::io_context::executor_type>> busy;
    for (auto& io : impl_->ios) busy.push_back(net::make_work_guard(*io));
    impl_->accept();
    std::vector<std::thread> others;
    for (std::size_t i = 1; i < impl_->ios.size(); ++i) others.emplace_back([io = impl_->ios[i].get()] { io->run(); });
    impl_->ios[0]->run();
    for (std::thread& t : others) t.join();
}

void HttpServer::stop() {
    if (impl_->stopping.exchange(true)) return;
    net::post(*impl_->ios[0], [impl = impl_.get()] {
        beast::error_code ignored;
        impl->acceptor->close(ignored);
        impl->acceptPause->cancel();
        for (auto& io : impl->ios) io->stop();
    });
}

std::size_t HttpServer::connections() const { return impl_->open; }

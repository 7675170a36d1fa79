// The HTTP server as a stranger meets it, over raw sockets on 127.0.0.1: requests answered in the order
// sent, headers read strictly, bodies bounded whatever their framing, codings refused, methods named,
// deadlines for whole requests and idle connections, a taken port refused, a WebSocket route handed over.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

#include "hosts/board/http_server.h"
#include "hosts/board/http_upgrade.h"

namespace {

using namespace std::chrono_literals;

// A server with an echoing route on a free port, answering until the fixture goes.
class Server {
public:
    explicit Server(HttpServerConfig config = {}, std::function<void(HttpServer&)> more = {}) {
        config.host = "127.0.0.1";
        config.port = 0;
        server_ = std::make_unique<HttpServer>(config);
        server_->route("GET", "/hello", "hello", [](const HttpRequest& r, HttpReply reply) {
            reply(HttpAnswer::text(200, "hello " + r.path + "?" + r.query, "text/plain"));
        });
        server_->route(
            "POST", "/echo", "echo",
            [this](const HttpRequest& r, HttpReply reply) {
                ++posts;
                // Answered from another thread, as the board's workers answer.
                std::thread([body = r.body, reply] {
                    reply(HttpAnswer::text(200, "got " + std::to_string(body.size()), "text/plain"));
                }).detach();
            },
            1000);
        if (more) more(*server_);
        std::string why;
        port = server_->bind(why);
        if (port <= 0) throw std::runtime_error("cannot listen: " + why);
        thread_ = std::thread([this] { server_->run(); });
    }
    ~Server() {
        server_->stop();
        thread_.join();
    }
    HttpServer& server() { return *server_; }

    int port = 0;
    std::atomic<int> posts{0};

private:
    std::unique_ptr<HttpServer> server_;
    std::thread thread_;
};

// A plain TCP connection to the server.
class Connection {
public:
    explicit Connection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("cannot connect");
    }
    ~Connection() { ::close(fd_); }
    // False once the server has closed its end.
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    void halfClose() { shutdown(fd_, SHUT_WR); }
    // What arrives until the server closes or nothing comes for `quiet`; closed says which.
    std::string receive(std::chrono::milliseconds quiet, bool* closed = nullptr) {
        std::string got;
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0) break;
            char buffer[65536];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (closed) *closed = true;
                return got;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        if (closed) *closed = false;
        return got;
    }

private:
    int fd_;
};

// The status codes of the answers in what was received, in order.
std::vector<int> statuses(const std::string& received) {
    std::vector<int> out;
    const std::regex status(R"(HTTP/1\.1 (\d{3}) )");
    for (auto it = std::sregex_iterator(received.begin(), received.end(), status); it != std::sregex_iterator(); ++it)
        out.push_back(std::stoi((*it)[1]));
    return out;
}

}  // namespace

TEST(HttpServer, EachRequestIsAnsweredOrRefusedAsItDeserves) {
    Server s;
    const struct {
        const char* what;
        std::string request;
        std::vector<int> statuses;
        const char* inAnswer;  // a part of the answer
    } cases[] = {
        {"three pipelined reads, in order",
         "GET /hello?1 HTTP/1.1\r\nHost: x\r\n\r\nGET /hello?2 HTTP/1.1\r\nHost: x\r\n\r\n"
         "GET /hello?3 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         {200, 200, 200},
         "hello /hello?1"},
        {"a read and a post pipelined",
         "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabcGET /hello?after HTTP/1.1\r\nHost: x\r\n"
         "Connection: close\r\n\r\n",
         {200, 200},
         "got 3"},
        {"two different lengths",
         "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
         {400},
         "header"},
        {"a negative length", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n", {400}, "header"},
        {"a length and chunks",
         "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
         {400},
         "header"},
        {"a length beyond the route's",
         "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1001\r\n\r\n",
         {413},
         "larger"},
        {"a compressed body",
         "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n\r\n",
         {415},
         "Content-Encoding"},
        {"a coding in the transfer",
         "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
         {400},
         "chunked"},
        {"a method the path has not",
         "PUT /hello HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
         {405},
         "Allow: GET, HEAD"},
        {"DELETE", "DELETE /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", {405}, "Allow: POST"},
        {"a body where none is taken",
         "GET /hello HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nabcde",
         {413},
         "larger"},
        {"no such path", "GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", {404}, "no such address"},
        {"not HTTP", "HELLO THERE\r\n\r\n", {400}, "header"},
        {"a header line without a colon", "GET /hello HTTP/1.1\r\nHost x\r\n\r\n", {400}, "header"},
        {"HEAD has the length and no body",
         "HEAD /hello HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         {200},
         "Content-Length: 13\r\n"},
        {"a chunked body within the bound",
         "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: "
         "close\r\n\r\n5\r\nabcde\r\n0\r\n\r\n",
         {200},
         "got 5"},
        {"100-continue",
         "POST /echo HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 2\r\nConnection: close\r\n\r\nab",
         {100, 200},
         "got 2"},
        {"HTTP/1.0 closes after its answer", "GET /hello HTTP/1.0\r\n\r\n", {200}, "hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Connection connection(s.port);
        ASSERT_TRUE(connection.send(c.request));
        bool closed = false;
        const std::string got = connection.receive(3000ms, &closed);
        EXPECT_EQ(statuses(got), c.statuses) << got;
        EXPECT_NE(got.find(c.inAnswer), std::string::npos) << got;
        EXPECT_TRUE(closed) << "the connection stays open after: " << got;
        if (std::string(c.what).starts_with("HEAD")) {
            EXPECT_TRUE(got.ends_with("\r\n\r\n")) << got;
        }
    }
}

TEST(HttpServer, AChunkedBodyIsRefusedAsSoonAsItPassesTheBound) {
    Server s;
    Connection connection(s.port);
    ASSERT_TRUE(connection.send("POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
    // 1200 bytes in chunks of 100, and the body goes on: the answer comes without its end.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(connection.send("64\r\n" + std::string(100, 'x') + "\r\n"));
    const std::string got = connection.receive(3000ms);
    EXPECT_EQ(statuses(got), std::vector<int>{413}) << got;
    EXPECT_EQ(s.posts, 0);
}

TEST(HttpServer, AClientThatHalfClosesGetsItsAnswer) {
    Server s;
    Connection connection(s.port);
    ASSERT_TRUE(connection.send("GET /hello HTTP/1.1\r\nHost: x\r\n\r\n"));
    connection.halfClose();
    bool closed = false;
    const std::string got = connection.receive(3000ms, &closed);
    EXPECT_EQ(statuses(got), std::vector<int>{200}) << got;
    EXPECT_TRUE(closed);
}

TEST(HttpServer, IdleAndTricklingConnectionsAreClosedAtTheirDeadlines) {
    HttpServerConfig config;
    config.idleDeadline = 300ms;
    config.requestDeadline = 600ms;
    Server s(config);

    Connection idle(s.port);
    bool closed = false;
    idle.receive(2000ms, &closed);
    EXPECT_TRUE(closed) << "an idle connection stays open";

    // A header sent a byte at a time, each in time for the idle deadline, never in time for the request's.
    Connection trickling(s.port);
    const std::string request = "GET /hello HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(100, 'z');
    const auto start = std::chrono::steady_clock::now();
    bool stillOpen = true;
    for (std::size_t i = 0; i < request.size() && stillOpen; ++i) {
        stillOpen = trickling.send(request.substr(i, 1));
        std::string got = trickling.receive(50ms, &closed);
        if (closed) break;
    }
    EXPECT_TRUE(closed) << "a trickling request is not cut off";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

    // Meanwhile, and after, others are answered at once.
    Connection other(s.port);
    ASSERT_TRUE(other.send("GET /hello HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(statuses(other.receive(2000ms)), std::vector<int>{200});
}

TEST(HttpServer, APortOneServerListensOnIsRefusedToAnother) {
    Server first;
    HttpServerConfig config;
    config.port = first.port;
    HttpServer second(config);
    std::string why;
    EXPECT_EQ(second.bind(why), -1);
    EXPECT_FALSE(why.empty());
}

TEST(HttpServer, AWebSocketRouteTakesTheConnectionOver) {
    namespace beast = boost::beast;
    namespace websocket = beast::websocket;
    // The handler echoes each message back, on the server's own threads, until the client closes.
    struct Echo : std::enable_shared_from_this<Echo> {
        explicit Echo(beast::tcp_stream stream) : ws(std::move(stream)) {}
        void next() {
            ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec) return;  // closed
                self->ws.text(true);
                self->ws.async_write(self->buffer.data(), [self](beast::error_code ec, std::size_t) {
                    self->buffer.clear();
                    if (!ec) self->next();
                });
            });
        }
        websocket::stream<beast::tcp_stream> ws;
        beast::flat_buffer buffer;
    };
    Server s({}, [](HttpServer& server) {
        onWebSocket(server, "/live", [](beast::tcp_stream stream, WebSocketRequest request) {
            auto echo = std::make_shared<Echo>(std::move(stream));
            echo->ws.async_accept(request, [echo](beast::error_code ec) {
                if (!ec) echo->next();
            });
        });
    });
    boost::asio::io_context io;
    boost::asio::ip::tcp::resolver resolver(io);
    websocket::stream<boost::asio::ip::tcp::socket> ws(io);
    boost::asio::connect(ws.next_layer(), resolver.resolve("127.0.0.1", std::to_string(s.port)));
    ws.handshake("127.0.0.1", "/live");
    ws.write(boost::asio::buffer(std::string("throw")));
    beast::flat_buffer got;
    ws.read(got);
    EXPECT_EQ(beast::buffers_to_string(got.data()), "throw");
    ws.close(websocket::close_code::normal);

    // A plain read of the path is told to upgrade; other paths are as they were.
    Connection plain(s.port);
    ASSERT_TRUE(plain.send("GET /live HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(statuses(plain.receive(2000ms)), std::vector<int>{426});
}

// An event-driven HTTP/1.1 server on Boost.Beast and Asio: a few threads answer many thousand connections.
// Each request must arrive whole within its deadline and a connection that sends nothing is closed after
// its idle time, so a stranger who trickles bytes or holds connections open stalls nobody else. Requests
// are read one after another on a connection, so pipelined requests are answered in the order sent.
// Headers are read strictly (a bad or doubled length is a 400 at once), a body is bounded by its route
// whatever its framing (413 as soon as the bound is passed) and no content coding is ever decoded (415).
//
// What it serves is a table of routes, each a method and a path (or a path's beginning); a path known for
// other methods is a 405 naming the methods it has. A route's handler answers through a Reply it may call
// from any thread, once, so that slow work (playing a replay, a database) runs elsewhere while the
// connection waits. A WebSocket route takes the connection over: see http_upgrade.h.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HttpServerConfig {
    std::string host = "127.0.0.1";
    int port = 8090;                                   // 0: any free port
    int threads = 2;                                   // threads answering the connections
    std::chrono::milliseconds requestDeadline{10000};  // from a request's first byte to its last
    std::chrono::milliseconds idleDeadline{15000};     // a connection waiting for its next request
    std::chrono::milliseconds writeDeadline{10000};    // an answer to a reader that does not read
    std::size_t maxConnections = 60000;                // beyond it, new connections are closed at once
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;  // GET, HEAD (answered as GET, without the body), POST, ...
    std::string path;    // the target up to '?', not decoded
    std::string query;   // after '?'
    HttpHeaders headers;
    std::string body;
    std::string peer;   // the address the connection comes from
    std::string route;  // the name of the route that answers it (for logs and counts)

    // The first header of that name (case-insensitive), or empty.
    std::string_view header(std::string_view name) const;
    // The query parameter's value (not decoded); nothing when absent.
    bool queryValue(std::string_view name, std::string& value) const;
};

struct HttpAnswer {
    int status = 200;
    HttpHeaders headers;                      // Content-Type among them; Content-Length and Date are the server's
    std::shared_ptr<const std::string> body;  // shared, so an answer kept ready is sent without a copy

    static HttpAnswer text(int status, std::string body, std::string contentType);
};

// Called once with the answer, from any thread.
using HttpReply = std::function<void(HttpAnswer)>;
using HttpHandler = std::function<void(const HttpRequest&, HttpReply)>;

// What the server reports of each request it answers (or refuses before any route saw it).
struct HttpAnswered {
    const HttpRequest* request;  // method, path and peer known so far
    int status;
    std::size_t bodyBytes;
    std::chrono::steady_clock::duration took;
};

class HttpServer {
public:
    explicit HttpServer(HttpServerConfig config);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // A route: method and path, or with prefix every path that begins so. maxBody is the largest body
    // taken (0: none), tooLarge what a larger one is told. The name is what logs and counts call it.
    void route(std::string method, std::string path, std::string name, HttpHandler handler, std::size_t maxBody = 0,
               bool prefix = false, std::string tooLarge = "the body is larger than this address takes");
    // Told of every answer, on the thread that sends it.
    void onAnswered(std::function<void(const HttpAnswered&)> listener);
    // Headers added to every answer (security headers).
    void addHeaderToAll(std::string name, std::string value);

    // Binds and listens; the port, or -1 (with the reason in why) when it cannot, a taken port among them.
    int bind(std::string& why);
    // Answers on the configured threads (this one among them) until stop().
    void run();
    // From any thread or a signal's watcher: stops accepting, closes every connection, run() returns.
    void stop();

    // Connections open now.
    std::size_t connections() const;

    struct Impl;
    Impl* impl() { return impl_.get(); }

private:
    std::shared_ptr<Impl> impl_;
};

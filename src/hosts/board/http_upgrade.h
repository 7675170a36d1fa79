// A WebSocket route on the HTTP server: a request to the path that asks for an upgrade is handed over,
// connection and request, to the handler, which runs its own websocket::stream on them (accepting the
// upgrade with the request) on the connection's own strand of the server's io_context. The server's
// deadlines no longer apply to that connection: the handler sets its own.
#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <functional>
#include <string>

#include "hosts/board/http_server.h"

using WebSocketRequest = boost::beast::http::request<boost::beast::http::string_body>;
using WebSocketHandler = std::function<void(boost::beast::tcp_stream stream, WebSocketRequest request)>;

// Requests to path that are WebSocket upgrades go to handler; other requests to it are answered 426.
void onWebSocket(HttpServer& server, const std::string& path, WebSocketHandler handler);

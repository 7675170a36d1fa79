// The game's page served by the board itself: every file of the page's folder read once at the start and
// answered from memory, so that nothing a request names can reach outside the folder (a link out of it is
// not followed) and a file is sent as fast as the board's lists.
//   - Each file goes as the browser accepts it: F.br or F.gz beside F (made when the page was built, or
//     here at the start when missing) with its Content-Encoding and "Vary: Accept-Encoding".
//   - A file whose name carries its content's hash (a dot-separated part of 8 or more hexadecimal digits
//     before the extension) is immutable: cached for a year. Every other file (index.html, the service
//     worker, the manifest) is revalidated each time: "no-cache" with an ETag, 304 when it is unchanged.
//   - An HTML file gets a Content-Security-Policy that lets its own inline scripts and handlers run by
//     their hashes and nothing from elsewhere.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "hosts/board/http_server.h"

class PageFiles {
public:
    // Reads the folder; throws std::runtime_error when it holds no index.html or cannot be read.
    explicit PageFiles(const std::string& folder);

    // The answer to a GET or HEAD of path: the file, a 304, or a 404.
    HttpAnswer answer(const HttpRequest& request) const;
    std::size_t count() const { return files_.size(); }

    struct File {
        std::shared_ptr<const std::string> plain, gzip, brotli;
        std::string type, etag, policy;  // policy: the Content-Security-Policy of an HTML file
        bool immutable = false;
    };

private:
    std::map<std::string, File> files_;  // by path, "/index.html"
};

// Whether the file name carries a content hash: "page.3f2a9c1d.js", "vartemaani.0123456789ab.wasm".
bool isHashedName(const std::string& name);
// The Content-Security-Policy for an HTML page: its own inline scripts and event handlers by their hashes.
std::string pagePolicy(const std::string& html);

// The page's files in memory, each with its compressed forms, type, tag and caching.
#include "hosts/board/page_files.h"

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "hosts/board/content_id.h"
#include "hosts/board/refusal.h"

namespace fs = std::filesystem;

namespace {

std::shared_ptr<const std::string> readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::make_shared<const std::string>(bytes.str());
}

std::string extensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

std::string typeOf(const std::string& name) {
    static const std::map<std::string, std::string> types = {
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"wasm", "application/wasm"},
        {"json", "application/json"},
        {"webmanifest", "application/manifest+json"},
        {"png", "image/png"},
        {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"},
        {"txt", "text/plain; charset=utf-8"},
        {"map", "application/json"},
    };
    const auto found = types.find(extensionOf(name));
    return found == types.end() ? "application/octet-stream" : found->second;
}

// Pictures are compressed already; everything else of a page is text or WebAssembly, which shrinks.
bool worthCompressing(const std::string& type) { return !type.starts_with("image/png") && type != "image/x-icon"; }

std::shared_ptr<const std::string> gzipOf(const std::string& bytes) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? std::make_shared<const std::string>(std::move(out)) : nullptr;
}

std::shared_ptr<const std::string> brotliOf(const std::string& bytes) {
    std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    if (size == 0) return nullptr;
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        return nullptr;
    out.resize(size);
    return std::make_shared<const std::string>(std::move(out));
}

std::string base64Sha256(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    unsigned char out[64];
    const int n = EVP_EncodeBlock(out, digest, sizeof digest);
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
}

// How much the request's Accept-Encoding takes the coding: its q (1 when named without one), 0 when not.
double acceptance(std::string_view accept, std::string_view coding) {
    std::size_t start = 0;
    while (start < accept.size()) {
        std::size_t end = accept.find(',', start);
        if (end == std::string_view::npos) end = accept.size();
        std::string_view item = accept.substr(start, end - start);
        start = end + 1;
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        const std::size_t semi = item.find(';');
        std::string_view name = item.substr(0, semi);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name != coding && name != "*") continue;
        if (semi == std::string_view::npos) return 1;
        const std::size_t q = item.find("q=", semi);
        if (q == std::string_view::npos) return 1;
        return std::atof(std::string(item.substr(q + 2)).c_str());
    }
    return 0;
}

// A path of the request as a file's key: "/" for the index, no "..", no empty or hidden segment.
std::optional<std::string> keyOf(const std::string& path) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    std::string decoded;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%') {
            if (i + 2 >= path.size() || !std::isxdigit(static_cast<unsigned char>(path[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(path[i + 2])))
                return std::nullopt;
            decoded += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += path[i];
        }
    }
    if (decoded.find('\0') != std::string::npos || decoded.find('\\') != std::string::npos) return std::nullopt;
    if (decoded.find("/.") != std::string::npos) return std::nullopt;  // "..", ".hidden"
    if (decoded.back() == '/') decoded += "index.html";
    return decoded;
}

}  // namespace

bool isHashedName(const std::string& name) {
    // The parts between dots, the last (the extension) and the first (the name) left out.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t dot; (dot = name.find('.', start)) != std::string::npos; start = dot + 1)
        parts.push_back(name.substr(start, dot - start));
    parts.push_back(name.substr(start));
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p.size() >= 8 &&
            std::all_of(p.begin(), p.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return true;
    }
    return false;
}

std::string pagePolicy(const std::string& html) {
    std::string hashes;
    // Inline scripts (a script element without src) and inline event handlers (onerror="...").
    static const std::regex script(R"(<script(?![^>]*\bsrc=)[^>]*>([\s\S]*?)</script>)", std::regex::icase);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), script); it != std::sregex_iterator(); ++it)
        hashes += " 'sha256-" + base64Sha256((*it)[1].str()) + "'";
    static const std::regex handler(R"#(\son[a-z]+="([^"]*)")#", std::regex::icase);
    bool anyHandler = false;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), handler); it != std::sregex_iterator(); ++it) {
        hashes += " 'sha256-" + base64Sha256((*it)[1].str()) + "'";
        anyHandler = true;
    }
    return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" +
           std::string(anyHandler ? " 'unsafe-hashes'" : "") + hashes +
           "; style-src 'self'; img-src 'self' data: blob:; connect-src 'self'; worker-src 'self'; manifest-src "
           "'self'; "
           "object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

PageFiles::PageFiles(const std::string& folder) {
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(root)) throw std::runtime_error("the page's folder " + folder + " cannot be read");
    std::map<std::string, fs::path> found;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Links are not followed: a link in the folder could point anywhere.
        if (it->is_symlink() || !it->is_regular_file()) continue;
        found["/" + fs::relative(it->path(), root).generic_string()] = it->path();
    }
    if (ec) throw std::runtime_error("the page's folder " + folder + " cannot be read: " + ec.message());
    for (const auto& [key, path] : found) {
        const std::string ext = extensionOf(key);
        if ((ext == "gz" || ext == "br") && found.count(key.substr(0, key.size() - 3))) continue;  // a sibling
        File f;
        f.plain = readWhole(path);
        f.type = typeOf(key);
        f.immutable = isHashedName(path.filename().string());
        f.etag = "\"" + contentId(*f.plain).substr(0, 32) + "\"";
        if (const auto gz = found.find(key + ".gz"); gz != found.end()) f.gzip = readWhole(gz->second);
        if (const auto br = found.find(key + ".br"); br != found.end()) f.brotli = readWhole(br->second);
        if (worthCompressing(f.type) && f.plain->size() > 512) {
            if (!f.gzip) f.gzip = gzipOf(*f.plain);
            if (!f.brotli) f.brotli = brotliOf(*f.plain);
            if (f.gzip && f.gzip->size() >= f.plain->size()) f.gzip = nullptr;
            if (f.brotli && f.brotli->size() >= f.plain->size()) f.brotli = nullptr;
        }
        if (ext == "html") f.policy = pagePolicy(*f.plain);
        files_.emplace(key, std::move(f));
    }
    if (!files_.count("/index.html")) throw std::runtime_error("the page's folder " + folder + " holds no index.html");
}

HttpAnswer PageFiles::answer(const HttpRequest& request) const {
    const std::optional<std::string> key = keyOf(request.path);
    auto found = key ? files_.find(*key) : files_.end();
    if (found == files_.end() && key && !key->ends_with("/index.html")) found = files_.find(*key + "/index.html");
    if (found == files_.end())
        return HttpAnswer::text(404, refusalJson(Refusal{RefusalCode::NoSuchAddress, "no such address", {}}),
                                "application/json");
    const File& f = found->second;
    HttpAnswer a;
    a.headers.emplace_back("Content-Type", f.type);
    const std::string_view accept = request.header("Accept-Encoding");
    std::string etag = f.etag;
    a.body = f.plain;
    if (f.brotli && acceptance(accept, "br") > 0) {
        a.body = f.brotli;
        a.headers.emplace_back("Content-Encoding", "br");
        etag.insert(etag.size() - 1, "-br");
    } else if (f.gzip && acceptance(accept, "gzip") > 0) {
        a.body = f.gzip;
        a.headers.emplace_back("Content-Encoding", "gzip");
        etag.insert(etag.size() - 1, "-gz");
    }
    if (f.gzip || f.brotli) a.headers.emplace_back("Vary", "Accept-Encoding");
    a.headers.emplace_back("Cache-Control", f.immutable ? "public, max-age=31536000, immutable" : "no-cache");
    a.headers.emplace_back("ETag", etag);
    if (!f.policy.empty()) a.headers.emplace_back("Content-Security-Policy", f.policy);
    const std::string_view ifNoneMatch = request.header("If-None-Match");
    if (!ifNoneMatch.empty() && (ifNoneMatch == "*" || ifNoneMatch.find(etag) != std::string_view::npos)) {
        a.status = 304;
        a.body = nullptr;
    }
    return a;
}

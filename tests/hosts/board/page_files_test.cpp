// The page served by the board from a small folder: each file as the browser accepts it, the hashed ones
// immutable and the others revalidated, the HTML with a policy naming its own inline scripts, and nothing
// outside the folder, whatever the path says.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>

#include "hosts/board/page_files.h"
#include "support/test_files.h"

namespace {

const std::string kScript = "\n  document.title = 'x';\n";
const std::string kHandler = "vmFileMissing('a.js')";

// A page folder: an index with an inline script and handler, a hashed script with a brotli sibling made
// at its build, a manifest, a picture, a subfolder's index, and a link to a file outside.
std::filesystem::path pageFolder() {
    const auto root = freshDirectory();
    writeFileText(root / "index.html", "<!doctype html><script>" + kScript +
                                           "</script><script src=\"a.js\" onerror=\"" + kHandler + "\"></script>");
    writeFileText(root / "page.0123abcd.js", std::string(4000, 'j'));
    writeFileText(root / "page.0123abcd.js.br", "made at the build");
    writeFileText(root / "manifest.webmanifest", "{\"name\": \"Vartemaani - 99\"}");
    writeFileText(root / "icon.png", std::string(2000, 'p'));
    std::filesystem::create_directory(root / "sub");
    writeFileText(root / "sub" / "index.html", "<p>sub</p>");
    const auto outside = freshDirectory();
    writeFileText(outside / "secret.txt", "secret");
    std::filesystem::create_symlink(outside / "secret.txt", root / "secret.txt");
    return root;
}

HttpRequest get(const std::string& path, std::string acceptEncoding = "", std::string ifNoneMatch = "") {
    HttpRequest r;
    r.method = "GET";
    r.path = path;
    if (!acceptEncoding.empty()) r.headers.emplace_back("Accept-Encoding", acceptEncoding);
    if (!ifNoneMatch.empty()) r.headers.emplace_back("If-None-Match", ifNoneMatch);
    return r;
}

std::string headerOf(const HttpAnswer& a, const std::string& name) {
    for (const auto& [n, v] : a.headers)
        if (n == name) return v;
    return "";
}

std::string gunzip(const std::string& bytes) {
    z_stream z{};
    inflateInit2(&z, 15 + 16);
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

}  // namespace

TEST(PageFiles, EachFileGoesAsTheBrowserAcceptsItAndIsCachedAsItsNameSays) {
    const PageFiles page(pageFolder().string());
    const struct {
        const char* path;
        const char* accept;
        int status;
        const char* encoding;
        const char* cache;
        const char* type;
    } cases[] = {
        {"/", "gzip, br", 200, "", "no-cache", "text/html; charset=utf-8"},  // too small to be worth it
        {"/page.0123abcd.js", "gzip, deflate, br", 200, "br", "public, max-age=31536000, immutable",
         "text/javascript; charset=utf-8"},
        {"/page.0123abcd.js", "gzip", 200, "gzip", "public, max-age=31536000, immutable",
         "text/javascript; charset=utf-8"},
        {"/page.0123abcd.js", "br;q=0, gzip;q=0.5", 200, "gzip", "public, max-age=31536000, immutable",
         "text/javascript; charset=utf-8"},
        {"/page.0123abcd.js", "", 200, "", "public, max-age=31536000, immutable", "text/javascript; charset=utf-8"},
        {"/manifest.webmanifest", "br", 200, "", "no-cache", "application/manifest+json"},
        {"/icon.png", "br", 200, "", "no-cache", "image/png"},  // a picture is not compressed again
        {"/sub/", "", 200, "", "no-cache", "text/html; charset=utf-8"},
        {"/sub", "", 200, "", "no-cache", "text/html; charset=utf-8"},
        {"/secret.txt", "", 404, "", "", "application/json"},  // a link out of the folder
        {"/../secret.txt", "", 404, "", "", "application/json"},
        {"/%2e%2e/secret.txt", "", 404, "", "", "application/json"},
        {"/sub/%2E%2E/index.html", "", 404, "", "", "application/json"},
        {"/page.0123abcd.js.br", "", 404, "", "", "application/json"},  // a sibling is no file of its own
        {"/index.html%00.png", "", 404, "", "", "application/json"},
        {"/nothing.js", "", 404, "", "", "application/json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.accept);
        const HttpAnswer a = page.answer(get(c.path, c.accept));
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(headerOf(a, "Content-Encoding"), c.encoding);
        EXPECT_EQ(headerOf(a, "Cache-Control"), c.cache);
        EXPECT_EQ(headerOf(a, "Content-Type"), c.type);
        if (a.status == 200 && std::string(c.path) != "/" && std::string(c.path).find("sub") == std::string::npos &&
            std::string(c.path) != "/manifest.webmanifest" && std::string(c.path) != "/icon.png") {
            EXPECT_EQ(headerOf(a, "Vary"), "Accept-Encoding");
        }
    }
    EXPECT_EQ(*page.answer(get("/page.0123abcd.js", "br")).body, "made at the build");
    EXPECT_EQ(gunzip(*page.answer(get("/page.0123abcd.js", "gzip")).body), std::string(4000, 'j'));
    EXPECT_EQ(*page.answer(get("/page.0123abcd.js")).body, std::string(4000, 'j'));
}

TEST(PageFiles, AnUnchangedFileIsA304ByItsTagOfItsEncoding) {
    const PageFiles page(pageFolder().string());
    const HttpAnswer index = page.answer(get("/"));
    const std::string tag = headerOf(index, "ETag");
    ASSERT_FALSE(tag.empty());
    EXPECT_EQ(page.answer(get("/", "", tag)).status, 304);
    EXPECT_EQ(page.answer(get("/index.html", "", tag)).status, 304);
    EXPECT_EQ(page.answer(get("/", "", "\"other\"")).status, 200);
    const std::string brTag = headerOf(page.answer(get("/page.0123abcd.js", "br")), "ETag");
    EXPECT_NE(brTag, headerOf(page.answer(get("/page.0123abcd.js", "gzip")), "ETag"));
    EXPECT_EQ(page.answer(get("/page.0123abcd.js", "br", brTag)).status, 304);
    EXPECT_EQ(page.answer(get("/page.0123abcd.js", "gzip", brTag)).status, 200);
}

TEST(PageFiles, TheIndexRunsOnlyItsOwnScripts) {
    const PageFiles page(pageFolder().string());
    const std::string policy = headerOf(page.answer(get("/")), "Content-Security-Policy");
    EXPECT_NE(policy.find("default-src 'self'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval' 'unsafe-hashes' 'sha256-"), std::string::npos)
        << policy;
    EXPECT_NE(policy.find("object-src 'none'"), std::string::npos);
    EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos);
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
    // Two hashes: the inline script's and the handler's.
    std::size_t hashes = 0;
    for (std::size_t at = 0; (at = policy.find("'sha256-", at)) != std::string::npos; ++at) ++hashes;
    EXPECT_EQ(hashes, 2u);
    EXPECT_EQ(pagePolicy("<script src=\"a.js\"></script>").find("sha256"), std::string::npos);
}

TEST(PageFiles, NamesCarryAContentHashOnlyAsAPartOfEightHexDigitsOrMore) {
    const struct {
        const char* name;
        bool hashed;
    } cases[] = {{"page.0123abcd.js", true},   {"vartemaani.61de7eca1305.wasm", true},
                 {"a.b.DEADBEEF99.css", true}, {"index.html", false},
                 {"page.0123abc.js", false},   {"0123abcdef.js", false},
                 {"page.js.0123abcd", false},  {"page.0123abcg.js", false},
                 {"service_worker.js", false}};
    for (const auto& c : cases) EXPECT_EQ(isHashedName(c.name), c.hashed) << c.name;
}

TEST(PageFiles, AFolderWithoutAnIndexIsRefused) {
    EXPECT_THROW(PageFiles(freshDirectory().string()), std::runtime_error);
    EXPECT_THROW(PageFiles("/no/such/folder"), std::runtime_error);
}

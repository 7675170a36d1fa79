// Fuzz target: the runner's script reader on any text. Whatever the text, it ends in commands or in
// problems named by their line (short, with no control character raw), never in a crash, and every
// command it gives can be carried out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "hosts/headless/script.h"

namespace {

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "script property broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Script script = parseScript(text, "scripts");
    long long lines = 1;
    for (char c : text) lines += c == '\n';
    for (const std::string& problem : script.problems) {
        require(problem.rfind("line ", 0) == 0, "a problem names its line");
        for (const char c : problem) {
            const auto b = static_cast<unsigned char>(c);
            require(b >= 0x20 && b != 0x7F, "a problem shows no control character raw");
        }
        require(problem.size() < 400, "a problem shows a piece of its line, never the whole");
    }
    for (const ScriptCommand& c : script.commands) {
        require(c.line >= 1 && c.line <= lines, "a command comes from a line of the text");
        if (c.kind == ScriptCommand::Kind::Feed) {
            require(c.count >= 1, "a feed serves at least one read");
            require(c.key.size() <= 2, "a key string is one character or code 0 and a scan code");
            require(c.key.size() != 2 || c.key[0] == '\0', "a two-byte key string starts with code 0");
        } else {
            require(!c.file.empty(), "a picture or text grid has a file to go to");
        }
    }
    // Each word of the text as a key name: a known name gives a key string of the same shape.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(" \t\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (const auto key = scriptKeyString(text.substr(start, end - start))) {
            require(key->size() == 1 || (key->size() == 2 && (*key)[0] == '\0'), "a key string has its shape");
        }
        start = end + 1;
    }
    return 0;
}

// The replay's trip to the board, by libcurl: one POST, no redirect followed, bounded in time.
#include "hosts/sdl/submit.h"

#include <curl/curl.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "disk/disk.h"
#include "hosts/sdl/data_folder.h"
#include "hosts/sdl/submit_answer.h"
#include "hosts/sdl/window_settings.h"

namespace {

constexpr std::uintmax_t kMaxFile = 16u << 20;  // no replay of ours comes near it
constexpr std::size_t kMaxAnswer = 64 << 10;

size_t keepAnswer(char* data, size_t size, size_t count, void* answer) {
    auto& text = *static_cast<std::string*>(answer);
    const size_t n = size * count;
    if (text.size() < kMaxAnswer) text.append(data, std::min(n, kMaxAnswer - text.size()));
    return n;
}

// The file's bytes, or an empty optional-like false with why.
bool readWhole(const std::filesystem::path& file, std::string& bytes, std::string& why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        why = std::filesystem::exists(file, ec) ? "it is no plain file" : "there is no such file";
        return false;
    }
    if (std::filesystem::file_size(file, ec) > kMaxFile) {
        why = "it is far larger than any replay";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (!in) {
        why = "it cannot be read";
        return false;
    }
    bytes = s.str();
    return true;
}

// One POST of the bytes; the HTTP status, or 0 with curl's reason in answer.
long post(const std::string& url, const std::string& bytes, std::string& answer) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        answer = "libcurl cannot start";
        return 0;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, bytes.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepAnswer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "vartemaani");
    long status = 0;
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    else answer = curl_easy_strerror(rc);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return status;
}

}  // namespace

std::string submitAddress(const std::string& board) {
    std::string base = board;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/api/replays";
}

int submitReplay(const std::filesystem::path& file, const std::string& board) {
    std::string bytes, why;
    if (!readWhole(file, bytes, why)) {
        std::fprintf(stderr, "vartemaani: cannot send %s: %s\n", file.string().c_str(), why.c_str());
        return 2;
    }
    const std::string url = submitAddress(board);
    std::string answer;
    const long status = post(url, bytes, answer);
    if (status == 0) {
        std::fprintf(stderr, "vartemaani: cannot reach the board at %s: %s\n", url.c_str(), answer.c_str());
        return 2;
    }
    const std::string words = submitAnswerWords(status, answer);
    if (status == 200 || status == 201) {
        std::fputs(words.c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "vartemaani: %s (%ld): %s", url.c_str(), status, words.c_str());
    return status == 422 || status == 413 ? 1 : 2;
}

int submitGame(const std::filesystem::path& file) {
    std::filesystem::path replay = file;
    if (replay.empty()) {
        const std::filesystem::path folder = disk::dataFolder();
        if (folder.empty()) {
            std::fprintf(stderr, "vartemaani: neither XDG_DATA_HOME nor HOME names the data folder of the last game\n");
            return 2;
        }
        replay = folder / kLastGameReplay;
    }
    const std::string board = loadWindowSettings(windowSettingsFile()).board;
    return submitReplay(replay, board.empty() ? kDefaultBoard : board);
}

// The board's log lines and its counts.
#include "hosts/board/board_report.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::string printableLine(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\') {
            out += c;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", u);
            out += code;
        }
    }
    return out;
}

BoardLog::BoardLog(std::FILE* out, bool access) : out_(out), accessOn_(access) {
    flusher_ = std::thread([this] { keepFlushing(); });
}

BoardLog::~BoardLog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    flusher_.join();
}

void BoardLog::access(const std::string& peer, const std::string& method, const std::string& target, int status,
                      std::size_t bytes, double milliseconds) {
    if (!accessOn_) return;
    char tail[96];
    std::snprintf(tail, sizeof tail, "\" %d %zu %.3fms\n", status, bytes, milliseconds);
    std::string line =
        "access " + peer + " \"" + printableLine(method) + " " + printableLine(target.substr(0, 512)) + tail;
    std::lock_guard lock(mutex_);
    // Where standard error is read more slowly than requests come, lines are dropped and counted rather
    // than kept without end.
    if (pending_.size() + line.size() > kMaxPending) {
        ++dropped_;
        return;
    }
    pending_ += line;
    if (pending_.size() > (64u << 10)) wake_.notify_one();
}

void BoardLog::error(const std::string& what) {
    const std::string line = utcNow() + " error " + printableLine(what) + "\n";
    std::lock_guard lock(mutex_);
    if (pending_.size() + line.size() > 2 * kMaxPending) {
        ++dropped_;
        return;
    }
    pending_ += line;
    wake_.notify_one();  // an error is written at once
}

// Writes the lines a page at a time, each once the file takes it without waiting; a file that takes
// nothing for a second (a journal or a pipe that is not read) loses the rest, counted. So no thread ever
// waits on standard error but this one, and this one not for long.
void BoardLog::write(const std::string& lines) {
    std::fflush(out_);
    const int fd = fileno(out_);
    std::size_t at = 0;
    while (at < lines.size()) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 1000) <= 0 || !(p.revents & POLLOUT)) break;
        // Up to a page, ending at a line's end where one is in it, so what is kept is whole lines.
        std::size_t n = std::min<std::size_t>(4096, lines.size() - at);
        const std::size_t end = lines.rfind('\n', at + n - 1);
        if (end != std::string::npos && end >= at) n = end - at + 1;
        const ssize_t written = ::write(fd, lines.data() + at, n);
        if (written <= 0) break;
        at += static_cast<std::size_t>(written);
    }
    if (at < lines.size()) {
        std::lock_guard lock(mutex_);
        dropped_ +=
            static_cast<unsigned long long>(std::count(lines.begin() + static_cast<long>(at), lines.end(), '\n'));
    }
}

void BoardLog::flush() {
    std::string lines;
    {
        std::lock_guard lock(mutex_);
        lines.swap(pending_);
        if (dropped_) {
            lines += utcNow() + " error " + std::to_string(dropped_) +
                     " lines of the log dropped: standard error is not read as fast as they come\n";
            dropped_ = 0;
        }
    }
    if (!lines.empty()) write(lines);
}

void BoardLog::keepFlushing() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const bool stop = stopping_;
        lock.unlock();
        flush();
        lock.lock();
        if (stop) return;
        wake_.wait_for(lock, std::chrono::milliseconds(200));
    }
}

BoardMetrics::BoardMetrics(std::vector<std::string> routes)
    : routes_(std::move(routes)), requests_(routes_.size() + 1) {
    for (auto& row : requests_)
        for (auto& n : row) n.store(0);
}

void BoardMetrics::answered(const std::string& route, int status) {
    std::size_t r = 0;
    while (r < routes_.size() && routes_[r] != route) ++r;
    std::size_t s = 0;
    while (s + 1 < kStatuses.size() && kStatuses[s] != status) ++s;
    requests_[r][s].fetch_add(1, std::memory_order_relaxed);
}

void BoardMetrics::verified(double seconds) {
    std::size_t b = 0;
    while (b < kBuckets.size() && seconds > kBuckets[b]) ++b;
    verifyBuckets_[b].fetch_add(1, std::memory_order_relaxed);
    verifyCount_.fetch_add(1, std::memory_order_relaxed);
    verifyMicros_.fetch_add(static_cast<unsigned long long>(seconds * 1e6), std::memory_order_relaxed);
}

void BoardMetrics::refused(const std::string& code) {
    std::lock_guard lock(refusalsMutex_);
    ++refusals_[code];
}

std::string BoardMetrics::text(std::size_t queueDepth, std::size_t connections) const {
    std::string out;
    char line[1024];
    out += "# HELP board_requests_total Requests answered, by route and status.\n# TYPE board_requests_total counter\n";
    for (std::size_t r = 0; r < requests_.size(); ++r)
        for (std::size_t s = 0; s < kStatuses.size(); ++s) {
            const unsigned long long n = requests_[r][s].load(std::memory_order_relaxed);
            if (n == 0) continue;
            const std::string status = kStatuses[s] ? std::to_string(kStatuses[s]) : "other";
            std::snprintf(line, sizeof line, "board_requests_total{route=\"%s\",status=\"%s\"} %llu\n",
                          r < routes_.size() ? routes_[r].c_str() : "other", status.c_str(), n);
            out += line;
        }
    out +=
        "# HELP board_verify_seconds Time to play a submitted replay again.\n# TYPE board_verify_seconds histogram\n";
    unsigned long long below = 0;
    for (std::size_t b = 0; b <= kBuckets.size(); ++b) {
        below += verifyBuckets_[b].load(std::memory_order_relaxed);
        if (b < kBuckets.size())
            std::snprintf(line, sizeof line, "board_verify_seconds_bucket{le=\"%g\"} %llu\n", kBuckets[b], below);
        else std::snprintf(line, sizeof line, "board_verify_seconds_bucket{le=\"+Inf\"} %llu\n", below);
        out += line;
    }
    std::snprintf(line, sizeof line, "board_verify_seconds_sum %.6f\nboard_verify_seconds_count %llu\n",
                  static_cast<double>(verifyMicros_.load()) / 1e6, verifyCount_.load());
    out += line;
    out +=
        "# HELP board_refusals_total Replays refused after playing them, by kind.\n# TYPE board_refusals_total "
        "counter\n";
    {
        std::lock_guard lock(refusalsMutex_);
        for (const auto& [code, n] : refusals_) {
            std::snprintf(line, sizeof line, "board_refusals_total{code=\"%s\"} %llu\n", code.c_str(), n);
            out += line;
        }
    }
    std::snprintf(
        line, sizeof line,
        "# HELP board_database_errors_total Store operations that failed.\n# TYPE board_database_errors_total counter\n"
        "board_database_errors_total %llu\n"
        "# HELP board_queue_depth Replays waiting for a worker.\n# TYPE board_queue_depth gauge\n"
        "board_queue_depth %zu\n"
        "# HELP board_connections Connections open.\n# TYPE board_connections gauge\n"
        "board_connections %zu\n",
        databaseErrors_.load(), queueDepth, connections);
    out += line;
    return out;
}

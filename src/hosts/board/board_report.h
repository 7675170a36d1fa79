// What the board tells its operator: one access line per request and every error with its cause on
// standard error (one line each, as a journal keeps them), and the counts GET /metrics gives in the
// Prometheus text format.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Lines to standard error (or another file), written by a thread of their own: the access lines gathered
// and written a few times a second, so a busy board makes few writes; errors at once.
class BoardLog {
public:
    explicit BoardLog(std::FILE* out = stderr, bool access = true);
    ~BoardLog();
    BoardLog(const BoardLog&) = delete;
    BoardLog& operator=(const BoardLog&) = delete;

    // peer "METHOD target" status bytes milliseconds; the target as printable ASCII.
    void access(const std::string& peer, const std::string& method, const std::string& target, int status,
                std::size_t bytes, double milliseconds);
    void error(const std::string& what);
    void flush();

private:
    void write(const std::string& lines);
    void keepFlushing();

    std::FILE* out_;
    bool accessOn_;
    std::mutex mutex_;
    std::condition_variable wake_;
    static constexpr std::size_t kMaxPending = 1 << 20;
    std::string pending_;
    unsigned long long dropped_ = 0;
    bool stopping_ = false;
    std::thread flusher_;
};

// A text as one line of printable ASCII: every other byte, the quote and the backslash as \xNN.
std::string printableLine(std::string_view text);

// The moment in UTC as the board logs and stores it: YYYY-MM-DDTHH:MM:SSZ.
std::string utcNow();

class BoardMetrics {
public:
    // The routes counted by name; a request of another is counted as "other".
    explicit BoardMetrics(std::vector<std::string> routes);

    void answered(const std::string& route, int status);
    void verified(double seconds);
    // A replay refused, by its refusal's stable code ("too-fast", "unreadable", ...).
    void refused(const std::string& code);
    void databaseError() { databaseErrors_.fetch_add(1, std::memory_order_relaxed); }

    // The whole text of /metrics, with the gauges given.
    std::string text(std::size_t queueDepth, std::size_t connections) const;

private:
    static constexpr std::array<int, 22> kStatuses = {100, 101, 200, 201, 204, 304, 400, 403, 404, 405, 408,
                                                      411, 413, 415, 422, 426, 429, 431, 500, 501, 503, 0};
    static constexpr std::array<double, 10> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.5, 2, 10};
    std::vector<std::string> routes_;  // and "other" after them
    std::vector<std::array<std::atomic<unsigned long long>, kStatuses.size()>> requests_;
    std::array<std::atomic<unsigned long long>, kBuckets.size() + 1> verifyBuckets_{};
    std::atomic<unsigned long long> verifyCount_{0};
    std::atomic<unsigned long long> verifyMicros_{0};
    mutable std::mutex refusalsMutex_;  // a refusal comes after a replay is played: rare beside the reads
    std::map<std::string, unsigned long long> refusals_;
    std::atomic<unsigned long long> databaseErrors_{0};
};

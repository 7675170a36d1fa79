// How often one address may send a replay: a bucket of submissions for each address that fills again
// at a steady pace. Only the address the connection comes from counts, never one a client names.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimit {
public:
    using Clock = std::chrono::steady_clock;
    // burst submissions at once, then perMinute a minute.
    RateLimit(double perMinute, double burst) : perSecond_(perMinute / 60), burst_(burst) {}

    // Takes one submission from the address's bucket; false when it is empty.
    bool take(const std::string& address, Clock::time_point now = Clock::now());
    // Whether the address's bucket holds one now, taking nothing.
    bool holds(const std::string& address, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    void forgetFullBuckets(Clock::time_point now);

    static constexpr std::size_t kMaxAddresses = 100000;  // more than this: full buckets are forgotten
    std::mutex mutex_;
    double perSecond_, burst_;
    std::unordered_map<std::string, Bucket> buckets_;
};

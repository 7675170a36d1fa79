// The per-address buckets of submissions.
#include "hosts/board/rate_limit.h"

#include <algorithm>

namespace {
double secondsBetween(RateLimit::Clock::time_point a, RateLimit::Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}
}  // namespace

bool RateLimit::take(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= kMaxAddresses) forgetFullBuckets(now);
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) b.tokens = std::min(burst_, b.tokens + secondsBetween(b.at, now) * perSecond_);
    b.at = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

bool RateLimit::holds(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const auto it = buckets_.find(address);
    if (it == buckets_.end()) return burst_ >= 1;
    return std::min(burst_, it->second.tokens + secondsBetween(it->second.at, now) * perSecond_) >= 1;
}

// A full bucket holds nothing worth keeping: the address starts full again when it comes back.
void RateLimit::forgetFullBuckets(Clock::time_point now) {
    std::erase_if(buckets_, [&](const auto& entry) {
        return entry.second.tokens + secondsBetween(entry.second.at, now) * perSecond_ >= burst_;
    });
}

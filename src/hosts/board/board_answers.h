// The board's lists kept ready as the bytes of their answers, one for each limit from 1 to 100 with its
// ETag, renewed from the store when a throw is stored (here or, through the store's version, by another
// board on the same database). A read takes the answers in hand without a lock or the database.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "hosts/board/store.h"

inline constexpr int kMaxListed = 100;

struct BoardSnapshot {
    long long version = -1;                                                 // the store's version they were made from
    std::array<std::shared_ptr<const std::string>, kMaxListed + 1> bodies;  // by limit; [0] unused
    std::array<std::string, kMaxListed + 1> etags;                          // quoted, as sent
};

// A name's own answer kept as its bytes, with its tag.
struct NamedAnswer {
    std::shared_ptr<const std::string> body;
    std::string etag;
};

class BoardAnswers {
public:
    // A name's answer kept for that limit from the store's version, or nothing.
    std::optional<NamedAnswer> named(const std::string& name, int limit, long long version) const;
    // Keeps a name's answer made from the store's version; what was kept for another version goes, and
    // so does everything kept once it holds more than kNamedBytes.
    NamedAnswer keepNamed(const std::string& name, int limit, long long version, std::string body);

    // The answers now; never null once renew() has run. Each thread keeps the answers it last took and
    // takes the lock only when they were renewed since: a read costs one atomic load.
    std::shared_ptr<const BoardSnapshot> now() const;
    // Reads the lists again when the store's version differs from the one in hand (or always with force);
    // true when they changed. Throws what the store throws (the answers in hand stay).
    bool renew(Store& store, bool force = false);

private:
    static constexpr std::size_t kNamedBytes = 16 << 20;
    mutable std::mutex namedMutex_;
    long long namedVersion_ = -1;
    std::size_t namedBytes_ = 0;
    std::map<std::pair<std::string, int>, NamedAnswer> named_;
    std::mutex renewing_;  // one renewal at a time
    mutable std::mutex current_mutex_;
    std::shared_ptr<const BoardSnapshot> current_;
    // The number of the answers in hand, unique among every BoardAnswers of the process.
    std::atomic<unsigned long long> generation_{0};
};

// Renewing the board's answers: the two lists read once at their longest, each limit cut from them.
#include "hosts/board/board_answers.h"

#include "hosts/board/board_json.h"
#include "hosts/board/content_id.h"

namespace {
std::atomic<unsigned long long> lastGeneration{0};
}  // namespace

std::shared_ptr<const BoardSnapshot> BoardAnswers::now() const {
    thread_local unsigned long long heldGeneration = 0;
    thread_local std::shared_ptr<const BoardSnapshot> held;
    const unsigned long long generation = generation_.load(std::memory_order_acquire);
    if (generation != heldGeneration || !held) {
        std::lock_guard lock(current_mutex_);
        held = current_;
        heldGeneration = generation_.load(std::memory_order_relaxed);
    }
    return held;
}

bool BoardAnswers::renew(Store& store, bool force) {
    std::lock_guard lock(renewing_);
    const long long version = store.version();
    std::shared_ptr<const BoardSnapshot> old;
    {
        std::lock_guard current(current_mutex_);
        old = current_;
    }
    if (!force && old && old->version == version) return false;
    const std::vector<BoardThrow> best = store.bestPerName(kMaxListed);
    const std::vector<BoardThrow> top = store.topThrows(kMaxListed);
    auto next = std::make_shared<BoardSnapshot>();
    next->version = version;
    for (int limit = 1; limit <= kMaxListed; ++limit) {
        const auto cut = [limit](const std::vector<BoardThrow>& list) {
            return std::vector<BoardThrow>(list.begin(), list.begin() + std::min<std::size_t>(list.size(), limit));
        };
        auto body = std::make_shared<const std::string>(boardJson(cut(best), cut(top)));
        // The answer's own digest: the same lists give the same tag on every board sharing a database.
        next->etags[limit] = "\"" + contentId(*body).substr(0, 32) + "\"";
        next->bodies[limit] = std::move(body);
    }
    std::lock_guard current(current_mutex_);
    current_ = std::move(next);
    generation_.store(++lastGeneration, std::memory_order_release);
    return true;
}

std::optional<NamedAnswer> BoardAnswers::named(const std::string& name, int limit, long long version) const {
    std::lock_guard lock(namedMutex_);
    if (version != namedVersion_) return std::nullopt;
    const auto found = named_.find({name, limit});
    if (found == named_.end()) return std::nullopt;
    return found->second;
}

NamedAnswer BoardAnswers::keepNamed(const std::string& name, int limit, long long version, std::string body) {
    NamedAnswer a;
    a.etag = "\"" + contentId(body).substr(0, 32) + "\"";
    a.body = std::make_shared<const std::string>(std::move(body));
    std::lock_guard lock(namedMutex_);
    if (version != namedVersion_ || namedBytes_ + a.body->size() + name.size() > kNamedBytes) {
        named_.clear();
        namedBytes_ = 0;
        namedVersion_ = version;
    }
    if (named_.emplace(std::make_pair(name, limit), a).second) namedBytes_ += a.body->size() + name.size();
    return a;
}

// Renewing the board's answers: the two lists read once at their longest, each limit cut from them.
#include "hosts/board/board_answers.h"

#include "hosts/board/board_json.h"
#include "hosts/board/content_id.h"

bool BoardAnswers::renew(Store& store, bool force) {
    std::lock_guard lock(renewing_);
    const long long version = store.version();
    const std::shared_ptr<const BoardSnapshot> old = current_.load();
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
    current_.store(std::move(next));
    return true;
}

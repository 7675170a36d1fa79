// The workers that play submitted replays again: a fixed number of threads and a short queue, so that a
// flood of submissions is turned away at once instead of taking every thread the board has.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "hosts/board/verify.h"

class WorkPool {
public:
    WorkPool(int workers, std::size_t queueLength);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // The replay's verdict to come, or nothing when the workers are busy and the queue full.
    std::optional<std::future<Verdict>> trySubmit(std::string bytes, const VerifyLimits& limits);

private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::packaged_task<Verdict()>> queue_;
    std::size_t queueLength_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

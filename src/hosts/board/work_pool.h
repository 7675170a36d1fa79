// A fixed number of threads and a short queue of tasks for them, so that a flood of work is turned away at
// once instead of taking every thread the board has: the workers that play submitted replays again are
// one, the few threads that read stored replays from the database another.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkPool {
public:
    WorkPool(int workers, std::size_t queueLength);
    // Runs every task already queued, then ends the threads.
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Queues the task; false (the task dropped) when the queue is full.
    bool trySubmit(std::function<void()> task);
    // Tasks waiting for a thread now.
    std::size_t waiting();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    std::size_t queueLength_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The pool's threads and their queue.
#include "hosts/board/work_pool.h"

WorkPool::WorkPool(int workers, std::size_t queueLength) : queueLength_(queueLength) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

WorkPool::~WorkPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
}

bool WorkPool::trySubmit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= queueLength_) return false;
        queue_.push_back(std::move(task));
    }
    ready_.notify_one();
    return true;
}

std::size_t WorkPool::waiting() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void WorkPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

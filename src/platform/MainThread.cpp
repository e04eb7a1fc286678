// The main thread's queue of posted work.
#include "platform/MainThread.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {

std::mutex& queueMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::function<void()>>& queue() {
    static std::vector<std::function<void()>> q;
    return q;
}

}  // namespace

void MainThread::post(std::function<void()> fn) {
    std::lock_guard lock(queueMutex());
    queue().push_back(std::move(fn));
}

int MainThread::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(queueMutex());
        batch.swap(queue());
    }
    // Work posted while this batch runs waits for the next frame.
    for (auto& fn : batch) fn();
    return static_cast<int>(batch.size());
}

size_t MainThread::pending() {
    std::lock_guard lock(queueMutex());
    return queue().size();
}

void MainThread::clear() {
    std::lock_guard lock(queueMutex());
    queue().clear();
}

}  // namespace engine

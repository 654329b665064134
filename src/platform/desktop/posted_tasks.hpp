#pragma once
// The tasks other threads post to a backend's UI thread: added from any thread, run in the order
// they came on the UI thread. A task may post again; that one runs on the next turn.

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace tesk::platform {

class PostedTasks {
public:
    void add(std::function<void()> task) {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }

    // Runs what was posted before the call.
    void run() {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard lock(m_mutex);
            tasks.swap(m_tasks);
        }
        for (auto& task : tasks) task();
    }

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
};

}  // namespace tesk::platform

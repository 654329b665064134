#include <map>
#include <mutex>
#include <thread>

#include "platform/process/process.hpp"

namespace tesk::platform {
namespace {

// The threads inside a ProcessesFinishAtQuit, with their depth. Kept in a shared record rather
// than in thread-local storage, which the leak checker of the sanitizer builds cannot always walk.
// Never destroyed: runs on other threads may still ask while static objects are torn down.
struct FinishAtQuitThreads {
    std::mutex mutex;
    std::map<std::thread::id, int> depth_by_thread;
    std::map<std::thread::id, int> ending_depth_by_thread;
};

FinishAtQuitThreads& finish_at_quit_threads() {
    static auto* threads = new FinishAtQuitThreads();
    return *threads;
}

}  // namespace

ProcessesFinishAtQuit::ProcessesFinishAtQuit() {
    auto& threads = finish_at_quit_threads();
    std::lock_guard lock(threads.mutex);
    ++threads.depth_by_thread[std::this_thread::get_id()];
}

ProcessesFinishAtQuit::~ProcessesFinishAtQuit() {
    auto& threads = finish_at_quit_threads();
    std::lock_guard lock(threads.mutex);
    const auto found = threads.depth_by_thread.find(std::this_thread::get_id());
    if (found != threads.depth_by_thread.end() && --found->second == 0) threads.depth_by_thread.erase(found);
}

ProcessesEndAtQuit::ProcessesEndAtQuit() {
    auto& threads = finish_at_quit_threads();
    std::lock_guard lock(threads.mutex);
    ++threads.ending_depth_by_thread[std::this_thread::get_id()];
}

ProcessesEndAtQuit::~ProcessesEndAtQuit() {
    auto& threads = finish_at_quit_threads();
    std::lock_guard lock(threads.mutex);
    const auto found = threads.ending_depth_by_thread.find(std::this_thread::get_id());
    if (found != threads.ending_depth_by_thread.end() && --found->second == 0) threads.ending_depth_by_thread.erase(found);
}

bool processes_finish_at_quit() {
    auto& threads = finish_at_quit_threads();
    std::lock_guard lock(threads.mutex);
    const auto id = std::this_thread::get_id();
    return threads.depth_by_thread.contains(id) && !threads.ending_depth_by_thread.contains(id);
}

}  // namespace tesk::platform

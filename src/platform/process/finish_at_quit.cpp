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

// One mark more on the calling thread.
void enter(std::map<std::thread::id, int> FinishAtQuitThreads::*marks) {
    auto& threads = finish_at_quit_threads();
    std::lock_guard lock(threads.mutex);
    ++(threads.*marks)[std::this_thread::get_id()];
}

// One mark fewer; a thread without marks leaves the record.
void leave(std::map<std::thread::id, int> FinishAtQuitThreads::*marks) {
    auto& threads = finish_at_quit_threads();
    std::lock_guard lock(threads.mutex);
    auto& depths = threads.*marks;
    const auto found = depths.find(std::this_thread::get_id());
    if (found != depths.end() && --found->second == 0) depths.erase(found);
}

}  // namespace

ProcessesFinishAtQuit::ProcessesFinishAtQuit() { enter(&FinishAtQuitThreads::depth_by_thread); }

ProcessesFinishAtQuit::~ProcessesFinishAtQuit() { leave(&FinishAtQuitThreads::depth_by_thread); }

ProcessesEndAtQuit::ProcessesEndAtQuit() { enter(&FinishAtQuitThreads::ending_depth_by_thread); }

ProcessesEndAtQuit::~ProcessesEndAtQuit() { leave(&FinishAtQuitThreads::ending_depth_by_thread); }

bool processes_finish_at_quit() {
    auto& threads = finish_at_quit_threads();
    std::lock_guard lock(threads.mutex);
    const auto id = std::this_thread::get_id();
    return threads.depth_by_thread.contains(id) && !threads.ending_depth_by_thread.contains(id);
}

}  // namespace tesk::platform

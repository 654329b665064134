#pragma once
// A scripted `Updater` for view tests: each operation runs the function a test sets (the defaults
// succeed: up to date, installed, saved) and counts its calls. Set the functions before a job can
// call them; the calls themselves may come from any thread.

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "domain/update/updater.hpp"

namespace tesk::testing {

class FakeUpdater : public domain::Updater {
public:
    std::function<Result<domain::UpdateCheckOutcome>(const domain::UpdateProgressSink&)> on_check =
        [](const domain::UpdateProgressSink&) -> Result<domain::UpdateCheckOutcome> {
        return domain::UpdateCheckOutcome::up_to_date();
    };
    std::function<Result<void>()> on_install = []() -> Result<void> { return {}; };
    std::function<Result<void>(const std::filesystem::path&)> on_save =
        [](const std::filesystem::path&) -> Result<void> { return {}; };

    Result<domain::UpdateCheckOutcome> updater_check(const domain::UpdateProgressSink& progress) override {
        ++checks;
        return on_check(progress);
    }
    Result<void> updater_install() override {
        ++installs;
        return on_install();
    }
    Result<void> updater_save_installer(const std::filesystem::path& destination) override {
        {
            const std::lock_guard lock(m_mutex);
            m_saved_to.push_back(destination);
        }
        return on_save(destination);
    }

    std::vector<std::filesystem::path> saved_to() const {
        const std::lock_guard lock(m_mutex);
        return m_saved_to;
    }

    std::atomic<int> checks{0};
    std::atomic<int> installs{0};

private:
    mutable std::mutex m_mutex;
    std::vector<std::filesystem::path> m_saved_to;
};

}  // namespace tesk::testing

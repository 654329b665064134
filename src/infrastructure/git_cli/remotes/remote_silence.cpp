#include "infrastructure/git_cli/remotes/remote_silence.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

#include "platform/process/environment.hpp"
#include "platform/process/process.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

std::atomic<long long> g_limit_seconds{kRemoteSilenceLimit.count()};

// Keep-alive probes this many times per limit: the server is given up after the last unanswered.
constexpr long long kAliveProbes = 4;

}  // namespace

std::chrono::seconds remote_silence_limit() { return std::chrono::seconds(g_limit_seconds.load()); }

void set_remote_silence_limit(std::chrono::seconds limit) {
    g_limit_seconds.store(std::max<long long>(limit.count(), 1));
}

RemoteRunSettings remote_run_settings(std::chrono::seconds limit, bool user_ssh_command) {
    const long long seconds = std::max<long long>(limit.count(), 1);
    RemoteRunSettings settings;
    // Below one byte a second for the whole limit: nothing arrived.
    settings.options = {"-c", "http.lowSpeedLimit=1", "-c", fmt::format("http.lowSpeedTime={}", seconds)};
    if (!user_ssh_command) {
        // The connect time-out also bounds the wait for the server's greeting, before any
        // keep-alive probe can run.
        const long long interval = std::max<long long>(seconds / kAliveProbes, 1);
        settings.environment.emplace_back(
            "GIT_SSH_COMMAND", fmt::format("ssh -o BatchMode=yes -o ConnectTimeout={} -o ServerAliveInterval={} "
                                           "-o ServerAliveCountMax={}",
                                           seconds, interval, kAliveProbes));
    }
    return settings;
}

bool user_set_ssh_command(const std::filesystem::path& root) {
    const auto own = platform::Environment::inherit();
    if (own.get("GIT_SSH_COMMAND") != nullptr || own.get("GIT_SSH") != nullptr) return true;
    auto configured = run_git_optional(root, {"config", "--get", "core.sshCommand"});
    // Unreadable configuration: leave ssh as it is rather than guess.
    return !configured || configured->has_value();
}

Result<void> run_remote_git(const std::filesystem::path& root, const std::vector<std::string>& args,
                            const std::string& message) {
    auto settings = remote_run_settings(remote_silence_limit(), user_set_ssh_command(root));
    settings.options.insert(settings.options.end(), args.begin(), args.end());
    const platform::ProcessesEndAtQuit end_at_quit;
    auto output = git_command(root, settings.options, settings.environment);
    if (!output || output->status != 0) return fail(message);
    return {};
}

}  // namespace tesk::infrastructure::git_cli

#include "platform/process/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace tesk::platform {
namespace {

std::string os_error(int code) {
    char buffer[256];
    // GNU strerror_r returns the message pointer, which may or may not be `buffer`.
    return std::string(strerror_r(code, buffer, sizeof buffer));
}

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    ~Fd() { reset(); }
    void reset() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd = -1;
};

// Both ends close-on-exec, so a child started concurrently by another thread inherits neither.
Result<std::pair<Fd, Fd>> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(os_error(errno));
    return std::pair<Fd, Fd>{Fd(fds[0]), Fd(fds[1])};
}

bool is_executable_file(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> environment_block(const Environment& env) {
    std::vector<std::string> block;
    block.reserve(env.entries().size());
    for (const auto& [name, value] : env.entries()) block.push_back(name + "=" + value);
    return block;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

Result<std::string> resolve_program(const ProcessRequest& request) {
    if (request.program.find('/') != std::string::npos) return request.program;
    const std::string* path = request.environment.get("PATH");
    const auto found = find_on_path(request.program, path != nullptr ? *path : std::string("/usr/bin:/bin"));
    if (!found) return fail(os_error(ENOENT));
    return found->string();
}

std::uint32_t decode_status(int status) {
    if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return 128u;
}

// The captured runs whose programs are still running (not yet reaped), and whether each is a write.
struct RunningRuns {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<pid_t, bool> writes_by_pid;
    // Runs past the quitting check whose program is being started (not recorded yet).
    std::size_t starting = 0;
    bool ending = false;

    [[nodiscard]] bool any(bool write) const {
        return std::ranges::any_of(writes_by_pid, [write](const auto& entry) { return entry.second == write; });
    }
};

// Never destroyed: runs on other threads may still end while static objects are torn down.
RunningRuns& running_runs() {
    static auto* runs = new RunningRuns();
    return *runs;
}

void signal_reads(RunningRuns& runs, int signal) {
    for (const auto& [pid, write] : runs.writes_by_pid) {
        // The pid is not reaped before it leaves the map, so it still names this child's group.
        if (!write) ::kill(-pid, signal);
    }
}

struct SpawnPlan {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    SpawnPlan() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // The child starts with default signal handling whatever this process ignores or blocks.
        sigset_t all;
        sigfillset(&all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnPlan() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;
};

Result<pid_t> spawn(const ProcessRequest& request, SpawnPlan& plan) {
    // The child would see an argument or variable cut at its first NUL, a different command line.
    for (const auto& arg : request.arguments) {
        if (arg.find('\0') != std::string::npos) return fail("An argument contains a NUL character");
    }
    for (const auto& [name, value] : request.environment.entries()) {
        if (name.find('\0') != std::string::npos || value.find('\0') != std::string::npos) {
            return fail("An environment variable contains a NUL character");
        }
    }
    auto program = resolve_program(request);
    if (!program) return fail(program.error());
    // Descriptors this process inherited without close-on-exec stay out of the child too.
    posix_spawn_file_actions_addclosefrom_np(&plan.actions, 3);
    if (request.working_directory) {
        posix_spawn_file_actions_addchdir_np(&plan.actions, request.working_directory->c_str());
    }
    std::vector<std::string> argv_strings;
    argv_strings.reserve(request.arguments.size() + 1);
    argv_strings.push_back(request.program);
    for (const auto& arg : request.arguments) argv_strings.push_back(arg);
    auto argv = pointers(argv_strings);
    auto env_strings = environment_block(request.environment);
    auto envp = pointers(env_strings);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program->c_str(), &plan.actions, &plan.attributes, argv.data(), envp.data());
    if (rc != 0) return fail(os_error(rc));
    return pid;
}

Result<int> wait_blocking(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return fail(os_error(errno));
    }
    return status;
}

// Output beyond one piece is kept in pieces and joined once at the end: a buffer that grew by
// copying would hold a large output twice while it grows (and reserve room for a third copy).
constexpr std::size_t kPiece = 1 << 20;

// The pieces collected so far, then the current one, in one string of exactly their size. The
// current piece is trimmed to its size first, so that the pieces and the joined copy together
// hold no more than twice the output.
void join_pieces(std::vector<std::string>& pieces, std::string& current) {
    if (pieces.empty()) return;
    current.shrink_to_fit();
    std::size_t total = current.size();
    for (const auto& piece : pieces) total += piece.size();
    std::string joined;
    joined.reserve(total);
    for (auto& piece : pieces) {
        joined += piece;
        std::string().swap(piece);
    }
    joined += current;
    pieces.clear();
    current = std::move(joined);
}

// Appends what was read: the current piece grows up to a piece, then a full piece moves to the
// list and a new one starts.
void append_output(std::string& current, std::vector<std::string>& pieces, std::string_view data) {
    while (!data.empty()) {
        if (current.size() == kPiece) {
            pieces.push_back(std::move(current));
            current = std::string();
            current.reserve(kPiece);
        }
        const std::size_t take = std::min(data.size(), kPiece - current.size());
        if (current.capacity() < current.size() + take) {
            // Powers of two, so the string's own rounding never takes a piece past its size.
            current.reserve(std::min(std::bit_ceil(current.size() + take), kPiece));
        }
        current.append(data.substr(0, take));
        data.remove_prefix(take);
    }
}

// Reads both pipes to their end, whichever fills first: standard output goes to `on_out` chunk by
// chunk, standard error is collected whole. A pipe that stays empty costs no buffer.
template <class OnOut>
Result<void> drain(Fd& out, Fd& err, OnOut&& on_out, std::string& err_bytes) {
    constexpr std::size_t kChunk = 1 << 16;
    char buffer[kChunk];
    pollfd fds[2] = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}};
    std::vector<std::string> err_pieces;
    int open = 2;
    while (open > 0) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return fail(os_error(errno));
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, kChunk);
            if (n > 0) {
                const std::string_view data(buffer, static_cast<std::size_t>(n));
                if (i == 0) {
                    on_out(data);
                } else {
                    append_output(err_bytes, err_pieces, data);
                }
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) return fail(os_error(errno));
            fds[i].fd = -1;
            --open;
        }
    }
    join_pieces(err_pieces, err_bytes);
    return {};
}

// A started program with the read ends of its two output pipes, recorded among the running runs.
struct Captured {
    pid_t pid = -1;
    Fd out;
    Fd err;
};

// Starts the program with both output pipes, in a process group of its own, and records it.
Result<Captured> start_captured(const ProcessRequest& request) {
    auto out_pipe = make_pipe();
    if (!out_pipe) return fail(out_pipe.error());
    auto err_pipe = make_pipe();
    if (!err_pipe) return fail(err_pipe.error());

    SpawnPlan plan;
    posix_spawn_file_actions_addopen(&plan.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&plan.actions, out_pipe->second.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&plan.actions, err_pipe->second.get(), STDERR_FILENO);

    // A group of its own, so that ending the run at quit also ends what the program started.
    posix_spawnattr_setpgroup(&plan.attributes, 0);
    short flags = 0;
    posix_spawnattr_getflags(&plan.attributes, &flags);
    posix_spawnattr_setflags(&plan.attributes, static_cast<short>(flags | POSIX_SPAWN_SETPGROUP));

    RunningRuns& runs = running_runs();
    bool write = false;
    {
        // Counted as starting in the step that checks for quitting, so that a quit, which waits
        // for the starting runs before it ends the recorded ones, sees every run it must end.
        std::lock_guard lock(runs.mutex);
        if (runs.ending) return fail("The program is quitting");
        write = processes_finish_at_quit();
        ++runs.starting;
    }
    // Started outside the lock: starting a program can take milliseconds on a busy machine, and
    // the runs of other threads start meanwhile.
    Result<pid_t> pid = spawn(request, plan);
    {
        std::lock_guard lock(runs.mutex);
        --runs.starting;
        if (pid) runs.writes_by_pid.emplace(*pid, write);
    }
    runs.changed.notify_all();
    out_pipe->second.reset();
    err_pipe->second.reset();
    if (!pid) return fail(pid.error());
    return Captured{*pid, std::move(out_pipe->first), std::move(err_pipe->first)};
}

// Waits for a recorded program to end, forgets it and reaps it; the raw wait status.
Result<int> forget_and_reap(pid_t pid) {
    // Waited for without reaping, then forgotten, then reaped: while it is recorded the pid cannot
    // be handed to another process.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    RunningRuns& runs = running_runs();
    {
        std::lock_guard lock(runs.mutex);
        runs.writes_by_pid.erase(pid);
    }
    runs.changed.notify_all();
    return wait_blocking(pid);
}

// Starts the program, drains its pipes as `drain` does and waits for it; the exit status on
// success.
template <class OnOut>
Result<std::uint32_t> run_draining(const ProcessRequest& request, OnOut&& on_out, std::string& err_bytes) {
    auto captured = start_captured(request);
    if (!captured) return fail(captured.error());
    auto drained = drain(captured->out, captured->err, on_out, err_bytes);
    captured->out.reset();
    captured->err.reset();
    auto status = forget_and_reap(captured->pid);
    if (!drained) return fail(drained.error());
    if (!status) return fail(status.error());
    return decode_status(*status);
}

// Standard output read when the caller asks; standard error read whenever it is ready on the way.
class PosixOutputStream final : public OutputStream {
public:
    explicit PosixOutputStream(Captured captured) : m_run(std::move(captured)) {}
    PosixOutputStream(const PosixOutputStream&) = delete;
    PosixOutputStream& operator=(const PosixOutputStream&) = delete;

    ~PosixOutputStream() override {
        if (m_reaped) return;
        // Closing the pipes first would let the program die of SIGPIPE, but a program that is
        // busy walking and has not written yet would go on; its group is ended outright.
        ::kill(-m_run.pid, SIGKILL);
        m_run.out.reset();
        m_run.err.reset();
        (void)forget_and_reap(m_run.pid);
    }

    Result<std::string_view> read() override {
        if (m_run.out.get() < 0) return std::string_view();
        pollfd fds[2] = {{m_run.out.get(), POLLIN, 0}, {m_run.err.get(), POLLIN, 0}};
        while (true) {
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0) {
                if (errno == EINTR) continue;
                return fail(os_error(errno));
            }
            if (fds[1].fd >= 0 && fds[1].revents != 0) {
                auto more = read_error_pipe();
                if (!more) return fail(more.error());
                if (!*more) fds[1].fd = -1;
            }
            if (fds[0].revents == 0) continue;
            const ssize_t n = ::read(m_run.out.get(), m_buffer.data(), m_buffer.size());
            if (n > 0) return std::string_view(m_buffer.data(), static_cast<std::size_t>(n));
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) return fail(os_error(errno));
            m_run.out.reset();
            return std::string_view();
        }
    }

    Result<StreamedProcessOutput> finish() override {
        if (m_reaped) return fail("The program was already waited for");
        // Whatever output is left is not wanted; the error pipe is read to its end.
        m_run.out.reset();
        Result<bool> more = true;
        while (m_run.err.get() >= 0 && more && *more) more = read_error_pipe();
        m_run.err.reset();
        auto status = forget_and_reap(m_run.pid);
        m_reaped = true;
        if (!more) return fail(more.error());
        if (!status) return fail(status.error());
        return StreamedProcessOutput{decode_status(*status), std::move(m_err_bytes)};
    }

    [[nodiscard]] std::uint32_t process_id() const override { return static_cast<std::uint32_t>(m_run.pid); }

private:
    // False at the end of the error pipe.
    Result<bool> read_error_pipe() {
        while (true) {
            const ssize_t n = ::read(m_run.err.get(), m_buffer.data(), m_buffer.size());
            if (n > 0) {
                m_err_bytes.append(m_buffer.data(), static_cast<std::size_t>(n));
                return true;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(os_error(errno));
            m_run.err.reset();
            return false;
        }
    }

    Captured m_run;
    std::vector<char> m_buffer = std::vector<char>(std::size_t{1} << 16);
    std::string m_err_bytes;
    bool m_reaped = false;
};

}  // namespace

void end_running_processes(int grace_ms) {
    RunningRuns& runs = running_runs();
    std::unique_lock lock(runs.mutex);
    runs.ending = true;
    runs.changed.wait(lock, [&runs] { return runs.starting == 0; });
    signal_reads(runs, SIGTERM);
    // A read counts as ended once its program has: a stream's program is reaped only when its
    // reader lets go of it, which may be later still. Its record keeps the pid from being reused.
    const auto read_running = [&runs] {
        return std::ranges::any_of(runs.writes_by_pid, [](const auto& entry) {
            if (entry.second) return false;
            siginfo_t info{};
            return ::waitid(P_PID, static_cast<id_t>(entry.first), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   info.si_pid == 0;
        });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(grace_ms, 0));
    while (read_running() && std::chrono::steady_clock::now() < deadline) {
        runs.changed.wait_for(lock, std::chrono::milliseconds(5));
    }
    if (read_running()) signal_reads(runs, SIGKILL);
    // A killed read leaves the record once its own thread has seen it end, which a grandchild that
    // keeps its pipes open can delay; only the writes are waited for.
    runs.changed.wait(lock, [&runs] { return !runs.any(true); });
}

std::optional<std::filesystem::path> find_on_path(const std::string& program, const std::string& path_value) {
    std::size_t start = 0;
    while (start <= path_value.size()) {
        std::size_t end = path_value.find(':', start);
        if (end == std::string::npos) end = path_value.size();
        // An empty PATH entry means the current directory.
        const std::string dir = end > start ? path_value.substr(start, end - start) : std::string(".");
        std::filesystem::path candidate = std::filesystem::path(dir) / program;
        if (is_executable_file(candidate)) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

Result<ProcessOutput> run_process(const ProcessRequest& request) {
    ProcessOutput output;
    std::vector<std::string> out_pieces;
    auto status = run_draining(
        request, [&](std::string_view data) { append_output(output.stdout_bytes, out_pieces, data); },
        output.stderr_bytes);
    if (!status) return fail(status.error());
    join_pieces(out_pieces, output.stdout_bytes);
    output.status = *status;
    return output;
}

Result<StreamedProcessOutput> run_process_streaming(const ProcessRequest& request, const OutputSink& sink) {
    StreamedProcessOutput output;
    auto status = run_draining(request, sink, output.stderr_bytes);
    if (!status) return fail(status.error());
    output.status = *status;
    return output;
}

Result<std::unique_ptr<OutputStream>> start_output_stream(const ProcessRequest& request) {
    auto captured = start_captured(request);
    if (!captured) return fail(captured.error());
    return std::unique_ptr<OutputStream>(std::make_unique<PosixOutputStream>(std::move(*captured)));
}

Result<SpawnedProcess> spawn_process(const ProcessRequest& request) {
    SpawnPlan plan;
    posix_spawn_file_actions_addopen(&plan.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&plan.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&plan.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto pid = spawn(request, plan);
    if (!pid) return fail(pid.error());
    return SpawnedProcess{*pid};
}

Result<SpawnedProcess> spawn_process_inheriting(const ProcessRequest& request) {
    SpawnPlan plan;
    auto pid = spawn(request, plan);
    if (!pid) return fail(pid.error());
    return SpawnedProcess{*pid};
}

Result<std::optional<std::uint32_t>> wait_process(const SpawnedProcess& process, int timeout_ms) {
    if (timeout_ms < 0) {
        auto status = wait_blocking(process.pid);
        if (!status) return fail(status.error());
        return std::optional<std::uint32_t>(decode_status(*status));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true) {
        int status = 0;
        const pid_t rc = ::waitpid(process.pid, &status, WNOHANG);
        if (rc == process.pid) return std::optional<std::uint32_t>(decode_status(status));
        if (rc < 0 && errno != EINTR) return fail(os_error(errno));
        if (std::chrono::steady_clock::now() >= deadline) return std::optional<std::uint32_t>();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void kill_process(const SpawnedProcess& process) {
    ::kill(process.pid, SIGKILL);
    (void)wait_blocking(process.pid);
}

void terminate_process(const SpawnedProcess& process, int grace_ms) {
    ::kill(process.pid, SIGTERM);
    auto ended = wait_process(process, grace_ms);
    if (!ended || !ended->has_value()) kill_process(process);
}

}  // namespace tesk::platform

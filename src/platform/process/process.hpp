#pragma once
// The one way this program starts another program: an argument vector (never a shell), an
// environment the caller builds, standard input from the null device, and standard output and
// error captured in full.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/result.hpp"
#include "platform/process/environment.hpp"

namespace tesk::platform {

struct ProcessRequest {
    // A bare name is looked up on the PATH of `environment`; a name with a separator is used as is.
    std::string program;
    std::vector<std::string> arguments;
    Environment environment;
    std::optional<std::filesystem::path> working_directory;
};

struct ProcessOutput {
    // The exit code; a process ended by a signal reports 128 + the signal number.
    std::uint32_t status = 0;
    std::string stdout_bytes;
    std::string stderr_bytes;
};

// Runs the program to its end: both pipes are drained concurrently, then the process is waited for
// without a time limit. The error is the operating system's text for why it could not be started
// (or read, or waited for). Safe to call from several threads at once.
Result<ProcessOutput> run_process(const ProcessRequest& request);

// What a streamed run keeps: standard output went to the caller's sink as it arrived.
struct StreamedProcessOutput {
    // The exit code; a process ended by a signal reports 128 + the signal number.
    std::uint32_t status = 0;
    std::string stderr_bytes;
};

// Receives standard output in the order it was read, one non-empty chunk at a time.
using OutputSink = std::function<void(std::string_view)>;

// As run_process, but standard output is never held whole: every chunk read goes to `sink` before
// the next read, on the calling thread. Standard error is still collected whole, both pipes are
// still drained concurrently, and the errors and the exit status are those of run_process.
Result<StreamedProcessOutput> run_process_streaming(const ProcessRequest& request, const OutputSink& sink);

// A run whose standard output the caller reads piece by piece, as it needs it: between reads the
// program waits on its full pipe. Started, registered and ended at quit like run_process (a read).
class OutputStream {
public:
    virtual ~OutputStream() = default;
    // The next bytes of standard output (valid until the next call); empty at its end. Blocks
    // until some arrive; standard error is collected meanwhile, so the program never stalls on it.
    virtual Result<std::string_view> read() = 0;
    // After the end of standard output: standard error to its end and the exit status.
    virtual Result<StreamedProcessOutput> finish() = 0;
    // The program's process id while it runs (tests watch it end).
    [[nodiscard]] virtual std::uint32_t process_id() const = 0;
};

// Starts the program as run_process does, with standard output left for the caller to read.
// Destroying the stream before finish ends the program and whatever it started, and reaps it.
Result<std::unique_ptr<OutputStream>> start_output_stream(const ProcessRequest& request);

// A started child that the caller waits for itself (the start-up check launcher, installers).
struct SpawnedProcess {
    int pid = -1;
};
// Starts the program with all three standard streams on the null device and does not wait.
Result<SpawnedProcess> spawn_process(const ProcessRequest& request);
// Starts the program with this process's own standard streams and does not wait.
Result<SpawnedProcess> spawn_process_inheriting(const ProcessRequest& request);

// Waits for a spawned child; nullopt when it is still running after `timeout_ms` (negative: wait
// forever). The child is left running on a time-out.
Result<std::optional<std::uint32_t>> wait_process(const SpawnedProcess& process, int timeout_ms);

// Ends a spawned child forcibly and reaps it.
void kill_process(const SpawnedProcess& process);

// Asks a spawned child to end (SIGTERM), so it can clean up; ends it forcibly when it is still
// running after `grace_ms`. Reaps it either way.
void terminate_process(const SpawnedProcess& process, int grace_ms);

// Ending the runs still going when the program quits ---------------------------------------------
//
// Every run of run_process and run_process_streaming starts its program as the leader of a process
// group of its own, so that it can be ended together with whatever it started itself. The runs
// started on a thread while a `ProcessesFinishAtQuit` lives on it are writes that must not be cut
// short; every other run is a read that may be ended.

// Marks the runs started on this thread during its lifetime as ones that quitting waits for.
class ProcessesFinishAtQuit {
public:
    ProcessesFinishAtQuit();
    ~ProcessesFinishAtQuit();
    ProcessesFinishAtQuit(const ProcessesFinishAtQuit&) = delete;
    ProcessesFinishAtQuit& operator=(const ProcessesFinishAtQuit&) = delete;
};

// Marks the runs started on this thread during its lifetime as ones that quitting ends like reads,
// even inside a `ProcessesFinishAtQuit`: a network transfer that may never end, which git itself
// cleans up after when asked to stop (SIGTERM), leaving the repository as an interrupted transfer.
class ProcessesEndAtQuit {
public:
    ProcessesEndAtQuit();
    ~ProcessesEndAtQuit();
    ProcessesEndAtQuit(const ProcessesEndAtQuit&) = delete;
    ProcessesEndAtQuit& operator=(const ProcessesEndAtQuit&) = delete;
};

// Whether a `ProcessesFinishAtQuit` lives on the calling thread (work it hands to another thread
// marks that thread too) and no `ProcessesEndAtQuit` does.
bool processes_finish_at_quit();

// For the end of the program: from now on no run starts (each fails with "The program is
// quitting"); the running reads are asked to end (SIGTERM to their process groups) and, after
// `grace_ms` at most, ended forcibly; then the call waits for the running writes to finish. Later
// calls do the same for whatever is left.
void end_running_processes(int grace_ms);

// The id of this process (what the update hand-over names its events after).
std::uint32_t current_process_id();

// Resolves a bare program name against a PATH value; empty when it is not found. On Windows the
// entries are separated by ";", only ".exe" and ".com" files count (a name without an extension
// gets one of them), and the current folder is never searched.
std::optional<std::filesystem::path> find_on_path(const std::string& program, const std::string& path_value);

}  // namespace tesk::platform

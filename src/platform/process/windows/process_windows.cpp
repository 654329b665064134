#include "platform/process/process.hpp"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cwctype>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/process/windows/command_line.hpp"
#include "platform/process/windows/process_table.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/unique_handle.hpp"
#include "platform/windows/wide_text.hpp"

namespace tesk::platform {
namespace {

using windows::UniqueHandle;

// Handles made inheritable for one child are inherited by every child created while they are, so
// children are created one at a time: no child ever holds another run's pipe, which would keep
// that run from seeing the end of its output.
std::mutex& creation_mutex() {
    // Allocated once and never deleted, so a thread still running during static destruction can
    // lock it.
    static auto* mutex = new std::mutex();
    return *mutex;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_program_file(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Only programs proper: a ".bat" or ".cmd" file runs through cmd.exe, which reads the command line
// by rules of its own, so arguments would no longer be only arguments.
bool has_program_extension(const std::filesystem::path& path) {
    // A lower-cased copy is compared, so "TOOL.EXE" passes as well.
    auto extension = path.extension().native();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::towlower);
    return extension == L".exe" || extension == L".com";
}

// A name with a separator or a drive colon ("C:tool") is taken as a path and never searched for; a
// bare name is looked up on PATH only.
Result<std::filesystem::path> resolve_program(const ProcessRequest& request) {
    const std::filesystem::path named(std::u8string(request.program.begin(), request.program.end()));
    if (std::any_of(request.program.begin(), request.program.end(), is_separator) ||
        (request.program.size() > 1 && request.program[1] == ':')) {
        if (is_program_file(named)) return named;
        // "tools/build" is retried as "tools/build.exe", while "tools/build.v2" already has an
        // extension and is not.
        if (!named.has_extension()) {
            auto with_exe = named;
            with_exe += L".exe";
            if (is_program_file(with_exe)) return with_exe;
        }
        return fail(windows::error_text(ERROR_FILE_NOT_FOUND));
    }
    // The PATH is the one the child will get, not this process's own. A missing one counts as
    // empty, which finds nothing.
    const std::string* path = request.environment.get("PATH");
    auto found = find_on_path(request.program, path != nullptr ? *path : std::string());
    if (!found) return fail(windows::error_text(ERROR_FILE_NOT_FOUND));
    return *found;
}

// The command line and the entries of the environment block end at a NUL, so one inside a value
// would cut it short and change what the child reads.
Result<void> check_request(const ProcessRequest& request) {
    for (const auto& arg : request.arguments) {
        if (arg.find('\0') != std::string::npos) return fail("An argument contains a NUL character");
    }
    for (const auto& [name, value] : request.environment.entries()) {
        if (name.find('\0') != std::string::npos || value.find('\0') != std::string::npos) {
            return fail("An environment variable contains a NUL character");
        }
        // "=" in a name would end it early and make the rest part of the value.
        if (name.empty() || name.find('=') != std::string::npos) {
            return fail("An environment variable has an invalid name");
        }
    }
    return {};
}

Result<UniqueHandle> open_null_device(bool write) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE handle = ::CreateFileW(L"NUL", write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return fail(windows::last_error_text());
    return UniqueHandle(handle);
}

// A pipe whose read end stays with us (never inherited) and whose write end the child inherits.
Result<std::pair<UniqueHandle, UniqueHandle>> make_output_pipe() {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &inheritable, 1 << 16)) return fail(windows::last_error_text());
    UniqueHandle reader(read_end);
    UniqueHandle writer(write_end);
    // CreatePipe gives both ends the same attributes, so inheritance is taken off the read end
    // afterwards. The wrappers already own both ends, so a failure here closes them.
    if (!::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0)) return fail(windows::last_error_text());
    return std::pair{std::move(reader), std::move(writer)};
}

// A copy of one of this process's standard handles that a child may inherit; null when it has none.
HANDLE inheritable_standard_handle(DWORD which) {
    HANDLE own = ::GetStdHandle(which);
    if (own == nullptr || own == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE copy = nullptr;
    // Duplicating gives an inheritable handle without changing the flag on the original. The
    // caller owns the copy and must close it.
    if (!::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &copy, 0, TRUE,
                           DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

// Owns both handles of a new child. The thread handle is what resumes a child that was created
// suspended.
struct Started {
    UniqueHandle process;
    UniqueHandle thread;
    DWORD id = 0;
};

// Creates the child with the three standard handles given (inherited; no other handle is) and the
// creation flags given. The caller holds the creation mutex.
Result<Started> create_child(const ProcessRequest& request, HANDLE in, HANDLE out, HANDLE err, DWORD flags) {
    if (auto checked = check_request(request); !checked) return std::unexpected(checked.error());
    auto program = resolve_program(request);
    if (!program) return std::unexpected(program.error());

    std::vector<std::wstring> arguments;
    arguments.reserve(request.arguments.size());
    for (const auto& argument : request.arguments) arguments.push_back(windows::widen(argument));
    std::wstring line = windows::command_line(windows::widen(request.program), arguments);
    std::wstring environment = windows::environment_block(request.environment);
    std::wstring folder;
    if (request.working_directory) folder = request.working_directory->native();

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = in;
    startup.StartupInfo.hStdOutput = out;
    startup.StartupInfo.hStdError = err;

    // Only the three standard handles are inherited, whatever else is inheritable in this process.
    HANDLE inherited[3];
    DWORD count = 0;
    for (HANDLE handle : {in, out, err}) {
        if (handle != nullptr && std::find(inherited, inherited + count, handle) == inherited + count) {
            inherited[count++] = handle;
        }
    }
    SIZE_T list_size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    std::vector<unsigned char> list_memory(list_size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
    bool have_list = count > 0 && ::InitializeProcThreadAttributeList(list, 1, 0, &list_size) &&
                     ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                 count * sizeof(HANDLE), nullptr, nullptr);
    if (have_list) {
        startup.lpAttributeList = list;
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }

    PROCESS_INFORMATION info{};
    const BOOL created = ::CreateProcessW(program->c_str(), line.data(), nullptr, nullptr, count > 0 ? TRUE : FALSE,
                                          flags | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                          folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &info);
    const DWORD error = ::GetLastError();
    if (have_list) ::DeleteProcThreadAttributeList(list);
    if (!created) return fail(windows::error_text(error));
    return Started{UniqueHandle(info.hProcess), UniqueHandle(info.hThread), info.dwProcessId};
}

// The runs of run_process and run_process_streaming still going, with whether each is a write and
// the job object that holds the program and everything it starts.
struct RunningRuns {
    // Guards everything here and also the map of finish_at_quit_threads.
    std::mutex mutex;
    std::condition_variable changed;
    struct Run {
        bool write = false;
        // Borrowed from run_draining, which removes the entry before its own handle to the job
        // closes.
        HANDLE job = nullptr;
    };
    // An id cannot be reused while its entry exists, because run_draining still holds the process
    // handle.
    std::map<DWORD, Run> runs_by_id;
    // Never reset: once it is set, run_draining refuses new runs.
    bool ending = false;

    [[nodiscard]] bool any(bool write) const {
        return std::ranges::any_of(runs_by_id, [write](const auto& entry) { return entry.second.write == write; });
    }
};

RunningRuns& running_runs() {
    static auto* runs = new RunningRuns();
    return *runs;
}

// Windows has no request to end that a program without a window must see (no SIGTERM): ending the
// reads ends their jobs, the program and whatever it started with it.
void end_reads(RunningRuns& runs) {
    // The caller holds the mutex. Entries stay in the map; each run's own thread removes its entry
    // once its pipes have ended.
    for (const auto& [id, run] : runs.runs_by_id) {
        if (!run.write && run.job != nullptr) ::TerminateJobObject(run.job, 1);
    }
}

constexpr std::size_t kChunk = 1 << 16;

// Reads a pipe to its end, handing each piece to `on_data`.
template <class OnData>
Result<void> read_to_end(HANDLE pipe, OnData&& on_data) {
    std::vector<char> buffer(kChunk);
    while (true) {
        DWORD got = 0;
        if (!::ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            const DWORD error = ::GetLastError();
            // A broken pipe means that the last write handle has closed, which is the normal end
            // of the output.
            if (error == ERROR_BROKEN_PIPE) return {};
            return fail(windows::error_text(error));
        }
        // A writer can send zero bytes, which completes a read without ending the pipe.
        if (got == 0) continue;
        // The view points into the reused buffer, so `on_data` must copy whatever it wants to
        // keep.
        on_data(std::string_view(buffer.data(), got));
    }
}

// A started program in its job, with the read ends of its two output pipes, recorded among the
// running runs.
struct Captured {
    UniqueHandle job;
    UniqueHandle process;
    DWORD id = 0;
    UniqueHandle out;
    UniqueHandle err;
};

Result<Captured> start_captured(const ProcessRequest& request) {
    auto out_pipe = make_output_pipe();
    if (!out_pipe) return std::unexpected(out_pipe.error());
    auto err_pipe = make_output_pipe();
    if (!err_pipe) return std::unexpected(err_pipe.error());
    auto null_in = open_null_device(false);
    if (!null_in) return std::unexpected(null_in.error());
    // Everything the program starts stays in its job, so ending the run at quit ends all of it.
    UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job) return fail(windows::last_error_text());

    RunningRuns& runs = running_runs();
    Result<Started> started = fail(std::string());
    {
        std::lock_guard lock(runs.mutex);
        if (runs.ending) return fail("The program is quitting");
        std::lock_guard creating(creation_mutex());
        // A console program whose output is captured gets no console window of its own.
        started = create_child(request, null_in->get(), out_pipe->second.get(), err_pipe->second.get(),
                               CREATE_SUSPENDED | CREATE_NO_WINDOW);
        if (started) {
            // Assigned while suspended, so the program cannot start anything outside the job first.
            (void)::AssignProcessToJobObject(job.get(), started->process.get());
            ::ResumeThread(started->thread.get());
            runs.runs_by_id[started->id] = {processes_finish_at_quit(), job.get()};
        }
        out_pipe->second.reset();
        err_pipe->second.reset();
    }
    null_in->reset();
    if (!started) return std::unexpected(started.error());
    started->thread.reset();
    return Captured{std::move(job), std::move(started->process), started->id, std::move(out_pipe->first),
                    std::move(err_pipe->first)};
}

// Waits for a recorded program to end and forgets it; its exit code.
Result<std::uint32_t> forget_when_ended(const Captured& run) {
    ::WaitForSingleObject(run.process.get(), INFINITE);
    DWORD code = 0;
    const BOOL have_code = ::GetExitCodeProcess(run.process.get(), &code);
    const DWORD code_error = ::GetLastError();
    RunningRuns& runs = running_runs();
    {
        std::lock_guard lock(runs.mutex);
        runs.runs_by_id.erase(run.id);
    }
    runs.changed.notify_all();
    if (!have_code) return fail(windows::error_text(code_error));
    return static_cast<std::uint32_t>(code);
}

template <class OnOut>
Result<std::uint32_t> run_draining(const ProcessRequest& request, OnOut&& on_out, std::string& err_bytes) {
    auto run = start_captured(request);
    if (!run) return std::unexpected(run.error());

    // Both pipes at once: standard error on a helper thread, standard output on this one (the
    // streaming sink runs on the caller's thread).
    Result<void> err_read;
    std::thread err_reader([&] {
        err_read = read_to_end(run->err.get(), [&](std::string_view data) { err_bytes.append(data); });
    });
    auto out_read = read_to_end(run->out.get(), on_out);
    if (!out_read) {
        // Nothing more is read from standard output: end the program so the other pipe ends too.
        ::TerminateJobObject(run->job.get(), 1);
    }
    err_reader.join();
    auto code = forget_when_ended(*run);
    if (!out_read) return std::unexpected(out_read.error());
    if (!err_read) return std::unexpected(err_read.error());
    return code;
}

// Standard output read when the caller asks; standard error read to its end on a helper thread,
// so the program never stalls on it.
class WindowsOutputStream final : public OutputStream {
public:
    explicit WindowsOutputStream(Captured run) : m_run(std::move(run)) {
        m_err_reader = std::thread([this] {
            m_err_read = read_to_end(m_run.err.get(), [this](std::string_view data) { m_err_bytes.append(data); });
        });
    }
    WindowsOutputStream(const WindowsOutputStream&) = delete;
    WindowsOutputStream& operator=(const WindowsOutputStream&) = delete;

    ~WindowsOutputStream() override {
        if (m_finished) return;
        ::TerminateJobObject(m_run.job.get(), 1);
        m_err_reader.join();
        (void)forget_when_ended(m_run);
    }

    Result<std::string_view> read() override {
        if (m_out_ended) return std::string_view();
        while (true) {
            DWORD got = 0;
            if (!::ReadFile(m_run.out.get(), m_buffer.data(), static_cast<DWORD>(m_buffer.size()), &got, nullptr)) {
                const DWORD error = ::GetLastError();
                if (error != ERROR_BROKEN_PIPE) return fail(windows::error_text(error));
                m_out_ended = true;
                return std::string_view();
            }
            if (got > 0) return std::string_view(m_buffer.data(), got);
        }
    }

    Result<StreamedProcessOutput> finish() override {
        if (m_finished) return fail("The program was already waited for");
        // Whatever output is left is not wanted.
        m_run.out.reset();
        m_err_reader.join();
        m_finished = true;
        auto code = forget_when_ended(m_run);
        if (!m_err_read) return std::unexpected(m_err_read.error());
        if (!code) return std::unexpected(code.error());
        return StreamedProcessOutput{*code, std::move(m_err_bytes)};
    }

    [[nodiscard]] std::uint32_t process_id() const override { return static_cast<std::uint32_t>(m_run.id); }

private:
    Captured m_run;
    std::vector<char> m_buffer = std::vector<char>(kChunk);
    std::string m_err_bytes;
    Result<void> m_err_read;
    std::thread m_err_reader;
    bool m_out_ended = false;
    bool m_finished = false;
};

struct ProcessTable {
    std::mutex mutex;
    // Owns the handles, which are closed in forget_process or when remember_process replaces one.
    std::map<int, HANDLE> handles;
};

ProcessTable& process_table() {
    static auto* table = new ProcessTable();
    return *table;
}

// Asks the program's windows to close (the nearest Windows has to a request to end).
BOOL CALLBACK close_window_of(HWND window, LPARAM id) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    // The message is only posted, so a hung window cannot block the caller. Returning TRUE goes on
    // to the next window, so each top-level window of the process is asked.
    if (owner == static_cast<DWORD>(id)) ::PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

}  // namespace

namespace windows {

SpawnedProcess remember_process(void* process_handle) {
    const int id = static_cast<int>(::GetProcessId(process_handle));
    auto& table = process_table();
    std::lock_guard lock(table.mutex);
    // An earlier handle under the same id is closed before it is replaced, so it does not leak.
    if (auto old = table.handles.find(id); old != table.handles.end()) ::CloseHandle(old->second);
    table.handles[id] = process_handle;
    return SpawnedProcess{id};
}

// The table keeps ownership: callers must not close the handle, nor use it after forget_process.
void* remembered_process(const SpawnedProcess& process) {
    auto& table = process_table();
    std::lock_guard lock(table.mutex);
    const auto found = table.handles.find(process.pid);
    return found == table.handles.end() ? nullptr : found->second;
}

void forget_process(const SpawnedProcess& process) {
    auto& table = process_table();
    std::lock_guard lock(table.mutex);
    if (auto found = table.handles.find(process.pid); found != table.handles.end()) {
        ::CloseHandle(found->second);
        table.handles.erase(found);
    }
}

}  // namespace windows

void end_running_processes(int grace_ms) {
    RunningRuns& runs = running_runs();
    std::unique_lock lock(runs.mutex);
    runs.ending = true;
    (void)grace_ms;
    end_reads(runs);
    // Waiting releases the mutex, which run_draining needs to remove its entry. Only writes are
    // waited for; they run on undisturbed, with no time limit here.
    runs.changed.wait(lock, [&runs] { return !runs.any(true); });
}

// Searches the folders of `path_value` in order and returns the first match. With
// `"C:\Tools";;bin`, the quotes come off the first entry, the empty second is skipped, and so is
// "bin" because it is relative.
std::optional<std::filesystem::path> find_on_path(const std::string& program, const std::string& path_value) {
    const std::filesystem::path name(std::u8string(program.begin(), program.end()));
    std::size_t start = 0;
    while (start < path_value.size()) {
        std::size_t end = path_value.find(';', start);
        // The last entry has no semicolon after it; `start` then moves past the end of the text
        // and stops the loop.
        if (end == std::string::npos) end = path_value.size();
        std::string dir = path_value.substr(start, end - start);
        start = end + 1;
        // An entry may be quoted; an empty one names nothing (the current folder is never searched).
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
        if (dir.empty()) continue;
        const std::filesystem::path folder(std::u8string(dir.begin(), dir.end()));
        if (!folder.is_absolute()) continue;
        const auto candidate = folder / name;
        if (has_program_extension(candidate) && is_program_file(candidate)) return candidate;
        // "tool" is tried as "tool.exe" and then "tool.com" in one folder before the next folder
        // is looked at. "tool.bat" has an extension already, so it is never found.
        if (!name.has_extension()) {
            for (const wchar_t* extension : {L".exe", L".com"}) {
                auto with_extension = candidate;
                with_extension += extension;
                if (is_program_file(with_extension)) return with_extension;
            }
        }
    }
    return std::nullopt;
}

// A non-zero exit code is not an error: it comes back in `status`, and the error is kept for runs
// that could not be started or read.
Result<ProcessOutput> run_process(const ProcessRequest& request) {
    ProcessOutput output;
    auto status = run_draining(
        request, [&](std::string_view data) { output.stdout_bytes.append(data); }, output.stderr_bytes);
    if (!status) return std::unexpected(status.error());
    output.status = *status;
    return output;
}

// The sink gets standard output as it arrives, in pieces of at most 65536 bytes; standard error is
// collected whole and returned at the end.
Result<StreamedProcessOutput> run_process_streaming(const ProcessRequest& request, const OutputSink& sink) {
    StreamedProcessOutput output;
    auto status = run_draining(request, sink, output.stderr_bytes);
    if (!status) return std::unexpected(status.error());
    output.status = *status;
    return output;
}

Result<std::unique_ptr<OutputStream>> start_output_stream(const ProcessRequest& request) {
    auto run = start_captured(request);
    if (!run) return std::unexpected(run.error());
    return std::unique_ptr<OutputStream>(std::make_unique<WindowsOutputStream>(std::move(*run)));
}

Result<SpawnedProcess> spawn_process(const ProcessRequest& request) {
    auto null_in = open_null_device(false);
    if (!null_in) return std::unexpected(null_in.error());
    auto null_out = open_null_device(true);
    if (!null_out) return std::unexpected(null_out.error());
    std::lock_guard creating(creation_mutex());
    auto started = create_child(request, null_in->get(), null_out->get(), null_out->get(), CREATE_NO_WINDOW);
    if (!started) return std::unexpected(started.error());
    return windows::remember_process(started->process.release());
}

Result<SpawnedProcess> spawn_process_inheriting(const ProcessRequest& request) {
    // Taken before the copies are made, since they are inheritable as soon as they exist. They
    // close on return, and the child keeps its own.
    std::lock_guard creating(creation_mutex());
    UniqueHandle in(inheritable_standard_handle(STD_INPUT_HANDLE));
    UniqueHandle out(inheritable_standard_handle(STD_OUTPUT_HANDLE));
    UniqueHandle err(inheritable_standard_handle(STD_ERROR_HANDLE));
    auto started = create_child(request, in.get(), out.get(), err.get(), 0);
    if (!started) return std::unexpected(started.error());
    return windows::remember_process(started->process.release());
}

// Gives an empty optional when the time runs out and the exit code when the program has ended. A
// negative timeout waits without limit, and 0 only checks.
Result<std::optional<std::uint32_t>> wait_process(const SpawnedProcess& process, int timeout_ms) {
    HANDLE handle = windows::remembered_process(process);
    if (handle == nullptr) return fail(windows::error_text(ERROR_INVALID_HANDLE));
    const DWORD waited = ::WaitForSingleObject(handle, timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
    if (waited == WAIT_TIMEOUT) return std::optional<std::uint32_t>();
    if (waited != WAIT_OBJECT_0) return fail(windows::last_error_text());
    DWORD code = 0;
    if (!::GetExitCodeProcess(handle, &code)) return fail(windows::last_error_text());
    // Forgotten only once the exit code is known, so a call that timed out can be repeated. After
    // a success, the same process gives an invalid handle error.
    windows::forget_process(process);
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(code));
}

void kill_process(const SpawnedProcess& process) {
    HANDLE handle = windows::remembered_process(process);
    if (handle == nullptr) return;
    ::TerminateProcess(handle, 1);
    ::WaitForSingleObject(handle, INFINITE);
    // TerminateProcess returns before the process is gone, so the wait above makes sure it has
    // ended before its handle is given up.
    windows::forget_process(process);
}

// A program without windows gets no request at all: it just has `grace_ms` to end by itself before
// it is killed.
void terminate_process(const SpawnedProcess& process, int grace_ms) {
    ::EnumWindows(close_window_of, static_cast<LPARAM>(process.pid));
    auto ended = wait_process(process, grace_ms);
    // When the wait saw the program end, it has already forgotten it, so only a timeout or a
    // failed wait leads to the kill.
    if (!ended || !ended->has_value()) kill_process(process);
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::GetCurrentProcessId()); }

}  // namespace tesk::platform

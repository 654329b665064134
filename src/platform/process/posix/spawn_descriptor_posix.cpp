#include "platform/process/spawn_descriptor.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/atomic_write.hpp"
#include "platform/files/unique_fd.hpp"

extern char** environ;

namespace tesk::platform {

Result<SpawnedProcess> spawn_from_descriptor(int folder_fd, int program_fd, const std::vector<std::string>& arguments) {
    // Everything the child needs is prepared here: between fork and exec only async-signal-safe
    // calls are allowed.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    UniqueFd null_device(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!null_device) return fail(os_error_text(errno));
    // The child reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return fail(os_error_text(errno));
    UniqueFd report_read(report[0]);
    UniqueFd report_write(report[1]);

    const pid_t pid = ::fork();
    if (pid < 0) return fail(os_error_text(errno));
    if (pid == 0) {
        int code = 0;
        if (::dup2(null_device.get(), STDIN_FILENO) < 0 || ::dup2(null_device.get(), STDOUT_FILENO) < 0 ||
            ::dup2(null_device.get(), STDERR_FILENO) < 0 || ::fchdir(folder_fd) != 0) {
            code = errno;
        } else {
            // No descriptor of ours outlives the exec, whether or not its owner marked it.
            ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
            ::syscall(SYS_execveat, program_fd, "", argv.data(), environ, AT_EMPTY_PATH);
            code = errno;
        }
        (void)!::write(report_write.get(), &code, sizeof code);
        ::_exit(127);
    }
    report_write.reset();
    int child_error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report_read.get(), &child_error, sizeof child_error);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof child_error)) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return fail(os_error_text(child_error));
    }
    return SpawnedProcess{pid};
}

}  // namespace tesk::platform

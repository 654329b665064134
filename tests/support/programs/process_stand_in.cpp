// A small Windows program that the OS layer's tests start: it shows what it received (arguments,
// environment, working folder), exits with a chosen code, floods both output pipes, sets a named
// event or tries a file lock, so that the tests see the other side of each call.
//   args                     each argument as "<length>:<text>" on a line of its own (UTF-8)
//   env NAME                 the variable's value, or "<unset>"
//   cwd                      the working folder
//   exit N                   exits with code N
//   flood OUT ERR            ERR bytes to standard error, then OUT bytes to standard output
//   set-event NAME           opens the named event and sets it (exit 0, else 1)
//   lock PATH                tries the exclusive lock (exit 0 when taken, 3 when refused)
//   sleep MS                 sleeps, then exits 0
// Started with the installer's switches ("/VERYSILENT" first) it plays the installer: it sets the
// restart event of the process named by "/TESKPID=" and exits 0, or exits 5 with
// "/TESKTARGET=reject".

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/events/named_event.hpp"
#include "platform/files/file_lock.hpp"
#include "platform/windows/wide_text.hpp"

namespace {

using tesk::platform::windows::narrow;

void write_out(HANDLE stream, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        if (!::WriteFile(stream, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr)) return;
        done += written;
    }
}

void flood(HANDLE stream, std::size_t count, char fill) {
    const std::string block(64 * 1024, fill);
    while (count > 0) {
        const std::size_t piece = count < block.size() ? count : block.size();
        write_out(stream, block.substr(0, piece));
        count -= piece;
    }
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(narrow(wide[i]));
    ::LocalFree(wide);
    if (args.empty()) return 2;
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    const std::string& command = args[0];

    if (command == "/VERYSILENT") {
        std::string pid;
        bool reject = false;
        for (const auto& arg : args) {
            if (arg.starts_with("/TESKPID=")) pid = arg.substr(9);
            if (arg == "/TESKTARGET=reject") reject = true;
        }
        if (reject) return 5;
        return tesk::platform::set_named_event("Local\\TeskRestart-" + pid) ? 0 : 1;
    }

    if (command == "args") {
        std::string text;
        for (std::size_t i = 1; i < args.size(); ++i) text += std::to_string(args[i].size()) + ":" + args[i] + "\n";
        write_out(out, text);
        return 0;
    }
    if (command == "env" && args.size() == 2) {
        const std::wstring name = tesk::platform::windows::widen(args[1]);
        wchar_t buffer[32768];
        const DWORD length = ::GetEnvironmentVariableW(name.c_str(), buffer, 32768);
        write_out(out, length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND ? "<unset>"
                                                                                  : narrow(std::wstring(buffer, length)));
        return 0;
    }
    if (command == "cwd") {
        wchar_t buffer[32768];
        const DWORD length = ::GetCurrentDirectoryW(32768, buffer);
        write_out(out, narrow(std::wstring(buffer, length)));
        return 0;
    }
    if (command == "exit" && args.size() == 2) return static_cast<int>(std::stoul(args[1]));
    if (command == "flood" && args.size() == 3) {
        flood(err, std::stoull(args[2]), 'e');
        flood(out, std::stoull(args[1]), 'o');
        return 0;
    }
    if (command == "set-event" && args.size() == 2) return tesk::platform::set_named_event(args[1]) ? 0 : 1;
    if (command == "lock" && args.size() == 2) {
        const std::u8string path(args[1].begin(), args[1].end());
        return tesk::platform::FileLock::try_lock(std::filesystem::path(path)) ? 0 : 3;
    }
    if (command == "sleep" && args.size() == 2) {
        ::Sleep(static_cast<DWORD>(std::stoul(args[1])));
        return 0;
    }
    return 2;
}

// A stand-in for the release installer, served as the artifact in tests. It writes what it was
// started with to the file named by TESK_FAKE_INSTALLER_RECORD (one line each: "ran", the working
// folder, then every argument), then does what TESK_FAKE_INSTALLER asks:
//   ready   set the restart event named by /TESKPID= and exit 0
//   reject  exit 1
//   hang    keep running without setting the event, for at most 5 s
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "platform/events/named_event.hpp"

int main(int argc, char** argv) {
    const char* record = std::getenv("TESK_FAKE_INSTALLER_RECORD");
    if (record != nullptr) {
        std::ofstream out(record);
        char cwd[4096] = {};
        out << "ran\n" << (::getcwd(cwd, sizeof cwd) ? cwd : "") << "\n";
        for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
    }
    const char* mode_value = std::getenv("TESK_FAKE_INSTALLER");
    const std::string_view mode = mode_value ? mode_value : "ready";
    if (mode == "reject") return 1;
    if (mode == "hang") {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.rfind("/TESKPID=", 0) == 0) {
            const std::string name = "Local\\TeskRestart-" + std::string(argument.substr(9));
            return tesk::platform::set_named_event(name) ? 0 : 3;
        }
    }
    return 2;
}

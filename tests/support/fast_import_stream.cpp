#include "support/fast_import_stream.hpp"

#include <fstream>
#include <stdexcept>

#include "platform/process/process.hpp"
#include "support/temp_dir.hpp"

namespace tesk::testing {

void import_fast_import_stream(const std::filesystem::path& root, const std::string& stream) {
    TempDir dir("stream");
    const std::filesystem::path file = dir.path() / "stream.fi";
    std::ofstream(file, std::ios::binary) << stream;
    // fast-import reads only standard input, which the process runner keeps on the null device; a
    // fixed shell line feeds the file (its path is an argument, never part of the script).
    platform::ProcessRequest request;
    request.program = "sh";
    request.arguments = {"-c", "exec git fast-import --quiet < \"$1\"", "sh", file.string()};
    request.environment = platform::Environment::inherit();
    request.working_directory = root;
    const auto imported = platform::run_process(request);
    if (!imported || imported->status != 0) {
        throw std::runtime_error("git fast-import failed: " + (imported ? imported->stderr_bytes : imported.error()));
    }
}

}  // namespace tesk::testing

#pragma once
// A folder of one input's own for the files it makes, removed when the input is done, so that a
// run leaves nothing behind and no input sees another's files. It is in memory when the system has
// such a folder, since the code under test flushes what it writes.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/check.hpp"

namespace tesk::fuzz {

class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view prefix) {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string name = (base / (std::string(prefix) + "XXXXXX")).string();
        FUZZ_CHECK(::mkdtemp(name.data()) != nullptr);
        m_path = name;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace tesk::fuzz

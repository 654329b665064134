#pragma once
// Reading a small file whole, but never more than a limit, and only when it is a regular file.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

#include "domain/result.hpp"

namespace tesk::platform {

struct BoundedRead {
    enum class Kind { kMissing, kNotRegular, kRead };
    Kind kind = Kind::kMissing;
    // At most the limit's bytes from the start of the file (kRead only).
    std::string bytes;
};

// kMissing when the file or a folder of its path does not exist; kNotRegular for anything but a
// regular file, told apart before a byte is read (opening never waits: a FIFO is not opened for
// reading until a writer comes). The error is the system's text.
Result<BoundedRead> read_file_bounded(const std::filesystem::path& path, std::size_t limit);

// A C stream for reading the file in binary, or null; the caller closes it. (Windows needs the
// wide-character open for names outside the legacy code page.)
std::FILE* open_for_reading(const std::filesystem::path& path);

}  // namespace tesk::platform

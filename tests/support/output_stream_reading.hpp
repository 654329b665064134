#pragma once
// Reading an output stream of the process runner to its end, as the tests of both systems do.

#include <string>

#include "domain/result.hpp"
#include "platform/process/process.hpp"

namespace tesk::testing {

// Every byte of standard output, or the error of the first read that failed.
inline Result<std::string> read_stream_to_end(platform::OutputStream& stream) {
    std::string out;
    while (true) {
        auto bytes = stream.read();
        if (!bytes) return fail(std::move(bytes.error()));
        if (bytes->empty()) return out;
        out.append(*bytes);
    }
}

}  // namespace tesk::testing

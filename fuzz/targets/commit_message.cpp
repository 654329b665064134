// The full message of a commit as `show -s --format=%B` prints it: the bytes decoded with
// replacement and every trailing CR and LF removed, which a plain decode and trim give the same
// way. The message is valid UTF-8 that ends in neither, and printed again with any line ends after
// it, it reads back as itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "infrastructure/git_cli/git_runner.hpp"
#include "support/check.hpp"
#include "support/plain_text.hpp"

namespace {

namespace git = tesk::infrastructure::git_cli;

std::string message_of(std::string bytes) {
    git::GitOutput output;
    output.stdout_bytes = std::move(bytes);
    return git::git_stdout_text(output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string message = message_of(bytes);

    std::string expected = tesk::fuzz::plain_lossy(bytes);
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
    FUZZ_CHECK(message == expected);
    FUZZ_CHECK(tesk::fuzz::plain_valid(message));
    FUZZ_CHECK(message.empty() || (message.back() != '\n' && message.back() != '\r'));

    // git ends the message with one LF, or with CR LF where the message itself had them.
    const std::string line_ends = bytes.size() % 2 == 0 ? "\n" : "\r\n\n";
    FUZZ_CHECK(message_of(message + line_ends) == message);
    FUZZ_CHECK(message_of(message) == message);
    return 0;
}

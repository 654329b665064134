// What the snapshot reads about an operation in progress: the `rev-parse --git-path` lines, one per
// marker (too few is an error, extra ones are ignored), and the first word of the sequencer's todo
// file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/git_cli/operation_markers.hpp"
#include "support/check.hpp"
#include "support/plain_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace git = tesk::infrastructure::git_cli;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const auto lines = tesk::fuzz::plain_lines(bytes);
    const auto paths = git::parse_marker_paths(bytes);
    if (lines.size() < git::kOperationMarkers.size()) {
        FUZZ_CHECK(!paths && paths.error() == "Missing Git state path");
    } else {
        FUZZ_CHECK(paths && *paths == std::vector<std::string>(lines.begin(), lines.begin() + 7));
    }

    std::string_view expected = "index";
    if (tesk::fuzz::plain_valid(bytes)) {
        const auto words = tesk::fuzz::plain_words(bytes);
        if (!words.empty() && words[0] == "revert") expected = "revert";
        if (!words.empty() && words[0] == "pick") expected = "cherry-pick";
    }
    FUZZ_CHECK(git::sequencer_kind(bytes) == expected);
    return 0;
}

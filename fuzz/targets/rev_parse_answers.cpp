// The one `rev-parse` run of the snapshot (the root, a path per operation marker, then HEAD unless
// the branch is unborn): taken only in the plain form, which a plain split decides the same way,
// and what is taken prints back to the very bytes it came from. The input is one byte whose value
// modulo 3 is git's exit status, then git's output.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/git_cli/operation_markers.hpp"
#include "infrastructure/git_cli/rev_parse_answers.hpp"
#include "support/check.hpp"
#include "support/plain_text.hpp"

namespace {

namespace git = tesk::infrastructure::git_cli;

std::optional<git::RevParseAnswers> plain_answers(std::string_view bytes, std::uint32_t status) {
    if (status > 1 || bytes.empty() || bytes.back() != '\n') return std::nullopt;
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == '\r') return std::nullopt;
        if (bytes[i] == '\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(bytes[i]);
        }
    }
    const std::size_t markers = git::kOperationMarkers.size();
    if (lines.size() != (status == 0 ? markers + 2 : markers + 1) || lines[0].empty()) return std::nullopt;
    git::RevParseAnswers answers;
    answers.root = lines[0];
    for (std::size_t i = 1; i <= markers; ++i) answers.marker_paths.push_back(lines[i]);
    if (status == 0) {
        if (!tesk::fuzz::plain_full_hash(lines.back())) return std::nullopt;
        answers.head = lines.back();
    }
    return answers;
}

bool same(const git::RevParseAnswers& a, const git::RevParseAnswers& b) {
    return a.root == b.root && a.marker_paths == b.marker_paths && a.head == b.head;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint32_t status = data[0] % 3;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const auto got = git::parse_rev_parse_answers(bytes, status);
    const auto expected = plain_answers(bytes, status);
    FUZZ_CHECK(got.has_value() == expected.has_value());
    if (!got) return 0;
    FUZZ_CHECK(same(*got, *expected));
    // Unborn exactly when git said so, and every marker has its path.
    FUZZ_CHECK(got->head.has_value() == (status == 0));
    FUZZ_CHECK(got->marker_paths.size() == git::kOperationMarkers.size());

    std::string printed = got->root + "\n";
    for (const auto& path : got->marker_paths) printed += path + "\n";
    if (got->head) printed += *got->head + "\n";
    FUZZ_CHECK(printed == bytes);
    return 0;
}

// `git ls-files --unmerged -z`: NUL-ended records "<mode> <object> <stage>\t<path>"; each conflicted
// path once, in index order; a record without a TAB is an error.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/git_cli/index_entries.hpp"
#include "support/check.hpp"
#include "support/plain_text.hpp"

namespace {

// Holds either the paths or an error text; equality compares both, so the error wording must match
// exactly.
struct Outcome {
    std::vector<std::string> paths;
    std::string error;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome plain_parse(std::string_view bytes) {
    Outcome out;
    for (const auto& record : tesk::fuzz::plain_split(bytes, '\0')) {
        if (record.empty()) continue;
        const std::size_t tab = record.find('\t');
        // Paths gathered so far are dropped, so one bad record after good ones leaves just the
        // error.
        if (tab == std::string::npos) return {{}, "Invalid Git index entry"};
        // Cutting at the first TAB leaves later ones in the path. Decoding comes before the
        // comparison, so neighbouring names that differ only in invalid bytes can merge into one.
        const std::string path = tesk::fuzz::plain_lossy(record.substr(tab + 1));
        // Looks at the previous path alone: a, a, b gives a, b, but a, b, a keeps all three.
        if (out.paths.empty() || out.paths.back() != path) out.paths.push_back(path);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Outcome got;
    if (auto parsed = tesk::infrastructure::git_cli::parse_unmerged_paths(bytes)) {
        got.paths = std::move(*parsed);
    } else {
        got.error = parsed.error();
    }
    FUZZ_CHECK(got == plain_parse(bytes));
    for (std::size_t i = 1; i < got.paths.size(); ++i) FUZZ_CHECK(got.paths[i] != got.paths[i - 1]);
    return 0;
}

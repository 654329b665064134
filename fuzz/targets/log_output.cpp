// `git log -z` output with six fields per commit: the whole parse equals a plain parse written from
// the format's rules, the same bytes fed in chunks cut anywhere give the same result, an id-prefix
// window equals filtering the whole result, and a page is cut to its limit with the right flag.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/git_cli/history_reader.hpp"
#include "infrastructure/git_cli/log_record_parser.hpp"
#include "support/check.hpp"
#include "support/cuts.hpp"
#include "support/plain_text.hpp"

namespace {

using tesk::domain::Commit;
using tesk::infrastructure::git_cli::HashPrefixWindow;
using tesk::infrastructure::git_cli::LogOutputParser;
namespace git = tesk::infrastructure::git_cli;
namespace plain = tesk::fuzz;

struct Outcome {
    std::vector<Commit> commits;
    std::optional<std::string> error;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome outcome_of(tesk::Result<std::vector<Commit>> result) {
    if (!result) return {{}, result.error()};
    return {std::move(*result), std::nullopt};
}

// The rules of the output, one after the other, without any of the parser's shortcuts.
Outcome plain_parse(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (bytes.back() != '\0') return {{}, "Incomplete Git log record"};
    const auto pieces = plain::plain_split(bytes.substr(0, bytes.size() - 1), '\0');
    if (pieces.size() % 6 != 0) return {{}, "Invalid Git log record field count"};
    Outcome out;
    for (std::size_t r = 0; r < pieces.size(); r += 6) {
        Commit commit;
        commit.id = plain::plain_lossy(pieces[r]);
        if (!plain::plain_full_hash(commit.id)) return {{}, "Invalid Git commit hash"};
        for (const auto& word : plain::plain_words(plain::plain_lossy(pieces[r + 1]))) {
            if (!plain::plain_full_hash(word)) return {{}, "Invalid Git parent hash"};
            commit.parents.push_back(word);
        }
        commit.author_name = plain::plain_lossy(pieces[r + 2]);
        commit.author_email = plain::plain_lossy(pieces[r + 3]);
        // git prints the placeholder itself for a date it cannot read: no date.
        if (pieces[r + 4] != "%aI") commit.author_date = plain::plain_lossy(pieces[r + 4]);
        commit.subject = plain::plain_lossy(pieces[r + 5]);
        out.commits.push_back(std::move(commit));
    }
    return out;
}

Outcome streamed(const std::vector<std::string_view>& chunks, const std::optional<HashPrefixWindow>& window) {
    LogOutputParser parser(window);
    for (const auto chunk : chunks) parser.feed(chunk);
    return outcome_of(parser.finish());
}

std::vector<Commit> plain_window(const std::vector<Commit>& commits, const HashPrefixWindow& window) {
    std::vector<Commit> kept;
    std::uint64_t skipped = 0;
    for (const auto& commit : commits) {
        if (!commit.id.starts_with(window.prefix)) continue;
        if (skipped < window.skip) {
            ++skipped;
            continue;
        }
        if (kept.size() < window.take) kept.push_back(commit);
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Outcome whole = outcome_of(git::parse_log_output(bytes));
    const Outcome expected = plain_parse(bytes);
    FUZZ_CHECK(whole == expected);

    // The same bytes as chunks: every single cut for short outputs, then random cuts.
    plain::InputRandom random(bytes);
    for (const std::size_t cut : plain::cut_positions(bytes.size(), 16)) {
        FUZZ_CHECK(streamed({bytes.substr(0, cut), bytes.substr(cut)}, std::nullopt) == whole);
    }
    if (bytes.size() <= 256) {
        std::vector<std::string_view> single;
        for (std::size_t i = 0; i < bytes.size(); ++i) single.push_back(bytes.substr(i, 1));
        FUZZ_CHECK(streamed(single, std::nullopt) == whole);
    }
    for (int round = 0; round < 2; ++round) {
        FUZZ_CHECK(streamed(plain::random_chunks(bytes, random), std::nullopt) == whole);
    }

    // An id-prefix window: a prefix taken from one of the ids (or none, or one that matches
    // nothing), a skip and a take.
    std::string prefix;
    if (!whole.commits.empty()) {
        const auto& id = whole.commits[random.below(whole.commits.size())].id;
        prefix = id.substr(0, random.below(4));
    }
    if (random.below(8) == 0) prefix = "g";
    const HashPrefixWindow window{prefix, random.below(3), random.below(4)};
    const Outcome windowed = streamed(plain::random_chunks(bytes, random), window);
    if (whole.error) {
        FUZZ_CHECK(windowed == whole);
    } else {
        FUZZ_CHECK(!windowed.error);
        FUZZ_CHECK(windowed.commits == plain_window(whole.commits, window));
        FUZZ_CHECK(git::filter_commits_by_hash_prefix(whole.commits, window.prefix, window.skip, window.take) ==
                   windowed.commits);
        FUZZ_CHECK(outcome_of(git::parse_log_output(bytes, window)) == windowed);
    }

    // A page of the output: at most `limit` commits, has-more exactly when more were there.
    const std::uint64_t limit = random.below(whole.commits.size() + 2);
    const auto page = git::history_page_from_log(bytes, std::nullopt, 0, limit);
    FUZZ_CHECK(page.has_value() == !whole.error);
    if (page) {
        const std::size_t kept = whole.commits.size() < limit ? whole.commits.size() : limit;
        FUZZ_CHECK(page->commits.size() == kept);
        FUZZ_CHECK(page->has_more == (whole.commits.size() > limit));
        FUZZ_CHECK(std::equal(page->commits.begin(), page->commits.end(), whole.commits.begin()));
    }
    return 0;
}

#pragma once
// Parsing of `git log -z` output whose format prints six NUL-separated fields per commit:
// %H, %P, %an, %ae, %aI and %s.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "domain/history/commit.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

inline constexpr std::size_t kLogFieldCount = 6;
using LogFields = std::array<std::string_view, kLogFieldCount>;

// Hash, parents, author name, author e-mail, author date and subject, as raw bytes, to a Commit
// whose texts are decoded as UTF-8 with replacement.
Result<domain::Commit> parse_commit_record(const LogFields& fields);

// The part of an id-prefix search that makes one page: of the commits whose id begins with
// `prefix` (compared byte for byte), drop the first `skip` and keep at most `take`.
struct HashPrefixWindow {
    std::string_view prefix;
    std::uint64_t skip = 0;
    std::uint64_t take = 0;
};

// Counts commits through a HashPrefixWindow, one id at a time.
class HashPrefixCounter {
public:
    explicit HashPrefixCounter(const HashPrefixWindow& window) : m_window(window) {}
    // Whether the commit with this id belongs to the page.
    bool admit(std::string_view id);

private:
    HashPrefixWindow m_window;
    std::uint64_t m_skipped = 0;
    std::uint64_t m_taken = 0;
};

std::vector<domain::Commit> filter_commits_by_hash_prefix(std::vector<domain::Commit> commits,
                                                          std::string_view prefix, std::uint64_t skip,
                                                          std::uint64_t take);

// The whole output of one log run. Every record is checked, in order, and the first bad one is the
// error. With a window, only the records it admits become Commit values, so an id-prefix search
// over a long walk holds little more than git's output itself.
Result<std::vector<domain::Commit>> parse_log_output(std::string_view bytes,
                                                     const std::optional<HashPrefixWindow>& window = std::nullopt);

}  // namespace tesk::infrastructure::git_cli

#pragma once
// Parsing of `git log -z` output whose format prints six NUL-separated fields per commit:
// %H, %P, %an, %ae, %aI and %s.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// The output of one log run, fed in chunks as it arrives and cut anywhere (inside a field, at a NUL,
// inside a multi-byte character): records are checked and built as soon as they are complete, and
// only the unfinished record after the last complete one is kept between chunks. The result equals
// parse_log_output of all the chunks joined. The window's prefix must outlive the parser.
class LogOutputParser {
public:
    explicit LogOutputParser(const std::optional<HashPrefixWindow>& window = std::nullopt);
    void feed(std::string_view chunk);
    // The commits built so far, handed over; finish gives only those built after. For an output
    // read a page at a time.
    std::vector<domain::Commit> take_commits() { return std::exchange(m_commits, {}); }
    // The error of the first bad record met so far.
    [[nodiscard]] const std::optional<std::string>& record_error() const { return m_error; }
    // The commits, or the error of the output as a whole: a missing final NUL and a field count
    // that is not a multiple of six come before any record's own error.
    Result<std::vector<domain::Commit>> finish();

private:
    // Checks and keeps the records of `bytes`, which holds whole records only; false on the first
    // bad one, whose error is kept.
    bool take_records(std::string_view bytes, std::size_t records);

    std::optional<HashPrefixCounter> m_counter;
    std::vector<domain::Commit> m_commits;
    std::string m_tail;          // the record begun but not yet ended by its sixth NUL
    std::size_t m_tail_nul = 0;  // NULs in m_tail, below six
    std::uint64_t m_nul = 0;     // NULs of the whole output so far
    bool m_any = false;
    char m_last = '\0';
    std::optional<std::string> m_error;
};

// The whole output of one log run. Every record is checked, in order, and the first bad one is the
// error. With a window, only the records it admits become Commit values, so an id-prefix search
// over a long walk holds little more than git's output itself.
Result<std::vector<domain::Commit>> parse_log_output(std::string_view bytes,
                                                     const std::optional<HashPrefixWindow>& window = std::nullopt);

}  // namespace tesk::infrastructure::git_cli

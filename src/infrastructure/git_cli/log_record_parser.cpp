#include "infrastructure/git_cli/log_record_parser.hpp"

#include <cstdint>
#include <cstring>

#include "domain/history/commit_hash.hpp"
#include "domain/text/utf8.hpp"
#include "domain/text/whitespace.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

namespace text = domain::text;

constexpr const char* kBadHash = "Invalid Git commit hash";
constexpr const char* kBadParent = "Invalid Git parent hash";

bool is_ascii(std::string_view bytes) {
    std::uint8_t any = 0;
    for (const char c : bytes) any |= static_cast<std::uint8_t>(c);
    return any < 0x80;
}

// Unicode white space within ASCII: TAB, LF, VT, FF, CR and the blank.
bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Calls `piece` for every run of non-white space in an ASCII text; stops at the first false.
template <class Piece>
bool for_each_ascii_word(std::string_view s, Piece&& piece) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        while (pos < s.size() && is_ascii_space(s[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < s.size() && !is_ascii_space(s[pos])) ++pos;
        if (pos > start && !piece(s.substr(start, pos - start))) return false;
    }
    return true;
}

// Git prints the parents as ASCII ids separated by blanks; anything else takes the slow road of
// decoding first, so the result is the same as splitting the decoded text.
bool parents_valid(std::string_view raw) {
    if (is_ascii(raw)) return for_each_ascii_word(raw, domain::is_full_commit_hash);
    const std::string decoded = text::decode_utf8_lossy(raw);
    for (const auto word : text::split_unicode_whitespace(decoded)) {
        if (!domain::is_full_commit_hash(word)) return false;
    }
    return true;
}

Result<void> check_record(const LogFields& fields) {
    // An id with any byte outside ASCII hexadecimal digits stays invalid after decoding, so the
    // raw bytes decide.
    if (!domain::is_full_commit_hash(fields[0])) return fail(kBadHash);
    if (!parents_valid(fields[1])) return fail(kBadParent);
    return {};
}

std::vector<std::string> build_parents(std::string_view raw) {
    std::vector<std::string> parents;
    if (raw.empty()) return parents;
    if (is_ascii(raw)) {
        // One id is 40 or 64 digits and a blank.
        parents.reserve(raw.size() / 41 + 1);
        for_each_ascii_word(raw, [&](std::string_view word) {
            parents.emplace_back(word);
            return true;
        });
        return parents;
    }
    const std::string decoded = text::decode_utf8_lossy(raw);
    for (const auto word : text::split_unicode_whitespace(decoded)) parents.emplace_back(word);
    return parents;
}

// Only called on a checked record.
domain::Commit build_commit(const LogFields& fields) {
    return domain::Commit{
        .id = std::string(fields[0]),
        .parents = build_parents(fields[1]),
        .author_name = text::decode_utf8_lossy(fields[2]),
        .author_email = text::decode_utf8_lossy(fields[3]),
        .author_date = text::decode_utf8_lossy(fields[4]),
        .subject = text::decode_utf8_lossy(fields[5]),
    };
}

std::size_t count_nul(std::string_view bytes) {
    std::size_t count = 0;
    const char* at = bytes.data();
    const char* const end = bytes.data() + bytes.size();
    while (at < end) {
        const void* found = std::memchr(at, '\0', static_cast<std::size_t>(end - at));
        if (found == nullptr) break;
        ++count;
        at = static_cast<const char*>(found) + 1;
    }
    return count;
}

}  // namespace

Result<domain::Commit> parse_commit_record(const LogFields& fields) {
    if (auto checked = check_record(fields); !checked) return fail(checked.error());
    return build_commit(fields);
}

bool HashPrefixCounter::admit(std::string_view id) {
    if (!id.starts_with(m_window.prefix)) return false;
    if (m_skipped < m_window.skip) {
        ++m_skipped;
        return false;
    }
    if (m_taken >= m_window.take) return false;
    ++m_taken;
    return true;
}

std::vector<domain::Commit> filter_commits_by_hash_prefix(std::vector<domain::Commit> commits,
                                                          std::string_view prefix, std::uint64_t skip,
                                                          std::uint64_t take) {
    HashPrefixCounter counter({prefix, skip, take});
    std::vector<domain::Commit> kept;
    for (auto& commit : commits) {
        if (counter.admit(commit.id)) kept.push_back(std::move(commit));
    }
    return kept;
}

Result<std::vector<domain::Commit>> parse_log_output(std::string_view bytes,
                                                     const std::optional<HashPrefixWindow>& window) {
    std::vector<domain::Commit> commits;
    if (bytes.empty()) return commits;
    if (bytes.back() != '\0') return fail("Incomplete Git log record");
    // Every field, the last one included, ends with a NUL.
    const std::size_t fields = count_nul(bytes);
    if (fields % kLogFieldCount != 0) return fail("Invalid Git log record field count");
    const std::size_t records = fields / kLogFieldCount;

    std::optional<HashPrefixCounter> counter;
    if (window) {
        counter.emplace(*window);
    } else {
        commits.reserve(records);
    }
    std::size_t pos = 0;
    LogFields record;
    for (std::size_t r = 0; r < records; ++r) {
        for (auto& field : record) {
            const std::size_t end = bytes.find('\0', pos);
            field = bytes.substr(pos, end - pos);
            pos = end + 1;
        }
        if (auto checked = check_record(record); !checked) return fail(checked.error());
        if (!counter || counter->admit(record[0])) commits.push_back(build_commit(record));
    }
    return commits;
}

}  // namespace tesk::infrastructure::git_cli

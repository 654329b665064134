#include "infrastructure/git_cli/log_record_parser.hpp"

#include <algorithm>
#include <array>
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

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;

// The top bit of every zero byte of the word: adding 0x7F to a byte's low seven bits carries into
// its top bit unless they are all zero, and a zero byte has no top bit of its own.
constexpr std::uint64_t zero_byte_marks(std::uint64_t word) { return ~(((word & kLow7) + kLow7) | word | kLow7); }

std::uint64_t load_word(const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, 8);
    return word;
}

// One field of the output: its bytes up to the next NUL, and whether they are all ASCII.
struct RawField {
    std::string_view bytes;
    bool ascii = true;
};

// Finds the NUL that ends the field at `pos` and notes any byte above 0x7F on the way, eight bytes
// at a time (little-endian: the first zero byte is the lowest mark). There is a NUL after every
// field, the last byte of the output included.
RawField next_field(std::string_view bytes, std::size_t& pos) {
    const std::size_t start = pos;
    std::uint64_t high = 0;
    std::size_t at = pos;
    while (at + 8 <= bytes.size()) {
        const std::uint64_t word = load_word(bytes.data() + at);
        const std::uint64_t zeros = zero_byte_marks(word);
        if (zeros != 0) {
            const int zero_index = __builtin_ctzll(zeros) / 8;
            const std::uint64_t before = zero_index == 0 ? 0 : (~0ull >> (64 - 8 * zero_index));
            high |= word & before;
            pos = at + static_cast<std::size_t>(zero_index) + 1;
            return {bytes.substr(start, at + static_cast<std::size_t>(zero_index) - start), (high & kHigh) == 0};
        }
        high |= word;
        at += 8;
    }
    while (bytes[at] != '\0') high |= static_cast<std::uint8_t>(bytes[at++]);
    pos = at + 1;
    return {bytes.substr(start, at - start), (high & kHigh) == 0};
}

// A field as UTF-8 text: copied as it is when it is valid, decoded with replacement otherwise.
std::string decode_field(const RawField& field) {
    if (field.ascii || text::is_valid_utf8(field.bytes)) return std::string(field.bytes);
    return text::decode_utf8_lossy(field.bytes);
}

// Whether all eight bytes are ASCII hexadecimal digits, for all of them at once: adding
// 0x80 - n to a byte below 0x80 sets its top bit exactly when the byte is at least n, and never
// carries into the next byte.
constexpr bool all_hex_digits(std::uint64_t word) {
    constexpr auto at_least = [](std::uint64_t w, std::uint64_t n) { return w + (0x80 - n) * 0x0101010101010101ull; };
    const std::uint64_t lower = word | 0x2020202020202020ull;  // 'A'-'F' become 'a'-'f'
    const std::uint64_t digit = at_least(word, '0') & ~at_least(word, '9' + 1);
    const std::uint64_t letter = at_least(lower, 'a') & ~at_least(lower, 'f' + 1);
    return (word & kHigh) == 0 && ((digit | letter) & kHigh) == kHigh;
}

// The same test as is_full_commit_hash, eight digits at a time, for the ids of every record.
bool is_full_hash(std::string_view s) {
    if (s.size() != 40 && s.size() != 64) return false;
    for (std::size_t i = 0; i < s.size(); i += 8) {
        if (!all_hex_digits(load_word(s.data() + i))) return false;
    }
    return true;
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
bool parents_valid(const RawField& field) {
    if (field.ascii) {
        // The common cases, one parent or none, need no splitting.
        if (is_full_hash(field.bytes) || field.bytes.empty()) return true;
        return for_each_ascii_word(field.bytes, is_full_hash);
    }
    const std::string decoded = text::decode_utf8_lossy(field.bytes);
    for (const auto word : text::split_unicode_whitespace(decoded)) {
        if (!domain::is_full_commit_hash(word)) return false;
    }
    return true;
}

using RawRecord = std::array<RawField, kLogFieldCount>;

Result<void> check_record(const RawRecord& record) {
    // An id with any byte outside ASCII hexadecimal digits stays invalid after decoding, so the
    // raw bytes decide.
    if (!is_full_hash(record[0].bytes)) return fail(kBadHash);
    if (!parents_valid(record[1])) return fail(kBadParent);
    return {};
}

std::vector<std::string> build_parents(const RawField& field) {
    std::vector<std::string> parents;
    if (field.bytes.empty()) return parents;
    if (field.ascii) {
        if (is_full_hash(field.bytes)) {
            parents.emplace_back(field.bytes);
            return parents;
        }
        // One id is 40 or 64 digits and a blank.
        parents.reserve(field.bytes.size() / 41 + 1);
        for_each_ascii_word(field.bytes, [&](std::string_view word) {
            parents.emplace_back(word);
            return true;
        });
        return parents;
    }
    const std::string decoded = text::decode_utf8_lossy(field.bytes);
    for (const auto word : text::split_unicode_whitespace(decoded)) parents.emplace_back(word);
    return parents;
}

// Git cannot expand %aI for a commit whose author line has no readable date, and then copies the
// placeholder itself into its output. A real date always begins with a digit, so these exact bytes
// mean the commit has no date to show.
constexpr std::string_view kUnexpandedAuthorDate = "%aI";

std::string decode_author_date(const RawField& field) {
    if (field.bytes == kUnexpandedAuthorDate) return {};
    return decode_field(field);
}

// Only called on a checked record.
domain::Commit build_commit(const RawRecord& record) {
    return domain::Commit{
        .id = std::string(record[0].bytes),
        .parents = build_parents(record[1]),
        .author_name = decode_field(record[2]),
        .author_email = decode_field(record[3]),
        .author_date = decode_author_date(record[4]),
        .subject = decode_field(record[5]),
    };
}

// NUL bytes counted eight at a time. Each zero byte leaves a 1 in its byte of the sum, which
// holds at most 255 words' worth before it is added up.
std::size_t count_nul(std::string_view bytes) {
    constexpr std::uint64_t kBytePairs = 0x00FF00FF00FF00FFull;
    std::size_t count = 0;
    std::size_t i = 0;
    while (i + 8 <= bytes.size()) {
        std::uint64_t sums = 0;
        for (int n = 0; n < 255 && i + 8 <= bytes.size(); ++n, i += 8) {
            sums += zero_byte_marks(load_word(bytes.data() + i)) >> 7;
        }
        const std::uint64_t pairs = (sums & kBytePairs) + ((sums >> 8) & kBytePairs);
        count += static_cast<std::size_t>((pairs * 0x0001000100010001ull) >> 48);
    }
    for (; i < bytes.size(); ++i) count += bytes[i] == '\0' ? 1 : 0;
    return count;
}

bool is_ascii(std::string_view bytes) {
    std::uint8_t any = 0;
    for (const char c : bytes) any |= static_cast<std::uint8_t>(c);
    return any < 0x80;
}

}  // namespace

Result<domain::Commit> parse_commit_record(const LogFields& fields) {
    RawRecord record;
    for (std::size_t i = 0; i < kLogFieldCount; ++i) record[i] = {fields[i], is_ascii(fields[i])};
    if (auto checked = check_record(record); !checked) return fail(checked.error());
    return build_commit(record);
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

LogOutputParser::LogOutputParser(const std::optional<HashPrefixWindow>& window) {
    if (window) m_counter.emplace(*window);
}

bool LogOutputParser::take_records(std::string_view bytes, std::size_t records) {
    if (!m_counter && m_commits.capacity() < m_commits.size() + records) {
        m_commits.reserve(std::max(m_commits.size() + records, 2 * m_commits.capacity()));
    }
    std::size_t pos = 0;
    RawRecord record;
    for (std::size_t r = 0; r < records; ++r) {
        for (auto& field : record) field = next_field(bytes, pos);
        if (auto checked = check_record(record); !checked) {
            m_error = std::move(checked.error());
            return false;
        }
        if (!m_counter || m_counter->admit(record[0].bytes)) m_commits.push_back(build_commit(record));
    }
    return true;
}

void LogOutputParser::feed(std::string_view chunk) {
    if (chunk.empty()) return;
    m_any = true;
    m_last = chunk.back();
    // After a bad record only the output's own shape can still change the message.
    if (m_error) {
        m_nul += count_nul(chunk);
        return;
    }
    // 1. Finish the record begun in an earlier chunk, from its tail and this chunk's head.
    if (!m_tail.empty()) {
        std::size_t end = 0;
        while (m_tail_nul < kLogFieldCount) {
            const void* nul = std::memchr(chunk.data() + end, '\0', chunk.size() - end);
            if (nul == nullptr) break;
            end = static_cast<std::size_t>(static_cast<const char*>(nul) - chunk.data()) + 1;
            ++m_tail_nul;
            ++m_nul;
        }
        if (m_tail_nul < kLogFieldCount) {
            m_tail.append(chunk);
            return;
        }
        m_tail.append(chunk.substr(0, end));
        chunk.remove_prefix(end);
        const bool good = take_records(m_tail, 1);
        std::string().swap(m_tail);
        m_tail_nul = 0;
        if (!good) {
            m_nul += count_nul(chunk);
            return;
        }
    }
    // 2. The whole records of the rest, read in place; they end at the last NUL that completes six.
    const std::size_t nul = count_nul(chunk);
    m_nul += nul;
    const std::size_t open = nul % kLogFieldCount;
    std::size_t whole = 0;
    if (nul >= kLogFieldCount) {
        // Back over the `open` NULs of the unfinished record to the one before them.
        whole = chunk.size();
        for (std::size_t seen = 0;; --whole) {
            if (chunk[whole - 1] == '\0' && seen++ == open) break;
        }
        if (!take_records(chunk.substr(0, whole), nul / kLogFieldCount)) return;
    }
    // 3. Keep the unfinished record.
    m_tail.assign(chunk.substr(whole));
    m_tail_nul = open;
}

Result<std::vector<domain::Commit>> LogOutputParser::finish() {
    std::string().swap(m_tail);
    if (!m_any) return std::vector<domain::Commit>();
    if (m_last != '\0') return fail("Incomplete Git log record");
    // Every field, the last one included, ends with a NUL.
    if (m_nul % kLogFieldCount != 0) return fail("Invalid Git log record field count");
    if (m_error) return fail(*m_error);
    return std::move(m_commits);
}

Result<std::vector<domain::Commit>> parse_log_output(std::string_view bytes,
                                                     const std::optional<HashPrefixWindow>& window) {
    LogOutputParser parser(window);
    parser.feed(bytes);
    return parser.finish();
}

}  // namespace tesk::infrastructure::git_cli

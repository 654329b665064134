// The text helpers every parser stands on: UTF-8 decoding with one replacement per maximal subpart,
// the validity test, character stepping and counting, Unicode and ASCII trimming, word splitting,
// line and NUL splitting, and the texts the git runner makes of git's output and error.

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/text/lines.hpp"
#include "domain/text/utf8.hpp"
#include "domain/text/whitespace.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "support/check.hpp"
#include "support/plain_text.hpp"

namespace {

namespace text = tesk::domain::text;
namespace plain = tesk::fuzz;

bool ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::string plain_trim_ascii(std::string_view s) {
    while (!s.empty() && ascii_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && ascii_space(s.back())) s.remove_suffix(1);
    return std::string(s);
}

std::string plain_trim_line_ends(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return std::string(s);
}

template <class Views>
std::vector<std::string> strings(const Views& views) {
    return std::vector<std::string>(views.begin(), views.end());
}

// A view returned by a trim points into its input.
bool inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void check_valid_text(std::string_view utf8) {
    // Stepping through characters re-encodes to the same bytes.
    const auto chars = plain::plain_decode(utf8);
    std::string again;
    std::size_t pos = 0;
    for (const auto& c : chars) {
        FUZZ_CHECK(pos == c.start);
        FUZZ_CHECK(text::next_code_point(utf8, pos) == c.value);
        FUZZ_CHECK(pos == c.end);
        text::append_utf8(again, c.value);
    }
    FUZZ_CHECK(again == utf8);
    FUZZ_CHECK(text::count_code_points(utf8) == chars.size());

    const std::string_view trimmed = text::trim_unicode(utf8);
    FUZZ_CHECK(trimmed == plain::plain_trim(utf8) && inside(trimmed, utf8));
    // One end at a time, either order, gives the same.
    FUZZ_CHECK(text::trim_unicode_end(text::trim_unicode_start(utf8)) == trimmed);
    FUZZ_CHECK(text::trim_unicode_start(text::trim_unicode_end(utf8)) == trimmed);
    const std::string_view start = text::trim_unicode_start(utf8);
    FUZZ_CHECK(utf8.ends_with(start) && plain::plain_trim(start) == plain::plain_trim(utf8));
    const std::string_view end = text::trim_unicode_end(utf8);
    FUZZ_CHECK(utf8.starts_with(end));

    const auto words = plain::plain_words(utf8);
    FUZZ_CHECK(strings(text::split_unicode_whitespace(utf8)) == words);
    FUZZ_CHECK(text::first_word(utf8) == (words.empty() ? std::string() : words.front()));
    for (const auto& c : chars) FUZZ_CHECK(text::is_unicode_whitespace(c.value) == plain::plain_space(c.value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Decoding: the plain decoder's result; valid input comes back unchanged; the output is valid.
    const std::string decoded = text::decode_utf8_lossy(bytes);
    FUZZ_CHECK(decoded == plain::plain_lossy(bytes));
    FUZZ_CHECK(text::is_valid_utf8(bytes) == plain::plain_valid(bytes));
    FUZZ_CHECK(text::is_valid_utf8(decoded));
    FUZZ_CHECK(text::decode_utf8_lossy(decoded) == decoded);
    if (plain::plain_valid(bytes)) FUZZ_CHECK(decoded == bytes);
    check_valid_text(decoded);

    for (std::size_t i = 0; i < size; ++i) FUZZ_CHECK(text::is_ascii_whitespace(bytes[i]) == ascii_space(bytes[i]));
    FUZZ_CHECK(text::trim_ascii(bytes) == plain_trim_ascii(bytes) && inside(text::trim_ascii(bytes), bytes));
    FUZZ_CHECK(text::trim_trailing_line_ends(bytes) == plain_trim_line_ends(bytes));

    FUZZ_CHECK(strings(text::split_lines(bytes)) == plain::plain_lines(bytes));
    std::vector<std::string> records;
    for (const auto& piece : plain::plain_split(bytes, '\0')) {
        if (!piece.empty()) records.push_back(piece);
    }
    FUZZ_CHECK(strings(text::split_nul_records(bytes)) == records);

    // git's output as text: decoded, trailing CR and LF removed, nothing else.
    namespace git = tesk::infrastructure::git_cli;
    const std::uint32_t status = size >= 4 ? static_cast<std::uint32_t>(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3] : 0;
    const git::GitOutput output{status, std::string(bytes), std::string(bytes)};
    FUZZ_CHECK(git::git_stdout_text(output) == plain_trim_line_ends(decoded));
    const std::string trimmed = plain::plain_trim(decoded);
    std::string expected = trimmed;
    if (trimmed.empty()) {
        char code[32];
        if ((status & 0x80000000u) != 0) {
            std::snprintf(code, sizeof code, "0x%x", status);
        } else {
            std::snprintf(code, sizeof code, "%u", status);
        }
        expected = std::string("Git exited with exit code: ") + code;
    }
    FUZZ_CHECK(git::git_error_text(output) == expected);
    return 0;
}

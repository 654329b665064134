#include "domain/diff/diff_line_classifier.hpp"

#include "domain/text/utf8.hpp"

namespace tesk::domain {
namespace {

// memchr is much faster than a byte loop here; the count sizes the line list exactly.
std::size_t count_line_feeds(std::string_view bytes) {
    std::size_t count = 0;
    for (std::size_t pos = bytes.find('\n'); pos != std::string_view::npos; pos = bytes.find('\n', pos + 1)) ++count;
    return count;
}

}  // namespace

DiffLineKind DiffLineClassifier::classify(std::string_view line) {
    if (line.starts_with("diff --git ")) {
        in_hunk = false;
        return DiffLineKind::Header;
    }
    if (line.starts_with("@@")) {
        in_hunk = true;
        return DiffLineKind::Hunk;
    }
    if (in_hunk) {
        if (line.empty()) return DiffLineKind::Context;
        if (line.front() == '+') return DiffLineKind::Added;
        if (line.front() == '-') return DiffLineKind::Removed;
        return DiffLineKind::Context;
    }
    if (line.starts_with("Binary files ") || line == "GIT binary patch") return DiffLineKind::Binary;
    return DiffLineKind::Header;
}

std::vector<DiffLine> classify_diff_lines(std::span<const std::string_view> lines) {
    std::vector<DiffLine> out;
    out.reserve(lines.size());
    DiffLineClassifier classifier;
    for (const std::string_view line : lines) {
        const DiffLineKind kind = classifier.classify(line);
        out.push_back(DiffLine{std::string(line), kind});
    }
    return out;
}

std::vector<DiffLine> parse_patch_lines(std::string_view patch_bytes) {
    // One pass: each line is found, checked and copied while it is in cache. Decoding line by
    // line gives the same text as decoding the whole output, because LF and CR are ASCII and so
    // always end an invalid sequence.
    std::vector<DiffLine> out;
    out.reserve(count_line_feeds(patch_bytes) + 1);
    DiffLineClassifier classifier;
    std::size_t start = 0;
    while (start < patch_bytes.size()) {
        std::size_t next = patch_bytes.find('\n', start);
        std::size_t end = next;
        if (next == std::string_view::npos) {
            end = patch_bytes.size();
            next = end;
        } else if (end > start && patch_bytes[end - 1] == '\r') {
            --end;
        }
        const std::string_view raw = patch_bytes.substr(start, end - start);
        std::string text = text::is_valid_utf8(raw) ? std::string(raw) : text::decode_utf8_lossy(raw);
        const DiffLineKind kind = classifier.classify(text);
        out.push_back(DiffLine{std::move(text), kind});
        start = next + 1;
    }
    return out;
}

}  // namespace tesk::domain

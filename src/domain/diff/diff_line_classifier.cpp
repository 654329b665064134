#include "domain/diff/diff_line_classifier.hpp"

#include "domain/text/lines.hpp"

namespace tesk::domain {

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

std::vector<DiffLine> parse_patch_lines(std::string_view patch_text) {
    const std::vector<std::string_view> lines = text::split_lines(patch_text);
    return classify_diff_lines(lines);
}

}  // namespace tesk::domain

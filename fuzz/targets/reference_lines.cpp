// The `for-each-ref` listing of the snapshot: every line split at TAB into six fields (the last
// keeps further TABs), a missing field named by its position; how each line's commit is found and
// where its name is listed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/git_cli/reference_lines.hpp"
#include "support/check.hpp"
#include "support/plain_text.hpp"

namespace {

namespace git = tesk::infrastructure::git_cli;
using git::PeelRule;
using git::ReferenceGroup;
using git::ReferenceLine;

// Holds either the parsed lines or an error text. The defaulted equality compares both members, so
// a failed parse matches only when the message is the same and no lines were returned with it.
struct Outcome {
    std::vector<ReferenceLine> lines;
    std::string error;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Reads line by line and gives up at the first line with too few fields, returning only the error
// and dropping the lines read before it. Empty text gives an empty list if it splits into no
// lines.
Outcome plain_parse(std::string_view text) {
    // Indexed by the number of fields found, which names the first one absent: "a\tb" has two
    // fields, so entry 2 is reported. Entry 0 is never used, because even an empty line counts as
    // one field.
    static const char* const kMissing[] = {"", "Missing Git reference object", "Missing Git symbolic reference field",
                                           "Missing Git reference object type", "Missing Git peeled object name",
                                           "Missing Git peeled object type"};
    Outcome out;
    for (const auto& line : tesk::fuzz::plain_lines(text)) {
        std::vector<std::string> fields(1);
        for (const char c : line) {
            // Once six fields exist, a TAB is ordinary text: "a\tb\tc\td\te\tf\tg" ends with the
            // field "f\tg".
            if (c == '\t' && fields.size() < 6) {
                fields.emplace_back();
            } else {
                fields.back().push_back(c);
            }
        }
        if (fields.size() < 6) return {{}, kMissing[fields.size()]};
        out.lines.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
    }
    return out;
}

// A tag that peels to another tag does not name a commit in its line, hence AskGit; a tag on
// anything else, such as a tree, gives None.
PeelRule plain_peel(const ReferenceLine& line) {
    if (line.object_type == "commit") return PeelRule::Object;
    if (line.object_type == "tag" && line.peeled_type == "commit") return PeelRule::PeeledObject;
    if (line.object_type == "tag" && line.peeled_type == "tag") return PeelRule::AskGit;
    return PeelRule::None;
}

void check_class(std::string_view name, bool symbolic) {
    const auto c = git::classify_reference(name, symbolic);
    // longer_than is the prefix length less one, so a bare "refs/heads/" (11 characters) still
    // counts as a branch, with an empty short name.
    const auto starts = [&](std::string_view prefix, std::size_t longer_than) {
        return name.size() > longer_than && name.substr(0, prefix.size()) == prefix;
    };
    if (starts("refs/heads/", 10)) {
        FUZZ_CHECK(c.group == ReferenceGroup::LocalBranch && c.short_name == name.substr(11));
    } else if (starts("refs/remotes/", 12)) {
        // The symbolic flag matters only under refs/remotes/; branches and tags keep their group
        // whatever it is.
        if (symbolic) {
            FUZZ_CHECK(c.group == ReferenceGroup::Other);
        } else {
            FUZZ_CHECK(c.group == ReferenceGroup::RemoteBranch && c.short_name == name.substr(13));
        }
    } else if (starts("refs/tags/", 9)) {
        FUZZ_CHECK(c.group == ReferenceGroup::Tag && c.short_name == name.substr(10));
    } else {
        FUZZ_CHECK(c.group == ReferenceGroup::Other);
    }
    // A short name is always the tail of the full name.
    FUZZ_CHECK(name.ends_with(c.short_name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Outcome got;
    if (auto parsed = git::parse_reference_lines(text)) {
        got.lines = std::move(*parsed);
    } else {
        got.error = parsed.error();
    }
    FUZZ_CHECK(got == plain_parse(text));
    for (const auto& line : got.lines) {
        FUZZ_CHECK(git::peel_rule(line) == plain_peel(line));
        check_class(line.name, !line.symref.empty());
        // Both flag values are forced as well, so each name meets the symbolic and the plain rule
        // whatever its symref field holds.
        check_class(line.name, false);
        check_class(line.name, true);
    }
    // The current branch's short name from `symbolic-ref HEAD`.
    const std::string branch = git::branch_short_name(text);
    // The whole input is taken as the name, without trimming; exactly "refs/heads/" gives an empty
    // branch name.
    if (text.size() > 10 && text.starts_with("refs/heads/")) {
        FUZZ_CHECK(branch == text.substr(11));
    } else {
        FUZZ_CHECK(branch == text);
    }
    return 0;
}

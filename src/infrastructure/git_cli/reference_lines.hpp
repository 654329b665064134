#pragma once
// Parsing of the `for-each-ref` listing the snapshot reads, and the naming rules of references.

#include <string>
#include <string_view>
#include <vector>

#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

// The `for-each-ref` format whose lines parse_reference_lines reads.
inline constexpr std::string_view kReferenceFormat =
    "--format=%(refname)%09%(objectname)%09%(symref)%09%(objecttype)%09%(*objectname)%09%(*objecttype)";

// One line of that listing, field by field.
struct ReferenceLine {
    std::string name;
    std::string object;
    std::string symref;
    std::string object_type;
    std::string peeled_object;
    std::string peeled_type;

    friend bool operator==(const ReferenceLine&, const ReferenceLine&) = default;
};

// Splits one line at TAB into its six fields (the last keeps any further TAB). A missing field is
// the error that names it.
Result<ReferenceLine> parse_reference_line(std::string_view line);

// Every line of the listing (LF-separated, a CR before the LF dropped, an empty tail ignored).
Result<std::vector<ReferenceLine>> parse_reference_lines(std::string_view text);

// How the commit of a reference is found from its line.
enum class PeelRule {
    Object,         // it points at a commit
    PeeledObject,   // an annotated tag of a commit
    AskGit,         // a tag of a tag: only git can follow the chain
    None,           // a tag of a tree or blob, or anything else
};
PeelRule peel_rule(const ReferenceLine& line);

// Where a reference is listed besides `references`.
enum class ReferenceGroup { LocalBranch, RemoteBranch, Tag, Other };
struct ReferenceClass {
    ReferenceGroup group = ReferenceGroup::Other;
    std::string_view short_name;  // the name without its namespace prefix
};
// Symbolic references under refs/remotes/ (a remote's HEAD) are not remote branches.
ReferenceClass classify_reference(std::string_view full_name, bool symbolic);

// The current branch's short name from the `symbolic-ref HEAD` text.
std::string branch_short_name(std::string_view symbolic_ref);

}  // namespace tesk::infrastructure::git_cli

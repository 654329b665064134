/*
 * Writes a fast-import stream in one pass, one commit per mark: it picks a branch, takes that
 * branch's tip as parent, sometimes adds a second parent, then records the mark as the new tip.
 * One generator state feeds the random choices, so adding, removing or reordering a draw changes
 * the history that follows.
 */
#include "support/many_lanes_history.hpp"


#include <fmt/format.h>

#include <array>
#include <string_view>
#include <vector>

namespace tesk::testing {
namespace {

constexpr long long kEpoch = 1704067200;  // 2024-01-01T00:00:00Z

constexpr std::array<std::string_view, 4> kAuthors = {"Ada Lovelace", "Jürgen Müller", "Zoë Çelik", "Bob Smith"};

// One SplitMix64 step: the state advances by a constant and a scrambled copy is returned. Unsigned
// wraparound is intended and keeps results equal across machines.
std::uint64_t mix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::string branch_ref(std::size_t branch) {
    return branch == 0 ? std::string("refs/heads/main") : fmt::format("refs/heads/lane/{:03}", branch);
}

}  // namespace

std::string many_lanes_fast_import(const ManyLanesOptions& options) {
    std::uint64_t state = options.seed;
    const std::size_t lanes = options.branches + 1;
    std::vector<std::size_t> tips(lanes, 0);  // marks; 0 = no commit yet
    std::string out;
    out.reserve(options.commits * 200);
    for (std::size_t mark = 1; mark <= options.commits; ++mark) {
        // The first commits start the branches, each from main's root; then any branch moves on.
        const std::size_t branch = mark <= lanes ? mark - 1 : static_cast<std::size_t>(mix(state) % lanes);
        std::size_t from = tips[branch];
        // With 300 branches there are 301 lanes: mark 1 is main's root without a parent, and marks
        // 2 to 301 start lanes 1 to 300 from it.
        if (from == 0 && branch != 0) from = 1;
        std::size_t merged = 0;
        // The draw happens only after the starting commits. With merge_percent 3, remainders 0, 1
        // and 2 attempt a merge; drawing the same branch leaves an ordinary commit, so the real
        // share is slightly lower.
        if (mark > lanes && mix(state) % 100 < options.merge_percent) {
            const std::size_t other = static_cast<std::size_t>(mix(state) % lanes);
            if (other != branch && tips[other] != from) merged = tips[other];
        }
        const std::string_view author = kAuthors[mark % kAuthors.size()];
        const std::string message = merged != 0 ? fmt::format("Merge commit {} into lane {}\n", merged, branch)
                                                : fmt::format("Change {} on lane {}\n", mark, branch);
        out += fmt::format("commit {}\nmark :{}\n", branch_ref(branch), mark);
        out += fmt::format("author {} <a{}@example.com> {} +0000\n", author, mark % kAuthors.size(),
                           kEpoch + 60LL * static_cast<long long>(mark));
        out += fmt::format("committer {} <a{}@example.com> {} +0000\n", author, mark % kAuthors.size(),
                           kEpoch + 60LL * static_cast<long long>(mark));
        // The length is in bytes and must match exactly, or fast-import would misread what
        // follows. Next, "from" has to come before "merge".
        out += fmt::format("data {}\n{}", message.size(), message);
        if (from != 0) out += fmt::format("from :{}\n", from);
        if (merged != 0) out += fmt::format("merge :{}\n", merged);
        const std::string content = fmt::format("{}\n", mark);
        // Lanes share 16 file names, so lanes 1 and 17 both write lane1.txt. The content is the
        // mark, which makes it differ from commit to commit.
        out += fmt::format("M 100644 inline lane{}.txt\ndata {}\n{}\n", branch % 16, content.size(), content);
        tips[branch] = mark;
        // Mark 2000 gives tag t2; reset points the ref straight at the commit without a tag
        // object.
        if (mark % 1000 == 0) out += fmt::format("reset refs/tags/t{}\nfrom :{}\n\n", mark / 1000, mark);
    }
    return out;
}

}  // namespace tesk::testing

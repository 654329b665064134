/*
 * Builds a commit graph from a seed by simulating branches that grow, merge and fork, then places
 * references on it. generate_history adds one commit per step to a randomly picked branch and
 * reverses the list at the end; generated_snapshot takes such a list and relies on the newest
 * commit being first. Randomness comes from the local generator alone, so the same options give
 * the same result. Adding, removing or reordering a draw changes what follows it.
 */
#include "support/generated_history.hpp"

#include <algorithm>
#include <string>

namespace tesk::testing {

namespace {

// A SplitMix64 generator: the state moves on by a fixed step, wrapping on overflow, and the output
// is a mixed copy of it.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The bound must not be 0, since the remainder would divide by zero.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }

private:
    std::uint64_t m_state;
};

std::string hex_id(std::uint64_t number, std::uint64_t seed) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // A generator of its own keeps the ids from using up draws of the history. The multiplier is
    // odd, so different numbers give different starting states under one seed.
    Random random(number * 0x2545F4914F6CDD1Dull + seed);
    std::string id(40, '0');
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < id.size(); ++i) {
        // One draw of 64 bits gives 16 digits, so 40 digits take three draws, at positions 0, 16
        // and 32.
        if (i % 16 == 0) bits = random.next();
        id[i] = kDigits[bits & 15];
        bits >>= 4;
    }
    return id;
}

}  // namespace

std::vector<domain::Commit> generate_history(const GeneratedHistoryOptions& options) {
    Random random(options.seed);
    // Built oldest first: every parent exists before its child; reversed at the end.
    std::vector<domain::Commit> commits;
    commits.reserve(options.commits);
    struct Branch {
        std::size_t tip;
    };
    // Marks a branch that has no commit yet; its first commit gets no parent from it and can
    // become a root.
    constexpr std::size_t kNoTip = static_cast<std::size_t>(-1);
    std::vector<Branch> branches{{kNoTip}};
    const std::size_t max_branches = std::max<std::size_t>(options.max_branches, 1);

    for (std::size_t n = 0; n < options.commits; ++n) {
        domain::Commit commit;
        commit.id = hex_id(n, options.seed);
        commit.author_name = "Author " + std::to_string(n % 17);
        commit.author_email = "author" + std::to_string(n % 17) + "@example.com";
        commit.author_date = "2024-01-01T00:00:00+00:00";
        commit.subject = "Change " + std::to_string(n);

        std::size_t b = random.below(branches.size());
        if (branches[b].tip != kNoTip) commit.parents.push_back(commits[branches[b].tip].id);
        // With enough branches, rolls 0 to 6 merge and end the other branch, 7 to 11 merge and
        // keep it, and 12 makes an octopus.
        const std::uint64_t roll = random.next() % 100;
        if (roll < 12 && branches.size() > 1) {
            // Merge another branch, which often ends there.
            std::size_t other = random.below(branches.size() - 1);
            // Skips b without drawing again: with four branches and b = 1, the draws 0, 1, 2
            // become 0, 2, 3.
            if (other >= b) ++other;
            // Two branches share a tip right after a fork; merging them would list the same parent
            // twice.
            if (branches[other].tip != kNoTip && branches[other].tip != branches[b].tip) {
                commit.parents.push_back(commits[branches[other].tip].id);
                if (roll < 7) {
                    branches.erase(branches.begin() + static_cast<std::ptrdiff_t>(other));
                    // Erasing an earlier entry shifts b's branch down by one, and b is used again
                    // below to set the tip.
                    if (other < b) --b;
                }
            }
        } else if (roll < 13 && branches.size() > 2 && branches[b].tip != kNoTip) {
            // An octopus over two more branches.
            for (std::size_t k = 0; k < 2; ++k) {
                const std::size_t other = random.below(branches.size());
                // A skipped pick is not replaced, so this step can add two, one or no parents.
                if (other == b || branches[other].tip == kNoTip) continue;
                const std::string& id = commits[branches[other].tip].id;
                if (std::find(commit.parents.begin(), commit.parents.end(), id) == commit.parents.end()) {
                    commit.parents.push_back(id);
                }
            }
        }
        commits.push_back(std::move(commit));
        // Tips are indexes into commits, and n is the index just filled. They hold only until the
        // list is reversed.
        branches[b].tip = n;

        if (branches.size() < max_branches && random.below(100) < 14) {
            // Fork: a new branch that starts from this commit, or rarely an unrelated root.
            branches.push_back({random.below(400) == 0 ? kNoTip : n});
        }
    }
    std::reverse(commits.begin(), commits.end());
    return commits;
}

domain::RepositorySnapshot generated_snapshot(const std::vector<domain::Commit>& commits, std::size_t references,
                                              std::uint64_t seed) {
    domain::RepositorySnapshot snapshot;
    snapshot.root = "/generated";
    // Must come before pick is used, which cannot draw from an empty list.
    if (commits.empty()) return snapshot;
    Random random(seed);
    snapshot.branch = "main";
    snapshot.head = commits.front().id;

    auto pick = [&] { return commits[random.below(commits.size())].id; };
    std::vector<domain::Reference> refs;
    refs.push_back({"refs/heads/main", commits.front().id, "", commits.front().id});
    // Starts at 1 because main is already in the list, so a count of 0 still gives one reference.
    for (std::size_t i = 1; i < references; ++i) {
        // The offset keeps the numbers at six digits, so names sort in numeric order within a kind
        // for i below 900000.
        const std::string number = std::to_string(100000 + i);
        switch (i % 5) {
            case 0:
            case 1:
                refs.push_back({"refs/heads/topic-" + number, "", "", pick()});
                break;
            case 2:
            case 3:
                refs.push_back({"refs/remotes/origin/topic-" + number, "", "", pick()});
                break;
            default:
                refs.push_back({"refs/tags/v1." + number, "", "", pick()});
                break;
        }
        refs.back().object = *refs.back().commit;
    }
    std::sort(refs.begin(), refs.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    snapshot.references = std::move(refs);
    return snapshot;
}

}  // namespace tesk::testing

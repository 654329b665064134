// Compares build_commit_graph with a plain, slow assembly that keeps the lane table as id texts
// and follows the algorithm step by step, over many generated histories: partial and filtered
// lists, parents outside the list, repeated parents, octopus merges, duplicate ids and parents out
// of order, with varied snapshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "domain/graph/lane.hpp"
#include "support/generated_history.hpp"

namespace tesk::domain {
namespace {

// Runs build_commit_graph and reference_graph on 500 seeded inputs and requires the same error
// text, or the same lane count and rows. make_variant turns a seed into a commit list, a snapshot
// and the filter flag, and breaks the order of some lists on purpose. reference_graph refuses such
// lists first, then walks the rows with a table of slots, where a filled slot is a lane waiting
// for a parent. The labels come from reference_decorations and are handed to the row of their
// commit.
struct Slot {
    std::string id;
    // The colour belongs to the waiting lane, not to its index: it goes along when the slot moves
    // to another lane.
    std::uint64_t color = 0;
};

GraphSegment piece(SegmentAnchor from, std::uint64_t from_lane, SegmentAnchor to, std::uint64_t to_lane,
                   std::uint64_t color) {
    return {anchor_value(from), from_lane, anchor_value(to), to_lane, color};
}

// Labels are gathered per commit, HEAD first and then the references in snapshot order. Commits
// outside the list get entries too, which no row picks up.
std::unordered_map<std::string, std::vector<Decoration>> reference_decorations(const RepositorySnapshot& snapshot) {
    std::unordered_map<std::string, std::vector<Decoration>> labels;
    if (snapshot.head) {
        labels[*snapshot.head].push_back(
            {snapshot.branch ? "HEAD \u2192 " + *snapshot.branch : std::string("HEAD"), DecorationKind::Head});
    }
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // name becomes the label.
    const auto without = [](const std::string& name, const std::string& prefix) -> std::optional<std::string> {
        if (name.rfind(prefix, 0) != 0) return std::nullopt;
        return name.substr(prefix.size());
    };
    for (const Reference& reference : snapshot.references) {
        // A reference without a commit, such as refs/tags/tree from make_variant, has no row to
        // label.
        if (!reference.commit) continue;
        const std::string& commit = *reference.commit;
        if (auto branch = without(reference.name, "refs/heads/")) {
            // The HEAD label already names this branch. If the branch points to another commit
            // than HEAD, it keeps a label of its own there.
            if (snapshot.branch == *branch && snapshot.head && commit == *snapshot.head) continue;
            labels[commit].push_back({*branch, DecorationKind::LocalBranch});
        } else if (auto remote = without(reference.name, "refs/remotes/")) {
            // A symbolic remote reference such as refs/remotes/origin/HEAD gets no label.
            if (reference.symref.empty()) labels[commit].push_back({*remote, DecorationKind::RemoteBranch});
        } else if (auto tag = without(reference.name, "refs/tags/")) {
            labels[commit].push_back({*tag, DecorationKind::Tag});
        }
    }
    for (auto& [commit, list] : labels) {
        // The stable sort groups labels by kind and keeps the snapshot's order within a kind.
        std::stable_sort(list.begin(), list.end(),
                         [](const Decoration& a, const Decoration& b) { return a.kind < b.kind; });
    }
    return labels;
}

Result<CommitGraph> reference_graph(const std::vector<Commit>& commits, const RepositorySnapshot& snapshot,
                                    bool text_filter_active) {
    // Order checks.
    std::unordered_map<std::string, std::size_t> row_of;
    // All ids are entered before any parent is looked at, so a duplicate is reported even when an
    // earlier row also has a misplaced parent.
    for (std::size_t i = 0; i < commits.size(); ++i) {
        if (!row_of.emplace(commits[i].id, i).second) return fail("Duplicate commit " + commits[i].id + " in graph");
    }
    for (std::size_t i = 0; i < commits.size(); ++i) {
        for (const std::string& parent : commits[i].parents) {
            const auto found = row_of.find(parent);
            // The comparison includes equality so that a commit naming itself as parent is refused
            // as well.
            if (found != row_of.end() && found->second <= i) {
                return fail("Parent " + parent + " is not after commit " + commits[i].id + " in graph");
            }
        }
    }
    std::unordered_set<std::string> visible;
    if (text_filter_active) {
        for (const Commit& commit : commits) visible.insert(commit.id);
    }
    auto labels = reference_decorations(snapshot);

    CommitGraph graph;
    // The index is the lane. An empty entry is a free slot, kept while a lane further right is
    // still waiting so that the lane keeps its index.
    std::vector<std::optional<Slot>> table;
    // Colours are handed out in rising order and not reused when a lane ends.
    std::uint64_t counter = 0;
    const auto lowest_holding = [&](const std::string& id) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (table[i] && table[i]->id == id) return i;
        }
        return std::nullopt;
    };
    // Returns table.size() when no slot is free, which put takes as a request to grow the table by
    // one.
    const auto lowest_free = [&] {
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (!table[i]) return i;
        }
        return table.size();
    };
    // The position must be at most table.size(), as only one slot is added.
    const auto put = [&](std::size_t at, Slot slot) {
        if (at == table.size()) table.emplace_back();
        table[at] = std::move(slot);
    };

    for (const Commit& commit : commits) {
        // 1.
        std::size_t w = 0;
        std::uint64_t c = 0;
        // A commit that a child waits for takes over that lane and its colour. Otherwise it is a
        // new tip and starts in the lowest free slot with a fresh colour.
        if (const auto held = lowest_holding(commit.id)) {
            w = *held;
            c = table[w]->color;
        } else {
            w = lowest_free();
            c = counter++;
        }
        // 2.
        graph.lane_count = std::max<std::uint64_t>(graph.lane_count, w + 1);
        // 3.
        struct Above {
            std::size_t index;
            std::uint64_t color;
        };
        // Copied before the table changes: the pieces at the top of the row show the lanes as they
        // enter it, including the one that ends at this commit.
        std::vector<Above> above;
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (table[i]) above.push_back({i, table[i]->color});
        }
        // 4.
        if (w < table.size()) table[w].reset();
        // 5.
        std::optional<std::size_t> moved_from;
        std::vector<GraphSegment> edges;
        for (std::size_t j = 0; j < commit.parents.size(); ++j) {
            const std::string& parent = commit.parents[j];
            // Only the first mention of a parent counts. The position j still counts repeats and
            // hidden parents, so when the filter hides the first parent, the second is not treated
            // as first.
            if (std::find(commit.parents.begin(), commit.parents.begin() + static_cast<std::ptrdiff_t>(j), parent) !=
                commit.parents.begin() + static_cast<std::ptrdiff_t>(j)) {
                continue;
            }
            if (text_filter_active && !visible.contains(parent)) continue;
            std::size_t t = 0;
            std::uint64_t color = 0;
            // A first parent waited for further right is pulled into the commit's lane. With Z(W,
            // B) and then W(B, Q), B waits in lane 1 with colour 1 and moves to lane 0; Q then
            // takes the freed lane 1 with colour 2.
            if (const auto held = lowest_holding(parent); held && j == 0 && *held > w) {
                // The colour must be read before the slot is cleared on the next line.
                color = table[*held]->color;
                table[*held].reset();
                put(w, {parent, color});
                moved_from = *held;
                t = w;
            } else if (held) {
                // A first parent further left, or a later parent in whatever lane, is joined where
                // it waits.
                t = *held;
                color = table[*held]->color;
            } else if (j == 0) {
                // Nobody waits for the first parent yet, so it continues the commit's lane and
                // colour.
                t = w;
                color = c;
                put(w, {parent, c});
            } else {
                t = lowest_free();
                color = counter++;
                put(t, {parent, color});
            }
            // A lane opened for a parent outside the list may never hold a node, so edge ends
            // count towards the width too.
            graph.lane_count = std::max<std::uint64_t>(graph.lane_count, t + 1);
            edges.push_back(piece(SegmentAnchor::Middle, w, SegmentAnchor::Bottom, t, color));
        }
        // 6.
        std::vector<GraphSegment> pieces;
        for (const Above& lane : above) {
            if (lane.index == w) {
                pieces.push_back(piece(SegmentAnchor::Top, lane.index, SegmentAnchor::Middle, w, lane.color));
            } else {
                // The lane that gave up its slot bends into w; the others go straight down. An
                // empty moved_from equals no index.
                const std::size_t to = moved_from == lane.index ? w : lane.index;
                pieces.push_back(piece(SegmentAnchor::Top, lane.index, SegmentAnchor::Bottom, to, lane.color));
            }
        }
        // Top pieces in lane order come first, then the edges in parent order.
        pieces.insert(pieces.end(), edges.begin(), edges.end());
        GraphRow row;
        row.segments = GraphSegments(pieces);
        // 7.
        while (!table.empty() && !table.back()) table.pop_back();
        // 8.
        if (const auto found = labels.find(commit.id); found != labels.end()) {
            // Moving the labels out is fine because ids are unique here, so no later row asks for
            // them.
            row.decorations = std::move(found->second);
            labels.erase(found);
        }
        row.lane = static_cast<std::uint32_t>(w);
        row.color = static_cast<std::uint32_t>(c);
        graph.rows.push_back(std::move(row));
    }
    return graph;
}

// Draws from a seeded engine, so that a failing seed can be replayed.
class Random {
public:
    // The draws form one sequence, so adding, removing or reordering one in make_variant changes
    // what the seeds produce and may shift the counts checked at the end of the test.
    explicit Random(std::uint64_t seed) : m_engine(seed) {}
    // A bound of 0 gives 0 without drawing, which also avoids a division by zero.
    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(m_engine() % bound); }
    bool percent(std::uint64_t chance) { return m_engine() % 100 < chance; }

private:
    std::mt19937_64 m_engine;
};

// An id no generated commit has; a few are shared so that several children wait for one.
std::string outside_id(Random& random) { return std::string(39, 'f') + "0123456789"[random.below(10)]; }

struct Variant {
    std::vector<Commit> commits;
    RepositorySnapshot snapshot;
    bool text_filter_active = false;
};

// The steps build on each other: generate, cut the list, add unusual parents, then faults, then
// references that point into the final list.
Variant make_variant(std::uint64_t seed) {
    Random random(seed);
    Variant v;
    const std::size_t size = 20 + random.below(250);
    auto all = testing::generate_history(
        {.commits = size, .max_branches = 1 + random.below(30), .seed = seed * 31 + 5});
    // Taken before the switch, which moves commits out of all. The snapshot may therefore name
    // commits that the cut leaves out.
    v.snapshot = testing::generated_snapshot(all, random.below(40), seed);

    // The loaded list: a prefix (pages), or a filtered subset with parents outside it.
    switch (random.below(3)) {
        case 0:
            v.commits = std::move(all);
            break;
        case 1:
            // The prefix holds at least one commit and at most the whole history.
            v.commits.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(1 + random.below(all.size())));
            break;
        default: {
            // Keeps 20 to 89 percent of the commits, in their order. Parents that were dropped
            // become parents outside the list.
            const std::uint64_t keep = 20 + random.below(70);
            for (Commit& commit : all) {
                if (random.percent(keep)) v.commits.push_back(std::move(commit));
            }
            break;
        }
    }
    v.text_filter_active = random.percent(50);

    // Parents outside the list, repeated parents and wide merges.
    for (Commit& commit : v.commits) {
        if (random.percent(4)) {
            // The position runs from the front to one past the last parent, so an outside id can
            // also become the first parent.
            commit.parents.insert(commit.parents.begin() + static_cast<std::ptrdiff_t>(random.below(commit.parents.size() + 1)),
                                  outside_id(random));
        }
        if (!commit.parents.empty() && random.percent(4)) {
            // The copy can land before the original: repeating b at the front of {a, b} gives {b,
            // a, b}, which makes b the first parent.
            const std::string again = commit.parents[random.below(commit.parents.size())];
            commit.parents.insert(
                commit.parents.begin() + static_cast<std::ptrdiff_t>(random.below(commit.parents.size() + 1)), again);
        }
        if (random.percent(2)) {
            // An octopus over commits further down.
            const std::size_t row = static_cast<std::size_t>(&commit - v.commits.data());
            // Adds two to five parents from the rows below, so the order stays valid; the last
            // commit gets none. The same row may be drawn twice.
            for (std::size_t k = 0, n = 2 + random.below(4); k < n && row + 1 < v.commits.size(); ++k) {
                commit.parents.push_back(v.commits[row + 1 + random.below(v.commits.size() - row - 1)].id);
            }
        }
    }

    // Rarely a fault in the list: a duplicate id, a parent above its child, the commit itself.
    const std::size_t n = v.commits.size();
    // Both draws can hit the same commit, which leaves the list unchanged.
    if (n > 2 && random.percent(8)) v.commits[random.below(n)].id = v.commits[random.below(n)].id;
    if (n > 2 && random.percent(8)) {
        const std::size_t child = 1 + random.below(n - 1);
        // The range includes the child itself, which reaches the equality in the order check.
        v.commits[child].parents.push_back(v.commits[random.below(child + 1)].id);
    }
    if (n > 2 && random.percent(4)) std::swap(v.commits[random.below(n)], v.commits[random.below(n)]);

    // Snapshot variety: detached or moved HEAD, symbolic remote HEADs, stash, notes, unpeelable tags.
    if (n > 0) {
        if (random.percent(25)) v.snapshot.branch.reset();
        // Moving HEAD while the branch name stays can part the two, so that the branch keeps its
        // own label.
        if (random.percent(25)) v.snapshot.head = v.commits[random.below(n)].id;
        // The branch may still be set when HEAD is gone; the reference then gives no HEAD label.
        if (random.percent(10)) v.snapshot.head.reset();
        if (random.percent(30)) v.snapshot.branch = "topic-" + std::to_string(100000 + 5 * random.below(8));
        const auto at = [&] { return std::optional<std::string>(v.commits[random.below(n)].id); };
        v.snapshot.references.push_back({"refs/remotes/origin/HEAD", "x", "refs/remotes/origin/main", at()});
        v.snapshot.references.push_back({"refs/remotes/origin/main", "x", "", at()});
        v.snapshot.references.push_back({"refs/heads/main", "x", "", at()});
        // A second branch on HEAD's commit must keep its label, as only the branch HEAD names is
        // merged into the HEAD label.
        if (v.snapshot.head) v.snapshot.references.push_back({"refs/heads/zz", "x", "", v.snapshot.head});
        // The stash and the notes match none of the three prefixes and must leave no label.
        v.snapshot.references.push_back({"refs/stash", "x", "", at()});
        v.snapshot.references.push_back({"refs/notes/commits", "x", "", at()});
        v.snapshot.references.push_back({"refs/tags/tree", "x", "", std::nullopt});
        v.snapshot.references.push_back({"refs/tags/peeled", "x", "", at()});
        // Points to an id no commit has, so its label must not appear in a row.
        v.snapshot.references.push_back({"refs/heads/gone", "x", "", outside_id(random)});
        // The references above were appended at the end; sorting puts the list in name order, and
        // equal names stay in the order they were added.
        std::stable_sort(v.snapshot.references.begin(), v.snapshot.references.end(),
                         [](const Reference& a, const Reference& b) { return a.name < b.name; });
    }
    return v;
}

TEST(CommitGraphReference, SameResultAsTheStepByStepAssembly) {
    std::size_t duplicates = 0;
    std::size_t misordered = 0;
    std::size_t moves = 0;
    for (std::uint64_t seed = 1; seed <= 500; ++seed) {
        const Variant v = make_variant(seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto expected = reference_graph(v.commits, v.snapshot, v.text_filter_active);
        const auto actual = build_commit_graph(v.commits, v.snapshot, v.text_filter_active);
        // Both must succeed or both must fail; the message shows which side gave an error.
        ASSERT_EQ(actual.has_value(), expected.has_value())
            << (actual ? std::string("graph") : actual.error()) << " vs "
            << (expected ? std::string("graph") : expected.error());
        // An expected refusal has no rows to compare, so it is counted by kind and its text
        // checked.
        if (!expected) {
            (expected.error().starts_with("Duplicate") ? duplicates : misordered) += 1;
            EXPECT_EQ(actual.error(), expected.error());
            continue;
        }
        ASSERT_EQ(actual->lane_count, expected->lane_count);
        ASSERT_EQ(actual->rows.size(), expected->rows.size());
        for (std::size_t r = 0; r < expected->rows.size(); ++r) {
            ASSERT_EQ(actual->rows[r], expected->rows[r]) << "row " << r;
            for (const GraphSegment& s : expected->rows[r].segments) {
                // A piece from the top that ends in another lane comes only from a first parent
                // pulled left, so this counts the moves.
                moves += s.from_anchor() == anchor_value(SegmentAnchor::Top) && s.from_lane() != s.to_lane();
            }
        }
    }
    // The generated lists reach both the refusals and the lane moves.
    EXPECT_GT(duplicates, 10u);
    // These minimums fail the test if a change to the generator stops producing the rare cases,
    // which would otherwise go untested unnoticed.
    EXPECT_GT(misordered, 10u);
    EXPECT_GT(moves, 100u);
}

}  // namespace
}  // namespace tesk::domain

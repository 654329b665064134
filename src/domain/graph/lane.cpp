#include "domain/graph/lane.hpp"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

#include "domain/graph/id_table.hpp"

namespace tesk::domain {

namespace {

using graph_detail::IdList;
using graph_detail::IdNumbers;
using graph_detail::kAbsent;
using graph_detail::RowIndex;

// Lanes wait for parents by key instead of by id text: a loaded commit's key is its row number,
// a parent outside the input gets a number after the last row. Keys make the linear searches of
// the lane table plain integer compares.
constexpr std::uint64_t kFree = UINT64_MAX;
constexpr std::uint64_t kSkipped = UINT64_MAX - 1;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

constexpr std::string_view kLocalPrefix = "refs/heads/";
constexpr std::string_view kRemotePrefix = "refs/remotes/";
constexpr std::string_view kTagPrefix = "refs/tags/";
// "HEAD → " with U+2192 between single spaces.
constexpr std::string_view kHeadOnBranch = "HEAD \xE2\x86\x92 ";

struct PendingDecoration {
    std::uint32_t row = 0;
    std::uint32_t sequence = 0;  // snapshot order, which is Git's reference-name order
    Decoration decoration;
};

GraphSegment segment(SegmentAnchor from, std::uint64_t from_lane, SegmentAnchor to, std::uint64_t to_lane,
                     std::uint64_t color) {
    return GraphSegment{anchor_value(from), from_lane, anchor_value(to), to_lane, color};
}

// How far below a commit its parents are first looked for by a linear scan. Git's topological
// order puts most parents within a few rows, and a scan of nearby ids is cheaper than a random
// probe into an index of a million commits.
constexpr std::size_t kParentWindow = 128;

struct CommitIndex {
    CommitIndex(std::span<const Commit> commits, std::vector<std::uint64_t>& hashes)
        : prefixes(commits.size()), ids(commits, hashes, prefixes), rows(ids) {}
    CommitIndex(const CommitIndex&) = delete;
    CommitIndex& operator=(const CommitIndex&) = delete;

    std::vector<std::uint64_t> prefixes;  // the first bytes of every id, for the nearby scan
    IdList ids;
    RowIndex rows;

    // The row of `id`, or kAbsent; the rows just after `row` are scanned first.
    [[nodiscard]] std::uint32_t find_below(std::size_t row, std::string_view id) const {
        const std::uint64_t prefix = graph_detail::id_prefix(id);
        const std::size_t end = std::min(prefixes.size(), row + 1 + kParentWindow);
        for (std::size_t j = row + 1; j < end; ++j) {
            if (prefixes[j] == prefix && graph_detail::same_id(ids[j], id)) return static_cast<std::uint32_t>(j);
        }
        return rows.find(id);
    }
};

// Step 1 of the order checks: every id once. The parent order check runs row by row in the lane
// pass, which visits rows and parents in the same order, so the first failure is the same one.
Result<std::unique_ptr<CommitIndex>> index_commits(std::span<const Commit> commits) {
    // Table slots are fetched ahead of their insert: over a long list each is a cache miss.
    constexpr std::size_t kAhead = 16;
    const std::size_t n = commits.size();
    std::vector<std::uint64_t> hashes(n);
    auto index = std::make_unique<CommitIndex>(commits, hashes);
    for (std::size_t row = 0; row < n; ++row) {
        if (row + kAhead < n) index->rows.prefetch(hashes[row + kAhead]);
        const auto value = static_cast<std::uint32_t>(row);
        if (index->rows.insert(value, hashes[row]) != value) {
            return fail("Duplicate commit " + commits[row].id + " in graph");
        }
    }
    return index;
}

std::vector<PendingDecoration> collect_decorations(const RepositorySnapshot& snapshot, const RowIndex& index) {
    std::vector<PendingDecoration> pending;
    std::uint32_t sequence = 0;
    auto add = [&](std::string_view commit, std::string text, DecorationKind kind) {
        const std::uint32_t row = index.find(commit);
        if (row != kAbsent) pending.push_back({row, sequence, Decoration{std::move(text), kind}});
        ++sequence;
    };

    if (snapshot.head) {
        add(*snapshot.head, snapshot.branch ? std::string(kHeadOnBranch) + *snapshot.branch : std::string("HEAD"),
            DecorationKind::Head);
    }
    for (const Reference& reference : snapshot.references) {
        if (!reference.commit) continue;
        const std::string_view name = reference.name;
        if (name.starts_with(kLocalPrefix)) {
            const std::string_view branch = name.substr(kLocalPrefix.size());
            // The Head label already names the current branch when it points at HEAD.
            if (snapshot.branch && *snapshot.branch == branch && snapshot.head && *reference.commit == *snapshot.head) {
                continue;
            }
            add(*reference.commit, std::string(branch), DecorationKind::LocalBranch);
        } else if (name.starts_with(kRemotePrefix)) {
            // A remote's symbolic HEAD would only repeat the branch it points at.
            if (!reference.symref.empty()) continue;
            add(*reference.commit, std::string(name.substr(kRemotePrefix.size())), DecorationKind::RemoteBranch);
        } else if (name.starts_with(kTagPrefix)) {
            add(*reference.commit, std::string(name.substr(kTagPrefix.size())), DecorationKind::Tag);
        }
    }
    std::sort(pending.begin(), pending.end(), [](const PendingDecoration& a, const PendingDecoration& b) {
        if (a.row != b.row) return a.row < b.row;
        if (a.decoration.kind != b.decoration.kind) return a.decoration.kind < b.decoration.kind;
        return a.sequence < b.sequence;
    });
    return pending;
}

class LaneTable {
public:
    // The lowest slot waiting for `key`, or kNone.
    [[nodiscard]] std::size_t find(std::uint64_t key) const {
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i] == key) return i;
        }
        return kNone;
    }

    // The lowest free slot, or the table length when none is free.
    [[nodiscard]] std::size_t first_free() const { return m_occupied == m_keys.size() ? m_keys.size() : find(kFree); }

    [[nodiscard]] std::size_t size() const { return m_keys.size(); }
    [[nodiscard]] std::size_t occupied() const { return m_occupied; }
    [[nodiscard]] bool is_free(std::size_t i) const { return m_keys[i] == kFree; }
    [[nodiscard]] std::uint64_t color(std::size_t i) const { return m_colors[i]; }

    void set(std::size_t i, std::uint64_t key, std::uint64_t color) {
        if (i == m_keys.size()) {
            m_keys.push_back(kFree);
            m_colors.push_back(0);
        }
        if (m_keys[i] == kFree) ++m_occupied;
        m_keys[i] = key;
        m_colors[i] = color;
    }

    void release(std::size_t i) {
        if (i < m_keys.size() && m_keys[i] != kFree) {
            m_keys[i] = kFree;
            --m_occupied;
        }
    }

    // Free slots inside the table stay, so lanes to their right keep their places.
    void trim() {
        while (!m_keys.empty() && m_keys.back() == kFree) {
            m_keys.pop_back();
            m_colors.pop_back();
        }
    }

private:
    std::vector<std::uint64_t> m_keys;  // the commit each lane waits for, or kFree
    std::vector<std::uint64_t> m_colors;
    std::size_t m_occupied = 0;
};

}  // namespace

Result<CommitGraph> build_commit_graph(std::span<const Commit> commits, const RepositorySnapshot& snapshot,
                                       bool text_filter_active) {
    auto indexed = index_commits(commits);
    if (!indexed) return fail(std::move(indexed.error()));
    const CommitIndex& index = **indexed;

    std::vector<PendingDecoration> pending = collect_decorations(snapshot, index.rows);
    std::size_t next_decoration = 0;

    // Parents outside the input, numbered after the last row, so that two children of one such
    // parent find the same lane.
    IdNumbers outside;
    const std::uint64_t row_count = commits.size();

    CommitGraph graph;
    graph.rows.reserve(commits.size());
    LaneTable lanes;
    std::uint64_t next_color = 0;
    std::vector<std::uint64_t> parent_keys;

    for (std::size_t r = 0; r < commits.size(); ++r) {
        const Commit& commit = commits[r];
        // Read ahead: the commit records, then their parent lists, then the parent texts.
        if (r + 16 < commits.size()) __builtin_prefetch(&commits[r + 16]);
        if (r + kParentWindow < commits.size()) index.ids.prefetch(r + kParentWindow);
        if (r + 8 < commits.size()) __builtin_prefetch(commits[r + 8].parents.data());
        if (r + 4 < commits.size()) {
            for (const std::string& parent : commits[r + 4].parents) __builtin_prefetch(parent.data());
        }

        // Resolve the parents: order check, repeated parents, and (filtered) parents outside.
        parent_keys.clear();
        for (const std::string& parent : commit.parents) {
            std::uint64_t key = index.find_below(r, parent);
            if (key != kAbsent) {
                if (key <= r) return fail("Parent " + parent + " is not after commit " + commit.id + " in graph");
            } else if (text_filter_active) {
                key = kSkipped;
            } else {
                key = row_count + outside.number(parent);
            }
            if (key != kSkipped && std::find(parent_keys.begin(), parent_keys.end(), key) != parent_keys.end()) {
                key = kSkipped;
            }
            parent_keys.push_back(key);
        }

        // 1. Node lane and colour.
        std::size_t w = lanes.find(r);
        std::uint64_t c = 0;
        if (w != kNone) {
            c = lanes.color(w);
        } else {
            w = lanes.first_free();
            c = next_color++;
        }
        // 2.
        graph.lane_count = std::max<std::uint64_t>(graph.lane_count, w + 1);

        // 3. The lanes above, including the one that waited for this commit. Their pieces go
        // straight into the row (step 6 only redirects a moved lane), whose list is sized for them
        // and one edge per remaining parent.
        std::size_t edge_count = 0;
        for (const std::uint64_t key : parent_keys) edge_count += key != kSkipped ? 1 : 0;
        GraphRow row;
        row.segments.reserve(lanes.occupied() + edge_count);
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            if (lanes.is_free(i)) continue;
            row.segments.push_back(i == w ? segment(SegmentAnchor::Top, i, SegmentAnchor::Middle, w, lanes.color(i))
                                          : segment(SegmentAnchor::Top, i, SegmentAnchor::Bottom, i, lanes.color(i)));
        }
        const std::size_t lanes_above = row.segments.size();
        // 4.
        lanes.release(w);

        // 5. Edges to the parents, after the lanes above.
        std::size_t moved_from = kNone;
        for (std::size_t j = 0; j < parent_keys.size(); ++j) {
            const std::uint64_t key = parent_keys[j];
            if (key == kSkipped) continue;
            std::size_t target = 0;
            std::uint64_t color = 0;
            const std::size_t waiting = lanes.find(key);
            if (waiting != kNone && j == 0 && waiting > w) {
                // Only the first parent pulls a lane leftwards, into the child's lane.
                color = lanes.color(waiting);
                lanes.release(waiting);
                lanes.set(w, key, color);
                moved_from = waiting;
                target = w;
            } else if (waiting != kNone) {
                target = waiting;
                color = lanes.color(waiting);
            } else if (j == 0) {
                target = w;
                color = c;
                lanes.set(w, key, c);
            } else {
                target = lanes.first_free();
                color = next_color++;
                lanes.set(target, key, color);
            }
            graph.lane_count = std::max<std::uint64_t>(graph.lane_count, target + 1);
            row.segments.push_back(segment(SegmentAnchor::Middle, w, SegmentAnchor::Bottom, target, color));
        }

        // 6. Row segments (lane_segments): a lane moved in step 5 runs from its top to the bottom
        // of the child's lane.
        if (moved_from != kNone) {
            for (std::size_t k = 0; k < lanes_above; ++k) {
                if (row.segments[k].from_lane() == moved_from) row.segments[k].set_to_lane(w);
            }
        }

        // 7.
        lanes.trim();

        // 8.
        std::size_t end = next_decoration;
        while (end < pending.size() && pending[end].row == r) ++end;
        if (end > next_decoration) {
            row.decorations.reserve(end - next_decoration);
            for (; next_decoration < end; ++next_decoration) {
                row.decorations.push_back(std::move(pending[next_decoration].decoration));
            }
        }
        row.lane = w;
        row.color = c;
        graph.rows.push_back(std::move(row));
    }
    return graph;
}

}  // namespace tesk::domain

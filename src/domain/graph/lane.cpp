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
    [[nodiscard]] std::uint64_t key(std::size_t i) const { return m_keys[i]; }

    void set(std::size_t i, std::uint64_t key, std::uint64_t color) {
        if (i == m_keys.size()) {
            m_keys.push_back(kFree);
            m_colors.push_back(0);
        }
        if (m_keys[i] == kFree) ++m_occupied;
        m_keys[i] = key;
        m_colors[i] = color;
    }

    // Adds a slot at the end, free when `key` is kFree.
    void append(std::uint64_t key, std::uint64_t color) {
        m_keys.push_back(key);
        m_colors.push_back(color);
        if (key != kFree) ++m_occupied;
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

// The hashes of the ids a tail's build covered, in an open-addressing table (0 marks a free slot),
// so that a page appended later is checked against them without indexing the list again.
void add_id_hash(GraphTail& tail, std::uint64_t hash) {
    hash |= hash == 0 ? 1 : 0;
    if ((tail.id_count + 1) * 2 > tail.id_hashes.size()) {
        std::vector<std::uint64_t> old = std::move(tail.id_hashes);
        tail.id_hashes.assign(std::max<std::size_t>(old.size() * 2, 1024), 0);
        tail.id_count = 0;
        for (const std::uint64_t h : old) {
            if (h != 0) add_id_hash(tail, h);
        }
    }
    const std::size_t mask = tail.id_hashes.size() - 1;
    std::size_t at = (hash >> 7) & mask;
    while (tail.id_hashes[at] != 0) {
        if (tail.id_hashes[at] == hash) return;
        at = (at + 1) & mask;
    }
    tail.id_hashes[at] = hash;
    ++tail.id_count;
}

// Whether an id of this hash may be among those covered; a hit is confirmed by the caller.
bool may_hold_id(const GraphTail& tail, std::uint64_t hash) {
    if (tail.id_hashes.empty()) return false;
    hash |= hash == 0 ? 1 : 0;
    const std::size_t mask = tail.id_hashes.size() - 1;
    for (std::size_t at = (hash >> 7) & mask; tail.id_hashes[at] != 0; at = (at + 1) & mask) {
        if (tail.id_hashes[at] == hash) return true;
    }
    return false;
}

// Whether `id` is among `commits`; only asked after its hash matched, so a scan is rare.
bool holds_id(const CommitList& commits, std::string_view id) {
    return std::any_of(commits.begin(), commits.end(), [&](const Commit& commit) { return commit.id == id; });
}

// The lane table, the colour counter and the lane count while rows are assigned.
struct LanePass {
    LaneTable lanes;
    std::uint64_t next_color = 0;
    std::uint64_t lane_count = 0;

    // Steps 1 to 7 for the commit whose key is `r`, with its parents' keys (kSkipped for a repeated
    // parent or one the text filter hides).
    GraphRow row(std::uint64_t r, const std::vector<std::uint64_t>& parent_keys) {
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
        lane_count = std::max<std::uint64_t>(lane_count, w + 1);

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
            lane_count = std::max<std::uint64_t>(lane_count, target + 1);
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
        row.lane = w;
        row.color = c;
        return row;
    }
};

// Step 8's labels: the pending decorations of row `r`, which come next in row order.
void take_decorations(std::vector<PendingDecoration>& pending, std::size_t& next, std::size_t r, GraphRow& row) {
    std::size_t end = next;
    while (end < pending.size() && pending[end].row == r) ++end;
    if (end == next) return;
    row.decorations.reserve(end - next);
    for (; next < end; ++next) row.decorations.push_back(std::move(pending[next].decoration));
}

// The read-ahead of the lane pass: the commit records, then their parent lists, then the parent
// texts.
void prefetch_rows(std::span<const Commit> commits, std::size_t r, const CommitIndex& index) {
    if (r + 16 < commits.size()) __builtin_prefetch(&commits[r + 16]);
    if (r + kParentWindow < commits.size()) index.ids.prefetch(r + kParentWindow);
    if (r + 8 < commits.size()) __builtin_prefetch(commits[r + 8].parents.data());
    if (r + 4 < commits.size()) {
        for (const std::string& parent : commits[r + 4].parents) __builtin_prefetch(parent.data());
    }
}

// The lanes still open below the last row, by the id each waits for, so that a later build can go
// on where this one stopped.
template <class IdOfKey>
void set_lanes(GraphTail& tail, const LanePass& pass, std::uint64_t rows, const IdOfKey& id_of_key) {
    tail.rows = rows;
    tail.next_color = pass.next_color;
    tail.waiting.clear();
    tail.colors.clear();
    for (std::size_t i = 0; i < pass.lanes.size(); ++i) {
        tail.waiting.push_back(pass.lanes.is_free(i) ? std::string() : id_of_key(pass.lanes.key(i)));
        tail.colors.push_back(pass.lanes.color(i));
    }
}

Result<CommitGraph> build(std::span<const Commit> commits, const RepositorySnapshot& snapshot, bool text_filter_active,
                          GraphTail* tail) {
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
    LanePass pass;
    std::vector<std::uint64_t> parent_keys;

    for (std::size_t r = 0; r < commits.size(); ++r) {
        const Commit& commit = commits[r];
        prefetch_rows(commits, r, index);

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

        GraphRow row = pass.row(r, parent_keys);
        // 8.
        take_decorations(pending, next_decoration, r, row);
        graph.rows.push_back(std::move(row));
    }
    graph.lane_count = pass.lane_count;
    if (tail != nullptr) {
        *tail = GraphTail{};
        set_lanes(*tail, pass, row_count, [&](std::uint64_t key) {
            return key < row_count ? commits[key].id : std::string(outside.id(static_cast<std::uint32_t>(key - row_count)));
        });
        tail->text_filter_active = text_filter_active;
        for (const Commit& commit : commits) add_id_hash(*tail, graph_detail::hash_id(commit.id));
    }
    return graph;
}

}  // namespace

Result<CommitGraph> build_commit_graph(std::span<const Commit> commits, const RepositorySnapshot& snapshot,
                                       bool text_filter_active) {
    return build(commits, snapshot, text_filter_active, nullptr);
}

Result<CommitGraph> build_commit_graph(std::span<const Commit> commits, const RepositorySnapshot& snapshot,
                                       bool text_filter_active, GraphTail& tail) {
    return build(commits, snapshot, text_filter_active, &tail);
}

Result<GraphExtension> extend_commit_graph(const CommitList& loaded, std::uint64_t loaded_lane_count, GraphTail& tail,
                                           std::span<const Commit> page, const RepositorySnapshot& snapshot,
                                           bool text_filter_active) {
    GraphExtension extension;
    // Rows above would change with a text filter (parents it hid may be loaded now), and a tail
    // of another list cannot go on: both build the whole graph instead.
    if (text_filter_active || tail.text_filter_active || tail.rows != loaded.size()) {
        std::vector<Commit> all;
        all.reserve(loaded.size() + page.size());
        all.insert(all.end(), loaded.begin(), loaded.end());
        all.insert(all.end(), page.begin(), page.end());
        auto graph = build(all, snapshot, text_filter_active, &tail);
        if (!graph) return fail(std::move(graph.error()));
        extension.rows = std::move(graph->rows);
        extension.lane_count = graph->lane_count;
        extension.rebuilt = true;
        return extension;
    }

    // The order checks over the whole list, in its row order: the loaded rows passed them once, so
    // only the page's ids can repeat an earlier one, and only the page's parents can point upwards.
    auto above = [&](std::string_view id) { return may_hold_id(tail, graph_detail::hash_id(id)) && holds_id(loaded, id); };
    std::vector<std::uint64_t> hashes(page.size());
    CommitIndex index(page, hashes);
    for (std::size_t row = 0; row < page.size(); ++row) {
        const auto value = static_cast<std::uint32_t>(row);
        if (above(page[row].id) || index.rows.insert(value, hashes[row]) != value) {
            return fail("Duplicate commit " + page[row].id + " in graph");
        }
    }
    const std::uint64_t base = loaded.size();
    const std::uint64_t row_count = base + page.size();

    std::vector<PendingDecoration> pending = collect_decorations(snapshot, index.rows);
    std::size_t next_decoration = 0;

    // The open lanes, keyed as a build over the whole list keys them: a loaded commit by its row,
    // one outside the list after the last row.
    IdNumbers outside;
    auto key_of = [&](std::string_view id) -> std::uint64_t {
        const std::uint32_t row = index.rows.find(id);
        return row != kAbsent ? base + row : row_count + outside.number(id);
    };
    LanePass pass;
    pass.next_color = tail.next_color;
    pass.lane_count = loaded_lane_count;
    for (std::size_t i = 0; i < tail.waiting.size(); ++i) {
        pass.lanes.append(tail.waiting[i].empty() ? kFree : key_of(tail.waiting[i]), tail.colors[i]);
    }
    pass.lanes.trim();

    extension.rows.reserve(page.size());
    std::vector<std::uint64_t> parent_keys;
    for (std::size_t r = 0; r < page.size(); ++r) {
        const Commit& commit = page[r];
        prefetch_rows(page, r, index);
        parent_keys.clear();
        for (const std::string& parent : commit.parents) {
            const std::uint32_t found = index.find_below(r, parent);
            std::uint64_t key = 0;
            if (found != kAbsent) {
                if (found <= r) return fail("Parent " + parent + " is not after commit " + commit.id + " in graph");
                key = base + found;
            } else if (above(parent)) {
                return fail("Parent " + parent + " is not after commit " + commit.id + " in graph");
            } else {
                key = row_count + outside.number(parent);
            }
            if (std::find(parent_keys.begin(), parent_keys.end(), key) != parent_keys.end()) key = kSkipped;
            parent_keys.push_back(key);
        }
        GraphRow row = pass.row(base + r, parent_keys);
        take_decorations(pending, next_decoration, r, row);
        extension.rows.push_back(std::move(row));
    }
    extension.lane_count = pass.lane_count;
    // The tail's lanes are read above while the new ones are built, so they are set last.
    set_lanes(tail, pass, row_count, [&](std::uint64_t key) {
        return key < row_count ? page[key - base].id : std::string(outside.id(static_cast<std::uint32_t>(key - row_count)));
    });
    for (std::size_t row = 0; row < page.size(); ++row) add_id_hash(tail, hashes[row]);
    return extension;
}

}  // namespace tesk::domain

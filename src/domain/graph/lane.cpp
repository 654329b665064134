#include "domain/graph/lane.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "domain/graph/id_table.hpp"

namespace tesk::domain {

namespace {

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
// How many rows ahead of the one being indexed its id is hashed and its table slot fetched: over a
// long list each is otherwise a cache miss.
constexpr std::size_t kAhead = 16;

// Both ends of a text, which may lie in two cache lines.
void prefetch_text(const std::string& text) {
    __builtin_prefetch(text.data());
    if (!text.empty()) __builtin_prefetch(text.data() + text.size() - 1);
}

// The commits' ids in a table, and where each commit's parents are: the row of a parent found
// below its child, or kAbsent for one that is not (outside the list, or above its child: the lane
// pass tells which, in row order, so that the first failure is the one a row by row check meets).
// The lane pass reads these compact arrays instead of each commit's parent texts.
struct CommitIndex {
    explicit CommitIndex(std::span<const Commit> list)
        : commits(list), prefixes(list.size()), hashes(list.size()), first_parent(list.size()), rows(list) {}
    CommitIndex(const CommitIndex&) = delete;
    CommitIndex& operator=(const CommitIndex&) = delete;

    std::span<const Commit> commits;
    std::vector<std::uint64_t> prefixes;  // the first bytes of every id, for the nearby scan
    std::vector<std::uint64_t> hashes;    // hash_id of every id
    // Filled from the last commit upwards: the entries of commit r start at first_parent[r] and end
    // where those of commit r - 1 start.
    std::vector<std::uint32_t> first_parent;
    std::vector<std::uint32_t> parent_rows;
    RowIndex rows;

    void take_id(std::size_t row) {
        const std::string& id = commits[row].id;
        hashes[row] = graph_detail::hash_id(id);
        prefixes[row] = graph_detail::id_prefix(id);
    }

    // The parents of `row`, as parent_rows entries.
    [[nodiscard]] std::span<const std::uint32_t> parents_of(std::size_t row) const {
        const std::size_t end = row == 0 ? parent_rows.size() : first_parent[row - 1];
        return std::span<const std::uint32_t>(parent_rows).subspan(first_parent[row], end - first_parent[row]);
    }

    // The row of `id` if it is below `row`, or kAbsent; the rows just after `row` are scanned
    // first, then the table (which may hold only the rows below).
    [[nodiscard]] std::uint32_t find_below(std::size_t row, std::string_view id) const {
        const std::uint64_t prefix = graph_detail::id_prefix(id);
        const std::size_t end = std::min(prefixes.size(), row + 1 + kParentWindow);
        for (std::size_t j = row + 1; j < end; ++j) {
            if (prefixes[j] == prefix && graph_detail::same_id(commits[j].id, id)) return static_cast<std::uint32_t>(j);
        }
        const std::uint32_t found = rows.find(id);
        return found != kAbsent && found > row ? found : kAbsent;
    }

    void add_parents(std::size_t row) {
        first_parent[row] = static_cast<std::uint32_t>(parent_rows.size());
        for (const std::string& parent : commits[row].parents) parent_rows.push_back(find_below(row, parent));
    }

    // The read-ahead of a pass from the last row upwards, at `row`: the commit records, their id
    // texts and parent lists, then the parent texts.
    void prefetch_upwards(std::size_t row) const {
        if (row >= 4 * kAhead) {
            // Only the id and the parent list of a record are read; they may straddle two lines.
            const Commit& commit = commits[row - 4 * kAhead];
            __builtin_prefetch(&commit.id);
            __builtin_prefetch(reinterpret_cast<const char*>(&commit.parents) + sizeof commit.parents - 1);
        }
        if (row >= 3 * kAhead) {
            const Commit& commit = commits[row - 3 * kAhead];
            prefetch_text(commit.id);
            __builtin_prefetch(commit.parents.data());
            if (commit.parents.size() > 1) __builtin_prefetch(&commit.parents.back());
        }
        if (row >= 2 * kAhead) {
            for (const std::string& parent : commits[row - 2 * kAhead].parents) prefetch_text(parent);
        }
    }
};

// The first id that repeats an earlier one, in row order, as its failure.
std::string duplicate_failure(std::span<const Commit> commits) {
    RowIndex seen(commits);
    for (std::size_t row = 0; row < commits.size(); ++row) {
        const auto value = static_cast<std::uint32_t>(row);
        if (seen.insert(value, graph_detail::hash_id(commits[row].id)) != value) {
            return "Duplicate commit " + commits[row].id + " in graph";
        }
    }
    return "Duplicate commit in graph";
}

// Step 1 of the order checks (every id once) and the parent lookups, in one pass from the last
// commit upwards that reads each commit record once: when a commit's parents are looked up, the
// table holds exactly the rows below it, and the nearby rows were just read. The parent order check
// runs row by row in the lane pass, which visits rows and parents in the same order as the checks.
Result<std::unique_ptr<CommitIndex>> index_commits(std::span<const Commit> commits) {
    const std::size_t n = commits.size();
    auto index = std::make_unique<CommitIndex>(commits);
    index->parent_rows.reserve(n + n / 4);
    for (std::size_t row = n; row-- > n - std::min(n, kAhead);) index->take_id(row);
    for (std::size_t row = n; row-- > 0;) {
        index->prefetch_upwards(row);
        if (row >= kAhead) {
            index->take_id(row - kAhead);
            index->rows.prefetch(index->hashes[row - kAhead]);
        }
        index->add_parents(row);
        const auto value = static_cast<std::uint32_t>(row);
        if (index->rows.insert(value, index->hashes[row]) != value) return fail(duplicate_failure(commits));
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

// The lanes by slot, with the slot of every key held and the free slots in a bit set: a wide graph
// has hundreds of lanes, and every row looks up its own key, its first parent's and often the
// lowest free slot. A key is held by at most one slot, since every parent is looked up before a
// slot is taken for it.
class LaneTable {
public:
    // Keys below `first_key` are never held.
    explicit LaneTable(std::uint64_t first_key = 0) : m_first_key(first_key) {}

    // The slot waiting for `key`, or kNone.
    [[nodiscard]] std::size_t find(std::uint64_t key) const {
        const std::uint64_t at = key - m_first_key;
        return at < m_slot_of.size() && m_slot_of[at] != kNoSlot ? m_slot_of[at] : kNone;
    }

    // The lowest free slot, or the table length when none is free.
    [[nodiscard]] std::size_t first_free() const {
        if (m_occupied == m_keys.size()) return m_keys.size();
        for (std::size_t word = 0; word < m_free.size(); ++word) {
            if (m_free[word] != 0) return word * 64 + static_cast<std::size_t>(std::countr_zero(m_free[word]));
        }
        return m_keys.size();
    }

    [[nodiscard]] std::size_t size() const { return m_keys.size(); }
    [[nodiscard]] std::size_t occupied() const { return m_occupied; }
    [[nodiscard]] bool is_free(std::size_t i) const { return m_keys[i] == kFree; }
    [[nodiscard]] std::uint64_t color(std::size_t i) const { return m_colors[i]; }
    [[nodiscard]] std::uint64_t key(std::size_t i) const { return m_keys[i]; }

    void set(std::size_t i, std::uint64_t key, std::uint64_t color) {
        if (i == m_keys.size()) append(kFree, 0);
        release(i);
        m_keys[i] = key;
        m_colors[i] = color;
        hold(i);
    }

    // Adds a slot at the end, free when `key` is kFree.
    void append(std::uint64_t key, std::uint64_t color) {
        m_keys.push_back(key);
        m_colors.push_back(color);
        if (m_free.size() * 64 < m_keys.size()) m_free.push_back(0);
        if (key == kFree) {
            mark_free(m_keys.size() - 1, true);
        } else {
            hold(m_keys.size() - 1);
        }
    }

    void release(std::size_t i) {
        if (i < m_keys.size() && m_keys[i] != kFree) {
            m_slot_of[m_keys[i] - m_first_key] = kNoSlot;
            m_keys[i] = kFree;
            mark_free(i, true);
            --m_occupied;
        }
    }

    // Free slots inside the table stay, so lanes to their right keep their places.
    void trim() {
        while (!m_keys.empty() && m_keys.back() == kFree) {
            mark_free(m_keys.size() - 1, false);
            m_keys.pop_back();
            m_colors.pop_back();
        }
        m_free.resize((m_keys.size() + 63) / 64);
    }

private:
    static constexpr std::uint32_t kNoSlot = UINT32_MAX;

    void hold(std::size_t i) {
        const std::uint64_t at = m_keys[i] - m_first_key;
        if (at >= m_slot_of.size()) m_slot_of.resize(std::max<std::size_t>(at + 1, m_slot_of.size() * 2), kNoSlot);
        m_slot_of[at] = static_cast<std::uint32_t>(i);
        mark_free(i, false);
        ++m_occupied;
    }

    void mark_free(std::size_t i, bool free) {
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        m_free[i / 64] = free ? (m_free[i / 64] | bit) : (m_free[i / 64] & ~bit);
    }

    std::uint64_t m_first_key = 0;
    std::vector<std::uint64_t> m_keys;  // the commit each lane waits for, or kFree
    std::vector<std::uint64_t> m_colors;
    std::vector<std::uint64_t> m_free;     // bit i set when slot i is free
    std::vector<std::uint32_t> m_slot_of;  // by key - m_first_key: the slot holding it, or kNoSlot
    std::size_t m_occupied = 0;
};

// The hashes of the ids a tail's build covered, in an open-addressing table (0 marks a free slot),
// so that a page appended later is checked against them without indexing the list again. The
// table is kept for as long as the list is shown and is asked only a few thousand times a page,
// so it is filled up to four fifths before it doubles.
void add_id_hash(GraphTail& tail, std::uint64_t hash) {
    hash |= hash == 0 ? 1 : 0;
    if ((tail.id_count + 1) * 5 > tail.id_hashes.size() * 4) {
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
    // Lanes taken at the row above: whether they pass straight through the next row is known
    // only there.
    std::vector<std::uint32_t> taken_above;
    std::vector<std::uint32_t> taken;
    std::vector<GraphSegment> edges;

    // Steps 1 to 7 for the commit whose key is `r`, with its parents' keys (kSkipped for a repeated
    // parent or one the text filter hides), written as the next row of `graph`. Only the lanes
    // that change at this row are visited: a lane waiting for a commit further down goes on in its
    // span.
    void row(std::uint64_t r, std::span<const std::uint64_t> parent_keys, CommitGraph& graph) {
        // 1. Node lane and colour.
        std::size_t w = lanes.find(r);
        const bool waited = w != kNone;
        std::uint64_t c = 0;
        if (waited) {
            c = lanes.color(w);
        } else {
            w = lanes.first_free();
            c = next_color++;
        }
        // 2. The row starts at its node, widening the graph when the node opens a lane.
        lane_count = std::max<std::uint64_t>(lane_count, w + 1);
        graph.begin_row(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(c));

        // 3. The lane that waited for this commit ends at its node.
        if (waited) {
            graph.add_piece(segment(SegmentAnchor::Top, w, SegmentAnchor::Middle, w, c));
            graph.end_pass(static_cast<std::uint32_t>(w));
        }
        // 4. The node's lane is free until a parent takes it again.
        lanes.release(w);

        // 5. Edges to the parents.
        std::size_t moved_from = kNone;
        std::uint64_t moved_color = 0;
        edges.clear();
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
                moved_color = color;
                target = w;
                taken.push_back(static_cast<std::uint32_t>(w));
            } else if (waiting != kNone) {
                target = waiting;
                color = lanes.color(waiting);
            } else if (j == 0) {
                target = w;
                color = c;
                lanes.set(w, key, c);
                taken.push_back(static_cast<std::uint32_t>(w));
            } else {
                target = lanes.first_free();
                color = next_color++;
                lanes.set(target, key, color);
                taken.push_back(static_cast<std::uint32_t>(target));
            }
            lane_count = std::max<std::uint64_t>(lane_count, target + 1);
            edges.push_back(segment(SegmentAnchor::Middle, w, SegmentAnchor::Bottom, target, color));
        }

        // 6. Row segments (lane_segments): a lane moved in step 5 runs from its top to the bottom
        // of the child's lane; it is right of the node's lane, so its piece follows the node's.
        if (moved_from != kNone) {
            graph.add_piece(segment(SegmentAnchor::Top, moved_from, SegmentAnchor::Bottom, w, moved_color));
            graph.end_pass(static_cast<std::uint32_t>(moved_from));
        }
        for (const GraphSegment& edge : edges) graph.add_piece(edge);
        // Every other lane taken at the row above passes straight through this one.
        for (const std::uint32_t lane : taken_above) {
            if (lane != w && lane != moved_from) graph.start_pass(lane, static_cast<std::uint32_t>(lanes.color(lane)));
        }
        taken_above.swap(taken);
        taken.clear();

        // 7. Free lanes at the right end are dropped before the next row.
        lanes.trim();
        graph.end_row();
    }
};

// Step 8's labels: the pending decorations of row `r`, which come next in row order.
void take_decorations(std::vector<PendingDecoration>& pending, std::size_t& next, std::size_t r, CommitGraph& graph) {
    std::size_t end = next;
    while (end < pending.size() && pending[end].row == r) ++end;
    if (end == next) return;
    std::vector<Decoration> labels;
    labels.reserve(end - next);
    for (; next < end; ++next) labels.push_back(std::move(pending[next].decoration));
    graph.set_decorations(Decorations(std::move(labels)));
}

// The lanes still open below the last row, by the id each waits for, so that a later build can go
// on where this one stopped. The ids of `id_of_key` may be views of the tail's own ids (a lane that
// waits past the page keeps the id it waited for), so the old ones are dropped only at the end.
template <class IdOfKey>
void set_lanes(GraphTail& tail, const LanePass& pass, std::uint64_t rows, const IdOfKey& id_of_key) {
    tail.rows = rows;
    tail.next_color = pass.next_color;
    std::vector<std::string> waiting;
    std::vector<std::uint64_t> colors;
    waiting.reserve(pass.lanes.size());
    colors.reserve(pass.lanes.size());
    for (std::size_t i = 0; i < pass.lanes.size(); ++i) {
        waiting.push_back(pass.lanes.is_free(i) ? std::string() : id_of_key(pass.lanes.key(i)));
        colors.push_back(pass.lanes.color(i));
    }
    tail.waiting = std::move(waiting);
    tail.colors = std::move(colors);
}

constexpr std::uint64_t kMisplaced = UINT64_MAX - 2;

// Resolves the parents of row `r` into `keys`: a parent below it by its row after `base`, one not
// below it by `key_outside(parent)` (kMisplaced when the parent is above the commit, kSkipped when
// it is hidden), a repeated parent as kSkipped. On a misplaced parent the failure is returned.
template <class KeyOutside>
std::optional<std::string> parent_keys(const CommitIndex& index, std::size_t r, std::uint64_t base,
                                       const KeyOutside& key_outside, std::vector<std::uint64_t>& keys) {
    keys.clear();
    const std::span<const std::uint32_t> found = index.parents_of(r);
    for (std::size_t j = 0; j < found.size(); ++j) {
        std::uint64_t key = 0;
        if (found[j] != kAbsent) {
            key = base + found[j];
        } else {
            // Rare: only parents outside the list, or a misplaced one, are read again.
            const Commit& commit = index.commits[r];
            key = key_outside(std::string_view(commit.parents[j]));
            if (key == kMisplaced) return "Parent " + commit.parents[j] + " is not after commit " + commit.id + " in graph";
        }
        if (key != kSkipped && std::find(keys.begin(), keys.end(), key) != keys.end()) key = kSkipped;
        keys.push_back(key);
    }
    return std::nullopt;
}

// Room for the rows of the indexed commits: a piece for the node and one for each edge, and about
// one span for every lane an edge takes.
void reserve_rows(CommitGraph& graph, const CommitIndex& index) {
    const std::size_t rows = index.commits.size();
    graph.reserve(rows, rows + index.parent_rows.size() + rows / 32, index.parent_rows.size());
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
    auto key_outside = [&](std::string_view parent) -> std::uint64_t {
        if (index.rows.find(parent) != kAbsent) return kMisplaced;
        return text_filter_active ? kSkipped : row_count + outside.number(parent);
    };

    CommitGraph graph;
    reserve_rows(graph, index);
    LanePass pass;
    std::vector<std::uint64_t> keys;
    for (std::size_t r = 0; r < commits.size(); ++r) {
        if (auto failure = parent_keys(index, r, 0, key_outside, keys)) return fail(std::move(*failure));
        pass.row(r, keys, graph);
        // 8. The row's reference labels.
        take_decorations(pending, next_decoration, r, graph);
    }
    graph.lane_count = pass.lane_count;
    graph.shrink_to_fit();
    if (tail != nullptr) {
        *tail = GraphTail{};
        set_lanes(*tail, pass, row_count, [&](std::uint64_t key) {
            return key < row_count ? commits[key].id : std::string(outside.id(static_cast<std::uint32_t>(key - row_count)));
        });
        tail->text_filter_active = text_filter_active;
        for (const std::uint64_t hash : index.hashes) add_id_hash(*tail, hash);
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
        extension.rows = std::move(*graph);
        extension.rebuilt = true;
        return extension;
    }

    // The order checks over the whole list, in its row order: the loaded rows passed them once, so
    // only the page's ids can repeat an earlier one, and only the page's parents can point upwards.
    auto above = [&](std::string_view id) { return may_hold_id(tail, graph_detail::hash_id(id)) && holds_id(loaded, id); };
    CommitIndex index(page);
    for (std::size_t row = 0; row < page.size(); ++row) {
        index.take_id(row);
        const auto value = static_cast<std::uint32_t>(row);
        if (above(page[row].id) || index.rows.insert(value, index.hashes[row]) != value) {
            return fail("Duplicate commit " + page[row].id + " in graph");
        }
    }
    // The parents, looked up from the last commit upwards as a build does.
    index.parent_rows.reserve(page.size() + page.size() / 4);
    for (std::size_t row = page.size(); row-- > 0;) {
        index.prefetch_upwards(row);
        index.add_parents(row);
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
    auto key_outside = [&](std::string_view parent) -> std::uint64_t {
        if (index.rows.find(parent) != kAbsent || above(parent)) return kMisplaced;
        return row_count + outside.number(parent);
    };
    LanePass pass;
    pass.lanes = LaneTable(base);
    pass.next_color = tail.next_color;
    pass.lane_count = loaded_lane_count;
    for (std::size_t i = 0; i < tail.waiting.size(); ++i) {
        pass.lanes.append(tail.waiting[i].empty() ? kFree : key_of(tail.waiting[i]), tail.colors[i]);
        // The open lanes pass on into the page, as they passed the last loaded row.
        if (!tail.waiting[i].empty()) pass.taken_above.push_back(static_cast<std::uint32_t>(i));
    }
    pass.lanes.trim();

    extension.rows = CommitGraph(base);
    reserve_rows(extension.rows, index);
    std::vector<std::uint64_t> keys;
    for (std::size_t r = 0; r < page.size(); ++r) {
        if (auto failure = parent_keys(index, r, base, key_outside, keys)) return fail(std::move(*failure));
        pass.row(base + r, keys, extension.rows);
        take_decorations(pending, next_decoration, r, extension.rows);
    }
    extension.rows.lane_count = pass.lane_count;
    // The tail's lanes are read above while the new ones are built, so they are set last.
    set_lanes(tail, pass, row_count, [&](std::uint64_t key) {
        return key < row_count ? page[key - base].id : std::string(outside.id(static_cast<std::uint32_t>(key - row_count)));
    });
    for (const std::uint64_t hash : index.hashes) add_id_hash(tail, hash);
    return extension;
}

}  // namespace tesk::domain

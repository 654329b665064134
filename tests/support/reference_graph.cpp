/*
 * Builds the graph in one pass over the commits, keeping a lane table in which each filled slot
 * names the commit that lane is waiting for and its colour. A commit takes the lane waiting for it
 * or a free one, then its parents are given lanes for the rows below. The segments of a row
 * combine the table as it stood before the commit with the edges to its parents. This only works
 * when parents follow their children, so the order is checked first. Labels are collected by
 * commit id beforehand and moved into the matching rows.
 */
#include "support/reference_graph.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tesk::testing {

using namespace domain;

namespace {

struct Slot {
    std::string id;
    std::uint64_t color = 0;
};

GraphSegment piece(SegmentAnchor from, std::uint64_t from_lane, SegmentAnchor to, std::uint64_t to_lane,
                   std::uint64_t color) {
    return {anchor_value(from), from_lane, anchor_value(to), to_lane, color};
}

std::unordered_map<std::string, std::vector<Decoration>> reference_decorations(const RepositorySnapshot& snapshot) {
    std::unordered_map<std::string, std::vector<Decoration>> labels;
    if (snapshot.head) {
        labels[*snapshot.head].push_back(
            {snapshot.branch ? "HEAD \u2192 " + *snapshot.branch : std::string("HEAD"), DecorationKind::Head});
    }
    const auto without = [](const std::string& name, const std::string& prefix) -> std::optional<std::string> {
        if (name.rfind(prefix, 0) != 0) return std::nullopt;
        return name.substr(prefix.size());
    };
    for (const Reference& reference : snapshot.references) {
        if (!reference.commit) continue;
        const std::string& commit = *reference.commit;
        if (auto branch = without(reference.name, "refs/heads/")) {
            // The HEAD label already names the checked-out branch, so it gets no second label on
            // that commit.
            if (snapshot.branch == *branch && snapshot.head && commit == *snapshot.head) continue;
            labels[commit].push_back({*branch, DecorationKind::LocalBranch});
        } else if (auto remote = without(reference.name, "refs/remotes/")) {
            // A symbolic remote reference, such as refs/remotes/origin/HEAD, only points at
            // another reference and gets no label.
            if (reference.symref.empty()) labels[commit].push_back({*remote, DecorationKind::RemoteBranch});
        } else if (auto tag = without(reference.name, "refs/tags/")) {
            labels[commit].push_back({*tag, DecorationKind::Tag});
        }
    }
    for (auto& [commit, list] : labels) {
        // The sort is stable, so labels of the same kind keep the order of the snapshot.
        std::stable_sort(list.begin(), list.end(),
                         [](const Decoration& a, const Decoration& b) { return a.kind < b.kind; });
    }
    return labels;
}

}  // namespace

Result<ReferenceGraph> reference_graph(std::span<const Commit> commits, const RepositorySnapshot& snapshot,
                                       bool text_filter_active) {
    // Order checks.
    std::unordered_map<std::string, std::size_t> row_of;
    for (std::size_t i = 0; i < commits.size(); ++i) {
        if (!row_of.emplace(commits[i].id, i).second) return fail("Duplicate commit " + commits[i].id + " in graph");
    }
    for (std::size_t i = 0; i < commits.size(); ++i) {
        for (const std::string& parent : commits[i].parents) {
            const auto found = row_of.find(parent);
            // Using <= also rejects a commit that names itself as parent; a parent absent from the
            // list passes.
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

    ReferenceGraph graph;
    std::vector<std::optional<Slot>> table;
    std::uint64_t counter = 0;
    // No id is ever in two slots at once: a parent is put in a slot only when no slot holds it or
    // after its old slot was emptied.
    const auto lowest_holding = [&](const std::string& id) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (table[i] && table[i]->id == id) return i;
        }
        return std::nullopt;
    };
    const auto lowest_free = [&] {
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (!table[i]) return i;
        }
        return table.size();
    };
    // `at` is at most the table's size, where it appends a lane.
    const auto put = [&](std::size_t at, Slot slot) {
        if (at == table.size()) table.emplace_back();
        table[at] = std::move(slot);
    };

    for (const Commit& commit : commits) {
        // 1.
        std::size_t w = 0;
        std::uint64_t c = 0;
        if (const auto held = lowest_holding(commit.id)) {
            w = *held;
            c = table[w]->color;
        } else {
            w = lowest_free();
            // A commit no lane waits for, such as a branch tip, starts a new colour; the counter
            // never hands out a number twice.
            c = counter++;
        }
        // 2.
        graph.lane_count = std::max<std::uint64_t>(graph.lane_count, w + 1);
        // 3.
        struct Above {
            std::size_t index;
            std::uint64_t color;
        };
        std::vector<Above> above;
        // Copied before the table changes, because the upper half of the row shows the lanes as
        // they arrive from the row above.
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
            // Only the parents before j are searched, so a parent listed twice gets one edge.
            if (std::find(commit.parents.begin(), commit.parents.begin() + static_cast<std::ptrdiff_t>(j), parent) !=
                commit.parents.begin() + static_cast<std::ptrdiff_t>(j)) {
                continue;
            }
            // Under a text filter a parent outside the list gets no lane. Without one it does, and
            // that lane stays open down to the last row.
            if (text_filter_active && !visible.contains(parent)) continue;
            std::size_t t = 0;
            std::uint64_t color = 0;
            // A first parent waiting further right is pulled into this commit's lane and keeps its
            // colour. With the commit in lane 0 and the parent in lane 2, slot 2 empties, slot 0
            // takes the parent, and the line in lane 2 bends to lane 0.
            if (const auto held = lowest_holding(parent); held && j == 0 && *held > w) {
                color = table[*held]->color;
                table[*held].reset();
                put(w, {parent, color});
                moved_from = *held;
                t = w;
            } else if (held) {
                t = *held;
                color = table[*held]->color;
            } else if (j == 0) {
                t = w;
                color = c;
                put(w, {parent, c});
            } else {
                // A further parent opens a lane of its own: a first commit with two new parents
                // keeps lane 0 and colour 0 for the first, and the second gets lane 1 and colour
                // 1.
                t = lowest_free();
                color = counter++;
                put(t, {parent, color});
            }
            graph.lane_count = std::max<std::uint64_t>(graph.lane_count, t + 1);
            edges.push_back(piece(SegmentAnchor::Middle, w, SegmentAnchor::Bottom, t, color));
        }
        // 6.
        std::vector<GraphSegment> pieces;
        for (const Above& lane : above) {
            if (lane.index == w) {
                pieces.push_back(piece(SegmentAnchor::Top, lane.index, SegmentAnchor::Middle, w, lane.color));
            } else {
                // An empty moved_from equals no index, so without a move these lanes run straight
                // down.
                const std::size_t to = moved_from == lane.index ? w : lane.index;
                pieces.push_back(piece(SegmentAnchor::Top, lane.index, SegmentAnchor::Bottom, to, lane.color));
            }
        }
        pieces.insert(pieces.end(), edges.begin(), edges.end());
        GraphRow row;
        row.segments = GraphSegments(pieces);
        // 7.
        while (!table.empty() && !table.back()) table.pop_back();
        // 8.
        if (const auto found = labels.find(commit.id); found != labels.end()) {
            // Moving the labels out is fine because ids are unique, so no later row looks for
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

}  // namespace tesk::testing

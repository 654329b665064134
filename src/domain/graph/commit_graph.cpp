#include "domain/graph/commit_graph.hpp"

#include <algorithm>

namespace tesk::domain {

namespace {

constexpr auto kTop = static_cast<std::uint64_t>(SegmentAnchor::Top);
constexpr auto kBottom = static_cast<std::uint64_t>(SegmentAnchor::Bottom);

bool by_lane(const GraphSegment& a, const GraphSegment& b) { return a.from_lane() < b.from_lane(); }

bool is_straight(const GraphSegment& piece) {
    return piece.from_anchor() == kTop && piece.to_anchor() == kBottom && piece.from_lane() == piece.to_lane();
}

// The pieces a row lists first (those of the lanes above it), up to its first other piece.
std::size_t top_count(const GraphSegment* pieces, std::size_t count) {
    std::size_t tops = 0;
    while (tops < count && pieces[tops].from_anchor() == kTop) ++tops;
    return tops;
}

// Room for `extra` more entries. A long history grows by a page at a time: doubling would leave up
// to as much room again unused, and exact room would copy the whole list on every page, so the
// list grows by an eighth at a time.
template <class List>
void make_room(List& list, std::size_t extra) {
    const std::size_t wanted = list.size() + extra;
    if (wanted <= list.capacity()) return;
    list.reserve(std::max(wanted, list.size() + list.size() / 8));
}

}  // namespace

const Decorations& CommitGraph::decorations(std::size_t row) const {
    static const Decorations kNone;
    const auto found = std::lower_bound(m_labelled_rows.begin(), m_labelled_rows.end(), static_cast<std::uint32_t>(row));
    if (found == m_labelled_rows.end() || *found != row) return kNone;
    return m_labels[static_cast<std::size_t>(found - m_labelled_rows.begin())];
}

void CommitGraph::segments(std::size_t row, std::vector<GraphSegment>& out) const {
    out.clear();
    const auto r = static_cast<std::uint32_t>(row);
    const std::size_t first_piece = m_rows[row].first_piece;
    const GraphSegment* pieces = m_pieces.data() + first_piece;
    const std::size_t count = pieces_end(row) - first_piece;

    // The lanes passing straight through: those listed at the checkpoint above that have not
    // ended yet, then those that started since, in lane order.
    const std::size_t at = row / kCheckpointRows;
    const Checkpoint& checkpoint = m_checkpoints[at];
    const std::size_t listed_end = at + 1 < m_checkpoints.size() ? m_checkpoints[at + 1].first : m_checkpoint_spans.size();
    for (std::size_t i = checkpoint.first; i < listed_end; ++i) {
        const Pass& pass = m_passes[m_checkpoint_spans[i]];
        if (pass.end > r) out.emplace_back(kTop, pass.lane, kBottom, pass.lane, pass.color);
    }
    const std::size_t listed = out.size();
    for (std::size_t i = checkpoint.later; i < m_passes.size() && m_passes[i].first <= r; ++i) {
        const Pass& pass = m_passes[i];
        if (pass.end > r) out.emplace_back(kTop, pass.lane, kBottom, pass.lane, pass.color);
    }
    if (out.size() > listed) {
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(listed), out.end(), by_lane);
        std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(listed), out.end(), by_lane);
    }

    // The row's own pieces of the lanes above go between them by lane, then its edges follow.
    const std::size_t tops = top_count(pieces, count);
    const std::size_t straight = out.size();
    out.insert(out.end(), pieces, pieces + count);
    if (straight > 0 && tops > 0) {
        std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(straight),
                           out.begin() + static_cast<std::ptrdiff_t>(straight + tops), by_lane);
    }
}

std::vector<GraphSegment> CommitGraph::segments(std::size_t row) const {
    std::vector<GraphSegment> out;
    segments(row, out);
    return out;
}

GraphRow CommitGraph::row(std::size_t row) const {
    GraphRow result;
    result.segments = GraphSegments(segments(row));
    result.decorations = decorations(row);
    result.lane = lane(row);
    result.color = color(row);
    return result;
}

void CommitGraph::begin_row(std::uint32_t lane, std::uint32_t color) {
    m_rows.push_back(RowRecord{static_cast<std::uint32_t>(m_pieces.size()), lane, color});
}

void CommitGraph::start_pass(std::uint32_t lane, std::uint32_t color) {
    if (lane >= m_open.size()) m_open.resize(lane + 1, kNoPass);
    m_open[lane] = static_cast<std::uint32_t>(m_passes.size());
    m_passes.push_back(Pass{lane, color, current_row(), kOpen});
}

void CommitGraph::end_pass(std::uint32_t lane) {
    if (lane >= m_open.size() || m_open[lane] == kNoPass) return;
    m_passes[m_open[lane]].end = current_row();
    m_open[lane] = kNoPass;
}

void CommitGraph::set_decorations(Decorations decorations) {
    if (decorations.empty()) return;
    m_labelled_rows.push_back(current_row());
    m_labels.push_back(std::move(decorations));
}

void CommitGraph::end_row() {
    if (current_row() % kCheckpointRows != 0) return;
    m_checkpoints.push_back(
        Checkpoint{static_cast<std::uint32_t>(m_checkpoint_spans.size()), static_cast<std::uint32_t>(m_passes.size())});
    for (const std::uint32_t pass : m_open) {
        if (pass != kNoPass) m_checkpoint_spans.push_back(pass);
    }
}

void CommitGraph::push_back(const GraphRow& row) {
    begin_row(row.lane, row.color);
    const std::size_t count = row.segments.size();
    const std::size_t tops = top_count(row.segments.begin(), count);
    // Only a row that lists its lanes above in lane order, and no such piece after its edges, can
    // give its straight pieces to spans and get them back in the same places.
    bool ordered = std::none_of(row.segments.begin() + tops, row.segments.end(),
                                [](const GraphSegment& piece) { return piece.from_anchor() == kTop; });
    for (std::size_t i = 1; i < tops && ordered; ++i) ordered = row.segments[i - 1].from_lane() < row.segments[i].from_lane();

    std::vector<bool> passing(m_open.size(), false);
    for (std::size_t i = 0; i < count; ++i) {
        const GraphSegment& piece = row.segments[i];
        if (!ordered || i >= tops || !is_straight(piece)) {
            add_piece(piece);
            continue;
        }
        const auto lane = static_cast<std::uint32_t>(piece.from_lane());
        const bool continues = lane < m_open.size() && m_open[lane] != kNoPass && m_passes[m_open[lane]].color == piece.color();
        if (continues) {
            passing[lane] = true;
        } else {
            end_pass(lane);
            start_pass(lane, static_cast<std::uint32_t>(piece.color()));
        }
    }
    for (std::size_t lane = 0; lane < passing.size(); ++lane) {
        if (!passing[lane] && m_open[lane] != kNoPass && m_passes[m_open[lane]].first != current_row()) {
            end_pass(static_cast<std::uint32_t>(lane));
        }
    }
    set_decorations(row.decorations);
    end_row();
}

void CommitGraph::append(CommitGraph&& below) {
    make_room(m_rows, below.m_rows.size());
    make_room(m_pieces, below.m_pieces.size());
    make_room(m_passes, below.m_passes.size());
    make_room(m_checkpoint_spans, below.m_checkpoint_spans.size());
    make_room(m_checkpoints, below.m_checkpoints.size());
    make_room(m_labelled_rows, below.m_labelled_rows.size());
    make_room(m_labels, below.m_labels.size());
    const auto base = static_cast<std::uint32_t>(m_rows.size());
    const auto piece_base = static_cast<std::uint32_t>(m_pieces.size());
    const auto listed_base = static_cast<std::uint32_t>(m_checkpoint_spans.size());
    const auto pass_base = static_cast<std::uint32_t>(m_passes.size());

    // A lane passing the last row here and the first row there is one span: this one goes on.
    // Those that pass no further end at the first new row.
    std::vector<std::uint32_t> moved(below.m_passes.size());
    std::size_t joined = 0;
    for (std::size_t i = 0; i < below.m_passes.size(); ++i) {
        const Pass& pass = below.m_passes[i];
        const bool open_here = pass.lane < m_open.size() && m_open[pass.lane] != kNoPass;
        if (pass.first == base && open_here && m_passes[m_open[pass.lane]].color == pass.color) {
            moved[i] = m_open[pass.lane];
            m_passes[moved[i]].end = pass.end;
            m_open[pass.lane] = kNoPass;
            ++joined;
        } else {
            moved[i] = static_cast<std::uint32_t>(m_passes.size());
            m_passes.push_back(pass);
        }
    }
    for (const std::uint32_t pass : m_open) {
        if (pass != kNoPass) m_passes[pass].end = base;
    }

    for (RowRecord record : below.m_rows) {
        record.first_piece += piece_base;
        m_rows.push_back(record);
    }
    m_pieces.insert(m_pieces.end(), below.m_pieces.begin(), below.m_pieces.end());
    for (const std::uint32_t pass : below.m_checkpoint_spans) m_checkpoint_spans.push_back(moved[pass]);
    // Spans joined here were all among those starting at the first new row, before any checkpoint.
    for (Checkpoint checkpoint : below.m_checkpoints) {
        checkpoint.first += listed_base;
        checkpoint.later = pass_base + checkpoint.later - static_cast<std::uint32_t>(joined);
        m_checkpoints.push_back(checkpoint);
    }
    m_open.assign(below.m_open.size(), kNoPass);
    for (std::size_t lane = 0; lane < below.m_open.size(); ++lane) {
        if (below.m_open[lane] != kNoPass) m_open[lane] = moved[below.m_open[lane]];
    }
    m_labelled_rows.insert(m_labelled_rows.end(), below.m_labelled_rows.begin(), below.m_labelled_rows.end());
    m_labels.insert(m_labels.end(), std::make_move_iterator(below.m_labels.begin()),
                    std::make_move_iterator(below.m_labels.end()));
    lane_count = below.lane_count;
    below = CommitGraph();
}

void CommitGraph::reserve(std::size_t rows, std::size_t pieces, std::size_t passes) {
    m_rows.reserve(m_rows.size() + rows);
    m_pieces.reserve(m_pieces.size() + pieces);
    m_passes.reserve(m_passes.size() + passes);
}

void CommitGraph::shrink_to_fit() {
    // A copy costs a moment; only room well beyond the use is given back.
    const auto shrink = [](auto& list) {
        if (list.capacity() > list.size() + list.size() / 8 + 16) list.shrink_to_fit();
    };
    shrink(m_rows);
    shrink(m_pieces);
    shrink(m_passes);
    shrink(m_checkpoint_spans);
    shrink(m_checkpoints);
}

bool operator==(const CommitGraph& a, const CommitGraph& b) {
    if (a.lane_count != b.lane_count || a.size() != b.size()) return false;
    for (std::size_t r = 0; r < a.size(); ++r) {
        if (!(a.row(r) == b.row(r))) return false;
    }
    return true;
}

}  // namespace tesk::domain

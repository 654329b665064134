#include "graph_picture.hpp"

#include <algorithm>

namespace tesk::domain::testing {

namespace {

// Color 9 gives '9', 10 gives 'a' and 35 gives 'z'; from 36 on, colors share '#' and can no longer
// be told apart.
char color_char(std::uint64_t color) {
    if (color < 10) return static_cast<char>('0' + color);
    if (color < 36) return static_cast<char>('a' + (color - 10));
    return '#';
}

bool is_diagonal(char c) { return c == '/' || c == '\\'; }

// Widens the line with blanks as needed, so callers may write columns in any order.
void put(std::string& line, std::size_t column, char c) {
    if (line.size() <= column) line.resize(column + 1, ' ');
    char& cell = line[column];
    if (cell == ' ' || cell == c) {
        cell = c;
    } else {
        // A '/' on a '\' gives 'X'. Other clashes give '+', including a further diagonal on an
        // existing 'X'.
        cell = is_diagonal(cell) && is_diagonal(c) ? 'X' : '+';
    }
}

// A piece from the middle or top of lane `from` to the bottom of lane `to`, on the link line.
void put_link(std::string& line, std::uint64_t from, std::uint64_t to, std::uint64_t color) {
    // Lane 0 to lane 2 means columns 0 to 4: '\' at 1, then '_' at 2 and 3. The way back puts '/'
    // at 3 and '_' at 1 and 2. Neighbouring lanes get the diagonal alone.
    const std::size_t a = 2 * from;
    const std::size_t b = 2 * to;
    if (a == b) {
        put(line, a, color_char(color));
    } else if (b < a) {
        put(line, a - 1, '/');
        for (std::size_t col = b + 1; col + 1 < a; ++col) put(line, col, '_');
    } else {
        put(line, a + 1, '\\');
        for (std::size_t col = a + 2; col < b; ++col) put(line, col, '_');
    }
}

void trim_right(std::string& line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
}

}  // namespace

std::string draw_graph(const CommitGraph& graph, std::span<const Commit> commits) {
    const auto top = anchor_value(SegmentAnchor::Top);
    const auto middle = anchor_value(SegmentAnchor::Middle);
    const auto bottom = anchor_value(SegmentAnchor::Bottom);
    const std::size_t width = graph.lane_count == 0 ? 0 : 2 * graph.lane_count - 1;

    std::vector<std::string> lines;
    for (std::size_t r = 0; r < graph.size(); ++r) {
        const GraphRow row = graph.row(r);
        std::string node;
        std::string link;
        put(node, 2 * row.lane, '*');
        for (const GraphSegment& s : row.segments) {
            if (s.from_anchor() == top && s.to_anchor() == middle) {
                if (s.from_lane() != row.lane || s.to_lane() != row.lane) put(node, 2 * s.from_lane(), '?');
            } else if (s.from_anchor() == top && s.to_anchor() == bottom) {
                put(node, 2 * s.from_lane(), color_char(s.color()));
                put_link(link, s.from_lane(), s.to_lane(), s.color());
            } else if (s.from_anchor() == middle && s.to_anchor() == bottom && s.from_lane() == row.lane) {
                put_link(link, s.from_lane(), s.to_lane(), s.color());
            } else {
                put(link, 2 * s.from_lane(), '?');
            }
        }
        node.resize(std::max(node.size(), width), ' ');
        const std::string id = r < commits.size() ? commits[r].id : std::string("?");
        node += "  " + id + ":" + std::to_string(row.color);
        trim_right(link);
        lines.push_back(node);
        lines.push_back(link);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();

    std::string picture;
    for (const std::string& line : lines) {
        if (!picture.empty()) picture += '\n';
        picture += line;
    }
    return picture;
}

std::vector<Commit> commits_from(std::initializer_list<std::string_view> lines) {
    std::vector<Commit> commits;
    for (const std::string_view line : lines) {
        Commit commit;
        std::size_t at = 0;
        bool first = true;
        while (at < line.size()) {
            // Without a further blank, find returns npos and min turns it into the line's end.
            // Repeated blanks give end == at and add no word, so "C A  B" is commit C with parents
            // A and B.
            const std::size_t end = std::min(line.find(' ', at), line.size());
            if (end > at) {
                std::string word(line.substr(at, end - at));
                if (first) {
                    commit.id = std::move(word);
                    first = false;
                } else {
                    commit.parents.push_back(std::move(word));
                }
            }
            at = end + 1;
        }
        commit.subject = commit.id;
        commits.push_back(std::move(commit));
    }
    return commits;
}

}  // namespace tesk::domain::testing

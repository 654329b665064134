/*
 * Rebuilds the text line by line in one forward pass, keeping of each line just the part a
 * terminal would still show.
 */
#include "domain/text/carriage_returns.hpp"

namespace tesk::domain::text {

std::string overwritten_lines(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = text.find('\n', start);
        std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // With the trailing returns already gone, "10%\r50%\r" leaves "50%" here; otherwise this
        // cut would leave nothing.
        if (const std::size_t cr = line.rfind('\r'); cr != std::string_view::npos) line.remove_prefix(cr + 1);
        shown += line;
        if (lf == std::string_view::npos) return shown;
        shown += '\n';
        start = lf + 1;
    }
}

}  // namespace tesk::domain::text

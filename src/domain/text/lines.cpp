/*
 * Cuts text at LF or NUL into views that point into the caller's buffer, so the buffer must
 * outlive the returned list.
 */
#include "domain/text/lines.hpp"

namespace tesk::domain::text {

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        std::size_t end = lf;
        // The test against start keeps an empty line from looking at the byte before it. Only one
        // CR is dropped, so "a\r\r\n" keeps the first.
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back(text.substr(start, end - start));
        start = lf + 1;
    }
    return lines;
}

std::vector<std::string_view> split_nul_records(std::string_view bytes) {
    std::vector<std::string_view> records;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos) end = bytes.size();
        // Neighbouring NULs or one at the end add nothing: "a\0\0b\0" gives "a" and "b".
        if (end > start) records.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return records;
}

}  // namespace tesk::domain::text

/*
 * Reduces a listing of conflicted index entries to their decoded paths, dropping mode, object and
 * stage.
 */
#include "infrastructure/git_cli/index_entries.hpp"

#include "domain/text/lines.hpp"
#include "domain/text/utf8.hpp"

namespace tesk::infrastructure::git_cli {

Result<std::vector<std::string>> parse_unmerged_paths(std::string_view bytes) {
    std::vector<std::string> paths;
    for (const std::string_view record : domain::text::split_nul_records(bytes)) {
        // The first TAB ends the metadata; later ones belong to the path.
        const std::size_t tab = record.find('\t');
        if (tab == std::string_view::npos) return fail("Invalid Git index entry");
        std::string path = domain::text::decode_utf8_lossy(record.substr(tab + 1));
        // Stages 1, 2 and 3 of a.txt arrive adjacent, so checking the last path suffices.
        if (paths.empty() || paths.back() != path) paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace tesk::infrastructure::git_cli

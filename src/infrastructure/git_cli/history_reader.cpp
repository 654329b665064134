#include "infrastructure/git_cli/history_reader.hpp"

#include <fmt/format.h>

#include <limits>

#include "domain/history/hash_query.hpp"
#include "domain/history/history_filter_validation.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/log_date_bounds.hpp"
#include "infrastructure/git_cli/log_record_parser.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using domain::trim_filter_text;

// Where the walk starts: an id from the snapshot, "--all", or nothing at all.
enum class StartKind { All, Commit, Nothing };

struct WalkStart {
    StartKind kind = StartKind::All;
    std::string commit;
};

WalkStart walk_start(const domain::RepositorySnapshot& snapshot, const std::optional<std::string>& reference) {
    if (!reference) return {StartKind::All, {}};
    if (*reference == "HEAD") {
        if (!snapshot.head) return {StartKind::Nothing, {}};
        return {StartKind::Commit, *snapshot.head};
    }
    for (const auto& entry : snapshot.references) {
        if (entry.name != *reference) continue;
        if (!entry.commit) return {StartKind::Nothing, {}};
        return {StartKind::Commit, *entry.commit};
    }
    return {StartKind::Nothing, {}};
}

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace

namespace {

// The commits of one page: how many to pass over and how many to ask for.
struct PageWindow {
    std::uint64_t skip = 0;
    std::uint64_t fetch = 0;
};

// The query of one page, or of the whole walk without a window.
Result<std::optional<LogQuery>> log_query(const domain::RepositorySnapshot& snapshot,
                                          const domain::HistoryFilter& filter, const std::optional<PageWindow>& window) {
    // 1. An invalid filter never reaches Git.
    if (auto valid = domain::validate_history_filter(filter); !valid) return fail(valid.error());

    // 3. The fixed part; literal pathspecs is a global option and goes before the command.
    LogQuery query;
    auto& args = query.arguments;
    args = {"--literal-pathspecs",
            "log",
            "--topo-order",
            "--no-show-signature",
            "--no-notes",
            "--no-decorate",
            "--no-color",
            "--encoding=UTF-8",
            "-z",
            "--format=%H%x00%P%x00%an%x00%ae%x00%aI%x00%s",
            "--fixed-strings",
            "--regexp-ignore-case",
            // The rows show the names as recorded; the author filter must match those, not the
            // identities a .mailmap rewrites them to.
            "--no-use-mailmap"};

    // 4. The start of the walk.
    const WalkStart start = walk_start(snapshot, filter.reference);
    if (start.kind == StartKind::Nothing) return std::optional<LogQuery>();
    args.push_back(start.kind == StartKind::All ? std::string("--all") : start.commit);

    // 5. and 6. An id-prefix search lists the whole walk and is cut after parsing.
    const std::string_view q = trim_filter_text(filter.query);
    if (const auto prefix = domain::hash_query_prefix(q)) {
        query.hash_prefix = ascii_lower(*prefix);
    } else {
        if (window) {
            args.push_back(fmt::format("--max-count={}", window->fetch));
            if (window->skip != 0) args.push_back(fmt::format("--skip={}", window->skip));
        }
        if (!q.empty()) args.push_back(fmt::format("--grep={}", q));
    }

    // 7. Author and whole-day dates; since tests every commit instead of ending the walk.
    const std::string_view author = trim_filter_text(filter.author);
    const std::string_view since = trim_filter_text(filter.since);
    const std::string_view until = trim_filter_text(filter.until);
    if (!author.empty()) args.push_back(fmt::format("--author={}", author));
    // Each bound as seconds of the local day's first or last second. Git keeps no commit before
    // 1970, so a lower bound before it narrows nothing and an upper bound before it leaves nothing.
    if (!since.empty()) {
        const auto from = local_day_bound(since, false);
        if (from && *from > 0) args.push_back(fmt::format("--since-as-filter={}", git_timestamp(*from)));
    }
    if (!until.empty()) {
        const auto to = local_day_bound(until, true);
        if (to && *to < 0) return std::optional<LogQuery>();
        if (to) args.push_back(fmt::format("--until={}", git_timestamp(*to)));
    }

    // 8. The path, always after "--".
    args.emplace_back("--");
    const std::string_view path = trim_filter_text(filter.path);
    if (!path.empty()) args.emplace_back(path);
    return std::optional<LogQuery>(std::move(query));
}

}  // namespace

Result<std::optional<LogQuery>> build_log_query(const domain::RepositorySnapshot& snapshot, std::uint64_t skip,
                                                std::uint64_t limit, const domain::HistoryFilter& filter) {
    // 2. An impossible limit never reaches Git either, but only after the filter is checked.
    if (auto valid = domain::validate_history_filter(filter); !valid) return fail(valid.error());
    if (limit == std::numeric_limits<std::uint64_t>::max()) return fail("History limit overflow");
    return log_query(snapshot, filter, PageWindow{skip, limit + 1});
}

Result<std::optional<LogQuery>> build_log_stream_query(const domain::RepositorySnapshot& snapshot,
                                                       const domain::HistoryFilter& filter) {
    return log_query(snapshot, filter, std::nullopt);
}

namespace {

// At most `limit` commits, and whether more matched.
domain::HistoryPage cut_page(std::vector<domain::Commit> commits, std::uint64_t limit) {
    domain::HistoryPage page;
    page.commits = std::move(commits);
    if (page.commits.size() > limit) {
        page.commits.resize(static_cast<std::size_t>(limit));
        page.has_more = true;
    }
    return page;
}

std::optional<HashPrefixWindow> prefix_window(const std::optional<std::string>& hash_prefix, std::uint64_t skip,
                                              std::uint64_t limit) {
    if (!hash_prefix) return std::nullopt;
    return HashPrefixWindow{*hash_prefix, skip, limit + 1};
}

// An id-prefix search lists the whole walk, which can be far larger than the page: its output is
// parsed as it arrives and never held whole.
Result<domain::HistoryPage> read_hash_query_page(const domain::RepositorySnapshot& snapshot, const LogQuery& query,
                                                 std::uint64_t skip, std::uint64_t limit) {
    LogOutputParser parser(prefix_window(query.hash_prefix, skip, limit));
    auto run = git_command_streaming(snapshot.root, query.arguments,
                                     [&parser](std::string_view chunk) { parser.feed(chunk); });
    if (!run) return fail(run.error());
    if (run->status != 0) return fail(git_error_text(*run));
    auto commits = parser.finish();
    if (!commits) return fail(commits.error());
    return cut_page(std::move(*commits), limit);
}

}  // namespace

Result<domain::HistoryPage> history_page_from_log(std::string_view log_output,
                                                  const std::optional<std::string>& hash_prefix,
                                                  std::uint64_t skip, std::uint64_t limit) {
    auto commits = parse_log_output(log_output, prefix_window(hash_prefix, skip, limit));
    if (!commits) return fail(commits.error());
    return cut_page(std::move(*commits), limit);
}

Result<domain::HistoryPage> read_history_page(const domain::RepositorySnapshot& snapshot, std::uint64_t skip,
                                              std::uint64_t limit, const domain::HistoryFilter& filter) {
    auto query = build_log_query(snapshot, skip, limit, filter);
    if (!query) return fail(query.error());
    if (!*query) return domain::HistoryPage{};
    if ((*query)->hash_prefix) return read_hash_query_page(snapshot, **query, skip, limit);
    auto output = git_command(snapshot.root, (*query)->arguments);
    if (!output) return fail(output.error());
    if (output->status != 0) return fail(git_error_text(*output));
    return history_page_from_log(output->stdout_bytes, (*query)->hash_prefix, skip, limit);
}

Result<domain::HistoryPage> read_first_page(const domain::RepositorySnapshot& snapshot, std::uint64_t limit) {
    return read_history_page(snapshot, 0, limit, domain::HistoryFilter{});
}

Result<domain::HistoryPage> read_filtered_first_page(const domain::RepositorySnapshot& snapshot,
                                                     std::uint64_t limit, const domain::HistoryFilter& filter) {
    return read_history_page(snapshot, 0, limit, filter);
}

}  // namespace tesk::infrastructure::git_cli

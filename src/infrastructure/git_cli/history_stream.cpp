/*
 * Serves the pages of one filtered history from a single running git process. start_history_stream
 * checks the request, starts git and takes the first page, and the caller gets the stream back
 * only if more commits follow. Each next_page call has fill move bytes from git through the parser
 * into m_ready until the page and one extra commit are there, then hands out the front of that
 * buffer. One mutex guards the process, parser, buffer and stored failure, so concurrent page
 * requests run one after another.
 */
#include "infrastructure/git_cli/history_stream.hpp"

#include <atomic>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/history_reader.hpp"
#include "infrastructure/git_cli/log_record_parser.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

class GitHistoryStream final : public HistoryStream {
public:
    // The prefix is taken from m_query, not from the moved-from parameter, so m_query must stay
    // declared before m_parser. The window skips nothing and has no practical cap: it only picks
    // matching ids, and the paging happens in m_ready.
    GitHistoryStream(domain::RepositorySnapshot snapshot, domain::HistoryFilter filter, LogQuery query,
                     std::unique_ptr<GitOutputStream> git)
        : m_snapshot(std::move(snapshot)),
          m_filter(std::move(filter)),
          m_query(std::move(query)),
          m_parser(m_query.hash_prefix ? std::optional<HashPrefixWindow>(HashPrefixWindow{*m_query.hash_prefix, 0, kUnlimited})
                                       : std::nullopt),
          m_git(std::move(git)) {}

    [[nodiscard]] const domain::RepositorySnapshot& snapshot() const override { return m_snapshot; }
    [[nodiscard]] const domain::HistoryFilter& filter() const override { return m_filter; }
    // Atomic and read without the mutex, so a caller need not wait for a next_page that is blocked
    // on git.
    [[nodiscard]] std::uint64_t position() const override { return m_position.load(); }

    Result<domain::HistoryPage> next_page(std::uint64_t limit) override {
        const std::lock_guard lock(m_mutex);
        // A failure is final: every later call repeats the same message, since the position in the
        // walk is lost.
        if (m_failure) return fail(*m_failure);
        // Keeps limit + 1 from wrapping to 0. Unlike a failed read, this refusal is not stored, so
        // a later call with a smaller limit still works.
        if (limit == kUnlimited) return fail("History limit overflow");
        // One commit more than the page tells whether more follow, as the page query's count does.
        if (auto filled = fill(limit + 1); !filled) {
            m_failure = filled.error();
            m_git.reset();
            m_ready.clear();
            return fail(filled.error());
        }
        domain::HistoryPage page;
        // With limit 100 and 250 matches, the first two calls each find at least 101 ready and
        // give 100 with has_more set; the third reaches the end of the walk with 50 ready and
        // gives those without it.
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(limit, m_ready.size()));
        page.has_more = m_ready.size() > take;
        page.commits.assign(std::make_move_iterator(m_ready.begin()),
                            std::make_move_iterator(m_ready.begin() + static_cast<std::ptrdiff_t>(take)));
        m_ready.erase(m_ready.begin(), m_ready.begin() + static_cast<std::ptrdiff_t>(take));
        m_position += take;
        return page;
    }

    [[nodiscard]] std::uint32_t process_id() const {
        const std::lock_guard lock(m_mutex);
        return m_git ? m_git->process_id() : 0;
    }

private:
    // Reads on until `want` commits are ready or the walk has ended.
    Result<void> fill(std::uint64_t want) {
        while (m_ready.size() < want && m_git) {
            // A bad record ends what the walk can give; the commits before it still make pages.
            if (m_parser.record_error()) return fail(*m_parser.record_error());
            auto bytes = m_git->read();
            if (!bytes) return fail(std::move(bytes.error()));
            // An empty read is the end of output, so success can leave fewer than `want` commits
            // ready.
            if (bytes->empty()) return finish_walk();
            m_parser.feed(*bytes);
            append(m_parser.take_commits());
        }
        return {};
    }

    Result<void> finish_walk() {
        auto output = m_git->finish();
        // Dropped before the checks below, so on every path the stream counts as ended and fill
        // reads no more.
        m_git.reset();
        if (!output) return fail(std::move(output.error()));
        // The exit status is checked before the parser's result, so output cut short by a failing
        // git is reported with git's own message.
        if (output->status != 0) return fail(git_error_text(*output));
        auto rest = m_parser.finish();
        if (!rest) return fail(std::move(rest.error()));
        append(std::move(*rest));
        return {};
    }

    void append(std::vector<domain::Commit> commits) {
        if (m_ready.empty()) {
            m_ready = std::move(commits);
            return;
        }
        m_ready.insert(m_ready.end(), std::make_move_iterator(commits.begin()), std::make_move_iterator(commits.end()));
    }

    const domain::RepositorySnapshot m_snapshot;
    const domain::HistoryFilter m_filter;
    const LogQuery m_query;  // the parser's prefix window points into it
    mutable std::mutex m_mutex;
    LogOutputParser m_parser;
    std::unique_ptr<GitOutputStream> m_git;  // null once the walk has ended
    std::vector<domain::Commit> m_ready;     // read, not yet handed out
    std::atomic<std::uint64_t> m_position{0};
    std::optional<std::string> m_failure;
};

}  // namespace

Result<StartedHistory> start_history_stream(const domain::RepositorySnapshot& snapshot, std::uint64_t limit,
                                            const domain::HistoryFilter& filter) {
    // The page query's checks come first, with its messages.
    auto page_query = build_log_query(snapshot, 0, limit, filter);
    // Only the checks of this query matter, above all the limit check, which the stream query does
    // not have; its arguments are not run.
    if (!page_query) return fail(std::move(page_query.error()));
    if (!*page_query) return StartedHistory{};
    auto query = build_log_stream_query(snapshot, filter);
    if (!query) return fail(std::move(query.error()));
    if (!*query) return StartedHistory{};
    auto git = start_git_stream(snapshot.root, (*query)->arguments);
    if (!git) return fail(std::move(git.error()));
    auto stream = std::make_shared<GitHistoryStream>(snapshot, filter, std::move(**query), std::move(*git));
    auto page = stream->next_page(limit);
    if (!page) return fail(std::move(page.error()));
    StartedHistory started;
    started.page = std::move(*page);
    // Without more commits the walk has ended already.
    if (started.page.has_more) started.rest = std::move(stream);
    return started;
}

std::uint32_t history_stream_process(const HistoryStream& stream) {
    const auto* git = dynamic_cast<const GitHistoryStream*>(&stream);
    return git != nullptr ? git->process_id() : 0;
}

}  // namespace tesk::infrastructure::git_cli

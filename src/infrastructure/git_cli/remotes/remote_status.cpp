/*
 * Runs git to list a repository's remotes, hash the URLs each one fetches from and pushes to, and
 * work out how far the current branch is from its upstream. The pieces can run in one pass, where
 * the remote names are stored in the snapshot before the upstream is looked up, or separately, so
 * that a caller can overlap the slow git runs. Remote reads go through a record per name, which
 * carries the fingerprint and the push URL count. A remote that cannot be read is dropped from the
 * lists, and an upstream with any missing part becomes no upstream, so neither problem reaches the
 * snapshot as an error.
 */
#include "infrastructure/git_cli/remotes/remote_status.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "domain/repository/snapshot_compare.hpp"
#include "domain/text/lines.hpp"
#include "domain/text/whitespace.hpp"
#include "infrastructure/git_cli/concurrent_run.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/remotes/remote_config.hpp"
#include "platform/crypto/sha256.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

namespace text = tesk::domain::text;

constexpr std::string_view kUnreadableRemote = "Cannot read Git remote configuration.";
constexpr std::string_view kHeads = "refs/heads/";

// Writes the lowest byte last: a length of 258 becomes six zero bytes, then 1, then 2. The fixed
// width and order keep the hash the same on any machine.
void append_length(platform::Sha256& hash, std::uint64_t length) {
    std::array<std::uint8_t, 8> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[bytes.size() - 1 - i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    hash.update(bytes);
}

}  // namespace

// Trimming serves only the emptiness test. The bytes are returned untouched because the caller
// hashes them and counts their line feeds.
Result<std::string> read_remote_config(const std::filesystem::path& directory,
                                       const std::vector<std::string>& args) {
    auto output = git_command(directory, args);
    if (!output || output->status != 0 || text::trim_ascii(output->stdout_bytes).empty()) {
        return fail(std::string(kUnreadableRemote));
    }
    return std::move(output->stdout_bytes);
}

// The length in front of each listing marks where it ends. Without it, "ab" with "c" and "a" with
// "bc" would feed the hash the same bytes, and a URL moving from one listing to the other could go
// unnoticed.
std::string remote_fingerprint(std::string_view fetch_listing, std::string_view push_listing) {
    platform::Sha256 hash;
    append_length(hash, fetch_listing.size());
    hash.update(fetch_listing);
    append_length(hash, push_listing.size());
    hash.update(push_listing);
    return platform::to_hex(hash.finish());
}

Result<RemoteRecord> read_remote_record(const std::filesystem::path& root, const std::string& name) {
    // The three reads start at once; every failure gives the same text.
    ConcurrentRun fetch_run([root, name] { return read_remote_config(root, {"remote", "get-url", "--all", "--", name}); });
    // Without a push URL of its own, a remote pushes to its fetch URLs, and git lists those here,
    // so an ordinary remote still gives one line.
    ConcurrentRun push_run(
        [root, name] { return read_remote_config(root, {"remote", "get-url", "--push", "--all", "--", name}); });

    // 1. A remote needs a URL of its own; a push URL alone is not enough.
    auto urls = run_git(root, {"config", "--get-all", fmt::format("remote.{}.url", name)});
    if (!urls || text::trim_unicode(*urls).empty()) return fail(std::string(kUnreadableRemote));

    // 2-3. The listings exactly as git prints them.
    auto fetch = fetch_run.get();
    if (!fetch) return fail(std::move(fetch.error()));
    auto push = push_run.get();
    if (!push) return fail(std::move(push.error()));

    // 4-5.
    const auto push_count = static_cast<std::uint64_t>(std::count(push->begin(), push->end(), '\n'));
    // Git ends each URL with a line feed, so two push URLs count as 2, and a push that demands a
    // single destination is then refused.
    return RemoteRecord{remote_fingerprint(*fetch, *push), push_count};
}

std::vector<std::string> read_remote_names(const std::filesystem::path& directory) {
    // 1. Without the list there are no remotes and no upstream.
    std::vector<std::string> names;
    auto listing = run_git(directory, {"remote"});
    if (!listing) return names;
    for (const std::string_view line : text::split_lines(*listing)) names.emplace_back(line);
    return names;
}

// Both vectors stay parallel to the names: slot i holds either a settled result or a running read.
// A settled result may itself be a failure, which is kept and not read again.
RemoteReads::RemoteReads(const std::filesystem::path& root, const std::vector<std::string>& names,
                         const RemoteConfig* config)
    : m_names(names) {
    m_settled.reserve(names.size());
    m_records.reserve(names.size());
    for (const std::string& name : names) {
        m_settled.push_back(config != nullptr ? config->remote_record(name) : std::nullopt);
        if (m_settled.back()) {
            // A null placeholder keeps the later indices aligned; `get` does not touch it because
            // the settled slot has a value.
            m_records.emplace_back();
        } else {
            m_records.push_back(std::make_unique<ConcurrentRun<Result<RemoteRecord>>>(
                [root, name] { return read_remote_record(root, name); }));
        }
    }
}

// Collects in the order of the names, whichever read finishes first. Call it once, since the
// settled records are moved out.
RemoteList RemoteReads::get() {
    // 2. A remote whose URLs cannot be read is left out altogether.
    RemoteList found;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        auto record = m_settled[i] ? std::move(*m_settled[i]) : m_records[i]->get();
        if (!record) continue;
        found.names.push_back(m_names[i]);
        found.remotes.push_back(domain::Remote{m_names[i], std::move(record->fingerprint)});
    }
    return found;
}

RemoteList read_remotes(const std::filesystem::path& root) { return RemoteReads(root, read_remote_names(root)).get(); }

UpstreamConfig read_upstream_config(const std::filesystem::path& root, const std::string& branch) {
    // 1-2. The configured remote and merge value, read at once; a failed read is no value.
    ConcurrentRun merge_run([root, branch] {
        return run_git_optional(root, {"config", "--get-all", fmt::format("branch.{}.merge", branch)});
    });
    // Runs on the calling thread while the merge value is read beside it, so the wait is about one
    // git run instead of two.
    auto remote = run_git_optional(root, {"config", "--get-all", fmt::format("branch.{}.remote", branch)});
    auto merge = merge_run.get();
    UpstreamConfig config;
    if (remote) config.remote = std::move(*remote);
    if (merge) config.merge = std::move(*merge);
    return config;
}

std::optional<domain::UpstreamStatus> read_upstream(const domain::RepositorySnapshot& snapshot) {
    // Checked before the settings are read, which saves two git runs and makes the dereference of
    // the branch below valid.
    if (snapshot.remote_names.empty() || !snapshot.branch || !snapshot.head) return std::nullopt;
    return read_upstream(snapshot, read_upstream_config(snapshot.root, *snapshot.branch));
}

std::optional<domain::UpstreamStatus> read_upstream(const domain::RepositorySnapshot& snapshot,
                                                    const UpstreamConfig& config) {
    if (snapshot.remote_names.empty() || !snapshot.branch || !snapshot.head) return std::nullopt;
    const auto target = upstream_target(snapshot, config);
    if (!target) return std::nullopt;
    // 4. before the count run, which is needed only for a listed remote.
    if (std::find(snapshot.remote_names.begin(), snapshot.remote_names.end(), target->remote) ==
        snapshot.remote_names.end()) {
        return std::nullopt;
    }
    return upstream_with_counts(snapshot.remote_names, *target, read_upstream_counts(snapshot.root, *snapshot.head, *target));
}

std::optional<UpstreamTarget> upstream_target(const domain::RepositorySnapshot& snapshot,
                                              const UpstreamConfig& config) {
    if (!snapshot.branch || !snapshot.head || !config.remote || !config.merge) return std::nullopt;

    // 3. Only a branch can be an upstream.
    const std::string& merge_value = *config.merge;
    if (merge_value.size() <= 10 || !merge_value.starts_with(kHeads)) return std::nullopt;
    // "refs/heads/main" loses its first 11 characters and leaves "main"; a value such as
    // "refs/tags/v1" has already been turned away.
    std::string upstream_branch = merge_value.substr(kHeads.size());

    // 5. Names git would read as an option or as HEAD.
    if (upstream_branch.starts_with('-') || upstream_branch == "HEAD") return std::nullopt;

    // 6. The tracking reference, fetched at least once.
    const std::string& remote_name = *config.remote;
    // The name follows git's default layout, so "origin" with "feature/x" looks for
    // "refs/remotes/origin/feature/x". A fetch refspec that stores branches elsewhere gives no
    // upstream, nor does the remote ".", which stands for the repository itself.
    const auto* tracking = domain::find_tracking_reference(
        snapshot.references, fmt::format("refs/remotes/{}/{}", remote_name, upstream_branch));
    if (tracking == nullptr) return std::nullopt;
    // Keeping the object id ties the counts to the commit the snapshot saw, even if a fetch moves
    // the reference meanwhile.
    return UpstreamTarget{remote_name, std::move(upstream_branch), tracking->object};
}

// The three dots select commits reachable from one side but not both, and HEAD is on the left, so
// an output of "2 3" means 2 ahead and 3 behind. Swapping the sides would swap the counts.
Result<std::string> read_upstream_counts(const std::filesystem::path& root, const std::string& head,
                                         const UpstreamTarget& target) {
    // 7. Both counts from one run.
    return run_git(root, {"rev-list", "--left-right", "--count", fmt::format("{}...{}", head, target.object), "--"});
}

std::optional<domain::UpstreamStatus> upstream_with_counts(const std::vector<std::string>& remote_names,
                                                           const UpstreamTarget& target,
                                                           const Result<std::string>& counts) {
    // 4. A key with several values prints several lines and so never names a remote.
    if (std::find(remote_names.begin(), remote_names.end(), target.remote) == remote_names.end()) {
        return std::nullopt;
    }
    // 8. The counts, when the rev-list could read them.
    if (!counts) return std::nullopt;
    const auto words = text::split_unicode_whitespace(*counts);
    std::span<const std::string_view> cursor(words);
    // Each call moves the cursor on by one word, so ahead must be parsed before behind.
    auto ahead = parse_count(cursor);
    if (!ahead) return std::nullopt;
    auto behind = parse_count(cursor);
    if (!behind) return std::nullopt;

    // 9. The upstream with its counts.
    return domain::UpstreamStatus{target.remote, target.branch, *ahead, *behind};
}

void read_remote_status(domain::RepositorySnapshot& snapshot) {
    // The names must be in the snapshot before the upstream is read, because an empty list there
    // means no upstream.
    RemoteList found = read_remotes(snapshot.root);
    snapshot.remote_names = std::move(found.names);
    snapshot.remotes = std::move(found.remotes);
    // 3. The upstream of the current branch, when it has one.
    snapshot.upstream = read_upstream(snapshot);
}

Result<std::uint64_t> parse_count(std::span<const std::string_view>& words) {
    if (words.empty()) return fail("Missing Git count");
    std::string_view word = words.front();
    // The word is consumed before it is checked, so the cursor has moved on even when the number
    // is rejected.
    words = words.subspan(1);
    // One sign is dropped: "+5" gives 5, while "++5" and "-5" fail in the digit loop.
    if (word.starts_with('+')) word.remove_prefix(1);
    if (word.empty()) return fail("Invalid Git count");
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (const char c : word) {
        if (c < '0' || c > '9') return fail("Invalid Git count");
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently. With value
        // 1844674407370955161, a digit of 5 just reaches the maximum and passes, while 6 lowers
        // the bound to 1844674407370955160 and is refused.
        if (value > (kMax - digit) / 10) return fail("Invalid Git count");
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace tesk::infrastructure::git_cli

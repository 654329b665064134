#include "infrastructure/git_cli/remotes/remote_status.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>

#include "domain/repository/snapshot_compare.hpp"
#include "domain/text/lines.hpp"
#include "domain/text/whitespace.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/side_by_side.hpp"
#include "platform/crypto/sha256.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

namespace text = tesk::domain::text;

constexpr std::string_view kUnreadableRemote = "Cannot read Git remote configuration.";
constexpr std::string_view kHeads = "refs/heads/";

void append_length(platform::Sha256& hash, std::uint64_t length) {
    std::array<std::uint8_t, 8> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[bytes.size() - 1 - i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    hash.update(bytes);
}

}  // namespace

// The upstream of the current branch from its configured remote and merge values, or nothing
// whenever any part of it is missing or odd.
std::optional<domain::UpstreamStatus> read_upstream(const domain::RepositorySnapshot& snapshot,
                                                    const std::optional<UpstreamConfig>& config) {
    if (snapshot.remote_names.empty() || !snapshot.branch || !snapshot.head || !config) return std::nullopt;

    // 3. Only a branch can be an upstream.
    const std::string& merge_value = config->merge;
    if (merge_value.size() <= 10 || !merge_value.starts_with(kHeads)) return std::nullopt;
    const std::string upstream_branch = merge_value.substr(kHeads.size());

    // 4. A key with several values prints several lines and so never names a remote.
    const std::string& remote_name = config->remote;
    if (std::find(snapshot.remote_names.begin(), snapshot.remote_names.end(), remote_name) ==
        snapshot.remote_names.end()) {
        return std::nullopt;
    }

    // 5. Names git would read as an option or as HEAD.
    if (upstream_branch.starts_with('-') || upstream_branch == "HEAD") return std::nullopt;

    // 6. The tracking reference, fetched at least once.
    const auto* tracking = domain::find_tracking_reference(
        snapshot.references, fmt::format("refs/remotes/{}/{}", remote_name, upstream_branch));
    if (tracking == nullptr) return std::nullopt;

    // 7-8. Both counts from one run.
    auto counts = run_git(snapshot.root, {"rev-list", "--left-right", "--count",
                                          fmt::format("{}...{}", *snapshot.head, tracking->object), "--"});
    if (!counts) return std::nullopt;
    const auto words = text::split_unicode_whitespace(*counts);
    std::span<const std::string_view> cursor(words);
    auto ahead = parse_count(cursor);
    if (!ahead) return std::nullopt;
    auto behind = parse_count(cursor);
    if (!behind) return std::nullopt;

    // 9.
    return domain::UpstreamStatus{remote_name, upstream_branch, *ahead, *behind};
}

Result<std::string> read_remote_config(const std::filesystem::path& directory,
                                       const std::vector<std::string>& args) {
    auto output = git_command(directory, args);
    if (!output || output->status != 0 || text::trim_ascii(output->stdout_bytes).empty()) {
        return fail(std::string(kUnreadableRemote));
    }
    return std::move(output->stdout_bytes);
}

std::string remote_fingerprint(std::string_view fetch_listing, std::string_view push_listing) {
    platform::Sha256 hash;
    append_length(hash, fetch_listing.size());
    hash.update(fetch_listing);
    append_length(hash, push_listing.size());
    hash.update(push_listing);
    return platform::to_hex(hash.finish());
}

Result<RemoteRecord> read_remote_record(const std::filesystem::path& root, const std::string& name) {
    // The three reads are independent; the first error in this order is the result.
    Result<std::string> urls = fail(std::string(kUnreadableRemote));
    Result<std::string> fetch = fail(std::string(kUnreadableRemote));
    Result<std::string> push = fail(std::string(kUnreadableRemote));
    const std::array<GitTask, 3> reads{
        [&] { urls = run_git(root, {"config", "--get-all", fmt::format("remote.{}.url", name)}); },
        [&] { fetch = read_remote_config(root, {"remote", "get-url", "--all", "--", name}); },
        [&] { push = read_remote_config(root, {"remote", "get-url", "--push", "--all", "--", name}); },
    };
    run_side_by_side(reads);

    // 1. A remote needs a URL of its own; a push URL alone is not enough.
    if (!urls || text::trim_unicode(*urls).empty()) return fail(std::string(kUnreadableRemote));
    // 2-3. The listings exactly as git prints them.
    if (!fetch) return fail(std::move(fetch.error()));
    if (!push) return fail(std::move(push.error()));

    // 4-5.
    const auto push_count = static_cast<std::uint64_t>(std::count(push->begin(), push->end(), '\n'));
    return RemoteRecord{remote_fingerprint(*fetch, *push), push_count};
}

RemoteList read_remotes(const std::filesystem::path& root) {
    // 1. Without the list there are no remotes.
    auto listing = run_git(root, {"remote"});
    if (!listing) return {};

    // 2. A remote whose URLs cannot be read is left out altogether. The remotes are read side by
    // side and kept in listing order.
    std::vector<std::string> names;
    for (const std::string_view line : text::split_lines(*listing)) names.emplace_back(line);
    std::vector<std::optional<Result<RemoteRecord>>> records(names.size());
    std::vector<GitTask> reads;
    reads.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        reads.emplace_back([&, i] { records[i] = read_remote_record(root, names[i]); });
    }
    run_side_by_side(reads);

    RemoteList list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!records[i] || !*records[i]) continue;
        list.names.push_back(names[i]);
        list.remotes.push_back(domain::Remote{std::move(names[i]), std::move((*records[i])->fingerprint)});
    }
    return list;
}

std::optional<UpstreamConfig> read_upstream_config(const std::filesystem::path& root, const std::string& branch) {
    std::optional<Result<std::optional<std::string>>> remote;
    std::optional<Result<std::optional<std::string>>> merge;
    const std::array<GitTask, 2> reads{
        [&] { remote = run_git_optional(root, {"config", "--get-all", fmt::format("branch.{}.remote", branch)}); },
        [&] { merge = run_git_optional(root, {"config", "--get-all", fmt::format("branch.{}.merge", branch)}); },
    };
    run_side_by_side(reads);
    // 3.1-3.2. An error or a missing value of either ends it.
    if (!remote || !*remote || !**remote || !merge || !*merge || !**merge) return std::nullopt;
    return UpstreamConfig{std::move(***remote), std::move(***merge)};
}

void read_remote_status(domain::RepositorySnapshot& snapshot) {
    RemoteList list = read_remotes(snapshot.root);
    snapshot.remote_names = std::move(list.names);
    snapshot.remotes = std::move(list.remotes);
    // 3. Worked out only with a remote, a branch and a HEAD commit.
    if (snapshot.remote_names.empty() || !snapshot.branch || !snapshot.head) return;
    snapshot.upstream = read_upstream(snapshot, read_upstream_config(snapshot.root, *snapshot.branch));
}

Result<std::uint64_t> parse_count(std::span<const std::string_view>& words) {
    if (words.empty()) return fail("Missing Git count");
    std::string_view word = words.front();
    words = words.subspan(1);
    if (word.starts_with('+')) word.remove_prefix(1);
    if (word.empty()) return fail("Invalid Git count");
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (const char c : word) {
        if (c < '0' || c > '9') return fail("Invalid Git count");
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (kMax - digit) / 10) return fail("Invalid Git count");
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace tesk::infrastructure::git_cli

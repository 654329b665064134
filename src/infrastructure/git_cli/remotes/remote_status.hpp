#pragma once
// The configured remotes with a fingerprint of their destinations, and the current branch's
// upstream with its ahead and behind counts.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"
#include "infrastructure/git_cli/concurrent_run.hpp"

namespace tesk::infrastructure::git_cli {

struct RemoteRecord {
    std::string fingerprint;          // 64 lower-case hexadecimal digits
    std::uint64_t push_url_count = 0;  // LF bytes in the push-URL listing
};

// Fills remote_names, remotes and upstream; needs root, branch, head and references. Never fails.
void read_remote_status(domain::RepositorySnapshot& snapshot);

// The first part of read_remote_status, which needs only the root: the remotes whose URLs can be
// read, in git's order (their reads run at once).
struct RemoteList {
    std::vector<std::string> names;
    std::vector<domain::Remote> remotes;
};
RemoteList read_remotes(const std::filesystem::path& root);

class RemoteConfig;

// The same in two steps: the names git lists (none when it cannot list them), then the URL reads of
// those names, which start at construction and are collected by `get`. With the configuration
// listing, only the remotes it cannot settle are read one by one.
std::vector<std::string> read_remote_names(const std::filesystem::path& directory);
class RemoteReads {
public:
    RemoteReads(const std::filesystem::path& root, const std::vector<std::string>& names,
                const RemoteConfig* config = nullptr);
    RemoteList get();

private:
    std::vector<std::string> m_names;
    std::vector<std::optional<Result<RemoteRecord>>> m_settled;
    std::vector<std::unique_ptr<ConcurrentRun<Result<RemoteRecord>>>> m_records;
};

// The second part: the current branch's upstream with its counts, or nothing whenever any part of
// it is missing or odd; needs root, branch, head, references and remote_names.
std::optional<domain::UpstreamStatus> read_upstream(const domain::RepositorySnapshot& snapshot);

// The same from the branch's settings read beforehand, so that they can be read beside the rest.
struct UpstreamConfig {
    std::optional<std::string> remote;  // branch.<name>.remote, when set and readable
    std::optional<std::string> merge;   // branch.<name>.merge
};
UpstreamConfig read_upstream_config(const std::filesystem::path& root, const std::string& branch);
std::optional<domain::UpstreamStatus> read_upstream(const domain::RepositorySnapshot& snapshot,
                                                    const UpstreamConfig& config);

// The same in two steps, so that the counts can be read before the remotes are: the tracking
// reference the settings name (every check but the remote's being listed; needs branch, head and
// references), then its counts, kept only when the remote is one of `remote_names`.
struct UpstreamTarget {
    std::string remote;
    std::string branch;
    std::string object;  // the tracking reference's object
};
std::optional<UpstreamTarget> upstream_target(const domain::RepositorySnapshot& snapshot,
                                              const UpstreamConfig& config);
// `rev-list --left-right --count` of HEAD against the target.
Result<std::string> read_upstream_counts(const std::filesystem::path& root, const std::string& head,
                                         const UpstreamTarget& target);
std::optional<domain::UpstreamStatus> upstream_with_counts(const std::vector<std::string>& remote_names,
                                                           const UpstreamTarget& target,
                                                           const Result<std::string>& counts);

// The fingerprint of a remote's fetch and push URLs and the number of push destinations. The error
// is always "Cannot read Git remote configuration.".
Result<RemoteRecord> read_remote_record(const std::filesystem::path& root, const std::string& name);

// Standard output of git as raw bytes. A failure to start, a non-zero exit or output that is only
// ASCII white space all give "Cannot read Git remote configuration." (git's own text is not shown).
Result<std::string> read_remote_config(const std::filesystem::path& directory, const std::vector<std::string>& args);

// SHA-256 over both listings, each preceded by its length as 8 big-endian bytes, in lower-case hex.
std::string remote_fingerprint(std::string_view fetch_listing, std::string_view push_listing);

// Consumes the next word and reads it as an unsigned 64-bit decimal number with an optional
// leading "+". No word, a sign alone, any other character or an overflow is an error.
Result<std::uint64_t> parse_count(std::span<const std::string_view>& words);

}  // namespace tesk::infrastructure::git_cli

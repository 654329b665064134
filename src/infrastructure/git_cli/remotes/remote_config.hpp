#pragma once
// The remotes' URLs and the branches' upstream settings from one listing of git's whole
// configuration (`config --list -z --show-scope`), worked out the way git's own remote commands
// work them out, so that one git run serves every remote. Whatever the listing cannot settle for
// certain (a key without a value, an empty URL, whose meaning differs between git versions) is
// left to git itself: such a remote or branch answers "ask git".

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/result.hpp"
#include "infrastructure/git_cli/remotes/remote_status.hpp"

namespace tesk::infrastructure::git_cli {

// The arguments of the listing.
inline const std::vector<std::string> kConfigListingArguments{"config", "--list", "-z", "--show-scope"};

// One setting of the listing, in git's order (system, global, local, worktree, command line).
struct ConfigEntry {
    std::string scope;
    std::string key;                   // section and name in lower case, subsection as written
    std::optional<std::string> value;  // none for a key written without "="

    friend bool operator==(const ConfigEntry&, const ConfigEntry&) = default;
};

// Records of scope NUL key [LF value] NUL. A record without its scope's NUL is an error.
Result<std::vector<ConfigEntry>> parse_config_listing(std::string_view bytes);

class RemoteConfig;

// The listing read by git; none when git cannot list it, or when GIT_CONFIG is set in this
// program's environment (`git config` then reads that file alone, unlike the remote commands).
std::optional<RemoteConfig> read_remote_configuration(const std::filesystem::path& directory);

class RemoteConfig {
public:
    explicit RemoteConfig(const std::vector<ConfigEntry>& entries);

    // What `read_remote_record` gives for this remote, or none when git must be asked.
    [[nodiscard]] std::optional<Result<RemoteRecord>> remote_record(const std::string& name) const;

    // What `read_upstream_config` gives for this branch, or none when git must be asked.
    [[nodiscard]] std::optional<UpstreamConfig> upstream_config(const std::string& branch) const;

private:
    struct Remote {
        std::vector<std::optional<std::string>> urls;
        std::vector<std::optional<std::string>> push_urls;
        bool in_repository = false;  // some setting of it comes from the repository's own files
    };
    struct Branch {
        std::vector<std::optional<std::string>> remotes;
        std::vector<std::optional<std::string>> merges;
    };
    struct Rewrite {
        std::string base;
        std::vector<std::string> prefixes;
    };

    // The URL with its longest matching prefix replaced by that rewrite's base; none when none matches.
    static std::optional<std::string> rewritten(const std::string& url, const std::vector<Rewrite>& rewrites);

    std::map<std::string, Remote, std::less<>> m_remotes;
    std::map<std::string, Branch, std::less<>> m_branches;
    std::vector<Rewrite> m_instead_of;
    std::vector<Rewrite> m_push_instead_of;
    bool m_rewrites_settled = true;  // no rewrite key without a value
};

}  // namespace tesk::infrastructure::git_cli

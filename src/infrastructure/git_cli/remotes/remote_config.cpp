#include "infrastructure/git_cli/remotes/remote_config.hpp"

#include <algorithm>

#include "domain/text/utf8.hpp"
#include "domain/text/whitespace.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "platform/process/environment.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

namespace text = tesk::domain::text;

constexpr std::string_view kUnreadableRemote = "Cannot read Git remote configuration.";

// A key's section, subsection and name; the subsection is everything between the first and the
// last dot (it may hold dots itself). None for a key without a subsection.
struct KeyParts {
    std::string_view section;
    std::string_view subsection;
    std::string_view name;
};
std::optional<KeyParts> split_key(std::string_view key) {
    const std::size_t first = key.find('.');
    const std::size_t last = key.rfind('.');
    if (first == std::string_view::npos || first == last) return std::nullopt;
    return KeyParts{key.substr(0, first), key.substr(first + 1, last - first - 1), key.substr(last + 1)};
}

bool any_unset(const std::vector<std::optional<std::string>>& values) {
    return std::any_of(values.begin(), values.end(), [](const auto& value) { return !value; });
}

bool any_empty(const std::vector<std::optional<std::string>>& values) {
    return std::any_of(values.begin(), values.end(), [](const auto& value) { return value && value->empty(); });
}

// What `config --get-all` prints for the values, as run_git hands it on.
std::string get_all_text(const std::vector<std::optional<std::string>>& values) {
    std::string printed;
    for (const auto& value : values) {
        printed += *value;
        printed += '\n';
    }
    return std::string(text::trim_trailing_line_ends(text::decode_utf8_lossy(printed)));
}

// A URL listing as `remote get-url --all` prints it, checked as its read checks it.
Result<std::string> listing_of(const std::vector<std::string>& urls) {
    std::string listing;
    for (const auto& url : urls) {
        listing += url;
        listing += '\n';
    }
    if (text::trim_ascii(listing).empty()) return fail(std::string(kUnreadableRemote));
    return listing;
}

}  // namespace

Result<std::vector<ConfigEntry>> parse_config_listing(std::string_view bytes) {
    std::vector<ConfigEntry> entries;
    while (!bytes.empty()) {
        const std::size_t scope_end = bytes.find('\0');
        if (scope_end == std::string_view::npos) return fail("Incomplete Git configuration listing");
        const std::size_t record_end = bytes.find('\0', scope_end + 1);
        if (record_end == std::string_view::npos) return fail("Incomplete Git configuration listing");
        const std::string_view record = bytes.substr(scope_end + 1, record_end - scope_end - 1);
        ConfigEntry entry;
        entry.scope = std::string(bytes.substr(0, scope_end));
        const std::size_t line_end = record.find('\n');
        entry.key = std::string(record.substr(0, line_end));
        if (line_end != std::string_view::npos) entry.value = std::string(record.substr(line_end + 1));
        entries.push_back(std::move(entry));
        bytes.remove_prefix(record_end + 1);
    }
    return entries;
}

RemoteConfig::RemoteConfig(const std::vector<ConfigEntry>& entries) {
    const auto add_rewrite = [](std::vector<Rewrite>& rewrites, std::string_view base, const std::string& prefix) {
        auto found = std::find_if(rewrites.begin(), rewrites.end(), [&](const Rewrite& r) { return r.base == base; });
        if (found == rewrites.end()) found = rewrites.insert(rewrites.end(), Rewrite{std::string(base), {}});
        found->prefixes.push_back(prefix);
    };
    for (const auto& entry : entries) {
        const auto parts = split_key(entry.key);
        if (!parts) continue;
        if (parts->section == "remote") {
            auto remote = m_remotes.find(parts->subsection);
            if (remote == m_remotes.end()) remote = m_remotes.emplace(std::string(parts->subsection), Remote{}).first;
            if (entry.scope == "local" || entry.scope == "worktree") remote->second.in_repository = true;
            if (parts->name == "url") remote->second.urls.push_back(entry.value);
            if (parts->name == "pushurl") remote->second.push_urls.push_back(entry.value);
        } else if (parts->section == "branch" && (parts->name == "remote" || parts->name == "merge")) {
            auto branch = m_branches.find(parts->subsection);
            if (branch == m_branches.end()) branch = m_branches.emplace(std::string(parts->subsection), Branch{}).first;
            (parts->name == "remote" ? branch->second.remotes : branch->second.merges).push_back(entry.value);
        } else if (parts->section == "url" && (parts->name == "insteadof" || parts->name == "pushinsteadof")) {
            if (!entry.value) {
                m_rewrites_settled = false;
                continue;
            }
            add_rewrite(parts->name == "insteadof" ? m_instead_of : m_push_instead_of, parts->subsection, *entry.value);
        }
    }
}

std::optional<std::string> RemoteConfig::rewritten(const std::string& url, const std::vector<Rewrite>& rewrites) {
    // The longest prefix wins; among equally long ones the first base, then its first prefix.
    const Rewrite* best = nullptr;
    std::size_t best_length = 0;
    for (const auto& rewrite : rewrites) {
        for (const auto& prefix : rewrite.prefixes) {
            if (url.starts_with(prefix) && (best == nullptr || best_length < prefix.size())) {
                best = &rewrite;
                best_length = prefix.size();
            }
        }
    }
    if (best == nullptr) return std::nullopt;
    return best->base + url.substr(best_length);
}

std::optional<Result<RemoteRecord>> RemoteConfig::remote_record(const std::string& name) const {
    const auto unreadable = [] { return std::optional<Result<RemoteRecord>>(fail(std::string(kUnreadableRemote))); };
    if (!m_rewrites_settled) return std::nullopt;
    // A name with no setting at all (one that is not valid UTF-8 is listed decoded) has no URL.
    const auto found = m_remotes.find(name);
    if (found == m_remotes.end()) return unreadable();
    const Remote& remote = found->second;
    // A key without a value stops git's remote commands; an empty URL empties the list in newer
    // versions of git only.
    if (any_unset(remote.urls) || any_unset(remote.push_urls) || any_empty(remote.urls) ||
        any_empty(remote.push_urls)) {
        return std::nullopt;
    }

    // 1. A remote needs a URL of its own.
    if (remote.urls.empty() || text::trim_unicode(get_all_text(remote.urls)).empty()) return unreadable();
    // git's remote commands know only remotes that the repository's own files configure.
    if (!remote.in_repository) return unreadable();

    // 2-3. The fetch URLs are rewritten by insteadOf. Push URLs are the configured ones (rewritten
    // by insteadOf), else the fetch URLs that a pushInsteadOf rewrites (rewritten by that), else
    // the fetch URLs.
    std::vector<std::string> fetch_urls;
    std::vector<std::string> push_urls;
    for (const auto& url : remote.push_urls) push_urls.push_back(rewritten(*url, m_instead_of).value_or(*url));
    const bool push_from_fetch = push_urls.empty();
    for (const auto& url : remote.urls) {
        if (push_from_fetch) {
            if (auto push = rewritten(*url, m_push_instead_of)) push_urls.push_back(std::move(*push));
        }
        fetch_urls.push_back(rewritten(*url, m_instead_of).value_or(*url));
    }
    if (push_urls.empty()) push_urls = fetch_urls;

    auto fetch = listing_of(fetch_urls);
    if (!fetch) return unreadable();
    auto push = listing_of(push_urls);
    if (!push) return unreadable();

    // 4-5.
    const auto push_count = static_cast<std::uint64_t>(std::count(push->begin(), push->end(), '\n'));
    return Result<RemoteRecord>(RemoteRecord{remote_fingerprint(*fetch, *push), push_count});
}

std::optional<UpstreamConfig> RemoteConfig::upstream_config(const std::string& branch) const {
    const auto found = m_branches.find(branch);
    if (found == m_branches.end()) return UpstreamConfig{};
    const Branch& settings = found->second;
    if (any_unset(settings.remotes) || any_unset(settings.merges)) return std::nullopt;
    UpstreamConfig config;
    if (!settings.remotes.empty()) config.remote = get_all_text(settings.remotes);
    if (!settings.merges.empty()) config.merge = get_all_text(settings.merges);
    return config;
}

std::optional<RemoteConfig> read_remote_configuration(const std::filesystem::path& directory) {
    if (platform::Environment::inherit().get("GIT_CONFIG") != nullptr) return std::nullopt;
    auto output = git_command(directory, kConfigListingArguments);
    if (!output || output->status != 0) return std::nullopt;
    auto entries = parse_config_listing(output->stdout_bytes);
    if (!entries) return std::nullopt;
    return RemoteConfig(*entries);
}

}  // namespace tesk::infrastructure::git_cli

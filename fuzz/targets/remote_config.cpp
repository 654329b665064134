// The snapshot's one configuration listing (`config --list -z --show-scope`) and what it settles
// about remotes and upstream settings. The listing parse prints back to the same bytes and fails
// exactly when a record lacks a NUL. Every remote's record and every branch's upstream settings
// equal a plain reading of the rules, query by query, straight from the entries: git is asked
// whenever a value is missing or a URL empty, a remote unknown to the repository's own files or
// without a URL is unreadable, URLs are rewritten by the longest insteadOf prefix (the first base
// among equals), push URLs come from pushurl, else the pushInsteadOf rewrites, else the fetch URLs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/git_cli/remotes/remote_config.hpp"
#include "infrastructure/git_cli/remotes/remote_status.hpp"
#include "support/check.hpp"
#include "support/plain_text.hpp"

namespace {

namespace git = tesk::infrastructure::git_cli;
using git::ConfigEntry;

const std::string kUnreadable = "Cannot read Git remote configuration.";

struct Key {
    std::string section;
    std::string subsection;
    std::string name;
};

std::optional<Key> plain_key(const std::string& key) {
    std::vector<std::size_t> dots;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '.') dots.push_back(i);
    }
    if (dots.size() < 2) return std::nullopt;
    return Key{key.substr(0, dots.front()), key.substr(dots.front() + 1, dots.back() - dots.front() - 1),
               key.substr(dots.back() + 1)};
}

std::optional<std::vector<ConfigEntry>> plain_listing(std::string_view bytes) {
    std::vector<std::string> fields(1);
    for (const char c : bytes) {
        if (c == '\0') {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    // After the last NUL only an empty field may remain, and the fields before it come in pairs.
    if (!fields.back().empty() || (fields.size() - 1) % 2 != 0) return std::nullopt;
    std::vector<ConfigEntry> entries;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        ConfigEntry entry{fields[i], fields[i + 1], std::nullopt};
        const std::size_t lf = fields[i + 1].find('\n');
        if (lf != std::string::npos) {
            entry.key = fields[i + 1].substr(0, lf);
            entry.value = fields[i + 1].substr(lf + 1);
        }
        entries.push_back(entry);
    }
    return entries;
}

// The values of the settings `section.subsection.name`, in listing order.
std::vector<std::optional<std::string>> values_of(const std::vector<ConfigEntry>& entries, std::string_view section,
                                                  std::string_view subsection, std::string_view name) {
    std::vector<std::optional<std::string>> values;
    for (const auto& entry : entries) {
        const auto key = plain_key(entry.key);
        if (key && key->section == section && key->subsection == subsection && key->name == name) {
            values.push_back(entry.value);
        }
    }
    return values;
}

// `config --get-all` as the runner hands it on: lines joined, decoded, trailing CR and LF removed.
std::string plain_get_all(const std::vector<std::optional<std::string>>& values) {
    std::string joined;
    for (const auto& value : values) joined += *value + "\n";
    std::string text = tesk::fuzz::plain_lossy(joined);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

bool ascii_blank(std::string_view text) {
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') return false;
    }
    return true;
}

// The rewrite of `url` by the longest prefix among the `name` settings of url.<base>; among equally
// long ones the base listed first wins.
std::optional<std::string> plain_rewrite(const std::vector<ConfigEntry>& entries, std::string_view name,
                                         const std::string& url) {
    std::vector<std::string> bases;
    for (const auto& entry : entries) {
        const auto key = plain_key(entry.key);
        if (!key || key->section != "url" || key->name != name || !entry.value) continue;
        bool known = false;
        for (const auto& base : bases) known = known || base == key->subsection;
        if (!known) bases.push_back(key->subsection);
    }
    std::optional<std::string> best;
    std::size_t best_length = 0;
    for (const auto& base : bases) {
        for (const auto& prefix : values_of(entries, "url", base, name)) {
            if (!prefix || url.compare(0, prefix->size(), *prefix) != 0 || prefix->size() > url.size()) continue;
            if (!best || prefix->size() > best_length) {
                best = base + url.substr(prefix->size());
                best_length = prefix->size();
            }
        }
    }
    return best;
}

std::optional<tesk::Result<git::RemoteRecord>> plain_record(const std::vector<ConfigEntry>& entries,
                                                           const std::string& remote) {
    using Answer = std::optional<tesk::Result<git::RemoteRecord>>;
    const Answer unreadable = Answer(tesk::fail(kUnreadable));
    bool known = false;
    bool in_repository = false;
    for (const auto& entry : entries) {
        const auto key = plain_key(entry.key);
        if (key && key->section == "url" && (key->name == "insteadof" || key->name == "pushinsteadof") &&
            !entry.value) {
            return std::nullopt;
        }
        if (key && key->section == "remote" && key->subsection == remote) {
            known = true;
            in_repository = in_repository || entry.scope == "local" || entry.scope == "worktree";
        }
    }
    if (!known) return unreadable;
    const auto urls = values_of(entries, "remote", remote, "url");
    const auto pushurls = values_of(entries, "remote", remote, "pushurl");
    for (const auto* list : {&urls, &pushurls}) {
        for (const auto& value : *list) {
            if (!value || value->empty()) return std::nullopt;
        }
    }
    if (urls.empty() || tesk::fuzz::plain_trim(plain_get_all(urls)).empty() || !in_repository) return unreadable;

    std::vector<std::string> fetch;
    for (const auto& url : urls) fetch.push_back(plain_rewrite(entries, "insteadof", *url).value_or(*url));
    std::vector<std::string> push;
    for (const auto& url : pushurls) push.push_back(plain_rewrite(entries, "insteadof", *url).value_or(*url));
    if (pushurls.empty()) {
        for (const auto& url : urls) {
            if (auto rewritten = plain_rewrite(entries, "pushinsteadof", *url)) push.push_back(*rewritten);
        }
    }
    if (push.empty()) push = fetch;
    std::string fetch_listing;
    for (const auto& url : fetch) fetch_listing += url + "\n";
    std::string push_listing;
    std::uint64_t lines = 0;
    for (const auto& url : push) push_listing += url + "\n";
    for (const char c : push_listing) lines += c == '\n' ? 1 : 0;
    if (ascii_blank(fetch_listing) || ascii_blank(push_listing)) return unreadable;
    return Answer(git::RemoteRecord{git::remote_fingerprint(fetch_listing, push_listing), lines});
}

std::optional<git::UpstreamConfig> plain_upstream(const std::vector<ConfigEntry>& entries, const std::string& branch) {
    const auto remotes = values_of(entries, "branch", branch, "remote");
    const auto merges = values_of(entries, "branch", branch, "merge");
    git::UpstreamConfig config;
    for (const auto* list : {&remotes, &merges}) {
        for (const auto& value : *list) {
            if (!value) return std::nullopt;
        }
    }
    if (!remotes.empty()) config.remote = plain_get_all(remotes);
    if (!merges.empty()) config.merge = plain_get_all(merges);
    return config;
}

bool same_record(const std::optional<tesk::Result<git::RemoteRecord>>& a,
                 const std::optional<tesk::Result<git::RemoteRecord>>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (a->has_value() != b->has_value()) return false;
    if (!a->has_value()) return a->error() == b->error();
    return (*a)->fingerprint == (*b)->fingerprint && (*a)->push_url_count == (*b)->push_url_count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const auto parsed = git::parse_config_listing(bytes);
    const auto expected = plain_listing(bytes);
    FUZZ_CHECK(parsed.has_value() == expected.has_value());
    if (!parsed) {
        FUZZ_CHECK(parsed.error() == "Incomplete Git configuration listing");
        return 0;
    }
    FUZZ_CHECK(*parsed == *expected);
    std::string printed;
    for (const auto& entry : *parsed) {
        printed += entry.scope + '\0' + entry.key;
        if (entry.value) printed += '\n' + *entry.value;
        printed += '\0';
    }
    FUZZ_CHECK(printed == bytes);

    const git::RemoteConfig config(*parsed);
    std::set<std::string> names{"origin", ""};
    for (const auto& entry : *parsed) {
        if (const auto key = plain_key(entry.key)) names.insert(key->subsection);
    }
    for (const auto& name : names) {
        FUZZ_CHECK(same_record(config.remote_record(name), plain_record(*parsed, name)));
        const auto upstream = config.upstream_config(name);
        const auto plain = plain_upstream(*parsed, name);
        FUZZ_CHECK(upstream.has_value() == plain.has_value());
        if (upstream) FUZZ_CHECK(upstream->remote == plain->remote && upstream->merge == plain->merge);
    }
    return 0;
}

#pragma once
// The repository as one consistent, immutable value: read whole, compared whole before a write.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tesk::domain {

// One `for-each-ref` entry.
struct Reference {
    std::string name;     // full name, for example refs/tags/v1
    std::string object;   // the object id the reference points at
    std::string symref;   // target of a symbolic reference; empty when it is not symbolic
    std::optional<std::string> commit;  // the commit it resolves to, when it resolves to one

    friend bool operator==(const Reference&, const Reference&) = default;
};

// A configured remote with the fingerprint of its fetch and push destinations.
struct Remote {
    std::string name;
    std::string fingerprint;  // 64 lower-case hexadecimal digits

    friend bool operator==(const Remote&, const Remote&) = default;
};

struct UpstreamStatus {
    std::string remote;
    std::string branch;
    std::uint64_t ahead = 0;
    std::uint64_t behind = 0;

    friend bool operator==(const UpstreamStatus&, const UpstreamStatus&) = default;
};

struct OperationState {
    std::string kind;  // "rebase", "merge", "revert", "cherry-pick" or "index"
    std::vector<std::string> conflicted_paths;

    friend bool operator==(const OperationState&, const OperationState&) = default;
};

struct RepositorySnapshot {
    std::filesystem::path root;
    std::vector<std::string> local_branches;
    std::vector<std::string> remote_branches;
    std::vector<std::string> remote_names;
    std::vector<Remote> remotes;
    std::vector<std::string> tags;
    std::vector<Reference> references;
    std::optional<std::string> branch;
    std::optional<std::string> head;
    std::optional<UpstreamStatus> upstream;
    std::optional<OperationState> operation;
};

}  // namespace tesk::domain

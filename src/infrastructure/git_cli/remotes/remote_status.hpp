#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

struct RemoteRecord {
    std::string fingerprint;          // 64 lower-case hexadecimal digits
    std::uint64_t push_url_count = 0;  // LF bytes in the push-URL listing
};

// Fills remote_names, remotes and upstream; needs root, branch, head and references. Never fails.
void read_remote_status(domain::RepositorySnapshot& snapshot);

Result<RemoteRecord> read_remote_record(const std::filesystem::path& root, const std::string& name);

}  // namespace tesk::infrastructure::git_cli
